#include "MeshRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <ostream>
#include <set>
#include <string>

namespace {

// Unit square of side 10 with its four sides as segments.
const std::vector<double> kSquare = {0, 0, 10, 0, 10, 10, 0, 10};
const std::vector<int> kSquareRing = {0, 1, 1, 2, 2, 3, 3, 0};

double minAngleDegrees(const MeshRun& r, int t)
{
    double best = 180;
    for (int k = 0; k < 3; ++k) {
        const int a = r.triangles[3 * t + k], b = r.triangles[3 * t + (k + 1) % 3],
                  c = r.triangles[3 * t + (k + 2) % 3];
        const double ux = r.x(b) - r.x(a), uy = r.y(b) - r.y(a);
        const double vx = r.x(c) - r.x(a), vy = r.y(c) - r.y(a);
        const double ang = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / M_PI;
        best = std::min(best, ang);
    }
    return best;
}

std::vector<double> randomPointsInSquare(int n, double size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(0.0, size);
    std::vector<double> pts = {0, 0, size, 0, size, size, 0, size};
    for (int i = 0; i < n; ++i) {
        pts.push_back(d(gen));
        pts.push_back(d(gen));
    }
    return pts;
}

TEST(Engine, OutputPointsAreInputPointsInOrderCompactedByJ)
{
    // Point 3 lies outside the ring and is dropped by j; the others keep their order.
    const std::vector<double> pts = {0, 0, 10, 0, 10, 10, 20, 20, 0, 10, 5, 4};
    const std::vector<int> ring = {0, 1, 1, 2, 2, 4, 4, 0};
    MeshRun r = MeshRun::run("pjzQ", pts, ring);
    ASSERT_EQ(r.createCode, TRI_OK);
    const std::vector<double> expected = {0, 0, 10, 0, 10, 10, 0, 10, 5, 4};
    EXPECT_EQ(r.points, expected);
    EXPECT_EQ(r.triangleCount(), 4);
    EXPECT_DOUBLE_EQ(r.totalArea(), 100.0);

    // Without j every input point stays, used or not.
    MeshRun all = MeshRun::run("pzQ", pts, ring);
    ASSERT_EQ(all.createCode, TRI_OK);
    EXPECT_EQ(all.points, pts);
}

TEST(Engine, NewPointsFollowInputPoints)
{
    MeshRun r = MeshRun::run("pjzQa10", kSquare, kSquareRing);
    ASSERT_EQ(r.createCode, TRI_OK);
    ASSERT_GT(r.pointCount(), 4);
    EXPECT_EQ(std::vector<double>(r.points.begin(), r.points.begin() + 8), kSquare);
}

TEST(Engine, OneBasedIndicesWithoutZ)
{
    MeshRun zero = MeshRun::run("pjzQ", kSquare, kSquareRing);
    MeshRun one = MeshRun::run("pjQ", kSquare, {1, 2, 2, 3, 3, 4, 4, 1});
    ASSERT_EQ(one.createCode, TRI_OK);
    ASSERT_EQ(zero.triangles.size(), one.triangles.size());
    for (size_t i = 0; i < zero.triangles.size(); ++i) {
        EXPECT_EQ(one.triangles[i], zero.triangles[i] + 1);
    }
}

TEST(Engine, WithoutPTheConvexHullIsMeshedAndMarked)
{
    std::vector<double> pts = kSquare;
    pts.insert(pts.end(), {5, 4});
    MeshRun r = MeshRun::run("zQ", pts, {0, 2}, {9}); // segments are ignored without p
    ASSERT_EQ(r.createCode, TRI_OK);
    EXPECT_EQ(r.triangleCount(), 4);
    ASSERT_EQ(r.segmentMarkers.size(), 4u);
    for (int m : r.segmentMarkers) {
        EXPECT_EQ(m, 1);
    }
    EXPECT_EQ(r.segmentMarkerAt(0, 0, 10, 10), -1);
}

TEST(Engine, SegmentThroughInputVertexIsSplitThere)
{
    std::vector<double> pts = kSquare;
    pts.insert(pts.end(), {5, 5});
    std::vector<int> segs = kSquareRing;
    segs.insert(segs.end(), {0, 2});
    std::vector<int> markers = {0, 0, 0, 0, 7};
    MeshRun r = MeshRun::run("pjzQ", pts, segs, markers);
    ASSERT_EQ(r.createCode, TRI_OK);
    EXPECT_EQ(r.pointCount(), 5);
    EXPECT_EQ(r.segmentMarkerAt(0, 0, 5, 5), 7);
    EXPECT_EQ(r.segmentMarkerAt(5, 5, 10, 10), 7);
    EXPECT_EQ(r.segmentMarkerAt(0, 0, 10, 10), -1);
}

TEST(Engine, VertexOnSegmentBeyondACrossingSplitsIt)
{
    // The vertical segment first crosses the slanted one, whose rounded
    // crossing point lies off x = 5; it must still be split at (5, 5).
    const std::vector<double> pts = {0, 0, 15, 0, 15, 15, 0, 15, 0, 10, 5, 15, 5, 0, 5, 5};
    std::vector<int> segs = {0, 1, 1, 2, 2, 3, 3, 0, 4, 2, 5, 6};
    const std::vector<int> markers = {1, 1, 1, 1, 3, 7};
    MeshRun plain = MeshRun::run("pjzQ", pts, segs, markers);
    ASSERT_EQ(plain.createCode, TRI_OK);
    EXPECT_EQ(plain.segmentMarkerAt(5, 0, 5, 5), 7);
    EXPECT_EQ(plain.pointCount(), 9);

    // Refinement keeps a valid mesh: no angle under 20 degrees away from the
    // 18.4 degree input corner at (15, 15).
    MeshRun refined = MeshRun::run("pjzQq20", pts, segs, markers);
    ASSERT_EQ(refined.createCode, TRI_OK);
    EXPECT_NEAR(refined.totalArea(), 225.0, 1e-9);
    for (int t = 0; t < refined.triangleCount(); ++t) {
        if (minAngleDegrees(refined, t) < 20.0 - 1e-6) {
            bool atCorner = false;
            for (int k = 0; k < 3; ++k) {
                const int v = refined.triangles[3 * t + k];
                atCorner = atCorner || (refined.x(v) == 15.0 && refined.y(v) == 15.0);
            }
            EXPECT_TRUE(atCorner) << "small angle in triangle " << t;
        }
    }
}

TEST(Engine, CrossingSegmentsMeetAtNewVertexAndKeepMarkers)
{
    std::vector<int> segs = kSquareRing;
    segs.insert(segs.end(), {0, 2, 1, 3});
    std::vector<int> markers = {2, 2, 2, 2, 7, 8};
    MeshRun r = MeshRun::run("epjzQ", kSquare, segs, markers);
    ASSERT_EQ(r.createCode, TRI_OK);
    ASSERT_EQ(r.pointCount(), 5);
    EXPECT_NEAR(r.x(4), 5.0, 1e-12);
    EXPECT_NEAR(r.y(4), 5.0, 1e-12);
    const double cx = r.x(4), cy = r.y(4);
    EXPECT_EQ(r.segmentMarkerAt(0, 0, cx, cy), 7);
    EXPECT_EQ(r.segmentMarkerAt(cx, cy, 10, 10), 7);
    EXPECT_EQ(r.segmentMarkerAt(10, 0, cx, cy), 8);
    EXPECT_EQ(r.segmentMarkerAt(cx, cy, 0, 10), 8);
    EXPECT_EQ(r.segmentMarkerAt(0, 0, 10, 0), 2);
    EXPECT_EQ(r.triangleCount(), 4);
    EXPECT_EQ(r.segmentMarkers.size(), 8u);
}

TEST(Engine, TrianglesOutsideSegmentsAreRemovedButEnclosedVoidsStay)
{
    // L shape: the notch between (5,5) and (10,10) is reachable from the hull.
    const std::vector<double> pts = {0, 0, 10, 0, 10, 5, 5, 5, 5, 10, 0, 10, 10, 10};
    const std::vector<int> ring = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0};
    MeshRun l = MeshRun::run("pjzQ", pts, ring);
    ASSERT_EQ(l.createCode, TRI_OK);
    EXPECT_DOUBLE_EQ(l.totalArea(), 75.0);
    EXPECT_EQ(l.pointCount(), 6); // (10,10) is used by no triangle

