/*
 * Checks writing and reading of triangle meshes as STL, binary and ASCII, including the detection
 * that picks the layout when none is given. Tins are exported, read back and compared, and
 * handwritten or damaged texts go to the importer directly. STL stores the corners of each facet
 * separately, so the point counts show whether the importer joins them again. Two tests use admesh
 * as an independent judge and are skipped where it is not installed.
 */
#include <cstdio>
#include <memory>
#include <regex>

#include "IoTestSupport.h"
#include "TinCheck.h"
#include "TinIoTestSupport.h"
#include "common/exception/FileOpenException.h"
#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"

using namespace tin::core;
using namespace tin::io;
using namespace iotest;
using tintest::isConsistent;

namespace {
// Returns what the command printed, or an empty string if it could not be started. The exit status
// is dropped, so callers judge by the output alone.
std::string runCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    pclose(pipe);
    return output;
}

// Takes any number of vertices, so it can also build broken facets. The last 9 characters are the
// endfacet line and the last 17 include endloop, which the truncated cases rely on.
std::string facetText(const std::string& normal, const std::vector<std::string>& vertices)
{
    std::string s = "facet normal " + normal + "\nouter loop\n";
    for (const std::string& v : vertices) s += "vertex " + v + "\n";
    return s + "endloop\nendfacet\n";
}

class StlFileTest : public TempDirTest {
protected:
    std::string write(const Tin& tin, StlType type, const std::string& file)
    {
        const std::string p = path(file);
        StlTinExporter(type).exportTin(p.c_str(), tin);
        return p;
    }

    // Hides iotest::readText inside the tests, so they must write the namespace to get the plain
    // text of a file.
    Tin readText(const std::string& text, StlType type = StlType::Auto)
    {
        const std::string p = path("in.stl");
        writeText(p, text);
        return StlTinImporter(type).importTin(p.c_str());
    }
};
} // namespace

TEST_F(StlFileTest, BinaryRoundTripSharesCornersAndRoundsToFloat)
{
    const Tin tin = gridTin(123456.789, 3, 2, 0.5);
    const std::string p = write(tin, StlType::Binary, "grid.stl");
    // 80 bytes of header, 4 of count and 50 for each of the 12 facets: 684 bytes.
    EXPECT_EQ(readBytes(p).size(), 84u + 50u * 12u);
    // The header must not begin with "solid", the word that opens an ASCII file.
    EXPECT_EQ(iotest::readText(p).substr(0, 39), "TIN exported by tin::io::StlTinExporter");
    // For the exporter, Auto means binary.
    EXPECT_EQ(readBytes(p), readBytes(write(tin, StlType::Auto, "auto.stl")));

    for (StlType type : {StlType::Binary, StlType::Auto}) {
        const Tin back = StlTinImporter(type).importTin(p.c_str());
        EXPECT_TRUE(isConsistent(back));
        EXPECT_EQ(back.allTriangles().size(), 12u);
        // The file holds 36 corners; joined again they are the 4 * 3 points of the grid.
        EXPECT_EQ(back.pointCount(), 12);
        double xMin = 1e300;
        for (const auto& t : back.allTriangles()) {
            for (int i = 0; i < 3; ++i) xMin = std::min(xMin, t->point(i)->x());
        }
        // Binary STL stores floats. Near 123456 they are 1/128 apart, so 123456.789 becomes 123456
        // + 101/128 = 123456.7890625.
        EXPECT_EQ(xMin, 123456.7890625);
    }
}

TEST_F(StlFileTest, AsciiRoundTripThroughDetection)
{
    const Tin tin = gridTin(20000.25, 2, 2);
    const std::string p = write(tin, StlType::Ascii, "grid.stl");
    const std::string text = iotest::readText(p);
    // rfind with position 0 tests whether the text starts this way.
    EXPECT_EQ(text.rfind("solid TIN exported by tin::io::StlTinExporter\nfacet normal ", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 9), "endfacet\n");
    EXPECT_TRUE(StlTinImporter::isAscii(p.c_str()));
    EXPECT_FALSE(StlTinImporter::isAscii(write(tin, StlType::Binary, "b.stl").c_str()));

    const Tin back = StlTinImporter().importTin(p.c_str());
    EXPECT_TRUE(isConsistent(back));
    // 20000.25 is written in full, so the faces compare equal without a tolerance.
    EXPECT_EQ(faces(back), faces(tin));
}

