// The engine driven directly: motion against analytic solutions, the
// random walk's spread, the cell work of the examples, fish speed and count,
// the supply's limits and the output shapes.
#include "TracerFiles.h"

#include <tracer/Engine.h>

#include <solver/FloatingPoint.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace tracertest;
using tracer::Group;

// Uniform flow U along x (j_flow = 1) on 10 x 4 rectangles of 1 x 1.
class Engine : public ModelFilesTest {
protected:
    void setUp(Model& m, const std::string& keys, double U, double ddt = 1.0, int ni = 11, int nj = 5)
    {
        setUpModel(m, ni, nj, 1.0, 1.0, keys, flowSolution(0, ni, nj, 1.0, U, 0.0), ddt, 1, U, 1.0);
    }
    void addPrimary(Model& m, double xi, double eta, double weight = 1.0, int generation = 1, int moving = 1)
    {
        const int k = ++m.primary.n;
        m.primary.xi(k) = xi;
        m.primary.eta(k) = eta;
        m.primary.weight(k) = weight;
        m.primary.generation(k) = generation;
        m.primary.moving(k) = moving;
        m.primary.alive(k) = 1;
    }
    // The cell lists of the block as the engine builds them.
    void listCells(Model& m)
    {
        tracer::limitCellOccupancy(m, Group::Primary);
        tracer::rebuildCellLists(m, Group::Primary);
    }
};

TEST_F(Engine, TracersLeaveAtTheUpperBoundOrWrapWithPeriodicXi)
{
    // Each sub-step moves 0.02 in xi.
    const double step = 0.02;
    struct Row {
        double xi0;
        int j_rep, steps, survivors;
        double xi;
    };
    for (const Row& r : {Row{0.95, 0, 2, 1, 0.99}, Row{0.95, 0, 3, 0, 0.0}, Row{0.95, 1, 3, 1, 0.01},
                         Row{0.9991, 0, 1, 0, 0.0}, Row{0.9991, 1, 1, 0, 0.0}, Row{0.0, 1, 1, 0, 0.0}}) {
        Model m;
        setUp(m, "integer maxTracerNumber 4\n", 0.0);
        m.nodeVelXi.fill(step);
        addPrimary(m, r.xi0, 0.5);
        for (int s = 0; s < r.steps; ++s) tracer::moveTracers(m, Group::Primary, r.j_rep, 0.0, 0, 1.0);
        ASSERT_EQ(m.primary.n, r.survivors) << r.xi0 << " " << r.j_rep << " " << r.steps;
        if (r.survivors) {
            EXPECT_NEAR(m.primary.xi(1), r.xi, 1e-12);
            EXPECT_EQ(m.primary.eta(1), 0.5);
        }
        removeFiles();
    }
}

// A channel 4 m wide (eta) and 200 m long with closed side walls: 40
// tracers started next to the walls, 20 within 1 mm of eta = 1 and 20
// within 1 mm of eta = 0, walk at 0.05 m2/s for 2000 s (spread 14 m, so
// every tracer meets the walls many times) and all stay inside.
TEST_F(Engine, ClosedWallsKeepTheirTracersThroughARandomWalk)
{
    const int n = 40, steps = 2000;
    Model m;
    setUpModel(m, 201, 5, 1.0, 1.0, "integer maxTracerNumber 40\ninteger j_diff 1\nreal a_diff 0\nreal b_diff 0.05\n",
               flowSolution(0, 201, 5, 1.0, 0.0, 0.0), 1.0, 1, 0.0, 1.0);
    for (int k = 0; k < n / 2; ++k) {
        addPrimary(m, 0.5, 1.0 - 5e-5 * (k + 1));
        addPrimary(m, 0.5, 5e-5 * k);
    }
    double low = 1.0, high = 0.0;
    for (int s = 0; s < steps; ++s) {
        tracer::moveTracers(m, Group::Primary, 0, 0.0, 0, 1.0);
        ASSERT_EQ(m.primary.n, n) << "after " << s + 1 << " s";
        for (int k = 1; k <= n; ++k) {
            ASSERT_GE(m.primary.eta(k), 0.0);
            ASSERT_LT(m.primary.eta(k), 1.0);
            low = std::min(low, m.primary.eta(k));
            high = std::max(high, m.primary.eta(k));
        }
    }
    EXPECT_LT(low, 1e-3); // the walk did reach both walls
    EXPECT_GT(high, 0.999);
}