    // A square ring inside the outer square encloses a void that stays meshed.
    std::vector<double> nested = kSquare;
    nested.insert(nested.end(), {4, 4, 6, 4, 6, 6, 4, 6});
    std::vector<int> segs = kSquareRing;
    segs.insert(segs.end(), {4, 5, 5, 6, 6, 7, 7, 4});
    MeshRun n = MeshRun::run("pjzQ", nested, segs);
    ASSERT_EQ(n.createCode, TRI_OK);
    EXPECT_DOUBLE_EQ(n.totalArea(), 100.0);

    // Open polyline only: everything is reachable from the hull.
    MeshRun open = MeshRun::run("pjzQ", kSquare, {0, 1, 1, 2});
    ASSERT_EQ(open.createCode, TRI_OK);
    EXPECT_EQ(open.triangleCount(), 0);
}

TEST(Engine, MarkersOfRepeatedAndBoundarySegments)
{
    struct Case {
        const char* name;
        std::vector<int> firstThenRepeat; // markers of (0,1) and of the repeat (1,0)
        int expected;
    };
    const std::vector<Case> cases = {
        {"zero then five", {0, 5}, 5},
        {"three then five", {3, 5}, 3},
        {"zero then zero on boundary", {0, 0}, 1},
    };
    for (const Case& c : cases) {
        std::vector<int> segs = kSquareRing;
        segs.insert(segs.end(), {1, 0});
        std::vector<int> markers = {c.firstThenRepeat[0], 4, 4, 4, c.firstThenRepeat[1]};
        MeshRun r = MeshRun::run("pjzQ", kSquare, segs, markers);
        ASSERT_EQ(r.createCode, TRI_OK) << c.name;
        EXPECT_EQ(r.segmentMarkerAt(0, 0, 10, 0), c.expected) << c.name;
        EXPECT_EQ(r.segmentMarkers.size(), 4u) << c.name;
    }
}

