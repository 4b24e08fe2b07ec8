#include "layerflow/core/Conditions.h"
#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/Fixtures.h"

#include <solver/TextFile.h>

#include <layerflow/mesh/SectionGeometry.h>

#include <algorithm>
#include <cmath>

using namespace layerflow;
using namespace lftest;

namespace {

// Line parameters of a chain of lines given by their ends.
struct Lines {
    int n = 0;
    SectionReals X1, Y1, X2, Y2, SLOPE, ICPT, XMID, YMID, XC, YC, D1X, D2X, D1Y, D2Y, R1, R2, GAP, ANGLE;

    explicit Lines(const std::vector<std::array<double, 4>>& ends)
    {
        n = static_cast<int>(ends.size());
        for (auto* a : {&X1, &Y1, &X2, &Y2, &SLOPE, &ICPT, &XMID, &YMID, &XC, &YC, &D1X, &D2X, &D1Y, &D2Y, &R1, &R2,
                        &GAP, &ANGLE})
            a->allocate(n);
        for (int i = 1; i <= n; ++i) {
            X1(i) = ends[i - 1][0], Y1(i) = ends[i - 1][1], X2(i) = ends[i - 1][2], Y2(i) = ends[i - 1][3];
        }
        SECTION_LINE_PARAMS(n, n, X1, Y1, X2, Y2, SLOPE, ICPT, XMID, YMID, XC, YC, D1X, D2X, D1Y, D2Y, R1, R2, GAP,
                            ANGLE);
    }

    // Offsets of the given points, all listed in interval 1.
    std::vector<double> offsets(const std::vector<std::pair<double, double>>& pts)
    {
        const int np = static_cast<int>(pts.size());
        SectionReals X(np), Y(np);
        SectionInts NN(n);
        IntervalNodes NODES(n, np);
        IntervalValues OFF(n, np);
        for (int p = 1; p <= np; ++p) {
            X(p) = pts[p - 1].first, Y(p) = pts[p - 1].second;
            NODES(1, p) = p;
        }
        NN(1) = np;
        SECTION_NODE_ANGLES(np, n, n, SLOPE, ICPT, XMID, YMID, XC, YC, D1X, D1Y, R1, NN, NODES, OFF, X, Y);
        std::vector<double> r;
        for (int p = 1; p <= np; ++p) r.push_back(OFF(1, p));
        return r;
    }
};

struct PairCase {
    const char* name;
    std::array<double, 4> a, b;
    bool parallel;
    double xc, yc, angle, gap;
};

} // namespace

TEST(SectionLineParams, PairsOfLines)
{
    const double deg = kPi / 180.0;
    const PairCase cases[] = {
        // Vertical lines: both slopes 9.9E7, parallel; the gap is the midpoint distance.
        {"two vertical", {0, 0, 0, 10}, {4, 0, 4, 10}, true, 0, 0, 0, 4},
        // Slopes 1.0 and 1.0005 differ by less than 0.001.
        {"slopes 1 and 1.0005", {0, 0, 10, 10}, {0, 5, 10, 15.005}, true, 0, 0, 0, std::hypot(0.025, 2.4750)},
        // Slopes 1.0 and 1.002 cross at about 0.057 degrees: parallel by the cosine limit.
        {"slopes 1 and 1.002",
         {0, 0, 10, 10},
         {0, 5, 10, 15.02},
         true,
         0,
         0,
         0,
         std::hypot(0.1 / 2, 5 - 0.1 / 2 + 0.05)},
        // A vertical line at x = 5 and a horizontal one at y = 2 cross at (5, 2).
        {"vertical and horizontal", {5, 10, 5, 20}, {10, 2, 20, 2}, false, 5, 2, kPi / 2, 0},
        // A line steeper than 9.0E6 counts as vertical: its x is the crossing x.
        {"nearly vertical and horizontal", {5, 10, 5 + 1e-9, 20}, {10, 2, 20, 2}, false, 5, 2, kPi / 2, 0},
        // Lines from one common first end (a fan): the angle between them, not NaN.
        {"fan from a common end",
         {0, 0, 50, 0},
         {0, 0, 50 * std::cos(20 * deg), 50 * std::sin(20 * deg)},
         false,
         0,
         0,
         20 * deg,
         0},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        Lines l({c.a, c.b});
        EXPECT_EQ(l.GAP(1), 0.0);
        ASSERT_TRUE(std::isfinite(l.ANGLE(1)));
        ASSERT_TRUE(std::isfinite(l.GAP(2)));
        if (c.parallel) {
            EXPECT_EQ(l.XC(1), kSectionMark);
            EXPECT_EQ(l.YC(1), kSectionMark);
            EXPECT_EQ(l.ANGLE(1), 0.0);
            const double mid = std::hypot(l.XMID(2) - l.XMID(1), l.YMID(2) - l.YMID(1));
            EXPECT_DOUBLE_EQ(l.GAP(2), mid);
        } else {
            EXPECT_NEAR(l.XC(1), c.xc, 1e-12);
            EXPECT_NEAR(l.YC(1), c.yc, 1e-12);
            EXPECT_NEAR(l.ANGLE(1), c.angle, 1e-12);
            const double mx = (c.a[0] + c.a[2] + c.b[0] + c.b[2]) / 4, my = (c.a[1] + c.a[3] + c.b[1] + c.b[3]) / 4;
            EXPECT_NEAR(l.GAP(2), l.ANGLE(1) * std::hypot(mx - l.XC(1), my - l.YC(1)), 1e-9);
        }
    }
}

