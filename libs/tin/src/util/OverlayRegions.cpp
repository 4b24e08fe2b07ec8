#include "util/OverlayRegions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include <meshworker/MeshWorker.h>
#include <meshworker/TriangleProcess.h>

#include <geos/geom/Point.h>

#include "tin/core/Geometry.h"
#include "tin/core/PlaneGeometry.h"
#include "tin/core/PointFactory.h"
#include "core/FlatMap.h"
#include "core/TriangleChoice.h"
#include "util/RegionRings.h"

namespace tin {
namespace util {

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

namespace {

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

    TriangleInput(std::vector<PointPtr> pointList, std::vector<EdgePtr> edgeList, const Point2D& centre)
    {
        // Every segment end is an input point: the ends not listed are
        // told by a mark in their ids, which are set anew below.
        const int unlisted = -3, listed = -2;
        for (const EdgePtr& e : edgeList) {
            for (int k = 0; k < 2; ++k) e->point(k)->setId(unlisted);
        }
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
            points.push_back(at[pointOrder[i]].first - centre.x());
            points.push_back(at[pointOrder[i]].second - centre.y());
        }
        std::vector<std::pair<int, int>> ends;
        ends.reserve(edgeList.size());
        for (const EdgePtr& e : edgeList) ends.emplace_back(e->point1()->id(), e->point2()->id());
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
        edges = std::move(edgeList);
        inputPoints = std::move(pointList);
    }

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

double positionAlong(const Point2DI& p, const Edge2D& e)
{
    const double len = e.lengthSqr();
    if (!(len > 0)) return 0;
    return std::sqrt((p - *e.point1()).lengthSqr() / len);
}

// Elevation of t at p: the triangle's own test, then its plane extended, so
// that a point a rounding step outside still gets a value.
double elevationOn(const Triangle& t, const Point2DI& p, bool pretest)
{
    double z = std::numeric_limits<double>::quiet_NaN();
    if (t.interpolateElevation(p, &z, !pretest)) return z;
    if (pretest && t.interpolateElevation(p, &z, true)) return z;
    double s, u, v;
    if (t.calcSTU(p, &s, &u, &v)) {
        return s * t.point1()->elevation() + u * t.point2()->elevation() + v * t.point3()->elevation();
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// The triangle of three distinct corners with its sides from the edge
// registry, as a TIN makes it; none when two corners are one point.
TrianglePtr makeTriangle(const std::shared_ptr<core::Point>& a, const std::shared_ptr<core::Point>& b,
                         const std::shared_ptr<core::Point>& c)
{
    if (a == b || b == c || c == a) return nullptr;
    core::EdgeFactory& edges = core::EdgeFactory::instance();
    return std::make_shared<Triangle>(a, b, c, edges.factory(b, c), edges.factory(c, a), edges.factory(a, b));
}

// Finds the source triangles of plane triangles in one TIN: the triangle
// of the TIN that holds a point, looked for first on the TIN edges under the
// plane sides with ids in the TIN's range (sides in the order of
// Triangle2D::edge), then around the point. The TIN edges under each plane
// edge id come from a table made once; the candidate lists keep their room.
class SourceFinder {
public:
    SourceFinder(const Tin& tin, const Tin2D& plane, const EdgeIdRange& range)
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

    TrianglePtr find(const Point2D& ip, const int ids[3])
    {
        m_candidates.clear();
        for (int i = 0; i < 3; ++i) {
            if (!m_range.contains(ids[i])) continue;
            for (const core::Edge* edge : m_edges[static_cast<std::size_t>(ids[i] - m_range.low)]) {
                if (!edge) break;
                m_tin.findTriangleFromEdge(edge, m_onEdge);
                m_candidates.insert(m_candidates.end(), m_onEdge.begin(), m_onEdge.end());
            }
        }
        if (TrianglePtr found = core::deepestHolder(m_candidates, ip, true)) return found;
        return core::deepestHolder(m_tin.findTrianglesIntersectRect(ip.boundingRect()), ip, true);
    }

private:
    const Tin& m_tin;
    EdgeIdRange m_range;
    std::vector<std::array<const core::Edge*, 2>> m_edges;
    std::vector<TrianglePtr> m_candidates;
    std::vector<TrianglePtr> m_onEdge;
};

// A triangle of the merged triangulation by its corners' numbers: the
// first number of the output point that each corner is.
struct MergedTriangle {
    std::uint32_t corner[3];
};

// A piece of an input segment in the merged run, between two corners by
// their numbers (the smaller first), with the segment's marker.
struct MergedPiece {
    std::uint32_t low;
    std::uint32_t high;
    int marker;
    bool operator<(const MergedPiece& o) const { return low != o.low ? low < o.low : high < o.high; }
};

struct MergedTriangulation {
    std::vector<PointPtr> points;
    std::vector<MergedTriangle> triangles;

    const PointPtr& point(const MergedTriangle& t, int i) const { return points[t.corner[i]]; }
    Point2D interiorPoint(const MergedTriangle& t) const
    {
        const Point2DI& a = *point(t, 0);
        const Point2DI& b = *point(t, 1);
        const Point2DI& c = *point(t, 2);
        return Point2D((a.x() + b.x() + c.x()) / 3, (a.y() + b.y() + c.y()) / 3, -1);
    }
};

// An edge split of the merged run by numbers: the point (an output point of
// the run, or after them a crossing point) and the edge (a TIN edge by its
// id, or with OTHER_EDGE set an edge of Merged::otherEdges).
struct PackedSplit {
    std::uint32_t point;
    std::uint32_t edge;
    double position;
};

const std::uint32_t OTHER_EDGE = 0x80000000u;

struct Merged {
    Point2DIRepository* repository = nullptr;
    Edge2DFactory* factory = nullptr;
    Tin2D* firstPlane = nullptr;
    Tin2D* secondPlane = nullptr;
    EdgeIdRange firstRange{0, -1};
    EdgeIdRange secondRange{0, -1};
    std::vector<PackedSplit> splits;
    // The merged run's output points, the crossing points that split an
    // edge, and the split edges that are no TIN edge by their id.
    std::vector<PointPtr> outputPoints;
    std::vector<PointPtr> crossingPoints;
    std::vector<EdgePtr> otherEdges;
    std::vector<EdgePtr> crossings;
    // The merged run's pieces sorted by their corners' numbers; no edge
    // objects are made for them.
    std::vector<MergedPiece> pieces;
    // Elevation difference at each corner of the merged triangulation (by
    // its number), as first computed: the triangles around a corner must
    // agree on it, or their crossing points on a shared side drift apart
    // where the surfaces are nearly parallel and the crossing line breaks.
    std::vector<double> difference;
    std::vector<char> differenceKnown;
    // For each piece of the merged triangulation made as an edge (where a
    // piece lies on edges of both TINs, or the TINs' edges overlap), the TIN
    // edges it lies on.
    std::unordered_map<EdgePtr, std::vector<EdgePtr>> pieceOwners;

    const EdgePtr& tinEdgeById(int id) const
    {
        return firstRange.contains(id) ? firstPlane->getEdgeById(id) : secondPlane->getEdgeById(id);
    }

    // The number of a split edge: its id where that finds it, else its
    // place in otherEdges.
    std::uint32_t edgeNumber(const EdgePtr& e)
    {
        const int id = e->id();
        if (id > 0 && (firstRange.contains(id) || secondRange.contains(id)) && tinEdgeById(id) == e) {
            return static_cast<std::uint32_t>(id);
        }
        otherEdges.push_back(e);
        return OTHER_EDGE | static_cast<std::uint32_t>(otherEdges.size() - 1);
    }
    const EdgePtr& splitEdge(std::uint32_t n) const
    {
        return (n & OTHER_EDGE) ? otherEdges[n & ~OTHER_EDGE] : tinEdgeById(static_cast<int>(n));
    }
    const PointPtr& splitPoint(std::uint32_t n) const
    {
        return n < outputPoints.size() ? outputPoints[n] : crossingPoints[n - outputPoints.size()];
    }
    EdgeSplit resolved(const PackedSplit& s) const
    {
        return EdgeSplit{splitPoint(s.point), s.position, splitEdge(s.edge)};
    }

    // A split at output point n (a number into the run's output).
    void addSplit(std::uint32_t n, const PointPtr& point, const EdgePtr& edge)
    {
        splits.push_back(PackedSplit{n, edgeNumber(edge), positionAlong(*point, *edge)});
    }

    // The marker of the piece between corners a and b; 0 when none is.
    int pieceMarker(std::uint32_t a, std::uint32_t b) const
    {
        const MergedPiece key{std::min(a, b), std::max(a, b), 0};
        auto it = std::lower_bound(pieces.begin(), pieces.end(), key);
        return it != pieces.end() && !(key < *it) ? it->marker : 0;
    }

    // The id of the merged side between corners a and b: the marker of its
    // piece, else the id of an edge made between them, else 0.
    int sideId(const MergedTriangulation& merged, std::uint32_t a, std::uint32_t b) const
    {
        const int marker = pieceMarker(a, b);
        if (marker != 0) return marker;
        const EdgePtr side = factory->find(merged.points[a], merged.points[b]);
        return side ? side->id() : 0;
    }

    // A crossing point on the merged side between corners a and b.
    void recordSplit(const MergedTriangulation& merged, const PointPtr& point, std::uint32_t a, std::uint32_t b)
    {
        const PointPtr& pa = merged.points[a];
        const PointPtr& pb = merged.points[b];
        if (pa == pb) return;
        const std::uint32_t n = static_cast<std::uint32_t>(merged.points.size() + crossingPoints.size());
        crossingPoints.push_back(point);
        // A piece on edges of both TINs splits each of them, so that the two
        // outlines stay made of the same pieces.
        if (!pieceOwners.empty()) {
            auto owners = pieceOwners.find(factory->find(pa, pb));
            if (owners != pieceOwners.end() && !owners->second.empty()) {
                for (const EdgePtr& owner : owners->second) addSplit(n, point, owner);
                return;
            }
        }
        int id = pieceMarker(a, b);
        EdgePtr side;
        if (id == 0) {
            side = factory->factory(pa, pb);
            id = side->id();
        }
        EdgePtr target = id != 0 ? tinEdgeById(id) : nullptr;
        if (!target) target = side ? side : factory->factory(pa, pb);
        addSplit(n, point, target);
    }
};

void collectEdgeSplits(Merged* m, const Tin2D& plane, const std::vector<EdgePtr>& allEdges,
                       const std::vector<double>& points, const std::vector<int>& segments,
                       const std::vector<PointPtr>& outputPoints)
{
    for (const EdgePtr& e : allEdges) e->setId(0);
    UniqueList<Edge2D> own;
    for (const auto& t : plane.triangles()) {
        for (int i = 0; i < 3; ++i) own.insert(t->edge(i));
    }
    for (std::size_t k = 0; k < own.items().size(); ++k) own.items()[k]->setId(static_cast<int>(k) + 2);
    std::vector<int> markers;
    markers.reserve(allEdges.size());
    for (const EdgePtr& e : allEdges) markers.push_back(e->id());
    TriangleRun run;
    run.execute(points, segments, markers);
    if (run.out.numberofpoints != static_cast<int>(outputPoints.size())) {
        throw meshworker::TriangleProcessError("Repeated triangulation gave a different point count.");
    }
    for (int s = 0; s < run.out.numberofsegments; ++s) {
        const int marker = run.out.segmentmarkerlist[s];
        if (marker < 2 || marker - 2 >= static_cast<int>(own.items().size())) continue;
        const EdgePtr& edge = own.items()[marker - 2];
        EdgePtr piece =
            m->factory->factory(outputPoints[run.out.segmentlist[2 * s]], outputPoints[run.out.segmentlist[2 * s + 1]]);
        if (piece) m->pieceOwners[piece].push_back(edge);
        for (int k = 0; k < 2; ++k) {
            const int n = run.out.segmentlist[2 * s + k];
            const PointPtr& end = outputPoints[n];
            if (end == edge->point1() || end == edge->point2()) continue;
            m->addSplit(static_cast<std::uint32_t>(n), end, edge);
        }
    }
}

// The edge splits of both plane TINs read from the markers of the merged
// run: where no two edges of the two TINs overlap, every piece carries the
// id of the one TIN edge it lies on, or of an edge both TINs share (shared
// flags the first TIN's ids of such edges). The markers do not tell where
// a piece ends at an input point inside the TIN edge it names, which is
// where edges of the two TINs overlap (or a corner of one lies on an edge
// of the other): then nothing is recorded and the result is false.
bool splitsFromMarkers(Merged* m, const triangleio_t& out, const std::vector<PointPtr>& outputPoints,
                       const TriangleInput& input, const std::vector<char>& shared)
{
    // The splits of a TIN edge stand in the order of its pieces, those of a
    // shared edge twice (once for each TIN).
    const std::size_t before = m->splits.size();
    std::vector<std::pair<EdgePtr, EdgePtr>> sharedPieces;
    for (int s = 0; s < out.numberofsegments; ++s) {
        const int marker = out.segmentmarkerlist[s];
        const EdgePtr& edge = m->tinEdgeById(marker);
        if (!edge) {
            m->splits.resize(before);
            return false;
        }
        const PointPtr& a = outputPoints[out.segmentlist[2 * s]];
        const PointPtr& b = outputPoints[out.segmentlist[2 * s + 1]];
        for (const PointPtr* end : {&a, &b}) {
            if (*end != edge->point1() && *end != edge->point2() && input.holds(*end)) {
                m->splits.resize(before);
                return false;
            }
        }
        const bool inFirst = m->firstRange.contains(marker);
        const bool inBoth = inFirst && shared[static_cast<std::size_t>(marker - m->firstRange.low)];
        if (inBoth) {
            // A piece of a shared edge splits that edge for each TIN.
            EdgePtr piece = m->factory->factory(a, b);
            if (piece) sharedPieces.emplace_back(piece, edge);
        }
        for (int k = 0; k < 2; ++k) {
            const PointPtr& end = k == 0 ? a : b;
            if (end == edge->point1() || end == edge->point2()) continue;
            const PackedSplit split{static_cast<std::uint32_t>(out.segmentlist[2 * s + k]),
                                    static_cast<std::uint32_t>(marker), positionAlong(*end, *edge)};
            m->splits.push_back(split);
            if (inBoth) m->splits.push_back(split);
        }
    }
    for (const auto& entry : sharedPieces) m->pieceOwners[entry.first] = {entry.second, entry.second};
    return true;
}

// The merged run's input: the points and edges of both plane TINs, each
// once; the lists that tell them apart are gone before the run.
TriangleInput mergedInput(const Merged& m)
{
    UniqueList<Point2DI> points;
    UniqueList<Edge2D> edges;
    for (const Tin2D* plane : {m.firstPlane, m.secondPlane}) {
        for (const auto& t : plane->triangles()) {
            for (int i = 0; i < 3; ++i) {
                points.insert(t->point(i));
                edges.insert(t->edge(i));
            }
        }
    }
    return TriangleInput(std::move(points.items()), std::move(edges.items()), Point2D(0, 0));
}

void buildMergedTriangulation(Merged* m, MergedTriangulation* merged)
{
    m->firstPlane->clearEdgeIds();
    m->secondPlane->clearEdgeIds();
    const int firstNext = m->firstPlane->setEdgeIds(2);
    const int secondNext = m->secondPlane->setEdgeIds(firstNext);
    m->firstRange = EdgeIdRange{2, firstNext - 1};
    m->secondRange = EdgeIdRange{firstNext, secondNext - 1};

    TriangleInput input = mergedInput(*m);
    std::vector<PointPtr>& outputPoints = merged->points;
    TriangleRun run;
    run.execute(input.points, input.segments, input.markers());
    outputPoints.reserve(run.out.numberofpoints);
    // Each output point's number is that of the first output point that is
    // the same point (the repository merges points within CLOSE).
    for (int i = 0; i < run.out.numberofpoints; ++i)
        outputPoints.push_back(m->repository->addFuzzy(run.point(i), CLOSE));
    std::vector<std::uint32_t> number(outputPoints.size());
    {
        std::vector<std::pair<const Point2DI*, std::uint32_t>> byPoint(outputPoints.size());
        for (std::size_t i = 0; i < outputPoints.size(); ++i) {
            byPoint[i] = std::make_pair(outputPoints[i].get(), static_cast<std::uint32_t>(i));
        }
        std::sort(
            byPoint.begin(), byPoint.end(),
            [](const std::pair<const Point2DI*, std::uint32_t>& a, const std::pair<const Point2DI*, std::uint32_t>& b) {
                return a.first != b.first ? std::less<const Point2DI*>()(a.first, b.first) : a.second < b.second;
            });
        for (std::size_t k = 0; k < byPoint.size(); ++k) {
            const bool first = k == 0 || byPoint[k - 1].first != byPoint[k].first;
            number[byPoint[k].second] = first ? byPoint[k].second : number[byPoint[k - 1].second];
        }
    }
    // Of a pair of corners given twice, the last piece's marker holds.
    m->pieces.reserve(static_cast<std::size_t>(run.out.numberofsegments));
    for (int s = 0; s < run.out.numberofsegments; ++s) {
        const std::uint32_t a = number[static_cast<std::size_t>(run.out.segmentlist[2 * s])];
        const std::uint32_t b = number[static_cast<std::size_t>(run.out.segmentlist[2 * s + 1])];
        if (a != b) m->pieces.push_back(MergedPiece{std::min(a, b), std::max(a, b), run.out.segmentmarkerlist[s]});
    }
    std::reverse(m->pieces.begin(), m->pieces.end());
    std::stable_sort(m->pieces.begin(), m->pieces.end());
    m->pieces.erase(std::unique(m->pieces.begin(), m->pieces.end(),
                                [](const MergedPiece& x, const MergedPiece& y) { return !(x < y) && !(y < x); }),
                    m->pieces.end());
    std::vector<char> shared(static_cast<std::size_t>(firstNext - 2), 0);
    for (const auto& t : m->secondPlane->triangles()) {
        for (int i = 0; i < 3; ++i) {
            const int id = t->edge(i)->id();
            if (m->firstRange.contains(id)) shared[static_cast<std::size_t>(id - 2)] = 1;
        }
    }
    if (!splitsFromMarkers(m, run.out, outputPoints, input, shared)) {
        collectEdgeSplits(m, *m->firstPlane, input.edges, input.points, input.segments, outputPoints);
        collectEdgeSplits(m, *m->secondPlane, input.edges, input.points, input.segments, outputPoints);
    }
    for (const EdgePtr& e : input.edges) e->setId(0);
    m->firstPlane->restoreEdgeIds();
    m->secondPlane->restoreEdgeIds();

    merged->triangles.reserve(run.out.numberoftriangles);
    for (int t = 0; t < run.out.numberoftriangles; ++t) {
        const int* c = run.out.trianglelist + 3 * t;
        const MergedTriangle tri{{number[static_cast<std::size_t>(c[0])], number[static_cast<std::size_t>(c[1])],
                                  number[static_cast<std::size_t>(c[2])]}};
        if (tri.corner[0] == tri.corner[1] || tri.corner[1] == tri.corner[2] || tri.corner[2] == tri.corner[0])
            continue;
        merged->triangles.push_back(tri);
    }
    m->difference.assign(outputPoints.size(), 0.0);
    m->differenceKnown.assign(outputPoints.size(), 0);
}

struct Corner {
    std::uint32_t number;
    const PointPtr* shared;
    double d;
    const Point2DI& at() const { return **shared; }
};

PointPtr crossingPoint(Merged* m, double f, const Corner& a, const Corner& b)
{
    const Point2D p(f * a.at().x() + (1 - f) * b.at().x(), f * a.at().y() + (1 - f) * b.at().y());
    return m->repository->addFuzzy(p, CLOSE);
}

void addCrossing(Merged* m, const PointPtr& a, const PointPtr& b)
{
    EdgePtr e = m->factory->factory(a, b);
    if (e) m->crossings.push_back(e);
}

// The case number of the corners' differences, the corners sorted by
// difference (ties in corner order; NaN last, as a positive difference).
int crossingCase(Corner c[3])
{
    auto key = [](double d) { return std::isnan(d) ? std::numeric_limits<double>::infinity() : d; };
    for (int i = 1; i < 3; ++i) {
        for (int j = i; j > 0 && key(c[j].d) < key(c[j - 1].d); --j) std::swap(c[j], c[j - 1]);
    }
    auto kind = [](double d) { return d < 0 ? 0 : (d == 0 ? 1 : 2); };
    return 9 * kind(c[0].d) + 3 * kind(c[1].d) + kind(c[2].d);
}

bool drawsSegment(int code) { return code == 2 || code == 8 || code == 5 || code == 4 || code == 14; }

void crossingSegment(Merged* m, const MergedTriangulation& merged, const MergedTriangle& t, SourceFinder* first,
                     SourceFinder* second)
{
    Corner c[3];
    bool known = true;
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t n = t.corner[i];
        known = known && m->differenceKnown[n];
        c[i] = Corner{n, &merged.points[n], known ? m->difference[n] : 0.0};
    }
    // A triangle whose corners are all known draws nothing unless their
    // differences change sign; only then do its source triangles matter.
    int code = known ? crossingCase(c) : -1;
    if (known && !drawsSegment(code)) return;
    // The ids the triangle's sides carry; a side that is no piece of a TIN
    // edge has none.
    int sideId[3];
    for (int i = 0; i < 3; ++i) sideId[i] = m->sideId(merged, t.corner[(i + 1) % 3], t.corner[(i + 2) % 3]);
    const Point2D ip = merged.interiorPoint(t);
    TrianglePtr a = first->find(ip, sideId);
    if (!a) return;
    TrianglePtr b = second->find(ip, sideId);
    if (!b) return;
    if (!known) {
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t n = t.corner[i];
            if (!m->differenceKnown[n]) {
                const Point2D at(*merged.points[n]);
                double d = elevationOn(*a, at, true) - elevationOn(*b, at, true);
                // Surfaces at the same elevation meet there: no crossing line from rounding noise.
                if (std::fabs(d) < SAME_ELEVATION) d = 0;
                m->difference[n] = d;
                m->differenceKnown[n] = 1;
            }
            c[i] = Corner{n, &merged.points[n], m->difference[n]};
        }
        code = crossingCase(c);
    }
    switch (code) {
    case 2: {
        PointPtr x = crossingPoint(m, c[2].d / (c[2].d - c[0].d), c[0], c[2]);
        PointPtr y = crossingPoint(m, c[2].d / (c[2].d - c[1].d), c[1], c[2]);
        m->recordSplit(merged, x, c[0].number, c[2].number);
        m->recordSplit(merged, y, c[1].number, c[2].number);
        addCrossing(m, x, y);
        break;
    }
    case 8: {
        PointPtr x = crossingPoint(m, c[1].d / (c[1].d - c[0].d), c[0], c[1]);
        PointPtr y = crossingPoint(m, c[2].d / (c[2].d - c[0].d), c[0], c[2]);
        m->recordSplit(merged, x, c[0].number, c[1].number);
        m->recordSplit(merged, y, c[0].number, c[2].number);
        addCrossing(m, x, y);
        break;
    }
    case 5: {
        PointPtr x = crossingPoint(m, c[2].d / (c[2].d - c[0].d), c[0], c[2]);
        m->recordSplit(merged, x, c[0].number, c[2].number);
        addCrossing(m, x, *c[1].shared);
        break;
    }
    case 4: addCrossing(m, *c[1].shared, *c[2].shared); break;
    case 14: addCrossing(m, *c[0].shared, *c[1].shared); break;
    default: break;
    }
}

void collectSplitsAndCrossings(Merged* m, const Tin& firstCrop, const Tin& secondCrop)
{
    MergedTriangulation merged;
    buildMergedTriangulation(m, &merged);
    SourceFinder first(firstCrop, *m->firstPlane, m->firstRange);
    SourceFinder second(secondCrop, *m->secondPlane, m->secondRange);
    for (const MergedTriangle& t : merged.triangles) crossingSegment(m, merged, t, &first, &second);
    // The splits name the output points by number.
    m->outputPoints = std::move(merged.points);
}

void releaseMergedFindings(Merged* m)
{
    std::vector<PackedSplit>().swap(m->splits);
    std::vector<PointPtr>().swap(m->outputPoints);
    std::vector<PointPtr>().swap(m->crossingPoints);
    std::vector<EdgePtr>().swap(m->otherEdges);
    std::unordered_map<EdgePtr, std::vector<EdgePtr>>().swap(m->pieceOwners);
    std::vector<MergedPiece>().swap(m->pieces);
    std::vector<double>().swap(m->difference);
    std::vector<char>().swap(m->differenceKnown);
}

void forEachNode(const RegionList& regions, const std::function<void(const Point2DIRingTree&)>& f)
{
    std::vector<const Point2DIRingTree*> stack;
    for (auto it = regions.rbegin(); it != regions.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const Point2DIRingTree* node = stack.back();
        stack.pop_back();
        f(*node);
        const auto children = node->childRings();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
    }
}

void insertWithPieces(const EdgePtr& edge, const SplitMap& splits, UniqueList<Edge2D>* target)
{
    const SplitMap::Pieces found = splits.find(edge.get());
    if (found.empty()) {
        target->insert(edge);
        return;
    }
    for (const EdgePtr& piece : found) {
        piece->setId(edge->id());
        target->insert(piece);
    }
}

} // namespace

core::Point2D regionInteriorPoint(const Point2DIRingTree& region)
{
    const geos::geom::Polygon* polygon = region.geosPolygon();
    return core::geosRun("interior point", [&] {
        std::unique_ptr<geos::geom::Point> p = polygon->getInteriorPoint();
        if (!p) p = core::defaultGeometryFactory()->createPoint();
        return Point2D(p->getX(), p->getY());
    });
}

TrianglePtr findSourceTriangle(const Triangle2D& t, const Tin& tin, const Tin2D& plane, const EdgeIdRange& range)
{
    const int ids[3] = {t.edge(0)->id(), t.edge(1)->id(), t.edge(2)->id()};
    return SourceFinder(tin, plane, range).find(t.getInteriorPoint(), ids);
}

SplitMap::Pieces SplitMap::find(const Edge2D* e) const
{
    auto found = m_index.find(e);
    if (found == m_index.end()) return Pieces();
    const EdgePtr* first = m_pieces.data() + found->second.first;
    return Pieces{first, first + found->second.second};
}

void SplitMap::close(const Edge2D* e, std::size_t firstPiece)
{
    m_index.emplace(e, std::make_pair(static_cast<std::uint32_t>(firstPiece),
                                      static_cast<std::uint32_t>(m_pieces.size() - firstPiece)));
}

namespace {

// Adds the pieces of the splits' edges to the map (no edge of the splits
// may have pieces in it yet).
void appendSplits(SplitMap* target, const std::vector<EdgeSplit>& splits, Edge2DFactory* factory)
{
    // The splits by edge, each edge's by position, ties in their order.
    std::vector<std::uint32_t> order(splits.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const EdgeSplit& x = splits[a];
        const EdgeSplit& y = splits[b];
        if (x.edge != y.edge) return std::less<Edge2D*>()(x.edge.get(), y.edge.get());
        if (x.position != y.position) return x.position < y.position;
        return a < b;
    });
    SplitMap& map = *target;
    for (std::size_t i = 0; i < order.size();) {
        const EdgePtr& e = splits[order[i]].edge;
        std::size_t j = i;
        const std::size_t first = map.pieceCount();
        PointPtr current = e->point1();
        for (; j < order.size() && splits[order[j]].edge == e; ++j) {
            const EdgeSplit& s = splits[order[j]];
            if (s.point == current) continue;
            EdgePtr piece = factory->factory(current, s.point);
            if (piece) map.addPiece(piece);
            current = s.point;
        }
        i = j;
        if (current != e->point2()) {
            EdgePtr piece = factory->factory(current, e->point2());
            if (piece) map.addPiece(piece);
        }
        // One piece that is the edge itself: the edge is not split.
        if (map.pieceCount() == first + 1 && map.lastPiece() == e) {
            map.dropPieces(first);
            continue;
        }
        map.close(e.get(), first);
    }
}

} // namespace