TEST(Engine, EdgesCarryMarkers)
{
    // Square with an inner segment (diagonal, marker 9) and an inner point.
    std::vector<double> pts = kSquare;
    pts.insert(pts.end(), {5, 2});
    std::vector<int> segs = {0, 1, 1, 2, 2, 3, 3, 0, 1, 3};
    std::vector<int> markers = {0, 6, 0, 0, 9};
    MeshRun r = MeshRun::run("epjzQ", pts, segs, markers);
    ASSERT_EQ(r.createCode, TRI_OK);
    const int v = r.pointCount(), t = r.triangleCount();
    ASSERT_EQ(static_cast<int>(r.edges.size() / 2), v + t - 1); // Euler for a disc
    int boundary = 0, inner = 0, free = 0;
    std::set<std::pair<int, int>> seen;
    for (size_t e = 0; e < r.edgeMarkers.size(); ++e) {
        const int a = std::min(r.edges[2 * e], r.edges[2 * e + 1]);
        const int b = std::max(r.edges[2 * e], r.edges[2 * e + 1]);
        EXPECT_TRUE(seen.insert({a, b}).second) << "edge listed twice";
        const int m = r.edgeMarkers[e];
        if (a == 1 && b == 3) {
            EXPECT_EQ(m, 9);
            ++inner;
        } else if (a == 1 && b == 2) {
            EXPECT_EQ(m, 6);
            ++boundary;
        } else if ((a == 0 && b == 1) || (a == 2 && b == 3) || (a == 0 && b == 3)) {
            EXPECT_EQ(m, 1);
            ++boundary;
        } else {
            EXPECT_EQ(m, 0);
            ++free;
        }
    }
    EXPECT_EQ(boundary, 4);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(free, 3); // the inner point joins 0, 1 and 3
    // No edges without e.
    EXPECT_TRUE(MeshRun::run("pjzQ", pts, segs, markers).edges.empty());
}

TEST(Engine, NeighboursAreConsistent)
{
    MeshRun r = MeshRun::run("pjzQ", randomPointsInSquare(200, 10, 3), kSquareRing);
    ASSERT_EQ(r.createCode, TRI_OK);
    ASSERT_EQ(r.neighbors.size(), r.triangles.size());
    for (int t = 0; t < r.triangleCount(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const int nb = r.neighbors[3 * t + k];
            if (nb < 0) {
                continue;
            }
            // The neighbour opposite corner k shares the other two corners.
            const int a = r.triangles[3 * t + (k + 1) % 3], b = r.triangles[3 * t + (k + 2) % 3];
            std::set<int> corners(r.triangles.begin() + 3 * nb, r.triangles.begin() + 3 * nb + 3);
            EXPECT_TRUE(corners.count(a) && corners.count(b));
        }
    }
}

