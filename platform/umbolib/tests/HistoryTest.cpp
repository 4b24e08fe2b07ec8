// Output history of long runs: times, solution pointers and base-iterative
// values grow by one entry per output without rewriting the earlier ones.
#include "ToolCheck.h"

#include "umbolib/CalcFile.h"

#include <cgnslib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/wait.h>

using namespace umbolib;

namespace {

const std::vector<double> kX = {0, 1, 1, 0}, kY = {0, 0, 1, 1};
const std::vector<int> kTriangles = {1, 2, 3, 1, 3, 4};

std::vector<double> depthAt(int step) { return {1.0 * step, 2.0 * step, 3.0 * step, 4.0 * step}; }
std::vector<double> shearAt(int step) { return {0.5 * step, -0.5 * step}; }
double timeAt(int step) { return 60.0 * step; }
// Cell values are written from output firstCell on, so that their pointer
// list starts late (never: 0).
void writeOutput(CalcFile& f, int step, int firstCell)
{
    f.startSolution();
    f.writeSolutionTime(timeAt(step));
    auto v = depthAt(step);
    f.writeSolutionValues("Depth", Location::Node, v.data(), v.size());
    if (firstCell > 0 && step >= firstCell) {
        auto c = shearAt(step);
        f.writeSolutionValues("Shear", Location::Cell, c.data(), c.size());
    }
    f.writeBaseIterative("Discharge", 0.25 * step, false);
    if (step % 2 == 0) f.writeBaseIterative("Iterations", step, true);
    f.endSolution();
}

// Every output 1..count reads back: time, node and cell pointers,
// base-iterative values (0 where not written).
void expectHistory(const std::string& path, int count, int firstCell)
{
    CalcFile f(path, OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), count);
    for (int s = 1; s <= count; ++s) {
        SCOPED_TRACE("output " + std::to_string(s));
        double t = -1, q = -1, it = -1;
        ASSERT_TRUE(f.readSolutionTime(s, t));
        EXPECT_EQ(t, timeAt(s));
        std::vector<double> v, c;
        ASSERT_TRUE(f.readSolutionValues(s, "Depth", Location::Node, v));
        EXPECT_EQ(v, depthAt(s));
        bool hasCell = firstCell > 0 && s >= firstCell;
        EXPECT_EQ(f.readSolutionValues(s, "Shear", Location::Cell, c), hasCell);
        if (hasCell) {
            EXPECT_EQ(c, shearAt(s));
        }
        ASSERT_TRUE(f.readBaseIterative(s, "Discharge", q));
        EXPECT_EQ(q, 0.25 * s);
        ASSERT_TRUE(f.readBaseIterative(s, "Iterations", it));
        EXPECT_EQ(it, s % 2 == 0 ? s : 0);
    }
}

std::string solutionName(int step)
{
    char name[40];
    std::snprintf(name, sizeof name, "FlowSolution%06d", step);
    return name;
}

// As the CGNS library reads the file: the names in the zone's
// FlowSolutionPointers and the zone's vertex solutions, each in file order.
void readSolutionNames(const std::string& path, std::vector<std::string>& pointers, std::vector<std::string>& solutions)
{
    int fn = -1, nsteps = 0, nsols = 0;
    char name[33];
    ASSERT_EQ(cg_open(path.c_str(), CG_MODE_READ, &fn), CG_OK) << cg_get_error();
    ASSERT_EQ(cg_biter_read(fn, 1, name, &nsteps), CG_OK) << cg_get_error();
    ASSERT_EQ(cg_ziter_read(fn, 1, 1, name), CG_OK) << cg_get_error();
    ASSERT_EQ(cg_goto(fn, 1, "Zone_t", 1, "ZoneIterativeData_t", 1, "end"), CG_OK) << cg_get_error();
    std::vector<char> text(32 * std::size_t(nsteps));
    int narrays = 0;
    ASSERT_EQ(cg_narrays(&narrays), CG_OK);
    for (int a = 1; a <= narrays; ++a) {
        CGNS_ENUMT(DataType_t) type;
        int ndim = 0;
        cgsize_t dims[12];
        ASSERT_EQ(cg_array_info(a, name, &type, &ndim, dims), CG_OK);
        if (std::string(name) != "FlowSolutionPointers") continue;
        ASSERT_EQ(ndim, 2);
        ASSERT_EQ(dims[0] * dims[1], cgsize_t(text.size()));
        ASSERT_EQ(cg_array_read(a, text.data()), CG_OK);
    }
    for (int s = 0; s < nsteps; ++s) {
        std::string p(text.data() + 32 * s, 32);
        pointers.push_back(p.substr(0, p.find_last_not_of(' ') + 1));
    }
    ASSERT_EQ(cg_nsols(fn, 1, 1, &nsols), CG_OK);
    for (int s = 1; s <= nsols; ++s) {
        CGNS_ENUMT(GridLocation_t) loc;
        ASSERT_EQ(cg_sol_info(fn, 1, 1, s, name, &loc), CG_OK);
        if (loc == CGNS_ENUMV(Vertex)) solutions.push_back(name);
    }
    cg_close(fn);
}

