#include "util/RegionClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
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

#include "core/Rounding.h"
#include "tin/core/PointFactory.h"

namespace tin {
namespace util {

using core::Point;
using PointPtr = std::shared_ptr<Point>;
using RingPtr = std::shared_ptr<core::PointRing>;
using BreaklinePtr = std::shared_ptr<core::Breakline>;
using core::roundingTolerance;
using geos::geom::Coordinate;

RingLocator::RingLocator(const core::PointRing& ring) : RingLocator(ring.points()) {}

RingLocator::RingLocator(const std::vector<PointPtr>& closed)
{
    std::vector<Coordinate> coordinates;
    coordinates.reserve(closed.size());
    double x0 = closed.front()->x(), x1 = x0, y0 = closed.front()->y(), y1 = y0;
    for (const PointPtr& p : closed) {
        coordinates.emplace_back(p->x(), p->y());
        x0 = std::min(x0, p->x());
        x1 = std::max(x1, p->x());
        y0 = std::min(y0, p->y());
        y1 = std::max(y1, p->y());
    }
    m_box = core::Rect(x0, y0, x1, y1);
    const geos::geom::GeometryFactory* factory = core::defaultGeometryFactory();
    m_polygon = factory->createPolygon(factory->createLinearRing(std::move(coordinates)));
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

double magnitude(const Point& p) { return std::max(std::fabs(p.x()), std::fabs(p.y())); }

// Parameter along a-b of p when p lies on that segment within the rounding
// of the coordinates, strictly between its ends; -1 otherwise.
Real onSegment(const Point& a, const Point& b, const Point& p)
{
    if (samePosition(p, a) || samePosition(p, b)) return -1;
    const Real dx = Real(b.x()) - a.x(), dy = Real(b.y()) - a.y();
    const Real len2 = dx * dx + dy * dy;
    if (!(len2 > 0)) return -1;
    const Real px = Real(p.x()) - a.x(), py = Real(p.y()) - a.y();
    const Real t = (px * dx + py * dy) / len2;
    if (!(t > 0 && t < 1)) return -1;
    const Real off = cross(px, py, dx, dy);
    const Real tolerance = roundingTolerance(std::max({magnitude(a), magnitude(b), magnitude(p)}));
    return off * off <= tolerance * tolerance * len2 ? t : -1;
}

// A point found on a segment, at its parameter along the segment.
struct OnSegment {
    Real t;
    PointPtr point;
};

// Appends to a list that ends at a segment's first point the points found on
// the segment, in order along it, each position once and none at its end.
void addPointsOn(const Point& end, std::vector<OnSegment>* on, std::vector<PointPtr>* list)
{
    std::stable_sort(on->begin(), on->end(), [](const OnSegment& x, const OnSegment& y) { return x.t < y.t; });
    for (const OnSegment& m : *on) {
        if (!samePosition(*m.point, *list->back()) && !samePosition(*m.point, end)) list->push_back(m.point);
    }
}

// Rings (closed point lists) and breaklines brought together where they meet
// within the rounding of their coordinates, so that exact tests find them
// meeting: a breakline end on a ring's side becomes a corner of the ring
// there (it keeps its elevation), a breakline is cut at a ring corner or at
// the end of another breakline that lies on it, and a breakline or a part
// of one between two points of one ring side goes, the ring's sides carrying
// it. A breakline that is neither cut nor along a side stays the same object.
class RoundingMeeting {
public:
    RoundingMeeting(std::vector<std::vector<PointPtr>>* rings, std::vector<BreaklinePtr>* breaklines,
                    const SidePoints& sidePoints)
        : m_rings(*rings), m_breaklines(*breaklines), m_sidePoints(sidePoints)
    {
        std::unordered_set<const Point*> seen;
        double size = 0;
        for (const BreaklinePtr& b : m_breaklines) {
            for (const PointPtr& p : {b->point1(), b->point2()}) {
                if (seen.insert(p.get()).second) m_ends.push_back(p);
                size = std::max(size, magnitude(*p));
            }
        }
        for (const PointPtr& p : m_sidePoints.candidates) size = std::max(size, magnitude(*p));
        for (const auto& ring : m_rings) {
            for (const PointPtr& p : ring) size = std::max(size, magnitude(*p));
        }
        // Boxes widened by the largest tolerance find every candidate.
        m_widen = static_cast<double>(roundingTolerance(size)) * 2;
    }

    // The set's points that lie on a side but were not made corners of it.
    std::unordered_set<const Point*> run()
    {
        putEndsOnSides();
        cutBreaklines();
        return std::move(m_leftOff);
    }

private:
    using Side = std::pair<std::size_t, std::size_t>;

    geos::geom::Envelope around(const Point& p) const
    {
        return geos::geom::Envelope(p.x() - m_widen, p.x() + m_widen, p.y() - m_widen, p.y() + m_widen);
    }

    // The side that p lies on closest, with p's parameter along it; false
    // when p lies on none.
    bool closestSide(geos::index::strtree::TemplateSTRtree<std::size_t>& index, const std::vector<Side>& sides,
                     const Point& p, Side* best, Real* bestT) const
    {
        Real bestOff = -1;
        index.query(around(p), [&](std::size_t k) {
            const Point& a = *m_rings[sides[k].first][sides[k].second];
            const Point& b = *m_rings[sides[k].first][sides[k].second + 1];
            const Real t = onSegment(a, b, p);
            if (t < 0) return;
            const Real dx = Real(b.x()) - a.x(), dy = Real(b.y()) - a.y();
            const Real off = std::fabs(cross(Real(p.x()) - a.x(), Real(p.y()) - a.y(), dx, dy)) / std::hypot(dx, dy);
            if (bestOff < 0 || off < bestOff || (off == bestOff && sides[k] < *best)) {
                *best = sides[k];
                bestOff = off;
                *bestT = t;
            }
        });
        return bestOff >= 0;
    }

    // The set's points that lie on a side within the rounding of the
    // coordinates join that side's breakline ends, in the set's order; one
    // that lies within the rounding of a corner of the side, of a breakline
    // end on it or of a point taken before is left off.
    void putSetPointsOnSides(geos::index::strtree::TemplateSTRtree<std::size_t>& index, const std::vector<Side>& sides,
                             std::map<Side, std::vector<OnSegment>>* onSides)
    {
        std::vector<std::pair<std::size_t, std::pair<Side, OnSegment>>> found;
        std::unordered_set<const Point*> ends;
        for (const PointPtr& p : m_ends) ends.insert(p.get());
        for (const PointPtr& p : m_sidePoints.candidates) {
            Side side;
            Real t = -1;
            if (ends.count(p.get()) || !closestSide(index, sides, *p, &side, &t)) continue;
            found.emplace_back(m_sidePoints.order(*p), std::make_pair(side, OnSegment{t, p}));
        }
        std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        auto tooClose = [](const Point& u, const Point& v) {
            const Real dx = Real(u.x()) - v.x(), dy = Real(u.y()) - v.y();
            const Real tolerance = roundingTolerance(std::max(magnitude(u), magnitude(v)));
            return dx * dx + dy * dy <= tolerance * tolerance;
        };
        for (const auto& f : found) {
            const Side& side = f.second.first;
            const PointPtr& p = f.second.second.point;
            bool apart = !tooClose(*p, *m_rings[side.first][side.second]) &&
                         !tooClose(*p, *m_rings[side.first][side.second + 1]);
            std::vector<OnSegment>& taken = (*onSides)[side];
            for (std::size_t k = 0; apart && k < taken.size(); ++k) apart = !tooClose(*p, *taken[k].point);
            if (apart) {
                taken.push_back(f.second.second);
            } else {
                m_leftOff.insert(p.get());
            }
        }
    }

    // Each breakline end that lies on ring sides becomes a corner of the one
    // it lies closest to, and so does each of the set's points on a side.
    void putEndsOnSides()
    {
        std::vector<Side> sides;
        geos::index::strtree::TemplateSTRtree<std::size_t> index;
        for (std::size_t r = 0; r < m_rings.size(); ++r) {
            const std::vector<PointPtr>& pts = m_rings[r];
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                index.insert(geos::geom::Envelope(pts[i]->x(), pts[i + 1]->x(), pts[i]->y(), pts[i + 1]->y()),
                             sides.size());
                sides.emplace_back(r, i);
            }
        }
        std::map<Side, std::vector<OnSegment>> onSides;
        for (const PointPtr& p : m_ends) {
            Side best;
            Real bestT = -1;
            if (closestSide(index, sides, *p, &best, &bestT)) onSides[best].push_back(OnSegment{bestT, p});
        }
        if (!m_sidePoints.candidates.empty()) putSetPointsOnSides(index, sides, &onSides);
        // The sides, numbered through all rings, that each ring point lies on.
        for (std::size_t r = 0, first = 0; r < m_rings.size(); ++r) {
            std::vector<PointPtr>& pts = m_rings[r];
            const std::size_t n = pts.size() - 1;
            std::vector<PointPtr> closed;
            closed.reserve(pts.size());
            for (std::size_t i = 0; i < n; ++i) {
                m_sidesAt[pts[i].get()].push_back(first + i);
                m_sidesAt[pts[i + 1].get()].push_back(first + i);
                closed.push_back(pts[i]);
                auto found = onSides.find(Side(r, i));
                if (found == onSides.end()) continue;
                addPointsOn(*pts[i + 1], &found->second, &closed);
                for (const OnSegment& m : found->second) m_sidesAt[m.point.get()].push_back(first + i);
            }
            closed.push_back(closed.front());
            pts.swap(closed);
            first += n;
        }
    }

    bool alongASide(const Point* u, const Point* v) const
    {
        auto a = m_sidesAt.find(u);
        auto b = m_sidesAt.find(v);
        if (a == m_sidesAt.end() || b == m_sidesAt.end()) return false;
        for (std::size_t side : a->second) {
            if (std::find(b->second.begin(), b->second.end(), side) != b->second.end()) return true;
        }
        return false;
    }

    // Breaklines cut at the ring corners and breakline ends on them; the
    // parts along a ring side go.
    void cutBreaklines()
    {
        geos::index::strtree::TemplateSTRtree<std::size_t> index;
        for (std::size_t k = 0; k < m_breaklines.size(); ++k) {
            const Point& a = *m_breaklines[k]->point1();
            const Point& b = *m_breaklines[k]->point2();
            index.insert(geos::geom::Envelope(a.x(), b.x(), a.y(), b.y()), k);
        }
        std::map<std::size_t, std::vector<OnSegment>> onLines;
        auto cutAt = [&](const PointPtr& p) {
            index.query(around(*p), [&](std::size_t k) {
                const Real t = onSegment(*m_breaklines[k]->point1(), *m_breaklines[k]->point2(), *p);
                if (t >= 0) onLines[k].push_back(OnSegment{t, p});
            });
        };
        for (const auto& ring : m_rings) {
            for (std::size_t i = 0; i + 1 < ring.size(); ++i) cutAt(ring[i]);
        }
        for (const PointPtr& p : m_ends) cutAt(p);
        std::vector<BreaklinePtr> result;
        result.reserve(m_breaklines.size() + onLines.size());
        for (std::size_t k = 0; k < m_breaklines.size(); ++k) {
            const BreaklinePtr& b = m_breaklines[k];
            auto found = onLines.find(k);
            if (found == onLines.end()) {
                if (!alongASide(b->point1().get(), b->point2().get())) result.push_back(b);
                continue;
            }
            std::vector<PointPtr> chain{b->point1()};
            addPointsOn(*b->point2(), &found->second, &chain);
            chain.push_back(b->point2());
            for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
                if (alongASide(chain[i].get(), chain[i + 1].get())) continue;
                result.push_back(std::make_shared<core::Breakline>(chain[i], chain[i + 1]));
            }
        }
        m_breaklines.swap(result);
    }

