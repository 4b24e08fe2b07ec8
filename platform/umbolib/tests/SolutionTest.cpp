// Structured grids, 3D results, particles and poly data through the entry
// points, read back with the host API.
#include "TestUtil.h"

#include "umbolib/CalcFile.h"
#include "umbolib/umbolib.h"

#include <cstring>
#include <vector>

using namespace umbolib;

namespace {

// The entry points take the length of each string as an extra int after their other arguments, the
// way Fortran compilers pass it. Literal names below carry it as a number, such as 16 for
// "colligation_cell", which must match the text.
int len(const char* s) { return int(std::strlen(s)); }

class SolutionTest : public TempDirTest {
protected:
    // Opens an existing file through the entry points and returns its file number for the later
    // calls. ier starts at -1, so a call that never sets it counts as a failure. The check is an
    // EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    int openModify(const std::string& p)
    {
        int mode = UMBO_MODE_MODIFY, fid = 0, ier = -1;
        CG_UMBO_OPEN_F2C(p.c_str(), &mode, &fid, &ier, len(p.c_str()));
        EXPECT_EQ(ier, 0);
        return fid;
    }
    // Called before the same path is opened again, so that what was written is read back from the
    // file and not from the open session.
    void close(int fid)
    {
        int ier = -1;
        CG_UMBO_CLOSE_F2C(&fid, &ier);
        EXPECT_EQ(ier, 0);
    }
};

TEST_F(SolutionTest, StructuredGridCellAttributesAndCellResults)
{
    std::string p = file("tracer.cgn");
    {
        // The enclosing block destroys this CalcFile before the entry points open the same path.
        CalcFile f(p, OpenMode::Create);
        // Three by two nodes with i running fastest: nodes 1 to 3 lie on y = 0 and nodes 4 to 6 on
        // y = 1. That makes (3 - 1) * (2 - 1) = 2 cells, hence two values in the cell attribute.
        f.writeStructuredGrid2d(3, 2, {0, 1, 2, 0, 1, 2}, {0, 0, 0, 1, 1, 1});
        f.writeGridAttribute("colligation_cell", Location::Cell, std::vector<int>{0, 1});
        // Node numbers start at 1. They are given unsorted so that the read below also shows that
        // their order is kept.
        f.writeBcNodes("WALL", 1, {6, 1, 4});
    }
    int fid = openModify(p);
    int ier = -1, ni = 0, nj = 0, nn = 0;
    CG_UMBO_READ_GRID2D_STR_SIZE_F2C(&fid, &ni, &nj, &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(ni, 3);
    EXPECT_EQ(nj, 2);
    CG_UMBO_READ_GRID_NODECOUNT_F2C(&fid, &nn, &ier);
    EXPECT_EQ(nn, 6);
    std::vector<double> x(6), y(6);
    CG_UMBO_READ_GRID2D_COORDS_F2C(&fid, x.data(), y.data(), &ier);
    EXPECT_EQ(x, (std::vector<double>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(y, (std::vector<double>{0, 0, 0, 1, 1, 1}));
    std::vector<int> cells(2, -1);
    CG_UMBO_READ_GRID_INTEGER_CELL_F2C(&fid, "colligation_cell", cells.data(), &ier, 16);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(cells, (std::vector<int>{0, 1}));
    // Boundary nodes of a structured grid keep their linear numbers.
    int one = 1;
    std::vector<int> bc(3);
    CG_UMBO_READ_BC_INDICES_F2C(&fid, "WALL", &one, bc.data(), &ier, 4);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(bc, (std::vector<int>{6, 1, 4}));
    // Refilled with -1 so that the failed read of an unknown name can be seen to leave the
    // caller's buffer alone.
    cells.assign(2, -1);
    CG_UMBO_READ_GRID_INTEGER_CELL_F2C(&fid, "gravel_cell", cells.data(), &ier, 11);
    EXPECT_NE(ier, 0);
    EXPECT_EQ(cells, std::vector<int>(2, -1));
    // A triangle read on a structured grid fails without writing.
    std::vector<int> tri(3, -1);
    CG_UMBO_READ_GRID_TRIANGLEELEMENTS_F2C(&fid, tri.data(), &ier);
    EXPECT_NE(ier, 0);

    double t = 2.5;
    std::vector<double> cellValues{0.25, 0.75}, nodeValues{1, 2, 3, 4, 5, 6};
    // Time and values belong to the solution opened here, and the END call completes it. Cell
    // results need 2 values and node results 6, to match the grid.
    CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
    CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &t, &ier);
    CG_UMBO_WRITE_SOL_CELL_REAL_F2C(&fid, "Vorticity", cellValues.data(), &ier, 9);
    EXPECT_EQ(ier, 0);
    CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, "Depth", nodeValues.data(), &ier, 5);
    int tracers = 17;
    CG_UMBO_WRITE_SOL_BASEITERATIVE_INTEGER_F2C(&fid, "Tracers", &tracers, &ier, 7);
    EXPECT_EQ(ier, 0);
    CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
    EXPECT_EQ(ier, 0);
    close(fid);

    CalcFile f(p, OpenMode::Read);
    std::vector<double> back;
    ASSERT_TRUE(f.readSolutionValues(1, "Vorticity", Location::Cell, back));
    EXPECT_EQ(back, cellValues);
    // The location is part of the lookup: a name stored for cells isn't found among the node
    // values.
    EXPECT_FALSE(f.readSolutionValues(1, "Vorticity", Location::Node, back));
    ASSERT_TRUE(f.readSolutionValues(1, "Depth", Location::Node, back));
    EXPECT_EQ(back, nodeValues);
    double v = 0;
    EXPECT_TRUE(f.readBaseIterative(1, "Tracers", v));
    // The integer 17 comes back as a double, since the host API reads base iterative values of
    // both kinds into one type.
    EXPECT_EQ(v, 17.0);
}

TEST_F(SolutionTest, ThreeDimensionalGridMovingCoordinatesAndBaseIterative)
{
    std::string p = file("avg.cgn");
    {
        CalcFile f(p, OpenMode::Create);
        f.writeReal(Scope::top(), "stime", 1.0);
        // A two-dimensional grid without results gives way to the 3D grid.
        f.writeStructuredGrid2d(2, 2, {0, 1, 0, 1}, {0, 0, 1, 1});
    }
    // Eight nodes of a 2 x 2 x 2 grid, i fastest, then j, then k: the first four form the layer z
    // = 0, the last four z = 1.
    std::vector<double> x{0, 1, 0, 1, 0, 1, 0, 1}, y{0, 0, 1, 1, 0, 0, 1, 1}, z{0, 0, 0, 0, 1, 1, 1, 1};
    int fid = openModify(p);
    int ier = -1, two = 2;
    CG_UMBO_WRITE_GRID3D_COORDS_F2C(&fid, &two, &two, &two, x.data(), y.data(), z.data(), &ier);
    ASSERT_EQ(ier, 0);
    // Each solution has its own coordinates, with z stretched by s. For s = 2 the upper layer lies
    // at 2, the time is 200 and Q is 1.0.
    for (int s = 1; s <= 2; ++s) {
        std::vector<double> zs(z);
        for (auto& v : zs) v *= s;
        double t = 100.0 * s, q = 0.5 * s;
        std::vector<double> u(8, s);
        CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
        CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &t, &ier);
        CG_UMBO_WRITE_SOL_GRID3D_COORDS_F2C(&fid, x.data(), y.data(), zs.data(), &ier);
        EXPECT_EQ(ier, 0);
        CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, "VelocityX", u.data(), &ier, 9);
        CG_UMBO_WRITE_SOL_BASEITERATIVE_REAL_F2C(&fid, "Q", &q, &ier, 1);
        CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
        EXPECT_EQ(ier, 0);
    }
    // The same grid again keeps the results; another size is refused.
    CG_UMBO_WRITE_GRID3D_COORDS_F2C(&fid, &two, &two, &two, x.data(), y.data(), z.data(), &ier);
    EXPECT_EQ(ier, 0);
    int three = 3;
    // 3 * 3 * 2 = 18 nodes. One array serves for all three coordinates, as only the size matters
    // here.
    std::vector<double> big(18, 0.0);
    CG_UMBO_WRITE_GRID3D_COORDS_F2C(&fid, &three, &three, &two, big.data(), big.data(), big.data(), &ier);
    EXPECT_NE(ier, 0);
    close(fid);

