/*
 * Turns points and constraint edges into flat arrays for the triangulation engine, and answers
 * which source triangle and elevation belong to a point and which points lie on region rings.
 * Point ids are shared state: building an input overwrites them with input indices, which segments
 * and holds() rely on, so a second input over the same points upsets holds() on the first. The
 * source lookup fills its edge table once at construction and reads it on each search. Ring points
 * are gathered through the same tree walk that other callers can use.
 */
#include "util/OverlayRuns.h"

#include <cmath>
#include <limits>

#include "core/TriangleChoice.h"

namespace tin {
namespace util {
namespace overlay {

TriangleInput::TriangleInput(std::vector<PointPtr> pointList, std::vector<EdgePtr> edgeList, const Point2D& centre)
{
    // Every segment end is an input point: the ends not listed are
    // told by a mark in their ids, which are set anew below.
    const int unlisted = -3, listed = -2;
    for (const EdgePtr& e : edgeList) {
        for (int k = 0; k < 2; ++k) e->point(k)->setId(unlisted);
    }
    // Must follow the loop above: an end that is also in the list changes from unlisted to listed
    // here, so only the ends missing from the list are appended, each once.
    for (const PointPtr& p : pointList) p->setId(listed);
    for (const EdgePtr& e : edgeList) {
        for (int k = 0; k < 2; ++k) {
            if (e->point(k)->id() != unlisted) continue;
            e->point(k)->setId(listed);
            pointList.push_back(e->point(k));
        }
    }
    // Sorted by position, as Point2DI's order, on the values laid out in
    // one block rather than through the scattered points.
    std::vector<std::pair<double, double>> at;
    at.reserve(pointList.size());
    for (const PointPtr& p : pointList) at.emplace_back(p->x(), p->y());
    const std::vector<std::uint32_t> pointOrder = sortingOrder(at);
    pointList = permuted(&pointList, pointOrder);
    points.reserve(2 * pointList.size());
    for (std::size_t i = 0; i < pointList.size(); ++i) {
        pointList[i]->setId(static_cast<int>(i));
        // The list is already permuted but the coordinates in at are not, hence the lookup through
        // pointOrder. The engine works relative to centre, so its output points are offsets from
        // centre too.
        points.push_back(at[pointOrder[i]].first - centre.x());
        points.push_back(at[pointOrder[i]].second - centre.y());
    }
    std::vector<std::pair<int, int>> ends;
    ends.reserve(edgeList.size());
    for (const EdgePtr& e : edgeList) ends.emplace_back(e->point1()->id(), e->point2()->id());
    // The smaller index comes first in the key, so an edge's direction does not affect its place,
    // yet the segment keeps it: 7 to 3 sorts as (3, 7), before (4, 5), and is written as 7, 3.
    std::vector<std::pair<int, int>> keys(ends.size());
    for (std::size_t i = 0; i < ends.size(); ++i) {
        keys[i] = std::make_pair(std::min(ends[i].first, ends[i].second), std::max(ends[i].first, ends[i].second));
    }
    const std::vector<std::uint32_t> edgeOrder = sortingOrder(keys);
    edgeList = permuted(&edgeList, edgeOrder);
    segments.reserve(2 * edgeList.size());
    for (std::uint32_t i : edgeOrder) {
        segments.push_back(ends[i].first);
        segments.push_back(ends[i].second);
    }
    // Edges and segments share one order, so edge i owns segment entries 2i and 2i + 1 and marker
    // i.
    edges = std::move(edgeList);
    inputPoints = std::move(pointList);
}

double elevationOn(const Triangle& t, const Point2DI& p, bool pretest)
{
    double z = std::numeric_limits<double>::quiet_NaN();
    if (t.interpolateElevation(p, &z, !pretest)) return z;
    if (pretest && t.interpolateElevation(p, &z, true)) return z;
    double s, u, v;
    if (t.calcSTU(p, &s, &u, &v)) {
        // Weights may be negative outside the triangle: 1.1, -0.1 and 0 on corners at 10, 20 and
        // 30 give 9. When no weights can be had the result is NaN, which callers must test for.
        return s * t.point1()->elevation() + u * t.point2()->elevation() + v * t.point3()->elevation();
    }
    return std::numeric_limits<double>::quiet_NaN();
}

SourceFinder::SourceFinder(const Tin& tin, const Tin2D& plane, const EdgeIdRange& range)
    : m_tin(tin), m_range(range),
      m_edges(range.high >= range.low ? static_cast<std::size_t>(range.high - range.low + 1) : 0)
{
    for (int id = range.low; id <= range.high; ++id) {
        EdgePtr own = plane.getEdgeById(id);
        if (!own) continue;
        std::size_t k = 0;
        for (const auto& edge : plane.originalEdges(own)) {
            if (k < 2) m_edges[static_cast<std::size_t>(id - range.low)][k++] = edge.get();
        }
    }
}

TrianglePtr SourceFinder::find(const Point2D& ip, const int ids[3])
{
    // The candidate lists are members, so one finder can serve only one call at a time.
    m_candidates.clear();
    for (int i = 0; i < 3; ++i) {
        if (!m_range.contains(ids[i])) continue;
        for (const core::Edge* edge : m_edges[static_cast<std::size_t>(ids[i] - m_range.low)]) {
            // Slots are filled from the front, so the first null ends the entry.
            if (!edge) break;
            m_tin.findTriangleFromEdge(edge, m_onEdge);
            m_candidates.insert(m_candidates.end(), m_onEdge.begin(), m_onEdge.end());
        }
    }
    if (TrianglePtr found = core::deepestHolder(m_candidates, ip, true)) return found;
    return core::deepestHolder(m_tin.findTrianglesIntersectRect(ip.boundingRect()), ip, true);
}

void forEachNode(const RegionList& regions, const std::function<void(const Point2DIRingTree&)>& f)
{
    std::vector<const Point2DIRingTree*> stack;
    // Pushed in reverse so that the first is popped first: regions A and B, with A1 and A2 inside
    // A, are visited as A, A1, A2, B.
    for (auto it = regions.rbegin(); it != regions.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const Point2DIRingTree* node = stack.back();
        stack.pop_back();
        f(*node);
        const auto children = node->childRings();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
    }
}

core::FlatMap<const Point2DI*, char> ringPointsOf(const RegionList& regions)
{
    core::FlatMap<const Point2DI*, char> ringPoints;
    forEachNode(regions, [&](const Point2DIRingTree& node) {
        // Keyed by address: a point shared by several rings is entered once, while two objects at
        // one position stay separate.
        for (const auto& p : node.ring()->points()) ringPoints.emplace(p.get(), 1);
    });
    return ringPoints;
}

} // namespace overlay
} // namespace util
} // namespace tin
