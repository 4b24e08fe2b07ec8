#include "tin/util/PointSetToTin.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <geos/geom/Envelope.h>
#include <geos/index/strtree/TemplateSTRtree.h>

#include "common/exception/RuntimeException.h"
#include "core/Rounding.h"
#include "tin/core/PointFactory.h"
#include "tin/util/PointSetModifier.h"
#include "util/QualityMesh.h"
#include "util/RegionClip.h"
#include "util/RegionMesh.h"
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

// Parameter of p's projection on the line from a to c: 0 at a, 1 at c.
double along(const Point2D& p, const Point& a, const Point& c)
{
    const double dx = c.x() - a.x(), dy = c.y() - a.y();
    return ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / (dx * dx + dy * dy);
}

// Elevation on the segment from a to c at p's projection, linear between
// its ends.
double elevationAlong(const Point2D& p, const Point& a, const Point& c)
{
    const double t = std::min(1.0, std::max(0.0, along(p, a, c)));
    return a.elevation() + t * (c.elevation() - a.elevation());
}

// A point that the engine adds where breaklines cross and that lies this
// close to a ring's side is on the side: the breaklines run along it there.
const double MADE_CORNER_ON_SIDE = 1e-7;

// Elevations of the points that the engine adds where breaklines cross, in
// a region whose breaklines are cut to it: a point within
// MADE_CORNER_ON_SIDE of a side of the ring or of a hole's ring as given
// (between the given corners) takes the side's elevation there, of the closest
// such side; any other the elevation of the first breakline part (in the
// set's order) that passes through it, linear between the part's ends. A
// part cut at a ring ends there with the ring's elevation, so a crossing on
// it far from that end, where the breakline runs along the side at a
// shallow angle, would take a height between the side's and the
// breakline's, far from both.
class MadeCorners {
public:
    explicit MadeCorners(const ClippedRegion& region) : m_region(region) {}

    bool elevation(const Point2D& p, double* z)
    {
        if (onSide(p, z)) return true;
        for (const BreaklinePtr& b : m_region.breaklines) {
            if (!throughSegment(p, *b->point1(), *b->point2())) continue;
            *z = elevationAlong(p, *b->point1(), *b->point2());
            return true;
        }
        return false;
    }

private:
    // Whether p lies on the segment from a to c to the rounding of the
    // coordinates (of p's, the ends' and the segment's length, which the
    // engine's crossing carries).
    static bool throughSegment(const Point2D& p, const Point& a, const Point& c)
    {
        using Real = long double;
        const Real dx = Real(c.x()) - a.x(), dy = Real(c.y()) - a.y();
        const Real len2 = dx * dx + dy * dy;
        if (len2 == 0) return false;
        const Real wx = Real(p.x()) - a.x(), wy = Real(p.y()) - a.y();
        const Real t = (wx * dx + wy * dy) / len2;
        if (t < -1e-9 || t > 1 + 1e-9) return false;
        const Real length = std::sqrt(len2);
        const double size = std::max({std::fabs(p.x()), std::fabs(p.y()), std::fabs(a.x()), std::fabs(a.y()),
                                      std::fabs(c.x()), std::fabs(c.y()), static_cast<double>(length)});
        return std::fabs(wx * dy - wy * dx) <= core::roundingTolerance(size) * length;
    }

    bool onSide(const Point2D& p, double* z)
    {
        if (m_sides.empty()) indexSides();
        const double r = MADE_CORNER_ON_SIDE;
        double nearest = r;
        std::size_t best = m_sides.size();
        m_index.query(geos::geom::Envelope(p.x() - r, p.x() + r, p.y() - r, p.y() + r), [&](std::size_t k) {
            const Point& a = *m_sides[k].first;
            const Point& c = *m_sides[k].second;
            const double t = along(p, a, c);
            if (!(t >= 0 && t <= 1)) return;
            const double off = std::hypot(p.x() - (a.x() + t * (c.x() - a.x())), p.y() - (a.y() + t * (c.y() - a.y())));
            if (off < nearest || (off == nearest && k < best)) {
                nearest = off;
                best = k;
            }
        });
        if (best == m_sides.size()) return false;
        *z = elevationAlong(p, *m_sides[best].first, *m_sides[best].second);
        return true;
    }

    // The sides of the ring and the holes as given (when the clip ran),
    // not between the corners put on them with their own elevations.
    void indexSides()
    {
        auto add = [&](const std::vector<PointPtr>& pts) {
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                if (pts[i]->x() == pts[i + 1]->x() && pts[i]->y() == pts[i + 1]->y()) continue;
                m_index.insert(geos::geom::Envelope(pts[i]->x(), pts[i + 1]->x(), pts[i]->y(), pts[i + 1]->y()),
                               m_sides.size());
                m_sides.emplace_back(pts[i].get(), pts[i + 1].get());
            }
        };
        if (!m_region.given.empty()) {
            for (const auto& r : m_region.given) add(r);
            return;
        }
        add(m_region.ring->points());
        for (const auto& h : m_region.holes) add(h->points());
    }

    const ClippedRegion& m_region;
    std::vector<std::pair<const Point*, const Point*>> m_sides;
    geos::index::strtree::TemplateSTRtree<std::size_t> m_index;
};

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