// The last eta in the grid against its definition, the largest eta in
// [0, 1] with trunc(eta / deta) + 1 < ny, found by bisection over the
// ordered doubles of [0, 1]: row counts from 2 to 10^6, each with the
// grid's own cell size (single-precision 1 / (ny - 1), which rounds low or
// high), its single-precision neighbours and a cell size drawn at random
// near it (the rows then end well inside or beyond eta = 1).
TEST_F(Engine, LastEtaInTheGridIsTheLargestWhoseRowLiesInTheGrid)
{
    const auto inside = [](double eta, double deta, int ny) { return static_cast<int>(eta / deta) + 1 < ny; };
    const auto bisected = [&](double deta, int ny) {
        std::uint64_t in = 0, out; // bit patterns: in the grid, not in it
        const double one = 1.0;
        std::memcpy(&out, &one, sizeof out);
        if (inside(1.0, deta, ny)) return 1.0;
        while (out - in > 1) {
            const std::uint64_t mid = in + (out - in) / 2;
            double eta;
            std::memcpy(&eta, &mid, sizeof eta);
            (inside(eta, deta, ny) ? in : out) = mid;
        }
        double eta;
        std::memcpy(&eta, &in, sizeof eta);
        return eta;
    };
    std::mt19937_64 draw(7);
    std::uniform_real_distribution<double> logRows(std::log(2.0), std::log(1e6)), spread(0.5, 2.0);
    std::vector<int> rows = {2, 3, 5, 9, 21, 51, 61, 101, 201, 1001, 65537};
    for (int k = 0; k < 2000; ++k) rows.push_back(static_cast<int>(std::exp(logRows(draw))));
    int low = 0, high = 0;
    for (int ny : rows) {
        const float own = 1.0f / static_cast<float>(ny - 1);
        if (static_cast<double>(own) * (ny - 1) < 1.0) ++low;
        if (static_cast<double>(own) * (ny - 1) > 1.0) ++high;
        const double random = static_cast<double>(static_cast<float>(spread(draw) / (ny - 1)));
        for (double deta : {static_cast<double>(own), static_cast<double>(std::nextafter(own, 0.0f)),
                            static_cast<double>(std::nextafter(own, 1.0f)), random}) {
            Model m;
            m.ny = ny;
            m.deta = deta;
            m.nx = ny; // the same search along xi
            m.dxi = deta;
            const double eta = tracer::etaLastInGrid(m);
            ASSERT_EQ(eta, bisected(deta, ny)) << ny << " " << deta;
            ASSERT_TRUE(inside(eta, deta, ny)) << ny << " " << deta;
            ASSERT_EQ(tracer::xiLastInGrid(m), eta) << ny << " " << deta;
        }
    }
    EXPECT_GT(low, 500);
    EXPECT_GT(high, 500);
}

// On 101 rows the cell size rounds low and the rows end short of eta = 1:
// a tracer carried onto eta = 1 stays at the end of the last row.
TEST_F(Engine, ATracerCarriedOntoTheTopWallStaysInTheLastRow)
{
    Model m;
    setUp(m, "integer maxTracerNumber 4\n", 0.0, 1.0, 11, 101);
    ASSERT_LT(m.deta * 100, 1.0);
    m.nodeVelEta.fill(0.01);
    addPrimary(m, 0.5, 0.99);
    tracer::moveTracers(m, Group::Primary, 0, 0.0, 0, 1.0);
    ASSERT_EQ(m.primary.n, 1);
    EXPECT_EQ(m.primary.eta(1), m.etaLastInGrid);
    EXPECT_GT(m.primary.eta(1), 1.0 - 3e-8);
    EXPECT_LT(static_cast<int>(m.primary.eta(1) / m.deta) + 1, 101);
}

