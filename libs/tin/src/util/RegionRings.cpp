#include "util/RegionRings.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <geos/algorithm/Orientation.h>
#include <geos/geom/Coordinate.h>

#include "tin/core/AssertError.h"
#include "tin/core/Geometry.h"
#include "tin/core/PlaneGeometry.h"
#include "util/RegionMesh.h"

namespace tin {
namespace util {

using core::Edge2D;
using core::Point2D;
using core::Point2DI;
using core::Point2DIRing;
using core::Point2DIRingTree;

namespace {

using EdgePtr = std::shared_ptr<Edge2D>;
using PointPtr = std::shared_ptr<Point2DI>;

struct EdgeLess {
    bool operator()(const EdgePtr& e, const EdgePtr& f) const { return edgeOrder(e, f); }
};
using EdgeSet = std::set<EdgePtr, EdgeLess>;
using Adjacency = std::unordered_map<Point2DI*, std::vector<EdgePtr>>;

void eraseFrom(std::vector<EdgePtr>* list, const EdgePtr& e)
{
    auto it = std::find(list->begin(), list->end(), e);
    if (it != list->end()) list->erase(it);
}

// Counter-clockwise angle from a to b in [0, 2 pi), from their cross and
// inner products: exact to rounding also for nearly parallel directions,
// which an angle from the cosine alone cannot tell apart below about 1e-8.
double counterClockwise(const Point2DI& a, const Point2DI& b)
{
    const double angle = std::atan2(a.x() * b.y() - a.y() * b.x(), a.x() * b.x() + a.y() * b.y());
    return angle < 0 ? angle + 2 * M_PI : angle;
}

// Smallest counter-clockwise angle from the positive x axis.
EdgePtr startEdge(const Adjacency& adjacency, const PointPtr& b)
{
    auto found = adjacency.find(b.get());
    if (found == adjacency.end()) return nullptr;
    const Point2D xAxis(1, 0);
    EdgePtr best;
    double bestAngle = 0;
    for (const EdgePtr& e : found->second) {
        const Point2D dir = *e->otherPoint(b.get()) - *b;
        const double a = counterClockwise(xAxis, dir);
        if (!best || a < bestAngle) {
            best = e;
            bestAngle = a;
        }
    }
    return best;
}

class Tracer {
public:
    Tracer(const std::unordered_set<EdgePtr>& boundary, const std::vector<EdgePtr>& crossings)
    {
        for (const EdgePtr& e : boundary) {
            if (e) m_unwalked.insert(e);
        }
        for (const EdgePtr& e : crossings) {
            if (e) m_unwalked.insert(e);
        }
        // Insertion in the tracer's order keeps the lists independent of hashing.
        for (const EdgePtr& e : m_unwalked) {
            m_adjacency[e->point1().get()].push_back(e);
            m_adjacency[e->point2().get()].push_back(e);
        }
    }

    std::vector<std::shared_ptr<Point2DIRing>> run()
    {
        std::vector<std::shared_ptr<Point2DIRing>> kept;
        for (;;) {
            bool leftMost;
            EdgePtr first;
            if (!m_walkedOnce.empty()) {
                first = *m_walkedOnce.begin();
                leftMost = true;
            } else if (!m_unwalked.empty()) {
                first = *m_unwalked.begin();
                leftMost = false;
            } else {
                break;
            }
            const PointPtr& b = first->bottomPoint();
            EdgePtr s = startEdge(m_adjacency, b);
            if (!s) {
                // Cannot happen while the edge is held; guard against a stall.
                m_walkedOnce.erase(first);
                m_unwalked.erase(first);
                continue;
            }
            std::vector<PointPtr> path;
            const bool closed = walk(b, s, leftMost, &path);
            if (!closed || !leftMost) continue;
            // A walk out and back along one edge closes no area.
            if (path.size() < 4) continue;
            auto ring = std::make_shared<Point2DIRing>(path);
            // Rings kept so far with the same points in the same order, looked
            // up by a hash of that order.
            const std::size_t key = sequenceHash(*ring);
            bool known = false;
            for (auto range = m_keptByHash.equal_range(key); range.first != range.second; ++range.first) {
                if (core::isSameRing(*kept[range.first->second], *ring)) {
                    known = true;
                    break;
                }
            }
            if (!known) {
                m_keptByHash.emplace(key, kept.size());
                kept.push_back(ring);
            }
        }
        return kept;
    }

private:
    static std::size_t sequenceHash(const Point2DIRing& ring)
    {
        std::size_t h = 0;
        for (const PointPtr& p : ring.points()) h = (h ^ std::hash<const Point2DI*>()(p.get())) * 0x100000001B3ull;
        return h;
    }