SplitMap buildSplitMap(const std::vector<EdgeSplit>& splits, Edge2DFactory* factory)
{
    SplitMap map;
    appendSplits(&map, splits, factory);
    return map;
}

namespace {

// The split map of the given edges only, and of their pieces that are split
// edges again: the pieces of other split edges are not made.
SplitMap buildSplitMapOf(const Merged& m, const std::vector<EdgePtr>& edges, Edge2DFactory* factory)
{
    // The split edges, to tell which pieces are split again.
    std::vector<const Edge2D*> split;
    split.reserve(m.splits.size());
    for (const PackedSplit& s : m.splits) split.push_back(m.splitEdge(s.edge).get());
    std::sort(split.begin(), split.end(), std::less<const Edge2D*>());
    split.erase(std::unique(split.begin(), split.end()), split.end());
    auto isSplit = [&](const Edge2D* e) {
        return std::binary_search(split.begin(), split.end(), e, std::less<const Edge2D*>());
    };
    core::FlatMap<const Edge2D*, char> wanted;
    std::vector<const Edge2D*> pending;
    for (const EdgePtr& e : edges) {
        if (e && isSplit(e.get()) && wanted.emplace(e.get(), 1).second) pending.push_back(e.get());
    }
    SplitMap map;
    while (!pending.empty()) {
        core::FlatMap<const Edge2D*, char> round;
        for (const Edge2D* e : pending) round.emplace(e, 1);
        std::vector<EdgeSplit> part;
        for (const PackedSplit& s : m.splits) {
            if (round.count(m.splitEdge(s.edge).get())) part.push_back(m.resolved(s));
        }
        appendSplits(&map, part, factory);
        std::vector<const Edge2D*> next;
        for (const Edge2D* e : pending) {
            for (const EdgePtr& piece : map.find(e)) {
                if (isSplit(piece.get()) && wanted.emplace(piece.get(), 1).second) next.push_back(piece.get());
            }
        }
        pending.swap(next);
    }
    return map;
}

// The splits at points of the regions' rings.
std::vector<EdgeSplit> splitsOnRings(const Merged& m, const RegionList& regions)
{
    core::FlatMap<const Point2DI*, char> ringPoints;
    forEachNode(regions, [&](const Point2DIRingTree& node) {
        for (const auto& p : node.ring()->points()) ringPoints.emplace(p.get(), 1);
    });
    std::vector<EdgeSplit> kept;
    for (const PackedSplit& s : m.splits) {
        if (ringPoints.count(m.splitPoint(s.point).get())) kept.push_back(m.resolved(s));
    }
    return kept;
}

} // namespace