// Markers walking next to the sides of square grids whose single-precision
// cell size rounds low (51, 101 and 201 nodes: the last grid line lies
// 2.2e-8 below 1), high (11, 61) or not at all (9). Per grid and per
// distance d from 1e-9 to 1e-3, ten markers of a kind start between d / 10
// and d from a side (trajectory tracers on a lattice from the side itself)
// and take 100 steps of spread d, so that they meet the side again and
// again: primary, wind-map and trajectory tracers at the closed sides
// eta = 0 and eta = 1, trajectory tracers and fish with periodic xi at the
// ends xi = 0 and xi = 1. Every marker in motion keeps a cell of the grid,
// and none that a side should keep is lost.
TEST_F(Engine, MarkersWalkingAlongTheSidesStayInTheGridOnEveryCellSize)
{
    const int n = 10, steps = 100;
    const std::string keys = "integer maxTracerNumber 10\ninteger j_diff 1\nreal a_diff 0\nreal b_diff 0\n"
                             "integer j_spread_tj 1\ninteger maxTracerNumber_tj 10\ninteger maxTrjTimes 1\n"
                             "integer j_winMap 1\ninteger n_wm 10\nreal wmStime 1\nreal wmCtime 1000\n"
                             "integer j_fish 1\ninteger j_rep_fish 1\ninteger j_fishLocation 1\n"
                             "real xi_1_fish 0.5\nreal xi_2_fish 0.5\nreal d_xi_fish 1\nreal eta_1_fish 0.5\n"
                             "real eta_2_fish 0.95\nreal d_eta_fish 0.05\nreal fishLength 1\n"
                             "real alphaCruise 5\ninteger icol_t 1\nreal hmin_fish 0.1\n";
    const auto inCell = [](const Model& m, double xi, double eta) {
        const int I = static_cast<int>(xi / m.dxi) + 1, J = static_cast<int>(eta / m.deta) + 1;
        return xi >= 0.0 && eta >= 0.0 && I < m.nx && J < m.ny;
    };
    const auto release = [](Model& m, double xi1, double xi2, double dxi, double eta1, double eta2, double deta) {
        m.xi_1_tj = xi1, m.xi_2_tj = xi2, m.d_trace_xi_tj = dxi;
        m.eta_1_tj = eta1, m.eta_2_tj = eta2, m.d_trace_eta_tj = deta;
        int released = 0;
        tracer::releaseTrajectories(m, 1.0, 0.0, released);
    };
    const auto label = [](int nodes, const char* side, double d) {
        std::ostringstream s;
        s << nodes << " nodes, " << side << ", d = " << d;
        return s.str();
    };
    int lastCellReached = 0; // steps that end on the last coordinate inside, on grids that round low
    for (int nodes : {9, 11, 61, 51, 101, 201}) {
        Model m;
        setUpModel(m, nodes, nodes, 1.0, 1.0, keys, flowSolution(0, nodes, nodes, 1.0, 0.0, 0.0), 1.0);
        const bool low = m.deta * (nodes - 1) < 1.0;
        tracer::releaseFish(m);
        ASSERT_EQ(m.nFish, n);
        for (double d : {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3}) {
            m.b_diff = 0.5 * (d / m.deta) * (d / m.deta); // steps of spread d in xi and eta
            const auto at = [&](bool high, int k) { return high ? 1.0 - d * k / n : d * k / n; };
            for (bool top : {true, false}) {
                const std::string where = label(nodes, top ? "eta = 1" : "eta = 0", d);
                m.primary.n = 0;
                tracer::startWindMap(m);
                for (int k = 1; k <= n; ++k) {
                    addPrimary(m, 0.5, std::min(at(top, k), m.etaLastInGrid));
                    m.xiWm(k) = 0.5;
                    m.etaWm(k) = std::min(at(top, k), m.etaLastInGrid);
                }
                if (top)
                    release(m, 0.5, 0.5, 1.0, 1.0 - d, 1.0, d / (n - 1));
                else
                    release(m, 0.5, 0.5, 1.0, 0.0, d, d / (n - 1));
                ASSERT_GE(m.nTrj, n - 1) << where;
                for (int s = 0; s < steps; ++s) {
                    tracer::moveTracers(m, Group::Primary, 0, 0.0, 0, 1.0);
                    tracer::stepWindMap(m, 1.0);
                    tracer::moveTrajectories(m, 0.0, 1.0);
                    ASSERT_EQ(m.primary.n, n) << where;
                    for (int k = 1; k <= n; ++k) {
                        ASSERT_TRUE(inCell(m, m.primary.xi(k), m.primary.eta(k))) << where;
                        ASSERT_TRUE(inCell(m, m.xiWm(k), m.etaWm(k))) << where;
                        if (low && m.etaWm(k) == m.etaLastInGrid) ++lastCellReached;
                    }
                    for (int e = 1; e <= m.nTrj; ++e) {
                        ASSERT_EQ(m.aliveTrj(e), 1) << where;
                        ASSERT_TRUE(inCell(m, m.xiTrj(e), m.etaTrj(e))) << where;
                        if (low && m.etaTrj(e) == m.etaLastInGrid) ++lastCellReached;
                    }
                }
                // Every step took a sample: no wind-map trace was started anew.
                for (int k = 1; k <= n; ++k) EXPECT_EQ(m.wmLastSample(k), m.wmFirstSample(k) + steps) << where;
            }
            for (bool end : {true, false}) {
                const std::string where = label(nodes, end ? "xi = 1" : "xi = 0", d);
                for (int p = 1; p <= n; ++p) {
                    m.fishXi(p) = std::min(at(end, p), m.xiLastInGrid);
                    m.fishEta(p) = 0.5;
                }
                if (end)
                    release(m, 1.0 - d, 1.0, d / (n - 1), 0.5, 0.5, 1.0);
                else
                    release(m, 0.0, d, d / (n - 1), 0.5, 0.5, 1.0);
                ASSERT_GE(m.nTrj, n - 1) << where;
                for (int s = 0; s < steps; ++s) {
                    tracer::stepFish(m, 1.0, 1);
                    tracer::moveTrajectories(m, 0.0, 1.0);
                    for (int p = 1; p <= n; ++p) {
                        ASSERT_EQ(m.fishState(p), 1) << where;
                        ASSERT_TRUE(inCell(m, m.fishXi(p), m.fishEta(p))) << where;
                        if (low && m.fishXi(p) == m.xiLastInGrid) ++lastCellReached;
                    }
                    // An open end stops a trajectory tracer that steps beyond it.
                    for (int e = 1; e <= m.nTrj; ++e) {
                        if (m.aliveTrj(e) == 1) {
                            ASSERT_TRUE(inCell(m, m.xiTrj(e), m.etaTrj(e))) << where;
                            if (low && m.xiTrj(e) == m.xiLastInGrid) ++lastCellReached;
                        } else {
                            ASSERT_EQ(m.xiTrj(e), end ? 1.0 : 0.0) << where;
                        }
                    }
                }
            }
        }
        removeFiles();
    }
    EXPECT_GT(lastCellReached, 100); // the walks did end where the rows run out
}

// Trajectory lattices from 0 to 1 in steps of 1 / k (k = 1 .. 40) and of
// 0.1 .. 0.01, along eta and along xi, on grids whose cell size is exact
// (9 nodes), rounds high (11) or low (51, 101). Their sums end on 1, a
// little below it or a little past it (0.05: 1.0000000000000002); every
// tracer starts within 3e-8 of its lattice point in a cell of the grid,
// and the walk goes on from there.
TEST_F(Engine, TrajectoryLatticesAcrossTheGridStartInItsCells)
{
    const std::string keys = "integer j_diff 1\ninteger j_spread_tj 1\ninteger maxTracerNumber_tj 110\n"
                             "integer maxTrjTimes 1\n";
    std::vector<double> widths = {0.1, 0.05, 0.04, 0.025, 0.02, 0.01};
    for (int k = 1; k <= 40; ++k) widths.push_back(1.0 / k);
    int lastCellStarts = 0;
    for (int nodes : {9, 11, 51, 101}) {
        Model m;
        setUpModel(m, nodes, nodes, 1.0, 1.0, keys, flowSolution(0, nodes, nodes, 1.0, 0.0, 0.0), 1.0);
        m.b_diff = 0.5 * (1e-6 / m.deta) * (1e-6 / m.deta); // steps of spread 1e-6
        for (double w : widths) {
            for (bool alongEta : {true, false}) {
                std::ostringstream where;
                where << nodes << " nodes, " << (alongEta ? "eta" : "xi") << " from 0 to 1 by " << w;
                m.xi_1_tj = m.xi_2_tj = m.eta_1_tj = m.eta_2_tj = 0.5;
                m.d_trace_xi_tj = m.d_trace_eta_tj = 1.0;
                (alongEta ? m.eta_1_tj : m.xi_1_tj) = 0.0;
                (alongEta ? m.eta_2_tj : m.xi_2_tj) = 1.0;
                (alongEta ? m.d_trace_eta_tj : m.d_trace_xi_tj) = w;
                int released = 0;
                tracer::releaseTrajectories(m, 1.0, 0.0, released);
                ASSERT_GE(m.nTrj, static_cast<int>(1.0 / w + 0.5)) << where.str();
                double point = 0.0;
                for (int e = 1; e <= m.nTrj; ++e, point += w) {
                    const double start = alongEta ? m.etaTrj(e) : m.xiTrj(e);
                    EXPECT_NEAR(start, point, 3e-8) << where.str() << ", point " << e;
                    if (start == (alongEta ? m.etaLastInGrid : m.xiLastInGrid) && start < 1.0) ++lastCellStarts;
                }
                for (int s = 0; s < 20; ++s) {
                    tracer::moveTrajectories(m, 0.0, 1.0);
                    for (int e = 1; e <= m.nTrj; ++e) {
                        if (alongEta) {
                            ASSERT_EQ(m.aliveTrj(e), 1) << where.str(); // the closed sides keep them
                        }
                        if (m.aliveTrj(e) != 1) continue;
                        ASSERT_LT(static_cast<int>(m.xiTrj(e) / m.dxi) + 1, m.nx) << where.str();
                        ASSERT_LT(static_cast<int>(m.etaTrj(e) / m.deta) + 1, m.ny) << where.str();
                    }
                }
            }
        }
        removeFiles();
    }
    EXPECT_GT(lastCellStarts, 40); // lattices that end on a side without a cell
}

