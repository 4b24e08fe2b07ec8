// Large random point sets: the unconstrained result is the Delaunay
// triangulation that GEOS builds for the same points.
#include "MeshRun.h"

#include <geos_c.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace {

// The four corners of the square come first and so have indices 0 to 3, which the test's segment
// list depends on. The n random points follow in [1, 999), strictly inside, so the corners alone
// form the hull. The result holds 2 * (n + 4) values.
std::vector<double> randomPoints(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(1.0, 999.0);
    std::vector<double> pts = {0, 0, 1000, 0, 1000, 1000, 0, 1000};
    for (int i = 0; i < n; ++i) {
        pts.push_back(d(gen));
        pts.push_back(d(gen));
    }
    return pts;
}

// Gives a triangle one key whatever its starting vertex or orientation: (7, 2, 5) and (5, 7, 2)
// both become {2, 5, 7}, so triples from the two libraries can be compared.
std::array<int, 3> sorted(int a, int b, int c)
{
    std::array<int, 3> t = {a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

// Positive when d lies strictly inside the circle through a, b, c (counterclockwise).
long double incircle(const MeshRun& r, int a, int b, int c, int d)
{
    // Taking d as the origin leaves a 3 by 3 determinant. With a (0, 0), b (1, 0) and c (0, 1),
    // the point (0.5, 0.5) gives 0.5, while (1, 1), which lies on the circle, gives 0.
    const long double adx = r.x(a) - r.x(d), ady = r.y(a) - r.y(d);
    const long double bdx = r.x(b) - r.x(d), bdy = r.y(b) - r.y(d);
    const long double cdx = r.x(c) - r.x(d), cdy = r.y(c) - r.y(d);
    return (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) - (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
           (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
}

TEST(GeosCompare, RandomPointsMatchGeosDelaunay)
{
    const int n = 100000;
    const std::vector<double> pts = randomPoints(n, 2024);
    MeshRun r = MeshRun::run("pjzQ", pts, {0, 1, 1, 2, 2, 3, 3, 0});
    ASSERT_EQ(r.createCode, TRI_OK);
    // An index must mean the same point in pts and in r.points, and the lookup by coordinates
    // below needs the doubles bit for bit.
    ASSERT_EQ(r.points, pts);

    std::set<std::array<int, 3>> ours;
    for (int t = 0; t < r.triangleCount(); ++t) {
        ours.insert(sorted(r.triangles[3 * t], r.triangles[3 * t + 1], r.triangles[3 * t + 2]));
    }

    std::map<std::pair<double, double>, int> index;
    for (int i = 0; i < r.pointCount(); ++i) {
        index[{r.x(i), r.y(i)}] = i;
    }

    GEOSContextHandle_t h = GEOS_init_r();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size() / 2), 2);
    for (unsigned i = 0; i < pts.size() / 2; ++i) {
        GEOSCoordSeq_setXY_r(h, seq, i, pts[2 * i], pts[2 * i + 1]);
    }
    // The line string only carries the vertices; its edges do not constrain the triangulation. It
    // takes ownership of seq, which is therefore not destroyed separately.
    GEOSGeometry* multi = GEOSGeom_createLineString_r(h, seq);
    GEOSGeometry* tris = GEOSDelaunayTriangulation_r(h, multi, 0.0, 0);
    ASSERT_NE(tris, nullptr);
    std::set<std::array<int, 3>> theirs;
    const int count = GEOSGetNumGeometries_r(h, tris);
    bool allFound = true;
    for (int g = 0; g < count; ++g) {
        const GEOSGeometry* poly = GEOSGetGeometryN_r(h, tris, g);
        const GEOSGeometry* ring = GEOSGetExteriorRing_r(h, poly);
        const GEOSCoordSequence* cs = GEOSGeom_getCoordSeq_r(h, ring);
        int idx[3];
        // The ring of a triangle is closed, its fourth point repeating the first, so three points
        // are enough.
        for (unsigned k = 0; k < 3; ++k) {
            double x, y;
            GEOSCoordSeq_getXY_r(h, cs, k, &x, &y);
            auto it = index.find({x, y});
            allFound = allFound && it != index.end();
            idx[k] = it == index.end() ? -1 : it->second;
        }
        theirs.insert(sorted(idx[0], idx[1], idx[2]));
    }
    GEOSGeom_destroy_r(h, tris);
    GEOSGeom_destroy_r(h, multi);
    GEOS_finish_r(h);

    EXPECT_TRUE(allFound);
    // GEOS builds inside a finite frame (ten times the extent), so it loses
    // flat triangles along the hull whose circumcircle reaches a frame
    // vertex. Everything it gives must be ours, and both sets must agree on
    // every triangle whose circumcircle stays well inside that frame.
    for (const auto& t : theirs) {
        EXPECT_TRUE(ours.count(t)) << t[0] << " " << t[1] << " " << t[2];
    }
    auto inner = [&r](const std::set<std::array<int, 3>>& all) {
        std::set<std::array<int, 3>> kept;
        for (const auto& t : all) {
            const double ax = r.x(t[0]), ay = r.y(t[0]), bx = r.x(t[1]), by = r.y(t[1]);
            const double cx = r.x(t[2]), cy = r.y(t[2]);
            const double la = std::hypot(bx - cx, by - cy), lb = std::hypot(ax - cx, ay - cy);
            const double lc = std::hypot(ax - bx, ay - by);
            const double area2 = std::fabs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
            // The circumradius is la * lb * lc / (4 * area) and area2 is twice the area: sides 3,
            // 4, 5 give 60 / 24 = 2.5. Testing area2 first keeps collinear triples out of the
            // division.
            if (area2 > 0 && la * lb * lc / (2.0 * area2) < 1000.0) {
                kept.insert(t);
            }
        }
        return kept;
    };
    const std::set<std::array<int, 3>> ourInner = inner(ours);
    // Fewer than 1000 triangles may fail the radius filter; without this bound the equality below
    // could hold between two nearly empty sets.
    EXPECT_GT(ourInner.size(), ours.size() - 1000);
    EXPECT_TRUE(ourInner == inner(theirs));

    // Empty circle across every edge that is not a segment.
    int violations = 0;
    // This needs no GEOS result, so it also covers the flat hull triangles that the comparison
    // leaves out. An interior edge is visited from both of its sides.
    for (int t = 0; t < r.triangleCount(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const int nb = r.neighbors[3 * t + k];
            if (nb < 0) {
                continue;
            }
            const int a = r.triangles[3 * t], b = r.triangles[3 * t + 1], c = r.triangles[3 * t + 2];
            int opposite = -1;
            for (int m = 0; m < 3; ++m) {
                const int v = r.triangles[3 * nb + m];
                // The neighbour shares two vertices with this triangle, so the one that matches
                // none of a, b, c lies across the edge.
                if (v != a && v != b && v != c) {
                    opposite = v;
                }
            }
            ASSERT_GE(opposite, 0);
            // The small positive limit lets rounding pass for four points that are nearly on one
            // circle.
            if (incircle(r, a, b, c, opposite) > 1e-3L) {
                ++violations;
            }
        }
    }
    EXPECT_EQ(violations, 0);
}

} // namespace
