#include "util/OverlayMergedRun.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <meshworker/TriangleProcessError.h>

#include "core/FlatMap.h"

namespace tin {
namespace util {
namespace overlay {

namespace {

double positionAlong(const Point2DI& p, const Edge2D& e)
{
    const double len = e.lengthSqr();
    if (!(len > 0)) return 0;
    return std::sqrt((p - *e.point1()).lengthSqr() / len);
}

} // namespace

const EdgePtr& Merged::tinEdgeById(int id) const
{
    return firstRange.contains(id) ? firstPlane->getEdgeById(id) : secondPlane->getEdgeById(id);
}

std::uint32_t Merged::edgeNumber(const EdgePtr& e)
{
    const int id = e->id();
    if (id > 0 && (firstRange.contains(id) || secondRange.contains(id)) && tinEdgeById(id) == e) {
        return static_cast<std::uint32_t>(id);
    }
    otherEdges.push_back(e);
    return OTHER_EDGE | static_cast<std::uint32_t>(otherEdges.size() - 1);
}

const EdgePtr& Merged::splitEdge(std::uint32_t n) const
{
    return (n & OTHER_EDGE) ? otherEdges[n & ~OTHER_EDGE] : tinEdgeById(static_cast<int>(n));
}

const PointPtr& Merged::splitPoint(std::uint32_t n) const
{
    return n < outputPoints.size() ? outputPoints[n] : crossingPoints[n - outputPoints.size()];
}

EdgeSplit Merged::resolved(const PackedSplit& s) const
{
    return EdgeSplit{splitPoint(s.point), s.position, splitEdge(s.edge)};
}

void Merged::addSplit(std::uint32_t n, const PointPtr& point, const EdgePtr& edge)
{
    splits.push_back(PackedSplit{n, edgeNumber(edge), positionAlong(*point, *edge)});
}

int Merged::pieceMarker(std::uint32_t a, std::uint32_t b) const
{
    const MergedPiece key{std::min(a, b), std::max(a, b), 0};
    auto it = std::lower_bound(pieces.begin(), pieces.end(), key);
    return it != pieces.end() && !(key < *it) ? it->marker : 0;
}

int Merged::sideId(const MergedTriangulation& merged, std::uint32_t a, std::uint32_t b) const
{
    const int marker = pieceMarker(a, b);
    if (marker != 0) return marker;
    const EdgePtr side = factory->find(merged.points[a], merged.points[b]);
    return side ? side->id() : 0;
}

void Merged::recordSplit(const MergedTriangulation& merged, const PointPtr& point, std::uint32_t a, std::uint32_t b)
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

namespace {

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

// The point where the differences of corners a and b (of opposite signs)
// pass zero along the merged side between them, recorded as a split of it.
PointPtr crossingOn(Merged* m, const MergedTriangulation& merged, const Corner& a, const Corner& b)
{
    PointPtr x = crossingPoint(m, b.d / (b.d - a.d), a, b);
    m->recordSplit(merged, x, a.number, b.number);
    return x;
}

void addCrossing(Merged* m, const PointPtr& a, const PointPtr& b)
{
    EdgePtr e = m->factory->factory(a, b);
    if (e) m->crossings.push_back(e);
}

// Where a corner's elevation difference (first surface minus second) lies:
// below zero, at zero, or above it (NaN counts as above).
enum DifferenceSign { BELOW = 0, LEVEL = 1, ABOVE = 2 };

// The sign pattern of a merged triangle: its corners sorted by difference
// (c0, c1, c2), each one's DifferenceSign k as 9 k0 + 3 k1 + k2. The
// patterns that draw a crossing segment of the two surfaces:
enum SignPattern {
    // Between the crossings on c0-c2 and on c1-c2.
    BELOW_BELOW_ABOVE = 9 * BELOW + 3 * BELOW + ABOVE,
    // Between the crossings on c0-c1 and on c0-c2.
    BELOW_ABOVE_ABOVE = 9 * BELOW + 3 * ABOVE + ABOVE,
    // From the crossing on c0-c2 to c1.
    BELOW_LEVEL_ABOVE = 9 * BELOW + 3 * LEVEL + ABOVE,
    // Along the side c1-c2, where the surfaces meet.
    BELOW_LEVEL_LEVEL = 9 * BELOW + 3 * LEVEL + LEVEL,
    // Along the side c0-c1, where the surfaces meet.
    LEVEL_LEVEL_ABOVE = 9 * LEVEL + 3 * LEVEL + ABOVE,
};
// The others give no segment: all three corners on one side, all level, or
// one level and the other two on one side (the surfaces touch at a corner,
// or coincide over the whole triangle).

// The sign pattern of the corners' differences, the corners sorted by
// difference (ties in corner order; NaN last, as a positive difference).
int crossingCase(Corner c[3])
{
    auto key = [](double d) { return std::isnan(d) ? std::numeric_limits<double>::infinity() : d; };
    for (int i = 1; i < 3; ++i) {
        for (int j = i; j > 0 && key(c[j].d) < key(c[j - 1].d); --j) std::swap(c[j], c[j - 1]);
    }
    auto kind = [](double d) { return d < 0 ? BELOW : (d == 0 ? LEVEL : ABOVE); };
    return 9 * kind(c[0].d) + 3 * kind(c[1].d) + kind(c[2].d);
}

bool drawsSegment(int pattern)
{
    return pattern == BELOW_BELOW_ABOVE || pattern == BELOW_ABOVE_ABOVE || pattern == BELOW_LEVEL_ABOVE ||
           pattern == BELOW_LEVEL_LEVEL || pattern == LEVEL_LEVEL_ABOVE;
}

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
    case BELOW_BELOW_ABOVE: {
        const PointPtr x = crossingOn(m, merged, c[0], c[2]);
        addCrossing(m, x, crossingOn(m, merged, c[1], c[2]));
        break;
    }
    case BELOW_ABOVE_ABOVE: {
        const PointPtr x = crossingOn(m, merged, c[0], c[1]);
        addCrossing(m, x, crossingOn(m, merged, c[0], c[2]));
        break;
    }
    case BELOW_LEVEL_ABOVE: addCrossing(m, crossingOn(m, merged, c[0], c[2]), *c[1].shared); break;
    case BELOW_LEVEL_LEVEL: addCrossing(m, *c[1].shared, *c[2].shared); break;
    case LEVEL_LEVEL_ABOVE: addCrossing(m, *c[0].shared, *c[1].shared); break;
    default: break;
    }
}

} // namespace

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

std::vector<EdgeSplit> splitsOnRings(const Merged& m, const RegionList& regions)
{
    const core::FlatMap<const Point2DI*, char> ringPoints = ringPointsOf(regions);
    std::vector<EdgeSplit> kept;
    for (const PackedSplit& s : m.splits) {
        if (ringPoints.count(m.splitPoint(s.point).get())) kept.push_back(m.resolved(s));
    }
    return kept;
}

} // namespace overlay
} // namespace util
} // namespace tin