// The points of a triangulation without refinement: points the engine added
// where constraint segments cross get their elevation from the breaklines.
std::vector<PointPtr> plainPoints(const triangleio_t& out, const std::vector<PointPtr>& indexList,
                                  const ClippedRegion& region)
{
    MadeCorners made(region);
    return outputPoints(out, indexList, [&](const Point2D& p) {
        double z = 0;
        if (!made.elevation(p, &z)) {
            throw AssertError(located("No elevation for the point added at (", p.x(), p.y()));
        }
        return core::PointFactory::instance().factory(Point(p.x(), p.y(), z), false);
    });
}

} // namespace

void triangulateRegion(const core::PointRing& ring, const std::vector<PointPtr>& points,
                       const std::vector<BreaklinePtr>& breaklines, triangleio_t* out, std::vector<PointPtr>* indexList,
                       bool refine)
{
    const RegionInput in = regionInput(ring, {}, points, breaklines, indexList);
    runEngine(refine ? SWITCHES_REFINE : PLAIN_SWITCHES, in, out);
}

namespace {

using SidePair = std::pair<const Point*, const Point*>;

SidePair unorderedPair(const Point* a, const Point* b) { return a < b ? SidePair(a, b) : SidePair(b, a); }

struct SidePairHash {
    std::size_t operator()(const SidePair& k) const
    {
        return std::hash<const Point*>()(k.first) * 1000003u ^ std::hash<const Point*>()(k.second);
    }
};
using SidePairs = std::unordered_set<SidePair, SidePairHash>;

// The sides of a region's ring and of its holes, between their corners.
template <class Visit>
void forEachSide(const ClippedRegion& region, Visit visit)
{
    auto sides = [&](const core::PointRing& ring) {
        const std::vector<PointPtr>& pts = ring.points();
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) visit(pts[i].get(), pts[i + 1].get());
    };
    sides(*region.ring);
    for (const auto& h : region.holes) sides(*h);
}

// A region's plain triangulation added to target. With first, the
// constraint edges of that network are added to first->pieces, and those
// along breaklines (not on a ring's side) to first->lines.
void plainRun(Tin& target, const ClippedRegion& region, std::vector<PointPtr> points, FirstPass* first)
{
    OutputGuard run;
    std::vector<PointPtr> indexList;
    runEngine(PLAIN_SWITCHES, regionInput(*region.ring, region.holes, points, region.breaklines, &indexList), &run.out);
    dropTrianglesInHoles(&run.out, region.holes);
    std::vector<PointPtr>().swap(points);
    const std::vector<PointPtr> corners = plainPoints(run.out, indexList, region);
    std::vector<PointPtr>().swap(indexList);
    if (first) {
        SidePairs sides;
        forEachSide(region, [&](const Point* a, const Point* b) { sides.insert(unorderedPair(a, b)); });
        first->pieces.reserve(first->pieces.size() + static_cast<std::size_t>(run.out.numberofsegments));
        for (int k = 0; k < run.out.numberofsegments; ++k) {
            const PointPtr& a = corners[static_cast<std::size_t>(run.out.segmentlist[2 * k])];
            const PointPtr& b = corners[static_cast<std::size_t>(run.out.segmentlist[2 * k + 1])];
            first->pieces.emplace_back(a.get(), b.get());
            // Crossings that the registry made one point leave pieces
            // between that point and itself.
            if (a != b && !sides.count(unorderedPair(a.get(), b.get()))) first->lines.emplace_back(a, b);
        }
    }
    // The output positions are the corners' now, and the network finds
    // its neighbours itself: those arrays go before the network is filled.
    triangle_free(run.out.pointlist);
    run.out.pointlist = nullptr;
    triangle_free(run.out.neighborlist);
    run.out.neighborlist = nullptr;
    target.addTriangles(corners, run.out.trianglelist, static_cast<std::size_t>(run.out.numberoftriangles));
}

// The quality mesh of the regions (one, or several that share sides) added
// to result: their plain triangulations first, then one quality run whose
// elevations come from them. regionPoints gives each region's points.
// Returns the smallest-angle bound the mesh reached.
double qualityInto(Tin& result, const std::vector<const ClippedRegion*>& regions,
                   const std::function<std::vector<PointPtr>(std::size_t)>& regionPoints, std::size_t maxTriangles)
{
    FirstPass first;
    std::vector<PointPtr> points;
    for (std::size_t k = 0; k < regions.size(); ++k) {
        std::vector<PointPtr> own = regionPoints(k);
        points.insert(points.end(), own.begin(), own.end());
        plainRun(first.tin, *regions[k], std::move(own), &first);
    }
    OutputGuard run;
    std::vector<PointPtr> shared;
    const std::size_t before = result.allTriangles().size();
    QualityBound bound{QUALITY_TRIANGLES_PER_PLAIN * first.tin.allTriangles().size(), maxTriangles > 0};
    if (bound.given) bound.triangles = maxTriangles > before ? maxTriangles - before : 0;
    const double reached = qualityRun(regions, points, first, bound, &run.out, &shared);
    const int* tri = run.out.trianglelist;
    for (int t = 0; t < run.out.numberoftriangles; ++t, tri += 3) {
        result.addTriangle(shared[tri[0]], shared[tri[1]], shared[tri[2]]);
    }
    return reached;
}