TEST(Engine, SameInputGivesSameArrays)
{
    std::vector<double> pts = randomPointsInSquare(3000, 100, 11);
    std::vector<int> segs = {0, 1, 1, 2, 2, 3, 3, 0, 10, 20, 30, 40, 50, 60};
    std::vector<int> markers = {1, 1, 1, 1, 5, 6, 7};
    for (const char* sw : {"pjzQ", "epjzQ", "pjzQq25", "epjzQYa10"}) {
        MeshRun a = MeshRun::run(sw, pts, segs, markers);
        MeshRun b = MeshRun::run(sw, pts, segs, markers);
        ASSERT_EQ(a.createCode, TRI_OK) << sw;
        EXPECT_EQ(a.points, b.points) << sw;
        EXPECT_EQ(a.triangles, b.triangles) << sw;
        EXPECT_EQ(a.segments, b.segments) << sw;
        EXPECT_EQ(a.segmentMarkers, b.segmentMarkers) << sw;
        EXPECT_EQ(a.edges, b.edges) << sw;
        EXPECT_EQ(a.edgeMarkers, b.edgeMarkers) << sw;
    }
}

TEST(Engine, MarkersDoNotChangeGeometry)
{
    std::vector<double> pts = randomPointsInSquare(500, 100, 5);
    std::vector<int> segs = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 6, 7, 8, 9, 5, 8};
    MeshRun a = MeshRun::run("epjzQ", pts, segs, {2, 3, 4, 5, 6, 7, 8, 9});
    MeshRun b = MeshRun::run("epjzQ", pts, segs, {0, 0, 0, 0, 0, 9, 0, 0});
    ASSERT_EQ(a.createCode, TRI_OK);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.triangles, b.triangles);
    EXPECT_EQ(a.segments, b.segments);
    EXPECT_EQ(a.edges, b.edges);
}

TEST(Engine, AreaBoundLeavesNoLargeTriangle)
{
    for (const char* sw : {"pjzQa10", "epjzQYa10", "pjzQq20a10"}) {
        MeshRun r = MeshRun::run(sw, randomPointsInSquare(30, 50, 7), kSquareRing, {2, 2, 2, 2});
        ASSERT_EQ(r.createCode, TRI_OK) << sw;
        EXPECT_NEAR(r.totalArea(), 2500.0, 1e-6) << sw;
        for (int t = 0; t < r.triangleCount(); ++t) {
            EXPECT_LE(r.triangleArea(t), 10.0 + 1e-9) << sw;
        }
        // Pieces of split sides keep their marker.
        for (int m : r.segmentMarkers) {
            EXPECT_EQ(m, 2) << sw;
        }
    }
}

TEST(Engine, NoBoundaryPointsWithY)
{
    // One triangle of area 40 and two triangles of area 30 sharing an inner edge.
    const std::vector<double> tri = {0, 0, 10, 0, 0, 8};
    MeshRun r = MeshRun::run("epjzQYa10", tri, {0, 1, 1, 2, 2, 0});
    ASSERT_EQ(r.createCode, TRI_OK);
    for (int i = 3; i < r.pointCount(); ++i) {
        const double x = r.x(i), y = r.y(i);
        EXPECT_GT(x, 0.0);
        EXPECT_GT(y, 0.0);
        EXPECT_GT(40.0 - 4.0 * x - 5.0 * y, 1e-9); // strictly inside the hypotenuse
    }
    EXPECT_EQ(r.segmentMarkers.size(), 3u);

    const std::vector<double> quad = {0, 0, 10, 0, 10, 6, 0, 6};
    MeshRun q = MeshRun::run("epjzQYa10", quad, {0, 1, 1, 2, 2, 3, 3, 0, 0, 2});
    ASSERT_EQ(q.createCode, TRI_OK);
    for (int i = 4; i < q.pointCount(); ++i) {
        EXPECT_TRUE(q.x(i) > 0 && q.x(i) < 10 && q.y(i) > 0 && q.y(i) < 6);
    }
    for (int t = 0; t < q.triangleCount(); ++t) {
        EXPECT_LE(q.triangleArea(t), 10.0 + 1e-9);
    }
}

