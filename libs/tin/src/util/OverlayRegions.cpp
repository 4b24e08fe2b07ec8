/*
 * Cuts two overlapping TINs into regions along their outlines and the lines where their surfaces
 * cross, and re-triangulates each TIN inside those regions. Control runs from buildOverlayRegions:
 * the merged run finds edge splits and crossing segments, the cut outlines and the crossings are
 * traced into nested rings, and retriangulateInRegions then runs once for each TIN. That step
 * triangulates in the plane, lifts the corners to the source surface and hands the triangles to
 * partitionByRegions, which floods outward from one seed in each region. Points and edges are
 * matched by object rather than by coordinates, so the stages must share one repository and one
 * edge factory. Edge ids carry the link from a cut piece back to the TIN edge it came from.
 */
#include "util/OverlayRegions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <geos/geom/Point.h>

#include "tin/core/Geometry.h"
#include "tin/core/PlaneGeometry.h"
#include "tin/core/PointFactory.h"
#include "core/FlatMap.h"
#include "core/TJunction.h"
#include "core/TriangleChoice.h"
#include "util/OverlayMergedRun.h"
#include "util/OverlayRuns.h"
#include "util/RegionRings.h"

namespace tin {
namespace util {

// The core types the overlay's sources name, and what its stages share.
using namespace overlay;

namespace {

// The triangle of three distinct corners with its sides from the edge
// registry, as a TIN makes it; none when two corners are one point.
TrianglePtr makeTriangle(const std::shared_ptr<core::Point>& a, const std::shared_ptr<core::Point>& b,
                         const std::shared_ptr<core::Point>& c)
{
    // The test is on objects, so it relies on the point registry giving one object for equal
    // values.
    if (a == b || b == c || c == a) return nullptr;
    core::EdgeFactory& edges = core::EdgeFactory::instance();
    // Side i lies opposite corner i: b-c, then c-a, then a-b. The side ids passed to SourceFinder
    // follow the same order.
    return std::make_shared<Triangle>(a, b, c, edges.factory(b, c), edges.factory(c, a), edges.factory(a, b));
}

// Puts an edge into the constraint list, or its pieces in its place when it is split. The pieces
// take over the edge's id, so that a triangle side made from a piece still leads to the source
// edge. A piece reached from two edges ends up with the id of the later one.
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
        // A missing point is replaced by an empty one, whose coordinates GEOS refuses to read by
        // throwing. A polygon without an interior point thus ends in an exception inside geosRun
        // and not in a null dereference.
        if (!p) p = core::defaultGeometryFactory()->createPoint();
        return Point2D(p->getX(), p->getY());
    });
}

// Sets up a finder for a single query. A loop over many triangles should hold one SourceFinder, as
// retriangulateInRegions does.
TrianglePtr findSourceTriangle(const Triangle2D& t, const Tin& tin, const Tin2D& plane, const EdgeIdRange& range)
{
    const int ids[3] = {t.edge(0)->id(), t.edge(1)->id(), t.edge(2)->id()};
    return SourceFinder(tin, plane, range).find(t.getInteriorPoint(), ids);
}

// The result is a pair of pointers into m_pieces, not a copy: it holds only until pieces are next
// added or the map goes away. An edge without an entry gives an empty range, which callers read as
// not split.
SplitMap::Pieces SplitMap::find(const Edge2D* e) const
{
    auto found = m_index.find(e);
    if (found == m_index.end()) return Pieces();
    const EdgePtr* first = m_pieces.data() + found->second.first;
    return Pieces{first, first + found->second.second};
}

// Takes everything from firstPiece to the end of m_pieces as the edge's run, so it must be called
// before pieces of another edge are added. With firstPiece 4 and 7 pieces stored, the entry is (4,
// 3).
void SplitMap::close(const Edge2D* e, std::size_t firstPiece)
{
    m_index.emplace(e, std::make_pair(static_cast<std::uint32_t>(firstPiece),
                                      static_cast<std::uint32_t>(m_pieces.size() - firstPiece)));
}

