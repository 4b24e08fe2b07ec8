/*
 * Keeps shared points, the breaklines between them and the rings that mark regions and holes, and
 * answers spatial queries on them. Points and breaklines live in ordered sets; the spatial
 * indexes, the per-point breakline lists, the box and the GEOS multipoint are derived from these
 * and built by the first call that needs them, const methods included. Once an index exists,
 * changes to the sets are applied to it too. A breakline is accepted only when both its ends are
 * in the set, and removing a point also drops the breaklines attached to it.
 */
#include "tin/core/PointSet.h"

#include <algorithm>
#include <unordered_map>

#include <geos/geom/Point.h>

#include "tin/core/Point2DIRing.h"
#include "core/OrderedSet.h"
#include "tin/core/PointFactory.h"

namespace tin {
namespace core {

PointLocator::~PointLocator() = default;

using PointPtr = std::shared_ptr<Point>;
using BreaklinePtr = std::shared_ptr<Breakline>;
using RingPtr = std::shared_ptr<PointRing>;

struct PointSet::Impl {
    // Points and breaklines in the order they were added: every walk over
    // them, and so every triangulation of the set, follows that order.
    OrderedSet<Point> points;
    // Null until pointIndex() is first called, so filling the set before any spatial query costs
    // no index work. From then on it must hold the same points as the set above.
    std::unique_ptr<SpatialIndexContainerT<Point>> pointContainer;
    OrderedSet<Breakline> breaklines;
    std::unique_ptr<SpatialIndexContainerT<Breakline>> breaklineContainer;
    // Lists a breakline under both of its ends. Read it through linked(), because breaklines still
    // waiting in unlinked are absent here.
    std::unordered_map<PointPtr, std::vector<BreaklinePtr>> breaklinesOfPoint;
    // Breaklines taken but not yet entered in breaklinesOfPoint, in the order
    // they were taken. Bulk filling (a whole network's sides) then costs no
    // per-point lists unless someone asks for them.
    std::vector<BreaklinePtr> unlinked;
    std::vector<RingPtr> regions;
    std::vector<RingPtr> holes;
    bool boxCached = false;
    Rect box;
    ContainerType containerType = ContainerType::Quadtree;
    std::unique_ptr<geos::geom::MultiPoint> multipoint;

    explicit Impl(ContainerType type) : containerType(type) {}

    // Copies objects and clones containers; caches start empty.
    void copyFrom(const Impl& o)
    {
        points = o.points;
        breaklines = o.breaklines;
        // The lists hold shared pointers, so both sets refer to the same breakline objects
        // afterwards; the same goes for the rings below.
        breaklinesOfPoint = o.breaklinesOfPoint;
        unlinked = o.unlinked;
        regions = o.regions;
        holes = o.holes;
        pointContainer = o.pointContainer ? o.pointContainer->clone() : nullptr;
        breaklineContainer = o.breaklineContainer ? o.breaklineContainer->clone() : nullptr;
        boxCached = false;
        multipoint.reset();
    }

    // Must follow a change to points, since the box and the multipoint are computed from them. The
    // spatial index is not reset here: the callers update it in place.
    void pointsChanged()
    {
        boxCached = false;
        multipoint.reset();
    }

    SpatialIndexContainerT<Point>& pointIndex()
    {
        if (!pointContainer) {
            pointContainer = makeContainer<Point>(containerType);
            pointContainer->reserve(points.size());
            for (const PointPtr& p : points) pointContainer->append(p);
            // One rebuild after the last append completes the index; points that arrive later go
            // in through add.
            pointContainer->rebuildIndex();
        }
        return *pointContainer;
    }

    SpatialIndexContainerT<Breakline>& breaklineIndex()
    {
        if (!breaklineContainer) {
            breaklineContainer = makeContainer<Breakline>(containerType);
            breaklineContainer->reserve(breaklines.size());
            for (const BreaklinePtr& b : breaklines) breaklineContainer->append(b);
            breaklineContainer->rebuildIndex();
        }
        return *breaklineContainer;
    }

