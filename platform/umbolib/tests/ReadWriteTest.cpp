// The solver entry points read back what the host side wrote.
#include "TestUtil.h"

#include "umbolib/CalcFile.h"
#include "umbolib/umbolib.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>
#include <vector>

using namespace umbolib;

namespace {

// Checks the F2C entry points of umbolib against files written through CalcFile, and CalcFile
// against itself where a test needs several names or a copy of the file. CaseTest writes one
// calculation file per test and closes it, then the test body reopens it by number and compares
// what comes back with the values from SetUp. FileTest starts with no such file and covers
// opening, closing, program end and cancelling. The F2C calls take numbers by pointer and the
// lengths of their texts by value at the end, in the order of the texts, which is what this helper
// supplies. Failed reads are checked for a non-zero flag and mostly also for output left as it
// was.
int len(const char* s) { return int(std::strlen(s)); }

// Square of four nodes split into two triangles.
void writeSquare(CalcFile& f) { f.writeUnstructuredGrid2d({0, 1, 1, 0}, {0, 0, 1, 1}, {1, 2, 3, 1, 3, 4}); }

// Fixture with a filled calculation file at path_. A test that opens it by number has to leave
// that number in fid_, or set fid_ to 0 after closing it itself, because TearDown closes whatever
// fid_ holds.
class CaseTest : public TempDirTest {
protected:
    // The tests repeat these values as literals, so a change here has to be carried into them. The
    // writer f ends with this method, so the file is closed before a test body opens it again.
    void SetUp() override
    {
        TempDirTest::SetUp();
        path_ = file("case.cgn");
        CalcFile f(path_, OpenMode::Create);
        f.writeInteger(Scope::top(), "LYER_NUMBER", 3);
        f.writeReal(Scope::top(), "DLETA_T", 0.5);
        f.writeString(Scope::top(), "SURVEY_FILE", "survey dir/a.txt");
        // Three rows in two named columns; the series test relies on the row count for its
        // capacities of 2 and 3.
        f.writeFunctional(Scope::top(), "T_WIND", {{"time", {0, 10, 20}}, {"speed", {1.5, 2.5, 3.5}}});
        // The two groups hold different items on purpose: GMODE is only in group 1, so asking for
        // it in group 2 tests a missing item in a group that exists.
        f.writeInteger(Scope::complex("DIFF_CO", 1), "GMODE", 4);
        f.writeReal(Scope::complex("DIFF_CO", 2), "HVAL", 0.25);
        f.writeString(Scope::complex("DIFF_CO", 2), "NAME", "zone two");
        f.writeFunctional(Scope::complex("DIFF_CO", 2), "DIFF_CO_H", {{"depth", {1, 2}}, {"value", {7, 8}}});
        writeSquare(f);
        // This attribute shares its name with the grouped condition and sits on cells only, which
        // lets the grid test ask for it on nodes and expect a refusal.
        f.writeGridAttribute("DIFF_CO", Location::Cell, std::vector<int>{1, 2});
        f.writeGridAttribute("ROUGH", Location::Node, std::vector<int>{2, 2, 1, 1});
        f.writeGridAttribute("Elevation", Location::Node, std::vector<double>{0.5, 1.5, 2.5, 3.5});
        f.writeBcNodes("IPON_PARM", 1, {1, 2});
        // Longer than the list of group 1 and not in ascending order, so reading it back shows
        // that the right group is picked and the order of the nodes is kept.
        f.writeBcNodes("IPON_PARM", 2, {3, 4, 1});
        f.writeInteger(Scope::bc("IPON_PARM", 1), "IPON_IN", 2);
        f.writeReal(Scope::bc("IPON_PARM", 2), "Q_FIX", -3.25);
        f.writeFunctional(Scope::bc("IPON_PARM", 1), "HYDOR_ELV_OUT", {{"t", {0, 60}}, {"elv", {1.0, 1.2}}});
    }

    // Runs after a failed ASSERT too, so a test that stops early still gets its file closed.
    void TearDown() override
    {
        // Zero means that nothing is open: either the test never opened the file by number, or it
        // closed it and reset fid_.
        if (fid_ > 0) {
            int ier;
            CG_UMBO_CLOSE_F2C(&fid_, &ier);
        }
        // The base class comes last, so that its own clean-up runs once the file is closed.
        TempDirTest::TearDown();
    }