// Sorts indices into the splits, then walks each edge from point1 to point2 and makes a piece
// between successive split points. For an edge P-Q with B at 0.7 and A recorded twice at 0.3, the
// pieces are P-A, A-B and B-Q. All splits of an edge must come in one call, because its pieces are
// stored as one unbroken run.
void overlay::appendSplits(SplitMap* target, const std::vector<EdgeSplit>& splits, Edge2DFactory* factory)
{
    // The splits by edge, each edge's by position, ties in their order.
    std::vector<std::uint32_t> order(splits.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const EdgeSplit& x = splits[a];
        const EdgeSplit& y = splits[b];
        // std::less gives a total order even for pointers into unrelated objects, where a plain <
        // need not. The order of the edges can differ between runs of the program, but the order
        // of pieces within an edge does not depend on it.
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
            // Skips a split at the start point and a repeated one; the merged run records the
            // splits of an edge shared by both TINs twice.
            if (s.point == current) continue;
            EdgePtr piece = factory->factory(current, s.point);
            if (piece) map.addPiece(piece);
            // Moves on even when the factory gave no edge, so the next piece starts at this split
            // point.
            current = s.point;
        }
        // The index advances here, ahead of the continue below; set any later, an edge that turns
        // out not to be split would be handled again without end.
        i = j;
        if (current != e->point2()) {
            EdgePtr piece = factory->factory(current, e->point2());
            if (piece) map.addPiece(piece);
        }
        // One piece that is the edge itself: the edge is not split.
        if (map.pieceCount() == first + 1 && map.lastPiece() == e) {
            // Happens when the splits lie at the edge's own ends. With no entry left, find reports
            // the edge as not split; an entry would name the edge as its own piece.
            map.dropPieces(first);
            continue;
        }
        map.close(e.get(), first);
    }
}

SplitMap buildSplitMap(const std::vector<EdgeSplit>& splits, Edge2DFactory* factory)
{
    SplitMap map;
    appendSplits(&map, splits, factory);
    return map;
}

// Expands an edge into pieces that are not split further, using an explicit stack. If E has pieces
// A and B, and A has pieces C and D, the target receives C, D and B.
void addSplitEdge(const EdgePtr& edge, const SplitMap& splits, std::unordered_set<EdgePtr>* target)
{
    std::vector<EdgePtr> stack{edge};
    std::unordered_set<Edge2D*> expanded;
    while (!stack.empty()) {
        EdgePtr e = stack.back();
        stack.pop_back();
        if (!e) continue;
        const SplitMap::Pieces found = splits.find(e.get());
        // An edge met a second time is taken as it stands. This ends the walk even if an edge
        // turns up among the pieces of its own pieces.
        if (found.empty() || !expanded.insert(e.get()).second) {
            target->insert(e);
            continue;
        }
        // Pushed from last to first, so that the first piece is popped next and the pieces are
        // reached in order along the edge.
        for (const EdgePtr* it = found.end(); it != found.begin();) stack.push_back(*--it);
    }
}

std::vector<EdgeSplit> filterSplitsToRegions(const std::vector<EdgeSplit>& splits, const RegionList& regions)
{
    // The match is by point object, so the splits and the rings must draw their points from the
    // same repository. A split at equal coordinates but with another point object is dropped.
    const core::FlatMap<const Point2DI*, char> ringPoints = ringPointsOf(regions);
    std::vector<EdgeSplit> kept;
    for (const EdgeSplit& s : splits) {
        if (ringPoints.count(s.point.get())) kept.push_back(s);
    }
    return kept;
}

namespace {

using PointPair = std::pair<const void*, const void*>;
using PairSet = core::FlatMap<PointPair, char>;

// Orders the two points by address, so that a side gives the same key whichever way it is run
// through.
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
        // Written as i + 1 < size because size() - 1 would wrap around on an empty ring. The
        // closing side counts only if the list repeats its first point: P, Q, R, P gives PQ, QR
        // and RP.
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            pairs.emplace(unordered(points[i].get(), points[i + 1].get()), 1);
    };
    add(*region.ring());
    // The children's rings bound the region from inside, so a walk stops at its holes. Deeper
    // descendants lie beyond those rings and need no entry.
    for (const auto& child : region.childRings()) add(*child->ring());
    return pairs;
}

} // namespace

// Numbers side i of triangle k as 3k + i and sorts the sides by edge, which puts sides on the same
// edge next to each other. sidePlace is the inverse table: if sideOrder is 0, 3, 1, 5, 2, 4, then
// sidePlace[1] is 2 and the neighbour, side 5, stands right after it. Must be run again whenever
// plane changes.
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

// Builds the whole set of boundary pairs for one query; collectRegionTriangles builds it once and
// tests many sides against it.
bool edgeOnRegionBoundary(const Edge2D& edge, const Point2DIRingTree& region)
{
    return boundaryPairs(region).count(unordered(edge.point1().get(), edge.point2().get())) > 0;
}