    int mode = UMBO_MODE_READ;
    CG_UMBO_OPEN_F2C(p.c_str(), &mode, &fid, &ier, len(p.c_str()));
    ASSERT_EQ(ier, 0);
    int ni = 0, nj = 0, nk = 0, count = 0;
    CG_UMBO_READ_GRID3D_STR_SIZE_F2C(&fid, &ni, &nj, &nk, &ier);
    EXPECT_EQ(ier, 0);
    // Checks three sizes at once: 2 * 100 + 2 * 10 + 2 = 222.
    EXPECT_EQ(ni * 100 + nj * 10 + nk, 222);
    CG_UMBO_READ_SOL_COUNT_F2C(&fid, &count, &ier);
    EXPECT_EQ(count, 2);
    std::vector<double> rx(8), ry(8), rz(8);
    CG_UMBO_READ_SOL_GRID3D_COORDS_F2C(&fid, &two, rx.data(), ry.data(), rz.data(), &ier);
    EXPECT_EQ(ier, 0);
    // The last node is in the upper layer, so solution 2 holds 1 * 2 for it, whereas the base grid
    // has 1.
    EXPECT_EQ(rz[7], 2.0);
    EXPECT_EQ(rx, x);
    double q = -1;
    CG_UMBO_READ_SOL_BASEITERATIVE_REAL_F2C(&fid, &two, "Q", &q, &ier, 1);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(q, 1.0);
    q = -1;
    // No value of this name was written: the read fails and q keeps its -1.
    CG_UMBO_READ_SOL_BASEITERATIVE_REAL_F2C(&fid, &two, "Discharge", &q, &ier, 9);
    EXPECT_NE(ier, 0);
    EXPECT_EQ(q, -1);
    double stime = 0;
    CG_UMBO_READ_REAL_F2C(&fid, "stime", &stime, &ier, 5);
    EXPECT_EQ(stime, 1.0); // conditions survive the change of grid
    close(fid);
}

