/*
 * Checks the helpers that carry points, segments and rings into the flat arrays of a triangulation
 * call and turn its results back into points. Registration must come first: it gives each new
 * position an index, and the segment helpers look positions up in the same map to write those
 * indices. The last tests work on finished surfaces instead, finding or making points on a Tin by
 * position and chaining loose edges into closed rings.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/util/PointSetModifier.h"
#include "util/TriangleBridge.h"

using namespace tin::core;
using namespace tin::util;

namespace {

using PointPtr = std::shared_ptr<Point>;

PointPtr pt(double x, double y, double z = 0) { return std::make_shared<Point>(x, y, z); }

// Bundles the containers that one triangulation input shares. They must stay together across
// calls, since indices written to segments refer to indexList and segmentSet remembers what was
// already written.
struct Input {
    std::vector<double> coordinates;
    std::vector<PointPtr> indexList;
    PositionMap positions;
    std::vector<int> segments;
    std::vector<int> markers;
    SegmentSet segmentSet;

    void add(const PointPtr& a, const PointPtr& b, int marker = 0)
    {
        addSegment(a, b, marker, segments, markers, positions, segmentSet);
    }
};

} // namespace

TEST(TriangleBridge, FirstPointAtAPositionWins)
{
    Input in;
    // Positions are matched exactly: twin differs from a only in elevation and is dropped, while
    // near, 1e-12 away in x, gets an entry of its own.
    auto a = pt(1, 2), twin = pt(1, 2, 5), near = pt(1 + 1e-12, 2), b = pt(3, 4);
    registerPoints({a, twin, near, b}, in.coordinates, in.indexList, in.positions);
    EXPECT_EQ(in.indexList, (std::vector<PointPtr>{a, near, b}));
    EXPECT_EQ(in.coordinates, (std::vector<double>{1, 2, 1 + 1e-12, 2, 3, 4}));
    EXPECT_EQ(a->id(), 0);
    // A dropped point keeps its undefined id, so callers must go through the position map rather
    // than read an index from the point.
    EXPECT_EQ(twin->id(), Point::UNDEFINED_ID);
    EXPECT_EQ(near->id(), 1);
    registerPoint(a, in.coordinates, in.indexList, in.positions);
    EXPECT_EQ(a->id(), 0);
    EXPECT_EQ(in.indexList.size(), 3u);
    // A segment ending at the twin is written with the first point's index.
    in.add(twin, b);
    // b was the fourth point passed but holds index 2, because twin took no index.
    EXPECT_EQ(in.segments, (std::vector<int>{0, 2}));
}

TEST(TriangleBridge, SegmentsAreWrittenOncePerDirection)
{
    Input in;
    auto a = pt(0, 0), b = pt(1, 0);
    registerPoints({a, b}, in.coordinates, in.indexList, in.positions);
    in.add(a, b, 1);
    // The repeat is dropped together with its marker, so marker 1 from the first call stays and
    // the two arrays keep step: two indices for each marker.
    in.add(a, b, 2);
    EXPECT_EQ(in.segments, (std::vector<int>{0, 1}));
    EXPECT_EQ(in.markers, (std::vector<int>{1}));
    in.add(b, a, 3);
    EXPECT_EQ(in.segments, (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(in.markers, (std::vector<int>{1, 3}));
}

TEST(TriangleBridge, UnregisteredPositionThrowsWithLocation)
{
    PositionMap positions;
    try {
        getPointAt(Point2D(12.5, 0.123456789), positions);
        FAIL();
    } catch (const AssertError& e) {
        // The message prints coordinates with six significant digits, so 0.123456789 appears as
        // 0.123457.
        EXPECT_STREQ(e.what(), "Point not found in getPointAt at (12.5, 0.123457)");
    }
    Input in;
    auto a = pt(0, 0);
    registerPoint(a, in.coordinates, in.indexList, in.positions);
    EXPECT_THROW(in.add(a, pt(5, 5)), AssertError);
}

TEST(TriangleBridge, RingGivesOneSegmentPerSide)
{
    auto a = pt(0, 0), b = pt(4, 0), c = pt(4, 3), d = pt(0, 3);
    // The ring repeats its first point at the end; registration folds that repeat away, leaving 4
    // points for 5 ring entries.
    PointRing ring({a, b, c, d, a});
    Input in;
    registerRingPoints(ring, in.coordinates, in.indexList, in.positions);
    EXPECT_EQ(in.indexList.size(), 4u);
    addRingSegments(ring, 7, in.segments, in.markers, in.positions, in.segmentSet);
    ASSERT_EQ(in.segments.size(), 8u);
    EXPECT_EQ(in.markers, (std::vector<int>(4, 7)));
    // The last side closes back to the first point.
    EXPECT_EQ(in.segments[7], in.segments[0]);
}

TEST(TriangleBridge, OutputHelpersAndRelease)
{
    triangleio_t out;
    // Zeroing makes the pointers not set below null, so the release call at the end does not meet
    // indeterminate values.
    std::memset(&out, 0, sizeof(out));
    out.numberofpoints = 3;
    out.pointlist = static_cast<double*>(std::malloc(6 * sizeof(double)));
    const double xy[] = {0, 0, 3, 0, 0, 6};
    std::memcpy(out.pointlist, xy, sizeof(xy));
    out.trianglelist = static_cast<int*>(std::malloc(3 * sizeof(int)));
    out.trianglelist[0] = 0;
    out.trianglelist[1] = 1;
    out.trianglelist[2] = 2;
    Point2D p = outputPoint(out, 1);
    EXPECT_EQ(p.x(), 3);
    EXPECT_EQ(p.id(), -1);
    // The centroid is the mean of the three corners: (0 + 3 + 0) / 3 = 1 and (0 + 0 + 6) / 3 = 2.
    Point2D c = triangleCentroid(out, out.trianglelist);
    EXPECT_EQ(c.x(), 1);
    EXPECT_EQ(c.y(), 2);
    freeTriangleOutput(out);
    EXPECT_EQ(out.pointlist, nullptr);
    EXPECT_EQ(out.trianglelist, nullptr);
}

TEST(TriangleBridge, CandidatesPerSurfaceLevel)
{
    // Four triangles around (1, 1) on one plane.
    Tin tin;
    auto m = pt(1, 1, 1);
    auto s0 = pt(0, 0, 0), s1 = pt(2, 0, 2), s2 = pt(2, 2, 4), s3 = pt(0, 2, 2);
    tin.addTriangle(s0, s1, m);
    tin.addTriangle(s1, s2, m);
    tin.addTriangle(s2, s3, m);
    tin.addTriangle(s3, s0, m);
    // At a corner: that corner with its four triangles.
    auto atCorner = getOrCreatePoints(Point2D(1, 1), tin);
    ASSERT_EQ(atCorner.size(), 1u);
    EXPECT_EQ(atCorner[0].first, m);
    EXPECT_EQ(atCorner[0].second.size(), 4u);
    // On a shared side: one level, one candidate.
    auto onSide = getOrCreatePoints(Point2D(0.5, 0.5), tin);
    ASSERT_EQ(onSide.size(), 1u);
    // (0.5, 0.5) is the midpoint between s0 at elevation 0 and m at elevation 1, hence 0.5,
    // although two triangles meet there.
    EXPECT_NEAR(onSide[0].first->elevation(), 0.5, 1e-12);

    // A vertical step: a second square at another height sharing the side x = 2.
    Tin step;
    auto l0 = pt(0, 0, 0), l1 = pt(2, 0, 0), l2 = pt(2, 2, 0), l3 = pt(0, 2, 0);
    auto h1 = pt(2, 0, 5), h2 = pt(2, 2, 5), h3 = pt(4, 0, 5), h4 = pt(4, 2, 5);
    step.addTriangle(l0, l1, l2);
    step.addTriangle(l0, l2, l3);
    step.addTriangle(h1, h3, h4);
    step.addTriangle(h1, h4, h2);
    // (2, 1) lies on the side x = 2 of both squares, so it yields one candidate at height 0 and
    // one at height 5.
    EXPECT_EQ(getOrCreatePoints(Point2D(2, 1), step).size(), 2u);
    EXPECT_THROW(getOrCreatePoints(Point2D(9, 9), step), AssertError);

    // The hint picks the level.
    EXPECT_EQ(getOrCreatePoint(Point2D(2, 0), step, Point2D(3, 0.5)), h1);
    EXPECT_EQ(getOrCreatePoint(Point2D(2, 0), step, Point2D(1, 0.5)), l1);
    auto made = getOrCreatePoint(Point2D(1, 0.5), step, Point2D(1, 0.5));
    EXPECT_NEAR(made->elevation(), 0, 1e-12);
    EXPECT_THROW(getOrCreatePoint(Point2D(9, 9), step, Point2D(9, 9)), AssertError);
}

TEST(TriangleBridge, RingsFromEdgeMap)
{
    auto a = pt(0, 0), b = pt(1, 0), c = pt(1, 1), d = pt(0, 1);
    auto e = pt(5, 0), f = pt(6, 0), g = pt(6, 1), h = pt(5, 1);
    auto& edges = EdgeFactory::instance();
    PointEdgesMap map;
    // Stores the edge under both its ends, so a ring can be followed from either side.
    auto add = [&](const PointPtr& p, const PointPtr& q) {
        auto edge = edges.factory(p, q);
        map[p].push_back(edge);
        map[q].push_back(edge);
    };
    add(a, b);
    add(b, c);
    add(c, d);
    add(d, a);
    auto rings = buildRingsFromEdgeMap(map);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0]->points().size(), 5u);
    EXPECT_EQ(rings[0]->points().front(), rings[0]->points().back());
    // Building the rings consumes the map, which lets the next steps fill it again from empty.
    EXPECT_TRUE(map.empty());

    for (auto& s : {std::vector<PointPtr>{a, b, c, d}, std::vector<PointPtr>{e, f, g, h}}) {
        for (int i = 0; i < 4; ++i) add(s[i], s[(i + 1) % 4]);
    }
    EXPECT_EQ(buildRingsFromEdgeMap(map).size(), 2u);

    // An open chain: a and c have one edge each, so no ring can close and the call throws.
    add(a, b);
    add(b, c);
    EXPECT_THROW(buildRingsFromEdgeMap(map), AssertError);
}
