/*
 * Overlays two TINs and decides region by region which of them supplies the surface. Both are
 * cropped to the overlap of their bounding boxes, the crops are divided into trees of rings with
 * the triangles of either TIN per ring, and a selector trims the trees. One elevation comparison
 * inside each remaining region then picks its source, and the chosen triangles are joined with the
 * untouched part of the first TIN when the rest is to be kept. The TinModifier operations differ
 * in comparison, selector and keepRest; the volume calculation uses the same regions but sums
 * differences instead.
 */
#include "util/TinOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <geos/util/TopologyException.h>
#include <meshworker/TriangleProcessError.h>

#include "tin/core/Geometry.h"
#include "tin/util/TinModifier.h"

namespace tin {
namespace util {

using core::Point2D;
using core::Point2DIRingTree;
using core::Tin;
using core::Triangle;

namespace {

using TrianglePtr = std::shared_ptr<Triangle>;
using NodePtr = std::shared_ptr<Point2DIRingTree>;
using NodeDecision = std::function<bool(const Point2DIRingTree&)>;

// Tests a tree from the leaves up and returns the verdict on its root. A passing child of a
// failing parent is appended as a tree of its own, as it would otherwise be lost with the parent.
// A failing child of a passing parent stays in the tree, so later steps must judge each node
// again.
bool nodeTest(const NodePtr& node, RegionList* regions, const NodeDecision& decide)
{
    const bool passes = decide(*node);
    for (const NodePtr& child : node->childRings()) {
        const bool childPasses = nodeTest(child, regions, decide);
        if (!passes && childPasses) regions->push_back(child);
    }
    return passes;
}

void filterRegions(RegionList* regions, const NodeDecision& decide)
{
    std::size_t i = 0;
    // The size is read anew on each turn because nodeTest appends trees, which then get their own
    // turn.
    while (i < regions->size()) {
        // The pointer is copied: nodeTest may grow the list and move its elements, which would
        // leave a reference dangling.
        NodePtr tree = (*regions)[i];
        if (nodeTest(tree, regions, decide)) {
            ++i;
        } else {
            // The next tree moves into place i, so the index stays.
            regions->erase(regions->begin() + static_cast<long>(i));
        }
    }
}

void addAll(Tin* target, const Tin& source) { target->addTriangles(source); }

using CornerTriple = std::array<const core::Point*, 3>;

// Identifies a triangle by its corner objects, not their coordinates. Sorting makes the result
// independent of the starting corner and the winding: a, b, c and b, c, a give the same triple.
CornerTriple cornersOf(const Triangle& t)
{
    CornerTriple c{t.point1().get(), t.point2().get(), t.point3().get()};
    std::sort(c.begin(), c.end(), std::less<const core::Point*>());
    return c;
}

// Triangles of part that base lacks go to added, triangles of base that part
// lacks to removed; then a pair with the same three corners drops out of both.
void changeOutputs(const Tin& base, const Tin& part, Tin* added, Tin* removed)
{
    // Example: base has triangles abc and cde, part has a new object on bca and a new triangle
    // cdf. Both of part's are fresh and both of base's are gone; abc and bca then cancel out,
    // which leaves cdf as added and cde as removed.
    std::vector<TrianglePtr> fresh;
    std::unordered_set<const Triangle*> kept;
    for (const TrianglePtr& t : part.allTriangles()) {
        if (base.containsTriangle(t)) {
            kept.insert(t.get());
        } else {
            fresh.push_back(t);
        }
    }
    std::vector<TrianglePtr> gone;
    for (const TrianglePtr& t : base.allTriangles()) {
        if (!kept.count(t.get())) gone.push_back(t);
    }
    // The gone triangles by corner triple, for the look-up of each fresh one.
    std::vector<std::pair<CornerTriple, std::size_t>> byCorners;
    byCorners.reserve(gone.size());
    for (std::size_t k = 0; k < gone.size(); ++k) byCorners.emplace_back(cornersOf(*gone[k]), k);
    std::sort(byCorners.begin(), byCorners.end());
    std::vector<char> goneMatched(gone.size(), 0);
    std::vector<TrianglePtr> addedKept;
    addedKept.reserve(fresh.size());
    for (const TrianglePtr& t : fresh) {
        const CornerTriple c = cornersOf(*t);
        // Index 0 is the lowest second value, so the search lands on the first entry with this
        // triple.
        auto it = std::lower_bound(byCorners.begin(), byCorners.end(), std::make_pair(c, std::size_t(0)));
        if (it == byCorners.end() || it->first != c) {
            addedKept.push_back(t);
            continue;
        }
        // Marks every gone triangle with these corners, and leaves the entries in place for
        // further fresh triangles with the same triple.
        for (; it != byCorners.end() && it->first == c; ++it) goneMatched[it->second] = 1;
    }
    std::vector<TrianglePtr> removedKept;
    removedKept.reserve(gone.size());
    for (std::size_t k = 0; k < gone.size(); ++k) {
        if (!goneMatched[k]) removedKept.push_back(gone[k]);
    }
    added->addTriangles(addedKept);
    removed->addTriangles(removedKept);
}

// The first TIN less the crop's triangles. Its tables are copied whole
// rather than rebuilt triangle by triangle, and no spatial index is copied:
// the result makes its own when first asked, so that the work follows the
// crop rather than the whole first TIN.
Tin firstWithout(const Tin& first, const Tin& crop)
{
    Tin result;
    result.addTriangles(first);
    for (const TrianglePtr& t : crop.allTriangles()) result.removeTriangle(t);
    return result;
}

// The triangles of tin that meet the box: tin itself when that is all of
// them, so that no second copy of a whole input is held, else a TIN of
// them kept in storage.
const Tin& cropOf(const Tin& tin, const core::Rect& box, Tin* storage)
{
    std::vector<TrianglePtr> inBox = tin.findTrianglesIntersectRect(box);
    // The caller can tell by the address of the returned reference that nothing was cropped.
    // Otherwise the reference points into storage, which has to live as long as the crop is used.
    if (inBox.size() == tin.allTriangles().size()) return tin;
    *storage = Tin(inBox);
    return *storage;
}

// The TINs share no ground when their boxes do not overlap or when one of
// them has no triangle in the overlap.
bool shareNoGround(const Tin& first, const Tin& second)
{
    const core::Rect a = first.boundingRect();
    const core::Rect b = second.boundingRect();
    // Only the boxes are compared here, and a box that is not valid counts as no overlap. TINs
    // whose boxes overlap without triangles there are caught by the callers' checks for empty
    // crops.
    return !a.isValid() || !b.isValid() || !a.intersects(b);
}

// Runs body and reports the failures that the overlay's callers handle
// through *ok, a failed triangulation (meshworker::TriangleProcessError)
// and, with geosFailures, a GEOS topology failure, as *ok false. Every
// other exception (broken internal checks among them) reaches the caller
// with *ok unwritten.
template <class Body>
void guarded(bool* ok, bool geosFailures, Body body)
{
    // The handlers write through ok, so it must not be null. Success is for the body to report as
    // its last step.
    try {
        body();
    } catch (const meshworker::TriangleProcessError&) {
        *ok = false;
    } catch (const core::GeosTopologyError&) {
        if (!geosFailures) throw;
        *ok = false;
    } catch (const geos::util::TopologyException&) {
        if (!geosFailures) throw;
        *ok = false;
    }
}

} // namespace

// Equal within SAME_ELEVATION counts as equal; NaN compares false.
bool lessOrEqual(double first, double second) { return first <= second || first - second < SAME_ELEVATION; }

// Not the opposite of lessOrEqual: elevations within the tolerance satisfy both, so near ties go
// to the second TIN whether adding or subtracting.
bool greaterOrEqual(double first, double second) { return first >= second || second - first < SAME_ELEVATION; }

bool alwaysTrue(double, double) { return true; }

// Decides a whole region from one interior point, so the two surfaces must not change order within
// a region.
bool regionTakesSecond(const Tin& firstCrop, const Tin& secondCrop, const Point2DIRingTree& region,
                       ElevationComparison comparison, bool keepRest)
{
    const Point2D p = regionInteriorPoint(region);
    double zFirst = 0;
    double zSecond = 0;
    // Ground that the first TIN lacks is never taken from the second, whatever the comparison.
    if (!firstCrop.interpolatedElevation(p, &zFirst)) return false;
    // Without keepRest the answer is true although the second TIN has nothing here:
    // assembleOverlay then looks in the second map, and the first TIN's triangles stay out of the
    // result.
    if (!secondCrop.interpolatedElevation(p, &zSecond)) return !keepRest;
    return comparison(zFirst, zSecond);
}

bool regionCoveredByBoth(const Tin& firstCrop, const Tin& secondCrop, const Point2DIRingTree& region)
{
    const Point2D p = regionInteriorPoint(region);
    double z = 0;
    // The elevation itself is not used; what counts is that both look-ups succeed.
    return firstCrop.interpolatedElevation(p, &z) && secondCrop.interpolatedElevation(p, &z);
}

RegionSelector filterRegionsByComparison(ElevationComparison comparison, bool keepRest)
{
    // The settings are captured by value because the selector is called after this function has
    // returned.
    return [comparison, keepRest](RegionList* regions, const Tin& first, const Tin& second) {
        filterRegions(regions, [&](const Point2DIRingTree& node) {
            return regionTakesSecond(first, second, node, comparison, keepRest);
        });
    };
}

RegionSelector filterRegionsCoveredByBoth()
{
    return [](RegionList* regions, const Tin& first, const Tin& second) {
        filterRegions(regions, [&](const Point2DIRingTree& node) { return regionCoveredByBoth(first, second, node); });
    };
}

RegionSelector keepAllRegions()
{
    // Regions that lack one of the TINs stay in the list and are settled by regionTakesSecond
    // during assembly.
    return [](RegionList*, const Tin&, const Tin&) {};
}

// Keeps or drops a tree as a whole by its root's polygon; the child rings are not tested. Null
// polygons are skipped, so an empty list or one of nulls leaves no region. Touching a polygon is
// enough to be kept.
void filterRegionsByPolygons(RegionList* regions, const std::vector<const geos::geom::Polygon*>& polygons)
{
    RegionList kept;
    for (const NodePtr& tree : *regions) {
        bool meets = false;
        for (const geos::geom::Polygon* polygon : polygons) {
            if (!polygon) continue;
            const geos::geom::Polygon* region = tree->geosPolygon();
            if (core::geosRun("intersects", [&] { return polygon->intersects(region); })) {
                meets = true;
                break;
            }
        }
        if (meets) kept.push_back(tree);
    }
    regions->swap(kept);
}

Tin assembleOverlay(const Tin& firstCrop, const Tin& secondCrop, const RegionList& regions,
                    const RegionTinMap& firstMap, const RegionTinMap& secondMap, ElevationComparison comparison,
                    bool keepRest, Tin* takenFromSecond)
{
    Tin result;
    if (keepRest) {
        // The entry under the null key belongs to no ring. It holds the first TIN's triangles
        // outside the regions, which the loop below would not reach.
        auto rest = firstMap.find(nullptr);
        if (rest != firstMap.end()) addAll(&result, rest->second);
    }
    std::vector<const Point2DIRingTree*> stack;
    // Pushed in reverse so that the regions come off the stack in list order, parents before
    // children: for A with children A1 and A2, followed by B, the order is A, A1, A2, B. Plain
    // pointers suffice since the region list owns the trees.
    for (auto it = regions.rbegin(); it != regions.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const Point2DIRingTree* node = stack.back();
        stack.pop_back();
        const core::Point2DIRing* ring = node->ring().get();
        // Asked for every node rather than once per tree, because a kept tree can contain nodes
        // that failed the selector.
        if (regionTakesSecond(firstCrop, secondCrop, *node, comparison, keepRest)) {
            // A ring without an entry has no triangles from that TIN and adds nothing.
            auto found = secondMap.find(ring);
            if (found != secondMap.end()) {
                addAll(&result, found->second);
                addAll(takenFromSecond, found->second);
            }
        } else {
            auto found = firstMap.find(ring);
            if (found != firstMap.end()) addAll(&result, found->second);
        }
        const auto children = node->childRings();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
    }
    return result;
}

Tin overlayTins(const Tin& first, const Tin& second, const RegionSelector& selector, ElevationComparison comparison,
                bool keepRest, bool* ok, Tin* takenFromSecond, Tin* addedTriangles, Tin* removedTriangles)
{
    bool scratchOk = false;
    if (!ok) ok = &scratchOk;
    Tin scratch[3];
    Tin* taken = takenFromSecond ? takenFromSecond : &scratch[0];
    Tin* added = addedTriangles ? addedTriangles : &scratch[1];
    Tin* removed = removedTriangles ? removedTriangles : &scratch[2];
    // Cleared before the inputs are read, so an output must not be the same object as one of the
    // input TINs.
    taken->clear();
    added->clear();
    removed->clear();

    Tin result;
    guarded(ok, true, [&]() {
        if (shareNoGround(first, second)) {
            // An empty crop removes nothing, which makes this a full copy of the first TIN.
            // Without keepRest the result stays empty, and either way this is a success.
            if (keepRest) result = firstWithout(first, Tin());
            *ok = true;
            return;
        }
        const core::Rect box = core::intersectionRect(first.boundingRect(), second.boundingRect());
        // Declared before the references below, which may point into them.
        Tin firstPart;
        Tin secondPart;
        const Tin& firstCrop = cropOf(first, box, &firstPart);
        const Tin& secondCrop = cropOf(second, box, &secondPart);
        if (firstCrop.empty() || secondCrop.empty()) {
            if (keepRest) result = firstWithout(first, Tin());
            *ok = true;
            return;
        }
        Tin assembled;
        {
            // The regions' triangles are released once assembled.
            OverlayRegions regions =
                buildOverlayRegions(firstCrop, secondCrop, selector, [&](const Point2DIRingTree& node) {
                    // The same rule with the same arguments as in assembleOverlay, so both steps
                    // reach the same verdict on a region.
                    return regionTakesSecond(firstCrop, secondCrop, node, comparison, keepRest);
                });
            assembled = assembleOverlay(firstCrop, secondCrop, regions.regions, regions.first, regions.second,
                                        comparison, keepRest, taken);
        }
        if (keepRest) {
            // Outside the crop the result is the first TIN itself, so only
            // the crop can lose or gain triangles.
            changeOutputs(firstCrop, assembled, added, removed);
            // The crop is the whole first TIN, so the assembled triangles are already the full
            // result.
            if (&firstCrop == &first) {
                result = std::move(assembled);
            } else {
                // With 1000 triangles in the first TIN and 40 of them in the crop, 960 are carried
                // over and the assembled ones take the place of the 40.
                result = firstWithout(first, firstCrop);
                addAll(&result, assembled);
            }
        } else {
            // Nothing outside the crop survives here, so the comparison runs against the whole
            // first TIN and those triangles count as removed too.
            changeOutputs(first, assembled, added, removed);
            result = std::move(assembled);
        }
        *ok = true;
    });
    // A failure gives an empty TIN, never a partly assembled one.
    if (!*ok) return Tin();
    return result;
}

// ---------------------------------------------------------------- TinModifier

namespace {

Tin withPolygons(const Tin& first, const Tin& second, const std::vector<const geos::geom::Polygon*>& polygons,
                 ElevationComparison comparison, bool* ok, Tin* taken, Tin* added, Tin* removed)
{
    RegionSelector byComparison = filterRegionsByComparison(comparison, true);
    // The comparison runs first because it can raise child regions to trees of their own, and the
    // polygon test then judges each of these by its own outline.
    RegionSelector selector = [byComparison, polygons](RegionList* regions, const Tin& a, const Tin& b) {
        byComparison(regions, a, b);
        filterRegionsByPolygons(regions, polygons);
    };
    return overlayTins(first, second, selector, comparison, true, ok, taken, added, removed);
}

} // namespace

// Takes the second TIN where it is level with or above the first: elevations 10 and 12 give the
// second, 12 and 10 keep the first. The polygons limit this to region trees that meet one of them.
Tin TinModifier::add(const Tin& first, const Tin& second, const std::vector<const geos::geom::Polygon*>& polygons,
                     bool* ok, Tin* takenFromSecond, Tin* addedTriangles, Tin* removedTriangles)
{
    return withPolygons(first, second, polygons, lessOrEqual, ok, takenFromSecond, addedTriangles, removedTriangles);
}

Tin TinModifier::add(const Tin& first, const Tin& second, bool* ok, Tin* takenFromSecond, Tin* addedTriangles,
                     Tin* removedTriangles)
{
    return overlayTins(first, second, filterRegionsByComparison(lessOrEqual, true), lessOrEqual, true, ok,
                       takenFromSecond, addedTriangles, removedTriangles);
}

Tin TinModifier::addOver(const Tin& first, const Tin& second, bool* ok, Tin* takenFromSecond, Tin* addedTriangles,
                         Tin* removedTriangles)
{
    return add(first, second, ok, takenFromSecond, addedTriangles, removedTriangles);
}

// The counterpart of add that follows the lower surface: elevations 10 and 12 keep the first TIN,
// 12 and 10 take the second.
Tin TinModifier::sub(const Tin& first, const Tin& second, const std::vector<const geos::geom::Polygon*>& polygons,
                     bool* ok, Tin* takenFromSecond, Tin* addedTriangles, Tin* removedTriangles)
{
    return withPolygons(first, second, polygons, greaterOrEqual, ok, takenFromSecond, addedTriangles, removedTriangles);
}

Tin TinModifier::sub(const Tin& first, const Tin& second, bool* ok, Tin* takenFromSecond, Tin* addedTriangles,
                     Tin* removedTriangles)
{
    return overlayTins(first, second, filterRegionsByComparison(greaterOrEqual, true), greaterOrEqual, true, ok,
                       takenFromSecond, addedTriangles, removedTriangles);
}

Tin TinModifier::subOver(const Tin& first, const Tin& second, bool* ok, Tin* takenFromSecond, Tin* addedTriangles,
                         Tin* removedTriangles)
{
    return sub(first, second, ok, takenFromSecond, addedTriangles, removedTriangles);
}

// Uses the second TIN's surface wherever both have an elevation, regardless of height. As keepRest
// is false, ground covered by the first TIN alone drops out of the result.
Tin TinModifier::overwrite(const Tin& first, const Tin& second, bool* ok, Tin* takenFromSecond, Tin* addedTriangles,
                           Tin* removedTriangles)
{
    return overlayTins(first, second, keepAllRegions(), alwaysTrue, false, ok, takenFromSecond, addedTriangles,
                       removedTriangles);
}

// Unlike overwrite, it discards regions not covered by both TINs before assembly; a covered child
// of such a region goes on as its own tree.
Tin TinModifier::overwrite_deleteLonelyRegions(const Tin& first, const Tin& second, bool* ok, Tin* takenFromSecond,
                                               Tin* addedTriangles, Tin* removedTriangles)
{
    return overlayTins(first, second, filterRegionsCoveredByBoth(), alwaysTrue, false, ok, takenFromSecond,
                       addedTriangles, removedTriangles);
}

// Sums the volumes between the surfaces over ground that both TINs cover. The second output is
// zero or negative, not a magnitude. TINs without common ground give zero for both and count as
// success.
void TinModifier::calculateDifferences(const Tin& first, const Tin& second, bool* ok, double* secondAbove,
                                       double* secondBelow)
{
    bool scratchOk = false;
    if (!ok) ok = &scratchOk;
    double above = 0;
    double below = 0;
    guarded(ok, false, [&]() {
        if (!shareNoGround(first, second)) {
            const core::Rect box = core::intersectionRect(first.boundingRect(), second.boundingRect());
            Tin firstPart;
            Tin secondPart;
            const Tin& firstCrop = cropOf(first, box, &firstPart);
            const Tin& secondCrop = cropOf(second, box, &secondPart);
            if (!firstCrop.empty() && !secondCrop.empty()) {
                OverlayRegions regions = buildOverlayRegions(firstCrop, secondCrop, filterRegionsCoveredByBoth());
                // Keyed by node because the selector can list one twice: with A passing, its child
                // B failing and B's child C passing, C is in A's tree and also a tree of its own.
                // The map counts it once.
                std::map<const Point2DIRingTree*, double> differences;
                for (const NodePtr& tree : regions.regions) {
                    for (const NodePtr& node : Point2DIRingTree::allMemberRings(tree)) {
                        const core::Point2DIRing* ring = node->ring().get();
                        auto a = regions.first.find(ring);
                        auto b = regions.second.find(ring);
                        // A kept tree may hold nodes covered by one TIN or none, which have no
                        // pair of volumes to compare.
                        if (a == regions.first.end() || b == regions.second.end()) continue;
                        // Volumes of 120 for the second and 100 for the first give 20, which goes
                        // to above; 80 and 100 give -20, which goes to below.
                        differences.emplace(node.get(), tinVolume(b->second) - tinVolume(a->second));
                    }
                }
                // Summed from the smallest magnitude up, so that the sums do
                // not depend on where the region nodes lie in memory.
                std::vector<double> values;
                values.reserve(differences.size());
                for (const auto& entry : differences) values.push_back(entry.second);
                std::sort(values.begin(), values.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
                for (double v : values) {
                    if (v > 0) {
                        above += v;
                    } else {
                        below += v;
                    }
                }
            }
        }
        *ok = true;
    });
    // After a failure the caller's two values stay as they were.
    if (!*ok) return;
    if (secondAbove) *secondAbove = above;
    if (secondBelow) *secondBelow = below;
}

} // namespace util
} // namespace tin
