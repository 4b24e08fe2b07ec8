/*
 * Clips a point set by a polygon, and re-forms its region and hole rings where breaklines divide
 * them. Both operations go through a triangulation and read the result back into a point set. The
 * division feeds only ring and breakline points to the engine, gathers rings from the output edges
 * marked as outline, and then sorts those rings into regions and holes with the help of a
 * temporary network.
 */
#include "tin/util/PointSetModifier.h"

#include <vector>

#include <meshworker/TriangleProcess.h>

#include "core/TinOutline.h"
#include "tin/util/PointSetToTin.h"
#include "tin/util/TinModifier.h"
#include "tin/util/TinToPointSet.h"
#include "util/TriangleBridge.h"

namespace tin {
namespace util {

namespace {

// Triangle gives boundary edges marked 0 the marker 1, so outlines need another value to be told
// apart from breaklines on the boundary.
const int OUTLINE_MARKER = 2;
const int BREAKLINE_MARKER = 0;

// Engine points from the set's outlines and breakline ends: region rings,
// then hole rings, then breaklines; each exact position once.
void registerRingAndBreaklinePoints(const core::PointSet& set, std::vector<double>& coordinates,
                                    std::vector<std::shared_ptr<core::Point>>& points, PositionMap& positions)
{
    for (const auto& r : set.allRegions()) registerRingPoints(*r, coordinates, points, positions);
    for (const auto& h : set.allHoles()) registerRingPoints(*h, coordinates, points, positions);
    for (const auto& b : set.allBreaklines()) {
        registerPoint(b->point(0), coordinates, points, positions);
        registerPoint(b->point(1), coordinates, points, positions);
    }
}

} // namespace

core::PointSet PointSetModifier::clipByPolygon(const core::PointSet& set, const core::Polygon& polygon)
{
    // The flags ask for all points, not just outlines, and for no refinement. A set without
    // regions is triangulated within its convex hull.
    const core::Tin triangulation = PointSetToTin::convertCleanPointSet(set, false, false);
    const core::Tin kept = TinModifier::clipByPolygon(triangulation, polygon);
    core::PointSet result = TinToPointSet::convert(kept);
    // The set's own breaklines replace those of the conversion; they are passed on as given, not
    // cut to the polygon.
    result.removeAllBreaklines();
    for (const auto& b : set.allBreaklines()) result.addBreakline(b, false);
    return result;
}

core::PointSet PointSetModifier::divideRegionsAndHolesWithBreaklines(const core::PointSet& set,
                                                                     const core::Tin& referenceTin)
{
    core::PointSet result = cleanUpBreaklines(set);
    // Without outlines there is nothing to re-form.
    if (set.allRegions().empty() && set.allHoles().empty()) return result;

    std::vector<double> coordinates;
    std::vector<std::shared_ptr<core::Point>> points;
    PositionMap positions;
    registerRingAndBreaklinePoints(result, coordinates, points, positions);

    std::vector<int> segments;
    std::vector<int> markers;
    SegmentSet segmentSet;
    for (const auto& r : set.allRegions()) {
        addRingSegments(*r, OUTLINE_MARKER, segments, markers, positions, segmentSet);
    }
    for (const auto& h : set.allHoles()) {
        addRingSegments(*h, OUTLINE_MARKER, segments, markers, positions, segmentSet);
    }
    addBreaklineSegments(set.allBreaklines(), BREAKLINE_MARKER, segments, markers, positions, segmentSet);

    // The reference out reads from run, so run must live until the triangle loop is done.
    OutputGuard run;
    const triangleio_t& out = run.out;
    // The e switch requests the edges that the ring search reads, and z numbers points from zero.
    // With j, unused points are left out, so output indices need not match the input and corners
    // are looked up by position.
    meshworker::TriangleProcess::execute("epjzQ", coordinates, {}, segments, markers, {}, {}, &run.out, true);
    result.removeAllRegionsAndHoles();
    const std::vector<std::shared_ptr<core::PointRing>> rings =
        ringsFromMarkedEdges(out, result, referenceTin, OUTLINE_MARKER);
    // The triangle loop finds corners in result only, so new ring corners must be added before it.
    for (const auto& ring : rings) {
        for (const auto& p : ring->points()) result.addPoint(p);
    }

    core::Tin scratch;
    for (int k = 0; k < out.numberoftriangles; ++k) {
        // Three indices per triangle: those of triangle 2 are at 6, 7 and 8.
        const int* c = out.trianglelist + 3 * k;
        std::shared_ptr<core::Point> corners[3];
        bool resolved = true;
        for (int i = 0; i < 3 && resolved; ++i) {
            const core::Point2D at = outputPoint(out, c[i]);
            const std::vector<std::shared_ptr<core::Point>> found = result.findPointsAt(at);
            if (found.size() == 1) {
                corners[i] = found.front();
            } else if (found.size() > 1) {
                // Several points share this position, so the reference network is asked, with the
                // triangle's centroid as a hint.
                corners[i] = getOrCreatePoint(at, referenceTin, triangleCentroid(out, c));
            } else {
                // A corner unknown to the set, such as a crossing of breaklines off the rings,
                // leaves its triangle out of the temporary network.
                resolved = false;
            }
        }
        if (resolved) scratch.addTriangle(corners[0], corners[1], corners[2]);
    }

    std::vector<std::shared_ptr<core::PointRing>> regions;
    std::vector<std::shared_ptr<core::PointRing>> holes;
    core::buildRegionsAndHoles(rings, regions, holes, scratch);
    for (const auto& r : regions) result.addRegion(r);
    for (const auto& h : holes) result.addHole(h);
    return result;
}

} // namespace util
} // namespace tin
