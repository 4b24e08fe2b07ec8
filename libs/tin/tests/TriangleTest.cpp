/*
 * Checks a triangle built from three shared corners and three sides: indexed access, area, angles,
 * elevation interpolation, bounding box and the cached GEOS polygon. Interpolation rests on three
 * corner weights that add up to 1, and much of the testing concerns its borders: points on sides,
 * points just outside, and triangles without area. A failed interpolation must leave the caller's
 * elevation untouched, which the tests detect by presetting it to -1.
 */
#include <cmath>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "GeosTestSupport.h"
#include "tin/core/Triangle.h"

using namespace tin::core;

namespace {

std::shared_ptr<Point> sp(double x, double y, double z = 0) { return std::make_shared<Point>(x, y, z); }

// Triangle with the sides the builders pass: side i opposite corner i.
std::shared_ptr<Triangle> makeTriangle(const std::shared_ptr<Point>& p1, const std::shared_ptr<Point>& p2,
                                       const std::shared_ptr<Point>& p3)
{
    EdgeFactory& f = EdgeFactory::instance();
    return std::make_shared<Triangle>(p1, p2, p3, f.factory(p2, p3), f.factory(p3, p1), f.factory(p1, p2));
}
} // namespace

TEST(TriangleTest, CornersAndSidesByIndex)
{
    auto a = sp(0, 0), b = sp(4, 0), c = sp(0, 3);
    auto t = makeTriangle(a, b, c);
    EXPECT_EQ(t->point(0), a);
    // Indices wrap around modulo 3: 3 gives corner 0, 5 gives corner 2, and edge 4 is the side
    // with index 1.
    EXPECT_EQ(t->point(3), a);
    EXPECT_EQ(t->point(5), c);
    EXPECT_EQ(t->edge(4), t->edge2());
    EXPECT_EQ(t->opposite(a), t->edge1());
    EXPECT_EQ(t->opposite(b), t->edge2());
    EXPECT_EQ(t->opposite(t->edge3()), c);
    // A point that is no corner falls back to the first side, and below an unknown edge falls back
    // to the first corner. Callers get no sign that the lookup failed.
    EXPECT_EQ(t->opposite(sp(9, 9)), t->edge1());
    auto foreign = std::make_shared<Edge>(sp(5, 5), sp(6, 6));
    EXPECT_EQ(t->opposite(foreign), a);
}

TEST(TriangleTest, AreaIgnoresOrientation)
{
    auto a = sp(0, 0), b = sp(4, 0), c = sp(0, 3);
    EXPECT_DOUBLE_EQ(makeTriangle(a, b, c)->area(), 6);
    EXPECT_DOUBLE_EQ(makeTriangle(a, c, b)->area(), 6);
    EXPECT_DOUBLE_EQ(makeTriangle(c, b, a)->area(), 6);
    EXPECT_EQ(makeTriangle(sp(0, 0), sp(1, 1), sp(3, 3))->area(), 0);
    // The second corner sits one representable step off the diagonal, as doubles near 1e8 are
    // about 1.5e-8 apart. Rounding may spoil the tiny area but must not turn it into NaN.
    double nearlyFlat = makeTriangle(sp(0, 0), sp(1e8, 1e8 + 1e-8), sp(3e8, 3e8))->area();
    EXPECT_FALSE(std::isnan(nearlyFlat));
}

TEST(TriangleTest, AnglesDependOnOrientation)
{
    EXPECT_NEAR(makeTriangle(sp(0, 0), sp(1, 0), sp(0, 1))->angleRadian(0), M_PI / 2, 1e-12);
    // The angle runs counterclockwise from the direction of the next corner to that of the
    // previous one. Swapping two corners therefore turns 90 degrees into 270 rather than giving
    // the inner angle again.
    EXPECT_NEAR(makeTriangle(sp(0, 0), sp(0, 1), sp(1, 0))->angleRadian(0), 3 * M_PI / 2, 1e-12);
    EXPECT_NEAR(makeTriangle(sp(0, 0), sp(1, 0), sp(0, 1))->angleRadian(1), M_PI / 4, 1e-12);
}

