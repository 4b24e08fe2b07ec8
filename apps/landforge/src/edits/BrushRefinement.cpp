/*
 * Cuts triangles into smaller ones for the brush and builds the polygons that a brush stroke
 * covers. Edges longer than or equal to a threshold s are cut into pieces of at most h, and the
 * number of cut edges decides how a triangle is filled. A second family of functions fills
 * triangles around a centre point, leaving the edges that were not passed in whole. Points made
 * here go through the point factory, and list ends are matched by pointer, so callers must pass
 * the same point objects and not merely equal coordinates. While a NewPointCollector lives, a
 * file-wide pointer directs newly made points into its set.
 */
#include "edits/BrushRefinement.h"

#include "common/exception/RuntimeException.h"
#include "tin/core/PointFactory.h"

#include <cmath>
#include <unordered_set>

using common::exception::RuntimeException;
using tin::core::Point;
using tin::core::Tin;
using PointPtr = std::shared_ptr<Point>;

namespace landforge {

namespace {

// Null except while a NewPointCollector lives; the set belongs to the collector's creator.
std::unordered_set<const Point*>* g_newPoints = nullptr;

// The factory's point; a point that the factory had to make is noted in the
// collector of the running refinement.
PointPtr factoryPoint(const Point& p)
{
    tin::core::PointFactory& factory = tin::core::PointFactory::instance();
    // A grown count is the sign that the factory made a new point. A point it already had is not
    // noted, as others may be using it.
    const std::size_t before = factory.registeredCount();
    PointPtr q = factory.factory(p, false);
    if (g_newPoints && factory.registeredCount() != before) {
        g_newPoints->insert(q.get());
    }
    return q;
}

void addAll(Tin* target, const Tin& source)
{
    for (const auto& t : source.allTriangles()) {
        target->addTriangle(t);
    }
}

// Pieces of an edge of plan length len.
double pieces(double len, double s, double h)
{
    // An edge exactly s long is cut, a shorter one is not. With s = 4 and h = 2, length 3.9 gives
    // 1 piece, length 4 gives 2 and length 9 gives ceil(4.5) = 5. The count stays a double so that
    // refinedTriangleBound can add up huge values without integer overflow.
    if (s <= 0 || h <= 0 || s > len) {
        return 1;
    }
    return std::ceil(len / h);
}

} // namespace

// The ends are the caller's own objects, which lets neighbouring lists be matched by pointer. The
// count is cast to int, so takeOutAndRefine checks refinedTriangleBound before it refines.
PointList splitSegment(const PointPtr& p1, const PointPtr& p2, double s, double h)
{
    const double len = tin::core::distance(*p1, *p2);
    const double n = pieces(len, s, h);
    PointList list{p1};
    const int count = static_cast<int>(n);
    for (int i = 1; i < count; ++i) {
        list.push_back(factoryPoint(tin::core::innerPoint(static_cast<double>(i) / count, *p1, *p2)));
    }
    list.push_back(p2);
    return list;
}

// A list of n points gives n - 1 triangles; fewer than two points give an empty TIN.
Tin fanTriangles(const PointPtr& apex, const PointList& list)
{
    Tin tin;
    for (std::size_t i = 1; i < list.size(); ++i) {
        tin.addTriangle(apex, list[i - 1], list[i]);
    }
    return tin;
}

// Walks both lists away from their shared end and zips them together with m + n - 3 triangles.
// Each list needs at least two points. The line between the two far ends becomes one whole edge,
// which is why refineTriangle calls this when the third edge is not cut.
Tin subdivideTriangle2(const PointList& l1, const PointList& l2)
{
    const long m = static_cast<long>(l1.size());
    const long n = static_cast<long>(l2.size());
    long a = 0, b = 0, d1 = 1, d2 = 1;
    // Both lists already start at the shared point, so the default indices and directions hold.
    // The other branches start at the back and step by -1 where needed.
    if (l1.front() == l2.front()) {
    } else if (l1.front() == l2.back()) {
        b = n - 1;
        d2 = -1;
    } else if (l1.back() == l2.front()) {
        a = m - 1;
        d1 = -1;
    } else if (l1.back() == l2.back()) {
        a = m - 1;
        b = n - 1;
        d1 = d2 = -1;
    } else {
        throw RuntimeException("Fatal error in subdivideTriangle2.");
    }
    Tin tin;
    tin.addTriangle(l1[a], l1[a + d1], l2[b + d2]);
    a += d1;
    b += d2;
    // i and j count the points used so far in each list; the first triangle has used two of each.
    long i = 2, j = 2;
    while (!(i >= m && j >= n)) {
        // Compares i / m with j / n without division and advances the list that lags behind. For m
        // = 3 and n = 5 the steps are l2, l2, l1, l2. A finished list is never advanced again:
        // with i == m and j < n, i * n exceeds j * m, and the reverse holds when l2 is finished.
        if (i * n < j * m) {
            tin.addTriangle(l1[a], l2[b], l1[a + d1]);
            a += d1;
            ++i;
        } else {
            tin.addTriangle(l1[a], l2[b], l2[b + d2]);
            b += d2;
            ++j;
        }
    }
    return tin;
}

// Sends a ray from the corner opposite the longest edge to each point on that edge, cuts the rays
// by the same s and h, and fills the strip between neighbouring rays. The first and last rays run
// along the other two edges, so they get as many pieces as those edges have.
Tin subdivideTriangle3(const PointList& e1, const PointList& e2, const PointList& e3, double s, double h)
{
    auto len2 = [](const PointList& l) { return tin::core::distanceSqr(*l.front(), *l.back()); };
    const PointList* lists[3] = {&e1, &e2, &e3};
    int m = len2(e1) > len2(e2) ? 0 : 1;
    const int longest = len2(e3) > len2(*lists[m]) ? 2 : m;
    const PointList& l = *lists[longest];
    const PointList& a = *lists[(longest + 1) % 3];
    const PointList& b = *lists[(longest + 2) % 3];
    PointPtr q;
    if (a.front() == b.front() || a.front() == b.back()) {
        q = a.front();
    } else if (a.back() == b.front() || a.back() == b.back()) {
        q = a.back();
    } else {
        throw RuntimeException("Fatal error in subdivideTriangle3.");
    }
    Tin tin;
    PointList previous = splitSegment(q, l[0], s, h);
    for (std::size_t k = 1; k < l.size(); ++k) {
        PointList ray = splitSegment(q, l[k], s, h);
        addAll(&tin, subdivideTriangle2(previous, ray));
        // Each ray serves two strips as the same list, so the strips meet in the same points.
        previous = std::move(ray);
    }
    return tin;
}

// Each edge is cut by its own length alone, so two triangles that share an edge cut it into the
// same number of pieces. The list e1 lies opposite p1, e2 opposite p2 and e3 opposite p3, which
// gives the apex of each fan.
Tin refineTriangle(const std::shared_ptr<tin::core::Triangle>& t, double s, double h)
{
    const PointPtr& p1 = t->point1();
    const PointPtr& p2 = t->point2();
    const PointPtr& p3 = t->point3();
    const PointList e1 = splitSegment(p2, p3, s, h);
    const PointList e2 = splitSegment(p3, p1, s, h);
    const PointList e3 = splitSegment(p1, p2, s, h);
    const bool s1 = e1.size() > 2, s2 = e2.size() > 2, s3 = e3.size() > 2;
    if (s1 && s2 && s3) {
        return subdivideTriangle3(e1, e2, e3, s, h);
    }
    if (s1 && s2) {
        return subdivideTriangle2(e1, e2);
    }
    if (s2 && s3) {
        return subdivideTriangle2(e2, e3);
    }
    if (s3 && s1) {
        return subdivideTriangle2(e3, e1);
    }
    if (s1) {
        return fanTriangles(p1, e1);
    }
    if (s2) {
        return fanTriangles(p2, e2);
    }
    if (s3) {
        return fanTriangles(p3, e3);
    }
    // Nothing was cut, so the result holds the very same triangle object.
    Tin tin;
    tin.addTriangle(t);
    return tin;
}

// Collectors do not nest: a second one replaces the first, and destroying either leaves no set
// active.
NewPointCollector::NewPointCollector(std::unordered_set<const Point*>* points) { g_newPoints = points; }

NewPointCollector::~NewPointCollector() { g_newPoints = nullptr; }

Tin refineTriangles(const std::vector<std::shared_ptr<tin::core::Triangle>>& list, double s, double h)
{
    Tin tin;
    for (const auto& t : list) {
        addAll(&tin, refineTriangle(t, s, h));
    }
    return tin;
}

double refinedTriangleBound(const std::vector<std::shared_ptr<tin::core::Triangle>>& list, double s, double h)
{
    double total = 0;
    for (const auto& t : list) {
        double most = 1;
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            const double n = pieces(tin::core::distance(*t->point(i), *t->point(i + 1)), s, h);
            most = std::max(most, n);
            sum += n;
        }
        // With three cut edges there are at most `most` strips of at most 2 * most - 1 triangles
        // each, which 2 * most * most covers. Pieces 5, 5, 5 count as max(15, 50) = 50, while at
        // most 45 can arise. The sum covers the cases with fewer cuts.
        total += std::max(sum, most * most * 2);
    }
    return total;
}