    // Opens the prepared file, keeps its number in fid_ for TearDown and returns a copy for the
    // test to pass by address. The check is an EXPECT because an ASSERT can't be used in a
    // function that returns a value; a failed open therefore lets the test run on.
    int open(int mode = UMBO_MODE_MODIFY)
    {
        int ier = -1;
        CG_UMBO_OPEN_F2C(path_.c_str(), &mode, &fid_, &ier, len(path_.c_str()));
        EXPECT_EQ(ier, 0);
        return fid_;
    }

    std::string path_;
    int fid_ = 0;
};

// Covers the lookup of a key in its various text forms, the conversion from integer to real, and
// the rule that a failed read leaves the caller's preset value in place.
TEST_F(CaseTest, ScalarConditionsAndPresetOnMissingKey)
{
    int fid = open();
    int ier = -1, n = 0;
    double dt = 0;
    CG_UMBO_READ_INTEGER_F2C(&fid, "LYER_NUMBER", &n, &ier, len("LYER_NUMBER"));
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(n, 3);
    // Blank-padded key, as a fixed-length text field passes it.
    CG_UMBO_READ_REAL_F2C(&fid, "DLETA_T   ", &dt, &ier, 10);
    EXPECT_EQ(ier, 0);
    EXPECT_DOUBLE_EQ(dt, 0.5);
    // A terminated text with a larger length stops at its terminator.
    n = 0;
    // The key has 11 characters and its terminator; a reader that trusted the length of 40 would
    // run past the end of the literal.
    CG_UMBO_READ_INTEGER_F2C(&fid, "LYER_NUMBER", &n, &ier, 40);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(n, 3);
    // Integer stored, real asked: converted.
    CG_UMBO_READ_REAL_F2C(&fid, "LYER_NUMBER", &dt, &ier, len("LYER_NUMBER"));
    EXPECT_EQ(ier, 0);
    EXPECT_DOUBLE_EQ(dt, 3.0);

    // A solver can set its default before the read and ignore the flag: these values have to
    // survive a key that is not there.
    int preset = 77;
    double presetReal = 1.25;
    CG_UMBO_READ_INTEGER_F2C(&fid, "NO_SUCH", &preset, &ier, len("NO_SUCH"));
    EXPECT_NE(ier, 0);
    EXPECT_EQ(preset, 77);
    CG_UMBO_READ_REAL_F2C(&fid, "NO_SUCH", &presetReal, &ier, len("NO_SUCH"));
    EXPECT_NE(ier, 0);
    EXPECT_EQ(presetReal, 1.25);
    // Text asked as a number: not a number, left alone.
    CG_UMBO_READ_INTEGER_F2C(&fid, "SURVEY_FILE", &preset, &ier, len("SURVEY_FILE"));
    EXPECT_NE(ier, 0);
    EXPECT_EQ(preset, 77);
}

TEST_F(CaseTest, StringIsBlankPaddedAndNeverOverflows)
{
    int fid = open();
    int ier = -1;
    // One character more than the length passed below. The '#' in the last place shows whether the
    // padding runs over the end.
    char buf[257];
    buf[256] = '#';
    CG_UMBO_READ_STRING_F2C(&fid, "SURVEY_FILE", buf, &ier, len("SURVEY_FILE"), 256);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(std::string(buf, 16), "survey dir/a.txt");
    // The text has 16 characters, so 240 blanks fill the field up to 256, and no terminator is
    // written.
    EXPECT_EQ(std::string(buf + 16, 240), std::string(240, ' '));
    EXPECT_EQ(buf[256], '#');

    // Eight characters can't hold the 16 of the stored text. The read is refused as a whole, with
    // no shortened text left in the buffer.
    char small[8];
    std::memset(small, 'x', sizeof small);
    CG_UMBO_READ_STRING_F2C(&fid, "SURVEY_FILE", small, &ier, len("SURVEY_FILE"), 8);
    EXPECT_NE(ier, 0);
    EXPECT_EQ(std::string(small, 8), std::string(8, 'x'));
}

TEST_F(CaseTest, SeriesColumnsWithSizeAndCapacity)
{
    int fid = open();
    int ier = -1, rows = 0;
    CG_UMBO_READ_FUNCTIONALSIZE_F2C(&fid, "T_WIND", &rows, &ier, len("T_WIND"));
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(rows, 3);
    // One element more than the three rows, so that the -1.0 at the end shows a write beyond the
    // column.
    std::vector<double> col(4, -1.0);
    CG_UMBO_READ_FUNCTIONALWITHNAME_F2C(&fid, "T_WIND", "speed", col.data(), &ier, len("T_WIND"), 5);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(col, (std::vector<double>{1.5, 2.5, 3.5, -1.0}));

    std::vector<double> small(2, -1.0);
    // The bounded call takes the capacity by pointer, ahead of the array. With room for 2 of 3
    // rows it fails and writes none of them; a capacity of exactly 3 is enough.
    int cap = 2;
    CG_UMBO_READ_FUNCTIONALWITHNAME_BOUNDED_F2C(&fid, "T_WIND", "time", &cap, small.data(), &ier, 6, 4);
    EXPECT_NE(ier, 0);
    EXPECT_EQ(small, (std::vector<double>{-1.0, -1.0}));
    cap = 3;
    CG_UMBO_READ_FUNCTIONALWITHNAME_BOUNDED_F2C(&fid, "T_WIND", "time", &cap, col.data(), &ier, 6, 4);
    EXPECT_EQ(ier, 0);
    // The column held the speeds until now, so 20.0 in place of 3.5 shows that the time column was
    // written over it.
    EXPECT_EQ(col[2], 20.0);

    CG_UMBO_READ_FUNCTIONALWITHNAME_F2C(&fid, "T_WIND", "nope", col.data(), &ier, 6, 4);
    EXPECT_NE(ier, 0);
}

// The call without a capacity can't know how large the caller's array is, so it refuses a series
// of more than 100 rows; 101 is the first count past that limit.
TEST_F(CaseTest, UnsizedSeriesReadRefusesMoreThanHundredRows)
{
    {
        // The block closes this writer before open() opens the same path for modifying.
        CalcFile f(path_, OpenMode::Modify);
        std::vector<double> v(101, 1.0);
        f.writeFunctional(Scope::top(), "LONG", {{"v", v}});
    }
    int fid = open();
    int ier = -1;
    // Has exactly 100 elements: a read that went ahead with 101 rows would write one past its end.
    std::vector<double> buf(100, -1.0);
    CG_UMBO_READ_FUNCTIONALWITHNAME_F2C(&fid, "LONG", "v", buf.data(), &ier, 4, 1);
    EXPECT_NE(ier, 0);
    EXPECT_EQ(buf[0], -1.0);
}

TEST_F(CaseTest, GroupedConditions)
{
    // Group numbers count from 1.
    int fid = open();
    int ier = -1, count = 0, mode = 0, one = 1, two = 2, three = 3, rows = 0;
    double h = 0;
    CG_UMBO_READ_COMPLEX_COUNT_F2C(&fid, "DIFF_CO", &count, &ier, 7);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(count, 2);
    // The group number goes by pointer, which is why the numbers are held in variables. The
    // lengths at the end belong to the two names: 7 for DIFF_CO and 5 for GMODE.
    CG_UMBO_READ_COMPLEX_INTEGER_F2C(&fid, "DIFF_CO", &one, "GMODE", &mode, &ier, 7, 5);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(mode, 4);
    CG_UMBO_READ_COMPLEX_REAL_F2C(&fid, "DIFF_CO", &two, "HVAL", &h, &ier, 7, 4);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(h, 0.25);
    char name[256];
    CG_UMBO_READ_COMPLEX_STRING_F2C(&fid, "DIFF_CO", &two, "NAME", name, &ier, 7, 4, 256);
    EXPECT_EQ(ier, 0);
    // Nine characters take in the eight of the name and the first blank of the padding.
    EXPECT_EQ(std::string(name, 9), "zone two ");
    CG_UMBO_READ_COMPLEX_FUNCTIONALSIZE_F2C(&fid, "DIFF_CO", &two, "DIFF_CO_H", &rows, &ier, 7, 9);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(rows, 2);
    std::vector<double> col(2);
    CG_UMBO_READ_COMPLEX_FUNCTIONALWITHNAME_F2C(&fid, "DIFF_CO", &two, "DIFF_CO_H", "value", col.data(), &ier, 7, 9, 5);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(col, (std::vector<double>{7, 8}));

    // Missing item in an existing group, missing group, missing type.
    mode = 99;
    CG_UMBO_READ_COMPLEX_INTEGER_F2C(&fid, "DIFF_CO", &two, "GMODE", &mode, &ier, 7, 5);
    EXPECT_NE(ier, 0);
    CG_UMBO_READ_COMPLEX_INTEGER_F2C(&fid, "DIFF_CO", &three, "GMODE", &mode, &ier, 7, 5);
    EXPECT_NE(ier, 0);
    // Stands for both refused reads above, since neither may touch the value.
    EXPECT_EQ(mode, 99);
    count = 42;
    // An unknown type is an error here and leaves the count alone, unlike the count of boundary
    // conditions, which has no flag and gives 0.
    CG_UMBO_READ_COMPLEX_COUNT_F2C(&fid, "NOPE", &count, &ier, 4);
    EXPECT_NE(ier, 0);
    EXPECT_EQ(count, 42);
}

TEST_F(CaseTest, BoundaryConditions)
{
    int fid = open();
    int ier = -1, count = -1, one = 1, two = 2, three = 3, size = 0, in = 0, rows = 0;
    // This call has no error flag, so the count itself has to tell that a type is absent. The
    // variable holds 2 before the second call, so the 0 after it was really written.
    CG_UMBO_READ_BC_COUNT_F2C(&fid, "IPON_PARM", &count, 9);
    EXPECT_EQ(count, 2);
    CG_UMBO_READ_BC_COUNT_F2C(&fid, "OTHER", &count, 5);
    EXPECT_EQ(count, 0);
    // The size comes first, so that a caller can make the array large enough: the call that reads
    // the indices takes no capacity.
    CG_UMBO_READ_BC_INDICESSIZE_F2C(&fid, "IPON_PARM", &two, &size, &ier, 9);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(size, 3);
    std::vector<int> nodes(3);
    CG_UMBO_READ_BC_INDICES_F2C(&fid, "IPON_PARM", &two, nodes.data(), &ier, 9);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(nodes, (std::vector<int>{3, 4, 1}));
    CG_UMBO_READ_BC_INTEGER_F2C(&fid, "IPON_PARM", &one, "IPON_IN", &in, &ier, 9, 7);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(in, 2);
    double q = 0;
    CG_UMBO_READ_BC_REAL_F2C(&fid, "IPON_PARM", &two, "Q_FIX", &q, &ier, 9, 5);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(q, -3.25);
    CG_UMBO_READ_BC_FUNCTIONALSIZE_F2C(&fid, "IPON_PARM", &one, "HYDOR_ELV_OUT", &rows, &ier, 9, 13);
    EXPECT_EQ(rows, 2);
    std::vector<double> elv(2);
    CG_UMBO_READ_BC_FUNCTIONALWITHNAME_F2C(&fid, "IPON_PARM", &one, "HYDOR_ELV_OUT", "elv", elv.data(), &ier, 9, 13, 3);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(elv, (std::vector<double>{1.0, 1.2}));

    size = 5;
    // Only groups 1 and 2 were written.
    CG_UMBO_READ_BC_INDICESSIZE_F2C(&fid, "IPON_PARM", &three, &size, &ier, 9);
    EXPECT_NE(ier, 0);
    EXPECT_EQ(size, 5);
    in = 8;
    // IPON_IN belongs to group 1, so group 2 exists but lacks the item.
    CG_UMBO_READ_BC_INTEGER_F2C(&fid, "IPON_PARM", &two, "IPON_IN", &in, &ier, 9, 7);
    EXPECT_NE(ier, 0);
    EXPECT_EQ(in, 8);
}

TEST_F(CaseTest, TriangleGridAndAttributes)
{
    int fid = open();
    int ier = -1, nn = 0, nc = 0;
    CG_UMBO_READ_GRID_NODECOUNT_F2C(&fid, &nn, &ier);
    EXPECT_EQ(nn, 4);
    CG_UMBO_READ_GRID_CELLCOUNT_F2C(&fid, &nc, &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(nc, 2);
    // The coordinate and element calls take no capacity either; the arrays are sized from the
    // counts, with one value per node and three per triangle.
    std::vector<double> x(4), y(4);
    CG_UMBO_READ_GRID2D_COORDS_F2C(&fid, x.data(), y.data(), &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(x, (std::vector<double>{0, 1, 1, 0}));
    EXPECT_EQ(y, (std::vector<double>{0, 0, 1, 1}));
    std::vector<int> tri(6);
    CG_UMBO_READ_GRID_TRIANGLEELEMENTS_F2C(&fid, tri.data(), &ier);
    EXPECT_EQ(ier, 0);
    // Node numbers count from 1: the second triangle, 1 3 4, has its corners at (0,0), (1,1) and
    // (0,1).
    EXPECT_EQ(tri, (std::vector<int>{1, 2, 3, 1, 3, 4}));

    std::vector<int> cells(2), nodes(4);
    CG_UMBO_READ_GRID_COMPLEX_CELL_F2C(&fid, "DIFF_CO", cells.data(), &ier, 7);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(cells, (std::vector<int>{1, 2}));
    CG_UMBO_READ_GRID_COMPLEX_NODE_F2C(&fid, "ROUGH", nodes.data(), &ier, 5);
    EXPECT_EQ(nodes, (std::vector<int>{2, 2, 1, 1}));
    std::vector<double> elev(4);
    CG_UMBO_READ_GRID_REAL_NODE_F2C(&fid, "Elevation", elev.data(), &ier, 9);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(elev, (std::vector<double>{0.5, 1.5, 2.5, 3.5}));

    // A cell attribute is no node attribute; missing ones leave the array.
    nodes.assign(4, -7);
    CG_UMBO_READ_GRID_COMPLEX_NODE_F2C(&fid, "DIFF_CO", nodes.data(), &ier, 7);
    EXPECT_NE(ier, 0);
    CG_UMBO_READ_GRID_REAL_NODE_F2C(&fid, "Nope", elev.data(), &ier, 4);
    EXPECT_NE(ier, 0);
    // The refused read has to leave all four presets, and the one after it the elevations read
    // earlier.
    EXPECT_EQ(nodes, std::vector<int>(4, -7));
    EXPECT_EQ(elev[0], 0.5);
}

// CGNS node names hold at most 32 characters, and these names are longer. Two of them agree in
// their first 32, so cutting them off would mix up their values.
TEST_F(CaseTest, NodeSolutionsWithTimesAndLongNames)
{
    const char* a = "Dissolved Oxygen(1st_lay) (g_m**3)"; // 34 characters
    const char* b = "Dissolved Oxygen(2nd_lay) (g_m**3)";
    const char* c = "Suspended Solid(1st_lay) (g_m**3)";   // 33 characters
    const char* p = "Dissolved Oxygen(1st_lay) (g_m**3)X"; // shares 32 characters with a
    ASSERT_EQ(len(a), 34);
    int fid = open();
    int ier = -1;
    for (int s = 0; s < 3; ++s) {
        // The values encode both output and name: output s + 1 has the time 10 * s, and the tenths
        // tell the four names apart.
        double t = 10.0 * s;
        CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
        ASSERT_EQ(ier, 0);
        CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &t, &ier);
        std::vector<double> va(4, s + 0.1), vb(4, s + 0.2), vc(4, s + 0.3), vp(4, s + 0.4);
        // Names from a 40-character table keep their trailing blanks out.
        char padded[40];
        std::memset(padded, ' ', 40);
        std::memcpy(padded, a, 34);
        // Written with the full 40 characters but read back further down with a length of 34,
        // which works only if the trailing blanks are not part of the stored name.
        CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, padded, va.data(), &ier, 40);
        EXPECT_EQ(ier, 0);
        CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, b, vb.data(), &ier, len(b));
        CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, c, vc.data(), &ier, len(c));
        CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, p, vp.data(), &ier, len(p));
        EXPECT_EQ(ier, 0);
        CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
        ASSERT_EQ(ier, 0);
    }
    // Closed and opened again for reading, so that the checks look at the stored file. Setting
    // fid_ to 0 keeps TearDown from closing the old number should the test stop in between.
    CG_UMBO_CLOSE_F2C(&fid, &ier);
    fid_ = 0;

    int mode = UMBO_MODE_READ;
    CG_UMBO_OPEN_F2C(path_.c_str(), &mode, &fid, &ier, len(path_.c_str()));
    fid_ = fid;
    int count = 0, two = 2, one = 1, four = 4;
    CG_UMBO_READ_SOL_COUNT_F2C(&fid, &count, &ier);
    EXPECT_EQ(count, 3);
    double t = -1;
    CG_UMBO_READ_SOL_TIME_F2C(&fid, &two, &t, &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(t, 10.0);
    std::vector<double> v(4);
    // Output 2 was written with s = 1, hence 1.1 to 1.4.
    const std::vector<std::pair<const char*, double>> cases = {{a, 1.1}, {b, 1.2}, {c, 1.3}, {p, 1.4}};
    for (auto& [name, value] : cases) {
        v.assign(4, 0);
        CG_UMBO_READ_SOL_NODE_REAL_F2C(&fid, &two, name, v.data(), &ier, len(name));
        EXPECT_EQ(ier, 0) << name;
        EXPECT_DOUBLE_EQ(v[3], value) << name;
    }
    // The grid number comes before the output number here.
    CG_UMBO_READ_SOL_NODE_REAL_WITHGRIDID_F2C(&fid, &one, &two, a, v.data(), &ier, len(a));
    EXPECT_EQ(ier, 0);
    // Preset for three refusals in a row: a name that was never written, output 4 of 3, and grid 2
    // where there is one grid.
    v.assign(4, -5);
    CG_UMBO_READ_SOL_NODE_REAL_F2C(&fid, &two, "Depth (m)", v.data(), &ier, 9);
    EXPECT_NE(ier, 0);
    CG_UMBO_READ_SOL_NODE_REAL_F2C(&fid, &four, a, v.data(), &ier, len(a));
    EXPECT_NE(ier, 0);
    CG_UMBO_READ_SOL_NODE_REAL_WITHGRIDID_F2C(&fid, &two, &two, a, v.data(), &ier, len(a));
    EXPECT_NE(ier, 0);
    EXPECT_EQ(v, std::vector<double>(4, -5));
}