TEST(SectionLineParams, ThreeLinesGiveTwoIntervalsAndThreeGaps)
{
    Lines l({{0, 0, 0, 10}, {5, 0, 5, 10}, {15, 0, 15, 10}});
    EXPECT_EQ(l.GAP(1), 0.0);
    EXPECT_DOUBLE_EQ(l.GAP(2), 5.0);
    EXPECT_DOUBLE_EQ(l.GAP(3), 10.0);
    EXPECT_EQ(l.SLOPE(1), kSectionMark);
    EXPECT_EQ(l.ICPT(2), 5.0);
}

TEST(SectionNodeAngles, AnglesAboutTheCrossingPoint)
{
    // Line 1 along the x axis from (10, 0), line 2 at 90 degrees from (0, 10):
    // they cross at the origin.
    Lines l({{10, 0, 20, 0}, {0, 10, 0, 20}});
    ASSERT_NEAR(l.ANGLE(1), kPi / 2, 1e-12);
    const auto off = l.offsets({{15, 0}, {0, 15}, {0, 0}, {5, 5}, {-3, 0}});
    EXPECT_NEAR(off[0], 0.0, 1e-12);     // on line 1, first-end side
    EXPECT_NEAR(off[1], kPi / 2, 1e-12); // on line 2: the interval angle
    EXPECT_NEAR(off[2], kPi / 2, 1e-12); // on the crossing point
    EXPECT_NEAR(off[3], kPi / 4, 1e-12);
    EXPECT_NEAR(off[4], kPi, 1e-12); // behind the crossing point
}

TEST(SectionNodeAngles, DistancesBetweenParallelLines)
{
    Lines horizontal({{0, 2, 10, 2}, {0, 7, 10, 7}});
    EXPECT_EQ(horizontal.offsets({{3, 5.5}})[0], 3.5);
    Lines vertical({{1, 0, 1, 10}, {6, 0, 6, 10}});
    EXPECT_EQ(vertical.offsets({{4, 3}})[0], 3.0);
    Lines oblique({{0, 0, 10, 10}, {0, 4, 10, 14}});
    EXPECT_NEAR(oblique.offsets({{0, 2}})[0], std::sqrt(2.0), 1e-12);
}

TEST(SectionNodeAngles, FanMeasuresFromTheLineThroughTheCommonEnd)
{
    const double deg = kPi / 180.0;
    Lines l({{0, 0, 50, 0}, {0, 0, 50 * std::cos(30 * deg), 50 * std::sin(30 * deg)}});
    const auto off = l.offsets({{20 * std::cos(12 * deg), 20 * std::sin(12 * deg)}, {40, 0}});
    EXPECT_NEAR(off[0], 12 * deg, 1e-12);
    EXPECT_NEAR(off[1], 0.0, 1e-12);
}

namespace {

struct Group {
    SectionReals XL, YL, XR, YR, X, Y;
    SectionInts IPAT, NN, GROUP;
    IntervalNodes NODES;
    int n = 0, np = 0;