    std::vector<std::vector<PointPtr>>& m_rings;
    std::vector<BreaklinePtr>& m_breaklines;
    const SidePoints& m_sidePoints;
    std::unordered_set<const Point*> m_leftOff;
    std::vector<PointPtr> m_ends;
    double m_widen = 0;
    std::unordered_map<const Point*, std::vector<std::size_t>> m_sidesAt;
};

// A point on a ring side.
struct SideMark {
    Real t;
    PointPtr point;
};

// A point where a breakline is cut; on a ring when it is a ring's corner or
// lies on a side.
struct Cut {
    Real s;
    PointPtr point;
    bool onRing;
};

class Clipper {
public:
    // The region's ring and then its holes' rings, as closed point lists,
    // and the same rings as given (before points were put on their sides),
    // whose sides the clipped ones lie on in order.
    Clipper(std::vector<std::vector<PointPtr>> rings, const std::vector<std::vector<PointPtr>>& given)
        : m_rings(std::move(rings)), m_given(given)
    {
        // The given side that each clipped side lies on: the given corners
        // come in order among the clipped ones.
        m_givenSide.resize(m_rings.size());
        for (std::size_t r = 0; r < m_rings.size(); ++r) {
            std::size_t g = 0;
            for (std::size_t i = 0; i + 1 < m_rings[r].size(); ++i) {
                if (g + 2 < m_given[r].size() && m_rings[r][i] == m_given[r][g + 1]) ++g;
                m_givenSide[r].push_back(g);
            }
        }
        for (std::size_t r = 0; r < m_rings.size(); ++r) {
            const std::vector<PointPtr>& pts = m_rings[r];
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                const geos::geom::Envelope box(pts[i]->x(), pts[i + 1]->x(), pts[i]->y(), pts[i + 1]->y());
                m_index.insert(box, m_sides.size());
                m_sides.emplace_back(r, i);
            }
        }
        for (const auto& r : m_rings) m_locators.emplace_back(new RingLocator(r));
    }

