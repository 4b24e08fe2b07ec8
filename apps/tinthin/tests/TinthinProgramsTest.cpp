/*
 * Starts the built programs through the shell and judges them by exit status, printed text and the
 * STL files they write. Each test builds its command from paths in one work folder, which is
 * removed after the last test. The large terrain is made on first use and shared by later tests in
 * the same process. Results are checked by separate means: the TIN importer, admesh, a GEOS union
 * and a vertex and side count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Polygon.h>
#include <geos/operation/union/CascadedPolygonUnion.h>

#include "ClosedConsole.h"
#include "StlTestSupport.h"
#include "tin/io/StlTinImporter.h"

namespace fs = std::filesystem;
using stltest::Facet;

namespace {

// The macro must be a string literal, since it is joined to "/bin/" at compile time.
const std::string binDir = KELPA_BINARY_DIR "/bin/";

struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One folder per test process (CTest runs the tests in parallel processes).
fs::path workDir()
{
    // The first call makes the folder and later calls return the same path. It is emptied first
    // because a process number can be reused and an old folder may remain.
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("tinthin-programs-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

class WorkDirCleanup : public ::testing::Environment {
public:
    void TearDown() override { fs::remove_all(workDir()); }
};
// Registered during static initialization, before the tests run; googletest takes ownership of the
// object and deletes it.
const auto* const cleanup = ::testing::AddGlobalTestEnvironment(new WorkDirCleanup);

// Runs a program and collects its status and both output streams. Arguments are put in single
// quotes for the shell, so they must not contain one themselves. The two capture files are
// overwritten by each run, so their text is read before returning.
ProgramRun run(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string command = binDir + program;
    for (const std::string& a : arguments) command += " '" + a + "'";
    const fs::path out = workDir() / "stdout.txt";
    const fs::path err = workDir() / "stderr.txt";
    const int raw = std::system((command + " >" + out.string() + " 2>" + err.string()).c_str());
    // A program ended by a signal has no exit status; -1000 lies outside 0 to 255 and cannot be
    // mistaken for one.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1000, readFile(out), readFile(err)};
}

// The terrain, about 200 000 facets, written once.
const std::string& terrain()
{
    // If the script fails, the exception leaves the static uninitialized, so the next caller tries
    // again.
    static const std::string path = [] {
        const std::string p = (workDir() / "terrain.stl").string();
        const std::string command =
            "/usr/bin/python3 " KELPA_SOURCE_DIR "/apps/tinthin/tests/make_terrain_stl.py " + p + " 316";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("terrain not written");
        return p;
    }();
    return path;
}

// Area covered by the facets in plan. Heights are ignored and overlapping parts count once,
// because the triangles are united before the area is taken.
double geosFootprint(const std::vector<Facet>& facets)
{
    const auto factory = geos::geom::GeometryFactory::create();
    // Keeps the polygons alive, since the union takes plain pointers.
    std::vector<std::unique_ptr<geos::geom::Polygon>> owned;
    std::vector<geos::geom::Polygon*> polygons;
    for (const Facet& f : facets) {
        auto sequence = std::make_unique<geos::geom::CoordinateArraySequence>();
        // The fourth pass takes corner 0 again (3 % 3), as a linear ring must end where it starts.
        for (int k = 0; k <= 3; ++k) sequence->add(geos::geom::Coordinate(f.v[k % 3][0], f.v[k % 3][1]));
        owned.push_back(factory->createPolygon(factory->createLinearRing(std::move(sequence))));
        polygons.push_back(owned.back().get());
    }
    return geos::operation::geounion::CascadedPolygonUnion::Union(&polygons)->getArea();
}

// V - E + F of the facets, vertices and sides taken by position.
long eulerCharacteristic(const std::vector<Facet>& facets)
{
    std::map<std::array<double, 2>, int> vertices;
    std::set<std::pair<int, int>> sides;
    for (const Facet& f : facets) {
        int id[3];
        for (int k = 0; k < 3; ++k) {
            // A new position gets the current map size as its number, and a known one keeps its
            // old number. Two facets that share a side get 0, 1, 2 and then only 3 as new.
            id[k] = vertices.emplace(std::array<double, 2>{f.v[k][0], f.v[k][1]}, static_cast<int>(vertices.size()))
                        .first->second;
        }
        // Ordering the two numbers makes a side the same from either facet. Two facets sharing one
        // side give 4 - 5 + 2 = 1.
        for (int k = 0; k < 3; ++k) sides.insert(std::minmax(id[k], id[(k + 1) % 3]));
    }
    return static_cast<long>(vertices.size()) - static_cast<long>(sides.size()) + static_cast<long>(facets.size());
}

// The facets as sorted corner triples, independent of their order in the file.
std::vector<std::vector<double>> canonical(const std::vector<Facet>& facets)
{
    std::vector<std::vector<double>> sorted;
    for (const Facet& f : facets) {
        std::vector<std::vector<double>> corners;
        for (const auto& v : f.v) corners.push_back({v[0], v[1], v[2]});
        // Drops the starting corner and the turning direction, so facets that differ only in these
        // compare equal.
        std::sort(corners.begin(), corners.end());
        std::vector<double> flat;
        for (const auto& c : corners) flat.insert(flat.end(), c.begin(), c.end());
        sorted.push_back(flat);
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Returns the first whole number that follows the label and a colon, or -1 if there is none:
// "Number of facets : 12" gives 12. The label becomes part of a regular expression, so special
// characters in it act as a pattern.
int admeshValue(const std::string& report, const std::string& label)
{
    std::smatch m;
    const std::regex pattern(label + R"(\s*:\s*(\d+))");
    if (!std::regex_search(report, m, pattern)) return -1;
    return std::stoi(m[1]);
}

// Compared exactly, including the blank before the line end in the SUBDIV and MINAREA lines. Both
// programs print the same first line.
const char* const usage = "tinthin_cli INPUT OUTPUT INTERVAL SUBDIV MINAREA DISTANCE_THRE1 DISTANCE_THRE2 ANGLE_THRE\n"
                          "  INPUT:          Input STL file name (*.stl)\n"
                          "  OUTPUT:         Output STL file name (*.stl)\n"
                          "  INTERVAL:       Interval of contour lines (meter)\n"
                          "  SUBDIV:         Sub-division number for contour lines \n"
                          "  MINAREA:        Minimum area to keep for contour lines \n"
                          "  DISTANCE_THRE1: Distance threshold1 (meter)\n"
                          "  DISTANCE_THRE2: Distance threshold2 (meter)\n"
                          "  ANGLE_THRE:     Angle threshold (degree)\n";

} // namespace

TEST(TinthinProgramsTest, SevenArgumentsGiveTheUsageAndExitStatus255)
{
    for (const char* program : {"tinthin_cli", "tinthin_cli_progress"}) {
        SCOPED_TRACE(program);
        const ProgramRun r = run(program, {"in.stl", "out.stl", "1", "1", "0", "0.2", "5"});
        // The -1 returned from main reaches the shell as its low eight bits, 255.
        EXPECT_EQ(255, r.status);
        EXPECT_EQ(usage, r.err);
        EXPECT_EQ("", r.out);
    }
}

TEST(TinthinProgramsTest, ValuesAreReadByTheCLibraryRulesAndTheEngineResultIsTheExitCode)
{
    const std::string missing = (workDir() / "missing.stl").string();
    const std::string out = (workDir() / "conv.stl").string();
    // A ninth argument is ignored; the missing input ends the run with code 1.
    ProgramRun r = run("tinthin_cli", {missing, out, "2,5", "3.7", "1e+06", "-1", "0.25", "135", "ignored"});
    EXPECT_EQ(1, r.status);
    // atof stops at the comma, so "2,5" gives 2, and atoi stops at the point, so "3.7" gives 3.
    // "1e+06" is read in full as 1000000.
    EXPECT_NE(std::string::npos, r.out.find("interval 2, sub-division 3, minimum area 1000000, distance threshold1 -1, "
                                            "distance threshold2 0.25, angle threshold 135"))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find(missing)) << r.out;
    // A sub-division that is no number reads as 0, which the engine refuses with 3.
    r = run("tinthin_cli", {terrain(), out, "1", "x", "0", "0.2", "5", "135"});
    EXPECT_EQ(3, r.status);
    EXPECT_NE(std::string::npos, r.out.find("SUBDIV 0")) << r.out;
    // Neither of the two refused runs may leave a file at the output path.
    EXPECT_FALSE(fs::exists(out));
}

TEST(TinthinProgramsTest, TerrainIsThinnedWithinTheVerticalBoundOverTheSameFootprint)
{
    const std::vector<Facet> input = stltest::readBinaryStl(terrain());
    const int inputPoints = tin::io::StlTinImporter().importTin(terrain().c_str()).pointCount();
    const double inputArea = geosFootprint(input);
    // Checks the generated terrain itself before its area serves as the reference below.
    EXPECT_NEAR(1e6, inputArea, 1e-3);

    // The bound is the largest error accepted for each set of values: 0.2, equal to the first
    // distance threshold, and 1.0, equal to the interval, when the thresholds are -1.
    const struct {
        std::vector<std::string> values;
        double bound;
    } cases[] = {{{"1", "1", "0", "0.2", "5", "135"}, 0.2}, {{"1", "1", "0", "-1", "-1", "-1"}, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        const std::string out = (workDir() / "thin.stl").string();
        std::vector<std::string> arguments = {terrain(), out};
        arguments.insert(arguments.end(), c.values.begin(), c.values.end());
        const ProgramRun r = run("tinthin_cli", arguments);
        // Stops the test here on failure, since everything below reads the output file.
        ASSERT_EQ(0, r.status) << r.out;

        const tin::core::Tin result = tin::io::StlTinImporter().importTin(out.c_str());
        EXPECT_LE(result.pointCount(), inputPoints / 10);

        const std::string reportPath = (workDir() / "admesh.txt").string();
        // admesh is looked up on the PATH and must be installed.
        ASSERT_EQ(0, std::system(("admesh -e -d '" + out + "' >" + reportPath).c_str()));
        const std::string report = readFile(reportPath);
        // Two separate readers must agree on the number of facets.
        EXPECT_EQ(static_cast<int>(result.allTriangles().size()), admeshValue(report, "Number of facets"));
        EXPECT_EQ(1, admeshValue(report, "Number of parts"));
        EXPECT_EQ(0, admeshValue(report, "Degenerate facets"));
        EXPECT_EQ(0, admeshValue(report, "Facets reversed"));

        const std::vector<Facet> output = stltest::readBinaryStl(out);
        // The tolerance is relative: for an area of 1e6 it is 1e-3.
        EXPECT_NEAR(inputArea, geosFootprint(output), 1e-9 * inputArea);
        // One connected piece without holes gives 1; a single hole would make it 0.
        EXPECT_EQ(1, eulerCharacteristic(output));
        EXPECT_LE(stltest::SurfaceProbe(output).largestError(input), c.bound + 1e-5);
    }
}

TEST(TinthinProgramsTest, ProgressProgramWritesTheSameResult)
{
    const std::string cliOut = (workDir() / "cli.stl").string();
    const std::string progressOut = (workDir() / "progress.stl").string();
    const std::vector<std::string> values = {"1", "1", "0", "0.2", "5", "135"};
    std::vector<std::string> arguments = {terrain(), cliOut};
    arguments.insert(arguments.end(), values.begin(), values.end());
    ASSERT_EQ(0, run("tinthin_cli", arguments).status);
    // Only the output path changes, so both programs get the same input and values.
    arguments[1] = progressOut;
    const ProgramRun r = run("tinthin_cli_progress", arguments);
    EXPECT_EQ(0, r.status) << r.err;
    // Compared as sorted facets, because the order within the file may differ.
    EXPECT_EQ(canonical(stltest::readBinaryStl(cliOut)), canonical(stltest::readBinaryStl(progressOut)));
}

TEST(TinthinProgramsTest, MissingInputLeavesNoOutputEvenOverAStaleOne)
{
    const std::string missing = (workDir() / "gone.stl").string();
    const std::string out = (workDir() / "stale.stl").string();
    const struct {
        const char* program;
        // The progress program ends with 0 here because Runner leaves the event loop with 0
        // whatever the engine returns.
        int status;
    } cases[] = {{"tinthin_cli", 1}, {"tinthin_cli_progress", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // The temporary stream closes at the end of the statement, so the old file is complete
        // before the program starts. It is written again for each program because the run before
        // removed it.
        std::ofstream(out) << "an old result";
        EXPECT_EQ(c.status, run(c.program, {missing, out, "1", "1", "0", "0.2", "5", "135"}).status);
        EXPECT_FALSE(fs::exists(out));
    }
}

// A closed console (each standard descriptor alone, and all three) changes
// neither the thinned file nor the status of either program.
TEST(TinthinProgramsTest, AClosedConsoleChangesNoFileAndNoStatus)
{
    const std::string input = (workDir() / "small.stl").string();
    ASSERT_EQ(
        0,
        std::system(
            ("/usr/bin/python3 " KELPA_SOURCE_DIR "/apps/tinthin/tests/make_terrain_stl.py " + input + " 40").c_str()));
    for (const std::string program : {"tinthin_cli", "tinthin_cli_progress"}) {
        // Filled by the mode named "open", which must therefore come before the others; they would
        // otherwise be compared with an empty list.
        std::vector<std::vector<double>> reference;
        for (const closedconsole::Mode& mode : closedconsole::modes()) {
            SCOPED_TRACE(program + ", " + mode.name);
            const fs::path out = workDir() / "closed.stl";
            // Removes the previous mode's result, so a run that writes nothing cannot pass with
            // it.
            fs::remove(out);
            const std::string command = binDir + program + " '" + input + "' '" + out.string() + "' 1 1 0 0.2 5 135";
            EXPECT_EQ(closedconsole::run(workDir().string(), command, mode), 0);
            // The same facets (the engine writes them in an order of its own).
            const auto thinned = canonical(stltest::readBinaryStl(out.string()));
            EXPECT_FALSE(thinned.empty());
            if (mode.name == "open")
                reference = thinned;
            else
                EXPECT_TRUE(thinned == reference);
        }
    }
}