TEST(Engine, AngleBoundTwentyDegrees)
{
    MeshRun r = MeshRun::run("pjzQq20", randomPointsInSquare(300, 100, 9), kSquareRing);
    ASSERT_EQ(r.createCode, TRI_OK);
    EXPECT_NEAR(r.totalArea(), 10000.0, 1e-6);
    for (int t = 0; t < r.triangleCount(); ++t) {
        EXPECT_GE(minAngleDegrees(r, t), 20.0 - 1e-6);
    }
}

TEST(Engine, SmallInputAngleIsLeftAlone)
{
    // A 10 degree corner between two segments at the origin.
    const double r = 100.0, a = 10.0 * M_PI / 180.0;
    const std::vector<double> pts = {0, 0, r, 0, r * std::cos(a), r * std::sin(a)};
    MeshRun m = MeshRun::run("pjzQq20", pts, {0, 1, 1, 2, 2, 0});
    ASSERT_EQ(m.createCode, TRI_OK);
    for (int t = 0; t < m.triangleCount(); ++t) {
        if (minAngleDegrees(m, t) < 20.0 - 1e-6) {
            bool atOrigin = false;
            for (int k = 0; k < 3; ++k) {
                const int v = m.triangles[3 * t + k];
                atOrigin = atOrigin || (m.x(v) == 0.0 && m.y(v) == 0.0);
            }
            EXPECT_TRUE(atOrigin) << "small angle away from the input corner";
        }
    }
}

TEST(Engine, UnreachableAngleEndsWithFailure)
{
    // No mesh can have all angles of 60 degrees and more here; 40 is beyond
    // what refinement can promise and must end one way or the other.
    MeshRun r = MeshRun::run("pjzQq60", randomPointsInSquare(50, 100, 1), kSquareRing);
    EXPECT_EQ(r.createCode, TRI_FAILURE);
    MeshRun q40 = MeshRun::run("pjzQq40", randomPointsInSquare(200, 100, 2), kSquareRing);
    if (q40.createCode == TRI_OK) {
        for (int t = 0; t < q40.triangleCount(); ++t) {
            EXPECT_GE(minAngleDegrees(q40, t), 40.0 - 1e-6);
        }
    } else {
        EXPECT_EQ(q40.createCode, TRI_FAILURE);
    }
}

TEST(Engine, SteinerCapFailsARefinementThatNeedsMore)
{
    const std::vector<double> pts = randomPointsInSquare(200, 100, 3);
    MeshRun free = MeshRun::run("pjzQq30", pts, kSquareRing);
    ASSERT_EQ(free.createCode, TRI_OK);
    const int added = free.pointCount() - static_cast<int>(pts.size() / 2);
    ASSERT_GT(added, 1);
    // The cap that the free run meets gives the same mesh; one point less fails.
    MeshRun capped = MeshRun::run("pjzQq30S" + std::to_string(added), pts, kSquareRing);
    ASSERT_EQ(capped.createCode, TRI_OK);
    EXPECT_EQ(capped.points, free.points);
    EXPECT_EQ(capped.triangles, free.triangles);
    EXPECT_EQ(MeshRun::run("pjzQq30S" + std::to_string(added - 1), pts, kSquareRing).createCode, TRI_FAILURE);
    // A bare S allows none; a mesh that needs none is not hindered.
    EXPECT_EQ(MeshRun::run("pjzQq30S", pts, kSquareRing).createCode, TRI_FAILURE);
    EXPECT_EQ(MeshRun::run("pjzQq40S", kSquare, kSquareRing).createCode, TRI_OK);
    // Without refinement nothing is capped.
    EXPECT_EQ(MeshRun::run("pjzQS", pts, kSquareRing).createCode, TRI_OK);
}

TEST(Engine, BadInputGivesErrorCode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        const char* switches;
        std::vector<double> points;
        std::vector<int> segments;
        int code;
    };
    const std::vector<Case> cases = {
        {"no points", "pjzQ", {}, {}, TRI_INPUT},
        {"two points", "pjzQ", {0, 0, 1, 1}, {}, TRI_INPUT},
        {"collinear", "pjzQ", {0, 0, 1, 1, 2, 2, 3, 3}, {0, 3}, TRI_INPUT},
        {"all equal", "pjzQ", {1, 1, 1, 1, 1, 1}, {}, TRI_INPUT},
        {"index too large", "pjzQ", kSquare, {0, 1, 1, 4}, TRI_INPUT},
        {"negative index", "pjzQ", kSquare, {0, -1}, TRI_INPUT},
        {"zero index one-based", "pjQ", kSquare, {0, 1}, TRI_INPUT},
        {"not a number", "pjzQ", {0, 0, 1, 0, nan, 1}, {}, TRI_INPUT},
        {"unknown switch", "pjzQx", kSquare, kSquareRing, TRI_OPTIONS},
        {"area without value", "pjzQa", kSquare, kSquareRing, TRI_OPTIONS},
    };
    for (const Case& c : cases) {
        MeshRun r = MeshRun::run(c.switches, c.points, c.segments);
        EXPECT_EQ(r.createCode, c.code) << c.name;
    }
}