// Spreads from the seed across shared sides until it meets the region's boundary pairs. The taken
// flags are shared between regions, so a triangle claimed by one is not collected for another. The
// sides must have been indexed first.
std::vector<std::size_t> collectRegionTriangles(const RegionTriangles& triangles, std::size_t seed,
                                                const Point2DIRingTree& region, std::vector<bool>* taken)
{
    const PairSet boundary = boundaryPairs(region);
    std::vector<std::size_t> collected{seed};
    (*taken)[seed] = true;
    // The list is also the queue and grows inside the loop, so it is read by index: push_back
    // could invalidate iterators. Triangles are flagged when queued, not when read, which keeps
    // them from being queued twice.
    for (std::size_t next = 0; next < collected.size(); ++next) {
        const std::size_t k = collected[next];
        const Triangle2D& t = *triangles.plane[k];
        for (int i = 0; i < 3; ++i) {
            const EdgePtr& edge = t.edge(i);
            if (boundary.count(unordered(edge->point1().get(), edge->point2().get()))) continue;
            triangles.forEachOnEdge(static_cast<std::uint32_t>(3 * k + static_cast<std::size_t>(i)),
                                    [&](std::size_t n) {
                                        // A neighbour without a made triangle is not entered, so
                                        // the walk does not pass through places where this TIN has
                                        // no surface.
                                        if (!(*taken)[n] && triangles.made[n]) {
                                            (*taken)[n] = true;
                                            collected.push_back(n);
                                        }
                                    });
        }
    }
    // Puts the triangles back in their own order, whatever route the walk took.
    std::sort(collected.begin(), collected.end());
    return collected;
}

RegionTinMap partitionByRegions(const RegionTriangles& triangles, const RegionList& regions)
{
    // Seeds are looked for among the triangles whose boxes meet the region's
    // interior point, as in a network of all of them.
    core::QuadtreeContainerT<Triangle> all;
    // Leads from a found triangle back to its number. It is filled in step with the container, so
    // the lookups below can use the result without testing it.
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
        // Leaves this region without an entry and goes on to the next one. Readers of the map must
        // therefore expect regions that are missing from it.
        if (!seed) return;
        std::vector<TrianglePtr> members;
        for (std::size_t k : collectRegionTriangles(triangles, indexOf.find(seed.get())->second, node, &taken)) {
            members.push_back(triangles.made[k]);
        }
        Tin part;
        part.addTriangles(members);
        // The key is the ring's address, so the map is of use only while the regions keep that
        // ring alive.
        map.emplace(node.ring().get(), std::move(part));
    });
    std::vector<TrianglePtr> rest;
    for (std::size_t k = 0; k < triangles.made.size(); ++k) {
        if (triangles.made[k] && !taken[k]) rest.push_back(triangles.made[k]);
    }
    Tin restTin;
    restTin.addTriangles(rest);
    // The null key holds the triangles that no region took. The entry is made even when there are
    // none.
    map.emplace(nullptr, std::move(restTin));
    return map;
}

// Triangulates the plane TIN's points together with the ring points, constrained by the cut TIN
// edges and the ring sides. Each resulting triangle then looks up the triangle of crop it lies on
// and takes its elevations from there, so new corners stay on the source surface.
RegionTinMap retriangulateInRegions(const RegionList& regions, const Tin2D& plane, const SplitMap& splits,
                                    const Tin& crop, const EdgeIdRange& range, Point2DIRepository* repository,
                                    Edge2DFactory* factory)
{
    UniqueList<Point2DI> points;
    for (const auto& t : plane.triangles()) {
        for (int i = 0; i < 3; ++i) points.insert(t->point(i));
    }
    // Ring points go in for either TIN, including those that came from the other TIN or from a
    // surface crossing, so both results are offered the same corners along a shared ring.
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
        // Coordinates relative to the centre are small and leave more digits for the engine's
        // products: with a centre of 4500000, an x of 4500012.25 goes in as 12.25.
        const Point2D centre((box.xMin() + box.xMax()) / 2, (box.yMin() + box.yMax()) / 2);
        TriangleInput input(points.items(), constraints.items(), centre);
        Tin2D retriangulated(repository, factory);
        // Output corner indices of each plane triangle kept.
        std::vector<int> cornerIndex;
        // Kept outside the block because it sizes madeAt after the run's output has gone out of
        // scope.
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
                // The exact lookup comes first, since a fuzzy one could settle on a near neighbour
                // of the point wanted.
                PointPtr exact = repository->get(at);
                corners[k] = exact ? exact : repository->getFuzzy(at, static_cast<double*>(nullptr));
            }
            cornerIndex.reserve(3 * static_cast<std::size_t>(run.out.numberoftriangles));
            for (int t = 0; t < run.out.numberoftriangles; ++t) {
                const int* c = run.out.trianglelist + 3 * t;
                const std::size_t before = retriangulated.triangles().size();
                retriangulated.addTriangle(corners[c[0]], corners[c[1]], corners[c[2]]);
                // addTriangle may leave a triangle out, and then its corners must be left out here
                // too. If engine triangle 2 is dropped, engine triangle 3 becomes plane triangle 2
                // and its corners stand at 6 to 8; otherwise later triangles would read the wrong
                // corners.
                if (retriangulated.triangles().size() > before) cornerIndex.insert(cornerIndex.end(), c, c + 3);
            }
        }
        made.plane = retriangulated.triangles();
        // Reads plane, so it follows the assignment, and the region walk depends on the tables it
        // fills.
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
                    // Neighbouring source triangles can give one corner different elevations, so
                    // the stored point is reused only for an equal one. Elevations 5, 5, 6 ask the
                    // registry twice. Only the elevation is compared, so cornerIndex must name the
                    // right corner.
                    if (!cached.second || !(cached.first == z)) {
                        cached = std::make_pair(z, pointFactory.factory(core::Point(at.x(), at.y(), z), false));
                    }
                    p[i] = cached.second;
                }
                triangle = makeTriangle(p[0], p[1], p[2]);
            }
            // Stored even when null, so that made[k] and plane[k] go on describing the same
            // triangle.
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
        // A region's entry stays when its flag agrees with the TIN the map belongs to: flag 1
        // stays in the second map and goes from the first. The rest, under the null key, stays in
        // the first map alone.
        const bool taken = it->first ? (found != takesSecond.end() && (found->second != 0) == second) : !second;
        it = taken ? std::next(it) : map->erase(it);
    }
}

} // namespace