TEST_F(SolutionTest, AppendingAfterReopenKeepsEarlierSolutions)
{
    std::string p = file("case.cgn");
    {
        CalcFile f(p, OpenMode::Create);
        f.writeUnstructuredGrid2d({0, 1, 0}, {0, 0, 1}, {1, 2, 3});
    }
    // Each pass opens the file anew and closes it when f goes out of scope, so the second has to
    // find the first one's solution in the file and append after it. Run 1 gives time 10 and
    // depths of 1, run 2 time 20 and depths of 2.
    for (int run = 1; run <= 2; ++run) {
        CalcFile f(p, OpenMode::Modify);
        std::vector<double> v(3, run);
        f.startSolution();
        f.writeSolutionTime(run * 10.0);
        // The blank and the parentheses are part of the name, which must be found again unchanged.
        f.writeSolutionValues("Depth (m)", Location::Node, v.data(), v.size());
        f.writeBaseIterative("Run", run, true);
        f.endSolution();
    }
    CalcFile f(p, OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 2);
    double t = 0, r = 0;
    std::vector<double> v;
    EXPECT_TRUE(f.readSolutionTime(1, t));
    EXPECT_EQ(t, 10.0);
    EXPECT_TRUE(f.readSolutionValues(1, "Depth (m)", Location::Node, v));
    EXPECT_EQ(v[0], 1.0);
    EXPECT_TRUE(f.readBaseIterative(2, "Run", r));
    EXPECT_EQ(r, 2.0);
}