// Groups of regions that share a side (a piece between two corners of both
// rings, or of a ring and a hole's ring), each by its regions' places in
// the list, in the order of their first regions.
std::vector<std::vector<std::size_t>> regionsSharingSides(const std::vector<ClippedRegion>& regions)
{
    std::vector<std::size_t> parent(regions.size());
    for (std::size_t k = 0; k < parent.size(); ++k) parent[k] = k;
    auto root = [&](std::size_t k) {
        while (parent[k] != k) k = parent[k] = parent[parent[k]];
        return k;
    };
    std::unordered_map<SidePair, std::size_t, SidePairHash> owner;
    for (std::size_t k = 0; k < regions.size(); ++k) {
        forEachSide(regions[k], [&](const Point* a, const Point* b) {
            auto found = owner.emplace(unorderedPair(a, b), k);
            if (found.second) return;
            const std::size_t u = root(found.first->second), v = root(k);
            if (u != v) parent[std::max(u, v)] = std::min(u, v);
        });
    }
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> groupOf(regions.size(), regions.size());
    for (std::size_t k = 0; k < regions.size(); ++k) {
        const std::size_t r = root(k);
        if (groupOf[r] == regions.size()) {
            groupOf[r] = groups.size();
            groups.emplace_back();
        }
        groups[groupOf[r]].push_back(k);
    }
    return groups;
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
    double reached = refine ? QUALITY_FIRST_ANGLE : 0;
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
        if (refine) {
            reached = qualityInto(
                result, {&region}, [&](std::size_t) { return outlineOnly ? std::vector<PointPtr>() : set.allPoints(); },
                maxTriangles);
        } else {
            plainRun(result, region, std::move(points), nullptr);
        }
        if (reachedAngle) *reachedAngle = reached;
        return result;
    }
    const PointSet working = PointSetModifier::cleanUpBreaklines(PointSet(set));
    const std::vector<BreaklinePtr> allBreaklines = working.allBreaklines();
    SetPointsNearRings nearRings(working);
    const std::vector<std::shared_ptr<core::PointRing>> rings = working.allRegions();
    // Breaklines that leave a region are cut at its ring and at its holes'
    // rings; the outside parts go. The set's points on the sides become
    // corners of the rings.
    auto clip = [&](const core::PointRing& ring, const core::Polygon& polygon) {
        const std::vector<std::shared_ptr<core::PointRing>> holes = holesOfRegion(working, polygon);
        return clipToRegion(ring, holes, breaklinesNear(allBreaklines, ring.boundingRect()),
                            outlineOnly ? SidePoints() : nearRings.near(ring, holes));
    };
    auto pointsOf = [&](const core::Polygon& polygon, const ClippedRegion& region) {
        return outlineOnly
                   ? std::vector<PointPtr>()
                   : withoutLeftOff(pointsOutsideHoles(working.findPointsInPolygon(polygon), region.holes), region);
    };
    if (!refine) {
        for (const std::shared_ptr<core::PointRing>& ring : rings) {
            const core::Polygon polygon = ring->toPolygon();
            const ClippedRegion region = clip(*ring, polygon);
            plainRun(result, region, pointsOf(polygon, region), nullptr);
        }
        if (reachedAngle) *reachedAngle = reached;
        return result;
    }
    // Regions that share a side are refined together, so that the points
    // refinement adds on the side are corners of both.
    std::vector<core::Polygon> polygons;
    std::vector<ClippedRegion> regions;
    polygons.reserve(rings.size());
    regions.reserve(rings.size());
    for (const std::shared_ptr<core::PointRing>& ring : rings) {
        polygons.push_back(ring->toPolygon());
        regions.push_back(clip(*ring, polygons.back()));
    }
    for (const std::vector<std::size_t>& group : regionsSharingSides(regions)) {
        std::vector<const ClippedRegion*> members;
        for (std::size_t k : group) members.push_back(&regions[k]);
        reached = std::min(reached, qualityInto(
                                        result, members,
                                        [&](std::size_t m) { return pointsOf(polygons[group[m]], regions[group[m]]); },
                                        maxTriangles));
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
        runEngine(PLAIN_SWITCHES, regionInput(*region.ring, region.holes, points, region.breaklines, nullptr),
                  &run.out);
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
