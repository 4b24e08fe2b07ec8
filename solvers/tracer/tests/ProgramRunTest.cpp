// Whole runs of tracer_solver: tracer positions against the analytic motion
// in a uniform flow, cell results against counts of the written particles,
// a run with every switch on read back with cgnscheck and VTK's CGNS
// reader, and a run stopped by the capacity.
#include "ClosedConsole.h"
#include "LimitedRun.h"
#include "TracerFiles.h"

#include <umbolib/CalcFile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

using namespace tracertest;
using umbolib::CalcFile;
using umbolib::Location;
using umbolib::OpenMode;

constexpr int kNi = 11, kNj = 5;
constexpr double kA = 10.0, kB = 5.0, kU = 2.0, kDdt = 1.0;

std::string flowFile(std::initializer_list<double> times, int ni = kNi, int nj = kNj, double a = kA, double b = kB)
{
    std::string s = gridText(ni, nj, a, b);
    for (double t : times) s += flowSolution(t, ni, nj, 1.0, kU, 0.0);
    return s;
}

// A uniform flow kU along x; three supply points at xi 0.05 every three
// sub-steps of 1 s; two blocks per flow interval of 10 s.
std::string uniformProject(const std::string& extra = "")
{
    return gridText(kNi, kNj, kA, kB) +
           "string inputfile flow.cgn\nreal ddt 1\ninteger moi 2\nreal end_time 1000\n"
           "integer j_flow 1\nreal Ini_Vel_Flow 2\nreal Ini_Depth 1\n"
           "real spread_start 0\nreal spread_end 1000\nreal spread_interval 3\n"
           "integer j_spread 1\ninteger maxTracerNumber 1000\ninteger maxNumberInCell 100\n"
           "real xi_1 0.05\nreal xi_2 0.05\nreal d_trace_xi 0.1\n"
           "real eta_1 0.25\nreal eta_2 0.75\nreal d_trace_eta 0.25\n" +
           extra;
}