    void markWalked(const EdgePtr& e)
    {
        auto once = m_walkedOnce.find(e);
        if (once != m_walkedOnce.end() && *once == e) {
            m_walkedOnce.erase(once);
            eraseFrom(&m_adjacency[e->point1().get()], e);
            eraseFrom(&m_adjacency[e->point2().get()], e);
            return;
        }
        auto fresh = m_unwalked.find(e);
        if (fresh != m_unwalked.end() && *fresh == e) {
            m_unwalked.erase(fresh);
            m_walkedOnce.insert(e);
        }
    }

    bool walk(const PointPtr& b, const EdgePtr& s, bool leftMost, std::vector<PointPtr>* path)
    {
        path->push_back(b);
        PointPtr u = b;
        EdgePtr e = s;
        for (;;) {
            PointPtr v = e->otherPoint(u.get());
            path->push_back(v);
            markWalked(e);
            if (v == path->front()) return true;
            const std::vector<EdgePtr>& at = m_adjacency[v.get()];
            if (at.empty()) return false;
            EdgePtr next;
            if (at.size() == 1) {
                next = at.front();
            } else {
                const Point2D back = *u - *v;
                std::vector<std::pair<double, EdgePtr>>& ranked = m_ranked;
                ranked.clear();
                for (const EdgePtr& f : at) {
                    const Point2D dir = *f->otherPoint(v.get()) - *v;
                    ranked.emplace_back(counterClockwise(back, dir), f);
                }
                if (leftMost) {
                    std::stable_sort(ranked.begin(), ranked.end(),
                                     [](const auto& a, const auto& c) { return a.first > c.first; });
                } else {
                    std::stable_sort(ranked.begin(), ranked.end(),
                                     [](const auto& a, const auto& c) { return a.first < c.first; });
                }
                next = (ranked[0].second == e) ? ranked[1].second : ranked[0].second;
            }
            u = v;
            e = next;
        }
    }

    EdgeSet m_unwalked;
    EdgeSet m_walkedOnce;
    Adjacency m_adjacency;
    std::unordered_multimap<std::size_t, std::size_t> m_keptByHash;
    std::vector<std::pair<double, EdgePtr>> m_ranked;
};

// ---------------------------------------------------------------- nesting
//
// The rings do not cross; they share points and sides. Those that hold a
// point form a chain, each inside the next, so every ring has one innermost
// ring around it. A sweep over the ring points from the bottom (lower y
// first, then lower x) finds it for all rings at once: the sweep line
// crosses the sides that straddle it, in their order from the left, and
// each such side knows the innermost ring just left and just right of it.
// A ring starts at its lowest point, between its two sides there; the
// rings around it are then those around the region that the sweep line
// meets just left of that point.

int orientation(const Point2DI& a, const Point2DI& b, const Point2DI& c)
{
    return geos::algorithm::Orientation::index(geos::geom::Coordinate(a.x(), a.y()),
                                               geos::geom::Coordinate(b.x(), b.y()),
                                               geos::geom::Coordinate(c.x(), c.y()));
}

// Lower y first, then lower x: the order of the sweep and of a ring's start.
bool sweepLess(const Point2DI* a, const Point2DI* b)
{
    if (a->y() != b->y()) return a->y() < b->y();
    if (a->x() != b->x()) return a->x() < b->x();
    return std::less<const Point2DI*>()(a, b);
}

const int NO_RING = -1;
const int UNKNOWN = -2;

// One side of a ring on a sweep edge: the ring's inside lies to the right of
// the edge from its lower point to its upper point (entering) or to its left.
struct SideRecord {
    int lower;
    int upper;
    int ring;
    bool entering;
};

struct SweepEdge {
    int lower;
    int upper;
    std::size_t firstRecord;
    std::size_t endRecord;
};

class NestSweep {
public:
    explicit NestSweep(const std::vector<std::shared_ptr<Point2DIRing>>& rings)
        : m_container(rings.size(), UNKNOWN), m_area(rings.size(), 0)
    {
        collectPoints(rings);
        collectSides(rings);
        collectEdges();
    }

