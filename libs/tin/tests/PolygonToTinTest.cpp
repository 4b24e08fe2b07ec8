/*
 * Converts plain outlines to TINs and checks the network's consistency, its plane area and where
 * it has triangles. Outlines without area must end in the mesher's own exception, passed on by the
 * conversion.
 */
#include <gtest/gtest.h>

#include "TinCheck.h"

#include <meshworker/TriangleProcessError.h>

#include "tin/core/Tin.h"
#include "tin/util/PolygonToTin.h"

using namespace tin::core;
using tin::util::PolygonToTin;
using tintest::isConsistent;
using tintest::planeArea;

namespace {} // namespace

TEST(PolygonToTin, SquareGivesTwoFlatTriangles)
{
    Tin tin = PolygonToTin::convert(Polygon{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_EQ(tin.allTriangles().size(), 2u);
    EXPECT_EQ(tin.pointCount(), 4);
    EXPECT_NEAR(planeArea(tin), 100, 1e-12);
    for (const auto& t : tin.allTriangles()) {
        // The outline's points carry no height, so the corners get elevation 0.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t->point(i)->elevation(), 0);
    }
}

TEST(PolygonToTin, LShapeLeavesNotchEmpty)
{
    // 10 x 10 square without its upper-right 5 x 5 quarter.
    Polygon l{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
    // Filling the convex hull instead would give 87.5, with a triangle centred near (6.7, 6.7) in
    // the notch.
    Tin tin = PolygonToTin::convert(l);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_NEAR(planeArea(tin), 75, 1e-12);
    for (const auto& t : tin.allTriangles()) {
        const Point2D c = t->getInteriorPoint();
        EXPECT_FALSE(c.x() > 5 && c.y() > 5) << c.x() << " " << c.y();
    }
    double z = 0;
    EXPECT_FALSE(tin.interpolatedElevation(Point2D(8, 8), &z));
    // The point lies in the upper left arm, so it has a surface while (8, 8) has none.
    EXPECT_TRUE(tin.interpolatedElevation(Point2D(2, 8), &z));
}

TEST(PolygonToTin, FarFromOriginSameAsNearIt)
{
    const double o = 1e6;
    Tin near = PolygonToTin::convert(Polygon{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}});
    EXPECT_TRUE(isConsistent(near));
    Tin far = PolygonToTin::convert(
        Polygon{{o, o}, {o + 10, o}, {o + 10, o + 5}, {o + 5, o + 5}, {o + 5, o + 10}, {o, o + 10}});
    EXPECT_EQ(near.allTriangles().size(), far.allTriangles().size());
    // Looser than near the origin, since doubles around 1e6 are only about 1e-10 apart.
    EXPECT_NEAR(planeArea(far), 75, 1e-6);
    EXPECT_EQ(far.pointCount(), 6);
}

TEST(PolygonToTin, DegeneratePolygonIsRefusedByTheEngine)
{
    // Three points on one line enclose no area; the empty polygon has no points to mesh.
    EXPECT_THROW(PolygonToTin::convert(Polygon{{0, 0}, {1, 1}, {2, 2}}), meshworker::TriangleProcessError);
    EXPECT_THROW(PolygonToTin::convert(Polygon()), meshworker::TriangleProcessError);
}
