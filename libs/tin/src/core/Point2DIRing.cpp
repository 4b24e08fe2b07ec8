/*
 * Holds closed rings of shared points and trees of such rings, and turns both into GEOS shapes. A
 * ring is brought into a normal form when it is built, so that rings over the same point objects
 * can be compared entry by entry. Its rectangle, sorted pointer list and GEOS ring are made at
 * first use and kept in Impl. A tree node pairs an outer ring with child trees, and geosPolygon
 * cuts its direct children out as holes.
 */
#include "tin/core/Point2DIRing.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <geos/geom/MultiPolygon.h>
#include <geos/util/IllegalArgumentException.h>

#include "common/exception/RuntimeException.h"

namespace tin {
namespace core {

namespace {

// y first, x at equal y.
bool lowerThan(const Point2DI& a, const Point2DI& b) { return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x()); }

// Gives a closed ring a fixed start, the lowest point, and a fixed direction, in which the lower
// neighbour of the start comes second. The input must already be closed: its last entry is dropped
// without a look and the new start is repeated at the end.
template <class P>
std::vector<std::shared_ptr<P>> normalizedRing(const std::vector<std::shared_ptr<P>>& input)
{
    // Three entries, such as A, B, A, leave two open points, so ring[1] below exists.
    if (input.size() < 3) {
        throw common::exception::RuntimeException("A ring needs at least three entries.");
    }
    std::vector<std::shared_ptr<P>> open(input.begin(), input.end() - 1);
    const std::size_t m = open.size();
    std::size_t k = 0;
    for (std::size_t i = 1; i < m; ++i) {
        // The strict comparison keeps the first of several points at the same lowest position.
        if (lowerThan(*open[i], *open[k])) k = i;
    }
    std::vector<std::shared_ptr<P>> ring;
    ring.reserve(m + 1);
    for (std::size_t i = 0; i < m; ++i) ring.push_back(open[(i + k) % m]);
    // Keep the order when the predecessor of the start is the greater neighbour.
    if (!lowerThan(*ring[1], *ring[m - 1])) {
        // Reversing sends the start to the back, and the rotation brings it to the front again.
        // From A(0, 0), C(0, 1), B(1, 0) the reversal makes B, C, A and the rotation A, B, C.
        std::reverse(ring.begin(), ring.end());
        std::rotate(ring.begin(), ring.end() - 1, ring.end());
    }
    ring.push_back(ring.front());
    return ring;
}

// Copies the positions because Rect is built from plain values. The template serves vectors of
// Point2DI and of Point alike.
template <class P>
Rect boxOf(const std::vector<std::shared_ptr<P>>& points)
{
    std::vector<Point2D> values;
    values.reserve(points.size());
    for (const auto& p : points) values.emplace_back(p->x(), p->y());
    return Rect(values);
}

} // namespace

// The entries are set once, when a ring is built or assigned, and the other members derive from
// them. Assignment swaps in a new Impl, which discards the derived values together with the old
// entries.
struct Point2DIRing::Impl {
    std::vector<std::shared_ptr<Point2DI>> entries;
    bool rectValid = false;
    Rect rect;
    // Bare pointers for searching; the entries keep the points alive.
    std::vector<Point2DI*> sortedPoints;
    std::unique_ptr<geos::geom::LinearRing> geosRing;
};

Point2DIRing::Point2DIRing() : m_impl(new Impl) {}

Point2DIRing::Point2DIRing(const std::vector<std::shared_ptr<Point2DI>>& points) : m_impl(new Impl)
{
    m_impl->entries = normalizedRing(points);
}

Point2DIRing::Point2DIRing(const std::initializer_list<std::shared_ptr<Point2DI>>& points)
    : Point2DIRing(std::vector<std::shared_ptr<Point2DI>>(points))
{}

// Shares the point objects but not the derived values, which the copy works out for itself.
Point2DIRing::Point2DIRing(const Point2DIRing& other) : Point2DIRing(other.m_impl->entries) {}

// The source is left without an Impl, so it may only be destroyed or assigned to afterwards.
Point2DIRing::Point2DIRing(Point2DIRing&& other) noexcept : Geometry(), m_impl(std::move(other.m_impl)) {}

Point2DIRing& Point2DIRing::operator=(const Point2DIRing& other)
{
    if (this != &other) {
        // Built aside first, so that an exception from normalizedRing leaves this ring as it was.
        std::unique_ptr<Impl> fresh(new Impl);
        fresh->entries = normalizedRing(other.m_impl->entries);
        m_impl = std::move(fresh);
    }
    return *this;
}

Point2DIRing::~Point2DIRing() = default;

const std::vector<std::shared_ptr<Point2DI>>& Point2DIRing::points() const { return m_impl->entries; }

// The closing entry repeats the first, so A, B, C, A counts three segments.
int Point2DIRing::segmentCount() const { return static_cast<int>(m_impl->entries.size()) - 1; }

// Goes by identity: another point object at the same position is not found. The first call sorts
// the pointers, and later ones take a binary search.
bool Point2DIRing::contains(Point2DI* p) const
{
    if (m_impl->sortedPoints.empty()) {
        for (const auto& e : m_impl->entries) m_impl->sortedPoints.push_back(e.get());
        std::sort(m_impl->sortedPoints.begin(), m_impl->sortedPoints.end(), std::less<Point2DI*>());
    }
    return std::binary_search(m_impl->sortedPoints.begin(), m_impl->sortedPoints.end(), p, std::less<Point2DI*>());
}

bool Point2DIRing::containsEdge(const Edge2D& e) const
{
    // Besides sparing the walk, this guarantees that the search below finds point1, and it turns
    // an empty ring away before entries[1] is read.
    if (!contains(e.point1().get()) || !contains(e.point2().get())) return false;
    const auto& entries = m_impl->entries;
    const std::size_t n = entries.size();
    std::size_t j = 0;
    while (j < n && entries[j] != e.point1()) ++j;
    // The closing entry equals entry 0, so a search that stops later has a neighbour on both
    // sides. The edge may run in either direction.
    if (j > 0) return entries[j - 1] == e.point2() || (j + 1 < n && entries[j + 1] == e.point2());
    // The start's predecessor is the entry before the closing one. In A, B, C, A the neighbours of
    // A are B at index 1 and C at index n - 2.
    return entries[1] == e.point2() || entries[n - 2] == e.point2();
}

Rect Point2DIRing::boundingRect() const
{
    // Worked out once, so the result reflects the positions at the first call.
    if (!m_impl->rectValid) {
        m_impl->rect = boxOf(m_impl->entries);
        m_impl->rectValid = true;
    }
    return m_impl->rect;
}

// The ring object owns the result, and callers that need to hand it on must clone it.
const geos::geom::LinearRing* Point2DIRing::geosLinearRing() const
{
    if (!m_impl->geosRing) {
        const auto& entries = m_impl->entries;
        std::unique_ptr<geos::geom::CoordinateSequence> seq = geosCoordSeq(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            seq->setAt(geos::geom::Coordinate(entries[i]->x(), entries[i]->y()), i);
        }
        std::unique_ptr<geos::geom::LinearRing> ring =
            geosRun("create linear ring", [&] { return defaultGeometryFactory()->createLinearRing(std::move(seq)); });
        // GEOS picks its own start and direction here, so the coordinates need not follow the
        // order of the entries.
        geosRun("normalize", [&] { ring->normalize(); });
        m_impl->geosRing = std::move(ring);
    }
    return m_impl->geosRing.get();
}

const geos::geom::Geometry* Point2DIRing::geosGeometry() const { return geosLinearRing(); }

Polygon Point2DIRing::toPolygon() const
{
    std::vector<Point2D> values;
    values.reserve(m_impl->entries.size());
    for (const auto& e : m_impl->entries) values.emplace_back(e->x(), e->y());
    return Polygon(values);
}

// Compares point objects, not positions. The normal form makes A, B, C, A and B, C, A, B equal
// when their positions differ, while a ring of other objects at the same places is not the same.
bool isSameRing(const Point2DIRing& a, const Point2DIRing& b) { return a.points() == b.points(); }

// ---------------------------------------------------------------- ring tree

struct Point2DIRingTree::Impl {
    std::shared_ptr<Point2DIRing> ring;
    std::vector<std::shared_ptr<Point2DIRingTree>> children;
    std::unique_ptr<geos::geom::Polygon> geosShape;
};

Point2DIRingTree::Point2DIRingTree(const std::shared_ptr<Point2DIRing>& ring) : m_impl(new Impl{ring, {}, nullptr}) {}

Point2DIRingTree::Point2DIRingTree(const std::shared_ptr<Point2DIRing>& ring,
                                   const std::vector<std::shared_ptr<Point2DIRingTree>>& children)
    : m_impl(new Impl{ring, children, nullptr})
{}

// Copies the list of children but not the child trees, so a change inside a child shows in both.
// The GEOS polygon has a single owner and is left for the copy to build.
Point2DIRingTree::Point2DIRingTree(const Point2DIRingTree& other)
    : Geometry(), m_impl(new Impl{other.m_impl->ring, other.m_impl->children, nullptr})
{}

Point2DIRingTree& Point2DIRingTree::operator=(const Point2DIRingTree& other)
{
    if (this != &other) {
        m_impl.reset(new Impl{other.m_impl->ring, other.m_impl->children, nullptr});
    }
    return *this;
}

Point2DIRingTree::~Point2DIRingTree() = default;

std::shared_ptr<Point2DIRing> Point2DIRingTree::ring() const { return m_impl->ring; }

const std::vector<std::shared_ptr<Point2DIRingTree>>& Point2DIRingTree::childRings() const { return m_impl->children; }

void Point2DIRingTree::addChildRing(const std::shared_ptr<Point2DIRingTree>& child)
{
    m_impl->children.push_back(child);
}

void Point2DIRingTree::clearChildRings() { m_impl->children.clear(); }

// Descendants come before their parent: with children B and D, and C below B, the result is C, B,
// D. The node itself is not listed.
std::vector<std::shared_ptr<Point2DIRingTree>> Point2DIRingTree::descendantRings() const
{
    std::vector<std::shared_ptr<Point2DIRingTree>> result;
    for (const auto& child : m_impl->children) {
        std::vector<std::shared_ptr<Point2DIRingTree>> below = child->descendantRings();
        result.insert(result.end(), below.begin(), below.end());
        result.push_back(child);
    }
    return result;
}

// Takes the shared pointer because the tree itself goes into the result, as its last entry.
std::vector<std::shared_ptr<Point2DIRingTree>>
Point2DIRingTree::allMemberRings(const std::shared_ptr<Point2DIRingTree>& tree)
{
    std::vector<std::shared_ptr<Point2DIRingTree>> result = tree->descendantRings();
    result.push_back(tree);
    return result;
}

Rect Point2DIRingTree::boundingRect() const { return m_impl->ring->boundingRect(); }

const geos::geom::Polygon* Point2DIRingTree::geosPolygon() const
{
    if (m_impl->geosShape) return m_impl->geosShape.get();
    const geos::geom::GeometryFactory* factory = defaultGeometryFactory();
    // The factory takes ownership of the shell, so it gets a clone and the ring keeps its own.
    std::unique_ptr<geos::geom::LinearRing> shell = m_impl->ring->geosLinearRing()->clone();
    std::vector<std::unique_ptr<geos::geom::LinearRing>> holes;
    if (!m_impl->children.empty()) {
        std::vector<std::unique_ptr<geos::geom::Polygon>> owned;
        // Direct children alone become holes; deeper levels play no part in this polygon.
        for (const auto& child : m_impl->children) {
            Polygon polygon = child->ring()->toPolygon();
            owned.push_back(polygon.geosPolygon()->clone());
        }
        std::unique_ptr<geos::geom::MultiPolygon> collection =
            geosRun("create collection", [&] { return factory->createMultiPolygon(std::move(owned)); });
        // Children that overlap or share an edge would make an invalid polygon as separate holes.
        // The union merges them, so two squares side by side become one hole.
        std::unique_ptr<geos::geom::Geometry> u = geosRun("union", [&] { return collection->Union(); });
        const std::size_t count = u->getNumGeometries();
        for (std::size_t i = 0; i < count; ++i) {
            const auto* component = dynamic_cast<const geos::geom::Polygon*>(u->getGeometryN(i));
            if (!component) {
                // throwGeosError does not return, so component is not null below.
                throwGeosError("exterior ring", geos::util::IllegalArgumentException("Argument is not a Polygon"));
            }
            // A hole of its own would not make one closed ring.
            if (component->getNumInteriorRing() > 0) {
                throw common::exception::RuntimeException("Union of child rings has holes and cannot be a hole ring.");
            }
            // Cloned because the exterior ring belongs to the union, which ends with this block.
            holes.push_back(component->getExteriorRing()->clone());
        }
    }
    std::unique_ptr<geos::geom::Polygon> result =
        geosRun("create polygon", [&] { return factory->createPolygon(std::move(shell), std::move(holes)); });
    geosRun("normalize", [&] { result->normalize(); });
    m_impl->geosShape = std::move(result);
    return m_impl->geosShape.get();
}

const geos::geom::Geometry* Point2DIRingTree::geosGeometry() const { return geosPolygon(); }

// ---------------------------------------------------------------- free functions

Point3D unitVector3D(const Point3DI& v)
{
    // A zero vector gives f = 0 and a result of NaN, so callers must pass a vector with length.
    double f = std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
    return Point3D(v.x() / f, v.y() / f, v.z() / f);
}

// Right-handed, and swapping a and b flips the sign: (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
Point3D outerProd3D(const Point3DI& a, const Point3DI& b)
{
    return Point3D(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x());
}

double innerProd3D(const Point3DI& a, const Point3DI& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }

Rect boundingRectOfPoints(const std::vector<std::shared_ptr<Point>>& points) { return boxOf(points); }

} // namespace core
} // namespace tin