    // The innermost ring around each ring, or NO_RING.
    std::vector<int> run()
    {
        std::vector<int> labelAtStart(m_points.size(), NO_RING);
        Status status(StatusLess{this});
        std::vector<Status::iterator> inStatus(m_edges.size());
        for (std::size_t v = 0; v < m_points.size(); ++v) {
            for (std::size_t k = m_endingAt[v]; k < m_endingAt[v + 1]; ++k) status.erase(inStatus[m_endingEdges[k]]);
            auto right = status.lower_bound(Probe{static_cast<int>(v)});
            int label = NO_RING;
            if (right != status.begin()) label = m_right[*std::prev(right)];
            labelAtStart[v] = label;
            for (std::size_t k = m_startingAt[v]; k < m_startingAt[v + 1]; ++k) {
                const int e = m_startingEdges[k];
                label = crossEdge(e, label);
                m_right[e] = label;
                inStatus[e] = status.insert(right, e);
                // An edge the sweep line cannot order against another one
                // runs along it or crosses it: the rings overlap, and the
                // nesting has no answer.
                if (*inStatus[e] != e) {
                    const Point2DI& at = *m_points[v];
                    throw AssertError(
                        located("Ring sides run along each other in the ring nesting near (", at.x(), at.y()));
                }
            }
        }
        // A ring without inside (all its sides walked both ways) lies in
        // the region around its lowest point.
        for (std::size_t r = 0; r < m_container.size(); ++r) {
            if (m_container[r] == UNKNOWN) m_container[r] = labelAtStart[m_ringStart[r]];
        }
        return m_container;
    }

private:
    struct Probe {
        int point;
    };

    struct StatusLess {
        using is_transparent = void;
        const NestSweep* sweep;
        // Edge e lies left of edge f on the sweep line that both straddle.
        bool operator()(int e, int f) const
        {
            if (e == f) return false;
            const SweepEdge& a = sweep->m_edges[e];
            const SweepEdge& b = sweep->m_edges[f];
            if (a.lower == b.lower) return sweep->turn(a.lower, b.upper, a.upper) > 0;
            if (a.lower > b.lower) return sweep->sideOf(b, a) > 0;
            return sweep->sideOf(a, b) < 0;
        }
        // The probe point lies right of edge e.
        bool operator()(int e, Probe p) const
        {
            const SweepEdge& a = sweep->m_edges[e];
            return sweep->turn(a.lower, a.upper, p.point) < 0;
        }
        bool operator()(Probe p, int e) const
        {
            const SweepEdge& a = sweep->m_edges[e];
            return sweep->turn(a.lower, a.upper, p.point) > 0;
        }
    };
    using Status = std::set<int, StatusLess>;

    int turn(int a, int b, int c) const { return orientation(*m_points[a], *m_points[b], *m_points[c]); }

    // Side of edge b's lower point (its upper point where the lower one lies
    // on the line) relative to edge a, which started before.
    int sideOf(const SweepEdge& a, const SweepEdge& b) const
    {
        const int o = turn(a.lower, a.upper, b.lower);
        return o != 0 ? o : turn(a.lower, a.upper, b.upper);
    }

    void collectPoints(const std::vector<std::shared_ptr<Point2DIRing>>& rings)
    {
        for (const auto& ring : rings) {
            for (const auto& p : ring->points()) m_points.push_back(p.get());
        }
        std::sort(m_points.begin(), m_points.end(), sweepLess);
        m_points.erase(std::unique(m_points.begin(), m_points.end()), m_points.end());
    }

    int indexOf(const Point2DI* p) const
    {
        return static_cast<int>(std::lower_bound(m_points.begin(), m_points.end(), p, sweepLess) - m_points.begin());
    }

    void collectSides(const std::vector<std::shared_ptr<Point2DIRing>>& rings)
    {
        m_ringStart.resize(rings.size());
        for (std::size_t r = 0; r < rings.size(); ++r) {
            const std::vector<std::shared_ptr<Point2DI>> points = rings[r]->points();
            std::vector<int> at;
            at.reserve(points.size());
            for (const auto& p : points) at.push_back(indexOf(p.get()));
            m_ringStart[r] = at.front();
            const int sense = ringSense(points, &m_area[r]);
            if (sense == 0) continue;
            const std::size_t first = m_sides.size();
            for (std::size_t i = 0; i + 1 < at.size(); ++i) {
                if (at[i] == at[i + 1]) continue;
                const bool upward = at[i] < at[i + 1];
                // Inside on the left of the ring's way for a counter-clockwise ring.
                const bool entering = upward ? sense < 0 : sense > 0;
                m_sides.push_back(
                    SideRecord{std::min(at[i], at[i + 1]), std::max(at[i], at[i + 1]), static_cast<int>(r), entering});
            }
            dropWalkedBothWays(first);
        }
    }