// Open sides let a tracer out, closed walls turn it back: per sub-step the
// flow carries it by (dxi, deta) from (xi, eta).
TEST_F(Engine, TracersLeaveThroughOpenSidesOnly)
{
    struct Row {
        const char* side;
        double xi, eta, dxi, deta;
        int survivors;
        double etaAfter;
    };
    for (const Row& r :
         {Row{"xi = 0", 0.01, 0.5, -0.02, 0.0, 0, 0.0}, Row{"xi = 1", 0.99, 0.5, 0.02, 0.0, 0, 0.0},
          Row{"eta = 1", 0.5, 0.9, 0.0, 0.3, 1, 0.8}, Row{"eta = 0", 0.5, 0.1, 0.0, -0.3, 1, 0.2},
          Row{"on eta = 1", 0.5, 0.9995, 0.0, 0.0, 1, 0.9995}, Row{"on eta = 0", 0.5, 0.0, 0.0, 0.0, 1, 0.0},
          // 2.5 turns at eta = 1 to -0.5, then at eta = 0 to 0.5; 3.5 ends at
          // 1.5 after both turns and is held on the wall eta = 1.
          Row{"across twice", 0.5, 0.5, 0.0, 2.0, 1, 0.5}, Row{"past both walls", 0.5, 0.5, 0.0, 3.0, 1, 1.0}}) {
        Model m;
        setUp(m, "integer maxTracerNumber 4\n", 0.0);
        m.nodeVelXi.fill(r.dxi);
        m.nodeVelEta.fill(r.deta);
        addPrimary(m, r.xi, r.eta);
        tracer::moveTracers(m, Group::Primary, 0, 0.0, 0, 1.0);
        ASSERT_EQ(m.primary.n, r.survivors) << r.side;
        if (r.survivors) {
            EXPECT_NEAR(m.primary.eta(1), r.etaAfter, 1e-12) << r.side;
        }
        removeFiles();
    }
}

TEST_F(Engine, ShallowTracersStayWithJTreatOrAreRemoved)
{
    for (int j_treat : {0, 1}) {
        Model m;
        setUp(m, "integer maxTracerNumber 4\n", 1.0);
        addPrimary(m, 0.5, 0.5);
        tracer::UniformSource replay;
        tracer::moveTracers(m, Group::Primary, 0, 1.0, j_treat, 1.0); // depth 1 is not above 1
        EXPECT_EQ(m.primary.n, j_treat);
        if (j_treat) {
            EXPECT_EQ(m.primary.xi(1), 0.5);
        }
        EXPECT_EQ(m.random.next(), replay.next()); // no draws
        removeFiles();
    }
}

TEST_F(Engine, RandomWalkVarianceGrowsAsTwoDt)
{
    const double D = 0.5, ddt = 1.0;
    const int steps = 50, n = 20000;
    Model m;
    setUpModel(m, 101, 101, 1.0, 1.0,
               "integer maxTracerNumber 20000\ninteger j_diff 1\nreal a_diff 7\nreal b_diff " + std::to_string(D) +
                   "\n",
               flowSolution(0, 101, 101, 1.0, 0.0, 0.0), ddt, 1, 0.0, 1.0);
    for (int k = 0; k < n; ++k) addPrimary(m, 0.5, 0.5);
    for (int s = 0; s < steps; ++s) tracer::moveTracers(m, Group::Primary, 0, 0.0, 0, ddt);
    ASSERT_EQ(m.primary.n, n);
    double sum = 0.0, sum2 = 0.0;
    for (int k = 1; k <= n; ++k) {
        double x, y;
        tracer::xiEtaToXY(m, m.primary.xi(k), m.primary.eta(k), x, y);
        sum += x;
        sum2 += x * x;
    }
    const double x0 = 0.5 / m.dxi, mean = sum / n, var = sum2 / n - mean * mean;
    const double expected = 2.0 * D * steps * ddt;
    EXPECT_NEAR(var, expected, 0.05 * expected);
    EXPECT_NEAR(mean, x0, 3.0 * std::sqrt(expected / n));
}

