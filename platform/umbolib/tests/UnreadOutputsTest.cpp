// A file opened for writing is opened without the CGNS library reading the
// nodes of its outputs (a rerun removes them unread). Every use of them
// finds them as written: reads of each kind through the writer, a new
// output, removals; and a file whose history does not name them all is read
// whole.
#include "ToolCheck.h"

#include "umbolib/CalcFile.h"

#include <cgnslib.h>
#include <hdf5.h>

#include <cstring>
#include <limits>

using namespace umbolib;

namespace {

// A 2 x 2 x 2 structured grid: 8 nodes, 1 cell.
const std::vector<double> kX = {0, 1, 0, 1, 0, 1, 0, 1}, kY = {0, 0, 1, 1, 0, 0, 1, 1}, kZ = {0, 0, 0, 0, 1, 1, 1, 1};
const char* const kCellName = "Shear stress on the bed of the river (a long name)";

double value(int version, int k) { return 10.0 * version + k; }
double timeOf(int step) { return 100.0 * step; }

std::vector<double> nodeValues(int version)
{
    std::vector<double> v;
    for (int k = 0; k < 8; ++k) v.push_back(value(version, k));
    return v;
}

std::vector<double> liftedZ(int version)
{
    std::vector<double> z = kZ;
    for (auto& c : z) c += version;
    return z;
}

// One output of every kind, its values made from version.
void writeOutput(CalcFile& f, int step, int version)
{
    f.startSolution();
    f.writeSolutionTime(timeOf(step));
    auto v = nodeValues(version);
    f.writeSolutionValues("Depth", Location::Node, v.data(), v.size());
    const double cell = value(version, 9);
    f.writeSolutionValues(kCellName, Location::Cell, &cell, 1);
    auto z = liftedZ(version);
    f.writeSolutionCoordinates(kX.data(), kY.data(), z.data(), kX.size());
    f.writeBaseIterative("Q", 0.5 * version, false);
    f.writeParticles({value(version, 1)}, {value(version, 2)});
    f.writeParticleValues("Age", {value(version, 3)}, false);
    f.beginParticleGroup("Primary tracers");
    f.addGroupParticle(value(version, 4), value(version, 5));
    f.writeGroupParticleValue("Generation", version, true);
    f.endParticleGroup();
    f.beginPolyData("Fish");
    f.addPolyShape(PolyData::Polygon, {0, 1, 1}, {0, 0, value(version, 6)});
    f.writePolyShapeValue("Type", version, true);
    f.endPolyData();
    f.endSolution();
}

void expectNodeValues(CalcFile& f, int step, int version)
{
    std::vector<double> v;
    ASSERT_TRUE(f.readSolutionValues(step, "Depth", Location::Node, v));
    EXPECT_EQ(v, nodeValues(version));
}

void expectCellValues(CalcFile& f, int step, int version)
{
    std::vector<double> c;
    ASSERT_TRUE(f.readSolutionValues(step, kCellName, Location::Cell, c));
    EXPECT_EQ(c, std::vector<double>{value(version, 9)});
    EXPECT_EQ(f.solutionValueNames(step, Location::Cell), std::vector<std::string>{kCellName});
}

void expectCoordinates(CalcFile& f, int step, int version)
{
    std::vector<double> x, y, z;
    ASSERT_TRUE(f.readSolutionCoordinates(step, x, y, z));
    EXPECT_EQ(z, liftedZ(version));
}

void expectParticles(CalcFile& f, int step, int version)
{
    ParticleSet own;
    ASSERT_TRUE(f.readParticles(step, own));
    EXPECT_EQ(own.x, std::vector<double>{value(version, 1)});
    ASSERT_EQ(own.values.size(), 1u);
    EXPECT_EQ(own.values[0].values, std::vector<double>{value(version, 3)});
}

void expectParticleGroups(CalcFile& f, int step, int version)
{
    auto groups = f.readParticleGroups(step);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "Primary tracers");
    EXPECT_EQ(groups[0].y, std::vector<double>{value(version, 5)});
    ASSERT_EQ(groups[0].values.size(), 1u);
    EXPECT_EQ(groups[0].values[0].values, std::vector<double>{double(version)});
}

void expectPolyData(CalcFile& f, int step, int version)
{
    auto polys = f.readPolyData(step);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].y, (std::vector<double>{0, 0, value(version, 6)}));
    ASSERT_EQ(polys[0].values.size(), 1u);
    EXPECT_EQ(polys[0].values[0].values, std::vector<double>{double(version)});
}

// Every output as written: versions[s - 1] made output s.
void expectOutputs(CalcFile& f, const std::vector<int>& versions)
{
    ASSERT_EQ(f.solutionCount(), int(versions.size()));
    for (int s = 1; s <= int(versions.size()); ++s) {
        SCOPED_TRACE("output " + std::to_string(s));
        const int version = versions[std::size_t(s) - 1];
        double t = -1, q = -1;
        ASSERT_TRUE(f.readSolutionTime(s, t));
        EXPECT_EQ(t, timeOf(s));
        ASSERT_TRUE(f.readBaseIterative(s, "Q", q));
        EXPECT_EQ(q, 0.5 * version);
        expectNodeValues(f, s, version);
        expectCellValues(f, s, version);
        expectCoordinates(f, s, version);
        expectParticles(f, s, version);
        expectParticleGroups(f, s, version);
        expectPolyData(f, s, version);
    }
}