    // A side that the ring runs along both ways (out and back along a
    // dangling edge) has the ring on both of its sides: it bounds nothing.
    void dropWalkedBothWays(std::size_t first)
    {
        auto begin = m_sides.begin() + static_cast<long>(first);
        std::sort(begin, m_sides.end(), [](const SideRecord& a, const SideRecord& b) {
            return std::tie(a.lower, a.upper, a.entering) < std::tie(b.lower, b.upper, b.entering);
        });
        auto out = begin;
        for (auto it = begin; it != m_sides.end();) {
            auto next = it + 1;
            while (next != m_sides.end() && next->lower == it->lower && next->upper == it->upper) ++next;
            const bool both = (next - 1)->entering != it->entering;
            if (!both) *out++ = *it;
            it = next;
        }
        m_sides.erase(out, m_sides.end());
    }

    // +1 for a counter-clockwise ring, -1 for a clockwise one, 0 for none;
    // *area the ring's area. The turn at the lowest point, where a ring is
    // convex, decides; the signed area where that turn is flat.
    int ringSense(const std::vector<std::shared_ptr<Point2DI>>& points, double* area) const
    {
        const std::size_t n = points.size() - 1;
        const Point2DI& b = *points[0];
        double twice = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double ax = points[i]->x() - b.x(), ay = points[i]->y() - b.y();
            const double cx = points[i + 1]->x() - b.x(), cy = points[i + 1]->y() - b.y();
            twice += ax * cy - ay * cx;
        }
        *area = std::abs(twice) / 2;
        const int o = orientation(*points[n - 1], b, *points[1]);
        if (o != 0) return o;
        return twice > 0 ? 1 : (twice < 0 ? -1 : 0);
    }

    void collectEdges()
    {
        std::sort(m_sides.begin(), m_sides.end(), [](const SideRecord& a, const SideRecord& b) {
            return std::tie(a.lower, a.upper, a.ring) < std::tie(b.lower, b.upper, b.ring);
        });
        for (std::size_t i = 0; i < m_sides.size();) {
            std::size_t j = i + 1;
            while (j < m_sides.size() && m_sides[j].lower == m_sides[i].lower && m_sides[j].upper == m_sides[i].upper)
                ++j;
            m_edges.push_back(SweepEdge{m_sides[i].lower, m_sides[i].upper, i, j});
            i = j;
        }
        m_right.assign(m_edges.size(), NO_RING);
        byPoint(&SweepEdge::upper, &m_endingAt, &m_endingEdges);
        byPoint(&SweepEdge::lower, &m_startingAt, &m_startingEdges);
        // The edges leaving a point, from the left-most (steepest to the left) on.
        for (std::size_t v = 0; v < m_points.size(); ++v) {
            std::sort(m_startingEdges.begin() + static_cast<long>(m_startingAt[v]),
                      m_startingEdges.begin() + static_cast<long>(m_startingAt[v + 1]),
                      [&](int e, int f) { return turn(static_cast<int>(v), m_edges[f].upper, m_edges[e].upper) > 0; });
        }
    }

    // Edges grouped by one of their points, in point order.
    void byPoint(int SweepEdge::*end, std::vector<std::size_t>* offsets, std::vector<int>* list) const
    {
        offsets->assign(m_points.size() + 1, 0);
        for (const SweepEdge& e : m_edges) ++(*offsets)[static_cast<std::size_t>(e.*end) + 1];
        for (std::size_t v = 0; v < m_points.size(); ++v) (*offsets)[v + 1] += (*offsets)[v];
        list->resize(m_edges.size());
        std::vector<std::size_t> fill(offsets->begin(), offsets->end() - 1);
        for (std::size_t e = 0; e < m_edges.size(); ++e) {
            (*list)[fill[static_cast<std::size_t>(m_edges[e].*end)]++] = static_cast<int>(e);
        }
    }

