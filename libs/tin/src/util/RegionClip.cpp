#include "util/RegionClip.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include <geos/algorithm/Orientation.h>
#include <geos/algorithm/locate/IndexedPointInAreaLocator.h>
#include <geos/geom/Coordinate.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Location.h>
#include <geos/geom/Polygon.h>
#include <geos/index/strtree/TemplateSTRtree.h>

#include "tin/core/PointFactory.h"

namespace tin {
namespace util {

using core::Point;
using PointPtr = std::shared_ptr<Point>;
using RingPtr = std::shared_ptr<core::PointRing>;
using BreaklinePtr = std::shared_ptr<core::Breakline>;
using geos::geom::Coordinate;

RingLocator::RingLocator(const core::PointRing& ring)
{
    m_box = ring.boundingRect();
    const geos::geom::GeometryFactory* factory = core::defaultGeometryFactory();
    m_polygon = factory->createPolygon(ring.geosLinearRing()->clone());
    m_locator.reset(new geos::algorithm::locate::IndexedPointInAreaLocator(*m_polygon));
}

RingLocator::~RingLocator() = default;

int RingLocator::locate(double x, double y) const
{
    if (x < m_box.xMin() || x > m_box.xMax() || y < m_box.yMin() || y > m_box.yMax()) return -1;
    const Coordinate c(x, y);
    const geos::geom::Location l = m_locator->locate(&c);
    return l == geos::geom::Location::INTERIOR ? 1 : (l == geos::geom::Location::BOUNDARY ? 0 : -1);
}

InsideRings::InsideRings(const std::vector<RingPtr>& rings)
{
    for (const RingPtr& r : rings) m_locators.emplace_back(new RingLocator(*r));
}

bool InsideRings::operator()(double x, double y) const
{
    for (const auto& l : m_locators) {
        if (l->locate(x, y) == 1) return true;
    }
    return false;
}

namespace {

Coordinate at(const Point& p) { return Coordinate(p.x(), p.y()); }

int orientation(const Point& a, const Point& b, const Point& c)
{
    return geos::algorithm::Orientation::index(at(a), at(b), at(c));
}

bool samePosition(const Point& a, const Point& b) { return a.x() == b.x() && a.y() == b.y(); }

bool positionLess(const Point& a, const Point& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); }

using Real = long double;

Real cross(Real ax, Real ay, Real bx, Real by) { return ax * by - ay * bx; }

// Parameter of q's projection on a-b: 0 at a, 1 at b.
Real along(const Point& a, const Point& b, const Point& q)
{
    const Real dx = Real(b.x()) - a.x(), dy = Real(b.y()) - a.y();
    const Real len = dx * dx + dy * dy;
    if (!(len > 0)) return 0;
    return ((Real(q.x()) - a.x()) * dx + (Real(q.y()) - a.y()) * dy) / len;
}

// A point on a ring side.
struct SideMark {
    Real t;
    PointPtr point;
};

// A point where a breakline is cut.
struct Cut {
    Real s;
    PointPtr point;
};

class Clipper {
public:
    Clipper(const core::PointRing& ring, const std::vector<RingPtr>& holes)
    {
        addRing(ring);
        for (const RingPtr& h : holes) addRing(*h);
        for (std::size_t r = 0; r < m_rings.size(); ++r) {
            const std::vector<PointPtr>& pts = m_rings[r];
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                const geos::geom::Envelope box(pts[i]->x(), pts[i + 1]->x(), pts[i]->y(), pts[i + 1]->y());
                m_index.insert(box, m_sides.size());
                m_sides.emplace_back(r, i);
            }
        }
        m_locators.emplace_back(new RingLocator(ring));
        for (const RingPtr& h : holes) m_locators.emplace_back(new RingLocator(*h));
    }