class HistoryTest : public ToolCheckTest {
protected:
    std::string makeGrid(const std::string& name)
    {
        std::string p = file(name);
        CalcFile f(p, OpenMode::Create);
        f.writeUnstructuredGrid2d(kX, kY, kTriangles);
        return p;
    }
};

// Bound on the file size: a constant (grid, first chunks) plus 2 KiB per
// output. One output stores 84 bytes of values, time, pointer and
// base-iterative values and about 1.1 KiB of CGNS nodes (its FlowSolution
// groups and their attributes). Rewriting the history at each output made
// 2000 outputs 35 MB.
const std::uintmax_t kFixedBytes = 256 * 1024;
const std::uintmax_t kBytesPerOutput = 2 * 1024;

// A long run: the file stays whole while written and grows linearly; every
// time, value and solution name reads back in order, by umbolib and by the
// CGNS library itself.
TEST_F(HistoryTest, FourThousandOutputsGrowTheFileLinearlyAndReadBackWhole)
{
    const int outputs = 4000;
    std::string p = makeGrid("long.cgn");
    std::uintmax_t sizeAtHalf = 0, sizeAtStart = std::filesystem::file_size(p);
    {
        CalcFile f(p, OpenMode::Modify);
        for (int s = 1; s <= outputs; ++s) {
            writeOutput(f, s, 0);
            if (s == outputs / 2) sizeAtHalf = std::filesystem::file_size(p);
            // The open file is whole after each output (first ones checked).
            if (s <= 2) {
                std::string early = file("early" + std::to_string(s) + ".cgn");
                std::filesystem::copy_file(p, early);
                expectCgnsCheckClean(early);
                expectVtkLoads(early, s, "Depth");
            }
        }
        // Read back in the writing session, then written on.
        std::vector<double> v;
        ASSERT_TRUE(f.readSolutionValues(outputs, "Depth", Location::Node, v));
        EXPECT_EQ(v, depthAt(outputs));
        EXPECT_EQ(f.solutionValueNames(1, Location::Node), std::vector<std::string>{"Depth"});
        writeOutput(f, outputs + 1, 0);
        ASSERT_TRUE(f.readSolutionValues(outputs + 1, "Depth", Location::Node, v));
        EXPECT_EQ(v, depthAt(outputs + 1));
        // Each output is on disk when it ends: a copy taken before the
        // close holds the whole history.
        std::filesystem::copy_file(p, file("copy.cgn"));
        writeOutput(f, outputs + 2, 0);
    }
    std::uintmax_t size = std::filesystem::file_size(p);
    EXPECT_LE(size, kFixedBytes + (outputs + 2) * kBytesPerOutput) << size;
    // The second half adds no more than the first did (linear growth).
    EXPECT_LE(size - sizeAtHalf, (sizeAtHalf - sizeAtStart) * 5 / 4) << sizeAtHalf << " then " << size;
    expectHistory(file("copy.cgn"), outputs + 1, 0);
    expectHistory(p, outputs + 2, 0);
    std::vector<std::string> pointers, solutions, expected;
    for (int s = 1; s <= outputs + 2; ++s) expected.push_back(solutionName(s));
    readSolutionNames(p, pointers, solutions);
    EXPECT_EQ(pointers, expected);
    EXPECT_EQ(solutions, expected);
    expectCgnsCheckClean(p);
}