TEST_F(Engine, OccupancyKeepsTheOldestTracersOfAFullCell)
{
    Model m;
    setUp(m, "integer maxTracerNumber 20\ninteger maxNumberInCell 2\n", 0.0);
    for (int k = 0; k < 5; ++k) addPrimary(m, 0.25, 0.3, 1.0, k + 1);
    addPrimary(m, 0.75, 0.6, 1.0, 10);
    addPrimary(m, -0.1, 0.6, 1.0, 11); // outside every cell
    listCells(m);
    ASSERT_EQ(m.primary.n, 3);
    EXPECT_EQ(m.primary.generation(1), 1);
    EXPECT_EQ(m.primary.generation(2), 2);
    EXPECT_EQ(m.primary.generation(3), 10);
    double sum = 0.0;
    for (double v : m.primary.numberInCell) sum += v;
    EXPECT_EQ(sum, m.primary.n);
    EXPECT_EQ(m.primary.cellListCount(3, 2), 2);
    EXPECT_EQ(m.primary.cellListCount(8, 3), 1);
    EXPECT_EQ(m.primary.cellTracers(9, 4, 1), 3);
}

TEST_F(Engine, SplitsKeepTheCellWeightUpToTheGenerationLimit)
{
    Model m;
    setUp(m,
          "integer maxTracerNumber 20\ninteger maxNumberInCell 5\ninteger j_add 1\ninteger j_space 1\n"
          "integer max_generation 3\n",
          0.0);
    addPrimary(m, 0.33, 0.41);
    const double weights[] = {0.5, 0.25, 0.25};
    const int generations[] = {2, 3, 3};
    const int counts[] = {2, 4, 4};
    int counter = 0;
    for (int block = 0; block < 3; ++block) {
        listCells(m);
        // Each tracer alone in its cell for the split: spread them out.
        tracer::cloneTracers(m, Group::Primary, 0.0, counter);
        tracer::packTracers(m, Group::Primary);
        ASSERT_EQ(m.primary.n, counts[block]) << block;
        double total = 0.0;
        for (int k = 1; k <= m.primary.n; ++k) {
            EXPECT_EQ(m.primary.weight(k), weights[block]);
            EXPECT_EQ(m.primary.generation(k), generations[block]);
            total += m.primary.weight(k);
            // Move the clones apart so that each is alone in its cell.
            m.primary.xi(k) = 0.05 + 0.1 * (k - 1);
        }
        EXPECT_EQ(total, 1.0);
    }
}

TEST_F(Engine, SeedingFillsEveryReducFacThEmptyCellAtItsCentre)
{
    Model m;
    setUp(m,
          "integer maxTracerNumber 100\ninteger maxNumberInCell 5\ninteger j_add 1\ninteger j_space 0\n"
          "integer reduc_fac 3\n",
          0.0);
    int counter = 1;
    listCells(m);
    tracer::cloneTracers(m, Group::Primary, 0.0, counter);
    // 40 empty cells from the count 1: cells 2, 5, ..., 38 get a tracer,
    // and the count goes on from 2 in the next block.
    ASSERT_EQ(m.primary.n, 13);
    EXPECT_EQ(counter, 2);
    // Cell (1, 2) is the second visited (j runs inside).
    EXPECT_EQ(m.primary.xi(1), m.dxi * 1.0 * 0.5);
    EXPECT_EQ(m.primary.eta(1), 3.0 * m.deta * 0.5);
    EXPECT_EQ(m.primary.weight(1), 1.0);
    EXPECT_EQ(m.primary.generation(1), 1);
}

TEST_F(Engine, ColligationBindsTheCellIntoOneTracer)
{
    Model m;
    const std::string all = cellAttribute("colligation_cell", 11, 5, [](int i, int j) { return i == 3 ? 1 : 0; });
    setUpModel(m, 11, 5, 1.0, 1.0,
               all + "integer maxTracerNumber 20\ninteger maxNumberInCell 5\ninteger j_colligation 1\n"
                     "integer nColligation 3\n",
               flowSolution(0, 11, 5, 1.0, 0.0, 0.0), 1.0, 1, 0.0, 1.0);
    addPrimary(m, 0.01, 0.1); // another cell, stays
    addPrimary(m, 0.25, 0.3, 1.0, 2, 0);
    addPrimary(m, 0.26, 0.3, 0.5, 1, 1);
    addPrimary(m, 0.27, 0.3, 0.5, 3, 0);
    addPrimary(m, 0.25, 0.6, 1.0, -2); // two in a colligation cell: not merged
    addPrimary(m, 0.25, 0.6, 1.0, 1);
    listCells(m);
    tracer::countCellTracers(m, Group::Primary);
    tracer::colligateTracers(m, Group::Primary);
    tracer::packTracers(m, Group::Primary);
    ASSERT_EQ(m.primary.n, 4);
    EXPECT_EQ(m.primary.xi(2), 0.25);
    EXPECT_EQ(m.primary.weight(2), 2.0);
    EXPECT_EQ(m.primary.generation(2), -1);
    EXPECT_EQ(m.primary.moving(2), 1);
    EXPECT_EQ(m.primary.generation(3), -2);
    EXPECT_EQ(m.primary.cellWeightedNumber(3, 2), 2.0);
    EXPECT_EQ(m.primary.numberInCell(4, 3), 1.0);
}