TEST_F(SolutionTest, ParticlesGroupsAndPolyData)
{
    std::string p = file("tracer.cgn");
    {
        CalcFile f(p, OpenMode::Create);
        f.writeStructuredGrid2d(2, 2, {0, 1, 0, 1}, {0, 0, 1, 1});
    }
    int fid = openModify(p);
    int ier = -1;
    double t = 1;
    CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
    CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &t, &ier);

    // Poly data, with the solution's own particles written while it is open.
    CG_UMBO_WRITE_SOL_POLYDATA_GROUPBEGIN_F2C(&fid, "WindMap", &ier, 7);
    std::vector<double> lx{0, 1}, ly{0, 1}, gx{0, 1, 1}, gy{0, 0, 1};
    int n2 = 2, n3 = 3, one = 1, two = 2;
    CG_UMBO_WRITE_SOL_POLYDATA_POLYLINE_F2C(&fid, &n2, lx.data(), ly.data(), &ier);
    // A value goes to the shape written just before it: 1 to the polyline, 2 to the polygon.
    // Moving this call below the polygon would change the result.
    CG_UMBO_WRITE_SOL_POLYDATA_INTEGER_F2C(&fid, "Tracer", &one, &ier, 6);
    CG_UMBO_WRITE_SOL_POLYDATA_POLYGON_F2C(&fid, &n3, gx.data(), gy.data(), &ier);
    CG_UMBO_WRITE_SOL_POLYDATA_INTEGER_F2C(&fid, "Tracer", &two, &ier, 6);
    std::vector<double> hx{0.5, 0.6}, hy{0.7, 0.8};
    std::vector<int> head{1, 1};
    // These particles are passed as whole arrays, unlike those of a group, which are added one at
    // a time. Writing them must not disturb the open poly data group.
    CG_UMBO_WRITE_SOL_PARTICLE_POS2D_F2C(&fid, &n2, hx.data(), hy.data(), &ier);
    CG_UMBO_WRITE_SOL_PARTICLE_INTEGER_F2C(&fid, "Head", head.data(), &ier, 4);
    EXPECT_EQ(ier, 0);
    CG_UMBO_WRITE_SOL_POLYDATA_GROUPEND_F2C(&fid, &ier);
    EXPECT_EQ(ier, 0);

    // A long group name, two particles with values.
    const char* group = "Primary tracers of the upper reach (group 1)";
    CG_UMBO_WRITE_SOL_PARTICLEGROUP_GROUPBEGIN_F2C(&fid, group, &ier, len(group));
    // Values follow the position of their particle: the first is (0, 0) with Id 10 and Age 0.5,
    // the second (1, 2) with Id 11 and Age 1.5.
    for (int k = 0; k < 2; ++k) {
        double x = k, y = 2.0 * k, age = 0.5 + k;
        int id = 10 + k;
        CG_UMBO_WRITE_SOL_PARTICLEGROUP_POS2D_F2C(&fid, &x, &y, &ier);
        CG_UMBO_WRITE_SOL_PARTICLEGROUP_INTEGER_F2C(&fid, "Id", &id, &ier, 2);
        CG_UMBO_WRITE_SOL_PARTICLEGROUP_REAL_F2C(&fid, "Age", &age, &ier, 3);
        EXPECT_EQ(ier, 0);
    }
    CG_UMBO_WRITE_SOL_PARTICLEGROUP_GROUPEND_F2C(&fid, &ier);
    EXPECT_EQ(ier, 0);
    // A value without an open group is refused.
    int id = 3;
    CG_UMBO_WRITE_SOL_PARTICLEGROUP_INTEGER_F2C(&fid, "Id", &id, &ier, 2);
    EXPECT_NE(ier, 0);
    // The refused value leaves the solution usable, so it can still be completed.
    CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
    EXPECT_EQ(ier, 0);
    close(fid);

    CalcFile f(p, OpenMode::Read);
    ParticleSet heads;
    ASSERT_TRUE(f.readParticles(1, heads));
    EXPECT_EQ(heads.x, hx);
    EXPECT_EQ(heads.y, hy);
    // Only Head is expected: Id and Age belong to the group and must not show up among the
    // solution's own particles.
    ASSERT_EQ(heads.values.size(), 1u);
    EXPECT_EQ(heads.values[0].name, "Head");
    EXPECT_TRUE(heads.values[0].integer);
    EXPECT_EQ(heads.values[0].values, (std::vector<double>{1, 1}));

    auto groups = f.readParticleGroups(1);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, group);
    EXPECT_EQ(groups[0].y, (std::vector<double>{0, 2}));
    ASSERT_EQ(groups[0].values.size(), 2u);
    // Looks at the names so that the test doesn't depend on the order in which the values are
    // returned.
    for (auto& nv : groups[0].values) {
        if (nv.name == "Id")
            EXPECT_EQ(nv.values, (std::vector<double>{10, 11}));
        else
            EXPECT_EQ(nv.values, (std::vector<double>{0.5, 1.5}));
    }

    auto polys = f.readPolyData(1);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].name, "WindMap");
    EXPECT_EQ(polys[0].types, (std::vector<int>{PolyData::Polyline, PolyData::Polygon}));
    EXPECT_EQ(polys[0].sizes, (std::vector<int>{2, 3}));
    // The points of all shapes lie end to end, and sizes splits them: the first 2 are the
    // polyline's, the next 3 the polygon's.
    EXPECT_EQ(polys[0].x, (std::vector<double>{0, 1, 0, 1, 1}));
    ASSERT_EQ(polys[0].values.size(), 1u);
    EXPECT_EQ(polys[0].values[0].values, (std::vector<double>{1, 2}));
}