TEST_F(StlFileTest, FacetsFaceUpwards)
{
    Tin tin;
    tin.addTriangle(Point(20100, 0, 0.0), Point(20100, 1, 0.0), Point(20101, 0, 0.0)); // clockwise
    const std::string p = write(tin, StlType::Ascii, "cw.stl");
    // The corners are listed counterclockwise as seen from above, so that (1,0,0) x (0,1,0) gives
    // the normal 0 0 1.
    EXPECT_EQ(iotest::readText(p), std::string(StlTinExporter::ASCII_TITLE) + "\n" +
                                       facetText("0 0 1", {"20100 0 0", "20101 0 0", "20100 1 0"}));

    Tin wall;
    wall.addTriangle(Point(20200, 0, 0.0), Point(20201, 0, 0.0), Point(20200.5, 0, 1.0)); // vertical
    const std::string q = write(wall, StlType::Ascii, "wall.stl");
    // A vertical facet has no upper side, so the given order stays: (1,0,0) x (0.5,0,1) =
    // (0,-1,0).
    EXPECT_EQ(iotest::readText(q), std::string(StlTinExporter::ASCII_TITLE) + "\n" +
                                       facetText("0 -1 0", {"20200 0 0", "20201 0 0", "20200.5 0 1"}));
}

TEST_F(StlFileTest, AdmeshAcceptsBothLayoutsAlike)
{
    // A closed pyramid over a square: four sides and a bottom of two triangles.
    Tin tin;
    const Point a(0, 0, 0.0), b(2, 0, 0.0), c(2, 2, 0.0), d(0, 2, 0.0), top(1, 1, 3.0);
    tin.addTriangle(a, b, top);
    tin.addTriangle(b, c, top);
    tin.addTriangle(c, d, top);
    tin.addTriangle(d, a, top);
    tin.addTriangle(a, c, b);
    tin.addTriangle(a, d, c);
    const std::string bin = write(tin, StlType::Binary, "pyramid_bin.stl");
    const std::string asc = write(tin, StlType::Ascii, "pyramid_asc.stl");

    // Without admesh the shell prints nothing. Both exports have already run by then, but their
    // content is not checked.
    if (runCommand("command -v admesh").empty()) GTEST_SKIP() << "admesh not installed";
    const std::regex facets("Number of facets\\s*:\\s*(\\d+)");
    const std::regex volume("Volume\\s*:\\s*([0-9.eE+-]+)");
    std::vector<std::string> results;
    for (const std::string& file : {bin, asc}) {
        // Error output is merged in, so a failed match below shows what admesh complained about.
        const std::string out = runCommand("admesh '" + file + "' 2>&1");
        // The matches point into out, so it has to be a named string that lives as long as they
        // do.
        std::smatch f, v;
        ASSERT_TRUE(std::regex_search(out, f, facets)) << out;
        ASSERT_TRUE(std::regex_search(out, v, volume)) << out;
        EXPECT_EQ(f[1], "6");
        // A base of 2 * 2 and a height of 3 give 4 * 3 / 3 = 4.
        EXPECT_NEAR(std::stod(v[1]), 4.0, 1e-4);
        results.push_back(f[1].str() + "/" + v[1].str());
    }
    // Compares the volumes as printed, which is stricter than the tolerance above.
    EXPECT_EQ(results[0], results[1]);
}

