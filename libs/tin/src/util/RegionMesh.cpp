/*
 * Builds the triangle engine's input for a region, runs the engine and turns its raw output back
 * into shared points. The index list that regionInput fills is what outputPoints later compares
 * the engine's points with, so both must come from the same run. Between the two,
 * dropTrianglesInHoles shortens the triangle list in place and leaves the points alone.
 */
#include "util/RegionMesh.h"

#include <algorithm>
#include <charconv>

#include <meshworker/TriangleProcess.h>

#include "util/RegionClip.h"

namespace tin {
namespace util {

using core::Point;
using core::Point2D;
using PointPtr = std::shared_ptr<Point>;
using BreaklinePtr = std::shared_ptr<core::Breakline>;

RegionInput regionInput(const core::PointRing& ring, const std::vector<std::shared_ptr<core::PointRing>>& holes,
                        const std::vector<PointPtr>& points, const std::vector<BreaklinePtr>& breaklines,
                        std::vector<PointPtr>* indexList)
{
    RegionInput in;
    std::vector<PointPtr> privateList;
    // Without a caller's list the points are registered into a private one that is discarded on
    // return.
    std::vector<PointPtr>& list = indexList ? *indexList : privateList;
    std::size_t r = static_cast<std::size_t>(ring.segmentCount());
    for (const auto& h : holes) r += static_cast<std::size_t>(h->segmentCount());
    const std::size_t p = points.size();
    const std::size_t b = breaklines.size();
    std::vector<int> markers;
    in.coordinates.reserve(2 * (p + r));
    list.reserve(list.size() + p + r);
    in.segments.reserve(2 * (b + r));
    markers.reserve(b + r);

    PositionMap positions;
    positions.reserve(p + r);
    registerRingPoints(ring, in.coordinates, list, positions);
    for (const auto& h : holes) registerRingPoints(*h, in.coordinates, list, positions);
    registerPoints(points, in.coordinates, list, positions);

    SegmentSet segmentSet;
    segmentSet.reserve(b + r);
    addRingSegments(ring, 0, in.segments, markers, positions, segmentSet);
    for (const auto& h : holes) addRingSegments(*h, 0, in.segments, markers, positions, segmentSet);
    // Taken before the breaklines are appended, at two indices a segment: 8 indices here mean 4
    // sides, and breaklines start at index 8.
    in.sideSegments = in.segments.size() / 2;
    addBreaklineSegments(breaklines, 0, in.segments, markers, positions, segmentSet);
    return in;
}

void runEngine(const std::string& switches, const RegionInput& in, triangleio_t* out)
{
    // The input carries no hole places, so triangles inside holes come out too and need
    // dropTrianglesInHoles.
    meshworker::TriangleProcess::execute(switches, in.coordinates, std::vector<int>(), in.segments, std::vector<int>(),
                                         std::vector<int>(), std::vector<int>(), out, true);
}

void dropTrianglesInHoles(triangleio_t* out, const std::vector<std::shared_ptr<core::PointRing>>& holes)
{
    if (holes.empty()) return;
    const InsideRings inHole(holes);
    int kept = 0;
    for (int t = 0; t < out->numberoftriangles; ++t) {
        const int* c = out->trianglelist + 3 * t;
        // The centroid decides for the whole triangle, which relies on the holes' sides having
        // been constraints, so that no triangle straddles one.
        const Point2D centre = triangleCentroid(*out, c);
        if (inHole(centre.x(), centre.y())) continue;
        std::copy(c, c + 3, out->trianglelist + 3 * kept);
        ++kept;
    }
    // With triangles 1 and 3 of five in holes, 0, 2 and 4 now fill the first nine entries; what
    // follows is stale.
    out->numberoftriangles = kept;
}

std::vector<PointPtr> outputPoints(const triangleio_t& out, const std::vector<PointPtr>& indexList,
                                   const std::function<PointPtr(const Point2D&)>& added)
{
    const std::size_t n = static_cast<std::size_t>(out.numberofpoints);
    bool same = n == indexList.size();
    for (std::size_t i = 0; same && i < n; ++i) {
        // Exact comparison: one moved, dropped or reordered point sends all of them through the
        // lookup below.
        same = out.pointlist[2 * i] == indexList[i]->x() && out.pointlist[2 * i + 1] == indexList[i]->y();
    }
    if (same) return indexList;

    PositionMap positions;
    positions.reserve(indexList.size());
    for (const PointPtr& p : indexList) positions.emplace(Point2D(p->x(), p->y()), p);
    std::vector<PointPtr> result(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point2D p = outputPoint(out, static_cast<int>(i));
        auto it = positions.find(p);
        // The callback runs only for positions not found, in output order.
        result[i] = it != positions.end() ? it->second : added(p);
    }
    return result;
}

std::string located(const std::string& text, double x, double y)
{
    auto number = [](double v) {
        // The shortest form of a double takes at most 24 characters, so the conversion cannot run
        // out of room.
        char digits[32];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
        return std::string(digits, r.ptr);
    };
    // The text brings the opening parenthesis: "near (" with 1.5 and 2 gives "near (1.5, 2)".
    return text + number(x) + ", " + number(y) + ")";
}

} // namespace util
} // namespace tin