TEST_F(SolutionTest, WrongSizesAndGridReplacementWithResultsAreRefused)
{
    std::string p = file("case.cgn");
    CalcFile f(p, OpenMode::Create);
    // The host API reports a refusal by throwing Error, where the entry points set ier.
    EXPECT_THROW(f.startSolution(), Error); // no grid yet
    // The triangle names node 4, but there are only three nodes.
    EXPECT_THROW(f.writeUnstructuredGrid2d({0, 1, 0}, {0, 0, 1}, {1, 2, 4}), Error);
    // A 2 x 2 grid needs four coordinates on each axis, and three are given.
    EXPECT_THROW(f.writeStructuredGrid2d(2, 2, {0, 1, 0}, {0, 0, 1}), Error);
    // The first grid to be accepted, after two refused ones. The size checks below rest on its
    // three nodes.
    f.writeUnstructuredGrid2d({0, 1, 0}, {0, 0, 1}, {1, 2, 3});
    EXPECT_THROW(f.writeGridAttribute("a", Location::Node, std::vector<double>{1, 2}), Error);
    // Node 4 is outside the valid range of 1 to 3.
    EXPECT_THROW(f.writeBcNodes("IPON_PARM", 1, {4}), Error);
    EXPECT_THROW(f.writeBcNodes("IPON_PARM", 2, {1}), Error); // group 1 first
    EXPECT_THROW(f.writeInteger(Scope::complex("G", 2), "A", 1), Error);
    f.startSolution();
    std::vector<double> v(2, 0.0);
    // Two values for three nodes. The solution stays open after the throw and is ended normally.
    EXPECT_THROW(f.writeSolutionValues("d", Location::Node, v.data(), v.size()), Error);
    f.endSolution();
    // This grid would have four nodes. It is refused now that a solution exists, and the count
    // below shows that the old grid is still in place.
    EXPECT_THROW(f.writeUnstructuredGrid2d({0, 1, 0, 1}, {0, 0, 1, 1}, {1, 2, 3}), Error);
    EXPECT_EQ(f.grid().nodeCount, 3);
}

} // namespace
