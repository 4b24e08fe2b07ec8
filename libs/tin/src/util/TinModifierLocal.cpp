/*
 * Edits a TIN around one triangle and picks out parts of it by outline. A split first classifies
 * the point by its barycentric weights, then replaces either one triangle or the triangles on both
 * sides of an edge. The splitting helpers take a source and a target TIN: divideTriangle passes
 * the same one twice and so works in place, while divideTriangleAndNeighbors collects the pieces
 * in a separate patch, adds the surrounding triangles and triangulates the patch anew. The
 * clipping and coverage functions select whole triangles and cut none.
 */
#include "tin/util/TinModifier.h"

#include <vector>

#include "common/exception/RuntimeException.h"
#include "tin/util/PointSetToTin.h"
#include "tin/util/TinToPointSet.h"

namespace tin {
namespace util {

using core::Point;
using core::Tin;
using core::Triangle;

namespace {

// Compared with barycentric weights, so it is relative to the triangle's size and not a distance.
const double SPLIT_TOLERANCE = 1e-8;

// True with the edge index when the point lies on an edge of t (smallest
// barycentric weight below the tolerance, middle one not); false for a split
// in three.
bool splitsOnEdge(const Triangle& t, const Point& p, int* edgeIndex)
{
    double w[3];
    t.calcSTU(p, &w[0], &w[1], &w[2]);
    int order[3] = {0, 1, 2};
    // Stable ascending order of three values (NaN weights of a flat triangle
    // compare false and so never count as below the tolerance).
    for (int i = 1; i < 3; ++i) {
        for (int j = i; j > 0 && w[order[j]] < w[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
    }
    // Weights 0.5, 0, 0.5 sort to the order 1, 0, 2 and give edge 1. Weights 1, 0, 0 have two
    // values below the tolerance, so a point on a corner is not reported as lying on an edge.
    if (w[order[0]] < SPLIT_TOLERANCE && w[order[1]] >= SPLIT_TOLERANCE) {
        *edgeIndex = order[0];
        return true;
    }
    return false;
}

void checkArguments(const Tin* tin, const std::shared_ptr<Triangle>& triangle, const std::shared_ptr<Point>& point)
{
    if (!tin || !triangle || !point) {
        throw common::exception::RuntimeException("divideTriangle needs a TIN, a triangle and a point.");
    }
}

} // namespace

Tin TinModifier::clipByPolygon(const Tin& tin, const core::Polygon& polygon)
{
    Tin result;
    if (polygon.empty()) return result;
    // Prepared once because the same polygon is tested against every triangle of the TIN.
    core::GeosPreparedPtr prepared = core::geosPrepare(*polygon.geosGeometry());
    for (const auto& t : tin.allTriangles()) {
        const geos::geom::Geometry* g = t->geosGeometry();
        // A triangle that crosses the outline is dropped whole; one that touches it from inside
        // still counts as contained.
        if (core::geosRun("prepared contains", [&] { return prepared->contains(g); })) result.addTriangle(t);
    }
    return result;
}

void TinModifier::divideTriangleInThree(Tin* from, Tin* to, const std::shared_ptr<Triangle>& triangle,
                                        const std::shared_ptr<Point>& point)
{
    // The caller must hold its own pointer to the triangle, since its corners are read after the
    // TIN has let go of it.
    from->removeTriangle(triangle);
    // The last turn asks for point(3), so this relies on point() wrapping round to the first
    // corner.
    for (int i = 0; i < 3; ++i) to->addTriangle(point, triangle->point(i), triangle->point(i + 1));
}

// Splits the triangles on both sides of the edge, so that the point becomes a corner for each of
// them and no neighbour keeps an undivided edge. An inner edge turns two triangles into four, an
// outer edge one into two.
void TinModifier::divideTriangleOnEdge(Tin* from, Tin* to, const std::shared_ptr<Triangle>& triangle,
                                       const std::shared_ptr<Point>& point, int edgeIndex)
{
    // Removed before the edge look-up, which then finds the neighbours across the edge and not
    // this triangle again.
    from->removeTriangle(triangle);
    const std::shared_ptr<core::Edge> e = triangle->edge(edgeIndex);
    for (const auto& n : from->findTriangleFromEdge(e)) {
        from->removeTriangle(n);
        for (int k = 0; k < 3; ++k) {
            if (n->edge(k) != e) continue;
            // Edge k lies opposite corner k, so this is the neighbour's corner away from the split
            // edge.
            const std::shared_ptr<Point>& q = n->point(k);
            to->addTriangle(point, q, e->point(0));
            to->addTriangle(point, q, e->point(1));
        }
    }
    const std::shared_ptr<Point>& q = triangle->point(edgeIndex);
    to->addTriangle(point, q, e->point(0));
    to->addTriangle(point, q, e->point(1));
}

void TinModifier::divideTriangle(Tin* tin, const std::shared_ptr<Triangle>& triangle,
                                 const std::shared_ptr<Point>& point)
{
    checkArguments(tin, triangle, point);
    int edgeIndex = 0;
    if (splitsOnEdge(*triangle, *point, &edgeIndex)) {
        divideTriangleOnEdge(tin, tin, triangle, point, edgeIndex);
    } else {
        divideTriangleInThree(tin, tin, triangle, point);
    }
}

void TinModifier::divideTriangleAndNeighbors(Tin* tin, const std::shared_ptr<Triangle>& triangle,
                                             const std::shared_ptr<Point>& point)
{
    checkArguments(tin, triangle, point);
    // Every triangle taken out of tin, to be put back when the patch cannot
    // be re-triangulated.
    std::vector<std::shared_ptr<Triangle>> taken;
    // A triangle that was not in the TIN must not be put into it by the restore below.
    if (tin->containsTriangle(triangle)) taken.push_back(triangle);

    Tin patch;
    int edgeIndex = 0;
    if (splitsOnEdge(*triangle, *point, &edgeIndex)) {
        // Noted before the split, which removes these neighbours from the TIN.
        for (const auto& n : tin->findTriangleFromEdge(triangle->edge(edgeIndex))) {
            if (n != triangle) taken.push_back(n);
        }
        divideTriangleOnEdge(tin, &patch, triangle, point, edgeIndex);
    } else {
        divideTriangleInThree(tin, &patch, triangle, point);
    }

    // A copy, because the loop adds to the patch: it must visit the split pieces alone, and the
    // patch must not change under its own iteration.
    const std::vector<std::shared_ptr<Triangle>> split(patch.allTriangles().begin(), patch.allTriangles().end());
    for (const auto& s : split) {
        for (int k = 0; k < 3; ++k) {
            for (const auto& n : tin->findTriangleFromEdge(s->edge(k))) {
                // Once removed, a neighbour that touches two pieces is not found a second time, so
                // it enters taken once.
                tin->removeTriangle(n);
                patch.addTriangle(n);
                taken.push_back(n);
            }
        }
    }

    Tin retriangulated;
    try {
        core::PointSet set = TinToPointSet::convert(patch);
        // Without breaklines the triangulation is free to choose new edges inside the patch.
        set.removeAllBreaklines();
        retriangulated = PointSetToTin::convertCleanPointSet(set, false, false);
    } catch (...) {
        // The new triangles have not reached the TIN yet, so adding the taken ones restores its
        // former set before the error goes on to the caller.
        for (const auto& t : taken) tin->addTriangle(t);
        throw;
    }
    for (const auto& t : retriangulated.allTriangles()) tin->addTriangle(t);
}

Tin TinModifier::leastCoverage(const Tin& bigTin, const Tin& smallTin)
{
    if (!smallTin.isWithinGeometry(bigTin)) {
        throw common::exception::RuntimeException("smallTin is larger than bigTin.");
    }
    const core::Rect rect = smallTin.boundingRect();
    const geos::geom::Geometry* smallOutline = smallTin.geosGeometry();
    Tin result(core::ContainerType::STRtree);
    // The box gives a cheap first choice; the exact outline test below then decides. Triangles
    // that merely touch the outline pass it too.
    for (const auto& t : bigTin.findTrianglesIntersectRect(rect)) {
        const geos::geom::Geometry* g = t->geosGeometry();
        if (core::geosRun("intersects", [&] { return smallOutline->intersects(g); })) result.addTriangle(t);
    }
    return result;
}

} // namespace util
} // namespace tin
