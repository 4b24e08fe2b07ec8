#include "tin/util/PointSetToTin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <locale>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <geos/algorithm/Orientation.h>
#include <geos/geom/Coordinate.h>
#include <geos/geom/Envelope.h>
#include <geos/index/strtree/TemplateSTRtree.h>
#include <meshworker/TriangleProcess.h>

#include "common/exception/RuntimeException.h"
#include "core/TriangleChoice.h"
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

// The set's points that may lie on the sides of rings to the rounding of
// the coordinates (those in the sides' boxes, widened by the rounding), with
// their places in the set, counted when first asked for.
class SetPointsNearRings {
public:
    explicit SetPointsNearRings(const PointSet& set) : m_set(set) {}

    SidePoints near(const core::PointRing& ring, const std::vector<std::shared_ptr<core::PointRing>>& holes)
    {
        SidePoints result;
        std::unordered_set<const Point*> seen;
        auto sidesOf = [&](const core::PointRing& r) {
            const std::vector<PointPtr>& pts = r.points();
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                const Point& a = *pts[i];
                const Point& b = *pts[i + 1];
                const double size = std::max({std::fabs(a.x()), std::fabs(a.y()), std::fabs(b.x()), std::fabs(b.y())});
                const double widen = 32 * std::numeric_limits<double>::epsilon() * size;
                const core::Rect box(std::min(a.x(), b.x()) - widen, std::min(a.y(), b.y()) - widen,
                                     std::max(a.x(), b.x()) + widen, std::max(a.y(), b.y()) + widen);
                for (const PointPtr& p : m_set.findPointsIntersectRect(box)) {
                    if (seen.insert(p.get()).second) result.candidates.push_back(p);
                }
            }
        };
        sidesOf(ring);
        for (const auto& h : holes) sidesOf(*h);
        result.order = [this](const Point& p) {
            if (m_places.empty()) {
                const std::vector<PointPtr> all = m_set.allPoints();
                m_places.reserve(all.size());
                for (std::size_t i = 0; i < all.size(); ++i) m_places.emplace(all[i].get(), i);
            }
            auto it = m_places.find(&p);
            return it != m_places.end() ? it->second : m_places.size();
        };
        return result;
    }

private:
    const PointSet& m_set;
    std::unordered_map<const Point*, std::size_t> m_places;
};

// The points without those the clip left off the rings' sides.
std::vector<PointPtr> withoutLeftOff(std::vector<PointPtr> points, const ClippedRegion& region)
{
    if (region.leftOff.empty()) return points;
    points.erase(std::remove_if(points.begin(), points.end(),
                                [&](const PointPtr& p) { return region.leftOff.count(p.get()) > 0; }),
                 points.end());
    return points;
}

std::string located(const std::string& text, double x, double y)
{
    std::ostringstream s;
    s << text << x << ", " << y << ")";
    return s.str();
}

// Shared points of the output, in output order: the registered point at
// each position of the index list (the list itself when the output points
// are its points in order), and for each point the engine added, what added
// gives at its position.
std::vector<PointPtr> outputPoints(const triangleio_t& out, const std::vector<PointPtr>& indexList,
                                   const std::function<PointPtr(const Point2D&)>& added)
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
        result[i] = it != positions.end() ? it->second : added(p);
    }
    return result;
}

// The points of a triangulation without refinement: points the engine added
// where constraint segments cross get their elevation from the breaklines.
std::vector<PointPtr> outputPoints(const triangleio_t& out, const std::vector<PointPtr>& indexList,
                                   const std::vector<BreaklinePtr>& breaklines)
{
    return outputPoints(out, indexList, [&](const Point2D& p) {
        double z = 0;
        if (!elevationOnBreaklines(p, breaklines, &z)) {
            throw AssertError(located("No elevation for the point added at (", p.x(), p.y()));
        }
        return core::PointFactory::instance().factory(Point(p.x(), p.y(), z), false);
    });
}