// Each name is stored with its own index as the value, in every place that takes a free name. If
// two names shared a place, the later write would win and the earlier name would read back the
// wrong number, such as 4 in place of 3 for "Discharge m3/s".
TEST_F(CaseTest, NamesOfAnyFormAreKeptApart)
{
    const std::vector<std::string> names = {
        "Dissolved Oxygen(1st_lay) (g_m**3)", // longer than a node name
        "Dissolved Oxygen(1st_lay) (g_m**",   // its first 32 characters
        "Dissolved Oxygen(1st_lay) (g_m**~1", // what a clash would be called
        "Discharge m3/s",                     // a separator of node paths
        "Discharge m3_s",                     // what the separator becomes
        "~",
        "..",
    };
    {
        CalcFile f(path_, OpenMode::Modify);
        for (std::size_t i = 0; i < names.size(); ++i) {
            f.writeInteger(Scope::top(), names[i], int(i));
            // The name serves both as the type of the group and as the item in it, so both levels
            // are tested.
            f.writeInteger(Scope::complex(names[i], 1), names[i], int(i));
        }
        // Values of an output can only be written between its start and its end.
        f.startSolution();
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::vector<double> v(4, double(i));
            f.writeSolutionValues(names[i], Location::Node, v.data(), v.size());
            f.writeBaseIterative(names[i], double(i), false);
        }
        f.endSolution();
    }
    CalcFile f(path_, OpenMode::Read);
    for (std::size_t i = 0; i < names.size(); ++i) {
        int n = -1, g = -1;
        EXPECT_TRUE(f.readInteger(Scope::top(), names[i], n)) << names[i];
        EXPECT_EQ(n, int(i)) << names[i];
        EXPECT_TRUE(f.readInteger(Scope::complex(names[i], 1), names[i], g)) << names[i];
        EXPECT_EQ(g, int(i)) << names[i];
        std::vector<double> v;
        EXPECT_TRUE(f.readSolutionValues(1, names[i], Location::Node, v)) << names[i];
        EXPECT_EQ(v, std::vector<double>(4, double(i))) << names[i];
        double b = -1;
        EXPECT_TRUE(f.readBaseIterative(1, names[i], b)) << names[i];
        EXPECT_EQ(b, double(i)) << names[i];
    }
    auto stored = f.solutionValueNames(1, Location::Node);
    // Compared as sets because the order is not part of the check; what counts is that the full
    // names come back and not some stored short form.
    EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), std::set<std::string>(names.begin(), names.end()));
}