void addSplitEdge(const EdgePtr& edge, const SplitMap& splits, std::unordered_set<EdgePtr>* target)
{
    std::vector<EdgePtr> stack{edge};
    std::unordered_set<Edge2D*> expanded;
    while (!stack.empty()) {
        EdgePtr e = stack.back();
        stack.pop_back();
        if (!e) continue;
        const SplitMap::Pieces found = splits.find(e.get());
        if (found.empty() || !expanded.insert(e.get()).second) {
            target->insert(e);
            continue;
        }
        for (const EdgePtr* it = found.end(); it != found.begin();) stack.push_back(*--it);
    }
}

std::vector<EdgeSplit> filterSplitsToRegions(const std::vector<EdgeSplit>& splits, const RegionList& regions)
{
    core::FlatMap<const Point2DI*, char> ringPoints;
    forEachNode(regions, [&](const Point2DIRingTree& node) {
        for (const auto& p : node.ring()->points()) ringPoints.emplace(p.get(), 1);
    });
    std::vector<EdgeSplit> kept;
    for (const EdgeSplit& s : splits) {
        if (ringPoints.count(s.point.get())) kept.push_back(s);
    }
    return kept;
}

namespace {

using PointPair = std::pair<const void*, const void*>;
using PairSet = core::FlatMap<PointPair, char>;

PointPair unordered(const Point2DI* a, const Point2DI* b)
{
    return std::less<const Point2DI*>()(a, b) ? PointPair(a, b) : PointPair(b, a);
}

// Sides of the region's ring and of its children's rings. Every pair of
// consecutive ring points counts, also where a ring passes a point twice.
PairSet boundaryPairs(const Point2DIRingTree& region)
{
    PairSet pairs;
    auto add = [&](const core::Point2DIRing& ring) {
        const auto& points = ring.points();
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            pairs.emplace(unordered(points[i].get(), points[i + 1].get()), 1);
    };
    add(*region.ring());
    for (const auto& child : region.childRings()) add(*child->ring());
    return pairs;
}

} // namespace