TEST_F(StlFileTest, AsciiFromAnotherProgram)
{
    const std::string text = "solid terrain\r\n"
                             "  facet normal 0.000000e+00 0.000000e+00 1.000000e+00\r\n"
                             "    outer loop\r\n"
                             "      vertex 2.010000e+04 0.000000e+00 1.5E+00\r\n"
                             "      vertex 20301 0 +1.5\r\n"
                             "      vertex  20300    1   1.5\r\n"
                             "    endloop\r\n"
                             "  endfacet\r\n"
                             "  facet normal 0 0 1\r\n"
                             "    outer loop\r\n"
                             "      vertex 20301 0 1.5\r\n"
                             "      vertex 20301 1 1.5\r\n"
                             "      vertex 20300 1 1.5\r\n"
                             "    endloop\r\n"
                             "  endfacet\r\n"
                             "endsolid terrain\r\n"
                             "\r\n";
    const Tin tin = readText(text);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_EQ(tin.allTriangles().size(), 2u);
    // Six vertex lines give four points, because both facets share the edge from (20301, 0) to
    // (20300, 1). The text also covers indentation, CR LF, exponents, a plus sign, repeated spaces
    // and a blank line after endsolid.
    EXPECT_EQ(tin.pointCount(), 4);
}

TEST_F(StlFileTest, AsciiWrittenByAdmesh)
{
    if (runCommand("command -v admesh").empty()) GTEST_SKIP() << "admesh not installed";
    const Tin tin = gridTin(20350, 3, 3);
    const std::string bin = write(tin, StlType::Binary, "for_admesh.stl");
    const std::string asc = path("by_admesh.stl");
    // With -a admesh writes ASCII. Its output is ignored here; the check on the written file shows
    // whether the conversion worked.
    runCommand("admesh -c -a '" + asc + "' '" + bin + "' 2>&1");
    ASSERT_TRUE(StlTinImporter::isAscii(asc.c_str())) << iotest::readText(asc).substr(0, 200);
    const Tin back = StlTinImporter().importTin(asc.c_str());
    EXPECT_TRUE(isConsistent(back));
    EXPECT_EQ(back.allTriangles().size(), 18u);
    // A grid of 3 * 3 cells has 4 * 4 corners.
    EXPECT_EQ(back.pointCount(), 16);
}

TEST_F(StlFileTest, CrLfReadsAsLf)
{
    const std::string lf = "solid x\n" + facetText("0 0 1", {"20400 0 0", "20401 0 0", "20400 1 0"});
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(faces(readText(crlf)), faces(readText(lf)));
}

TEST_F(StlFileTest, DegenerateFacetIsSkipped)
{
    // The first two corners differ by 1e-9 in x. They are distinct as doubles, yet the facet
    // counts as collapsed and is dropped without an error, while the next one is kept.
    const Tin tin = readText("solid x\n" + facetText("0 0 1", {"20500 0 0", "20500.000000001 0 0", "20500 1 0"}) +
                             facetText("0 0 1", {"20500 0 0", "20501 0 0", "20500 1 0"}));
    EXPECT_EQ(tin.allTriangles().size(), 1u);
}