// One output per session: every session adds the same bytes, and the
// history (cell pointers from output 21 on) reads back whole.
TEST_F(HistoryTest, OutputsAppendedOneSessionEachGrowTheFileLinearly)
{
    const int outputs = 60, firstCell = 21;
    std::string p = makeGrid("sessions.cgn");
    std::vector<std::uintmax_t> sizes; // after outputs 20, 40, 60
    for (int s = 1; s <= outputs; ++s) {
        {
            CalcFile f(p, OpenMode::Modify);
            writeOutput(f, s, firstCell);
        }
        if (s % 20 == 0) sizes.push_back(std::filesystem::file_size(p));
    }
    // Rewritten histories made the last 20 sessions add 45 KiB more.
    EXPECT_LE(sizes[2] - sizes[1], sizes[1] - sizes[0] + 2048) << sizes[0] << " " << sizes[1] << " " << sizes[2];
    EXPECT_LE(sizes[2], kFixedBytes + outputs * kBytesPerOutput * 2);
    expectHistory(p, outputs, firstCell);
}

// A run that starts at a time takes over the history up to it: the outputs
// after it go (nodes, pointers, base-iterative values, particles), the new
// ones follow under their numbers; with no time left, the file takes the
// form of one without outputs. The history reads back whole to umbolib and
// to the CGNS library.
TEST_F(HistoryTest, RemovedOutputsLeaveAHistoryThatGoesOnFromTheirStart)
{
    const int firstCell = 3;
    std::string p = makeGrid("over.cgn");
    {
        CalcFile f(p, OpenMode::Modify);
        for (int s = 1; s <= 8; ++s) writeOutput(f, s, firstCell);
        f.startSolution();
        f.writeSolutionTime(timeAt(9));
        f.writeParticles({0.5}, {0.5});
        f.endSolution();
    }
    {
        CalcFile f(p, OpenMode::Modify);
        f.removeSolutionsAfter(timeAt(4) + 1.0);
        EXPECT_EQ(f.solutionCount(), 4);
        for (int s = 5; s <= 9; ++s) writeOutput(f, s, firstCell);
    }
    expectHistory(p, 9, firstCell);
    std::vector<std::string> pointers, solutions, expected;
    for (int s = 1; s <= 9; ++s) expected.push_back(solutionName(s));
    readSolutionNames(p, pointers, solutions);
    EXPECT_EQ(pointers, expected);
    EXPECT_EQ(solutions, expected);
    {
        // The particles of the removed output 9 are not the new one's.
        CalcFile f(p, OpenMode::Read);
        ParticleSet particles;
        EXPECT_FALSE(f.readParticles(9, particles));
    }
    expectCgnsCheckClean(p);
    expectVtkLoads(p, 9, "Depth");

    // All removed: a file of no outputs, as one that never had any.
    {
        CalcFile f(p, OpenMode::Modify);
        f.removeSolutionsAfter(-std::numeric_limits<double>::infinity());
    }
    {
        CalcFile f(p, OpenMode::Read);
        EXPECT_EQ(f.solutionCount(), 0);
    }
    expectCgnsCheckClean(p);
    expectVtkLoads(p, 0, "");
}

// A file taken over whole, again and again, in the session that writes the
// new outputs, as a run takes its file: at once (removeSolutionsAfter) or
// with the first new output (removeSolutionsAtNextCommit, as the solvers do).
// Each round reuses the space that the outputs it removes took: it grows
// the file by a fraction of what the same outputs take in a new file.
struct TakeOver {
    const char* name;
    bool withFirstOutput;
};

class HistoryTakeOverTest : public HistoryTest, public ::testing::WithParamInterface<TakeOver> {};

