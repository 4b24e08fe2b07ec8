#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <meshworker/MeshWorker.h>
#include <meshworker/TriangleProcess.h>

#include "core/FlatMap.h"
#include "util/OverlayRegions.h"

// What the overlay's two stages (the merged run that finds the regions'
// cut lines, and the re-triangulation of each TIN in the regions) share:
// the engine's input ordered by position, its output released on every
// path, and the source triangles of plane triangles. Internal to the
// overlay's sources.
namespace tin {
namespace util {
namespace overlay {

using core::Edge2D;
using core::Edge2DFactory;
using core::Point2D;
using core::Point2DI;
using core::Point2DIRepository;
using core::Point2DIRingTree;
using core::Tin;
using core::Tin2D;
using core::Triangle;
using core::Triangle2D;
using EdgePtr = std::shared_ptr<Edge2D>;
using PointPtr = std::shared_ptr<Point2DI>;
using TrianglePtr = std::shared_ptr<Triangle>;

// The runs read points, triangles and segments with their markers; no edge
// list is asked for.
const char* const SWITCHES = "pjzQ";
const double CLOSE = 1e-8;

// Triangle output released on every path.
struct TriangleRun {
    triangleio_t out;
    TriangleRun() { meshworker::MeshWorker::clearTriangleIo(&out); }
    ~TriangleRun() { meshworker::MeshWorker::freeTriangleIo(&out); }
    TriangleRun(const TriangleRun&) = delete;
    TriangleRun& operator=(const TriangleRun&) = delete;

    void execute(const std::vector<double>& points, const std::vector<int>& segments, const std::vector<int>& markers)
    {
        meshworker::TriangleProcess::execute(SWITCHES, points, {}, segments, markers, {}, {}, &out, true);
    }
    Point2D point(int i) const { return Point2D(out.pointlist[2 * i], out.pointlist[2 * i + 1]); }
};

// Ordered list of distinct objects, in first-seen order.
template <class T>
class UniqueList {
public:
    bool insert(const std::shared_ptr<T>& p)
    {
        if (!p || !m_seen.emplace(p.get(), 1).second) return false;
        m_items.push_back(p);
        return true;
    }
    const std::vector<std::shared_ptr<T>>& items() const { return m_items; }
    std::vector<std::shared_ptr<T>>& items() { return m_items; }

private:
    core::FlatMap<const T*, char> m_seen;
    std::vector<std::shared_ptr<T>> m_items;
};

// The permutation that sorts the keys, ties in their order.
template <class Key>
std::vector<std::uint32_t> sortingOrder(const std::vector<Key>& keys)
{
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b] || (!(keys[b] < keys[a]) && a < b); });
    return order;
}

template <class T>
std::vector<T> permuted(std::vector<T>* items, const std::vector<std::uint32_t>& order)
{
    std::vector<T> result;
    result.reserve(order.size());
    for (std::uint32_t i : order) result.push_back(std::move((*items)[i]));
    return result;
}

// Triangle input from points and constraint edges. Points are ordered by
// position so that the input does not depend on object addresses; each
// point's id becomes its input index.
struct TriangleInput {
    std::vector<double> points;
    std::vector<int> segments;
    std::vector<EdgePtr> edges;
    std::vector<PointPtr> inputPoints;

    TriangleInput(std::vector<PointPtr> pointList, std::vector<EdgePtr> edgeList, const Point2D& centre);

    // Whether p is one of the input points (ids are input indices).
    bool holds(const PointPtr& p) const
    {
        const int id = p->id();
        return id >= 0 && id < static_cast<int>(inputPoints.size()) && inputPoints[static_cast<std::size_t>(id)] == p;
    }

    std::vector<int> markers() const
    {
        std::vector<int> m;
        m.reserve(edges.size());
        for (const EdgePtr& e : edges) m.push_back(e->id());
        return m;
    }
};

// Elevation of t at p: the triangle's own test, then its plane extended, so
// that a point a rounding step outside still gets a value.
double elevationOn(const Triangle& t, const Point2DI& p, bool pretest);

// Finds the source triangles of plane triangles in one TIN: the triangle
// of the TIN that holds a point, looked for first on the TIN edges under the
// plane sides with ids in the TIN's range (sides in the order of
// Triangle2D::edge), then around the point. The TIN edges under each plane
// edge id come from a table made once; the candidate lists keep their room.
class SourceFinder {
public:
    SourceFinder(const Tin& tin, const Tin2D& plane, const EdgeIdRange& range);

    TrianglePtr find(const Point2D& ip, const int ids[3]);

private:
    const Tin& m_tin;
    EdgeIdRange m_range;
    std::vector<std::array<const core::Edge*, 2>> m_edges;
    std::vector<TrianglePtr> m_candidates;
    std::vector<TrianglePtr> m_onEdge;
};

// Calls f with every node of the region trees, depth first, each node
// before its children.
void forEachNode(const RegionList& regions, const std::function<void(const Point2DIRingTree&)>& f);

// The points of every ring of the region trees, each once.
core::FlatMap<const Point2DI*, char> ringPointsOf(const RegionList& regions);

// Adds the pieces of the splits' edges to the map (no edge of the splits
// may have pieces in it yet).
void appendSplits(SplitMap* target, const std::vector<EdgeSplit>& splits, Edge2DFactory* factory);

} // namespace overlay
} // namespace util
} // namespace tin