// Neither values nor an end are accepted without a start, and the refused calls leave no output
// behind in the count.
TEST_F(CaseTest, WritesOutsideASolutionAreRefused)
{
    int fid = open();
    int ier = 0;
    std::vector<double> v(4, 1.0);
    CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, "Depth (m)", v.data(), &ier, 9);
    EXPECT_NE(ier, 0);
    CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
    EXPECT_NE(ier, 0);
    int count = -1;
    CG_UMBO_READ_SOL_COUNT_F2C(&fid, &count, &ier);
    EXPECT_EQ(count, 0);
}

TEST_F(CaseTest, ReadOnlyFileRefusesWrites)
{
    // Opening for reading works; it is the first write that fails.
    int fid = open(UMBO_MODE_READ);
    int ier = 0;
    CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
    EXPECT_NE(ier, 0);
}

// Here the file stays open for writing until TearDown, and the results are looked at from outside
// in the meantime.
TEST_F(CaseTest, ResultsReachTheDiskAtEachSolutionEnd)
{
    int fid = open();
    int ier = 0;
    double t = 5;
    std::vector<double> v(4, 2.0);
    CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
    CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &t, &ier);
    CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, "Depth (m)", v.data(), &ier, 9);
    CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
    CG_UMBO_CHECK_UPDATE_F2C(&fid, &ier);
    EXPECT_EQ(ier, 0);
    // Another program can open the file while it is still open here.
    std::string lister = UMBO_CGNSLIST;
    if (!lister.empty()) {
        // The variable is taken out of the child's environment so that a setting made for the
        // tests can't change how HDF5 locks files there. The quotes keep paths with blanks in one
        // piece.
        std::string cmd = "env -u HDF5_USE_FILE_LOCKING '" + lister + "' '" + path_ + "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // A copy taken while the file is still open holds the solution.
    std::filesystem::copy_file(path_, file("copy.cgn"));
    CalcFile copy(file("copy.cgn"), OpenMode::Read);
    // An ASSERT, since there is nothing to read from output 1 if the count is wrong.
    ASSERT_EQ(copy.solutionCount(), 1);
    std::vector<double> back;
    EXPECT_TRUE(copy.readSolutionValues(1, "Depth (m)", Location::Node, back));
    EXPECT_EQ(back, v);
}

