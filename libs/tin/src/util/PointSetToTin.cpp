#include "tin/util/PointSetToTin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <locale>
#include <sstream>
#include <unordered_set>
#include <utility>

#include <meshworker/TriangleProcess.h>

#include "common/exception/RuntimeException.h"
#include "tin/core/PointFactory.h"
#include "tin/util/PointSetModifier.h"
#include "util/RegionClip.h"
#include "util/TriangleBridge.h"

namespace tin {
namespace util {

using core::Point;
using core::Point2D;
using core::PointSet;
using core::Tin;
using PointPtr = std::shared_ptr<Point>;
using BreaklinePtr = std::shared_ptr<core::Breakline>;

namespace {

const char* const SWITCHES = "pjzQ";
const char* const SWITCHES_REFINE = "pjzQq40";

// Breaklines whose boxes meet the region's box.
std::vector<BreaklinePtr> breaklinesNear(const std::vector<BreaklinePtr>& breaklines, const core::Rect& box)
{
    std::vector<BreaklinePtr> result;
    for (const BreaklinePtr& b : breaklines) {
        const core::Rect r = b->boundingRect();
        if (r.xMin() <= box.xMax() && box.xMin() <= r.xMax() && r.yMin() <= box.yMax() && box.yMin() <= r.yMax()) {
            result.push_back(b);
        }
    }
    return result;
}

// The holes of the set that lie inside the region.
std::vector<std::shared_ptr<core::PointRing>> holesOfRegion(const PointSet& set, const core::Polygon& region)
{
    std::vector<std::shared_ptr<core::PointRing>> result;
    const std::vector<std::shared_ptr<core::PointRing>> holes = set.allHoles();
    if (holes.empty()) return result;
    core::GeosPreparedPtr prepared = core::geosPrepare(*region.geosGeometry());
    for (const auto& h : holes) {
        if (core::geosPreparedCovers(*prepared, *h->geosLinearRing())) result.push_back(h);
    }
    return result;
}

// The points that lie in none of the holes (on a hole's ring counts as outside).
std::vector<PointPtr> pointsOutsideHoles(std::vector<PointPtr> points,
                                         const std::vector<std::shared_ptr<core::PointRing>>& holes)
{
    if (holes.empty()) return points;
    const InsideRings inHole(holes);
    points.erase(
        std::remove_if(points.begin(), points.end(), [&](const PointPtr& p) { return inHole(p->x(), p->y()); }),
        points.end());
    return points;
}

// Triangles of the output that lie in none of the holes, in output order;
// the others are dropped from the triangle list.
void dropTrianglesInHoles(triangleio_t* out, const std::vector<std::shared_ptr<core::PointRing>>& holes)
{
    if (holes.empty()) return;
    const InsideRings inHole(holes);
    int kept = 0;
    for (int t = 0; t < out->numberoftriangles; ++t) {
        const int* c = out->trianglelist + 3 * t;
        const Point2D centre = triangleCentroid(*out, c);
        if (inHole(centre.x(), centre.y())) continue;
        std::copy(c, c + 3, out->trianglelist + 3 * kept);
        ++kept;
    }
    out->numberoftriangles = kept;
}

// Elevation of a point that the engine inserted where constraint segments
// cross: linear along the first breakline that passes through it.
bool elevationOnBreaklines(const Point2D& p, const std::vector<BreaklinePtr>& breaklines, double* z)
{
    for (const BreaklinePtr& b : breaklines) {
        const PointPtr a = b->point1(), c = b->point2();
        const double dx = c->x() - a->x(), dy = c->y() - a->y();
        const double len2 = dx * dx + dy * dy;
        if (len2 == 0) continue;
        const double t = ((p.x() - a->x()) * dx + (p.y() - a->y()) * dy) / len2;
        if (t < -1e-9 || t > 1 + 1e-9) continue;
        const double cross = (p.x() - a->x()) * dy - (p.y() - a->y()) * dx;
        if (std::fabs(cross) > 1e-9 * len2 + 1e-12) continue;
        const double tc = std::min(1.0, std::max(0.0, t));
        *z = a->elevation() + tc * (c->elevation() - a->elevation());
        return true;
    }
    return false;
}

std::string located(const std::string& text, double x, double y)
{
    std::ostringstream s;
    s << text << x << ", " << y << ")";
    return s.str();
}

// Shared points of the output, in output order. When the output points are
// the registered ones in order, the index list is used as it is; otherwise
// points are found by position, and points the engine added get their
// elevation from the breaklines.
std::vector<PointPtr> outputPoints(const triangleio_t& out, const std::vector<PointPtr>& indexList,
                                   const std::vector<BreaklinePtr>& breaklines)
{
    const std::size_t n = static_cast<std::size_t>(out.numberofpoints);
    bool same = n == indexList.size();
    for (std::size_t i = 0; same && i < n; ++i) {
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
        if (it != positions.end()) {
            result[i] = it->second;
            continue;
        }
        double z = 0;
        if (!elevationOnBreaklines(p, breaklines, &z)) {
            throw AssertError(located("No elevation for the point added at (", p.x(), p.y()));
        }
        result[i] = core::PointFactory::instance().factory(Point(p.x(), p.y(), z), false);
    }
    return result;
}

// Elevation at p on tin; near its border, where rounding puts p just outside,
// the triangle that p lies least outside of is extended.
double elevationOrNearest(const Tin& tin, const Point2D& p)
{
    double z = 0;
    if (tin.interpolatedElevation(p, &z)) return z;
    const double eps = 1e-6 * (1 + std::max(std::fabs(p.x()), std::fabs(p.y())));
    double best = -std::numeric_limits<double>::infinity();
    for (const auto& t :
         tin.findTrianglesIntersectRect(core::Rect(p.x() - eps, p.y() - eps, p.x() + eps, p.y() + eps))) {
        double s, u, v;
        if (!t->calcSTU(p, &s, &u, &v)) continue;
        const double worst = std::min(s, std::min(u, v));
        if (worst > best) {
            best = worst;
            z = s * t->point1()->elevation() + u * t->point2()->elevation() + v * t->point3()->elevation();
        }
    }
    return z;
}

} // namespace

namespace {

// Engine input of a region: coordinates and constraint segments.
struct RegionInput {
    std::vector<double> coordinates;
    std::vector<int> segments;
};

RegionInput regionInput(const core::PointRing& ring, const std::vector<std::shared_ptr<core::PointRing>>& holes,
                        const std::vector<PointPtr>& points, const std::vector<BreaklinePtr>& breaklines,
                        std::vector<PointPtr>* indexList)
{
    RegionInput in;
    std::vector<PointPtr> privateList;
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
    addBreaklineSegments(breaklines, 0, in.segments, markers, positions, segmentSet);
    return in;
}

void runEngine(const std::string& switches, const RegionInput& in, triangleio_t* out)
{
    meshworker::TriangleProcess::execute(switches, in.coordinates, std::vector<int>(), in.segments, std::vector<int>(),
                                         std::vector<int>(), std::vector<int>(), out, true);
}

// Smallest-angle bounds of a quality mesh, best first. Refinement is known
// to end only up to about 20.7 degrees; above, the engine reports a mesh it
// could not finish, and the next bound is tried. The last one always ends.
const double QUALITY_ANGLES[] = {40, 33, 30, 25, 20.7};
// Points an attempt other than the last may add: so many per input point
// (fewer at 40 degrees, which inputs reach with little refinement or not at
// all), plus a fixed allowance for small inputs. A failed attempt then costs
// about what the one that succeeds does.
const std::size_t QUALITY_POINTS_PER_INPUT[] = {2, 4, 4, 4};
const std::size_t QUALITY_POINTS_ALLOWANCE = 1000;

// Whether the engine stopped because refinement did not complete.
bool refinementIncomplete(const meshworker::TriangleProcessError& e)
{
    return std::string(e.what()) == "triangle_mesh_create failed: " + std::to_string(TRI_FAILURE);
}

// Quality mesh of a region into *out: the first bound of QUALITY_ANGLES that
// the engine reaches. Returns that bound.
double qualityRun(const ClippedRegion& region, const std::vector<PointPtr>& points, triangleio_t* out)
{
    static_assert(std::size(QUALITY_POINTS_PER_INPUT) + 1 == std::size(QUALITY_ANGLES), "one cap per attempt");
    const RegionInput in = regionInput(*region.ring, region.holes, points, region.breaklines, nullptr);
    const std::size_t inputs = in.coordinates.size() / 2;
    for (std::size_t i = 0;; ++i) {
        const bool last = i + 1 == std::size(QUALITY_ANGLES);
        std::ostringstream switches;
        switches.imbue(std::locale::classic());
        switches << SWITCHES << 'q' << QUALITY_ANGLES[i];
        if (!last) switches << 'S' << QUALITY_POINTS_PER_INPUT[i] * inputs + QUALITY_POINTS_ALLOWANCE;
        try {
            runEngine(switches.str(), in, out);
            dropTrianglesInHoles(out, region.holes);
            return QUALITY_ANGLES[i];
        } catch (const meshworker::TriangleProcessError& e) {
            if (last || !refinementIncomplete(e)) throw;
        }
    }
}

} // namespace

void triangulateRegion(const core::PointRing& ring, const std::vector<PointPtr>& points,
                       const std::vector<BreaklinePtr>& breaklines, triangleio_t* out, std::vector<PointPtr>* indexList,
                       bool refine)
{
    const RegionInput in = regionInput(ring, {}, points, breaklines, indexList);
    runEngine(refine ? SWITCHES_REFINE : SWITCHES, in, out);
}

namespace {

// One region's triangulation added to result: from its points as they are,
// or, with refine, a quality mesh whose elevations come from that first TIN.
// regionPoints gives the points again for the second run. Returns the
// smallest-angle bound the quality mesh reached (0 without refine).
double triangulateRegionInto(Tin& result, const ClippedRegion& region, std::vector<PointPtr> points, bool refine,
                             const std::function<std::vector<PointPtr>()>& regionPoints)
{
    Tin firstPass;
    Tin& target = refine ? firstPass : result;
    {
        OutputGuard run;
        std::vector<PointPtr> indexList;
        runEngine(SWITCHES, regionInput(*region.ring, region.holes, points, region.breaklines, &indexList), &run.out);
        dropTrianglesInHoles(&run.out, region.holes);
        std::vector<PointPtr>().swap(points);
        const std::vector<PointPtr> corners = outputPoints(run.out, indexList, region.breaklines);
        std::vector<PointPtr>().swap(indexList);
        // The output positions are the corners' now, and the network finds
        // its neighbours itself: those arrays go before the network is filled.
        triangle_free(run.out.pointlist);
        run.out.pointlist = nullptr;
        triangle_free(run.out.neighborlist);
        run.out.neighborlist = nullptr;
        target.addTriangles(corners, run.out.trianglelist, static_cast<std::size_t>(run.out.numberoftriangles));
    }
    if (!refine) return 0;

    points = regionPoints();
    OutputGuard run;
    const double reached = qualityRun(region, points, &run.out);
    // Each output point becomes a shared point once (the registry gives the
    // same point for the same value), then the triangles take them.
    std::vector<PointPtr> shared;
    shared.reserve(static_cast<std::size_t>(run.out.numberofpoints));
    core::PointFactory& registry = core::PointFactory::instance();
    for (int i = 0; i < run.out.numberofpoints; ++i) {
        const Point2D at = outputPoint(run.out, i);
        shared.push_back(registry.factory(Point(at.x(), at.y(), elevationOrNearest(firstPass, at)), false));
    }
    const int* tri = run.out.trianglelist;
    for (int t = 0; t < run.out.numberoftriangles; ++t, tri += 3) {
        result.addTriangle(shared[tri[0]], shared[tri[1]], shared[tri[2]]);
    }
    return reached;
}

} // namespace

Tin PointSetToTin::convertCleanPointSet(const PointSet& set, bool outlineOnly, bool refine)
{
    return convertCleanPointSet(set, outlineOnly, refine, nullptr);
}

Tin PointSetToTin::convertCleanPointSet(const PointSet& set, bool outlineOnly, bool refine, double* reachedAngle)
{
    Tin result;
    double reached = refine ? QUALITY_ANGLES[0] : 0;
    if (set.allRegions().empty()) {
        // One region along the convex hull covers every point of the set:
        // its holes are dropped, and so are the breaklines along the hull.
        // The set is not copied for it.
        if (set.empty()) throw common::exception::RuntimeException("A point set without points has no region.");
        std::vector<PointPtr> points = set.allPoints();
        const std::shared_ptr<core::PointRing> ring = PointSetModifier::convexHullRing(points);
        std::vector<BreaklinePtr> breaklines;
        for (const BreaklinePtr& b : set.allBreaklines()) {
            if (!ring->containsBreakline(*b)) breaklines.push_back(b);
        }
        if (outlineOnly) points.clear();
        // Breaklines that meet the hull or each other within the rounding
        // of the coordinates are made to meet there.
        ClippedRegion region;
        if (breaklines.empty()) {
            region.ring = ring;
        } else {
            region = clipToRegion(*ring, {}, breaklines);
        }
        reached = triangulateRegionInto(result, region, std::move(points), refine,
                                        [&]() { return outlineOnly ? std::vector<PointPtr>() : set.allPoints(); });
        if (reachedAngle) *reachedAngle = reached;
        return result;
    }
    const PointSet working = PointSetModifier::cleanUpBreaklines(PointSet(set));
    const std::vector<BreaklinePtr> allBreaklines = working.allBreaklines();
    for (const std::shared_ptr<core::PointRing>& ring : working.allRegions()) {
        const core::Polygon polygon = ring->toPolygon();
        // Breaklines that leave the region are cut at its ring and at its
        // holes' rings; the outside parts go.
        const ClippedRegion region =
            clipToRegion(*ring, holesOfRegion(working, polygon), breaklinesNear(allBreaklines, ring->boundingRect()));
        auto regionPoints = [&]() {
            return outlineOnly ? std::vector<PointPtr>()
                               : pointsOutsideHoles(working.findPointsInPolygon(polygon), region.holes);
        };
        reached = std::min(reached, triangulateRegionInto(result, region, regionPoints(), refine, regionPoints));
    }
    if (reachedAngle) *reachedAngle = reached;
    return result;
}

Tin PointSetToTin::convert(const PointSet& set, const Tin& reference, bool outlineOnly)
{
    PointSet working = PointSetModifier::cleanUpBreaklines(PointSetModifier::createRegion(set));
    Tin result;
    const std::vector<std::shared_ptr<core::PointRing>> regions = working.allRegions();
    const std::vector<BreaklinePtr> allBreaklines = working.allBreaklines();
    for (const std::shared_ptr<core::PointRing>& ring : regions) {
        const core::Rect box = ring->boundingRect();
        std::vector<PointPtr> points;
        if (!outlineOnly) points = regions.size() == 1 ? working.allPoints() : working.findPointsInRect(box);
        const ClippedRegion region =
            clipToRegion(*ring, holesOfRegion(working, ring->toPolygon()), breaklinesNear(allBreaklines, box));
        points = pointsOutsideHoles(std::move(points), region.holes);
        // The corners made on the rings where breaklines cross them.
        PositionMap ringPoints;
        for (const auto& r : region.holes) {
            for (const PointPtr& p : r->points()) ringPoints.emplace(Point2D(p->x(), p->y()), p);
        }
        for (const PointPtr& p : region.ring->points()) ringPoints.emplace(Point2D(p->x(), p->y()), p);

        OutputGuard run;
        runEngine(SWITCHES, regionInput(*region.ring, region.holes, points, region.breaklines, nullptr), &run.out);
        dropTrianglesInHoles(&run.out, region.holes);
        const int* tri = run.out.trianglelist;
        for (int t = 0; t < run.out.numberoftriangles; ++t, tri += 3) {
            const Point2D hint = triangleCentroid(run.out, tri);
            PointPtr corners[3];
            for (int k = 0; k < 3; ++k) {
                const Point2D p = outputPoint(run.out, tri[k]);
                const std::vector<PointPtr> found = working.findPointsAt(p);
                if (found.size() == 1) {
                    corners[k] = found.front();
                    continue;
                }
                auto onRing = ringPoints.find(p);
                corners[k] = onRing != ringPoints.end() ? onRing->second : getOrCreatePoint(p, reference, hint);
            }
            result.addTriangle(corners[0], corners[1], corners[2]);
        }
    }
    return result;
}

} // namespace util
} // namespace tin