void RegionTriangles::indexSides()
{
    const std::size_t sides = 3 * plane.size();
    sideOrder.resize(sides);
    for (std::size_t s = 0; s < sides; ++s) sideOrder[s] = static_cast<std::uint32_t>(s);
    std::sort(sideOrder.begin(), sideOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Edge2D* x = edgeOf(a);
        const Edge2D* y = edgeOf(b);
        return x != y ? std::less<const Edge2D*>()(x, y) : a < b;
    });
    sidePlace.resize(sides);
    for (std::size_t at = 0; at < sides; ++at) sidePlace[sideOrder[at]] = static_cast<std::uint32_t>(at);
}

bool edgeOnRegionBoundary(const Edge2D& edge, const Point2DIRingTree& region)
{
    return boundaryPairs(region).count(unordered(edge.point1().get(), edge.point2().get())) > 0;
}

std::vector<std::size_t> collectRegionTriangles(const RegionTriangles& triangles, std::size_t seed,
                                                const Point2DIRingTree& region, std::vector<bool>* taken)
{
    const PairSet boundary = boundaryPairs(region);
    std::vector<std::size_t> collected{seed};
    (*taken)[seed] = true;
    for (std::size_t next = 0; next < collected.size(); ++next) {
        const std::size_t k = collected[next];
        const Triangle2D& t = *triangles.plane[k];
        for (int i = 0; i < 3; ++i) {
            const EdgePtr& edge = t.edge(i);
            if (boundary.count(unordered(edge->point1().get(), edge->point2().get()))) continue;
            triangles.forEachOnEdge(static_cast<std::uint32_t>(3 * k + static_cast<std::size_t>(i)),
                                    [&](std::size_t n) {
                                        if (!(*taken)[n] && triangles.made[n]) {
                                            (*taken)[n] = true;
                                            collected.push_back(n);
                                        }
                                    });
        }
    }
    std::sort(collected.begin(), collected.end());
    return collected;
}