    // The innermost ring just right of edge e, given the one just left of
    // it. Rings whose inside lies left of e end at e; those whose inside lies
    // right of it begin there, the smaller inside the larger, all inside
    // what remains of the rings on the left. A ring gets the ring around it
    // where it begins first.
    int crossEdge(int e, int left)
    {
        const SweepEdge& edge = m_edges[e];
        m_entering.clear();
        m_exiting.clear();
        for (std::size_t k = edge.firstRecord; k < edge.endRecord; ++k) {
            (m_sides[k].entering ? m_entering : m_exiting).push_back(m_sides[k].ring);
        }
        int beyond = left;
        for (std::size_t steps = 0; beyond >= 0; ++steps) {
            if (std::find(m_exiting.begin(), m_exiting.end(), beyond) == m_exiting.end()) break;
            // Each step leaves one of the exiting rings: one step more would
            // be a ring around itself.
            if (steps == m_exiting.size()) throw AssertError("Cycle in the ring nesting in crossEdge");
            beyond = m_container[beyond] == UNKNOWN ? NO_RING : m_container[beyond];
        }
        if (m_entering.empty()) return beyond;
        std::stable_sort(m_entering.begin(), m_entering.end(), [&](int a, int b) { return m_area[a] < m_area[b]; });
        for (std::size_t k = 0; k < m_entering.size(); ++k) {
            const int r = m_entering[k];
            if (m_container[r] == UNKNOWN) m_container[r] = k + 1 < m_entering.size() ? m_entering[k + 1] : beyond;
        }
        return m_entering.front();
    }

    std::vector<const Point2DI*> m_points;
    std::vector<SideRecord> m_sides;
    std::vector<SweepEdge> m_edges;
    std::vector<int> m_right;
    std::vector<std::size_t> m_endingAt;
    std::vector<int> m_endingEdges;
    std::vector<std::size_t> m_startingAt;
    std::vector<int> m_startingEdges;
    std::vector<int> m_ringStart;
    std::vector<int> m_container;
    std::vector<double> m_area;
    std::vector<int> m_entering;
    std::vector<int> m_exiting;
};

} // namespace

bool edgeOrder(const EdgePtr& e, const EdgePtr& f)
{
    const Point2DI& e1 = *e->point1();
    const Point2DI& e2 = *e->point2();
    const Point2DI& f1 = *f->point1();
    const Point2DI& f2 = *f->point2();
    const double ey = std::min(e1.y(), e2.y());
    const double fy = std::min(f1.y(), f2.y());
    if (ey != fy) return ey < fy;
    const double ex = std::min(e1.x(), e2.x());
    const double fx = std::min(f1.x(), f2.x());
    if (ex != fx) return ex < fx;
    const double ux = e2.x() - e1.x();
    const double uy = e2.y() - e1.y();
    const double vx = f2.x() - f1.x();
    const double vy = f2.y() - f1.y();
    const double cross = ux * vy - uy * vx;
    if (cross != 0) return cross > 0;
    return e->lengthSqr() < f->lengthSqr();
}

std::vector<std::shared_ptr<Point2DIRing>> traceRings(const std::unordered_set<EdgePtr>& boundaryEdges,
                                                      const std::vector<EdgePtr>& crossingSegments)
{
    Tracer tracer(boundaryEdges, crossingSegments);
    return tracer.run();
}

std::vector<std::shared_ptr<Point2DIRingTree>> nestRings(const std::vector<std::shared_ptr<Point2DIRing>>& rings)
{
    // The nesting list: by bounding-box area, the larger first, rings of
    // equal area in the order they were kept.
    std::vector<double> key(rings.size());
    std::vector<std::size_t> order(rings.size());
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const core::Rect box = rings[r]->boundingRect();
        key[r] = box.width() * box.height();
        order[r] = r;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key[a] > key[b]; });
    std::vector<std::size_t> position(rings.size());
    for (std::size_t k = 0; k < order.size(); ++k) position[order[k]] = k;

    const std::vector<int> container = NestSweep(rings).run();
    // A ring's tree is built by the first ring of the list that holds it:
    // the innermost ring around it that comes before it in the list.
    std::vector<std::shared_ptr<Point2DIRingTree>> nodes(rings.size());
    for (std::size_t r = 0; r < rings.size(); ++r) nodes[r] = std::make_shared<Point2DIRingTree>(rings[r]);
    std::vector<std::shared_ptr<Point2DIRingTree>> regions;
    for (std::size_t r : order) {
        int parent = container[r];
        for (std::size_t steps = 0; parent >= 0 && position[static_cast<std::size_t>(parent)] > position[r]; ++steps) {
            // A chain of containers longer than the rings would be a ring
            // around itself.
            if (steps == rings.size()) throw AssertError("Cycle in the ring nesting in nestRings");
            parent = container[static_cast<std::size_t>(parent)];
        }
        if (parent >= 0) {
            nodes[static_cast<std::size_t>(parent)]->addChildRing(nodes[r]);
        } else {
            regions.push_back(nodes[r]);
        }
    }
    return regions;
}

} // namespace util
} // namespace tin