    // The parts of b inside the region, added to *result.
    void clip(const BreaklinePtr& b, std::vector<BreaklinePtr>* result)
    {
        const Point& p = *b->point1();
        const Point& q = *b->point2();
        if (samePosition(p, q)) return;
        std::vector<Cut> cuts{Cut{0, b->point1()}, Cut{1, b->point2()}};
        std::vector<std::pair<Real, Real>> alongRing;
        const geos::geom::Envelope box(p.x(), q.x(), p.y(), q.y());
        m_index.query(box, [&](std::size_t k) { meet(b, m_sides[k].first, m_sides[k].second, &cuts, &alongRing); });
        std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& x, const Cut& y) { return x.s < y.s; });
        std::vector<Cut> distinct;
        for (const Cut& c : cuts) {
            if (distinct.empty() || !samePosition(*distinct.back().point, *c.point)) distinct.push_back(c);
        }
        const std::size_t before = result->size();
        for (std::size_t k = 0; k + 1 < distinct.size(); ++k) {
            const Cut& u = distinct[k];
            const Cut& v = distinct[k + 1];
            const Real middle = (u.s + v.s) / 2;
            bool onRing = false;
            for (const auto& span : alongRing) onRing = onRing || (span.first <= middle && middle <= span.second);
            if (onRing) continue;
            if (!inside((u.point->x() + v.point->x()) / 2, (u.point->y() + v.point->y()) / 2)) continue;
            result->push_back(std::make_shared<core::Breakline>(u.point, v.point));
        }
        // A breakline kept whole stays the same object.
        if (result->size() == before + 1 && result->back()->point1() == b->point1() &&
            result->back()->point2() == b->point2()) {
            result->back() = b;
        }
    }

    std::vector<RingPtr> rings()
    {
        std::vector<RingPtr> result;
        for (std::size_t r = 0; r < m_rings.size(); ++r) {
            const std::vector<PointPtr>& pts = m_rings[r];
            std::vector<PointPtr> closed;
            closed.reserve(pts.size());
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                closed.push_back(pts[i]);
                auto found = m_marks.find(std::make_pair(r, i));
                if (found == m_marks.end()) continue;
                std::vector<SideMark>& marks = found->second;
                std::stable_sort(marks.begin(), marks.end(),
                                 [](const SideMark& x, const SideMark& y) { return x.t < y.t; });
                for (const SideMark& m : marks) {
                    if (!samePosition(*m.point, *closed.back()) && !samePosition(*m.point, *pts[i + 1])) {
                        closed.push_back(m.point);
                    }
                }
            }
            closed.push_back(closed.front());
            result.push_back(std::make_shared<core::PointRing>(closed));
        }
        return result;
    }