RegionTinMap partitionByRegions(const RegionTriangles& triangles, const RegionList& regions)
{
    // Seeds are looked for among the triangles whose boxes meet the region's
    // interior point, as in a network of all of them.
    core::QuadtreeContainerT<Triangle> all;
    core::FlatMap<const Triangle*, std::size_t> indexOf;
    all.reserve(triangles.made.size());
    for (std::size_t k = 0; k < triangles.made.size(); ++k) {
        if (!triangles.made[k]) continue;
        all.append(triangles.made[k]);
        indexOf.emplace(triangles.made[k].get(), k);
    }
    all.rebuildIndex();
    std::vector<bool> taken(triangles.made.size(), false);
    RegionTinMap map;
    forEachNode(regions, [&](const Point2DIRingTree& node) {
        // Regions nested in one where the TIN is missing still get their
        // own entries; left in the rest, they would stand beside whatever
        // the assembly puts into them.
        const Point2D ip = regionInteriorPoint(node);
        std::vector<TrianglePtr> candidates;
        if (!triangles.made.empty()) {
            for (const TrianglePtr& t : all.findIntersectRect(ip.boundingRect())) {
                if (!taken[indexOf.find(t.get())->second]) candidates.push_back(t);
            }
        }
        const TrianglePtr seed = core::deepestHolder(candidates, ip, true);
        if (!seed) return;
        std::vector<TrianglePtr> members;
        for (std::size_t k : collectRegionTriangles(triangles, indexOf.find(seed.get())->second, node, &taken)) {
            members.push_back(triangles.made[k]);
        }
        Tin part;
        part.addTriangles(members);
        map.emplace(node.ring().get(), std::move(part));
    });
    std::vector<TrianglePtr> rest;
    for (std::size_t k = 0; k < triangles.made.size(); ++k) {
        if (triangles.made[k] && !taken[k]) rest.push_back(triangles.made[k]);
    }
    Tin restTin;
    restTin.addTriangles(rest);
    map.emplace(nullptr, std::move(restTin));
    return map;
}