TEST(TriangleTest, WeightsAndInterpolation)
{
    auto t = makeTriangle(sp(0, 0, 0), sp(1, 0, 10), sp(0, 1, 20));
    double s, tt, u, z = -1;
    // The weights belong to the corners in order, so the elevation here is 0.5 * 0 + 0.25 * 10 +
    // 0.25 * 20 = 7.5, as the first case below expects.
    EXPECT_TRUE(t->calcSTU(Point2D(0.25, 0.25), &s, &tt, &u));
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_DOUBLE_EQ(tt, 0.25);
    EXPECT_DOUBLE_EQ(u, 0.25);

    struct Case {
        Point2D p;
        // With the box check on, a point 5e-9 outside is rejected; with it off, the weight
        // tolerance decides, accepting 5e-9 and refusing 2e-8.
        bool ignoreBox;
        bool inside;
        double z;
    };
    const Case cases[] = {
        {{0.25, 0.25}, false, true, 7.5},
        {{1, 0}, false, true, 10},                 // corner
        {{0.5, 0.5}, false, true, 15},             // on the hypotenuse
        {{0.5, 0}, false, true, 5},                // on a side
        {{-5e-9, 0.5}, true, true, 10 - 5e-9 * 0}, // within tolerance, extrapolated
        {{-2e-8, 0.5}, true, false, 0},
        {{-5e-9, 0.5}, false, false, 0}, // outside the box
        {{-2e-8, 0.5}, false, false, 0},
        {{0.8, 0.8}, false, false, 0},
        {{0.8, 0.8}, true, false, 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a rejected point shows whether the output was written. The
        // accepted point just outside gives about 10 - 5e-8, which the 1e-7 margin below covers.
        z = -1;
        bool in = t->interpolateElevation(c.p, &z, c.ignoreBox);
        EXPECT_EQ(in, c.inside) << c.p.x() << "," << c.p.y() << " " << c.ignoreBox;
        if (c.inside)
            EXPECT_NEAR(z, c.z, 1e-7);
        else
            EXPECT_EQ(z, -1);
    }
}

TEST(TriangleTest, ZeroAreaTriangleNeverReportsNaN)
{
    auto flat = makeTriangle(sp(0, 0, 1), sp(1, 1, 2), sp(2, 2, 3));
    double s = 0, t = 0, u = 0, z = -1;
    // Without area the weights have no solution: the call reports false and leaves NaN in s.
    EXPECT_FALSE(flat->calcSTU(Point2D(1, 1), &s, &t, &u));
    EXPECT_TRUE(std::isnan(s));
    // Two probes lie on the collapsed line and one beside it. None is a corner, so none has an
    // elevation to give.
    const Point2D probes[] = {{0.5, 0.5}, {1.5, 1.5}, {1, 0}};
    for (const Point2D& p : probes) {
        EXPECT_FALSE(flat->interpolateElevation(p, &z, false));
        EXPECT_FALSE(flat->interpolateElevation(p, &z, true));
        EXPECT_EQ(z, -1);
    }
    // A corner still answers with its own elevation.
    EXPECT_TRUE(flat->interpolateElevation(Point2D(1, 1), &z, false));
    EXPECT_EQ(z, 2);
    auto point = makeTriangle(sp(3, 3, 1), sp(3, 3, 2), sp(3, 3, 3));
    // All three corners coincide at (3, 3), and a probe 1e-9 away is not taken for a corner.
    EXPECT_FALSE(point->interpolateElevation(Point2D(3 + 1e-9, 3), &z, false));
}

TEST(TriangleTest, InterpolationIsExactOnAPlane)
{
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> coord(-1000, 1000);
    std::uniform_real_distribution<double> unit(0, 1);
    const double a = 0.37, b = -1.25, c = 42;
    auto plane = [&](double x, double y) { return a * x + b * y + c; };
    int checked = 0;
    for (int i = 0; i < 2000; ++i) {
        double xs[3], ys[3];
        for (int k = 0; k < 3; ++k) {
            xs[k] = coord(rng);
            ys[k] = coord(rng);
        }
        auto t = makeTriangle(sp(xs[0], ys[0], plane(xs[0], ys[0])), sp(xs[1], ys[1], plane(xs[1], ys[1])),
                              sp(xs[2], ys[2], plane(xs[2], ys[2])));
        // Slivers are skipped because their weights lose too much precision for the tight bound
        // below; the final count makes sure that few are skipped.
        if (t->area() < 1) continue;
        double w1 = unit(rng), w2 = unit(rng);
        // Folds the pair back into the triangle so that w0 is not negative: 0.8 and 0.7 become 0.2
        // and 0.3, leaving w0 = 0.5.
        if (w1 + w2 > 1) {
            w1 = 1 - w1;
            w2 = 1 - w2;
        }
        double w0 = 1 - w1 - w2;
        Point2D p(w0 * xs[0] + w1 * xs[1] + w2 * xs[2], w0 * ys[0] + w1 * ys[1] + w2 * ys[2]);
        double z;
        ASSERT_TRUE(t->interpolateElevation(p, &z, false));
        // The margin grows with the elevation, about 1e-10 relative to its size. The plane is
        // evaluated at p itself, so rounding in p does not count as an error.
        EXPECT_NEAR(z, plane(p.x(), p.y()), 1e-12 * (1 + std::abs(plane(p.x(), p.y()))) * 100);
        ++checked;
    }
    EXPECT_GT(checked, 1900);
}

TEST(TriangleTest, InteriorPointAndBox)
{
    auto a = sp(0, 0), b = sp(3, 0), c = sp(0, 3);
    auto t = makeTriangle(a, b, c);
    Point2D m = t->getInteriorPoint();
    EXPECT_DOUBLE_EQ(m.x(), 1);
    EXPECT_DOUBLE_EQ(m.y(), 1);
    EXPECT_EQ(m.id(), -1);
    EXPECT_EQ(t->boundingRect().xMax(), 3);
    // The box stays bound to the corner that held the least x.
    a->setX(2);
    // a and c both started at x = 0 and the box follows a, so it now reports 2 although c has not
    // moved.
    EXPECT_EQ(t->boundingRect().xMin(), 2);
}

TEST(TriangleTest, GeosPolygonIsNormalizedAndCached)
{
    auto t = makeTriangle(sp(0, 0, 5), sp(4, 0, 6), sp(0, 3, 7));
    const geos::geom::Polygon* g = t->geosPolygon();
    // Both accessors hand out the same object, so the triangle keeps ownership and callers must
    // not delete it.
    EXPECT_EQ(g, t->geosGeometry());
    EXPECT_DOUBLE_EQ(g->getArea(), 6);
    // Normalized: clockwise shell from its least corner, elevations left out.
    EXPECT_EQ(writeWkt(*g), "POLYGON ((0 0, 0 3, 4 0, 0 0))");
}