PointPtr centroidPoint(const PointPtr& p1, const PointPtr& p2, const PointPtr& p3)
{
    return factoryPoint(Point((p1->x() + p2->x() + p3->x()) / 3, (p1->y() + p2->y() + p3->y()) / 3,
                              (p1->elevation() + p2->elevation() + p3->elevation()) / 3));
}

// The edge e is cut and fanned from the centroid; the two edges at o stay whole, so the triangles
// beyond them still fit. With n pieces on e this gives n + 2 triangles.
Tin subdividePeripheryTriangle1(const tin::core::Edge& e, const PointPtr& o, double s, double h)
{
    const PointPtr c = centroidPoint(e.point1(), e.point2(), o);
    Tin tin;
    tin.addTriangle(c, o, e.point1());
    tin.addTriangle(c, o, e.point2());
    addAll(&tin, fanTriangles(c, splitSegment(e.point1(), e.point2(), s, h)));
    return tin;
}

Tin subdividePeripheryTriangle2(const tin::core::Edge& e, const tin::core::Edge& f, double s, double h)
{
    // v is the corner shared by both cut edges; a and b are their far ends, and the edge between
    // them stays whole.
    PointPtr v, a, b;
    if (e.point1() == f.point1()) {
        v = e.point1(), a = e.point2(), b = f.point2();
    } else if (e.point1() == f.point2()) {
        v = e.point1(), a = e.point2(), b = f.point1();
    } else if (e.point2() == f.point1()) {
        v = e.point2(), a = e.point1(), b = f.point2();
    } else if (e.point2() == f.point2()) {
        v = e.point2(), a = e.point1(), b = f.point1();
    } else {
        throw RuntimeException("Fatal error in subdividePeripheryTriangle2.");
    }
    const PointPtr c = centroidPoint(v, a, b);
    Tin tin;
    tin.addTriangle(c, a, b);
    addAll(&tin, fanTriangles(c, splitSegment(e.point1(), e.point2(), s, h)));
    addAll(&tin, fanTriangles(c, splitSegment(f.point1(), f.point2(), s, h)));
    return tin;
}