RegionTinMap retriangulateInRegions(const RegionList& regions, const Tin2D& plane, const SplitMap& splits,
                                    const Tin& crop, const EdgeIdRange& range, Point2DIRepository* repository,
                                    Edge2DFactory* factory)
{
    UniqueList<Point2DI> points;
    for (const auto& t : plane.triangles()) {
        for (int i = 0; i < 3; ++i) points.insert(t->point(i));
    }
    forEachNode(regions, [&](const Point2DIRingTree& node) {
        for (const auto& p : node.ring()->points()) points.insert(p);
    });
    UniqueList<Edge2D> constraints;
    for (const auto& t : plane.triangles()) {
        for (int i = 0; i < 3; ++i) insertWithPieces(t->edge(i), splits, &constraints);
    }
    forEachNode(regions, [&](const Point2DIRingTree& node) {
        const auto ring = node.ring()->points();
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
            EdgePtr e = factory->factory(ring[i], ring[i + 1]);
            if (e) insertWithPieces(e, splits, &constraints);
        }
    });

    RegionTriangles made;
    if (!points.items().empty()) {
        const core::Rect box = plane.boundingRect();
        const Point2D centre((box.xMin() + box.xMax()) / 2, (box.yMin() + box.yMax()) / 2);
        TriangleInput input(points.items(), constraints.items(), centre);
        Tin2D retriangulated(repository, factory);
        // Output corner indices of each plane triangle kept.
        std::vector<int> cornerIndex;
        std::size_t outputCount = 0;
        {
            TriangleRun run;
            run.execute(input.points, input.segments, input.markers());
            outputCount = static_cast<std::size_t>(run.out.numberofpoints);
            std::vector<PointPtr> corners(outputCount);
            for (int i = 0; i < run.out.numberofpoints; ++i) {
                const double x = run.out.pointlist[2 * i], y = run.out.pointlist[2 * i + 1];
                // The input point of the same number, where the engine gives
                // back its coordinates (relative to the centre: adding the
                // centre back need not give the point's own), is itself.
                const std::size_t k = static_cast<std::size_t>(i);
                if (k < input.inputPoints.size() && input.points[2 * k] == x && input.points[2 * k + 1] == y) {
                    corners[k] = input.inputPoints[k];
                    continue;
                }
                const Point2D at(centre.x() + x, centre.y() + y);
                PointPtr exact = repository->get(at);
                corners[k] = exact ? exact : repository->getFuzzy(at, static_cast<double*>(nullptr));
            }
            cornerIndex.reserve(3 * static_cast<std::size_t>(run.out.numberoftriangles));
            for (int t = 0; t < run.out.numberoftriangles; ++t) {
                const int* c = run.out.trianglelist + 3 * t;
                const std::size_t before = retriangulated.triangles().size();
                retriangulated.addTriangle(corners[c[0]], corners[c[1]], corners[c[2]]);
                if (retriangulated.triangles().size() > before) cornerIndex.insert(cornerIndex.end(), c, c + 3);
            }
        }
        made.plane = retriangulated.triangles();
        made.indexSides();
        made.made.reserve(made.plane.size());
        SourceFinder finder(crop, plane, range);
        // The network point last made at each output corner, with its
        // elevation: the registry gives the same point for the same values.
        std::vector<std::pair<double, std::shared_ptr<core::Point>>> madeAt(outputCount);
        core::PointFactory& pointFactory = core::PointFactory::instance();
        for (std::size_t k = 0; k < made.plane.size(); ++k) {
            const Triangle2D& t = *made.plane[k];
            const int ids[3] = {t.edge(0)->id(), t.edge(1)->id(), t.edge(2)->id()};
            TrianglePtr source = finder.find(t.getInteriorPoint(), ids);
            TrianglePtr triangle;
            if (source) {
                std::shared_ptr<core::Point> p[3];
                for (int i = 0; i < 3; ++i) {
                    const Point2DI& at = *t.point(i);
                    const double z = elevationOn(*source, at, false);
                    auto& cached = madeAt[static_cast<std::size_t>(cornerIndex[3 * k + static_cast<std::size_t>(i)])];
                    if (!cached.second || !(cached.first == z)) {
                        cached = std::make_pair(z, pointFactory.factory(core::Point(at.x(), at.y(), z), false));
                    }
                    p[i] = cached.second;
                }
                triangle = makeTriangle(p[0], p[1], p[2]);
            }
            made.made.push_back(triangle);
        }
    }
    return partitionByRegions(made, regions);
}