// The vertex solutions of the zone as the CGNS library itself lists them.
int cgnsSolutionCount(const std::string& path)
{
    int fn = -1, n = -1;
    if (cg_open(path.c_str(), CG_MODE_READ, &fn) != CG_OK) return -1;
    if (cg_nsols(fn, 1, 1, &n) != CG_OK) n = -1;
    cg_close(fn);
    return n;
}

class UnreadOutputsTest : public ToolCheckTest {
protected:
    // A file of `outputs` outputs, output s written as version s.
    std::string makeFile(const std::string& name, int outputs)
    {
        std::string p = file(name);
        CalcFile f(p, OpenMode::Create);
        f.writeStructuredGrid3d(2, 2, 2, kX, kY, kZ);
        for (int s = 1; s <= outputs; ++s) writeOutput(f, s, s);
        return p;
    }
};

// The first use of the writer's file after its open; then the outputs the
// file holds, by version.
struct FirstUse {
    const char* name;
    void (*use)(CalcFile& f);
    std::vector<int> versions;
};

class UnreadOutputsFirstUseTest : public UnreadOutputsTest, public ::testing::WithParamInterface<FirstUse> {};

TEST_P(UnreadOutputsFirstUseTest, FindsTheOutputsAsWritten)
{
    const std::string p = makeFile("uses.cgn", 3);
    {
        CalcFile f(p, OpenMode::Modify);
        GetParam().use(f);
        expectOutputs(f, GetParam().versions);
    }
    CalcFile f(p, OpenMode::Read);
    expectOutputs(f, GetParam().versions);
    EXPECT_EQ(cgnsSolutionCount(p), 2 * int(GetParam().versions.size()));
    expectCgnsCheckClean(p);
}

const double kAll = -std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Uses, UnreadOutputsFirstUseTest,
    ::testing::Values(FirstUse{"NodeValues", [](CalcFile& f) { expectNodeValues(f, 2, 2); }, {1, 2, 3}},
                      FirstUse{"CellValues", [](CalcFile& f) { expectCellValues(f, 3, 3); }, {1, 2, 3}},
                      FirstUse{"Coordinates", [](CalcFile& f) { expectCoordinates(f, 1, 1); }, {1, 2, 3}},
                      FirstUse{"Particles", [](CalcFile& f) { expectParticles(f, 2, 2); }, {1, 2, 3}},
                      FirstUse{"ParticleGroups", [](CalcFile& f) { expectParticleGroups(f, 2, 2); }, {1, 2, 3}},
                      FirstUse{"PolyData", [](CalcFile& f) { expectPolyData(f, 3, 3); }, {1, 2, 3}},
                      FirstUse{"NewOutput", [](CalcFile& f) { writeOutput(f, 4, 4); }, {1, 2, 3, 4}},
                      FirstUse{"RemovalWithTheNextOutput",
                               [](CalcFile& f) {
                                   f.removeSolutionsAtNextCommit(timeOf(2));
                                   writeOutput(f, 3, 13);
                                   writeOutput(f, 4, 14);
                               },
                               {1, 2, 13, 14}},
                      FirstUse{"RemovalAtOnce", [](CalcFile& f) { f.removeSolutionsAfter(timeOf(1)); }, {1}},
                      FirstUse{"AllRemovedWithTheNextOutput",
                               [](CalcFile& f) {
                                   f.removeSolutionsAtNextCommit(kAll);
                                   writeOutput(f, 1, 11);
                               },
                               {11}}),
    [](const ::testing::TestParamInfo<FirstUse>& use) { return std::string(use.param.name); });

// HDF5 objects open in the process (the CGNS library holds a handle on every
// node it read).
ssize_t openObjects() { return H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_GROUP | H5F_OBJ_DATASET); }

// The open for writing holds as much of a file of 40 outputs as of one of 2:
// it reads none of their nodes (an open for reading reads them all).
TEST_F(UnreadOutputsTest, TheOpenForWritingReadsNoOutputNode)
{
    const std::string few = makeFile("few.cgn", 2), many = makeFile("many.cgn", 40);
    const auto held = [](const std::string& p, OpenMode mode) {
        CalcFile f(p, mode);
        return openObjects();
    };
    EXPECT_EQ(held(many, OpenMode::Modify), held(few, OpenMode::Modify));
    EXPECT_GT(held(many, OpenMode::Read), held(few, OpenMode::Read) + 38 * 10);
}

// A history without its solution pointers (written by another program): the
// solutions are the zone's, as the CGNS library lists them, for the writer as
// for a reader.
TEST_F(UnreadOutputsTest, AFileWhoseHistoryNamesNoSolutionsIsReadWhole)
{
    const std::string p = makeFile("unnamed.cgn", 2);
    int fn = -1;
    ASSERT_EQ(cg_open(p.c_str(), CG_MODE_MODIFY, &fn), CG_OK) << cg_get_error();
    ASSERT_EQ(cg_goto(fn, 1, "Zone_t", 1, "ZoneIterativeData_t", 1, "end"), CG_OK) << cg_get_error();
    ASSERT_EQ(cg_delete_node("FlowSolutionPointers"), CG_OK) << cg_get_error();
    cg_close(fn);
    {
        CalcFile f(p, OpenMode::Modify);
        ASSERT_EQ(f.solutionCount(), 2);
        expectNodeValues(f, 2, 2);
        writeOutput(f, 3, 3);
    }
    CalcFile f(p, OpenMode::Read);
    expectOutputs(f, {1, 2, 3});
}

} // namespace