Tin subdividePeripheryTriangle3(const tin::core::Edge& e1, const tin::core::Edge& e2, const tin::core::Edge& e3,
                                double s, double h)
{
    const tin::core::Edge* edges[3] = {&e1, &e2, &e3};
    // The mean of the three edge midpoints equals the centroid, as each corner enters twice with
    // half weight. For corner x values 0, 6 and 3 the midpoints 3, 4.5 and 1.5 also average 3.
    double x = 0, y = 0, z = 0;
    for (const tin::core::Edge* e : edges) {
        x += (e->point1()->x() + e->point2()->x()) / 2;
        y += (e->point1()->y() + e->point2()->y()) / 2;
        z += (e->point1()->elevation() + e->point2()->elevation()) / 2;
    }
    const PointPtr c = factoryPoint(Point(x / 3, y / 3, z / 3));
    Tin tin;
    for (const tin::core::Edge* e : edges) {
        addAll(&tin, fanTriangles(c, splitSegment(e->point1(), e->point2(), s, h)));
    }
    return tin;
}

// For size 4 at (10, 10) the corners are (8, 8), (12, 8), (12, 12) and (8, 12), counterclockwise.
tin::core::Polygon brushSquarePolygon(const Point& p, double size)
{
    const double h = size / 2;
    tin::core::Polygon polygon;
    for (const auto& o : {std::make_pair(-h, -h), std::make_pair(h, -h), std::make_pair(h, h), std::make_pair(-h, h)}) {
        polygon.addPoint(tin::core::Point2D(p.x() + o.first, p.y() + o.second, -1));
    }
    return polygon;
}

tin::core::Polygon sweptBrushPolygon(const Point& previous, const Point& current, double size)
{
    const double h = size / 2;
    const double dx = current.x() - previous.x();
    const double dy = current.y() - previous.y();
    tin::core::Polygon polygon;
    if (dx == 0 && dy == 0) {
        return polygon;
    }
    using Offset = std::pair<double, double>;
    const Offset bl{-h, -h}, br{h, -h}, tr{h, h}, tl{-h, h};
    // The corners on the trailing side of the move: three for a diagonal move, two for one along
    // an axis. They are taken at previous, then in reverse order at current, which closes the ring
    // along the near sides of the current square. From (0, 0) to (3, 0) with size 2 the ring is
    // (-1, -1), (-1, 1), (2, 1), (2, -1). The winding depends on the direction of the move.
    std::vector<Offset> corners;
    if (dx > 0) {
        corners = dy > 0   ? std::vector<Offset>{tl, bl, br}
                  : dy < 0 ? std::vector<Offset>{bl, tl, tr}
                           : std::vector<Offset>{bl, tl};
    } else if (dx < 0) {
        corners = dy > 0   ? std::vector<Offset>{tr, br, bl}
                  : dy < 0 ? std::vector<Offset>{br, tr, tl}
                           : std::vector<Offset>{br, tr};
    } else {
        corners = dy > 0 ? std::vector<Offset>{bl, br} : std::vector<Offset>{tl, tr};
    }
    for (const Offset& c : corners) {
        polygon.addPoint(tin::core::Point2D(previous.x() + c.first, previous.y() + c.second, -1));
    }
    for (auto it = corners.rbegin(); it != corners.rend(); ++it) {
        polygon.addPoint(tin::core::Point2D(current.x() + it->first, current.y() + it->second, -1));
    }
    return polygon;
}

} // namespace landforge