// Distance from p to the triangle t (0 inside or on it).
long double distanceTo(const core::Triangle& t, const Point2D& p)
{
    using Real = long double;
    Real nearest = std::numeric_limits<Real>::infinity();
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const Point& a = *t.point(i);
        const Point& b = *t.point((i + 1) % 3);
        const Real dx = Real(b.x()) - a.x(), dy = Real(b.y()) - a.y();
        const Real wx = Real(p.x()) - a.x(), wy = Real(p.y()) - a.y();
        inside = inside && dx * wy - dy * wx >= 0;
        const Real len2 = dx * dx + dy * dy;
        const Real s = len2 > 0 ? std::min(Real(1), std::max(Real(0), (wx * dx + wy * dy) / len2)) : Real(0);
        nearest = std::min(nearest, std::hypot(wx - s * dx, wy - s * dy));
    }
    return inside ? 0 : nearest;
}

// How far t is from flat: twice its area over its longest side squared.
double shapeOf(const core::Triangle& t)
{
    double longest = 0;
    for (int i = 0; i < 3; ++i) {
        const Point& a = *t.point(i);
        const Point& b = *t.point((i + 1) % 3);
        longest = std::max(longest, (b.x() - a.x()) * (b.x() - a.x()) + (b.y() - a.y()) * (b.y() - a.y()));
    }
    const Point& a = *t.point(0);
    const Point& b = *t.point(1);
    const Point& c = *t.point(2);
    const double twiceArea = std::fabs((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x()));
    return longest > 0 ? twiceArea / longest : 0;
}

// Elevation on t's plane at p, a corner's own at that corner.
bool elevationOnPlane(const core::Triangle& t, const Point2D& p, double* z)
{
    for (int i = 0; i < 3; ++i) {
        if (t.point(i)->x() == p.x() && t.point(i)->y() == p.y()) {
            *z = t.point(i)->elevation();
            return true;
        }
    }
    double s, u, v;
    if (!t.calcSTU(p, &s, &u, &v)) return false;
    *z = u * t.point2()->elevation() + s * t.point1()->elevation() + v * t.point3()->elevation();
    return std::isfinite(*z);
}