// No outside setting turns the flush at the end of an output off: a copy
// taken right after it, without an update call, holds the output.
TEST_F(CaseTest, SolutionEndFlushesWhateverTheEnvironment)
{
    ::setenv("NOFLUSH", "1", 1);
    // Opened with the variable already set, so that a look at it during the open would be noticed
    // as well as one at the end of the output.
    int fid = open();
    int ier = 0;
    double t = 7;
    std::vector<double> v(4, 4.5);
    CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
    CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &t, &ier);
    CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, "Depth (m)", v.data(), &ier, 9);
    CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
    ::unsetenv("NOFLUSH");
    // Comes after the variable is removed: a failing ASSERT leaves the test at once and would
    // otherwise pass the setting on to later tests in the same process.
    ASSERT_EQ(ier, 0);
    std::filesystem::copy_file(path_, file("copy.cgn"));
    CalcFile copy(file("copy.cgn"), OpenMode::Read);
    ASSERT_EQ(copy.solutionCount(), 1);
    std::vector<double> back;
    EXPECT_TRUE(copy.readSolutionValues(1, "Depth (m)", Location::Node, back));
    EXPECT_EQ(back, v);
}

// For tests that make their own files, or need none. File numbers opened here are not tracked, so
// each test closes its own.
class FileTest : public TempDirTest {};