TEST_F(StlFileTest, DamagedAsciiNamesTheLine)
{
    const std::string one = facetText("0 0 1", {"1 2 3", "4 5 6", "7 8 10"});
    // The message is the part of the text that tells the cases apart. In "line: 4" lines count
    // from 1: solid, facet normal, outer loop, then the bad vertex. A blank line between facets is
    // refused, and so is a facet after endsolid. The first case names the ASCII type because
    // detection would not choose it, as the end of this test shows.
    struct Case {
        std::string text;
        StlType type;
        std::string message;
    } cases[] = {
        {" solid x\n" + one, StlType::Ascii, "solid not found (file: "},
        {"solid x\n" + facetText("0 0 1", {"1\t2\t3", "4 5 6", "7 8 9"}), StlType::Auto, "Wrong vertex definition"},
        {"solid x\n" + facetText("0 0 1", {"1 2 abc", "4 5 6", "7 8 9"}), StlType::Auto, "Wrong vertex definition"},
        {"solid x\n" + facetText("0 0 1", {"1 2", "4 5 6", "7 8 9"}), StlType::Auto, "line: 4"},
        {"solid x\nfacet normal 0 0 1\nouter  loop\n", StlType::Auto, "outer loop not found"},
        {"solid x\nfacet normal 0 0 1\nouter loop\nvertex 1 2 3\nvertex 1 2 3\n", StlType::Auto, "vertex not found"},
        {"solid x\n" + one + "\n" + one, StlType::Auto, "facet normal not found"},
        {"solid x\n" + one + "endsolid x\n" + one, StlType::Auto, "facet normal not found"},
        {"solid x\n" + one.substr(0, one.size() - 9), StlType::Auto, "endfacet not found"},
        {"solid x\n" + one.substr(0, one.size() - 17), StlType::Auto, "endloop not found (file: "},
        {"solid x\nfacet normal 0 0 1\nouter loop\nvertx 1 2 3\n", StlType::Auto, "vertex not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string p = path("bad.stl");
        writeText(p, c.text);
        expectInvalid([&] { StlTinImporter(c.type).importTin(p.c_str()); }, p, c.message);
    }
    // Indented "solid" is no ASCII file to the detection: read as binary.
    const std::string p = path("indented.stl");
    writeText(p, " solid x\n" + one);
    expectInvalid([&] { StlTinImporter().importTin(p.c_str()); }, p, "Invalid file size");
}

TEST_F(StlFileTest, DamagedBinary)
{
    const std::string p = write(gridTin(20600, 1, 1), StlType::Binary, "bin.stl");
    const Bytes good = readBytes(p);
    Bytes longer = good;
    longer.push_back('\0');
    Bytes wrongCount = good;
    // Offset 80 is the facet count. It now claims 4294967295 facets in a file of 184 bytes that
    // holds two.
    poke<std::uint32_t>(wrongCount, 80, 0xffffffffu);
    Bytes notANumber = good;
    // Offset 100 is the y of the first vertex, behind the header, the count and the 12-byte
    // normal. The size stays right, so the value itself must be checked.
    poke<float>(notANumber, 84 + 12 + 4, std::numeric_limits<float>::quiet_NaN());
    const std::pair<Bytes, const char*> cases[] = {
        {longer, "Invalid file size"},     {Bytes(good.begin(), good.end() - 1), "Invalid file size"},
        {wrongCount, "Invalid file size"}, {Bytes(83, 'x'), "Invalid file size"},
        {Bytes(), "Invalid file size"},    {notANumber, "Invalid file format"},
    };
    for (const auto& c : cases) {
        writeBytes(p, c.first);
        expectInvalid([&] { StlTinImporter(StlType::Binary).importTin(p.c_str()); }, p, c.second);
        // Detection must take each of these for binary, the empty file too, or the message would
        // differ.
        expectInvalid([&] { StlTinImporter().importTin(p.c_str()); }, p, c.second);
    }
}

TEST_F(StlFileTest, EmptyTinInBothLayouts)
{
    const std::string asc = write(Tin(), StlType::Ascii, "empty_asc.stl");
    EXPECT_EQ(iotest::readText(asc), std::string(StlTinExporter::ASCII_TITLE) + "\n");
    // Named as ASCII, a title without facets is a valid empty mesh.
    EXPECT_TRUE(StlTinImporter(StlType::Ascii).importTin(asc.c_str()).empty());
    // Without a second line detection takes the file for binary.
    expectInvalid([&] { StlTinImporter().importTin(asc.c_str()); }, asc, "Invalid file size");

    const std::string bin = write(Tin(), StlType::Binary, "empty_bin.stl");
    // Just the header and a count of 0.
    EXPECT_EQ(readBytes(bin).size(), 84u);
    EXPECT_TRUE(StlTinImporter().importTin(bin.c_str()).empty());
    EXPECT_TRUE(StlTinImporter(StlType::Binary).importTin(bin.c_str()).empty());
}

TEST_F(StlFileTest, MissingFileIsAnOpenError)
{
    const std::string p = path("none.stl");
    EXPECT_THROW(StlTinImporter().importTin(p.c_str()), common::exception::FileOpenException);
    // The error must be the same with and without detection, which has to open the file as well.
    EXPECT_THROW(StlTinImporter(StlType::Binary).importTin(p.c_str()), common::exception::FileOpenException);
}
