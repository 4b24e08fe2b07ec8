// timeavg3d run end to end on calculation files made by umbo_casebuilder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "ClosedConsole.h"
#include "LimitedRun.h"
#include "solver/Format.h"
#include "timeavg3d/TimeAverage.h"
#include "umbolib/CalcFile.h"

namespace {

namespace fs = std::filesystem;
using timeavg3d::averagedFields;
using timeavg3d::kFieldCount;

// The three counts differ, so swapped axes would show in the results; NN is 24.
constexpr int NX = 4, NY = 3, NZ = 2, NN = NX * NY * NZ;

// Single quotes keep a path with blanks as one shell word; the text must not contain a single
// quote itself.
std::string shq(const std::string& s) { return "'" + s + "'"; }

std::string num(double v)
{
    // Seventeen significant digits bring a double back unchanged from text, which the window edge
    // test needs for times such as 10 - 1e-6.
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// The laws of the test fields: field r at node n is a + b t.
double fieldA(int r, int n) { return 1.0 + 0.5 * r + 0.25 * n; }
// Because the law is linear in t, the mean over several times equals the value at the mean time.
// Row 0 at node 0 is 1.1, 1.2 and 1.3 at t = 10, 20 and 30, with mean 1.2, its value at t = 20.
double fieldB(int r, int n) { return 0.01 * (r + 1) - 0.003 * n; }
double coordAt(int axis, int n, double t)
{
    // Node numbers run with i fastest: n = 17 gives i = 1, j = 1, k = 1.
    const int i = n % NX, j = (n / NX) % NY, k = n / (NX * NY);
    const double base[3] = {10.0 * i, 5.0 * j, 0.5 * k};
    // The grid moves with time, by a different amount for each axis and node, so the averaged
    // coordinates differ from those of the first grid. At t = 0 only the base is left. For n = 17
    // and t = 20, x is 10 + 0.72.
    return base[axis] + (axis + 1) * 0.002 * t * (1 + n);
}
// Linear like the fields: the mean over t = 10, 20 and 30 is qAt(20) = 5.5.
double qAt(double t) { return 3.0 + 0.125 * t; }

// The status stays -1 until a run has ended; out holds standard output and standard error
// together.
struct RunResult {
    int status = -1;
    std::string out;
};

// Gives each test its own directory with a result file and a project file naming it, and runs the
// real program on them through the shell. The builders must come before run, while their own order
// is free, since the project stores only the path of the result file.
class TimeAverageRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process number keeps simultaneous runs of the test program apart. Names of
        // parameterised tests contain slashes, so the path may have several levels, which
        // create_directories makes.
        dir_ = fs::temp_directory_path() / ("timeavg3d_" + std::string(info->test_suite_name()) + "_" + info->name() +
                                            "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    // Runs one command to its end and returns its exit status, or -1 if the shell itself did not
    // exit normally. The output file is overwritten by the next call, so text that is needed later
    // has to be taken through output.
    int shell(const std::string& cmd, std::string* output = nullptr)
    {
        const std::string outFile = file("shell.txt");
        int rc = std::system((cmd + " > " + shq(outFile) + " 2>&1").c_str());
        if (output) {
            std::ifstream in(outFile);
            std::stringstream ss;
            ss << in.rdbuf();
            *output = ss.str();
        }
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    // A failed ASSERT leaves only this function; the calling test carries on and then fails at its
    // later steps too.
    void build(const std::string& name, const std::string& caseText)
    {
        const std::string caseFile = file(name + ".txt");
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the case builder starts.
        std::ofstream(caseFile) << caseText;
        std::string out;
        ASSERT_EQ(shell(shq(UMBO_CASEBUILDER) + " " + shq(caseFile) + " " + shq(file(name)), &out), 0) << out;
    }

    // With zero set, all coordinates are 0; the project starts with such a grid, so a mean grid
    // written over it can be told apart.
    static std::string grid(double t = 0.0, bool zero = false)
    {
        std::ostringstream s;
        s << "grid3d " << NX << " " << NY << " " << NZ << "\n";
        for (int n = 0; n < NN; ++n)
            s << (zero ? 0.0 : coordAt(0, n, t)) << " " << (zero ? 0.0 : coordAt(1, n, t)) << " "
              << (zero ? 0.0 : coordAt(2, n, t)) << "\n";
        return s.str();
    }

    // A result file with one solution per time; `skip` names a row left out.
    void buildResults(const std::vector<double>& times, int m_bed, int i_SED, int i_DRIFT,
                      const std::string& skip = std::string())
    {
        std::ostringstream s;
        s << "integer m_bed " << m_bed << "\ninteger i_SED " << i_SED << "\ninteger i_DRIFT " << i_DRIFT << "\n";
        // The file's own grid is the one at t = 0; each solution below carries its moved
        // coordinates.
        s << grid();
        for (double t : times) {
            s << "solution " << num(t) << "\n  coordinates\n";
            for (int n = 0; n < NN; ++n)
                s << num(coordAt(0, n, t)) << " " << num(coordAt(1, n, t)) << " " << num(coordAt(2, n, t)) << "\n";
            // Rows go in whatever the switches say, so a row missing from the mean is due to the
            // program's choice and not to missing input.
            for (int r = 0; r < kFieldCount; ++r) {
                // Compares the text and not the pointers, as skip is a std::string.
                if (averagedFields()[r].name == skip) continue;
                s << "  node \"" << averagedFields()[r].name << "\"\n";
                for (int n = 0; n < NN; ++n) s << num(fieldA(r, n) + fieldB(r, n) * t) << "\n";
            }
            s << "  baseiterative real Q " << num(qAt(t)) << "\nend\n";
        }
        build("result.cgn", s.str());
    }

    // The window lines are copied as they are, so a test can leave one out to make that end
    // unreadable.
    void buildProject(const std::string& window)
    {
        build("project.cgn", "string inputfile \"" + file("result.cgn") + "\"\n" + window + grid(0.0, true));
    }

    RunResult run(const std::vector<std::string>& args)
    {
        std::string cmd = shq(TIMEAVG3D);
        for (const auto& a : args) cmd += " " + shq(a);
        RunResult r;
        r.status = shell(cmd, &r.out);
        return r;
    }
    RunResult run() { return run({file("project.cgn")}); }

    fs::path dir_;
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // A final newline adds no empty line at the end, so the result compares directly with a list
    // of expected lines.
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Builds an expected line with the solver's own formatter, so the tests do not repeat its column
// widths; the line end is cut to match what lines returns.
std::string free(const solver::FormatValues& v)
{
    std::string s = solver::formatFree(v);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// The window takes three of the five solutions, and the switches put all 32 rows in use, so each
// row goes through reading, summing and writing.
TEST_F(TimeAverageRun, WindowMeanOfLinearFieldsCoordinatesAndQ)
{
    buildResults({0, 10, 20, 30, 40}, 1, 3, 1);
    buildProject("real stime 10\nreal etime 30\n");
    RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.out;

    // The console transcript, each line with its leading blank.
    const std::vector<std::string> expected = {
        free({"m_bed   =", 1}),
        free({"i_DRIFT =", 1}),
        free({"m_iSED  =", 3}),
        free({"iSOLcount= ", 5}),
        free({"nx, ny, nz = ", NX, NY, NZ}),
        free({"time = ", 10.0, " itime = ", 1}),
        free({"time = ", 20.0, " itime = ", 2}),
        free({"time = ", 30.0, " itime = ", 3}),
    };
    // The whole transcript is compared, so a single message about a failed read or write would
    // already fail the test.
    EXPECT_EQ(lines(r.out), expected);
    for (const auto& l : lines(r.out)) EXPECT_EQ(l.substr(0, 1), " ");

    umbolib::CalcFile f(file("project.cgn"), umbolib::OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 1);
    double time = 0;
    ASSERT_TRUE(f.readSolutionTime(1, time));
    // Summing and dividing may round, so the means are compared to a relative 1e-12 and not for
    // equality.
    EXPECT_NEAR(time, 20.0, 1e-12 * 20);
    double q = 0;
    ASSERT_TRUE(f.readBaseIterative(1, "Q", q));
    EXPECT_NEAR(q, qAt(20), 1e-12 * qAt(20));

    std::vector<double> x, y, z, gx, gy, gz;
    ASSERT_TRUE(f.readSolutionCoordinates(1, x, y, z));
    ASSERT_TRUE(f.readCoordinates(gx, gy, &gz));
    ASSERT_EQ(x.size(), std::size_t(NN));
    for (int n = 0; n < NN; ++n) {
        const double want[3] = {coordAt(0, n, 20), coordAt(1, n, 20), coordAt(2, n, 20)};
        const double got[3] = {x[n], y[n], z[n]};
        // The floor of 1 keeps the tolerance from shrinking with small coordinates, such as x =
        // 0.04 at node 0.
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(got[a], want[a], 1e-12 * std::max(1.0, std::abs(want[a])));
        // Exact equality holds here because the project grid and the solution's coordinates are
        // written from the same arrays.
        EXPECT_EQ(gx[n], x[n]);
        EXPECT_EQ(gy[n], y[n]);
        EXPECT_EQ(gz[n], z[n]);
    }
    for (int r2 = 0; r2 < kFieldCount; ++r2) {
        std::vector<double> v;
        ASSERT_TRUE(f.readSolutionValues(1, averagedFields()[r2].name, umbolib::Location::Node, v))
            << averagedFields()[r2].name;
        ASSERT_EQ(v.size(), std::size_t(NN));
        for (int n = 0; n < NN; ++n) {
            // For row 0 at node 0 this is 1 + 20 * 0.01 = 1.2.
            const double want = fieldA(r2, n) + 20 * fieldB(r2, n);
            EXPECT_NEAR(v[n], want, 1e-12 * std::abs(want)) << averagedFields()[r2].name << " node " << n;
        }
    }
    // Closed before other programs open the same file.
    f.close();

    // Outside readers: cgnscheck and VTK's CGNS reader.
    const std::string checker = UMBO_CGNSCHECK;
    // Runs only where the build names a checker.
    if (!checker.empty()) {
        std::string out;
        EXPECT_EQ(shell(shq(checker) + " " + shq(file("project.cgn")), &out), 0) << out;
        // The output is searched as well, so a reported error fails the test even if the exit
        // status is 0.
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    }
    const std::string python = UMBO_VTK_PYTHON;
    if (!python.empty()) {
        std::string cmd = shq(python) + " " + shq(VTK_CHECK) + " " + shq(file("project.cgn")) + " 1";
        // VTK's reader joins VelocityX, VelocityY and VelocityZ into one vector "Velocity".
        cmd += " Velocity";
        for (const auto& row : averagedFields()) {
            // The prefix and the length of 9 together pick out VelocityX, VelocityY and VelocityZ;
            // Velocity_stream and its like are longer and stay in the list.
            if (std::string(row.name).rfind("Velocity", 0) == 0 && std::string(row.name).size() == 9) continue;
            cmd += " " + shq(row.name);
        }
        std::string out;
        EXPECT_EQ(shell(cmd, &out), 0) << out;
    }
}

// The first three members go into the result file; the other three say which optional rows the
// mean must then contain.
struct SwitchCase {
    int m_bed, i_SED, i_DRIFT;
    bool elevationChange, suspendedLoad, driftwood;
};

// The case's switches, as its test is named.
std::string switchName(const SwitchCase& c)
{
    // GoogleTest allows only letters, digits and underscores in these names, so -1 becomes
    // "minus1".
    auto n = [](int v) { return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v); };
    return "m_bed" + n(c.m_bed) + "_i_SED" + n(c.i_SED) + "_i_DRIFT" + n(c.i_DRIFT);
}
// GoogleTest finds this by its name and prints the case with it in failure messages.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << switchName(c); }

class SwitchTable : public TimeAverageRun, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTable, DecidesTheRowsReadAndWrittenInTableOrder)
{
    const SwitchCase c = GetParam();
    // One solution is enough, as only the names and order of the written rows are examined.
    buildResults({5}, c.m_bed, c.i_SED, c.i_DRIFT);
    buildProject("real stime 0\nreal etime 10\n");
    RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.out;

    std::vector<std::string> expected;
    for (const auto& row : averagedFields()) {
        const std::string n = row.name;
        // The optional rows are picked by name and not by their RowUse, so a wrong use entered in
        // the table shows up here.
        if (n == "Elevation Change" && !c.elevationChange) continue;
        if (n == "C sus.load" && !c.suspendedLoad) continue;
        if ((n == "DriftWood" || n == "drift_obst" || n == "driftwood fence") && !c.driftwood) continue;
        expected.push_back(n);
    }
    umbolib::CalcFile f(file("project.cgn"), umbolib::OpenMode::Read);
    // Comparing the lists in order also catches a row written out of its table position.
    EXPECT_EQ(f.solutionValueNames(1, umbolib::Location::Node), expected);
}

// The cases include values just outside each rule: m_bed 2 is not a moving bed, i_SED 1 and 4
// bring no suspended load, i_SED 2 has no effect with m_bed 0, and i_DRIFT -1 counts as off while
// 7 counts as on.
INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchTable,
    ::testing::Values(SwitchCase{1, 1, 0, true, false, false}, SwitchCase{1, 3, 0, true, true, false},
                      SwitchCase{1, 2, 7, true, true, true}, SwitchCase{0, 2, 0, false, false, false},
                      SwitchCase{2, 2, -1, false, false, false}, SwitchCase{1, 0, 1, true, false, true},
                      SwitchCase{1, 4, 0, true, false, false}),
    [](const ::testing::TestParamInfo<SwitchCase>& p) { return switchName(p.param); });

TEST_F(TimeAverageRun, WindowEdgesAndOrderOfStoredTimes)
{
    // Stored out of order; the edges lie 1e-6 inside and 2e-6 outside the tolerance.
    const double stime = 10, etime = 30;
    // Three of the six times are taken: 9.999999, 20 and 30.000001, while 30.000002 is left out.
    // The program forms the same limits, 10 - 1e-6 and 30 + 1e-6, so times exactly on them pass
    // its inclusive comparisons.
    buildResults({40, stime - 1e-6, 20, etime + 2e-6, etime + 1e-6, 0}, 0, 0, 0);
    buildProject("real stime 10\nreal etime 30\n");
    RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.out;
    // The counter follows the order of storage, so the 40 stored first does not use up number 1.
    EXPECT_NE(r.out.find(free({"time = ", stime - 1e-6, " itime = ", 1})), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(free({"time = ", 20.0, " itime = ", 2})), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(free({"time = ", etime + 1e-6, " itime = ", 3})), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("itime =            4"), std::string::npos) << r.out;

    umbolib::CalcFile f(file("project.cgn"), umbolib::OpenMode::Read);
    double time = 0;
    ASSERT_TRUE(f.readSolutionTime(1, time));
    // Added in the order in which the program adds them, so rounding agrees.
    EXPECT_DOUBLE_EQ(time, ((stime - 1e-6) + 20.0 + (etime + 1e-6)) / 3.0);
}

TEST_F(TimeAverageRun, MissingResultIsReportedOncePerSelectedSolutionAndStillWritten)
{
    // The field is missing from all three solutions, but the window ends at 10 and selects only
    // two, hence two messages below.
    buildResults({0, 10, 20}, 0, 0, 0, "Vegetation");
    buildProject("real stime 0\nreal etime 10\n");
    RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.out;
    int count = 0;
    for (const auto& l : lines(r.out)) count += l == " GVEG    read ERROR";
    EXPECT_EQ(count, 2) << r.out;
    umbolib::CalcFile f(file("project.cgn"), umbolib::OpenMode::Read);
    std::vector<double> v;
    ASSERT_TRUE(f.readSolutionValues(1, "Vegetation", umbolib::Location::Node, v));
    // The value array is zeroed at allocation and no read fills it, so the mean is 0 / 2.
    for (double value : v) EXPECT_EQ(value, 0.0);
}

TEST_F(TimeAverageRun, UnreadableWindowEndLeavesThatEndOpen)
{
    buildResults({0, 10, 20}, 0, 0, 0);
    // Without a stime line the lower end stays at minus infinity, so the times 0 and 10 are taken
    // and their mean is 5.
    buildProject("real etime 10\n");
    RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.out;
    // The window is read before anything else is printed, so the message comes first.
    EXPECT_EQ(lines(r.out).front(), " stime   could not be read !");
    umbolib::CalcFile f(file("project.cgn"), umbolib::OpenMode::Read);
    double time = 0;
    ASSERT_TRUE(f.readSolutionTime(1, time));
    EXPECT_DOUBLE_EQ(time, 5.0);
}

TEST_F(TimeAverageRun, EmptyWindowWritesNothingAndFails)
{
    buildResults({0, 10}, 0, 0, 0);
    buildProject("real stime 100\nreal etime 200\n");
    RunResult r = run();
    EXPECT_NE(r.status, 0) << r.out;
    umbolib::CalcFile f(file("project.cgn"), umbolib::OpenMode::Read);
    EXPECT_EQ(f.solutionCount(), 0);
    std::vector<double> x, y, z;
    ASSERT_TRUE(f.readCoordinates(x, y, &z));
    // The project grid was built with zeros, while x at node 1 is 10 in the result file, so a grid
    // written by mistake would be noticed.
    for (int n = 0; n < NN; ++n) EXPECT_EQ(x[n], 0.0);
}

TEST_F(TimeAverageRun, WrongCommandLineAndFilesThatDoNotOpen)
{
    // No argument and two arguments lie on either side of the single one the program accepts.
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
        RunResult r = run(args);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, " Input File not specified.\n");
    }
    RunResult missing = run({file("nowhere.cgn")});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.out.find("*** Open error of CGNS file ***"), std::string::npos) << missing.out;

    // The project opens and names a file that does not exist. It needs no grid of its own, since
    // the run ends before one is written; the "2" in the message tells this end from the first
    // one.
    build("project.cgn", "string inputfile \"" + file("nowhere.cgn") + "\"\nreal stime 0\nreal etime 1\n");
    RunResult noResult = run();
    EXPECT_NE(noResult.status, 0);
    EXPECT_NE(noResult.out.find("*** Open error of CGNS file 2 ***"), std::string::npos) << noResult.out;
}