// Elevation at p on tin: on the plane of the best-shaped triangle that
// holds p to the rounding of its coordinates. A thin triangle, as points
// within rounding of a segment leave along it, has weights that rounding
// spoils, and its neighbour across the segment holds p as well. Farther out,
// where rounding put p just past the border, the triangle that p lies least
// outside of is extended.
double elevationOrNearest(const Tin& tin, const Point2D& p)
{
    double z = 0;
    const double size = 1 + std::max(std::fabs(p.x()), std::fabs(p.y()));
    const double reach = 256 * std::numeric_limits<double>::epsilon() * size;
    std::shared_ptr<core::Triangle> holder;
    double holderShape = -1;
    for (const auto& t :
         tin.findTrianglesIntersectRect(core::Rect(p.x() - reach, p.y() - reach, p.x() + reach, p.y() + reach))) {
        if (distanceTo(*t, p) > reach) continue;
        const double shape = shapeOf(*t);
        if (shape > holderShape || (shape == holderShape && core::cornersBefore(*t, *holder))) {
            holder = t;
            holderShape = shape;
        }
    }
    if (holder && elevationOnPlane(*holder, p, &z)) return z;
    const double eps = 1e-6 * size;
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

// Engine input of a region: coordinates and constraint segments, the rings'
// sides first.
struct RegionInput {
    std::vector<double> coordinates;
    std::vector<int> segments;
    std::size_t sideSegments = 0;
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
    in.sideSegments = in.segments.size() / 2;
    addBreaklineSegments(breaklines, 0, in.segments, markers, positions, segmentSet);
    return in;
}

// Input points of a quality mesh that lie no farther than this from a
// segment's interior are taken onto the segment: refinement would resolve
// that distance with mesh points closer together than the point registry
// tells apart (1e-8 per axis).
const double QUALITY_ON_SEGMENT = 1e-7;
// How far from a line a point the quality mesh adds may lie and be taken as
// on it: a segment between points taken onto the line runs that far off it.
const double QUALITY_ON_SEGMENT_REACH = 1.01 * QUALITY_ON_SEGMENT;

// The lines of a region's input (the rings' sides between their corners,
// the breaklines' parts) with the elevations of their ends, for the points
// a quality mesh adds on them.
class SegmentLines {
public:
    SegmentLines(const RegionInput& in, const std::vector<PointPtr>& indexList)
        : m_segments(in.segments), m_sides(in.sideSegments), m_points(indexList)
    {
        for (std::size_t k = 0; k + 1 < m_segments.size(); k += 2) {
            const Point& a = *m_points[static_cast<std::size_t>(m_segments[k])];
            const Point& b = *m_points[static_cast<std::size_t>(m_segments[k + 1])];
            m_index.insert(geos::geom::Envelope(a.x(), b.x(), a.y(), b.y()), k / 2);
        }
    }

    // The elevation at p of the line that passes closest to it, within
    // reach: linear between the line's ends. Of lines that pass equally
    // close, a breakline goes before a side, then the one given first.
    bool elevationAt(const Point2D& p, double reach, double* z)
    {
        using Real = long double;
        Real best = -1;
        std::size_t bestLine = 0;
        const geos::geom::Envelope around(p.x() - reach, p.x() + reach, p.y() - reach, p.y() + reach);
        m_index.query(around, [&](std::size_t k) {
            const Point& a = *m_points[static_cast<std::size_t>(m_segments[2 * k])];
            const Point& b = *m_points[static_cast<std::size_t>(m_segments[2 * k + 1])];
            const Real dx = Real(b.x()) - a.x(), dy = Real(b.y()) - a.y();
            const Real len2 = dx * dx + dy * dy;
            if (!(len2 > 0)) return;
            const Real wx = Real(p.x()) - a.x(), wy = Real(p.y()) - a.y();
            const Real t = std::min(Real(1), std::max(Real(0), (wx * dx + wy * dy) / len2));
            const Real off = std::hypot(wx - t * dx, wy - t * dy);
            if (off > reach) return;
            const bool before = best < 0 || off < best ||
                                (off == best && ((k >= m_sides) > (bestLine >= m_sides) ||
                                                 ((k >= m_sides) == (bestLine >= m_sides) && k < bestLine)));
            if (!before) return;
            best = off;
            bestLine = k;
            *z = static_cast<double>(a.elevation() + t * (Real(b.elevation()) - a.elevation()));
        });
        return best >= 0;
    }

private:
    std::vector<int> m_segments;
    std::size_t m_sides;
    const std::vector<PointPtr>& m_points;
    geos::index::strtree::TemplateSTRtree<std::size_t> m_index;
};

// The input points that lie within QUALITY_ON_SEGMENT of each segment's
// interior become corners of the segment, in order along it.
void takePointsOntoSegments(RegionInput* in)
{
    const std::vector<double>& xy = in->coordinates;
    const std::size_t n = xy.size() / 2;
    if (n == 0 || in->segments.empty()) return;
    double xMin = xy[0], xMax = xy[0], yMin = xy[1], yMax = xy[1];
    for (std::size_t i = 1; i < n; ++i) {
        xMin = std::min(xMin, xy[2 * i]);
        xMax = std::max(xMax, xy[2 * i]);
        yMin = std::min(yMin, xy[2 * i + 1]);
        yMax = std::max(yMax, xy[2 * i + 1]);
    }
    // Cells of about one point each, no smaller than the band around a
    // segment, so that the points near a segment lie in the cells its
    // samples fall in or next to.
    const double span = std::max(xMax - xMin, yMax - yMin);
    const double cell = std::max(span / std::sqrt(static_cast<double>(n)), 4 * QUALITY_ON_SEGMENT);
    const long long columns = static_cast<long long>(span / cell) + 3;
    auto cellOf = [&](double x, double y) {
        return std::make_pair(static_cast<long long>((x - xMin) / cell) + 1,
                              static_cast<long long>((y - yMin) / cell) + 1);
    };
    std::vector<std::pair<long long, int>> byCell;
    byCell.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = cellOf(xy[2 * i], xy[2 * i + 1]);
        byCell.emplace_back(c.first * columns + c.second, static_cast<int>(i));
    }
    std::sort(byCell.begin(), byCell.end());

    using Real = long double;
    std::vector<int> segments;
    segments.reserve(in->segments.size());
    std::vector<long long> keys;
    std::vector<std::pair<Real, int>> near;
    for (std::size_t s = 0; s + 1 < in->segments.size(); s += 2) {
        const int a = in->segments[s], b = in->segments[s + 1];
        const Real ax = xy[2 * a], ay = xy[2 * a + 1];
        const Real dx = xy[2 * b] - ax, dy = xy[2 * b + 1] - ay;
        const Real len2 = dx * dx + dy * dy;
        const Real length = std::sqrt(len2);
        keys.clear();
        near.clear();
        const long long steps = static_cast<long long>(std::ceil(2 * static_cast<double>(length) / cell)) + 1;
        for (long long k = 0; k <= steps; ++k) {
            const Real t = static_cast<Real>(k) / static_cast<Real>(steps);
            const auto c = cellOf(static_cast<double>(ax + t * dx), static_cast<double>(ay + t * dy));
            for (long long i = -1; i <= 1; ++i) {
                for (long long j = -1; j <= 1; ++j) keys.push_back((c.first + i) * columns + c.second + j);
            }
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (long long key : keys) {
            auto it = std::lower_bound(byCell.begin(), byCell.end(), std::make_pair(key, -1));
            for (; it != byCell.end() && it->first == key; ++it) {
                const int w = it->second;
                if (w == a || w == b) continue;
                const Real wx = xy[2 * w] - ax, wy = xy[2 * w + 1] - ay;
                const Real along = wx * dx + wy * dy;
                const Real off = wx * dy - wy * dx;
                if (along > 0 && along < len2 && std::fabs(off) <= QUALITY_ON_SEGMENT * length) {
                    near.emplace_back(along, w);
                }
            }
        }
        std::sort(near.begin(), near.end());
        int from = a;
        for (const auto& w : near) {
            segments.push_back(from);
            segments.push_back(w.second);
            from = w.second;
        }
        segments.push_back(from);
        segments.push_back(b);
    }
    in->segments.swap(segments);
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
// Triangles a quality mesh may have unless the caller sets the bound: so
// many times those of the region's plain triangulation.
const std::size_t QUALITY_TRIANGLES_PER_PLAIN = 100;

// Whether the engine stopped because refinement did not complete.
bool refinementIncomplete(const meshworker::TriangleProcessError& e)
{
    return std::string(e.what()) == "triangle_mesh_create failed: " + std::to_string(TRI_FAILURE);
}

// The points of a quality mesh as shared points, in output order: the
// input points at their places, the points refinement added with their
// elevations on firstPass. Where refinement went finer than the registry
// tells points apart, two of them become one, and the triangles between
// them, left with a repeated corner, are not added to the network. Empty
// when a triangle of three corners turns over or goes flat on the points
// it gets: the network cannot hold the mesh; *where is then one of them.
std::vector<PointPtr> qualityPoints(const triangleio_t& out, const std::vector<PointPtr>& indexList,
                                    const Tin& firstPass, SegmentLines* lines, Point2D* where)
{
    core::PointFactory& registry = core::PointFactory::instance();
    std::vector<PointPtr> shared = outputPoints(out, indexList, [&](const Point2D& at) {
        // A point on a line (a side, a breakline, or the part of one that
        // runs to an input point taken onto it) takes the line's elevation;
        // the first pass's triangles there may be as thin as the distance
        // from that point to the line, and their planes mix other lines in.
        double z = 0;
        if (!lines->elevationAt(at, QUALITY_ON_SEGMENT_REACH, &z)) z = elevationOrNearest(firstPass, at);
        return registry.factory(Point(at.x(), at.y(), z), false);
    });
    const int* tri = out.trianglelist;
    for (int t = 0; t < out.numberoftriangles; ++t, tri += 3) {
        if (shared[tri[0]] == shared[tri[1]] || shared[tri[1]] == shared[tri[2]] || shared[tri[2]] == shared[tri[0]]) {
            continue;
        }
        const Point& a = *shared[tri[0]];
        const Point& b = *shared[tri[1]];
        const Point& c = *shared[tri[2]];
        if (geos::algorithm::Orientation::index(
                geos::geom::Coordinate(a.x(), a.y()), geos::geom::Coordinate(b.x(), b.y()),
                geos::geom::Coordinate(c.x(), c.y())) != geos::algorithm::Orientation::COUNTERCLOCKWISE) {
            *where = outputPoint(out, tri[0]);
            return {};
        }
    }
    return shared;
}

// The point registry makes points within 1e-8 per axis one; a quality mesh
// around two corners closer than half that needs points the registry makes
// one throughout.
const double CORNERS_TOO_CLOSE = 0.5e-8;

// The smallest feature of a first-pass network: its shortest edge, or the
// shortest distance from a corner to a constraint segment of a triangle it
// lies on (beyond the distance at which the quality mesh takes it onto the
// segment), whichever is smaller; at its middle.
struct Feature {
    double size = std::numeric_limits<double>::infinity();
    Point2D at;
    bool edge = false;
};

Feature smallestFeature(const Tin& firstPass, const RegionInput& in, const std::vector<PointPtr>& indexList)
{
    using Key = std::pair<const Point*, const Point*>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            return std::hash<const Point*>()(k.first) * 1000003u ^ std::hash<const Point*>()(k.second);
        }
    };
    auto key = [](const Point* a, const Point* b) { return a < b ? Key(a, b) : Key(b, a); };
    std::unordered_set<Key, KeyHash> constraints;
    constraints.reserve(in.segments.size() / 2);
    for (std::size_t k = 0; k + 1 < in.segments.size(); k += 2) {
        constraints.insert(key(indexList[static_cast<std::size_t>(in.segments[k])].get(),
                               indexList[static_cast<std::size_t>(in.segments[k + 1])].get()));
    }
    Feature f;
    for (const auto& t : firstPass.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const Point& a = *t->point((i + 1) % 3);
            const Point& b = *t->point((i + 2) % 3);
            const Point& w = *t->point(i);
            const double dx = b.x() - a.x(), dy = b.y() - a.y();
            const double length = std::hypot(dx, dy);
            if (length < f.size) f = Feature{length, Point2D((a.x() + b.x()) / 2, (a.y() + b.y()) / 2), true};
            if (!(length > 0) || !constraints.count(key(&a, &b))) continue;
            const double s = ((w.x() - a.x()) * dx + (w.y() - a.y()) * dy) / (length * length);
            const double off = std::fabs((w.x() - a.x()) * dy - (w.y() - a.y()) * dx) / length;
            if (s > 0 && s < 1 && off > QUALITY_ON_SEGMENT && off < f.size) {
                f = Feature{off,
                            Point2D(w.x() - (w.x() - (a.x() + s * dx)) / 2, w.y() - (w.y() - (a.y() + s * dy)) / 2),
                            false};
            }
        }
    }
    return f;
}