// Writes one output and starts a second, then ends the program without a close.
void stopInsideSecondOutput(const std::string& p)
{
    int mode = UMBO_MODE_MODIFY, fid = 0, ier = 0;
    CG_UMBO_OPEN_F2C(p.c_str(), &mode, &fid, &ier, len(p.c_str()));
    std::vector<double> v(4, 3.0);
    for (double t = 1.0; t <= 2.0; t += 1.0) {
        // The end of an output is written only when the next one begins: at t = 2 it ends the
        // first, and the loop then stops with the second still open.
        if (t > 1.0) CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
        CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
        CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &t, &ier);
        CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, "Depth (m)", v.data(), &ier, 9);
    }
    // std::exit runs the exit handlers and the destructors of static objects, which gives the
    // library its chance to close the file; _exit would skip them. The exit code is the flag of
    // the last write, so 0 also says that this write worked.
    std::exit(ier);
}

TEST_F(FileTest, ProgramEndClosesOpenFilesWithTheirResults)
{
    std::string p = file("case.cgn");
    {
        CalcFile f(p, OpenMode::Create);
        writeSquare(f);
    }
    // Runs the function in a child process, since it ends the program that calls it. The file was
    // closed by the block above, so the child can open it for modifying.
    EXPECT_EXIT(stopInsideSecondOutput(p), ::testing::ExitedWithCode(0), "");
    CalcFile f(p, OpenMode::Read);
    // The second output counts although its end was never written.
    ASSERT_EQ(f.solutionCount(), 2);
    std::vector<double> v;
    EXPECT_TRUE(f.readSolutionValues(2, "Depth (m)", Location::Node, v));
    EXPECT_EQ(v, std::vector<double>(4, 3.0));
}