TEST_P(HistoryTakeOverTest, EachRoundReusesTheSpaceOfTheOutputsItRemoves)
{
    const int firstCell = 3, outputs = 20, rounds = 5;
    std::string fresh = makeGrid("fresh.cgn"), p = makeGrid("again.cgn");
    const std::uintmax_t empty = std::filesystem::file_size(fresh);
    for (const std::string& path : {fresh, p}) {
        CalcFile f(path, OpenMode::Modify);
        for (int s = 1; s <= outputs; ++s) writeOutput(f, s, firstCell);
    }
    const std::uintmax_t outputsBytes = std::filesystem::file_size(fresh) - empty;
    const std::uintmax_t before = std::filesystem::file_size(p);
    for (int round = 1; round <= rounds; ++round) {
        {
            CalcFile f(p, OpenMode::Modify);
            if (GetParam().withFirstOutput)
                f.removeSolutionsAtNextCommit(-std::numeric_limits<double>::infinity());
            else
                f.removeSolutionsAfter(-std::numeric_limits<double>::infinity());
            EXPECT_EQ(f.solutionCount(), GetParam().withFirstOutput ? outputs : 0);
            for (int s = 1; s <= outputs; ++s) writeOutput(f, s, firstCell);
        }
        expectHistory(p, outputs, firstCell);
    }
    expectCgnsCheckClean(p);
    const std::uintmax_t perRound = (std::filesystem::file_size(p) - before) / rounds;
    EXPECT_LE(perRound, outputsBytes / 3) << perRound << " bytes a round; the outputs take " << outputsBytes;
}

INSTANTIATE_TEST_SUITE_P(Forms, HistoryTakeOverTest,
                         ::testing::Values(TakeOver{"AtOnce", false}, TakeOver{"WithTheFirstOutput", true}),
                         [](const ::testing::TestParamInfo<TakeOver>& form) { return std::string(form.param.name); });