// A damaged result file (cut short, or a bit flipped in an object header)
// is refused before the run: the reason naming the file, the open-error
// stop, status 2 and no crash; the project file is left as it was.
TEST_F(TimeAverageRun, DamagedResultFilesEndWithTheOpenError)
{
    buildResults({0.0, 10.0}, 0, 0, 0);
    buildProject("real stime 0\nreal etime 10\n");
    std::ifstream in(file("result.cgn"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string flipped = good;
    // The search starts a third of the way in, so the header hit is not one of the first in the
    // file. "OHDR" is the signature that opens such a header in HDF5.
    const std::size_t header = good.find("OHDR", good.size() / 3);
    ASSERT_NE(header, std::string::npos);
    // The exclusive or changes one bit behind the four signature bytes and keeps the length, so
    // only the content can give the damage away.
    flipped[header + 12] = char(flipped[header + 12] ^ 0x10);
    const auto projectBefore = fs::file_size(file("project.cgn"));
    // Half the file, the file without its last byte, and the full length with the changed bit.
    for (const std::string& bytes : {good.substr(0, good.size() / 2), good.substr(0, good.size() - 1), flipped}) {
        SCOPED_TRACE(bytes.size());
        std::ofstream(file("result.cgn"), std::ios::binary | std::ios::trunc) << bytes;
        RunResult r = run();
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find("*** Open error of CGNS file 2 ***"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(file("result.cgn")), std::string::npos) << r.out;
        // Only the size is compared, which would show a solution added to the file.
        EXPECT_EQ(fs::file_size(file("project.cgn")), projectBefore);
    }
}

TEST_F(TimeAverageRun, LongPathsAreKeptWhole)
{
    fs::path deep = dir_;
    // Six levels of 60 characters make the path longer than the 300 characters of the first buffer
    // in readWholeString, so the path is found only by a later, larger try. Each single name stays
    // within the usual 255-character limit.
    for (int i = 0; i < 6; ++i) deep /= std::string(60, char('a' + i));
    fs::create_directories(deep);
    buildResults({0, 10}, 0, 0, 0);
    fs::rename(file("result.cgn"), deep / "result.cgn");
    build("project.cgn",
          "string inputfile \"" + (deep / "result.cgn").string() + "\"\nreal stime 0\nreal etime 10\n" + grid(0, true));
    // Guards the premise: with a shorter path the run would pass without testing the larger
    // buffers.
    ASSERT_GT((deep / "result.cgn").string().size(), 300u);
    RunResult r = run();
    EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace

namespace {

// A project file that cannot grow by the averaged solution (a file-size
// limit: its writes fail with EFBIG, as on a full disk) ends the run with a
// message naming it and the cause, and still opens as it was, without the
// solution.
TEST_F(TimeAverageRun, AFullDiskEndsWithAMessageAndKeepsTheProjectFile)
{
    buildResults({0.0, 10.0}, 0, 0, 0);
    buildProject("real stime 0\nreal etime 10\n");
    // The limit is the size the file already has, so any write past its present end fails.
    const long size = long(fs::file_size(file("project.cgn")));
    const umbotest::Ended e = umbotest::runLimited(TIMEAVG3D, {file("project.cgn")}, dir_.string(), size);
    // By default the system ends a process with a signal when it passes this limit. Status 2 shows
    // that the write failed with an error instead and that the program came to its own fatal stop.
    EXPECT_EQ(e.status, 2) << e.output;
    EXPECT_NE(e.output.find(file("project.cgn")), std::string::npos) << e.output;
    EXPECT_NE(e.output.find(std::strerror(EFBIG)), std::string::npos) << e.output;
    ASSERT_EQ(umbolib::probeCalcFile(file("project.cgn")), "");
    umbolib::CalcFile f(file("project.cgn"), umbolib::OpenMode::Read);
    EXPECT_EQ(f.solutionCount(), 0);
    std::string input;
    // The conditions stored before the run must have survived the failed write as well as the
    // solution count.
    EXPECT_TRUE(f.readString(umbolib::Scope::top(), "inputfile", input));
    EXPECT_EQ(input, file("result.cgn"));
}

// A closed console (each standard descriptor alone, and all three) changes
// neither the project file nor the status; a project file that another
// program writes is refused by name; a run on the file of an earlier one
// takes its mean over, so that the file holds this run's mean alone.
TEST_F(TimeAverageRun, AClosedConsoleAHeldFileAndAnEarlierRun)
{
    buildResults({0, 10, 20, 30, 40}, 1, 3, 1);
    const std::string command = shq(TIMEAVG3D) + " " + shq(file("project.cgn"));
    // The mode named "open" has to come first in the list, since the others are compared with the
    // copy it leaves behind.
    for (const closedconsole::Mode& mode : closedconsole::modes()) {
        SCOPED_TRACE(mode.name);
        // Starts each mode from a new project file, so that no earlier mean is involved.
        fs::remove(file("project.cgn"));
        buildProject("real stime 10\nreal etime 30\n");
        EXPECT_EQ(closedconsole::run(dir_.string(), command, mode), 0);
        if (mode.name == "open")
            fs::copy_file(file("project.cgn"), file("open.cgn"));
        else
            EXPECT_EQ(shell("h5diff -q " + shq(file("project.cgn")) + " " + shq(file("open.cgn"))), 0);
    }
    // Both runs work on the file left by the loop above. The first writes a mean over other times;
    // the second returns to the window of open.cgn, so anything left over from the first would
    // differ in the comparison below.
    for (const char* window : {"real stime 20\nreal etime 40\n", "real stime 10\nreal etime 30\n"}) {
        std::ofstream(file("window.txt")) << window;
        ASSERT_EQ(
            shell(shq(UMBO_CASEBUILDER) + " --append " + shq(file("window.txt")) + " " + shq(file("project.cgn"))), 0);
        ASSERT_EQ(run().status, 0);
    }
    // Only the zone is compared.
    EXPECT_EQ(shell("h5diff -q " + shq(file("project.cgn")) + " " + shq(file("open.cgn")) + " /umboBase/umboZone"), 0);
    {
        umbolib::CalcFile f(file("project.cgn"), umbolib::OpenMode::Read);
        // One solution after three runs: each later run replaced the earlier mean.
        EXPECT_EQ(f.solutionCount(), 1);
    }
    // Named so that the object lives until the end of the test, past the run that has to be
    // refused.
    const auto held = umbolib::holdForWriting(file("project.cgn"));
    std::string out;
    EXPECT_EQ(shell(command, &out), 2);
    EXPECT_NE(out.find("*** Open error of CGNS file ***"), std::string::npos) << out;
    EXPECT_NE(out.find(file("project.cgn") + " is in use"), std::string::npos) << out;
}

// A project file that the CGNS library cannot open whole (four bytes of an
// HDF5 group table changed: the library crashes in it) is refused.
TEST_F(TimeAverageRun, ADamagedProjectFileIsRefused)
{
    // Works on a copy, so the stored sample stays untouched.
    fs::copy_file(KELPA_SOURCE_DIR "/platform/umbolib/tests/data/damaged-group-table.cgn", file("damaged.cgn"));
    const umbotest::Ended e = umbotest::runLimited(TIMEAVG3D, {file("damaged.cgn")}, dir_.string(), -1);
    // Status 2 is the program's own fatal stop, which a crash inside the library would not give.
    EXPECT_EQ(e.status, 2) << e.output;
    EXPECT_NE(e.output.find(file("damaged.cgn")), std::string::npos) << e.output;
}

} // namespace
