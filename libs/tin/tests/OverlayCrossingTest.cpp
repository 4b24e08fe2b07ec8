#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TinCheck.h"
#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/util/PointSetToTin.h"
#include "tin/util/TinModifier.h"

using namespace tin::core;
using tin::util::TinModifier;

namespace {

using Real = long double;
using Vertex = std::array<Real, 3>;
using Face = std::array<Vertex, 3>;
using Polygon2 = std::vector<std::array<Real, 2>>;

std::vector<Face> facesOf(const Tin& tin)
{
    std::vector<Face> faces;
    for (const auto& t : tin.allTriangles()) {
        Face f;
        for (int i = 0; i < 3; ++i) f[i] = Vertex{t->point(i)->x(), t->point(i)->y(), t->point(i)->elevation()};
        faces.push_back(f);
    }
    return faces;
}

// The plane through a face: z = a x + b y + c.
std::array<Real, 3> planeOf(const Face& f)
{
    const Real ux = f[1][0] - f[0][0], uy = f[1][1] - f[0][1], uz = f[1][2] - f[0][2];
    const Real vx = f[2][0] - f[0][0], vy = f[2][1] - f[0][1], vz = f[2][2] - f[0][2];
    const Real nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return {-nx / nz, -ny / nz, f[0][2] + (nx * f[0][0] + ny * f[0][1]) / nz};
}

// The part of a convex polygon where a x + b y + c >= 0.
Polygon2 clip(const Polygon2& poly, Real a, Real b, Real c)
{
    Polygon2 out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const auto& p = poly[i];
        const auto& q = poly[(i + 1) % poly.size()];
        const Real fp = a * p[0] + b * p[1] + c, fq = a * q[0] + b * q[1] + c;
        if (fp >= 0) out.push_back(p);
        if ((fp >= 0) != (fq >= 0)) {
            const Real t = fp / (fp - fq);
            out.push_back({p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])});
        }
    }
    return out;
}

Real area(const Polygon2& poly)
{
    Real twice = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const auto& p = poly[i];
        const auto& q = poly[(i + 1) % poly.size()];
        twice += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(twice) / 2;
}

// Inside of a face's footprint as three half-planes.
Polygon2 clipToFace(Polygon2 poly, const Face& f)
{
    const Real orient =
        (f[1][0] - f[0][0]) * (f[2][1] - f[0][1]) - (f[1][1] - f[0][1]) * (f[2][0] - f[0][0]) > 0 ? 1 : -1;
    for (int i = 0; i < 3 && !poly.empty(); ++i) {
        const Vertex& p = f[i];
        const Vertex& q = f[(i + 1) % 3];
        poly = clip(poly, -orient * (q[1] - p[1]), orient * (q[0] - p[0]),
                    orient * ((q[1] - p[1]) * p[0] - (q[0] - p[0]) * p[1]));
    }
    return poly;
}

// Exact-enough areas over the common ground where the first surface lies
// below and above the second: each pair of faces' common footprint clipped
// at the line where their planes cross.
struct SplitAreas {
    Real below = 0;
    Real above = 0;
};

SplitAreas splitAreas(const Tin& first, const Tin& second)
{
    SplitAreas result;
    const std::vector<Face> a = facesOf(first), b = facesOf(second);
    for (const Face& fa : a) {
        Polygon2 footprint{{fa[0][0], fa[0][1]}, {fa[1][0], fa[1][1]}, {fa[2][0], fa[2][1]}};
        for (const Face& fb : b) {
            const Polygon2 common = clipToFace(footprint, fb);
            if (common.size() < 3) continue;
            const auto pa = planeOf(fa), pb = planeOf(fb);
            // second - first >= 0: the first lies below.
            result.below += area(clip(common, pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]));
            result.above += area(clip(common, pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]));
        }
    }
    return result;
}

// A grid of n x n squares of the given size, turned by angle around the
// origin and moved by (dx, dy), with random elevations in [-2, 2].
Tin turnedGrid(int n, double size, double angle, double dx, double dy, std::mt19937* gen)
{
    std::uniform_real_distribution<double> z(-2, 2);
    std::vector<Point> p;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const double u = size * i / n, v = size * j / n;
            p.emplace_back(dx + u * std::cos(angle) - v * std::sin(angle),
                           dy + u * std::sin(angle) + v * std::cos(angle), z(*gen));
        }
    }
    auto at = [&](int i, int j) { return p[i * (n + 1) + j]; };
    Tin tin;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            tin.addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            tin.addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return tin;
}

using Operation = std::function<Tin(const Tin&, const Tin&, bool*, Tin*)>;