// Outputs whose particles grow from one output to the next (as tracers
// released over a run do), rerun on the same file five times as the solvers
// rerun it: each rerun's outputs take the space of the ones it removes but
// for its first output (written before the removal's commit frees them).
TEST_F(HistoryTest, FiveRerunsOfGrowingParticleOutputsReuseTheirSpace)
{
    const int outputs = 40;
    const std::string p = makeGrid("particles.cgn");
    const std::uintmax_t empty = std::filesystem::file_size(p);
    std::vector<std::uintmax_t> sizes;
    for (int run = 0; run <= 5; ++run) {
        {
            CalcFile f(p, OpenMode::Modify);
            if (run > 0) f.removeSolutionsAtNextCommit(-std::numeric_limits<double>::infinity());
            for (int s = 1; s <= outputs; ++s) {
                f.startSolution();
                f.writeSolutionTime(timeAt(s));
                const std::vector<double> x(std::size_t(20 * s), 0.5 * s), y(x.size(), 0.25 * s);
                f.writeParticles(x, y);
                f.writeParticleValues("Age", x, false);
                f.beginParticleGroup("Released");
                for (int k = 0; k < 5 * s; ++k) {
                    f.addGroupParticle(k, s);
                    f.writeGroupParticleValue("Age", k, false);
                }
                f.endParticleGroup();
                f.endSolution();
            }
        }
        sizes.push_back(std::filesystem::file_size(p));
        CalcFile f(p, OpenMode::Read);
        ASSERT_EQ(f.solutionCount(), outputs);
        ParticleSet last;
        ASSERT_TRUE(f.readParticles(outputs, last));
        EXPECT_EQ(last.x.size(), std::size_t(20 * outputs));
    }
    // Blocks of 2 KiB carved up for the outputs' metadata and small arrays
    // left 9 to 10 % of them unused a rerun.
    const double outputsBytes = double(sizes[0] - empty);
    for (int run = 1; run <= 5; ++run)
        EXPECT_LE(double(sizes[std::size_t(run)] - sizes[std::size_t(run) - 1]), outputsBytes * (2.0 / outputs + 0.01))
            << "rerun " << run;
}

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A rerun's removal waits for its first output: a session that writes none
// (a refused run, one that ends before its first output, a removal after
// no time at all) leaves the file as it was, byte for byte; the first
// output then takes the removal with it in one commit, and the history
// reads back as after a removal at once.
TEST_F(HistoryTest, ReplacedOutputsStayUntilTheFirstNewOutputEnds)
{
    const int firstCell = 3;
    std::string p = makeGrid("replace.cgn");
    {
        CalcFile f(p, OpenMode::Modify);
        for (int s = 1; s <= 8; ++s) writeOutput(f, s, firstCell);
        f.startSolution();
        f.writeSolutionTime(timeAt(9));
        f.writeParticles({0.5}, {0.5});
        f.endSolution();
    }
    const std::string before = bytesOf(p);
    for (double time :
         {-std::numeric_limits<double>::infinity(), timeAt(4) + 1.0, 0.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE("after " + std::to_string(time));
        {
            CalcFile f(p, OpenMode::Modify);
            f.removeSolutionsAtNextCommit(time);
            EXPECT_EQ(f.solutionCount(), 9);
            f.flush();
        }
        EXPECT_TRUE(bytesOf(p) == before);
    }
    {
        CalcFile f(p, OpenMode::Modify);
        f.removeSolutionsAtNextCommit(timeAt(6) + 1.0);
        f.removeSolutionsAtNextCommit(timeAt(4) + 1.0); // the earlier time holds
        f.startSolution();
        // Until the new output ends, the file on disk is the old one (but
        // for the superblock, which marks the file open for writing).
        f.flush();
        const std::size_t kSuperblock = 48;
        EXPECT_TRUE(bytesOf(p).substr(kSuperblock) == before.substr(kSuperblock));
        f.writeSolutionTime(timeAt(5));
        auto v = depthAt(5);
        f.writeSolutionValues("Depth", Location::Node, v.data(), v.size());
        auto c = shearAt(5);
        f.writeSolutionValues("Shear", Location::Cell, c.data(), c.size());
        f.writeBaseIterative("Discharge", 0.25 * 5, false);
        f.endSolution();
        EXPECT_EQ(f.solutionCount(), 5);
        for (int s = 6; s <= 9; ++s) writeOutput(f, s, firstCell);
    }
    expectHistory(p, 9, firstCell);
    std::vector<std::string> pointers, solutions, expected;
    for (int s = 1; s <= 9; ++s) expected.push_back(solutionName(s));
    readSolutionNames(p, pointers, solutions);
    EXPECT_EQ(pointers, expected);
    EXPECT_EQ(solutions, expected);
    {
        CalcFile f(p, OpenMode::Read);
        ParticleSet particles;
        EXPECT_FALSE(f.readParticles(9, particles));
    }
    expectCgnsCheckClean(p);
    expectVtkLoads(p, 9, "Depth");

    // All replaced, with particles in the first new output (its name was the
    // old output's); a CGNS link in the zone stays one.
    {
        int fn = -1;
        ASSERT_EQ(cg_open(p.c_str(), CG_MODE_MODIFY, &fn), CG_OK) << cg_get_error();
        ASSERT_EQ(cg_goto(fn, 1, "Zone_t", 1, "end"), CG_OK) << cg_get_error();
        ASSERT_EQ(cg_link_write("LinkedGrid", "", "/umboBase/umboZone/GridCoordinates"), CG_OK) << cg_get_error();
        cg_close(fn);
    }
    {
        CalcFile f(p, OpenMode::Modify);
        f.removeSolutionsAtNextCommit(-std::numeric_limits<double>::infinity());
        f.startSolution();
        f.writeSolutionTime(1.0);
        f.writeParticles({0.25, 0.75}, {0.5, 0.5});
        f.endSolution();
        writeOutput(f, 2, firstCell);
    }
    CalcFile f(p, OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 2);
    ParticleSet particles;
    ASSERT_TRUE(f.readParticles(1, particles));
    EXPECT_EQ(particles.x, (std::vector<double>{0.25, 0.75}));
    EXPECT_FALSE(f.readParticles(2, particles));
    std::vector<double> v;
    ASSERT_TRUE(f.readSolutionValues(2, "Depth", Location::Node, v));
    EXPECT_EQ(v, depthAt(2));
    int fn = -1, pathLength = 0;
    ASSERT_EQ(cg_open(p.c_str(), CG_MODE_READ, &fn), CG_OK) << cg_get_error();
    ASSERT_EQ(cg_gopath(fn, "/umboBase/umboZone/LinkedGrid"), CG_OK) << cg_get_error();
    EXPECT_EQ(cg_is_link(&pathLength), CG_OK);
    EXPECT_GT(pathLength, 0);
    cg_close(fn);
    expectCgnsCheckClean(p);
}

// A file written before the history became extendible (contiguous arrays):
// it opens, takes further outputs and stays valid CGNS.
TEST_F(HistoryTest, FileOfTheEarlierLayoutTakesMoreOutputs)
{
    std::string p = file("old.cgn");
    std::filesystem::copy_file(kData + "/history_old.cgn", p);
    {
        CalcFile f(p, OpenMode::Modify);
        ASSERT_EQ(f.solutionCount(), 3);
        for (int s = 4; s <= 5; ++s) {
            f.startSolution();
            f.writeSolutionTime(10.0 * s);
            double v[4] = {1.0 * s, 2.0 * s, 3.0 * s, 4.0 * s}, c[2] = {0.5 * s, -0.5 * s};
            f.writeSolutionValues("Depth", Location::Node, v, 4);
            if (s == 5) f.writeSolutionValues("Shear", Location::Cell, c, 2);
            f.writeBaseIterative("Discharge", 1.5 * s, false);
            f.writeBaseIterative("Iterations", 100 + s, true);
            f.writeBaseIterative("Level", -s, false); // new in this session
            f.endSolution();
        }
    }
    CalcFile f(p, OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 5);
    for (int s = 1; s <= 5; ++s) {
        SCOPED_TRACE("output " + std::to_string(s));
        double t = 0, q = 0, it = -1, level = 1;
        ASSERT_TRUE(f.readSolutionTime(s, t));
        EXPECT_EQ(t, 10.0 * s);
        std::vector<double> v, c;
        ASSERT_TRUE(f.readSolutionValues(s, "Depth", Location::Node, v));
        EXPECT_EQ(v, (std::vector<double>{1.0 * s, 2.0 * s, 3.0 * s, 4.0 * s}));
        bool hasCell = s == 2 || s == 3 || s == 5;
        ASSERT_EQ(f.readSolutionValues(s, "Shear", Location::Cell, c), hasCell);
        if (hasCell) {
            EXPECT_EQ(c, (std::vector<double>{0.5 * s, -0.5 * s}));
        }
        ASSERT_TRUE(f.readBaseIterative(s, "Discharge", q));
        EXPECT_EQ(q, 1.5 * s);
        ASSERT_TRUE(f.readBaseIterative(s, "Iterations", it));
        EXPECT_EQ(it, s == 1 ? 0 : 100 + s);
        ASSERT_TRUE(f.readBaseIterative(s, "Level", level));
        EXPECT_EQ(level, s >= 4 ? -s : 0);
    }
    expectCgnsCheckClean(p);
    expectVtkLoads(p, 5, "Depth");
}

// The pointer list of a moving grid starts with its first moved output and
// grows across sessions; outputs without coordinates show the base grid.
TEST_F(HistoryTest, MovingGridPointersGrowAcrossSessions)
{
    std::string p = file("moving.cgn");
    std::vector<double> x = {0, 1, 0, 1, 0, 1, 0, 1}, y = {0, 0, 1, 1, 0, 0, 1, 1}, z = {0, 0, 0, 0, 1, 1, 1, 1};
    {
        CalcFile f(p, OpenMode::Create);
        f.writeStructuredGrid3d(2, 2, 2, x, y, z);
    }
    auto lifted = [&](int s) {
        std::vector<double> zz = z;
        for (auto& v : zz) v += s;
        return zz;
    };
    for (int session = 0; session < 2; ++session) {
        CalcFile f(p, OpenMode::Modify);
        for (int s = 2 * session + 1; s <= 2 * session + 2; ++s) {
            f.startSolution();
            f.writeSolutionTime(s);
            if (s % 2 == 0) {
                auto zz = lifted(s);
                f.writeSolutionCoordinates(x.data(), y.data(), zz.data(), x.size());
            }
            f.endSolution();
        }
    }
    CalcFile f(p, OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 4);
    for (int s = 1; s <= 4; ++s) {
        std::vector<double> rx, ry, rz;
        ASSERT_TRUE(f.readSolutionCoordinates(s, rx, ry, rz)) << s;
        EXPECT_EQ(rz, s % 2 == 0 ? lifted(s) : z) << s;
    }
    expectCgnsCheckClean(p);
}

} // namespace