TEST(Engine, ApiGuards)
{
    triangle_context* ctx = triangle_context_create();
    ASSERT_NE(ctx, nullptr);
    triangleio_t io;
    std::memset(&io, 0, sizeof(io));
    EXPECT_EQ(triangle_mesh_copy(ctx, &io, 1, 1), TRI_NULL); // nothing built yet
    EXPECT_EQ(triangle_mesh_create(nullptr, &io), TRI_NULL);
    EXPECT_EQ(triangle_mesh_create(ctx, nullptr), TRI_NULL);
    double hole[2] = {1, 1};
    std::vector<double> pts = kSquare;
    io.pointlist = pts.data();
    io.numberofpoints = 4;
    io.holelist = hole;
    io.numberofholes = 1;
    triangle_context_options(ctx, "pzQ");
    EXPECT_EQ(triangle_mesh_create(ctx, &io), TRI_UNSUPPORTED);
    triangle_context_destroy(ctx);
    triangle_context_destroy(nullptr);
    triangle_free(nullptr);
}

TEST(Engine, DuplicatePointsShareOneVertex)
{
    const std::vector<double> pts = {0, 0, 10, 0, 10, 10, 0, 10, 10, 0};
    MeshRun r = MeshRun::run("pjzQ", pts, {0, 4, 4, 2, 2, 3, 3, 0});
    ASSERT_EQ(r.createCode, TRI_OK);
    EXPECT_EQ(r.pointCount(), 4);
    EXPECT_EQ(r.triangleCount(), 2);
    EXPECT_EQ(r.segmentMarkerAt(0, 0, 10, 0), 1);
}

// A quadrilateral with two points near its second side, a few units of the
// coordinates' rounding inside it, and the segments of each case among them:
// where two segments run along each other at that distance a quality run
// ends with a failure, as no mesh can resolve it; elsewhere it meshes.
TEST(Engine, SegmentsAlongEachOtherWithinRoundingFailRefinementCleanly)
{
    std::vector<double> pts = {3.1, 1.7, 41.3, 6.9, 37.7, 33.1, 7.3, 29.9};
    for (double t : {0.2, 0.7}) {
        const double x = pts[2] + t * (pts[4] - pts[2]), y = pts[3] + t * (pts[5] - pts[3]);
        pts.push_back(std::nextafter(std::nextafter(x, 0.0), 0.0));
        pts.push_back(y);
    }
    const struct {
        const char* name;
        std::vector<int> segments;
        int code;
    } cases[] = {
        {"a segment along a side", {0, 1, 1, 2, 2, 3, 3, 0, 4, 5}, TRI_FAILURE},
        {"a side and two segments beside it", {0, 1, 1, 4, 4, 2, 1, 2, 2, 3, 3, 0}, TRI_FAILURE},
        {"a side through both points", {0, 1, 1, 4, 4, 5, 5, 2, 2, 3, 3, 0}, TRI_OK},
        {"segments away from a side", {0, 1, 1, 2, 2, 3, 3, 0, 4, 3, 5, 0}, TRI_OK},
        {"points beside a side", {0, 1, 1, 2, 2, 3, 3, 0}, TRI_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshRun quality = MeshRun::run("pjzQq20", pts, c.segments);
        EXPECT_EQ(quality.createCode, c.code);
        if (quality.createCode == TRI_OK) {
            EXPECT_NEAR(quality.totalArea(), 931.7, 1e-9);
        }
        const MeshRun plain = MeshRun::run("pjzQ", pts, c.segments);
        ASSERT_EQ(plain.createCode, TRI_OK);
        EXPECT_NEAR(plain.totalArea(), 931.7, 1e-9);
    }
}

// A grid of n x n points, spacing 1, turned by an angle, with its four
// corners as the ring: the points of each side lie on it only to the
// coordinates' rounding, and splitting a side to keep them off it comes down
// to that rounding. A quality run ends there with a failure instead of going
// on into triangles that rounding folded; a run without refinement meshes.
TEST(Engine, PointsWithinRoundingOfASideEndRefinementCleanly)
{
    for (const int n : {11, 21}) {
        for (const double degrees : {0.01, 0.3, 7.0}) {
            SCOPED_TRACE(std::to_string(n) + " points a side, turned " + std::to_string(degrees));
            const double a = degrees * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
            std::vector<double> pts;
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    pts.push_back(ca * i - sa * j);
                    pts.push_back(sa * i + ca * j);
                }
            }
            const int m = n - 1;
            const std::vector<int> ring = {0, m * n, m * n, m * n + m, m * n + m, m, m, 0};
            EXPECT_EQ(MeshRun::run("pjzQq20.7", pts, ring).createCode, TRI_FAILURE);
            EXPECT_EQ(MeshRun::run("pjzQq40S2000", pts, ring).createCode, TRI_FAILURE);
            const MeshRun plain = MeshRun::run("pjzQ", pts, ring);
            ASSERT_EQ(plain.createCode, TRI_OK);
            EXPECT_NEAR(plain.totalArea(), m * m, 1e-9 * m * m);
        }
    }
}

} // namespace

