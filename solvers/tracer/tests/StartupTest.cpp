// The start-up routines driven directly: conditions, grid metrics against
// their closed forms, tree and stone lattices, and the flow input.
#include "TracerFiles.h"

#include <cmath>

namespace {

using namespace tracertest;
using tracer::Model;

using Startup = ModelFilesTest;

// Sample steps come from wmStime over the argument 0.4: 1.0 / 0.4 = 2.5, and 3 is expected, so the
// quotient is not cut down to 2.
TEST_F(Startup, ConditionsDerivedCountsAndShapes)
{
    const int fid = open("c.cgn", gridText(2, 2, 1, 1) +
                                      "integer j_spread_tj 0\ninteger maxTracerNumber_tj 50\ninteger maxTrjTimes 9\n"
                                      "integer j_diff 0\nreal a_diff 3\nreal b_diff 4\n"
                                      "real wmStime 1.0\nreal wmCtime 10\ninteger n_wm 3\n"
                                      "integer maxTracerNumber 5\ninteger maxTracerNumber2 8\n");
    Model m;
    tracer::READ_TRACER_CONDITIONS(m, fid, 0.4);
    EXPECT_EQ(m.wmSampleSteps, 3);
    EXPECT_EQ(m.wmPointCount, 10);
    // With j_spread_tj 0 the 50 and 9 given in the file are reset to 0, and the trail array is
    // left without elements.
    EXPECT_EQ(m.maxTracerNumber_tj, 0);
    EXPECT_EQ(m.maxTrjTimes, 0);
    EXPECT_EQ(m.xiTrjPath.size(), 0);
    // In the same way j_diff 0 overrides the coefficients 3 and 4 from the file.
    EXPECT_EQ(m.a_diff, 0.0);
    EXPECT_EQ(m.b_diff, 0.0);
    // Secondary tracers are sized by maxTracerNumber2 and primary ones by maxTracerNumber.
    EXPECT_EQ(m.secondary.weightWork.size(), 8);
    EXPECT_EQ(m.primary.xi.size(), 5);
    EXPECT_EQ(m.xiWmPath.extent(2), 10);
    EXPECT_EQ(m.treeShapeTop, 4.0);
    EXPECT_NEAR(m.gravelShapeMaxY, 1.0, 1e-12);
    EXPECT_EQ(m.gravelShapeX(1), 1.0);
    EXPECT_EQ(m.gravelShapeY(1), 0.0);
    // The 25th point comes back to the height of the first except for a small remainder. An exact
    // 0 would fail here, as the tolerance is 1e-7.
    EXPECT_NEAR(m.gravelShapeY(25), -1.3e-6, 1e-7);
    EXPECT_EQ(m.crownShape1X(2), -0.43329998850822449);
}

// EXPECT_EXIT runs its statement in a child process, so the stop does not end the test and m is
// still untouched for the next call. The keys refused are a zero wmStime, a wmCtime shorter than
// wmStime, and no trail times while trails are on.
TEST_F(Startup, UnusableWindMapOrTrailKeysStopTheRun)
{
    const int fid = open("c.cgn", gridText(2, 2, 1, 1) + "integer j_winMap 1\nreal wmStime 0\n");
    Model m;
    EXPECT_EXIT(tracer::READ_TRACER_CONDITIONS(m, fid, 1.0), ::testing::ExitedWithCode(2), "");
    const int fid2 = open("d.cgn", gridText(2, 2, 1, 1) + "integer j_winMap 1\nreal wmStime 4\nreal wmCtime 1\n");
    EXPECT_EXIT(tracer::READ_TRACER_CONDITIONS(m, fid2, 1.0), ::testing::ExitedWithCode(2), "");
    const int fid3 = open("e.cgn", gridText(2, 2, 1, 1) + "integer j_spread_tj 1\ninteger maxTrjTimes 0\n");
    EXPECT_EXIT(tracer::READ_TRACER_CONDITIONS(m, fid3, 1.0), ::testing::ExitedWithCode(2), "");
}

TEST_F(Startup, RectangularGridMetricsHaveTheirClosedForms)
{
    Model m;
    // Set before readGrid, which derives jumpCells from it: 2.49 cells of length 2 give 2.
    m.JumpDistance = 2.49 * 2.0;
    readGrid(m, 4, 5, 2.0, 3.0, 0.0, 1.5);
    // This is 1/3 rounded to single precision and held in a double, so comparing with 1.0 / 3.0
    // would fail. The 1/4 below is exact either way.
    EXPECT_EQ(m.dxi, 0.3333333432674408);
    EXPECT_EQ(m.deta, 0.25);
    EXPECT_EQ(m.nyHalf, 2);
    EXPECT_EQ(m.jumpCells, 2);
    EXPECT_EQ(m.minSpacingXi, 2.0);
    EXPECT_EQ(m.minSpacingEta, 3.0);
    EXPECT_DOUBLE_EQ(iniVelXi_, 1.5 * m.dxi / 2.0);
    for (int j = 1; j <= 5; ++j) {
        for (int i = 1; i <= 4; ++i) {
            EXPECT_DOUBLE_EQ(m.nodeDxiDx(i, j), m.dxi / 2.0);
            EXPECT_DOUBLE_EQ(m.nodeDetaDy(i, j), m.deta / 3.0);
            EXPECT_EQ(m.nodeDxiDy(i, j), 0.0);
            EXPECT_EQ(m.nodeDetaDx(i, j), 0.0);
            EXPECT_DOUBLE_EQ(m.nodeInvJacobian(i, j), m.dxi * m.deta / 6.0);
            // A segment is stored at its upper node, so index 1 has none before it and holds 0.
            EXPECT_EQ(m.xiPerLength(i, j), i > 1 ? m.dxi / 2.0 : 0.0);
            EXPECT_EQ(m.etaPerLength(i, j), j > 1 ? m.deta / 3.0 : 0.0);
            // A cell is stored at its upper corner node, which leaves the first row and column at
            // 0.
            const bool cell = i > 1 && j > 1;
            EXPECT_DOUBLE_EQ(m.cellDxDxi(i, j), cell ? 2.0 / m.dxi : 0.0);
            EXPECT_DOUBLE_EQ(m.cellDyDeta(i, j), cell ? 3.0 / m.deta : 0.0);
            EXPECT_EQ(m.cellDyDxi(i, j), 0.0);
            EXPECT_EQ(m.cellDxDeta(i, j), 0.0);
        }
    }
}

// The distance is counted in cells and rounded to the nearest whole number, 2.5 going up to 3,
// with a minimum of 1 even for a distance of 0.
TEST_F(Startup, JumpCellsRoundHalvesUp)
{
    for (const auto& [distance, cells] : std::vector<std::pair<double, int>>{{0.0, 1}, {2.49, 2}, {2.5, 3}}) {
        Model m;
        m.JumpDistance = distance * 2.0;
        readGrid(m, 4, 3, 2.0, 3.0, 0.0);
        EXPECT_EQ(m.jumpCells, cells) << distance;
    }
}

TEST_F(Startup, ShearedGridMetrics)
{
    Model m;
    readGrid(m, 5, 4, 2.0, 3.0, 0.5);
    for (int j = 1; j <= 4; ++j) {
        for (int i = 1; i <= 5; ++i) {
            // Moving up a row of height 3 shifts x by 0.5, so xi at fixed x falls with y. With dxi
            // = 0.25 the value is -0.5 * 0.25 / 6, about -0.0208.
            EXPECT_DOUBLE_EQ(m.nodeDxiDy(i, j), -0.5 * m.dxi / 6.0);
            if (i > 1 && j > 1) {
                EXPECT_DOUBLE_EQ(m.cellDxDeta(i, j), 0.5 / m.deta);
            }
        }
    }
}

// The refused grids are one with a single node along i, one with zero spacing along i, and one
// with zero spacing along j.
TEST_F(Startup, DegenerateGridsStopTheRun)
{
    Model m;
    EXPECT_EXIT(readGrid(m, 1, 4, 1.0, 1.0, 0.0), ::testing::ExitedWithCode(2), "");
    Model m2;
    EXPECT_EXIT(readGrid(m2, 3, 3, 0.0, 1.0, 0.0), ::testing::ExitedWithCode(2), "");
    // Two rows on top of each other: zero segment length along j.
    Model m3;
    EXPECT_EXIT(readGrid(m3, 3, 3, 1.0, 0.0, 0.0), ::testing::ExitedWithCode(2), "");
}

TEST_F(Startup, TreesAndStonesStandOnTheirLatticesWithTheirDraws)
{
    struct Placement {
        int step, vary, expectedDraws;
    };
    // 5 x 4 nodes make 4 x 3 cells. Step 2 places trees at i = 1, 3 and j = 1, 3, and step 9 only
    // in cell (1, 1). A tree takes two draws, or three when its height varies.
    for (const Placement& p : {Placement{2, 1, 3 * 2 * 2}, Placement{2, 0, 2 * 2 * 2}, Placement{1, 0, 2 * 4 * 3},
                               Placement{9, 1, 3}, Placement{0, 1, 0}}) {
        Model m;
        readGrid(m, 5, 4, 2.0, 3.0, 0.0);
        m.iv_step = p.step;
        m.jv_step = p.step;
        m.j_vhVar = p.vary;
        tracer::INIT_CLONES_VEGE_GRAVEL(m, flow_);
        // A new source yields the same sequence as the model's own, so the loops must visit cells
        // in the solver's order, i outside and j inside.
        tracer::UniformSource replay;
        for (int i = 1; i <= 4; ++i) {
            for (int j = 1; j <= 3; ++j) {
                // The test for step >= 1 has to come first, because a remainder by 0 is undefined.
                const bool placed = p.step >= 1 && (i - 1) % p.step == 0 && (j - 1) % p.step == 0;
                if (!placed) {
                    EXPECT_EQ(m.treeX(i, j), 0.0);
                    EXPECT_EQ(m.treeY(i, j), 0.0);
                    continue;
                }
                // The height draw comes before the two position draws and is skipped when heights
                // do not vary, so changing this order would shift every later value.
                const double factor = p.vary ? replay.next() + 0.5 : 1.0;
                // The cell centre plus up to half a lattice step either way. For i = 3, step 2 and
                // a draw of 0.75 this is 4 + 1 + 0.25 * 4 = 6.
                const double x = (i - 1) * 2.0 + 1.0 + (replay.next() - 0.5) * p.step * 2.0;
                const double y = (j - 1) * 3.0 + 1.5 + (replay.next() - 0.5) * p.step * 3.0;
                EXPECT_EQ(m.treeHeightFactor(i, j), factor);
                EXPECT_NEAR(m.treeX(i, j), x, 1e-12);
                EXPECT_NEAR(m.treeY(i, j), y, 1e-12);
            }
        }
        // Gravel steps are 0: no stone and no draw. The run's source has
        // taken exactly the placement's draws.
        tracer::UniformSource fresh;
        for (int k = 0; k < p.expectedDraws; ++k) fresh.next();
        EXPECT_EQ(m.random.next(), fresh.next()) << p.step;
        EXPECT_EQ(m.primary.cellTracers.extent(3), 10);
    }
}

TEST_F(Startup, EddyViscosityFromDepthAndSpeed)
{
    Model m;
    // The dry limit is the single-precision 1e-8.
    const std::vector<double> depth = {1.0, 4.0, 9.99999993922529e-9, 0.0, -1.0, 2.0};
    const std::string solution = "solution 0\n" +
                                 nodeText("Depth", 3, 2, [&](int i, int j) { return depth[(j - 1) * 3 + i - 1]; }) +
                                 constNode("Elevation", 3, 2, 0.5) + constNode("VelocityX", 3, 2, 0.6) +
                                 constNode("VelocityY", 3, 2, -0.8) + "end\n";
    readGrid(m, 3, 2, 1.0, 1.0, 0.0, 0.0, solution);
    tracer::INIT_FLOW_INPUT(m, flow_, 0);
    tracer::READ_FLOW_STEP(m, 1, flow_, 0, 0.0, 0.0);
    // The speed is sqrt(0.36 + 0.64) = 1, so only depth differs: four times the depth gives four
    // times the viscosity. A depth equal to the dry limit already counts as dry and gives 0.
    EXPECT_EQ(m.nodeEddyViscosity(1, 1), 0.006260990351279412);
    EXPECT_EQ(m.nodeEddyViscosity(2, 1), 0.025043961405117648);
    EXPECT_EQ(m.nodeEddyViscosity(3, 1), 0.0);
    EXPECT_EQ(m.nodeEddyViscosity(1, 2), 0.0);
    EXPECT_EQ(m.nodeEddyViscosity(2, 2), 0.0);
    // Elevation 0.5 plus depth -1: a negative depth is carried into the water surface, not raised
    // to 0.
    EXPECT_EQ(m.nodeWaterSurface(2, 2), -0.5);
    // The mean of the four corner nodes, the dry and negative ones included, which is 1 here.
    EXPECT_EQ(m.cellDepth(1, 1), 0.25 * (1.0 + 4.0 + 0.0 - 1.0));
    EXPECT_EQ(m.cellElevation(2, 1), 0.5);
}

TEST_F(Startup, UniformFlowRunsAlongTheGridLines)
{
    Model m;
    readGrid(m, 5, 4, 2.0, 3.0, 0.0, 1.25, flowSolution(0, 5, 4, 1.0, 0.0, 0.0));
    tracer::INIT_FLOW_INPUT(m, flow_, 0);
    // The fourth argument 1 selects uniform flow. The file's solution has no velocity, so the 1.25
    // expected below can only come from iniVelXi_, converted back to a physical speed.
    tracer::READ_FLOW_STEP(m, 1, flow_, 1, iniVelXi_, 0.75);
    for (int j = 1; j <= 4; ++j) {
        for (int i = 1; i <= 5; ++i) {
            EXPECT_DOUBLE_EQ(m.nodeVelX(i, j), 1.25);
            EXPECT_EQ(m.nodeVelY(i, j), 0.0);
            EXPECT_EQ(m.nodeDepth(i, j), 0.75);
            EXPECT_EQ(m.nodeVelXi(i, j), iniVelXi_);
            EXPECT_EQ(m.nodeVelEta(i, j), 0.0);
            EXPECT_EQ(m.nodeElevation(i, j), 0.0);
            EXPECT_EQ(m.nodeEddyViscosity(i, j), 0.0);
            EXPECT_EQ(m.nodeWaterSurface(i, j), 0.0);
        }
    }
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 4; ++i) {
            // Cell values stay 0 in this mode although the nodes have depth 0.75.
            EXPECT_EQ(m.cellDepth(i, j), 0.0);
            EXPECT_EQ(m.cellElevation(i, j), 0.0);
        }
}

TEST_F(Startup, ContravariantVelocitiesOnAShearedGrid)
{
    const double a = 2.0, b = 3.0, c = 0.5, U = 0.7, V = -0.2;
    Model m;
    readGrid(m, 5, 4, a, b, c, 0.0, flowSolution(0, 5, 4, 1.0, U, V));
    tracer::INIT_FLOW_INPUT(m, flow_, 0);
    tracer::READ_FLOW_STEP(m, 1, flow_, 0, 0.0, 0.0);
    for (int j = 1; j <= 4; ++j) {
        for (int i = 1; i <= 5; ++i) {
            // The shear takes c * V / b off the speed along i: (0.7 + 0.5 * 0.2 / 3) * 0.25 / 2 is
            // about 0.0917. V alone sets the eta part.
            EXPECT_NEAR(m.nodeVelXi(i, j), (U - c * V / b) * m.dxi / a, 1e-15);
            EXPECT_NEAR(m.nodeVelEta(i, j), V * m.deta / b, 1e-15);
        }
    }
}

} // namespace