using ProgramRun = TracerFilesTest;

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A rerun on a finished project file that writes no output (an end_time of
// 0 or below ends it at the second flow solution; NaN is refused) keeps the
// earlier results byte for byte; one that writes outputs replaces them.
struct RerunCase {
    const char* name;
    double endTime;
    int status;
    const char* last; // the transcript's last line
};

class FinishedRerun : public TracerFilesTest, public ::testing::WithParamInterface<RerunCase> {};

TEST_P(FinishedRerun, KeepsTheEarlierResultsUntilItWritesAnOutput)
{
    const RerunCase& k = GetParam();
    build("flow.cgn", flowFile({0, 10, 20}));
    build("project.cgn", uniformProject());
    ASSERT_EQ(runSolver({"project.cgn"}).status, 0);
    {
        CalcFile f(file("project.cgn"), OpenMode::Modify);
        ASSERT_EQ(f.solutionCount(), 4);
        f.writeReal(umbolib::Scope::top(), "end_time", k.endTime);
    }
    const std::string before = bytesOf(file("project.cgn"));
    const RunResult r = runSolver({"project.cgn"});
    EXPECT_EQ(r.status, k.status) << r.output;
    EXPECT_NE(r.output.find(std::string(k.last) + "\n"), std::string::npos) << r.output;
    EXPECT_TRUE(bytesOf(file("project.cgn")) == before);
    expectCgnsCheckClean("project.cgn");
}

INSTANTIATE_TEST_SUITE_P(
    EndTimes, FinishedRerun,
    ::testing::Values(RerunCase{"Zero", 0.0, 0,
                                "*********************************** Finish !! ***********************************"},
                      RerunCase{"BelowZero", -10.0, 0,
                                "*********************************** Finish !! ***********************************"},
                      RerunCase{"NotANumber", std::nan(""), 2,
                                " end_time is not a number (NaN): the run needs the time at which it ends"}),
    [](const ::testing::TestParamInfo<RerunCase>& p) { return std::string(p.param.name); });

TEST_F(ProgramRun, ARerunThatWritesOutputsReplacesTheEarlierOnes)
{
    build("flow.cgn", flowFile({0, 10, 20}));
    build("project.cgn", uniformProject());
    ASSERT_EQ(runSolver({"project.cgn"}).status, 0);
    {
        CalcFile f(file("project.cgn"), OpenMode::Modify);
        f.writeReal(umbolib::Scope::top(), "end_time", 10.0);
    }
    const RunResult r = runSolver({"project.cgn"});
    ASSERT_EQ(r.status, 0) << r.output;
    CalcFile f(file("project.cgn"), OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 2);
    for (int s = 1; s <= 2; ++s) {
        double t = -1;
        ASSERT_TRUE(f.readSolutionTime(s, t));
        EXPECT_EQ(t, 5.0 * (s + 1)) << r.output; // as the first run wrote them
    }
    expectCgnsCheckClean("project.cgn");
}

TEST_F(ProgramRun, SuppliedTracersMoveWithTheUniformFlow)
{
    build("flow.cgn", flowFile({0, 10, 20}));
    build("project.cgn", uniformProject());
    const RunResult r = runSolver({"project.cgn"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("  >>Output tracer calculation results   output solID :     3  output time:    20.00\n"
                            "          total primary tracer number :         15\n"),
              std::string::npos)
        << r.output;

    CalcFile f(file("project.cgn"), OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 4);
    const double dxi = static_cast<double>(1.0f / 10.0f);
    const double x0 = 0.05 / dxi * kA;
    for (int step = 1; step <= 4; ++step) {
        const int G = 5 * step; // sub-steps made so far
        const auto groups = f.readParticleGroups(step);
        ASSERT_EQ(groups.size(), 1u);
        const auto& tracers = groups[0];
        EXPECT_EQ(tracers.name, "Primary Normal Tracers");
        // Supplies at sub-steps 1, 4, 7, ...; each of three points.
        const int supplies = (G - 1) / 3 + 1;
        ASSERT_EQ(tracers.x.size(), static_cast<std::size_t>(3 * supplies)) << step;
        for (std::size_t k = 0; k < tracers.x.size(); ++k) {
            const int moves = G - (1 + 3 * static_cast<int>(k / 3));
            const double x = x0 + moves * kDdt * kU;
            EXPECT_NEAR(tracers.x[k], x, 1e-9 * x) << step << " " << k;
            EXPECT_NEAR(tracers.y[k], kB * 4 * 0.25 * (k % 3 + 1), 1e-12) << step << " " << k;
        }

        // Cell counts made from the written particles.
        std::vector<double> counted((kNi - 1) * (kNj - 1), 0.0), cells;
        for (std::size_t k = 0; k < tracers.x.size(); ++k) {
            const int i = static_cast<int>(tracers.x[k] / kA), j = static_cast<int>(tracers.y[k] / kB);
            counted[j * (kNi - 1) + i] += 1.0;
        }
        ASSERT_TRUE(f.readSolutionValues(step, "Numbers of tracers (Primary)", Location::Cell, cells));
        EXPECT_EQ(cells, counted) << step;
        double time = 0;
        ASSERT_TRUE(f.readSolutionTime(step, time));
        EXPECT_EQ(time, 10.0 + 5.0 * (step - 1));
    }
}

TEST_F(ProgramRun, CapacityStopKeepsTheOutputsWrittenBefore)
{
    build("flow.cgn", flowFile({0, 10, 20}));
    build("project.cgn", uniformProject("integer maxTracerNumber 7\n"));
    const RunResult r = runSolver({"project.cgn"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("\n (4)Tracer Numbers too much\n"), std::string::npos) << r.output;
    expectCgnsCheckClean("project.cgn");
    CalcFile f(file("project.cgn"), OpenMode::Read);
    EXPECT_EQ(f.solutionCount(), 1);
    ASSERT_EQ(f.readParticleGroups(1).size(), 1u);
    EXPECT_EQ(f.readParticleGroups(1)[0].x.size(), 6u);
}

// Every switch on: tracers of both kinds with cloning and colligation,
// trajectories, wind map, fish with their count line, trees, stones and
// the centre line.
std::string everySwitchProject(int ni, int nj)
{
    return gridText(ni, nj, 5, 3) + cellAttribute("colligation_cell", ni, nj, [](int i, int) { return i > 15; }) +
           cellAttribute("Fix_movable", ni, nj, [](int i, int) { return i < 5; }) +
           "string inputfile flow.cgn\nreal ddt 0.5\ninteger moi 2\nreal end_time 1000\n"
           "real spread_start 0\nreal spread_end 1000\nreal spread_interval 2\nreal spread_tj 3\nreal cr_depth 0.01\n"
           "integer j_spread 1\ninteger maxTracerNumber 5000\ninteger maxNumberInCell 50\n"
           "integer j_spread2 1\ninteger maxTracerNumber2 5000\ninteger maxNumberInCell2 50\n"
           "real xi_1 0.05\nreal xi_2 0.1\nreal d_trace_xi 0.05\nreal eta_1 0.1\nreal eta_2 0.9\nreal d_trace_eta 0.1\n"
           "real xi_12 0.2\nreal xi_22 0.2\nreal d_trace_xi2 0.1\nreal eta_12 0.25\nreal eta_22 0.75\n"
           "real d_trace_eta2 0.25\n"
           "integer j_spread_tj 1\ninteger maxTracerNumber_tj 100\ninteger maxTrjTimes 100\ninteger intervalTrj 2\n"
           "real xi_1_tj 0.1\nreal xi_2_tj 0.1\nreal d_trace_xi_tj 0.1\nreal eta_1_tj 0.25\nreal eta_2_tj 0.75\n"
           "real d_trace_eta_tj 0.25\n"
           "integer j_winMap 1\ninteger n_wm 20\nreal wmCtime 5\nreal wmStime 1\n"
           "integer j_fish 1\ninteger fishNumber 10\nreal vel_fish 1.0\nreal fishLength 0.5\ninteger j_fishLength 1\n"
           "integer j_valRange 1\ninteger icol_t 3\nreal alphaCruise 4\nreal tRatio 0.3\nreal vRatio 1.5\n"
           "real hmin_fish 0.1\nreal fishMag 2\ninteger j_fishCount 1\ninteger isc_Count 10\n"
           "integer j_diff 1\nreal a_diff 1\nreal b_diff 0.01\n"
           "integer j_vege 1\ninteger j_vegeCond 1\nreal h_crVege 5\nreal vegeHeight 2\nreal tree_aspect 1\n"
           "integer j_vhVar 1\ninteger iv_step 3\ninteger jv_step 3\n"
           "integer j_gra 1\ninteger j_graCond 1\nreal h_crGra 5\nreal graDiam 0.5\ninteger j_gdVar 1\n"
           "integer ig_step 4\ninteger jg_step 4\n"
           "integer j_c_draw 1\ninteger j_add 1\ninteger j_space 2\ninteger max_generation 3\n"
           "integer j_colligation 1\ninteger nColligation 5\n"
           "integer j_add2 1\ninteger j_space2 0\ninteger reduc_fac2 7\n";
}

TEST_F(ProgramRun, EverySwitchOnGivesAFileThatStandardReadersLoad)
{
    const int ni = 21, nj = 11;
    std::string flow = gridText(ni, nj, 5, 3);
    for (double t : {0, 10, 20, 30}) flow += flowSolution(t, ni, nj, 1.0, 0.5, 0.0);
    build("flow.cgn", flow);
    build("project.cgn", everySwitchProject(ni, nj));
    const RunResult r = runSolver({"project.cgn"});
    ASSERT_EQ(r.status, 0) << r.output;
    expectCgnsCheckClean("project.cgn");

    CalcFile f(file("project.cgn"), OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 6);
    for (int step = 1; step <= 6; ++step) {
        std::map<std::string, umbolib::PolyData> shapes;
        for (auto& p : f.readPolyData(step)) shapes[p.name] = p;
        const auto sizes = [&](const std::string& name) { return shapes[name].sizes; };
        double fishNumbers = -1;
        EXPECT_TRUE(f.readBaseIterative(step, "FishNumbers", fishNumbers));
        EXPECT_GT(fishNumbers, 0.0);
        ASSERT_EQ(sizes("03_Fish").size(), static_cast<std::size_t>(fishNumbers)) << step;
        for (int s : sizes("03_Fish")) EXPECT_EQ(s, 43);
        ASSERT_FALSE(sizes("01_TreeStem").empty());
        for (int s : sizes("01_TreeStem")) EXPECT_EQ(s, 4);
        const auto leaves = sizes("02_TreeLeaves");
        ASSERT_EQ(leaves.size(), 3 * sizes("01_TreeStem").size());
        for (std::size_t k = 0; k < leaves.size(); ++k) EXPECT_EQ(leaves[k], k % 3 == 2 ? 3 : 4);
        ASSERT_FALSE(sizes("09_GravelBed").empty());
        for (int s : sizes("09_GravelBed")) EXPECT_EQ(s, 25);
        EXPECT_EQ(sizes("LongtudinalLine"), std::vector<int>{ni});
        EXPECT_EQ(sizes("FishCountLine"), std::vector<int>{nj});
        EXPECT_EQ(sizes("Trajectory").size(), 3u);
        EXPECT_FALSE(sizes("Winmap").empty());
        umbolib::ParticleSet heads;
        ASSERT_TRUE(f.readParticles(step, heads));
        EXPECT_EQ(heads.x.size(), 20u);
        EXPECT_EQ(f.readParticleGroups(step).size(), 2u);
    }
    f.close();

    // VTK shows names cut to the 32 characters of a CGNS node, and the x and
    // y velocities as one vector.
    if (UMBO_VTK_PYTHON[0] != '\0') {
        const RunResult vtk =
            runIn(dir_.string(),
                  shq(UMBO_VTK_PYTHON) + " " + shq(KELPA_SOURCE_DIR "/platform/umbolib/tests/vtk_check.py") +
                      " project.cgn 6 Depth Velocity 'Numbers of tracers in each cell(' "
                      "'cell:Numbers of tracers (Primary)' 'cell:Tracers Numbers(Clone, Primary)' "
                      "'cell:Averaged Particle Counts (Second'",
                  true);
        EXPECT_EQ(vtk.status, 0) << vtk.output;
    }
}

} // namespace

namespace {

// Tracers and cell counts of every output of the project file.
struct Output {
    double time = 0;
    std::vector<umbolib::ParticleSet> tracers;
    std::vector<double> cells;
};

std::vector<Output> outputs(const std::string& path)
{
    CalcFile f(path, OpenMode::Read);
    std::vector<Output> all;
    for (int s = 1; s <= f.solutionCount(); ++s) {
        Output o;
        f.readSolutionTime(s, o.time);
        o.tracers = f.readParticleGroups(s);
        f.readSolutionValues(s, "Numbers of tracers (Primary)", Location::Cell, o.cells);
        all.push_back(o);
    }
    return all;
}

} // namespace

// A project file that cannot grow (a file-size limit: its writes fail with
// EFBIG, as on a full disk) stops the run with a message naming it and the
// cause; the file opens with every output finished before, value by value.
TEST_F(ProgramRun, AFullDiskKeepsTheOutputsFinishedBefore)
{
    build("flow.cgn", flowFile({0, 10, 20}));
    build("whole.cgn", uniformProject());
    const auto start = long(std::filesystem::file_size(file("whole.cgn")));
    ASSERT_EQ(umbotest::runLimited(kTracerSolver, {"whole.cgn"}, dir_.string(), -1).status, 0);
    const std::vector<Output> whole = outputs(file("whole.cgn"));
    ASSERT_EQ(whole.size(), 4u);
    const long grown = long(std::filesystem::file_size(file("whole.cgn"))) - start;
    const auto runAt = [&](long limit) {
        build("project.cgn", uniformProject());
        return umbotest::runLimited(kTracerSolver, {"project.cgn"}, dir_.string(), limit);
    };
    // The least limit that the whole run fits in (a commit needs room for
    // what it may write beyond the file's end), to 256 bytes.
    long low = start, high = start + grown + (4l << 20);
    ASSERT_EQ(runAt(high).status, 0);
    while (high - low > 256) {
        const long mid = low + (high - low) / 2;
        (runAt(mid).status == 0 ? high : low) = mid;
    }
    // Limits below it: before the first output, and across the outputs.
    std::set<std::size_t> keptCounts;
    for (long limit : {start, low, low - grown / 4, low - grown / 2, low - grown}) {
        limit = std::max(limit, start);
        SCOPED_TRACE("file-size limit " + std::to_string(limit));
        const umbotest::Ended e = runAt(limit);
        EXPECT_EQ(e.status, 2) << e.output;
        EXPECT_NE(e.output.find("project.cgn"), std::string::npos) << e.output;
        EXPECT_NE(e.output.find(std::strerror(EFBIG)), std::string::npos) << e.output;
        ASSERT_EQ(umbolib::probeCalcFile(file("project.cgn")), "");
        expectCgnsCheckClean("project.cgn");
        const std::vector<Output> kept = outputs(file("project.cgn"));
        ASSERT_LE(kept.size(), whole.size());
        keptCounts.insert(kept.size());
        for (std::size_t s = 0; s < kept.size(); ++s) {
            EXPECT_EQ(kept[s].time, whole[s].time) << s;
            EXPECT_EQ(kept[s].cells, whole[s].cells) << s;
            ASSERT_EQ(kept[s].tracers.size(), whole[s].tracers.size()) << s;
            for (std::size_t g = 0; g < kept[s].tracers.size(); ++g) {
                EXPECT_EQ(kept[s].tracers[g].x, whole[s].tracers[g].x) << s;
                EXPECT_EQ(kept[s].tracers[g].y, whole[s].tracers[g].y) << s;
            }
        }
        const std::string counted = "the file keeps the " + std::to_string(kept.size()) + " outputs finished before";
        EXPECT_NE(e.output.find(counted), std::string::npos) << e.output;
        // The next run, with room, starts over on the same file.
        EXPECT_EQ(umbotest::runLimited(kTracerSolver, {"project.cgn"}, dir_.string(), -1).status, 0);
        EXPECT_EQ(outputs(file("project.cgn")).size(), whole.size());
    }
    EXPECT_EQ(*keptCounts.begin(), 0u);
    EXPECT_GE(*keptCounts.rbegin(), 3u);
    EXPECT_GE(keptCounts.size(), 3u);
}

// A project file that the CGNS library cannot open whole (four bytes of an
// HDF5 group table changed: the library crashes in it) is refused.
TEST_F(ProgramRun, ADamagedProjectFileIsRefused)
{
    std::filesystem::copy_file(KELPA_SOURCE_DIR "/platform/umbolib/tests/data/damaged-group-table.cgn",
                               file("damaged.cgn"));
    const umbotest::Ended e = umbotest::runLimited(kTracerSolver, {"damaged.cgn"}, dir_.string(), -1);
    EXPECT_EQ(e.status, 2) << e.output;
    EXPECT_NE(e.output.find("damaged.cgn"), std::string::npos) << e.output;
}

// A closed console (each standard descriptor alone, and all three) changes
// neither the project file nor the status; a project file that another
// program writes is refused by name; a run on the file of an earlier one
// takes its outputs over, so that the file holds this run's alone.
TEST_F(ProgramRun, AClosedConsoleAHeldFileAndAnEarlierRun)
{
    build("flow.cgn", flowFile({0, 10, 20}));
    const std::string run = shq(kTracerSolver) + " project.cgn";
    for (const closedconsole::Mode& mode : closedconsole::modes()) {
        SCOPED_TRACE(mode.name);
        build("project.cgn", uniformProject());
        EXPECT_EQ(closedconsole::run(dir_.string(), run, mode), 0);
        if (mode.name == "open") {
            std::filesystem::copy_file(file("project.cgn"), file("open.cgn"));
        } else {
            EXPECT_EQ(runIn(dir_.string(), "h5diff -q project.cgn open.cgn").status, 0);
        }
    }
    ASSERT_EQ(runSolver({"project.cgn"}).status, 0);
    EXPECT_EQ(runIn(dir_.string(), "h5diff -q project.cgn open.cgn").status, 0);
    {
        const auto held = umbolib::holdForWriting(file("project.cgn"));
        const RunResult r = runIn(dir_.string(), "{ " + run + " 2> err.txt; }");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find("*** Open error of CGNS file for input ***"), std::string::npos) << r.output;
        std::ifstream err(file("err.txt"));
        const std::string why((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        EXPECT_NE(why.find("project.cgn is in use"), std::string::npos) << why;
    }
    EXPECT_EQ(runIn(dir_.string(), "h5diff -q project.cgn open.cgn").status, 0);
}