TEST_F(FileTest, MissingOrForeignFileGivesErrorFlag)
{
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // the file is opened.
    std::ofstream(file("text.cgn")) << "not a calculation file\n";
    {
        CalcFile f(file("whole.cgn"), OpenMode::Create);
        f.writeInteger(Scope::top(), "N", 1);
        writeSquare(f);
    }
    // The first half of a real calculation file.
    {
        std::ifstream in(file("whole.cgn"), std::ios::binary);
        // The extra parentheses round the first iterator keep the line from being read as the
        // declaration of a function.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(file("half.cgn"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // A path that doesn't exist, a plain text, a cut-off file, a directory and an empty path all
    // have to fail in both modes.
    const std::vector<std::string> paths = {file("absent.cgn"), file("text.cgn"), file("half.cgn"), dir_.string(), ""};
    for (const auto& p : paths) {
        for (int mode : {UMBO_MODE_READ, UMBO_MODE_MODIFY}) {
            // The number starts at a value that no open file has, so the check after the call
            // shows whether a failed open wrote to it.
            int fid = -9, ier = 0;
            CG_UMBO_OPEN_F2C(p.c_str(), &mode, &fid, &ier, len(p.c_str()));
            EXPECT_NE(ier, 0) << p;
            EXPECT_EQ(fid, -9) << p;
        }
    }
    // A number that no open call gave out: reading and closing both have to report it through the
    // flag.
    int fid = 12345, ier = 0, n = 3;
    CG_UMBO_READ_INTEGER_F2C(&fid, "A", &n, &ier, 1);
    EXPECT_NE(ier, 0);
    EXPECT_EQ(n, 3);
    CG_UMBO_CLOSE_F2C(&fid, &ier);
    EXPECT_NE(ier, 0);
}

TEST_F(FileTest, UnknownOpenModeAndOption)
{
    {
        CalcFile f(file("a.cgn"), OpenMode::Create);
    }
    // The file exists and is whole, so the refusal can only come from the mode.
    int mode = 1, fid = 0, ier = 0;
    CG_UMBO_OPEN_F2C(file("a.cgn").c_str(), &mode, &fid, &ier, len(file("a.cgn").c_str()));
    EXPECT_NE(ier, 0);
    int option = 1;
    UMBO_INITOPTION_F2C(&option, &ier);
    EXPECT_EQ(ier, 0);
    option = 7;
    UMBO_INITOPTION_F2C(&option, &ier);
    EXPECT_NE(ier, 0);
}

TEST_F(FileTest, CancelFileBesideTheCalculationFile)
{
    std::string p = file("case.cgn");
    {
        CalcFile f(p, OpenMode::Create);
    }
    int mode = UMBO_MODE_MODIFY, fid = 0, ier = 0, answer = -1;
    CG_UMBO_OPEN_F2C(p.c_str(), &mode, &fid, &ier, len(p.c_str()));
    ASSERT_EQ(ier, 0);
    // The call takes no file number and has no error flag; the answer is 0 or 1.
    UMBO_CHECK_CANCEL_F2C(&answer);
    EXPECT_EQ(answer, 0);
    // An empty file is enough, as its presence alone is the signal. The second call has to look
    // again and not repeat its first answer.
    std::ofstream(file("cancel")).close();
    UMBO_CHECK_CANCEL_F2C(&answer);
    EXPECT_EQ(answer, 1);
    CG_UMBO_CLOSE_F2C(&fid, &ier);
    EXPECT_EQ(ier, 0);
}

} // namespace
