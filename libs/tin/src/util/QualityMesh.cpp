#include "util/QualityMesh.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <geos/algorithm/Orientation.h>
#include <geos/geom/Coordinate.h>
#include <meshworker/TriangleProcessError.h>

#include "core/TriangleChoice.h"
#include "core/Rounding.h"
#include "tin/core/PointFactory.h"

namespace tin {
namespace util {

using core::Point;
using core::Point2D;
using core::Tin;
using PointPtr = std::shared_ptr<Point>;

namespace {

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

// Elevation at p on tin: on the plane of the best-shaped triangle of near
// (those whose boxes meet p's, widened by reach) that holds p to reach, the
// rounding of its coordinates. A thin triangle, as points
// within rounding of a segment leave along it, has weights that rounding
// spoils, and its neighbour across the segment holds p as well. Farther out,
// where rounding put p just past the border, the triangle that p lies least
// outside of is extended.
double elevationOrNearest(const Tin& tin, const Point2D& p, double reach,
                          const std::vector<std::shared_ptr<core::Triangle>>& near)
{
    double z = 0;
    const double size = 1 + std::max(std::fabs(p.x()), std::fabs(p.y()));
    std::shared_ptr<core::Triangle> holder;
    double holderShape = -1;
    for (const auto& t : near) {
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
    std::shared_ptr<core::Triangle> nearest;
    for (const auto& t :
         tin.findTrianglesIntersectRect(core::Rect(p.x() - eps, p.y() - eps, p.x() + eps, p.y() + eps))) {
        double s, u, v;
        if (!t->calcSTU(p, &s, &u, &v)) continue;
        const double worst = std::min(s, std::min(u, v));
        if (worst > best || (worst == best && core::cornersBefore(*t, *nearest))) {
            best = worst;
            nearest = t;
            z = s * t->point1()->elevation() + u * t->point2()->elevation() + v * t->point3()->elevation();
        }
    }
    return z;
}

// The first TIN's elevation at p, for a point the quality mesh adds there:
// a corner's own where p lies at one to the rounding of the coordinates (a
// crossing of breaklines that the engine makes again), linear along a side
// where p lies on one to the rounding (along a breakline or a ring's side,
// that is between the corners the first TIN has on it: crossings, points
// taken onto it, its ends), else on the plane of the best-shaped triangle
// that holds it. The two triangles of a side give one value along it, and a
// thin triangle's weights, which rounding spoils, are not read for a point
// on its sides.
double firstPassElevation(const Tin& tin, const Point2D& p)
{
    using Real = long double;
    const double size = 1 + std::max(std::fabs(p.x()), std::fabs(p.y()));
    const double reach = static_cast<double>(core::roundingTolerance(size));
    const Real reach2 = Real(reach) * reach;
    auto before = [](const Point& a, const Point& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); };
    const Point* corner = nullptr;
    Real cornerOff2 = 0;
    const Point* sideFrom = nullptr;
    const Point* sideTo = nullptr;
    Real sideOff2 = 0, sideAt = 0;
    const std::vector<std::shared_ptr<core::Triangle>> near =
        tin.findTrianglesIntersectRect(core::Rect(p.x() - reach, p.y() - reach, p.x() + reach, p.y() + reach));
    for (const auto& t : near) {
        for (int i = 0; i < 3; ++i) {
            const Point& u = *t->point(i);
            const Real ux = Real(p.x()) - u.x(), uy = Real(p.y()) - u.y();
            const Real off2 = ux * ux + uy * uy;
            if (off2 <= reach2 && (!corner || off2 < cornerOff2 || (off2 == cornerOff2 && before(u, *corner)))) {
                corner = &u;
                cornerOff2 = off2;
            }
            // Each side from its first corner by position, so that both of
            // its triangles read it alike.
            const Point* a = &u;
            const Point* b = t->point((i + 1) % 3).get();
            if (before(*b, *a)) std::swap(a, b);
            const Real dx = Real(b->x()) - a->x(), dy = Real(b->y()) - a->y();
            const Real len2 = dx * dx + dy * dy;
            if (!(len2 > 0)) continue;
            const Real wx = Real(p.x()) - a->x(), wy = Real(p.y()) - a->y();
            const Real at = std::min(Real(1), std::max(Real(0), (wx * dx + wy * dy) / len2));
            const Real ox = wx - at * dx, oy = wy - at * dy;
            const Real sideOff = ox * ox + oy * oy;
            if (sideOff > reach2) continue;
            const bool closer =
                !sideFrom || sideOff < sideOff2 ||
                (sideOff == sideOff2 && (before(*a, *sideFrom) || (a == sideFrom && before(*b, *sideTo))));
            if (closer) {
                sideFrom = a;
                sideTo = b;
                sideOff2 = sideOff;
                sideAt = at;
            }
        }
    }
    if (corner) return corner->elevation();
    if (sideFrom) {
        return static_cast<double>(sideFrom->elevation() +
                                   sideAt * (Real(sideTo->elevation()) - sideFrom->elevation()));
    }
    return elevationOrNearest(tin, p, reach, near);
}

// Input points of a quality mesh that lie no farther than this from a
// segment's interior are taken onto the segment: refinement would resolve
// that distance with mesh points closer together than the point registry
// tells apart (1e-8 per axis).
const double QUALITY_ON_SEGMENT = 1e-7;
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

// Smallest-angle bounds of a quality mesh, best first. Refinement is known
// to end only up to about 20.7 degrees; above, the engine reports a mesh it
// could not finish, and the next bound is tried. The last one always ends.
const double QUALITY_ANGLES[] = {QUALITY_FIRST_ANGLE, 33, 30, 25, 20.7};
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

// The points of a quality mesh as shared points, in output order: the
// input points at their places, the points refinement added with the first
// TIN's elevations there (firstPassElevation), so that every corner of the
// first TIN that the mesh has again keeps its elevation. Where refinement
// went finer than the registry tells points apart, two of them become one,
// and the triangles between them, left with a repeated corner, are not
// added to the network. Empty when a triangle of three corners turns over
// or goes flat on the points it gets: the network cannot hold the mesh;
// *where is then one of them.
std::vector<PointPtr> qualityPoints(const triangleio_t& out, const std::vector<PointPtr>& indexList,
                                    const Tin& firstPass, Point2D* where)
{
    core::PointFactory& registry = core::PointFactory::instance();
    std::vector<PointPtr> shared = outputPoints(out, indexList, [&](const Point2D& at) {
        return registry.factory(Point(at.x(), at.y(), firstPassElevation(firstPass, at)), false);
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

    // Smaller, or as small and at a place first by x and y: the feature
    // named does not depend on the order of the network's triangles.
    bool before(const Feature& o) const
    {
        return size < o.size || (size == o.size && (at.x() < o.at.x() || (at.x() == o.at.x() && at.y() < o.at.y())));
    }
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
            const Feature side{length, Point2D((a.x() + b.x()) / 2, (a.y() + b.y()) / 2), true};
            if (side.before(f)) f = side;
            if (!(length > 0) || !constraints.count(key(&a, &b))) continue;
            const double s = ((w.x() - a.x()) * dx + (w.y() - a.y()) * dy) / (length * length);
            const double off = std::fabs((w.x() - a.x()) * dy - (w.y() - a.y()) * dx) / length;
            if (!(s > 0 && s < 1 && off > QUALITY_ON_SEGMENT)) continue;
            const Feature gap{
                off, Point2D(w.x() - (w.x() - (a.x() + s * dx)) / 2, w.y() - (w.y() - (a.y() + s * dy)) / 2), false};
            if (gap.before(f)) f = gap;
        }
    }
    return f;
}

struct PieceHash {
    std::size_t operator()(const Piece& k) const
    {
        return std::hash<const Point*>()(k.first) * 1000003u ^ std::hash<const Point*>()(k.second);
    }
};

// Pieces that run this close to each other's direction form a channel.
const double CHANNEL_SINE = 0.5;
// A triangle of 20.7 degrees or more that fits in a strip has no more area
// than 2.65 times the strip's width squared: a channel of length l and
// width h needs 0.38 l / h triangles at least, and each of its two sides
// counts it.
const double CHANNEL_SHARE = 0.19;
// A 20.7-degree mesh puts several times as many triangles along a channel
// beside a line as fit in it: the sizes grade out from the channel's width
// on the line's far side too, and few triangles are the largest that fit.
// Along breaklines 3e-7 to 1e-2 beside a side, 1 to 30 long, the engine made
// 5 to 11 times as many (the rest of the mesh not counted). A channel
// between lines that meet or cross counts as it fits: the engine keeps the
// angle at its narrow end, which no refinement widens, with few triangles.
const double CHANNEL_BESIDE_FACTOR = 4;

// The integral of 1 / max(g, floor) along a length over which g runs
// linearly from g0 to g1: the number of widths along a channel.
double widthsAlong(double length, double g0, double g1, double floor)
{
    const double lo = std::min(g0, g1), hi = std::max(g0, g1);
    if (!(length > 0) || !(hi > floor)) return 0;
    if (hi - lo <= 1e-12 * hi) return length / hi;
    const double slope = (hi - lo) / length;
    const double below = lo < floor ? (floor - lo) / slope : 0;
    return below / floor + std::log(hi / std::max(lo, floor)) / slope;
}

// The same along a channel between two lines, from their signed distances
// at its ends: where they cross, each part from the crossing on.
double channelWidths(double length, double g0, double g1, double floor)
{
    if (g0 * g1 < 0) {
        const double cross = length * g0 / (g0 - g1);
        return widthsAlong(cross, std::fabs(g0), 0, floor) + widthsAlong(length - cross, 0, std::fabs(g1), floor);
    }
    return widthsAlong(length, std::fabs(g0), std::fabs(g1), floor);
}

// Whether the quality run takes p onto the segment from a to b: p lies within
// QUALITY_ON_SEGMENT of its interior.
bool onInterior(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    const double along = (p.x() - a.x()) * dx + (p.y() - a.y()) * dy;
    const double off = (p.x() - a.x()) * dy - (p.y() - a.y()) * dx;
    return along > 0 && along < len2 && std::fabs(off) <= QUALITY_ON_SEGMENT * std::sqrt(len2);
}

// The triangles a quality mesh needs at least where two constraints of the
// first TIN run close together along a length (a breakline beside a side or
// another breakline, or crossing one at a shallow angle): where a triangle
// has a piece for a side and its opposite corner ends a piece that runs
// nearly along it, the mesh must resolve their distance along the length
// that the two have side by side, with some triangles for each width of the
// channel there (CHANNEL_BESIDE_FACTOR times as many beside a line). Widths up to QUALITY_ON_SEGMENT count as that distance:
// the quality run takes input points so close onto the segment. Returns the
// place where the channel that needs the most narrows most. A need beyond
// the bound is known so before the engine runs into it.
Feature channelDemand(const Tin& firstPass, const std::vector<Piece>& pieces, double* demand)
{
    std::unordered_map<const Point*, std::vector<const Point*>> ends;
    std::unordered_set<Piece, PieceHash> isPiece;
    for (const Piece& e : pieces) {
        ends[e.first].push_back(e.second);
        ends[e.second].push_back(e.first);
        isPiece.insert(e.first < e.second ? e : Piece(e.second, e.first));
    }
    std::vector<double> needs;
    Feature narrowest;
    double most = 0;
    for (const auto& t : firstPass.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const Point* a = t->point((i + 1) % 3).get();
            const Point* b = t->point((i + 2) % 3).get();
            const Point& w = *t->point(i);
            if (!isPiece.count(a < b ? Piece(a, b) : Piece(b, a))) continue;
            auto at = ends.find(&w);
            if (at == ends.end()) continue;
            const double dx = b->x() - a->x(), dy = b->y() - a->y();
            const double length = std::hypot(dx, dy);
            // Along the side from a, and the signed distance from its line.
            auto place = [&](const Point& q, double* along, double* off) {
                *along = ((q.x() - a->x()) * dx + (q.y() - a->y()) * dy) / length;
                *off = ((q.x() - a->x()) * dy - (q.y() - a->y()) * dx) / length;
            };
            for (const Point* v : at->second) {
                const double fx = v->x() - w.x(), fy = v->y() - w.y();
                if (std::fabs(dx * fy - dy * fx) > CHANNEL_SINE * length * std::hypot(fx, fy)) continue;
                double sw, gw, sv, gv;
                place(w, &sw, &gw);
                place(*v, &sv, &gv);
                if (sv == sw) continue;
                // The stretch that the side and the piece have side by side.
                const double from = std::max(0.0, std::min(sw, sv)), to = std::min(length, std::max(sw, sv));
                if (!(from < to)) continue;
                // The piece's signed distance from the side's line, which
                // changes sign where the two cross.
                auto offset = [&](double s) { return gw + (gv - gw) * (s - sw) / (sv - sw); };
                const double g0 = offset(from), g1 = offset(to);
                // Beside the side all along: no common end, on one side of
                // its line and farther from it than the quality run takes
                // points onto a segment, with room for rounding.
                const bool beside =
                    v != a && v != b && g0 * g1 > 0 && std::min(std::fabs(g0), std::fabs(g1)) > 2 * QUALITY_ON_SEGMENT;
                double widths = channelWidths(to - from, g0, g1, QUALITY_ON_SEGMENT);
                // A piece that lies within QUALITY_ON_SEGMENT of the side all
                // along leaves no channel where the quality run takes its ends
                // onto the side, between the side's ends; where an end lies
                // beyond them (a line along a whole side, its ends beside the
                // side's corners), the channel stays that narrow.
                const bool takenOnto = (onInterior(w, *a, *b) && onInterior(*v, *a, *b)) ||
                                       (onInterior(*a, w, *v) && onInterior(*b, w, *v));
                if (!(widths > 0) && !takenOnto) widths = (to - from) / QUALITY_ON_SEGMENT;
                const double need = (beside ? CHANNEL_BESIDE_FACTOR : 1) * widths;
                if (!(need > 0)) continue;
                needs.push_back(need);
                // Where the channel narrows most (where the two cross).
                const double s =
                    g0 * g1 < 0 ? from + (to - from) * g0 / (g0 - g1) : (std::fabs(g0) <= std::fabs(g1) ? from : to);
                const double across = offset(s) / 2;
                const Feature here{std::fabs(offset(s)),
                                   Point2D(a->x() + s * dx / length + across * dy / length,
                                           a->y() + s * dy / length - across * dx / length),
                                   false};
                if (need > most || (need == most && here.before(narrowest))) {
                    most = need;
                    narrowest = here;
                }
            }
        }
    }
    // Summed in one order, whatever the order of the network's triangles.
    std::sort(needs.begin(), needs.end());
    *demand = 0;
    for (double need : needs) *demand += CHANNEL_SHARE * need;
    return narrowest;
}

// The engine input of a quality mesh: the points of each region's ring and
// of its holes (each position once), the points, the ends of the line
// pieces (the crossings among them); each ring's and hole's sides (a side
// that two rings share once), then the line pieces.
RegionInput meshInput(const std::vector<const ClippedRegion*>& regions, const std::vector<PointPtr>& points,
                      const std::vector<std::pair<PointPtr, PointPtr>>& lines, std::vector<PointPtr>* indexList)
{
    RegionInput in;
    std::size_t r = 0;
    for (const ClippedRegion* region : regions) {
        r += static_cast<std::size_t>(region->ring->segmentCount());
        for (const auto& h : region->holes) r += static_cast<std::size_t>(h->segmentCount());
    }
    const std::size_t p = points.size() + lines.size();
    in.coordinates.reserve(2 * (p + r));
    indexList->reserve(p + r);
    in.segments.reserve(2 * (lines.size() + r));
    PositionMap positions;
    positions.reserve(p + r);
    for (const ClippedRegion* region : regions) {
        registerRingPoints(*region->ring, in.coordinates, *indexList, positions);
        for (const auto& h : region->holes) registerRingPoints(*h, in.coordinates, *indexList, positions);
    }
    registerPoints(points, in.coordinates, *indexList, positions);
    for (const auto& line : lines) {
        registerPoint(line.first, in.coordinates, *indexList, positions);
        registerPoint(line.second, in.coordinates, *indexList, positions);
    }
    std::vector<int> markers;
    SegmentSet written;
    auto addOnce = [&](const PointPtr& a, const PointPtr& b) {
        const PointPtr ra = getPointAt(Point2D(a->x(), a->y()), positions);
        const PointPtr rb = getPointAt(Point2D(b->x(), b->y()), positions);
        if (ra == rb || written.count(core::Breakline(rb, ra))) return;
        addSegment(ra, rb, 0, in.segments, markers, positions, written);
    };
    auto addSides = [&](const core::PointRing& ring) {
        const std::vector<PointPtr> pts = ring.points();
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) addOnce(pts[i], pts[i + 1]);
    };
    for (const ClippedRegion* region : regions) {
        addSides(*region->ring);
        for (const auto& h : region->holes) addSides(*h);
    }
    in.sideSegments = in.segments.size() / 2;
    for (const auto& line : lines) addOnce(line.first, line.second);
    return in;
}

// Drops from the output's triangle list the triangles whose centre lies in
// none of the regions (on a ring counts as in it, in a hole as outside); the
// others keep their order.
void dropTrianglesOutside(triangleio_t* out, const std::vector<const ClippedRegion*>& regions)
{
    std::vector<std::unique_ptr<RingLocator>> rings;
    std::vector<std::unique_ptr<InsideRings>> holes;
    for (const ClippedRegion* region : regions) {
        rings.emplace_back(new RingLocator(*region->ring));
        holes.emplace_back(new InsideRings(region->holes));
    }
    int kept = 0;
    for (int t = 0; t < out->numberoftriangles; ++t) {
        const int* c = out->trianglelist + 3 * t;
        const Point2D centre = triangleCentroid(*out, c);
        bool in = false;
        for (std::size_t k = 0; k < rings.size() && !in; ++k) {
            in = rings[k]->locate(centre.x(), centre.y()) >= 0 && !(*holes[k])(centre.x(), centre.y());
        }
        if (!in) continue;
        std::copy(c, c + 3, out->trianglelist + 3 * kept);
        ++kept;
    }
    out->numberoftriangles = kept;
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

} // namespace

double qualityRun(const std::vector<const ClippedRegion*>& regions, const std::vector<PointPtr>& points,
                  const FirstPass& first, QualityBound limit, triangleio_t* out, std::vector<PointPtr>* shared)
{
    static_assert(std::size(QUALITY_POINTS_PER_INPUT) + 1 == std::size(QUALITY_ANGLES), "one cap per attempt");
    std::vector<PointPtr> indexList;
    RegionInput in = meshInput(regions, points, first.lines, &indexList);
    const Feature feature = smallestFeature(first.tin, in, indexList);
    if (feature.edge && feature.size < CORNERS_TOO_CLOSE) {
        throw meshworker::TriangleProcessError(
            located("The quality mesh needs points closer together than the network tells apart, near (",
                    feature.at.x(), feature.at.y()));
    }
    double demand = 0;
    const Feature channel = channelDemand(first.tin, first.pieces, &demand);
    std::size_t bound = limit.triangles;
    if (limit.given) {
        if (demand > static_cast<double>(bound)) throw meshworker::TriangleProcessError(refusal(bound, channel));
    } else {
        // The default rises to what the channels need, known before the
        // engine runs into it.
        const double need = std::ceil(QUALITY_CHANNEL_MARGIN * demand);
        const std::size_t most = std::max(bound, QUALITY_TRIANGLES_FOR_CHANNELS);
        if (need > static_cast<double>(most)) throw meshworker::TriangleProcessError(refusal(most, channel));
        bound = std::max(bound, static_cast<std::size_t>(need));
    }
    takePointsOntoSegments(&in);
    const std::size_t inputs = in.coordinates.size() / 2;
    // A network of v points has fewer than 2 v triangles.
    const std::size_t budget = bound / 2 > inputs ? bound / 2 - inputs : 0;
    for (std::size_t i = 0;; ++i) {
        const bool last = i + 1 == std::size(QUALITY_ANGLES);
        std::ostringstream switches;
        switches.imbue(std::locale::classic());
        switches << PLAIN_SWITCHES << 'q' << QUALITY_ANGLES[i] << 'S'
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
        if (regions.size() == 1) {
            dropTrianglesInHoles(out, regions.front()->holes);
        } else {
            dropTrianglesOutside(out, regions);
        }
        Point2D where;
        *shared = qualityPoints(*out, indexList, first.tin, &where);
        if (!shared->empty()) return QUALITY_ANGLES[i];
        if (last) {
            throw meshworker::TriangleProcessError(
                located("The quality mesh needs points closer together than the network tells apart, near (", where.x(),
                        where.y()));
        }
        freeTriangleOutput(*out);
    }
}

} // namespace util
} // namespace tin