std::string refusal(std::size_t bound, const Feature& f)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "The quality mesh cannot be finished within " << bound
         << " triangles: points, breaklines or region sides lie too close together to be meshed at "
         << QUALITY_ANGLES[std::size(QUALITY_ANGLES) - 1] << " degrees, near (";
    return located(text.str(), f.at.x(), f.at.y());
}

// Quality mesh of a region into *out and its shared points into *shared:
// the first bound of QUALITY_ANGLES that the engine reaches, within bound
// triangles, with a mesh that the network can hold. Returns that bound.
// Two corners of the first pass closer together than the registry tells
// apart are refused before any refinement.
double qualityRun(const ClippedRegion& region, const std::vector<PointPtr>& points, const Tin& firstPass,
                  std::size_t bound, triangleio_t* out, std::vector<PointPtr>* shared)
{
    static_assert(std::size(QUALITY_POINTS_PER_INPUT) + 1 == std::size(QUALITY_ANGLES), "one cap per attempt");
    std::vector<PointPtr> indexList;
    RegionInput in = regionInput(*region.ring, region.holes, points, region.breaklines, &indexList);
    const Feature feature = smallestFeature(firstPass, in, indexList);
    if (feature.edge && feature.size < CORNERS_TOO_CLOSE) {
        throw meshworker::TriangleProcessError(
            located("The quality mesh needs points closer together than the network tells apart, near (",
                    feature.at.x(), feature.at.y()));
    }
    SegmentLines lines(in, indexList);
    takePointsOntoSegments(&in);
    const std::size_t inputs = in.coordinates.size() / 2;
    // A network of v points has fewer than 2 v triangles.
    const std::size_t budget = bound / 2 > inputs ? bound / 2 - inputs : 0;
    for (std::size_t i = 0;; ++i) {
        const bool last = i + 1 == std::size(QUALITY_ANGLES);
        std::ostringstream switches;
        switches.imbue(std::locale::classic());
        switches << SWITCHES << 'q' << QUALITY_ANGLES[i] << 'S'
                 << (last ? budget : std::min(budget, QUALITY_POINTS_PER_INPUT[i] * inputs + QUALITY_POINTS_ALLOWANCE));
        try {
            runEngine(switches.str(), in, out);
        } catch (const meshworker::TriangleProcessError& e) {
            if (!refinementIncomplete(e)) throw;
            if (last) throw meshworker::TriangleProcessError(refusal(bound, feature));
            continue;
        }
        if (static_cast<std::size_t>(out->numberoftriangles) > bound) {
            freeTriangleOutput(*out);
            if (last) throw meshworker::TriangleProcessError(refusal(bound, feature));
            continue;
        }
        dropTrianglesInHoles(out, region.holes);
        Point2D where;
        *shared = qualityPoints(*out, indexList, firstPass, &lines, &where);
        if (!shared->empty()) return QUALITY_ANGLES[i];
        if (last) {
            throw meshworker::TriangleProcessError(
                located("The quality mesh needs points closer together than the network tells apart, near (", where.x(),
                        where.y()));
        }
        freeTriangleOutput(*out);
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
                             const std::function<std::vector<PointPtr>()>& regionPoints, std::size_t maxTriangles)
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
    std::vector<PointPtr> shared;
    const std::size_t before = result.allTriangles().size();
    std::size_t bound = QUALITY_TRIANGLES_PER_PLAIN * firstPass.allTriangles().size();
    if (maxTriangles > 0) bound = maxTriangles > before ? maxTriangles - before : 0;
    const double reached = qualityRun(region, points, firstPass, bound, &run.out, &shared);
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

Tin PointSetToTin::convertCleanPointSet(const PointSet& set, bool outlineOnly, bool refine, double* reachedAngle,
                                        std::size_t maxTriangles)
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
        reached = triangulateRegionInto(
            result, region, std::move(points), refine,
            [&]() { return outlineOnly ? std::vector<PointPtr>() : set.allPoints(); }, maxTriangles);
        if (reachedAngle) *reachedAngle = reached;
        return result;
    }
    const PointSet working = PointSetModifier::cleanUpBreaklines(PointSet(set));
    const std::vector<BreaklinePtr> allBreaklines = working.allBreaklines();
    SetPointsNearRings nearRings(working);
    for (const std::shared_ptr<core::PointRing>& ring : working.allRegions()) {
        const core::Polygon polygon = ring->toPolygon();
        // Breaklines that leave the region are cut at its ring and at its
        // holes' rings; the outside parts go. The set's points on the sides
        // become corners of the rings.
        const std::vector<std::shared_ptr<core::PointRing>> holes = holesOfRegion(working, polygon);
        const ClippedRegion region = clipToRegion(*ring, holes, breaklinesNear(allBreaklines, ring->boundingRect()),
                                                  outlineOnly ? SidePoints() : nearRings.near(*ring, holes));
        auto regionPoints = [&]() {
            return outlineOnly
                       ? std::vector<PointPtr>()
                       : withoutLeftOff(pointsOutsideHoles(working.findPointsInPolygon(polygon), region.holes), region);
        };
        reached = std::min(reached,
                           triangulateRegionInto(result, region, regionPoints(), refine, regionPoints, maxTriangles));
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
    SetPointsNearRings nearRings(working);
    for (const std::shared_ptr<core::PointRing>& ring : regions) {
        const core::Rect box = ring->boundingRect();
        std::vector<PointPtr> points;
        if (!outlineOnly) points = regions.size() == 1 ? working.allPoints() : working.findPointsInRect(box);
        const std::vector<std::shared_ptr<core::PointRing>> holes = holesOfRegion(working, ring->toPolygon());
        const ClippedRegion region = clipToRegion(*ring, holes, breaklinesNear(allBreaklines, box),
                                                  outlineOnly ? SidePoints() : nearRings.near(*ring, holes));
        points = withoutLeftOff(pointsOutsideHoles(std::move(points), region.holes), region);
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