namespace {

// Drops the entries of the regions whose triangles come from the other TIN.
void keepTaken(RegionTinMap* map, const core::FlatMap<const core::Point2DIRing*, char>& takesSecond, bool second)
{
    for (auto it = map->begin(); it != map->end();) {
        auto found = it->first ? takesSecond.find(it->first) : takesSecond.end();
        const bool taken = it->first ? (found != takesSecond.end() && (found->second != 0) == second) : !second;
        it = taken ? std::next(it) : map->erase(it);
    }
}

} // namespace

OverlayRegions buildOverlayRegions(const Tin& firstCrop, const Tin& secondCrop, const RegionSelector& selector,
                                   const RegionSource& source)
{
    Point2DIRepository repository;
    Edge2DFactory factory(&repository);
    // The first plane TIN is released once its TIN is re-triangulated.
    std::unique_ptr<Tin2D> firstPlane(new Tin2D(firstCrop, &repository, &factory));
    Tin2D secondPlane(secondCrop, &repository, &factory);
    Merged m;
    m.repository = &repository;
    m.factory = &factory;
    m.firstPlane = firstPlane.get();
    m.secondPlane = &secondPlane;
    collectSplitsAndCrossings(&m, firstCrop, secondCrop);
    // The outlines cut at their splits: only the outline edges' pieces are
    // made here.
    OverlayRegions result;
    std::vector<EdgePtr> outline;
    for (const Tin2D* plane : {firstPlane.get(), &secondPlane}) {
        for (Edge2D* outer : plane->outerEdges()) {
            EdgePtr e = factory.factory(outer->point1(), outer->point2());
            if (e) outline.push_back(e);
        }
    }
    SplitMap splitMap = buildSplitMapOf(m, outline, &factory);
    for (const EdgePtr& e : outline) addSplitEdge(e, splitMap, &result.boundaryEdges);
    std::vector<EdgePtr>().swap(outline);
    splitMap = SplitMap();
    result.crossingSegments = std::move(m.crossings);
    result.regions = nestRings(traceRings(result.boundaryEdges, result.crossingSegments));
    if (selector) selector(&result.regions, firstCrop, secondCrop);
    {
        // What the merged run found is no longer needed once the splits on
        // the regions' rings are picked: released before the
        // re-triangulations, which make the most.
        std::vector<EdgeSplit> kept = splitsOnRings(m, result.regions);
        releaseMergedFindings(&m);
        splitMap = buildSplitMap(kept, &factory);
    }
    core::FlatMap<const core::Point2DIRing*, char> takesSecond;
    if (source) {
        forEachNode(result.regions, [&](const Point2DIRingTree& node) {
            takesSecond.emplace(node.ring().get(), source(node) ? 1 : 0);
        });
    }
    result.first =
        retriangulateInRegions(result.regions, *firstPlane, splitMap, firstCrop, m.firstRange, &repository, &factory);
    if (source) keepTaken(&result.first, takesSecond, false);
    firstPlane.reset();
    m.firstPlane = nullptr;
    result.second =
        retriangulateInRegions(result.regions, secondPlane, splitMap, secondCrop, m.secondRange, &repository, &factory);
    if (source) keepTaken(&result.second, takesSecond, true);
    return result;
}

double tinVolume(const Tin& tin)
{
    std::vector<double> terms;
    terms.reserve(tin.allTriangles().size());
    for (const TrianglePtr& t : tin.allTriangles()) {
        const core::Point& p1 = *t->point1();
        const core::Point& p2 = *t->point2();
        const core::Point& p3 = *t->point3();
        const double area = std::abs(core::outerProd(p3 - p1, p2 - p1)) / 2;
        terms.push_back(area * (p1.elevation() + p2.elevation() + p3.elevation()) / 3);
    }
    // Summed in value order, so that equal triangle sets give equal sums
    // whatever the set's iteration order.
    std::sort(terms.begin(), terms.end());
    double volume = 0;
    for (double v : terms) volume += v;
    return volume;
}

} // namespace util
} // namespace tin
