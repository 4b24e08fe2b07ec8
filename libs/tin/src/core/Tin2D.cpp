/*
 * Holds a network in the plane: triangles over shared points and edges that come from a repository
 * and a factory outside the object. Building from a Tin also records which source edges lie behind
 * a plane edge, and originalEdges looks them up later. Ids are written on the shared edges
 * themselves, while setEdgeIds keeps a list from which getEdgeById and restoreEdgeIds work;
 * clearEdgeIds has to come before numbering anew. The last constructor goes the other way, from
 * the plane to a Tin.
 */
#include "tin/core/Tin2D.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

#include "tin/core/PointFactory.h"
#include "tin/core/Tin.h"

#include "core/BulkMemory.h"

namespace tin {
namespace core {

// Callers pass the edges so that edge i faces point i: e1 joins p2 and p3, e2 joins p3 and p1, e3
// joins p1 and p2.
Triangle2D::Triangle2D(const std::shared_ptr<Point2DI>& p1, const std::shared_ptr<Point2DI>& p2,
                       const std::shared_ptr<Point2DI>& p3, const std::shared_ptr<Edge2D>& e1,
                       const std::shared_ptr<Edge2D>& e2, const std::shared_ptr<Edge2D>& e3)
    : m_points{p1, p2, p3}, m_edges{e1, e2, e3}
{}

// The centroid, which is strictly inside as long as the corners are not on one line.
Point2D Triangle2D::getInteriorPoint() const
{
    return Point2D((m_points[0]->x() + m_points[1]->x() + m_points[2]->x()) / 3,
                   (m_points[0]->y() + m_points[1]->y() + m_points[2]->y()) / 3, -1);
}

namespace {
// A plane edge with at most two source edges; the second stays null when a single triangle side
// maps to it.
struct OriginalRecord {
    std::shared_ptr<Edge2D> plane;
    std::shared_ptr<Edge> edges[2];
};

bool recordLess(const OriginalRecord& a, const OriginalRecord& b)
{
    // std::less gives a total order over pointers to separate objects, which plain < does not
    // promise.
    return std::less<Edge2D*>()(a.plane.get(), b.plane.get());
}
} // namespace

struct Tin2D::Impl {
    std::vector<std::shared_ptr<Triangle2D>> triangles;
    // One record per plane edge in recordLess order, which the binary search in originalEdges
    // relies on.
    std::vector<OriginalRecord> originalEdges;
    // After numbering from an empty list, the edge at position k has the id firstId + k.
    std::vector<std::shared_ptr<Edge2D>> idEdges;
    int firstId = 0;
    // Neither the repository nor the factory is deleted here, and copies of a Tin2D point to the
    // same two.
    Point2DIRepository* repository;
    Edge2DFactory* factory;
};

Tin2D::Tin2D(Point2DIRepository* repository, Edge2DFactory* factory) : m_impl(new Impl)
{
    m_impl->repository = repository;
    m_impl->factory = factory;
}

Tin2D::Tin2D(const Tin& tin, Point2DIRepository* repository, Edge2DFactory* factory) : Tin2D(repository, factory)
{
    const auto& all = tin.allTriangles();
    m_impl->triangles.reserve(all.size());
    std::vector<OriginalRecord> sides;
    sides.reserve(3 * all.size());
    for (const std::shared_ptr<Triangle>& t : all) {
        std::shared_ptr<Point2DI> p[3];
        for (int i = 0; i < 3; ++i) p[i] = repository->add(std::shared_ptr<Point2DI>(t->point(i)));
        std::shared_ptr<Edge2D> e[3];
        for (int i = 0; i < 3; ++i) {
            // Side i faces corner i here as in the source triangle, so e[i] and t->edge(i)
            // describe the same side.
            e[i] = factory->factory(p[(i + 1) % 3], p[(i + 2) % 3]);
            if (e[i]) sides.push_back(OriginalRecord{e[i], {t->edge(i), nullptr}});
        }
        // A triangle lacking an edge is left out, though the sides that did get one stay recorded.
        if (e[0] && e[1] && e[2])
            m_impl->triangles.push_back(makeBulkShared<Triangle2D>(p[0], p[1], p[2], e[0], e[1], e[2]));
    }
    std::stable_sort(sides.begin(), sides.end(), recordLess);
    m_impl->originalEdges.reserve(static_cast<std::size_t>(0.6 * sides.size()));
    for (std::size_t i = 0; i < sides.size();) {
        OriginalRecord record{sides[i].plane, {sides[i].edges[0], nullptr}};
        std::size_t j = i + 1;
        for (; j < sides.size() && sides[j].plane == sides[i].plane; ++j) {
            // Further source edges of the same plane edge are passed over. Two neighbours sharing
            // one source edge each recorded it, so it can fill both places.
            if (j == i + 1) record.edges[1] = sides[j].edges[0];
        }
        m_impl->originalEdges.push_back(record);
        i = j;
    }
}

// The lists are copied but the triangles and edges in them are shared, so an id set through one
// copy shows in the other.
Tin2D::Tin2D(const Tin2D& other) : m_impl(new Impl(*other.m_impl)) {}
Tin2D::Tin2D(Tin2D&& other) noexcept : m_impl(std::move(other.m_impl)) {}

Tin2D& Tin2D::operator=(const Tin2D& other)
{
    // The new state is built in full before the old one is released, so an exception while copying
    // leaves this object as it was.
    if (this != &other) m_impl.reset(new Impl(*other.m_impl));
    return *this;
}

Tin2D& Tin2D::operator=(Tin2D&& other) noexcept
{
    m_impl = std::move(other.m_impl);
    return *this;
}

Tin2D::~Tin2D() = default;

void Tin2D::addTriangle(const std::shared_ptr<Point2DI>& a, const std::shared_ptr<Point2DI>& b,
                        const std::shared_ptr<Point2DI>& c)
{
    // Corners are compared as pointers, not by coordinates. Triangles added this way get no record
    // in originalEdges.
    if (!a || !b || !c || a == b || b == c || c == a) return;
    std::shared_ptr<Edge2D> e1 = m_impl->factory->factory(b, c);
    std::shared_ptr<Edge2D> e2 = m_impl->factory->factory(c, a);
    std::shared_ptr<Edge2D> e3 = m_impl->factory->factory(a, b);
    m_impl->triangles.push_back(makeBulkShared<Triangle2D>(a, b, c, e1, e2, e3));
}

void Tin2D::addTriangle(const Point2DI& a, const Point2DI& b, const Point2DI& c)
{
    std::shared_ptr<Point2DI> pa = m_impl->repository->get(a);
    std::shared_ptr<Point2DI> pb = m_impl->repository->get(b);
    std::shared_ptr<Point2DI> pc = m_impl->repository->get(c);
    // If the repository yields no point for one of the corners, nothing is added.
    if (!pa || !pb || !pc) return;
    addTriangle(pa, pb, pc);
}

const std::vector<std::shared_ptr<Triangle2D>>& Tin2D::triangles() const { return m_impl->triangles; }

Rect Tin2D::boundingRect() const
{
    // Without this return, the starting values below would come out as an inverted rectangle.
    if (m_impl->triangles.empty()) return Rect();
    double xMin = std::numeric_limits<double>::max();
    double yMin = xMin;
    double xMax = -xMin;
    double yMax = -xMin;
    for (const auto& t : m_impl->triangles) {
        for (int i = 0; i < 3; ++i) {
            const Point2DI& p = *t->point(i);
            xMin = std::min(xMin, p.x());
            xMax = std::max(xMax, p.x());
            yMin = std::min(yMin, p.y());
            yMax = std::max(yMax, p.y());
        }
    }
    return Rect(xMin, yMin, xMax, yMax);
}

// Sorting brings equal edges together, and those used an odd number of times are outer. Two
// triangles sharing one side give six entries: the shared edge counts twice and drops out, the
// other four remain. The result is in address order, not along the outline.
std::vector<Edge2D*> Tin2D::outerEdges() const
{
    std::vector<Edge2D*> sides;
    sides.reserve(3 * m_impl->triangles.size());
    for (const auto& t : m_impl->triangles) {
        for (int i = 0; i < 3; ++i) sides.push_back(t->edge(i).get());
    }
    std::sort(sides.begin(), sides.end(), std::less<Edge2D*>());
    std::vector<Edge2D*> result;
    for (std::size_t i = 0; i < sides.size();) {
        std::size_t j = i + 1;
        while (j < sides.size() && sides[j] == sides[i]) ++j;
        if ((j - i) % 2 == 1) result.push_back(sides[i]);
        i = j;
    }
    return result;
}

// Numbers the edges whose id is still 0 and returns the next free id. With first = 1, two
// triangles sharing a side get the ids 1 to 5 and the result is 6. As 0 means unnumbered, first
// should be above 0; edges that already carry an id are skipped and not listed.
int Tin2D::setEdgeIds(int first)
{
    m_impl->firstId = first;
    int next = first;
    for (const auto& t : m_impl->triangles) {
        for (int i = 0; i < 3; ++i) {
            const std::shared_ptr<Edge2D>& e = t->edge(i);
            if (e->id() == 0) {
                e->setId(next++);
                m_impl->idEdges.push_back(e);
            }
        }
    }
    return next;
}

void Tin2D::clearEdgeIds()
{
    m_impl->firstId = 0;
    m_impl->idEdges.clear();
    // This resets the sides of all triangles, including ids that were not given by setEdgeIds
    // here.
    for (const auto& t : m_impl->triangles) {
        for (int i = 0; i < 3; ++i) t->edge(i)->setId(0);
    }
}

// Writes the listed ids back after other code has changed them on the shared edges; after
// clearEdgeIds the list is empty and nothing happens.
void Tin2D::restoreEdgeIds()
{
    for (std::size_t k = 0; k < m_impl->idEdges.size(); ++k) {
        m_impl->idEdges[k]->setId(m_impl->firstId + static_cast<int>(k));
    }
}

// Works from the list position, not from the id the edge carries now. With firstId 10 and five
// edges, id 12 gives position 2 and id 15 gives the null edge. The reference points into the list,
// so clearing or extending it can invalidate the result.
const std::shared_ptr<Edge2D>& Tin2D::getEdgeById(int id) const
{
    static const std::shared_ptr<Edge2D> none;
    const long k = static_cast<long>(id) - m_impl->firstId;
    if (k < 0 || k >= static_cast<long>(m_impl->idEdges.size())) return none;
    return m_impl->idEdges[static_cast<std::size_t>(k)];
}

std::vector<std::shared_ptr<Edge>> Tin2D::originalEdges(const std::shared_ptr<Edge2D>& e) const
{
    std::vector<std::shared_ptr<Edge>> result;
    OriginalRecord key{e, {nullptr, nullptr}};
    auto it = std::lower_bound(m_impl->originalEdges.begin(), m_impl->originalEdges.end(), key, recordLess);
    // lower_bound stops at the first record not below e, which may belong to another edge.
    if (it == m_impl->originalEdges.end() || it->plane != e) return result;
    for (const auto& edge : it->edges) {
        if (edge) result.push_back(edge);
    }
    return result;
}

Point2DIRepository* Tin2D::repository() const { return m_impl->repository; }

Edge2DFactory* Tin2D::factory() const { return m_impl->factory; }

Tin::Tin(const Tin2D& tin2d) : Tin()
{
    PointFactory& points = PointFactory::instance();
    for (const auto& t : tin2d.triangles()) {
        std::shared_ptr<Point> p[3];
        // Only x and y are taken over, so heights of a source network do not come back.
        for (int i = 0; i < 3; ++i) p[i] = points.factory(Point(t->point(i)->x(), t->point(i)->y(), 0.0, 0), false);
        addTriangle(p[0], p[1], p[2]);
    }
}

} // namespace core
} // namespace tin