    // breaklinesOfPoint with the waiting breaklines entered, in the order taken.
    std::unordered_map<PointPtr, std::vector<BreaklinePtr>>& linked()
    {
        for (const BreaklinePtr& b : unlinked) {
            // A breakline from a point to itself is listed twice under that point, and the two
            // unlink calls in dropBreakline take out both entries.
            breaklinesOfPoint[b->point1()].push_back(b);
            breaklinesOfPoint[b->point2()].push_back(b);
        }
        // Swapping with an empty vector also gives the memory back, which clear() would keep.
        std::vector<BreaklinePtr>().swap(unlinked);
        return breaklinesOfPoint;
    }

    void unlink(const PointPtr& p, const BreaklinePtr& b)
    {
        // Going through linked() matters: a breakline still waiting in unlinked would otherwise be
        // missed here and entered in the lists after it had been dropped.
        auto it = linked().find(p);
        if (it == breaklinesOfPoint.end()) return;
        auto& list = it->second;
        auto pos = std::find(list.begin(), list.end(), b);
        if (pos != list.end()) list.erase(pos);
        // An entry with an empty list would keep the point alive through the shared pointer that
        // is its key.
        if (list.empty()) breaklinesOfPoint.erase(it);
    }

    void dropBreakline(const BreaklinePtr& b)
    {
        if (breaklineContainer) breaklineContainer->remove(b.get());
        unlink(b->point1(), b);
        unlink(b->point2(), b);
        breaklines.erase(b);
    }