// The column xi = 0.95 is an obstacle; (0.5, 1) lies on the closed wall
// eta = 1, where the grid's 4 rows end exactly: it takes the last row.
TEST_F(Engine, SupplyKeepsAPointOnTheClosedWallAndNeedsSlotsOnlyForAcceptedPoints)
{
    Model m;
    const std::string obstacle = cellAttribute("Obstacle", 11, 5, [](int i, int) { return i == 10 ? 1 : 0; });
    setUpModel(m, 11, 5, 1.0, 1.0,
               obstacle + "integer j_spread 1\ninteger maxTracerNumber 2\ninteger maxNumberInCell 5\n"
                          "real xi_1 0.5\nreal xi_2 1\nreal d_trace_xi 0.45\nreal eta_1 0.5\nreal eta_2 1\n"
                          "real d_trace_eta 0.5\n",
               flowSolution(0, 11, 5, 1.0, 0.0, 0.0), 1.0, 1, 0.0, 1.0);
    // Points (0.5, 0.5), (0.5, 1), (0.95, 0.5) and (0.95, 1): two accepted
    // into the two slots, no stop.
    tracer::supplyTracers(m, Group::Primary, 0.0, 0);
    ASSERT_EQ(m.primary.n, 2);
    EXPECT_EQ(m.primary.xi(1), 0.5);
    EXPECT_EQ(m.primary.eta(1), 0.5);
    EXPECT_EQ(m.primary.xi(2), 0.5);
    EXPECT_EQ(static_cast<int>(m.primary.eta(2) / 0.25) + 1, 4);
    EXPECT_GT(m.primary.eta(2), 1.0 - 1e-15);
    // A second supply: its first accepted point finds no slot.
    EXPECT_EXIT(tracer::supplyTracers(m, Group::Primary, 0.0, 0), ::testing::ExitedWithCode(2), "");
}

// Lattice points next to the sides of one axis, at distances d from each
// side; every one is supplied into a cell of the grid, at most the gap
// between the last grid line and 1 from where the lattice puts it.
struct SidePoints {
    int nodes;      // along the axis
    double spacing; // the grid's cell size along it
    bool alongEta;
};

// Supplies the points d and 1 - d along the axis (the other coordinate
// 0.5), each as a lattice of one point, and checks the tracers they add.
void supplyNextToTheSides(Model& m, const SidePoints& s, double d, const std::string& where)
{
    // The gap, and where the lines end on 1 the step of one double below it.
    const double gap = std::max(0.0, 1.0 - (s.nodes - 1) * s.spacing) + (1.0 - std::nextafter(1.0, 0.0));
    for (double point : {d, 1.0 - d}) {
        // One point: the next lies a whole step beyond the last.
        double* along[3] = {&m.primary.xi_1, &m.primary.xi_2, &m.primary.d_trace_xi};
        double* other[3] = {&m.primary.eta_1, &m.primary.eta_2, &m.primary.d_trace_eta};
        if (s.alongEta) std::swap(along, other);
        *along[0] = point, *along[1] = point + 0.5, *along[2] = 1.0;
        *other[0] = 0.5, *other[1] = 0.5, *other[2] = 1.0;
        const int k = m.primary.n + 1;
        tracer::supplyTracers(m, Group::Primary, 0.0, 0);
        ASSERT_EQ(m.primary.n, k) << where << ", point " << point;
        const double v = s.alongEta ? m.primary.eta(k) : m.primary.xi(k);
        ASSERT_EQ(s.alongEta ? m.primary.xi(k) : m.primary.eta(k), 0.5) << where;
        ASSERT_GE(v, 0.0) << where;
        ASSERT_LT(static_cast<int>(v / s.spacing) + 1, s.nodes) << where << ", point " << point << " at " << v;
        ASSERT_LE(v, point) << where;
        ASSERT_LE(point - v, gap) << where << ", point " << point << " at " << v;
    }
}

struct WallGrid {
    const char* name;
    int nodes;
    bool alongEta;
};

void PrintTo(const WallGrid& g, std::ostream* os) { *os << g.name; }

class SupplyNextToTheSides : public ModelFilesTest, public ::testing::WithParamInterface<WallGrid> {};