    // The parts of b inside the region, added to *result.
    void clip(const BreaklinePtr& b, std::vector<BreaklinePtr>* result)
    {
        const Point& p = *b->point1();
        const Point& q = *b->point2();
        if (samePosition(p, q)) return;
        std::vector<Cut> cuts{Cut{0, b->point1(), false}, Cut{1, b->point2(), false}};
        std::vector<std::pair<Real, Real>> alongRing;
        const geos::geom::Envelope box(p.x(), q.x(), p.y(), q.y());
        m_index.query(box, [&](std::size_t k) { meet(b, m_sides[k].first, m_sides[k].second, &cuts, &alongRing); });
        std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& x, const Cut& y) { return x.s < y.s; });
        std::vector<Cut> distinct;
        for (const Cut& c : cuts) {
            if (distinct.empty() || !samePosition(*distinct.back().point, *c.point)) {
                distinct.push_back(c);
            } else {
                distinct.back().onRing = distinct.back().onRing || c.onRing;
            }
        }
        const std::size_t before = result->size();
        for (std::size_t k = 0; k + 1 < distinct.size(); ++k) {
            const Cut& u = distinct[k];
            const Cut& v = distinct[k + 1];
            const Real middle = (u.s + v.s) / 2;
            bool onRing = false;
            for (const auto& span : alongRing) onRing = onRing || (span.first <= middle && middle <= span.second);
            if (onRing) continue;
            // Both ends must be points of the triangulation: on a ring, or
            // inside the region.
            if (!(u.onRing || inside(u.point->x(), u.point->y())) ||
                !(v.onRing || inside(v.point->x(), v.point->y()))) {
                continue;
            }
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

    // The point where b crosses side i of ring r (from a to c) properly,
    // with the elevation of the given side that it lies on there, linear
    // between the given corners: the ring as drawn, not the corners put on
    // it with their own elevations (a breakline end digitised along a side
    // would otherwise lend a crossing near it its height). Computed from the
    // sides' ends in position order, so that the two regions on either side
    // of a common side make one point.
    PointPtr crossing(const Point& p, const Point& q, std::size_t r, std::size_t i, Real* s)
    {
        const PointPtr& a = m_rings[r][i];
        const PointPtr& c = m_rings[r][i + 1];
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
        const std::size_t g = m_givenSide[r][i];
        const Point& g0 = *m_given[r][g];
        const Point& g1 = *m_given[r][g + 1];
        const Point& gu = positionLess(g0, g1) ? g0 : g1;
        const Point& gv = &gu == &g0 ? g1 : g0;
        const Point at(x, y, 0);
        const Real w = std::min(Real(1), std::max(Real(0), along(gu, gv, at)));
        const double z = static_cast<double>(gu.elevation() + w * (Real(gv.elevation()) - gu.elevation()));
        return core::PointFactory::instance().factory(Point(x, y, z), false);
    }

    // Records where b meets the side from point i to point i + 1 of ring r.
    // The breakline's ends are cuts 0 and 1.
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
            if (sa > 0 && sa < 1) cuts->push_back(Cut{sa, a, true});
            if (sc > 0 && sc < 1) cuts->push_back(Cut{sc, c, true});
            const Real tp = along(*a, *c, p), tq = along(*a, *c, q);
            if (tp >= 0 && tp <= 1) onRing(r, i, b->point1(), &(*cuts)[0]);
            if (tq >= 0 && tq <= 1) onRing(r, i, b->point2(), &(*cuts)[1]);
            return;
        }
        if (op * oq > 0 || oa * oc > 0) return;
        if (oa == 0) cuts->push_back(Cut{along(p, q, *a), a, true});
        if (oc == 0) cuts->push_back(Cut{along(p, q, *c), c, true});
        if (op == 0) onRing(r, i, b->point1(), &(*cuts)[0]);
        if (oq == 0) onRing(r, i, b->point2(), &(*cuts)[1]);
        if (op != 0 && oq != 0 && oa != 0 && oc != 0) {
            Real s = 0;
            const PointPtr x = crossing(p, q, r, i, &s);
            cuts->push_back(Cut{s, x, true});
            mark(r, i, x);
        }
    }

    // A breakline end on the side from point i to point i + 1 of ring r.
    void onRing(std::size_t r, std::size_t i, const PointPtr& end, Cut* cut)
    {
        mark(r, i, end);
        cut->onRing = true;
    }

    std::vector<std::vector<PointPtr>> m_rings;
    const std::vector<std::vector<PointPtr>>& m_given;
    std::vector<std::vector<std::size_t>> m_givenSide;
    std::vector<std::unique_ptr<RingLocator>> m_locators;
    // Sides as (ring, first point), and their index by box.
    std::vector<std::pair<std::size_t, std::size_t>> m_sides;
    geos::index::strtree::TemplateSTRtree<std::size_t> m_index;
    std::unordered_map<std::pair<std::size_t, std::size_t>, std::vector<SideMark>, PairHash> m_marks;
};

} // namespace

ClippedRegion clipToRegion(const core::PointRing& ring, const std::vector<RingPtr>& holes,
                           const std::vector<BreaklinePtr>& breaklines, const SidePoints& sidePoints)
{
    std::vector<std::vector<PointPtr>> lists{ring.points()};
    for (const RingPtr& h : holes) lists.push_back(h->points());
    std::vector<BreaklinePtr> met = breaklines;
    ClippedRegion result;
    result.given = lists;
    if (!met.empty() || !sidePoints.candidates.empty()) {
        result.leftOff = RoundingMeeting(&lists, &met, sidePoints).run();
    }
    Clipper clipper(std::move(lists), result.given);
    result.breaklines.reserve(met.size());
    for (const BreaklinePtr& b : met) clipper.clip(b, &result.breaklines);
    std::vector<RingPtr> rings = clipper.rings();
    result.ring = rings.front();
    result.holes.assign(rings.begin() + 1, rings.end());
    return result;
}

} // namespace util
} // namespace tin