private:
    struct PairHash {
        std::size_t operator()(const std::pair<std::size_t, std::size_t>& k) const
        {
            return std::hash<std::size_t>()(k.first) * 1000003u ^ std::hash<std::size_t>()(k.second);
        }
    };

    void addRing(const core::PointRing& ring) { m_rings.push_back(ring.points()); }

    bool inside(double x, double y) const
    {
        if (m_locators[0]->locate(x, y) != 1) return false;
        for (std::size_t h = 1; h < m_locators.size(); ++h) {
            if (m_locators[h]->locate(x, y) != -1) return false;
        }
        return true;
    }

    void mark(std::size_t ring, std::size_t side, const PointPtr& point)
    {
        const std::vector<PointPtr>& pts = m_rings[ring];
        if (samePosition(*point, *pts[side]) || samePosition(*point, *pts[side + 1])) return;
        m_marks[std::make_pair(ring, side)].push_back(SideMark{along(*pts[side], *pts[side + 1], *point), point});
    }

    // The point where b crosses the side a-c properly, with the side's
    // elevation there. Computed from the side's ends in position order, so
    // that the two regions on either side of a common side make one point.
    PointPtr crossing(const Point& p, const Point& q, const PointPtr& a, const PointPtr& c, Real* s)
    {
        const PointPtr& u = positionLess(*a, *c) ? a : c;
        const PointPtr& v = u == a ? c : a;
        const Real ux = u->x(), uy = u->y();
        const Real ex = Real(v->x()) - ux, ey = Real(v->y()) - uy;
        const Real fx = Real(q.x()) - p.x(), fy = Real(q.y()) - p.y();
        const Real denominator = cross(ex, ey, fx, fy);
        Real t = cross(Real(p.x()) - ux, Real(p.y()) - uy, fx, fy) / denominator;
        t = std::min(Real(1), std::max(Real(0), t));
        *s = cross(Real(p.x()) - ux, Real(p.y()) - uy, ex, ey) / denominator;
        const double x = static_cast<double>(ux + t * ex);
        const double y = static_cast<double>(uy + t * ey);
        if (x == u->x() && y == u->y()) return u;
        if (x == v->x() && y == v->y()) return v;
        const double z = static_cast<double>(u->elevation() + t * (Real(v->elevation()) - u->elevation()));
        return core::PointFactory::instance().factory(Point(x, y, z), false);
    }

    // Records where b meets the side from point i to point i + 1 of ring r.
    void meet(const BreaklinePtr& b, std::size_t r, std::size_t i, std::vector<Cut>* cuts,
              std::vector<std::pair<Real, Real>>* alongRing)
    {
        const PointPtr& a = m_rings[r][i];
        const PointPtr& c = m_rings[r][i + 1];
        const Point& p = *b->point1();
        const Point& q = *b->point2();
        const int op = orientation(*a, *c, p), oq = orientation(*a, *c, q);
        const int oa = orientation(p, q, *a), oc = orientation(p, q, *c);
        if (op == 0 && oq == 0) {
            // Along the side's line: the common stretch lies on the ring.
            const Real sa = along(p, q, *a), sc = along(p, q, *c);
            const Real low = std::max(Real(0), std::min(sa, sc)), high = std::min(Real(1), std::max(sa, sc));
            if (!(low < high)) return;
            alongRing->emplace_back(low, high);
            if (sa > 0 && sa < 1) cuts->push_back(Cut{sa, a});
            if (sc > 0 && sc < 1) cuts->push_back(Cut{sc, c});
            const Real tp = along(*a, *c, p), tq = along(*a, *c, q);
            if (tp > 0 && tp < 1) mark(r, i, b->point1());
            if (tq > 0 && tq < 1) mark(r, i, b->point2());
            return;
        }
        if (op * oq > 0 || oa * oc > 0) return;
        if (oa == 0) cuts->push_back(Cut{along(p, q, *a), a});
        if (oc == 0) cuts->push_back(Cut{along(p, q, *c), c});
        if (op == 0) mark(r, i, b->point1());
        if (oq == 0) mark(r, i, b->point2());
        if (op != 0 && oq != 0 && oa != 0 && oc != 0) {
            Real s = 0;
            const PointPtr x = crossing(p, q, a, c, &s);
            cuts->push_back(Cut{s, x});
            mark(r, i, x);
        }
    }

    std::vector<std::vector<PointPtr>> m_rings;
    std::vector<std::unique_ptr<RingLocator>> m_locators;
    // Sides as (ring, first point), and their index by box.
    std::vector<std::pair<std::size_t, std::size_t>> m_sides;
    geos::index::strtree::TemplateSTRtree<std::size_t> m_index;
    std::unordered_map<std::pair<std::size_t, std::size_t>, std::vector<SideMark>, PairHash> m_marks;
};

} // namespace

ClippedRegion clipToRegion(const core::PointRing& ring, const std::vector<RingPtr>& holes,
                           const std::vector<BreaklinePtr>& breaklines)
{
    Clipper clipper(ring, holes);
    ClippedRegion result;
    result.breaklines.reserve(breaklines.size());
    for (const BreaklinePtr& b : breaklines) clipper.clip(b, &result.breaklines);
    std::vector<RingPtr> rings = clipper.rings();
    result.ring = rings.front();
    result.holes.assign(rings.begin() + 1, rings.end());
    return result;
}

} // namespace util
} // namespace tin