// Checks one operation: the area taken from the second TIN and the surface
// at every result triangle's centroid.
void expectOperation(const Tin& first, const Tin& second, const Operation& op, bool higher, Real exactTaken)
{
    bool ok = false;
    Tin taken;
    const Tin result = op(first, second, &ok, &taken);
    ASSERT_TRUE(ok);
    const double takenArea = tintest::planeArea(taken);
    EXPECT_NEAR(takenArea, static_cast<double>(exactTaken), 1e-9 * static_cast<double>(exactTaken) + 1e-15);
    const double firstArea = tintest::planeArea(first);
    EXPECT_NEAR(tintest::planeArea(result), firstArea, 1e-9 * firstArea);
    for (const auto& t : result.allTriangles()) {
        const Point2D c((t->point1()->x() + t->point2()->x() + t->point3()->x()) / 3,
                        (t->point1()->y() + t->point2()->y() + t->point3()->y()) / 3);
        const double z = (t->point1()->elevation() + t->point2()->elevation() + t->point3()->elevation()) / 3;
        double za = 0, zb = 0;
        ASSERT_TRUE(first.interpolatedElevation(c, &za));
        double expected = za;
        if (second.interpolatedElevation(c, &zb)) expected = higher ? std::max(za, zb) : std::min(za, zb);
        EXPECT_NEAR(z, expected, 1e-9 * (1 + std::fabs(expected))) << c.x() << " " << c.y();
    }
}

void expectAllOperations(const Tin& first, const Tin& second)
{
    const SplitAreas exact = splitAreas(first, second);
    ASSERT_GT(exact.below, 0);
    ASSERT_GT(exact.above, 0);
    // Add and addOver take the second surface where the first lies below it,
    // sub and subOver where it lies above.
    const struct {
        const char* name;
        Operation op;
        bool higher;
    } operations[] = {
        {"add", [](const Tin& a, const Tin& b, bool* ok, Tin* t) { return TinModifier::add(a, b, ok, t); }, true},
        {"addOver", [](const Tin& a, const Tin& b, bool* ok, Tin* t) { return TinModifier::addOver(a, b, ok, t); },
         true},
        {"sub", [](const Tin& a, const Tin& b, bool* ok, Tin* t) { return TinModifier::sub(a, b, ok, t); }, false},
        {"subOver", [](const Tin& a, const Tin& b, bool* ok, Tin* t) { return TinModifier::subOver(a, b, ok, t); },
         false},
    };
    for (const auto& o : operations) {
        SCOPED_TRACE(o.name);
        expectOperation(first, second, o.op, o.higher, o.higher ? exact.below : exact.above);
    }
}

TEST(OverlayCrossing, SliverWhereTheSurfacesCross)
{
    Tin first;
    first.addTriangle(Point(49.518739153540217, 12.540947264525315, 14.806868654610071),
                      Point(50.126706405280451, 11.203651714371732, 14.890218433140339),
                      Point(51.367818314824554, 11.834085542393657, 14.725195256503607));
    Tin second;
    second.addTriangle(Point(48.185611828920244, 11.606269194299095, 15.089257170625524),
                       Point(50.483717476272957, 11.858175435347663, 13.113039814838221),
                       Point(49.242524668039287, 12.760003800783469, 15.416086974616128));
    expectAllOperations(first, second);
}

// Delaunay TIN of n random points in [x0, x0 + size]^2 with random elevations.
Tin randomTin(int n, double x0, double size, std::mt19937* gen)
{
    std::uniform_real_distribution<double> at(x0, x0 + size), z(-2, 2);
    PointSet set;
    for (int i = 0; i < n; ++i) set.addPoint(Point(at(*gen), at(*gen), z(*gen)));
    return tin::util::PointSetToTin::convertCleanPointSet(set, false, false);
}

TEST(OverlayCrossing, RandomNonPlanarPairs)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> angle(0.1, 1.4), shift(-1, 1);
        // Irregular on a turned grid, and irregular on irregular.
        const Tin first = randomTin(25, 0, 10, &gen);
        const Tin grid = turnedGrid(4, 9, angle(gen), 5 + shift(gen), -2 + shift(gen), &gen);
        const Tin second = randomTin(25, 2 + shift(gen), 10, &gen);
        {
            SCOPED_TRACE("on a grid");
            expectAllOperations(first, grid);
        }
        {
            SCOPED_TRACE("on random points");
            expectAllOperations(first, second);
        }
        // Both on one grid: the surfaces cross on shared sides and corners.
        std::mt19937 g2(seed);
        const Tin ga = turnedGrid(4, 9, 0.3, 0, 0, &g2);
        const Tin gb = turnedGrid(4, 9, 0.3, 0, 0, &g2);
        {
            SCOPED_TRACE("same grid");
            expectAllOperations(ga, gb);
        }
    }
}

// Two grids a tenth of a micrometre and 1e-8 rad apart: their sides run
// side by side, nearly parallel, and the regions must still cover the
// common ground and take the right surface (outside thin slivers along the
// outlines, whose areas are of the order of the offsets).
TEST(OverlayCrossing, NearlyCoincidentGrids)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 gen(seed);
        const Tin first = turnedGrid(4, 9, 0.3, 0, 0, &gen);
        const Tin second = turnedGrid(4, 9, 0.3 + 1e-8, 1e-7, -1e-7, &gen);
        const SplitAreas exact = splitAreas(first, second);
        for (bool add : {true, false}) {
            bool ok = false;
            Tin taken;
            const Tin result =
                add ? TinModifier::add(first, second, &ok, &taken) : TinModifier::sub(first, second, &ok, &taken);
            ASSERT_TRUE(ok);
            const double expected = static_cast<double>(add ? exact.below : exact.above);
            EXPECT_NEAR(tintest::planeArea(taken), expected, 1e-7 * expected) << (add ? "add" : "sub");
            EXPECT_NEAR(tintest::planeArea(result), 81, 1e-7 * 81);
        }
    }
}

} // namespace
