/*
 * Keeps editable lists of 2D points and derives from them, on demand, a cached bounding rectangle
 * and a cached GEOS geometry. PlaneShape owns the points and both caches through m_impl; its edit
 * methods alter the points and then call changed(), which drops the caches. The next
 * geosGeometry() call has Polygon or Polyline build its own kind of GEOS object in buildGeos, and
 * their intersection methods work on that object. A Polygon's flat point list may hold several
 * rings, which polygonRingStarts tells apart before the shell and holes are made.
 */
#include "tin/core/Polygon.h"

#include <iterator>
#include <utility>

#include <geos/geom/Point.h>

#include "common/exception/RuntimeException.h"

namespace tin {
namespace core {

// rect counts only while rectValid is true, and a null geosShape means that none has been built
// since the last change.
struct PlaneShape::Impl {
    std::vector<Point2D> points;
    bool rectValid = false;
    Rect rect;
    std::unique_ptr<geos::geom::Geometry> geosShape;
};

PlaneShape::PlaneShape() : m_impl(new Impl) {}

PlaneShape::PlaneShape(const std::vector<Point2D>& points) : m_impl(new Impl) { m_impl->points = points; }

// Copies the points alone; the copy works out its own rectangle and GEOS object when first asked.
// The source must still own its Impl, so it must not be a moved-from shape.
PlaneShape::PlaneShape(const PlaneShape& other) : Geometry(), m_impl(new Impl)
{
    m_impl->points = other.m_impl->points;
}

// Takes over the whole Impl, caches included. The source is left without one and may then only be
// assigned to or destroyed.
PlaneShape::PlaneShape(PlaneShape&& other) noexcept : Geometry(), m_impl(std::move(other.m_impl)) {}

PlaneShape& PlaneShape::operator=(const PlaneShape& other)
{
    if (this == &other) return *this;
    // A moved-from target has no Impl and needs a new one before it can take points.
    if (!m_impl) m_impl.reset(new Impl);
    m_impl->points = other.m_impl->points;
    changed();
    return *this;
}

PlaneShape& PlaneShape::operator=(PlaneShape&& other) noexcept
{
    // No changed() is needed, since the caches arrive together with the points they were built
    // from.
    if (this != &other) m_impl = std::move(other.m_impl);
    return *this;
}

PlaneShape::~PlaneShape() = default;

// Has to follow each edit of the points, or boundingRect() and geosGeometry() would go on
// answering for the old ones. It destroys the GEOS object, so a pointer obtained from
// geosGeometry() must not be used after an edit.
void PlaneShape::changed()
{
    m_impl->rectValid = false;
    m_impl->geosShape.reset();
}

void PlaneShape::addPoint(const Point2D& p)
{
    m_impl->points.push_back(p);
    changed();
}

// index is not checked: it must lie between 0 and pointsCount(), and pointsCount() itself appends.
void PlaneShape::insertPoint(int index, const Point2D& p)
{
    m_impl->points.insert(m_impl->points.begin() + index, p);
    changed();
}

void PlaneShape::setPoint(int index, const Point2D& p)
{
    m_impl->points[static_cast<std::size_t>(index)] = p;
    changed();
}

// Needs at least one point; on an empty shape the index passed on would be -1. The same holds for
// removeLastPoint().
void PlaneShape::setLastPoint(const Point2D& p) { setPoint(pointsCount() - 1, p); }

void PlaneShape::removePoint(int index)
{
    m_impl->points.erase(m_impl->points.begin() + index);
    changed();
}

// Compares coordinates exactly, without a tolerance, and removes the first match only: taking A
// out of A B C A leaves B C A. Without a match the points stay as they are and the call throws.
void PlaneShape::removePoint(const Point2D& p)
{
    for (auto it = m_impl->points.begin(); it != m_impl->points.end(); ++it) {
        if (it->x() == p.x() && it->y() == p.y()) {
            m_impl->points.erase(it);
            changed();
            return;
        }
    }
    throw common::exception::RuntimeException("The point to remove not found.");
}

void PlaneShape::removeLastPoint() { removePoint(pointsCount() - 1); }

void PlaneShape::clear()
{
    m_impl->points.clear();
    changed();
}

const std::vector<Point2D>& PlaneShape::points() const { return m_impl->points; }

int PlaneShape::pointsCount() const { return static_cast<int>(m_impl->points.size()); }

bool PlaneShape::empty() const { return m_impl->points.empty(); }

Rect PlaneShape::boundingRect() const
{
    if (!m_impl->rectValid) {
        // rectValid only says that the cache is current. For a shape without points the Rect
        // stored here is itself an invalid one.
        m_impl->rect = Rect(m_impl->points);
        m_impl->rectValid = true;
    }
    return m_impl->rect;
}

// The shape keeps ownership of the result, which lasts until the next edit, assignment or
// destruction.
const geos::geom::Geometry* PlaneShape::geosGeometry() const
{
    if (!m_impl->geosShape) m_impl->geosShape = buildGeos(m_impl->points);
    return m_impl->geosShape.get();
}

// ---------------------------------------------------------------- Polygon

Polygon::Polygon() = default;
Polygon::Polygon(const std::vector<Point2D>& points) : PlaneShape(points) {}
Polygon::Polygon(const std::initializer_list<Point2D>& points) : PlaneShape(std::vector<Point2D>(points)) {}
Polygon::Polygon(const Polygon& other) = default;
Polygon::Polygon(Polygon&& other) noexcept = default;
Polygon& Polygon::operator=(const Polygon& other) = default;
Polygon& Polygon::operator=(Polygon&& other) noexcept = default;
Polygon::~Polygon() = default;

const geos::geom::Polygon* Polygon::geosPolygon() const
{
    // The unchecked cast holds because buildGeos returns a polygon on both of its paths, empty or
    // not.
    return static_cast<const geos::geom::Polygon*>(geosGeometry());
}

// Finds the index at which each ring begins. A ring ends where its first point comes up again, and
// the next point opens another. For A B C A D E F, index 3 repeats A, so the result is {0, 4}. The
// final point is not tested, as no ring could follow it.
std::vector<int> polygonRingStarts(const std::vector<Point2D>& points)
{
    std::vector<int> starts{0};
    const int n = static_cast<int>(points.size());
    int start = 0;
    for (int i = 1; i + 1 < n; ++i) {
        const Point2D& p = points[static_cast<std::size_t>(i)];
        const Point2D& first = points[static_cast<std::size_t>(start)];
        // A ring needs three points before its closing one; an earlier repeat of the first point
        // is taken as an ordinary vertex.
        if (i - start >= 3 && p.x() == first.x() && p.y() == first.y()) {
            start = i + 1;
            starts.push_back(start);
            // Together with the loop's own step this goes on at start + 1, so a ring's first point
            // is not compared with itself.
            ++i;
        }
    }
    // Fewer than three points after the last closing vertex cannot form a ring, so the whole list
    // is then treated as one: A B C A D E gives {0}.
    if (n - starts.back() < 3) return {0};
    return starts;
}

std::unique_ptr<geos::geom::Geometry> Polygon::buildGeos(const std::vector<Point2D>& points) const
{
    const geos::geom::GeometryFactory* factory = defaultGeometryFactory();
    if (points.empty()) {
        return geosRun("create polygon", [&] { return factory->createPolygon(); });
    }
    // Each ring but the last ends with its closing vertex; the last one is
    // closed here.
    std::vector<int> starts = polygonRingStarts(points);
    // The end of the list serves as a sentinel, so that ring r always spans starts[r] to starts[r
    // + 1].
    starts.push_back(static_cast<int>(points.size()));
    std::vector<std::unique_ptr<geos::geom::LinearRing>> rings;
    for (std::size_t r = 0; r + 1 < starts.size(); ++r) {
        const std::size_t from = static_cast<std::size_t>(starts[r]), to = static_cast<std::size_t>(starts[r + 1]);
        const bool last = r + 2 == starts.size();
        // With starts {0, 4, 7}, the first ring copies its 4 points as they are, while the last
        // has 3 points and gets a fourth place for the repeated first one.
        std::unique_ptr<geos::geom::CoordinateSequence> seq = geosCoordSeq(to - from + (last ? 1 : 0));
        for (std::size_t i = from; i < to; ++i)
            seq->setAt(geos::geom::Coordinate(points[i].x(), points[i].y()), i - from);
        if (last) seq->setAt(geos::geom::Coordinate(points[from].x(), points[from].y()), to - from);
        rings.push_back(geosRun("create linear ring", [&] { return factory->createLinearRing(std::move(seq)); }));
    }
    // The first ring in the list is the outer boundary, and those after it are holes.
    std::unique_ptr<geos::geom::LinearRing> shell = std::move(rings.front());
    std::vector<std::unique_ptr<geos::geom::LinearRing>> holes(std::make_move_iterator(rings.begin() + 1),
                                                               std::make_move_iterator(rings.end()));
    std::unique_ptr<geos::geom::Polygon> polygon =
        geosRun("create polygon", [&] { return factory->createPolygon(std::move(shell), std::move(holes)); });
    // Normalizing puts the rings into GEOS's canonical order, so vertices of the GEOS polygon need
    // not match the indices of points().
    geosRun("normalize", [&] { polygon->normalize(); });
    return polygon;
}

// Returns the parts of the intersection that are lines; points and areas are skipped. The edges
// are created with new and neither kept nor deleted here.
std::vector<Edge2D*> Polygon::intersectionEdges(const geos::geom::Geometry* other) const
{
    const geos::geom::Polygon* self = geosPolygon();
    std::unique_ptr<geos::geom::Geometry> r = geosRun("intersection", [&] { return self->intersection(other); });
    std::vector<Edge2D*> edges;
    const std::size_t count = r->getNumGeometries();
    for (std::size_t i = 0; i < count; ++i) {
        const auto* c = dynamic_cast<const geos::geom::LineString*>(r->getGeometryN(i));
        if (!c) continue;
        const geos::geom::CoordinateSequence* seq = c->getCoordinatesRO();
        if (seq->getSize() < 2) continue;
        const geos::geom::Coordinate& a = seq->getAt(0);
        const geos::geom::Coordinate& b = seq->getAt(1);
        edges.push_back(new Edge2D(std::make_shared<Point2D>(a.x, a.y), std::make_shared<Point2D>(b.x, b.y)));
    }
    return edges;
}

// ---------------------------------------------------------------- Polyline

Polyline::Polyline() = default;
Polyline::Polyline(const std::vector<Point2D>& points) : PlaneShape(points) {}
Polyline::Polyline(const std::initializer_list<Point2D>& points) : PlaneShape(std::vector<Point2D>(points)) {}
Polyline::Polyline(const Polyline& other) = default;
Polyline::Polyline(Polyline&& other) noexcept = default;
Polyline& Polyline::operator=(const Polyline& other) = default;
Polyline& Polyline::operator=(Polyline&& other) noexcept = default;
Polyline::~Polyline() = default;

const geos::geom::LineString* Polyline::geosLineString() const
{
    return static_cast<const geos::geom::LineString*>(geosGeometry());
}

// GEOS accepts a line string of no points or of at least two, so a single point is refused when
// the line string is created.
std::unique_ptr<geos::geom::Geometry> Polyline::buildGeos(const std::vector<Point2D>& points) const
{
    const geos::geom::GeometryFactory* factory = defaultGeometryFactory();
    if (points.empty()) {
        return geosRun("create line string", [&] { return factory->createLineString(); });
    }
    std::unique_ptr<geos::geom::CoordinateSequence> seq = geosCoordSeq(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        seq->setAt(geos::geom::Coordinate(points[i].x(), points[i].y()), i);
    }
    return geosRun("create line string", [&] { return factory->createLineString(std::move(seq)); });
}

// Collects isolated crossing points only. Where the two geometries share a stretch, GEOS returns a
// line string, which the cast filters out.
std::vector<Point2D> Polyline::intersectionPoints(const geos::geom::Geometry* other) const
{
    const geos::geom::LineString* self = geosLineString();
    std::unique_ptr<geos::geom::Geometry> r = geosRun("intersection", [&] { return self->intersection(other); });
    std::vector<Point2D> result;
    const std::size_t count = r->getNumGeometries();
    for (std::size_t i = 0; i < count; ++i) {
        const auto* c = dynamic_cast<const geos::geom::Point*>(r->getGeometryN(i));
        // An intersection without any result can come back as an empty geometry, which has no
        // coordinates to read.
        if (!c || c->isEmpty()) continue;
        result.push_back(Point2D(*c));
    }
    return result;
}

} // namespace core
} // namespace tin