// Grids of 1-m cells, 4 cells across the other axis, whose single-precision
// cell size rounds low (the grid lines end 2.2e-8 short of 1): lattice
// points 1e-9 to 2e-5 m from each side are all supplied into a cell, the
// block's cell lists hold every one, and next to the closed walls eta = 0
// and eta = 1 they walk on in the grid with steps of their own distance.
TEST_P(SupplyNextToTheSides, EveryPointIsSuppliedIntoACell)
{
    const WallGrid& g = GetParam();
    const int ni = g.alongEta ? 5 : g.nodes, nj = g.alongEta ? g.nodes : 5;
    const std::vector<double> metres = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 2e-5};
    Model m;
    setUpModel(m, ni, nj, 1.0, 1.0,
               "integer j_spread 1\ninteger maxTracerNumber 12\ninteger maxNumberInCell 20\n"
               "integer j_diff 1\nreal a_diff 0\nreal b_diff 0\n",
               flowSolution(0, ni, nj, 1.0, 0.0, 0.0), 1.0);
    const SidePoints s{g.nodes, g.alongEta ? m.deta : m.dxi, g.alongEta};
    ASSERT_EQ(s.spacing, static_cast<double>(1.0f / static_cast<float>(g.nodes - 1)));
    ASSERT_LT((g.nodes - 1) * s.spacing, 1.0);
    for (double d : metres) {
        std::ostringstream where;
        where << d << " m from the sides";
        supplyNextToTheSides(m, s, d / (g.nodes - 1), where.str());
        if (HasFatalFailure()) return;
    }
    tracer::limitCellOccupancy(m, Group::Primary);
    tracer::rebuildCellLists(m, Group::Primary);
    ASSERT_EQ(m.primary.n, 12);
    double listed = 0.0;
    for (double v : m.primary.numberInCell) listed += v;
    EXPECT_EQ(listed, 12.0);
    if (!g.alongEta) return; // the open ends let them out at their first step
    for (double d : metres) {
        m.b_diff = 0.5 * d * d; // steps of d in metres
        for (int step = 0; step < 100; ++step) {
            tracer::moveTracers(m, Group::Primary, 0, 0.0, 0, 1.0);
            ASSERT_EQ(m.primary.n, 12) << "steps of " << d << " m";
            for (int k = 1; k <= 12; ++k) {
                ASSERT_GE(m.primary.eta(k), 0.0);
                ASSERT_LT(static_cast<int>(m.primary.eta(k) / m.deta) + 1, g.nodes) << "steps of " << d << " m";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, SupplyNextToTheSides,
                         ::testing::Values(WallGrid{"Eta101Rows", 101, true}, WallGrid{"Eta401Rows", 401, true},
                                           WallGrid{"Xi101Columns", 101, false}, WallGrid{"Xi401Columns", 401, false}),
                         [](const ::testing::TestParamInfo<WallGrid>& p) { return std::string(p.param.name); });

// Row counts from 2 to 401 and a seeded draw up to 10^5, each along eta and
// along xi of a grid one cell wide, with its single-precision cell size
// (rounding low, high or not at all): points 0 to 1e-3 from each side,
// and on it, are supplied into a cell.
TEST(SupplyAcrossRowCounts, EveryPointNextToASideIsSuppliedIntoACell)
{
    std::vector<int> rows;
    for (int n = 2; n <= 401; ++n) rows.push_back(n);
    std::mt19937_64 draw(11);
    std::uniform_real_distribution<double> logRows(std::log(402.0), std::log(1e5));
    for (int k = 0; k < 200; ++k) rows.push_back(static_cast<int>(std::exp(logRows(draw))));
    int low = 0, high = 0;
    for (int nodes : rows) {
        const double spacing = static_cast<double>(1.0f / static_cast<float>(nodes - 1));
        if (spacing * (nodes - 1) < 1.0) ++low;
        if (spacing * (nodes - 1) > 1.0) ++high;
        for (bool alongEta : {true, false}) {
            // The state the grid read and the start-up leave: no obstacle,
            // water 1 m deep.
            Model m;
            m.nx = alongEta ? 2 : nodes;
            m.ny = alongEta ? nodes : 2;
            m.dxi = static_cast<double>(1.0f / static_cast<float>(m.nx - 1));
            m.deta = static_cast<double>(1.0f / static_cast<float>(m.ny - 1));
            m.xiLastInGrid = tracer::xiLastInGrid(m);
            m.etaLastInGrid = tracer::etaLastInGrid(m);
            m.Obstacle.allocate(m.nx - 1, m.ny - 1);
            m.nodeDepth.allocate(m.nx, m.ny);
            m.nodeDepth.fill(1.0);
            m.primary.cellListCount.allocate(m.nx - 1, m.ny - 1);
            m.primary.maxTracerNumber = 10;
            m.primary.maxNumberInCell = 10;
            for (auto* a : {&m.primary.xi, &m.primary.eta, &m.primary.weight}) a->allocate(10);
            for (auto* a : {&m.primary.moving, &m.primary.alive, &m.primary.generation}) a->allocate(10);
            const SidePoints s{nodes, spacing, alongEta};
            for (double d : {0.0, 1e-15, 1e-9, 1e-6, 1e-3}) {
                std::ostringstream where;
                where << nodes << (alongEta ? " rows" : " columns") << ", d = " << d;
                supplyNextToTheSides(m, s, d, where.str());
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
    EXPECT_GT(low, 150);
    EXPECT_GT(high, 150);
}

TEST_F(Engine, CellToNodeAveragesTheCellsAroundANode)
{
    const int nx = 4, ny = 3;
    solver::FArray2<double> work(nx, ny), node(nx, ny), cell(nx - 1, ny - 1);
    for (int j = 2; j <= ny; ++j)
        for (int i = 2; i <= nx; ++i) work(i, j) = 1.0;
    tracer::CELL_TO_NODE(nx, ny, work, node);
    for (double v : node) EXPECT_EQ(v, 1.0);
    work.fill(0.0);
    work(1, 1) = 99.0; // row and column 1 carry no cell
    work(2, 2) = 4.0;
    tracer::CELL_TO_NODE(nx, ny, work, node);
    EXPECT_EQ(node(1, 1), 4.0);
    EXPECT_EQ(node(2, 1), 2.0);
    EXPECT_EQ(node(1, 2), 2.0);
    EXPECT_EQ(node(2, 2), 1.0);
    EXPECT_EQ(node(3, 3), 0.0);
    tracer::INNER_CELLS(nx, ny, work, cell);
    EXPECT_EQ(cell(1, 1), 4.0);
    EXPECT_EQ(cell(3, 2), 0.0);
}

TEST_F(Engine, FishOutlineOfAUnitFish)
{
    solver::FArray1<double> x(43), y(43);
    tracer::FISH_OUTLINE(0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 20, x, y);
    EXPECT_NEAR(x(21), 0.45, 1e-7);
    EXPECT_NEAR(y(21), 0.0, 1e-7);
    EXPECT_NEAR(x(22), 0.45, 1e-7);
    EXPECT_NEAR(y(22), 0.0, 1e-7);
    EXPECT_EQ(x(43), x(1));
    EXPECT_EQ(y(43), y(1));
    EXPECT_NEAR(x(1), -0.675, 1e-7);
    // Half-width: half the distance of the two sides at one axis position,
    // largest (0.09) at the fish position, point 13 and its mirror 30.
    double widest = 0.0;
    int at = 0;
    for (int p = 0; p <= 20; ++p) {
        EXPECT_NEAR(x(p + 1), x(42 - p), 1e-12);
        const double half = (y(42 - p) - y(p + 1)) / 2.0;
        if (half > widest) {
            widest = half;
            at = p + 1;
        }
    }
    EXPECT_NEAR(widest, 0.09, 1e-7);
    EXPECT_EQ(at, 13);
    EXPECT_NEAR(x(13), 0.0, 1e-7);
    // A fish of no length is a point, not NaN.
    tracer::FISH_OUTLINE(3.0, 4.0, 1.0, 0.0, 0.0, 0.0, 20, x, y);
    for (int k = 1; k <= 43; ++k) EXPECT_EQ(x(k), 3.0);
}

// Fish on a lattice in a uniform flow U slower than their speed, without
// diffusion: over whole cycles they move upstream at the mean swimming
// speed less U.
TEST_F(Engine, FishSwimUpstreamAtTheirMeanSpeed)
{
    const double U = 0.2, w = 1.0, tRatio = 0.25, vRatio = 2.0, ddt = 0.05;
    // Body length 1 and alphaCruise 5: a cycle of 5 s, 100 sub-steps.
    Model m;
    setUpModel(m, 201, 5, 1.0, 1.0,
               "integer j_fish 1\ninteger j_fishLocation 1\nreal xi_1_fish 0.8\nreal xi_2_fish 0.9\n"
               "real d_xi_fish 0.05\nreal eta_1_fish 0.5\nreal eta_2_fish 0.5\nreal d_eta_fish 1\n"
               "real vel_fish 1\nreal fishLength 1\nreal alphaCruise 5\nreal tRatio 0.25\nreal vRatio 2\n"
               "integer j_fishJump 1\nreal hmin_fish 0.1\nreal try_height 1\n"
               "integer j_fishCount 1\ninteger isc_Count 150\n",
               flowSolution(0, 201, 5, 1.0, U, 0.0), ddt, 1, U, 1.0);
    tracer::releaseFish(m);
    ASSERT_EQ(m.nFish, 3);
    std::vector<double> start;
    for (int p = 1; p <= m.nFish; ++p) start.push_back(m.fishXi(p));
    const int cycles = 6, steps = cycles * 100;
    for (int s = 0; s < steps; ++s) tracer::stepFish(m, ddt, 1);
    const double mean = (1.0 - tRatio) * w + tRatio * w * vRatio - U;
    int crossed = 0;
    const double line = (150 - 1) * m.dxi;
    for (int p = 1; p <= m.nFish; ++p) {
        ASSERT_EQ(m.fishState(p), 1);
        const double distance = (start[p - 1] - m.fishXi(p)) / m.dxi; // x, cells of 1
        EXPECT_NEAR(distance / (steps * ddt), mean, 0.01 * mean);
        if (start[p - 1] > line && m.fishXi(p) < line) ++crossed;
    }
    EXPECT_GT(crossed, 0);
    EXPECT_EQ(m.fishPassCount, crossed);
}

// Keys and grids the engine cannot work with stop the run with a message.
TEST_F(Engine, UnusableFishAndWindMapSetUpsStopTheRun)
{
    const std::string fish = "integer j_fish 1\ninteger fishNumber 3\nreal fishLength 1\nreal alphaCruise 2\n";
    struct Row {
        const char* name;
        std::string keys;
        bool windMap;
    };
    const std::string allObstacles = cellAttribute("Obstacle", 11, 5, [](int, int) { return 1; });
    for (const Row& r :
         {Row{"icol_t", fish, false}, Row{"cycle", fish + "integer icol_t 2\nreal alphaCruise 0\n", false},
          Row{"section", fish + "integer icol_t 2\ninteger j_fishCount 1\ninteger isc_Count 11\n", false},
          Row{"obstacles", allObstacles + "integer n_wm 2\nreal wmStime 1\nreal wmCtime 2\n", true}}) {
        Model m;
        setUpModel(m, 11, 5, 1.0, 1.0, r.keys, flowSolution(0, 11, 5, 1.0, 0.0, 0.0), 1.0, 1, 0.0, 1.0);
        if (r.windMap) {
            EXPECT_EXIT(tracer::startWindMap(m), ::testing::ExitedWithCode(2), "") << r.name;
        } else {
            EXPECT_EXIT(tracer::releaseFish(m), ::testing::ExitedWithCode(2), "") << r.name;
        }
        removeFiles();
    }
}

TEST_F(Engine, WindMapTracesRestartWhenFull)
{
    Model m;
    setUpModel(m, 11, 5, 1.0, 1.0, "integer j_winMap 1\ninteger n_wm 3\nreal wmStime 1\nreal wmCtime 3\n",
               flowSolution(0, 11, 5, 1.0, 0.0, 0.0), 1.0, 1, 0.0, 1.0);
    tracer::startWindMap(m);
    // Staggered starts: tracer p begins its first trace at sample p mod 3.
    EXPECT_EQ(m.wmFirstSample(1), 1);
    EXPECT_EQ(m.wmFirstSample(2), 2);
    EXPECT_EQ(m.wmFirstSample(3), 3);
    tracer::stepWindMap(m, 1.0); // still water: every step is a sample
    EXPECT_EQ(m.wmLastSample(1), 2);
    EXPECT_EQ(m.wmLastSample(2), 3);
    EXPECT_EQ(m.wmFirstSample(3), 1); // full: restarted at a new point
    EXPECT_EQ(m.wmLastSample(3), 1);
    EXPECT_EQ(m.xiWmPath(3, 1), m.xiWm(3));
    EXPECT_EQ(m.wmStepCount, 2);
}

} // namespace