// Many segments crossing each other, several near one another and some from
// one shared vertex: every piece of the output lies on the segment whose
// marker it carries, so that each crossing sits where the two input segments
// meet and no segment is bent through a vertex off its line.
TEST(Engine, CrossingPiecesStayOnTheirSegments)
{
    for (unsigned seed : {3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> d(0.0, 100.0);
        std::vector<double> pts = {0, 0, 100, 0, 100, 100, 0, 100};
        for (int i = 0; i < 200; ++i) {
            pts.push_back(d(gen));
            pts.push_back(d(gen));
        }
        std::vector<int> segs = {0, 1, 1, 2, 2, 3, 3, 0};
        std::vector<int> markers = {1, 1, 1, 1};
        const int n = static_cast<int>(pts.size() / 2);
        std::uniform_int_distribution<int> pick(4, n - 1);
        const int hub = pick(gen);
        for (int s = 0; s < 200; ++s) {
            // A third of the segments leave one vertex, the rest join random ones.
            const int a = s % 3 == 0 ? hub : pick(gen);
            const int b = pick(gen);
            if (a == b) continue;
            segs.insert(segs.end(), {a, b});
            markers.push_back(static_cast<int>(markers.size()) + 1);
        }
        MeshRun r = MeshRun::run("epjzQ", pts, segs, markers);
        ASSERT_EQ(r.createCode, TRI_OK);
        EXPECT_NEAR(r.totalArea(), 10000.0, 1e-6);
        for (size_t k = 0; k < r.segmentMarkers.size(); ++k) {
            const int m = r.segmentMarkers[k];
            if (m <= 1) continue;
            const int in = m - 1;
            const double ax = pts[2 * segs[2 * in]], ay = pts[2 * segs[2 * in] + 1];
            const double bx = pts[2 * segs[2 * in + 1]], by = pts[2 * segs[2 * in + 1] + 1];
            const double len = std::hypot(bx - ax, by - ay);
            for (int end = 0; end < 2; ++end) {
                const int v = r.segments[2 * k + end];
                const double off = std::fabs((bx - ax) * (r.y(v) - ay) - (by - ay) * (r.x(v) - ax)) / len;
                EXPECT_LT(off, 1e-9 * len) << "piece of segment " << in << " at (" << r.x(v) << ", " << r.y(v) << ")";
            }
        }
    }
}

namespace {

// Long segments through nearly one point (each passes within the spread of
// the centre), listed first, and more than three times as many short ones
// near the sides: the typical segment is short, and each long one must be
// searched along its own length for the crossings at the centre. The
// square's corner at the origin or at survey coordinates.
struct StarCase {
    const char* name;
    double spread;
    bool survey;
    const char* switches;
};

void PrintTo(const StarCase& c, std::ostream* os) { *os << c.name; }

class CrossingStar : public ::testing::TestWithParam<StarCase> {};

TEST_P(CrossingStar, EveryCrossingGetsItsOwnVertexAtItsPlace)
{
    const StarCase& c = GetParam();
    const double ox = c.survey ? 512375 : 0, oy = c.survey ? 5212350 : 0;
    // The rounding of the coordinates: two units of the last digit.
    const double rounding = 2 * std::ldexp(std::numeric_limits<double>::epsilon(), std::ilogb(ox + oy + 100));
    const int longCount = 8;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<double> pts = {ox, oy, ox + 100, oy, ox + 100, oy + 100, ox, oy + 100};
        std::vector<int> segs = kSquareRing;
        std::vector<int> markers = {1, 1, 1, 1};
        auto addSegment = [&](double ax, double ay, double bx, double by) {
            pts.insert(pts.end(), {ax, ay, bx, by});
            const int n = static_cast<int>(pts.size() / 2);
            segs.insert(segs.end(), {n - 2, n - 1});
            markers.push_back(static_cast<int>(markers.size()) + 1);
        };
        for (int k = 0; k < longCount; ++k) {
            const double a = M_PI * (k + 0.5 * u(gen)) / longCount;
            const double cx = ox + 50 + c.spread * (u(gen) - 0.5), cy = oy + 50 + c.spread * (u(gen) - 0.5);
            addSegment(cx - 45 * std::cos(a), cy - 45 * std::sin(a), cx + 45 * std::cos(a), cy + 45 * std::sin(a));
        }
        for (int i = 0; i < 3 * longCount + 10; ++i) {
            const double x = ox + 2 + 15 * u(gen) + (i % 2 ? 80 : 0), y = oy + 2 + 95 * u(gen);
            addSegment(x, y, x + 0.01, y + 0.013);
        }
        MeshRun r = MeshRun::run(c.switches, pts, segs, markers);
        ASSERT_EQ(r.createCode, TRI_OK);
        // The crossings of the long segments, computed from their ends.
        std::vector<std::array<long double, 2>> crossings;
        for (int i = 0; i < longCount; ++i) {
            for (int j = i + 1; j < longCount; ++j) {
                const double* a = &pts[8 + 4 * i];
                const double* b = &pts[8 + 4 * j];
                const long double ux = (long double)a[2] - a[0], uy = (long double)a[3] - a[1];
                const long double vx = (long double)b[2] - b[0], vy = (long double)b[3] - b[1];
                const long double wx = (long double)b[0] - a[0], wy = (long double)b[1] - a[1];
                const long double t = (wx * vy - wy * vx) / (ux * vy - uy * vx);
                crossings.push_back({a[0] + t * ux, a[1] + t * uy});
            }
        }
        // Each has a vertex within the rounding, none of a crossing that
        // lies further away.
        std::map<int, std::array<long double, 2>> taken;
        for (const auto& x : crossings) {
            int nearest = -1;
            long double best = std::numeric_limits<long double>::max();
            for (int v = static_cast<int>(pts.size() / 2); v < r.pointCount(); ++v) {
                const long double d = std::hypot(r.x(v) - x[0], r.y(v) - x[1]);
                if (d < best) {
                    best = d;
                    nearest = v;
                }
            }
            EXPECT_LE(best, rounding) << "crossing at (" << (double)x[0] << ", " << (double)x[1] << ")";
            const auto other = taken.emplace(nearest, x).first->second;
            EXPECT_LE(std::hypot(other[0] - x[0], other[1] - x[1]), 2 * rounding)
                << "two crossings share vertex " << nearest;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Spreads, CrossingStar,
                         ::testing::Values(StarCase{"Spread1em3", 1e-3, false, "pjzQ"},
                                           StarCase{"Spread1em6", 1e-6, false, "pjzQ"},
                                           StarCase{"Spread1em9", 1e-9, false, "pjzQ"},
                                           StarCase{"Spread1em12", 1e-12, false, "pjzQ"},
                                           StarCase{"Spread1em6Refined", 1e-6, false, "pjzQq25"},
                                           StarCase{"Spread1em3Refined", 1e-3, false, "pjzQq25"},
                                           StarCase{"Spread1em3AtSurveyCoordinates", 1e-3, true, "pjzQ"},
                                           StarCase{"Spread1em6AtSurveyCoordinates", 1e-6, true, "pjzQ"}),
                         [](const ::testing::TestParamInfo<StarCase>& p) { return std::string(p.param.name); });

} // namespace
