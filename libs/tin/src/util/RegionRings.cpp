#include "util/RegionRings.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <set>
#include <unordered_map>
#include <utility>

#include "tin/core/Geometry.h"
#include "tin/core/PlaneGeometry.h"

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
            bool known = false;
            for (const auto& k : kept) {
                if (core::isSameRing(*k, *ring)) {
                    known = true;
                    break;
                }
            }
            if (!known) kept.push_back(ring);
        }
        return kept;
    }

private:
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
                std::vector<std::pair<double, EdgePtr>> ranked;
                ranked.reserve(at.size());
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
};

struct NestEntry {
    std::shared_ptr<Point2DIRing> ring;
    double key;
    core::Rect box;
    std::unique_ptr<geos::geom::Polygon> polygon;
    bool building = false;
};
using NestList = std::list<NestEntry>;

std::unique_ptr<geos::geom::Polygon> ringPolygon(const Point2DIRing& ring)
{
    std::unique_ptr<geos::geom::LinearRing> shell = ring.geosLinearRing()->clone();
    return core::geosRun("create polygon",
                         [&] { return core::defaultGeometryFactory()->createPolygon(std::move(shell)); });
}

bool boxHolds(const core::Rect& outer, const core::Rect& inner)
{
    return outer.xMin() <= inner.xMin() && inner.xMax() <= outer.xMax() && outer.yMin() <= inner.yMin() &&
           inner.yMax() <= outer.yMax();
}

std::shared_ptr<Point2DIRingTree> buildTree(NestList* list, NestList::iterator r)
{
    auto tree = std::make_shared<Point2DIRingTree>(r->ring);
    r->building = true;
    core::GeosPreparedPtr prepared = core::geosPrepare(*r->polygon);
    auto scanStart = [&]() {
        auto it = list->begin();
        while (it != list->end() && it->key > r->key) ++it;
        return it;
    };
    auto it = scanStart();
    while (it != list->end()) {
        if (it == r || it->building || !boxHolds(r->box, it->box)) {
            ++it;
            continue;
        }
        const geos::geom::Polygon* candidate = it->polygon.get();
        if (core::geosRun("contains", [&] { return prepared->contains(candidate); })) {
            tree->addChildRing(buildTree(list, it));
            it = scanStart();
        } else {
            ++it;
        }
    }
    prepared.reset();
    list->erase(r);
    return tree;
}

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
    std::vector<NestEntry> entries;
    entries.reserve(rings.size());
    for (const auto& ring : rings) {
        NestEntry entry;
        entry.ring = ring;
        entry.box = ring->boundingRect();
        entry.key = entry.box.width() * entry.box.height();
        entry.polygon = ringPolygon(*ring);
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const NestEntry& a, const NestEntry& b) { return a.key > b.key; });
    NestList list;
    for (auto& entry : entries) list.push_back(std::move(entry));
    std::vector<std::shared_ptr<Point2DIRingTree>> regions;
    while (!list.empty()) regions.push_back(buildTree(&list, list.begin()));
    return regions;
}

} // namespace util
} // namespace tin
