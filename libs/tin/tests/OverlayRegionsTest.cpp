/*
 * Checks how buildOverlayRegions divides the ground of two TINs into regions and shares out their
 * triangles. The tests build two grids, run the overlay with a selector and, in one case, a source
 * predicate, then compare areas, volumes or points with hand-worked values, with GEOS or with a
 * second run. The result holds a forest of ring trees and one map per TIN, keyed by the address of
 * a region's ring, with the null key for triangles outside the kept regions. A ring therefore
 * finds its entry only in the maps of the run that made it.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <geos/operation/polygonize/Polygonizer.h>
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "TinCheck.h"
#include "tin/core/Geometry.h"
#include "util/OverlayRegions.h"

using namespace tin::core;
using namespace tin::util;
using overlaytest::grid;

namespace {

double geosArea(const geos::geom::Geometry* g) { return g->getArea(); }

// Flattens the forest, so that a region nested inside another counts as a node of its own. Looking
// at the top-level trees alone would miss it.
std::vector<std::shared_ptr<Point2DIRingTree>> allNodes(const RegionList& regions)
{
    std::vector<std::shared_ptr<Point2DIRingTree>> nodes;
    for (const auto& tree : regions) {
        auto members = Point2DIRingTree::allMemberRings(tree);
        nodes.insert(nodes.end(), members.begin(), members.end());
    }
    return nodes;
}

// Sorted, so that two results can be compared index by index whatever order their regions come in.
std::vector<double> nodeAreas(const RegionList& regions)
{
    std::vector<double> areas;
    for (const auto& node : allNodes(regions)) areas.push_back(geosArea(node->geosPolygon()));
    std::sort(areas.begin(), areas.end());
    return areas;
}

// Adds the entry under the null key too, so the sum stands for the whole TIN and not just for its
// regions.
double mapVolume(const RegionTinMap& map)
{
    double v = 0;
    for (const auto& entry : map) v += tinVolume(entry.second);
    return v;
}

// A curved height, so neighbouring triangles lie in different planes and the crossing with a
// tilted plane bends from triangle to triangle.
double wave(double x, double y) { return std::sin(0.7 * x) + 0.5 * std::cos(0.9 * y); }

double tilted(double x, double y) { return 0.15 * x - 0.1 * y + 0.2; }

// Leaves the region list as it is, so every region found goes on to retriangulation.
const RegionSelector KEEP_ALL = [](RegionList*, const Tin&, const Tin&) {};

} // namespace

// The planes meet on x + y = 6, which cuts a corner triangle of 6 * 6 / 2 = 18 from the 10 x 10
// square and leaves 82. Both heights are linear, so the triangles reproduce them whatever the grid
// size, and the different grids (4 and 5) only make the triangle sides cross.
TEST(OverlayRegionsTest, CrossingPlanesGiveTwoAnalyticRegions)
{
    Tin flat = grid(0, 0, 10, 10, 4, [](double, double) { return 0.0; });
    Tin slope = grid(0, 0, 10, 10, 5, [](double x, double y) { return x + y - 6; });
    OverlayRegions r = buildOverlayRegions(flat, slope, KEEP_ALL);
    ASSERT_EQ(r.regions.size(), 2u);
    for (const auto& tree : r.regions) EXPECT_TRUE(tree->childRings().empty());
    std::vector<double> areas = nodeAreas(r.regions);
    EXPECT_NEAR(areas[0], 18, 1e-9);
    EXPECT_NEAR(areas[1], 82, 1e-9);
    // Each region holds triangles of both TINs over its whole area.
    for (const auto& tree : r.regions) {
        for (const RegionTinMap* map : {&r.first, &r.second}) {
            auto found = map->find(tree->ring().get());
            // Stops the test before the iterator is dereferenced below.
            ASSERT_NE(found, map->end());
            EXPECT_TRUE(tintest::isConsistent(found->second));
            EXPECT_NEAR(tintest::planeArea(found->second), geosArea(tree->geosPolygon()), 1e-9);
        }
    }
    // at() throws for a missing key, so these lines also require the null entry to exist for both
    // TINs even when no triangle is left over.
    EXPECT_TRUE(r.first.at(nullptr).empty());
    EXPECT_TRUE(r.second.at(nullptr).empty());
}

// Takes the cut lines reported by the overlay and lets GEOS form the faces independently. The
// polygonizer needs lines that meet only at their end points, so a crossing without a shared node
// would change its faces and show up here.
TEST(OverlayRegionsTest, RegionsMatchPolygonizedCutLines)
{
    Tin first = grid(0, 0, 10, 10, 7, wave);
    Tin second = grid(4, 3, 14, 13, 5, tilted);
    OverlayRegions r = buildOverlayRegions(first, second, KEEP_ALL);
    EXPECT_FALSE(r.crossingSegments.empty());

    // Owns the line strings for as long as the polygonizer works on them, since it refers to its
    // input and doesn't copy it. Declared first, they are destroyed after it.
    std::vector<std::unique_ptr<geos::geom::LineString>> lines;
    auto addLine = [&](const Edge2D& e) {
        lines.push_back(geosSegment(e.point1()->x(), e.point1()->y(), e.point2()->x(), e.point2()->y()));
    };
    for (const auto& e : r.boundaryEdges) addLine(*e);
    for (const auto& e : r.crossingSegments) addLine(*e);
    geos::operation::polygonize::Polygonizer polygonizer;
    // The cast selects the overload that takes a general geometry.
    for (const auto& line : lines) polygonizer.add(static_cast<const geos::geom::Geometry*>(line.get()));
    std::vector<double> faceAreas;
    for (const auto& face : polygonizer.getPolygons()) faceAreas.push_back(geosArea(face.get()));
    std::sort(faceAreas.begin(), faceAreas.end());
    std::vector<double> areas = nodeAreas(r.regions);
    // Equal sizes are required before the loop indexes both lists, and the next line rules out a
    // match on a trivially small overlay.
    ASSERT_EQ(areas.size(), faceAreas.size());
    ASSERT_GT(areas.size(), 3u);
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], faceAreas[i], 1e-9) << i;
}

// The grids share only [4, 10] x [3, 10], so each TIN also has ground of its own. Retriangulating
// must neither lose nor double any part of a surface, hence the entries of each map add up to the
// volume of the TIN they came from.
TEST(OverlayRegionsTest, RegionVolumesSumToTinVolume)
{
    Tin first = grid(0, 0, 10, 10, 7, wave);
    Tin second = grid(4, 3, 14, 13, 5, tilted);
    OverlayRegions r = buildOverlayRegions(first, second, KEEP_ALL);
    const double v1 = tinVolume(first);
    const double v2 = tinVolume(second);
    for (const RegionTinMap* map : {&r.first, &r.second}) {
        for (const auto& entry : *map) EXPECT_TRUE(tintest::isConsistent(entry.second));
    }
    EXPECT_NEAR(mapVolume(r.first), v1, 1e-9 * std::abs(v1));
    EXPECT_NEAR(mapVolume(r.second), v2, 1e-9 * std::abs(v2));
    // The second TIN has no triangle where only the first lies: no entry there.
    EXPECT_LT(r.second.size(), allNodes(r.regions).size() + 1);
}

TEST(OverlayRegionsTest, SourceKeepsOnlyTheRegionsTakenFromEachTin)
{
    Tin first = grid(0, 0, 10, 10, 7, wave);
    Tin second = grid(4, 3, 14, 13, 5, tilted);
    const OverlayRegions all = buildOverlayRegions(first, second, KEEP_ALL);
    // Regions of an odd number of corners on the left half come from the second TIN.
    auto takesSecond = [](const Point2DIRingTree& node) {
        // The equality pairs both conditions: an odd ring left of x = 7 and an even ring from 7 on
        // go to the second TIN, the others to the first. With 5 points at x = 5 it gives true ==
        // true, so second; with 4 points at x = 5 it gives false == true, so first.
        return (node.ring()->points().size() % 2 == 1) == (regionInteriorPoint(node).x() < 7);
    };
    const OverlayRegions part = buildOverlayRegions(first, second, KEEP_ALL, takesSecond);
    // Compared without a tolerance: the predicate may decide which triangles are kept, but must
    // not shift a region's outline at all.
    ASSERT_EQ(nodeAreas(part.regions), nodeAreas(all.regions));
    std::size_t fromFirst = 0, fromSecond = 0;
    for (const auto& node : allNodes(part.regions)) {
        const bool fromTheSecond = takesSecond(*node);
        const RegionTinMap& kept = fromTheSecond ? part.second : part.first;
        const RegionTinMap& dropped = fromTheSecond ? part.first : part.second;
        const RegionTinMap& whole = fromTheSecond ? all.second : all.first;
        const Point2DIRing* ring = node->ring().get();
        EXPECT_EQ(dropped.count(ring), 0u);
        // The same region of the full run, found by its area.
        const double area = geosArea(node->geosPolygon());
        // Any comparison with NaN fails, so a region without a counterpart in the full run is
        // reported and not passed over.
        double wholeVolume = std::nan("");
        for (const auto& other : allNodes(all.regions)) {
            auto found = whole.find(other->ring().get());
            // Ring addresses differ between the two runs, so the area serves as the key. It has to
            // be unique to within 1e-9 for this to find the right region.
            if (found != whole.end() && std::abs(geosArea(other->geosPolygon()) - area) < 1e-9) {
                wholeVolume = tinVolume(found->second);
            }
        }
        auto found = kept.find(ring);
        // The chosen TIN may have no triangles in this region, as where the second is chosen on
        // ground that only the first covers. Such a region isn't counted below.
        if (found == kept.end()) continue;
        (fromTheSecond ? fromSecond : fromFirst) += 1;
        EXPECT_NEAR(tinVolume(found->second), wholeVolume, 1e-9) << area;
    }
    // Both counts must be positive, or one side of the choice would have gone untested.
    EXPECT_GT(fromFirst, 0u);
    EXPECT_GT(fromSecond, 0u);
    // The rest stays with the first TIN only.
    EXPECT_EQ(part.first.count(nullptr), 1u);
    EXPECT_EQ(part.second.count(nullptr), 0u);
    EXPECT_NEAR(tinVolume(part.first.at(nullptr)), tinVolume(all.first.at(nullptr)), 1e-9);
}

// The rings are copied out as plain coordinates because each result dies with its call. The exact
// comparison covers the order of the regions as well as each ring's starting point and direction.
TEST(OverlayRegionsTest, RepeatedRunGivesSameRegions)
{
    Tin first = grid(0, 0, 10, 10, 6, wave);
    Tin second = grid(2, 1, 12, 11, 4, tilted);
    auto rings = [&]() {
        OverlayRegions r = buildOverlayRegions(first, second, KEEP_ALL);
        std::vector<std::vector<std::pair<double, double>>> all;
        for (const auto& node : allNodes(r.regions)) {
            std::vector<std::pair<double, double>> c;
            for (const auto& p : node->ring()->points()) c.emplace_back(p->x(), p->y());
            all.push_back(c);
        }
        return all;
    };
    auto a = rings();
    auto b = rings();
    EXPECT_EQ(a, b);
    EXPECT_GT(a.size(), 2u);
}

TEST(OverlayRegionsTest, SelectorRemovesRegionsBeforeRetriangulation)
{
    Tin flat = grid(0, 0, 10, 10, 4, [](double, double) { return 0.0; });
    Tin slope = grid(0, 0, 10, 10, 5, [](double x, double y) { return x + y - 6; });
    int calls = 0;
    // The selector edits the list in place. Which of the two regions is last doesn't matter: 18
    // and 82 add up to 100 either way.
    OverlayRegions r = buildOverlayRegions(flat, slope, [&](RegionList* regions, const Tin&, const Tin&) {
        ++calls;
        regions->pop_back();
    });
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(r.regions.size(), 1u);
    // The dropped region's triangles stay under the null key.
    const double kept = geosArea(r.regions[0]->geosPolygon());
    double rest = 0;
    for (const auto& t : r.first.at(nullptr).allTriangles()) rest += t->area();
    EXPECT_NEAR(kept + rest, 100, 1e-9);
}

TEST(OverlayRegionsTest, WithoutRegionsTheTinKeepsItsTriangles)
{
    Tin first = grid(0, 0, 10, 10, 3, wave);
    Tin second = grid(2, 2, 8, 8, 2, tilted);
    OverlayRegions r =
        buildOverlayRegions(first, second, [](RegionList* regions, const Tin&, const Tin&) { regions->clear(); });
    ASSERT_EQ(r.first.size(), 1u);
    const Tin& rest = r.first.at(nullptr);
    ASSERT_EQ(rest.allTriangles().size(), first.allTriangles().size());
    // Identifies a triangle by the addresses of its corners, sorted so that the starting corner
    // has no influence. Equal keys mean that the very same Point objects are used, not copies with
    // equal coordinates.
    auto corners = [](const Triangle& t) {
        std::vector<const Point*> c{t.point1().get(), t.point2().get(), t.point3().get()};
        std::sort(c.begin(), c.end());
        return c;
    };
    // A set hides a triangle stored twice; the count of 3 * 3 * 2 = 18 checked above would reveal
    // it.
    std::set<std::vector<const Point*>> before, after;
    for (const auto& t : first.allTriangles()) before.insert(corners(*t));
    for (const auto& t : rest.allTriangles()) after.insert(corners(*t));
    EXPECT_EQ(before, after);
}

// The heights 0 and 1 never cross, so the small outline alone divides the ground: 2 x 2 = 4 inside
// and 100 - 4 = 96 around it. The outline at 3.3 and 5.3 misses the big grid's lines, 2.5 apart,
// so it runs through triangles that have to be cut.
TEST(OverlayRegionsTest, NestedRegionHasItsOwnEntry)
{
    Tin big = grid(0, 0, 10, 10, 4, [](double, double) { return 0.0; });
    Tin small = grid(3.3, 3.3, 5.3, 5.3, 1, [](double, double) { return 1.0; });
    OverlayRegions r = buildOverlayRegions(big, small, KEEP_ALL);
    ASSERT_EQ(r.regions.size(), 1u);
    const auto& outer = r.regions[0];
    ASSERT_EQ(outer->childRings().size(), 1u);
    const auto inner = outer->childRings()[0];
    auto area = [](const Tin& tin) {
        double a = 0;
        for (const auto& t : tin.allTriangles()) a += t->area();
        return a;
    };
    EXPECT_NEAR(area(r.first.at(outer->ring().get())), 96, 1e-9);
    EXPECT_NEAR(area(r.first.at(inner->ring().get())), 4, 1e-9);
    EXPECT_NEAR(area(r.second.at(inner->ring().get())), 4, 1e-9);
    // Only the first TIN lies in the outer band; the second still has its
    // entry for the region nested in the band.
    EXPECT_EQ(r.second.count(outer->ring().get()), 0u);
    EXPECT_TRUE(r.first.at(nullptr).empty());
}