    Group(const std::vector<std::array<double, 4>>& lines, const std::vector<std::pair<double, double>>& pts,
          std::vector<int> group = {})
    {
        n = static_cast<int>(lines.size());
        np = static_cast<int>(pts.size());
        for (auto* a : {&XL, &YL, &XR, &YR}) a->allocate(n);
        for (int i = 1; i <= n; ++i)
            XL(i) = lines[i - 1][0], YL(i) = lines[i - 1][1], XR(i) = lines[i - 1][2], YR(i) = lines[i - 1][3];
        X.allocate(np), Y.allocate(np), IPAT.allocate(np), GROUP.allocate(np);
        for (int p = 1; p <= np; ++p) {
            X(p) = pts[p - 1].first, Y(p) = pts[p - 1].second;
            GROUP(p) = group.empty() ? 1 : group[p - 1];
        }
        NN.allocate(n);
        NODES.allocate(n, np);
    }
    void run(int k = 1) { FTORYU(np, n, k, n, XL, YL, XR, YR, IPAT, NN, NODES, X, Y, GROUP); }
};

} // namespace

TEST(Ftoryu, NodesGoToTheIntervalBetweenTheirLines)
{
    // Three vertical lines at x = 0, 10, 20 from y = 0 to 10. Node 3 lies on
    // line 2 and goes to the later interval; node 4 lies outside every
    // quadrilateral and goes to the nearest one; node 5 is of another group.
    Group g({{0, 0, 0, 10}, {10, 0, 10, 10}, {20, 0, 20, 10}}, {{5, 5}, {15, 2}, {10, 5}, {50, 5}, {5, 5}},
            {1, 1, 1, 1, 2});
    g.IPAT(5) = 7;
    g.run();
    EXPECT_EQ(g.IPAT(1), 1);
    EXPECT_EQ(g.IPAT(2), 2);
    EXPECT_EQ(g.IPAT(3), 2);
    EXPECT_EQ(g.IPAT(4), 2);
    EXPECT_EQ(g.IPAT(5), 7);
    EXPECT_EQ(g.NN(1), 1);
    EXPECT_EQ(g.NN(2), 3);
    EXPECT_EQ(g.NN(3), 0);
    EXPECT_EQ(g.NODES(2, 1), 2);
    EXPECT_EQ(g.NODES(2, 2), 3);
    EXPECT_EQ(g.NODES(2, 3), 4);
}

TEST(Ftoryu, EqualNearestSumsTakeTheLowerInterval)
{
    // Point-like lines at x = 0, 10, 20: the node at (10, 24) lies 26, 24
    // and 26 from them, so both intervals sum to exactly 100.
    Group g({{0, 0, 0, 0}, {10, 0, 10, 0}, {20, 0, 20, 0}}, {{10, 24}});
    g.run();
    EXPECT_EQ(g.IPAT(1), 1);
}

TEST(Ftoryu, ResultDoesNotDependOnNodeOrder)
{
    // Vertical and horizontal lines between oblique lines of both direction
    // classes, the last oblique one leftward: every node gets the same
    // interval whether it is handled alone, first or last (a class carried
    // over from the previous node would change the first line's intervals).
    const std::vector<std::array<double, 4>> lines = {{0, 0, 0, 10},  {12, 10, 10, 0}, {20, 0, 22, 10},
                                                      {30, 5, 40, 5}, {50, 0, 45, 10}, {60, 0, 60, 10}};
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 40; ++i) pts.push_back({1.5 * i - 2.0, std::fmod(7.3 * i, 11.0) - 0.5});
    Group all(lines, pts);
    all.run();
    std::vector<std::pair<double, double>> reversed(pts.rbegin(), pts.rend());
    Group back(lines, reversed);
    back.run();
    for (int p = 1; p <= all.np; ++p) {
        EXPECT_EQ(all.IPAT(p), back.IPAT(all.np + 1 - p)) << "node " << p;
        Group alone(lines, {pts[p - 1]});
        alone.run();
        EXPECT_EQ(all.IPAT(p), alone.IPAT(1)) << "node " << p;
    }
}

TEST(FtoryuDeathTest, NodeWithoutIntervalStopsTheRun)
{
    const std::string out = expectFatalStop([] {
        Group g({{0, 0, 0, 10}}, {{5, 5}});
        g.run();
    });
    EXPECT_NE(out.find("\n     NODE NUMBER =     1  IPAT =     0\n FTORYU PARAMETER ERROR \n"), std::string::npos)
        << out;
}