OverlayRegions buildOverlayRegions(const Tin& firstCrop, const Tin& secondCrop, const RegionSelector& selector,
                                   const RegionSource& source)
{
    // One repository and one factory serve both plane TINs, so that a point or edge common to both
    // is a single object. They are declared first and so outlive the plane TINs and the merged run
    // that point to them.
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
        const std::vector<Edge2D*> outer = plane->outerEdges();
        // A crack along a T-junction would give rings that run along each
        // other; such a network is refused, naming the place.
        std::vector<core::BorderSide> sides;
        sides.reserve(outer.size());
        for (const Edge2D* e : outer) {
            sides.push_back({e->point1()->x(), e->point1()->y(), e->point2()->x(), e->point2()->y()});
        }
        core::refuseTJunction(sides, plane == &secondPlane ? "The second network" : "The first network");
        for (Edge2D* o : outer) {
            // outerEdges gives raw pointers; asking the factory for the same two points gives the
            // shared edge that the split map is keyed by.
            EdgePtr e = factory.factory(o->point1(), o->point2());
            if (e) outline.push_back(e);
        }
    }
    SplitMap splitMap = buildSplitMapOf(m, outline, &factory);
    // The target is a set, so a stretch on which both outlines run goes into the ring tracing
    // once.
    for (const EdgePtr& e : outline) addSplitEdge(e, splitMap, &result.boundaryEdges);
    std::vector<EdgePtr>().swap(outline);
    splitMap = SplitMap();
    result.crossingSegments = std::move(m.crossings);
    result.regions = nestRings(traceRings(result.boundaryEdges, result.crossingSegments));
    // The selector may change the regions, so it runs before anything is tied to their rings: the
    // kept splits and the takesSecond keys both come from the list as it leaves it.
    if (selector) selector(&result.regions, firstCrop, secondCrop);
    {
        // What the merged run found is no longer needed once the splits on
        // the regions' rings are picked: released before the
        // re-triangulations, which make the most.
        std::vector<EdgeSplit> kept = splitsOnRings(m, result.regions);
        // The kept splits hold the points and edges themselves, not numbers into the lists
        // released here, so they had to be resolved first. The id ranges in m survive and are used
        // below.
        releaseMergedFindings(&m);
        splitMap = buildSplitMap(kept, &factory);
    }
    // 1 where a region takes its triangles from the second TIN, 0 where from the first. Without a
    // source it stays empty and both maps keep all their entries.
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
    // m would otherwise still point to the plane TIN just released.
    m.firstPlane = nullptr;
    result.second =
        retriangulateInRegions(result.regions, secondPlane, splitMap, secondCrop, m.secondRange, &repository, &factory);
    if (source) keepTaken(&result.second, takesSecond, true);
    return result;
}

// Adds up the prisms between the triangles and elevation zero: plan area times mean corner
// elevation. A right triangle with legs 3 and 4 and elevations 1, 2 and 3 has area 6 and adds 12.
// Parts below zero count as negative, and an empty TIN gives 0.
double tinVolume(const Tin& tin)
{
    std::vector<double> terms;
    terms.reserve(tin.allTriangles().size());
    for (const TrianglePtr& t : tin.allTriangles()) {
        const core::Point& p1 = *t->point1();
        const core::Point& p2 = *t->point2();
        const core::Point& p3 = *t->point3();
        // The absolute value makes the area independent of the direction in which the corners run.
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