    void addPointObject(const PointPtr& p)
    {
        // A point that is already in the set must not enter the container a second time, and the
        // caches remain valid.
        if (!points.insert(p)) return;
        if (pointContainer) pointContainer->add(p);
        pointsChanged();
    }
};

PointSet::PointSet() : PointSet(ContainerType::Quadtree) {}

PointSet::PointSet(ContainerType type) : m_impl(new Impl(type)) {}

PointSet::PointSet(std::initializer_list<Point> points) : PointSet(points, ContainerType::Quadtree) {}

PointSet::PointSet(std::initializer_list<Point> points, ContainerType type) : m_impl(new Impl(type))
{
    for (const Point& p : points) addPoint(p);
}

PointSet::PointSet(const PointSet& other) : Geometry(), PointLocator(), m_impl(new Impl(other.m_impl->containerType))
{
    m_impl->copyFrom(*other.m_impl);
}

// Leaves other without an Impl, so until it is assigned to again it can only be destroyed; its
// other methods would dereference null.
PointSet::PointSet(PointSet&& other) noexcept : Geometry(), PointLocator(), m_impl(std::move(other.m_impl)) {}

PointSet& PointSet::operator=(const PointSet& other)
{
    if (this == &other) return *this;
    // A set that was moved from has no Impl and needs one before it can take the copy.
    if (!m_impl) m_impl.reset(new Impl(other.m_impl->containerType));
    m_impl->copyFrom(*other.m_impl);
    return *this;
}

PointSet& PointSet::operator=(PointSet&& other) noexcept
{
    if (this != &other) m_impl = std::move(other.m_impl);
    return *this;
}

PointSet::~PointSet() = default;

void PointSet::reserve(std::size_t points, std::size_t breaklines)
{
    m_impl->points.reserve(points);
    m_impl->breaklines.reserve(breaklines);
    // A new breakline goes to the waiting list first, so that list needs the same room as the set.
    m_impl->unlinked.reserve(breaklines);
}

// The factory returns an already registered point if one is close enough, and a new one otherwise,
// so the result can differ slightly from p and is shifted by the factory's offset. Passing false
// leaves the registered point where it is. Use the returned pointer, not a copy of p, for
// breaklines.
std::shared_ptr<Point> PointSet::addPoint(const Point& p)
{
    PointPtr shared = PointFactory::instance().factory(p, false);
    m_impl->addPointObject(shared);
    return shared;
}

void PointSet::addPoint(const std::shared_ptr<Point>& p)
{
    if (!p) return;
    m_impl->addPointObject(p);
}

// Returns false and changes nothing if p is not in the set. Regions and holes that run through p
// are left as they are.
bool PointSet::removePoint(const std::shared_ptr<Point>& p)
{
    if (m_impl->points.erase(p) == 0) return false;
    if (m_impl->pointContainer) m_impl->pointContainer->remove(p.get());
    auto it = m_impl->linked().find(p);
    if (it != m_impl->breaklinesOfPoint.end()) {
        // A copy is needed: dropBreakline edits this very list and erases its map entry once it is
        // empty.
        std::vector<BreaklinePtr> attached = it->second;
        for (const BreaklinePtr& b : attached) m_impl->dropBreakline(b);
    }
    m_impl->pointsChanged();
    return true;
}

bool PointSet::hasPoint(const std::shared_ptr<Point>& p) const { return m_impl->points.count(p) > 0; }

bool PointSet::empty() const { return m_impl->points.empty(); }

std::vector<std::shared_ptr<Point>> PointSet::allPoints() const { return m_impl->points.toVector(); }

std::unordered_set<std::shared_ptr<Point>> PointSet::points() const
{
    return std::unordered_set<PointPtr>(m_impl->points.begin(), m_impl->points.end());
}

Rect PointSet::boundingRect() const
{
    if (!m_impl->boxCached) {
        m_impl->box = boundingRectOfPoints(allPoints());
        m_impl->boxCached = true;
    }
    return m_impl->box;
}

// The set owns the result, which is rebuilt after a point is added or removed. A pointer obtained
// earlier is invalid from that change on. Only x and y are passed on, not the elevation.
const geos::geom::MultiPoint* PointSet::geosMultiPoint() const
{
    if (!m_impl->multipoint) {
        const geos::geom::GeometryFactory* factory = defaultGeometryFactory();
        std::vector<std::unique_ptr<geos::geom::Point>> parts;
        parts.reserve(m_impl->points.size());
        for (const PointPtr& p : m_impl->points) {
            parts.emplace_back(
                geosRun("create point", [&] { return factory->createPoint(geos::geom::Coordinate(p->x(), p->y())); }));
        }
        m_impl->multipoint = geosRun("create multipoint", [&] { return factory->createMultiPoint(std::move(parts)); });
    }
    return m_impl->multipoint.get();
}

const geos::geom::Geometry* PointSet::geosGeometry() const { return geosMultiPoint(); }

// The index narrows the search to the location's box, and the exact comparison then discards mere
// neighbours. Several points can be returned, for example two at (1, 2) with elevations 0 and 5.
std::vector<std::shared_ptr<Point>> PointSet::findPointsAt(const Point2DI& location) const
{
    std::vector<PointPtr> result;
    for (const PointPtr& p : m_impl->pointIndex().findIntersectRect(location.boundingRect())) {
        if (p->x() == location.x() && p->y() == location.y()) result.push_back(p);
    }
    return result;
}

std::vector<std::shared_ptr<Point>> PointSet::findPointsInRect(const Rect& r) const
{
    return m_impl->pointIndex().findInRect(r);
}

std::vector<std::shared_ptr<Point>> PointSet::findPointsIntersectRect(const Rect& r) const
{
    return m_impl->pointIndex().findIntersectRect(r);
}

std::vector<std::shared_ptr<Point>> PointSet::findPointsInPolygon(const Polygon& polygon) const
{
    // Points on the polygon's box are candidates too: the polygon may cover them.
    std::vector<PointPtr> candidates = findPointsIntersectRect(polygon.boundingRect());
    std::vector<PointPtr> result;
    // Returning here avoids preparing the polygon when its box holds no points.
    if (candidates.empty()) return result;
    GeosPreparedPtr prepared = geosPrepare(*polygon.geosGeometry());
    for (const PointPtr& p : candidates) {
        if (geosPreparedCovers(*prepared, *p->geosPoint())) result.push_back(p);
    }
    return result;
}

// Tests the points one by one without the spatial index, so the cost grows with the whole set and
// the result follows the order of adding. Unless the set is empty, g must not be null.
std::vector<std::shared_ptr<Point>> PointSet::findPointsInGeometry(const geos::geom::Geometry* g) const
{
    std::vector<PointPtr> result;
    if (m_impl->points.empty()) return result;
    GeosPreparedPtr prepared = geosPrepare(*g);
    for (const PointPtr& p : m_impl->points) {
        if (geosPreparedCovers(*prepared, *p->geosPoint())) result.push_back(p);
    }
    return result;
}

// Ignores a null breakline and one with an end that is not in the set, without reporting it.
// Unless the check is skipped, the new breakline wins: those that findCrossingBreaklines returns
// are dropped first. Skipping the check also avoids building the breakline index, which suits bulk
// filling.
void PointSet::addBreakline(const std::shared_ptr<Breakline>& b, bool skipCrossingCheck)
{
    if (!b || !hasPoint(b->point(0)) || !hasPoint(b->point(1))) return;
    if (!skipCrossingCheck) {
        for (const BreaklinePtr& crossing : findCrossingBreaklines(b.get())) m_impl->dropBreakline(crossing);
    }
    // This test has to come before the next line: a breakline queued twice would be listed twice
    // under its ends, and removing it would leave one entry behind.
    if (!m_impl->breaklines.insert(b)) return;
    m_impl->unlinked.push_back(b);
    if (m_impl->breaklineContainer) m_impl->breaklineContainer->add(b);
}

void PointSet::addBreakline(const std::shared_ptr<Point>& p1, const std::shared_ptr<Point>& p2, bool skipCrossingCheck)
{
    // The new object is simply discarded if the other overload refuses it.
    addBreakline(std::make_shared<Breakline>(p1, p2), skipCrossingCheck);
}

bool PointSet::removeBreakline(const std::shared_ptr<Breakline>& b)
{
    if (m_impl->breaklines.count(b) == 0) return false;
    m_impl->dropBreakline(b);
    return true;
}

void PointSet::removeAllBreaklines()
{
    if (m_impl->breaklineContainer) {
        // The container removes by address, so this walk must run before the set is cleared.
        for (const BreaklinePtr& b : m_impl->breaklines) m_impl->breaklineContainer->remove(b.get());
    }
    m_impl->breaklinesOfPoint.clear();
    // Breaklines left waiting here would be entered in the per-point lists by the next call of
    // linked().
    m_impl->unlinked.clear();
    m_impl->breaklines.clear();
}

// Sides of regions and holes count as breaklines here, although allBreaklines() does not return
// them.
bool PointSet::hasBreakline(const std::shared_ptr<Breakline>& b) const
{
    if (m_impl->breaklines.count(b) > 0) return true;
    for (const RingPtr& r : m_impl->regions) {
        if (r->containsBreakline(*b)) return true;
    }
    for (const RingPtr& r : m_impl->holes) {
        if (r->containsBreakline(*b)) return true;
    }
    return false;
}

// The breaklines listed under p1 all have one end there, so it is enough to compare either end
// with p2. That makes the direction irrelevant: a breakline from A to B is found for (B, A) as
// well.
bool PointSet::hasBreakline(const std::shared_ptr<Point>& p1, const std::shared_ptr<Point>& p2) const
{
    auto it = m_impl->linked().find(p1);
    if (it != m_impl->breaklinesOfPoint.end()) {
        for (const BreaklinePtr& b : it->second) {
            if (b->point1() == p2 || b->point2() == p2) return true;
        }
    }
    // A temporary breakline, never added to the set, that serves only to question the rings.
    Breakline side(p1, p2);
    for (const RingPtr& r : m_impl->regions) {
        if (r->containsBreakline(side)) return true;
    }
    for (const RingPtr& r : m_impl->holes) {
        if (r->containsBreakline(side)) return true;
    }
    return false;
}

std::vector<std::shared_ptr<Breakline>> PointSet::allBreaklines() const { return m_impl->breaklines.toVector(); }

// Returns a copy of the list, so the caller can remove breaklines while walking the result.
std::vector<std::shared_ptr<Breakline>> PointSet::findBreaklinesFromPoint(const std::shared_ptr<Point>& p) const
{
    auto it = m_impl->linked().find(p);
    if (it == m_impl->breaklinesOfPoint.end()) return {};
    return it->second;
}

std::vector<std::shared_ptr<Breakline>> PointSet::findBreaklinesInRect(const Rect& r) const
{
    return m_impl->breaklineIndex().findInRect(r);
}

std::vector<std::shared_ptr<Breakline>> PointSet::findBreaklinesIntersectRect(const Rect& r) const
{
    return m_impl->breaklineIndex().findIntersectRect(r);
}

// The box query preselects breaklines, and the prepared polygon then decides whether it covers the
// whole line, not just its ends.
std::vector<std::shared_ptr<Breakline>> PointSet::findBreaklinesInPolygon(const Polygon& polygon) const
{
    std::vector<BreaklinePtr> candidates = findBreaklinesInRect(polygon.boundingRect());
    std::vector<BreaklinePtr> result;
    if (candidates.empty()) return result;
    GeosPreparedPtr prepared = geosPrepare(*polygon.geosGeometry());
    for (const BreaklinePtr& b : candidates) {
        if (geosPreparedCovers(*prepared, *b->geosLineString())) result.push_back(b);
    }
    return result;
}

std::vector<std::shared_ptr<Breakline>> PointSet::findCrossingBreaklines(const Breakline* b) const
{
    std::vector<BreaklinePtr> result;
    for (const BreaklinePtr& candidate : findBreaklinesInRect(b->boundingRect())) {
        if (b->intersects(*candidate)) result.push_back(candidate);
    }
    return result;
}

// The ring must not be null, because hasBreakline and the segment count dereference it. Its points
// are not added to the set.
void PointSet::addRegion(const std::shared_ptr<PointRing>& ring) { m_impl->regions.push_back(ring); }

void PointSet::addHole(const std::shared_ptr<PointRing>& ring) { m_impl->holes.push_back(ring); }

// Takes ownership: the ring must come from new, must not be deleted by the caller and may be
// handed over only once, since a second call would create a second owner.
void PointSet::addRegion(PointRing* ring) { m_impl->regions.push_back(RingPtr(ring)); }

void PointSet::addHole(PointRing* ring) { m_impl->holes.push_back(RingPtr(ring)); }

namespace {
// Compares addresses, not shapes, and erases the first match only, so a ring that was added twice
// must be removed twice. Erasing destroys the ring if no one else shares it.
bool eraseRing(std::vector<RingPtr>& rings, const PointRing* ring)
{
    auto it = std::find_if(rings.begin(), rings.end(), [ring](const RingPtr& r) { return r.get() == ring; });
    if (it == rings.end()) return false;
    rings.erase(it);
    return true;
}
} // namespace

bool PointSet::removeRegion(const PointRing* ring) { return eraseRing(m_impl->regions, ring); }

bool PointSet::removeHole(const PointRing* ring) { return eraseRing(m_impl->holes, ring); }

void PointSet::removeAllRegions() { m_impl->regions.clear(); }

void PointSet::removeAllHoles() { m_impl->holes.clear(); }

void PointSet::removeAllRegionsAndHoles()
{
    removeAllRegions();
    removeAllHoles();
}

std::vector<std::shared_ptr<PointRing>> PointSet::allRegions() const { return m_impl->regions; }

std::vector<std::shared_ptr<PointRing>> PointSet::allHoles() const { return m_impl->holes; }

// Adds up the rings separately, so a side shared by two rings counts twice. A triangular region
// and a four-sided hole give 3 + 4 = 7.
int PointSet::countSegmentsOfRegionsAndHoles() const
{
    int count = 0;
    for (const RingPtr& r : m_impl->regions) count += r->segmentCount();
    for (const RingPtr& r : m_impl->holes) count += r->segmentCount();
    return count;
}

// Afterwards both sets share the same point and breakline objects. Regions and holes of other are
// not taken over.
void PointSet::merge(const PointSet& other)
{
    if (&other == this) return;
    // Points go first, because addBreakline ignores a breakline whose ends are not yet in this
    // set.
    for (const PointPtr& p : other.m_impl->pointIndex().items()) m_impl->addPointObject(p);
    // With the crossing check on, an incoming breakline replaces those reported as crossing it.
    for (const BreaklinePtr& b : other.m_impl->breaklineIndex().items()) addBreakline(b, false);
}

} // namespace core
} // namespace tin
