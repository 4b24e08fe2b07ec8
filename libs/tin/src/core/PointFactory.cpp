#include "tin/core/PointFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/BulkMemory.h"
#include "tin/core/Point2DIRing.h"

namespace tin {
namespace core {

namespace {
const double CLOSE = 1e-8;
const double ZERO_ELEVATION = 1e-10;

// Weak references to the registered points, found by the grid cell of the
// position each had when it was registered (or when the cells were last
// rebuilt). A look-up reads the few cells around the request instead of
// walking a tree, which keeps registering a million scattered points close to
// the cost of making them.
class PositionRegistry {
public:
    // Slots added between counts of the expired slots: at least so many, and
    // at least a third of the slots, so that counting costs a few reads per
    // registration. A count that finds a third or more expired compacts.
    static constexpr std::size_t SWEEP_INTERVAL = 50000;

    // Drops the points the last look-up returned.
    void releaseHits() { m_hits.clear(); }

    // Live points whose registered box meets the box around (x, y) and whose
    // current box meets it too, in registration order.
    const std::vector<std::shared_ptr<Point>>& near(double x, double y, const Rect& box)
    {
        m_hits.clear();
        m_found.clear();
        for (std::size_t s : m_odd) m_found.push_back(s);
        if (std::isfinite(x) && std::isfinite(y)) {
            // The request's box and a registered box meet within 3e-8 of the
            // request, which spans at most two cells per axis.
            const double xs[2] = {cell(x - 3 * CLOSE), cell(x + 3 * CLOSE)};
            const double ys[2] = {cell(y - 3 * CLOSE), cell(y + 3 * CLOSE)};
            for (int i = 0; i < (xs[1] != xs[0] ? 2 : 1); ++i) {
                for (int j = 0; j < (ys[1] != ys[0] ? 2 : 1); ++j) {
                    for (std::size_t s = head(xs[i], ys[j]); s != NONE; s = m_slots[s].next) {
                        const Slot& slot = m_slots[s];
                        if (slot.x - CLOSE <= box.xMax() && box.xMin() <= slot.x + CLOSE &&
                            slot.y - CLOSE <= box.yMax() && box.yMin() <= slot.y + CLOSE) {
                            m_found.push_back(s);
                        }
                    }
                }
            }
        }
        std::sort(m_found.begin(), m_found.end());
        for (std::size_t s : m_found) {
            std::shared_ptr<Point> live = m_slots[s].point.lock();
            if (live && live->boundingRect().intersects(box)) m_hits.push_back(std::move(live));
        }
        return m_hits;
    }

    void add(const std::shared_ptr<Point>& p)
    {
        m_slots.push_back(Slot{p, p->x(), p->y(), NONE});
        if (++m_sinceSweep >= std::max(SWEEP_INTERVAL, m_slots.size() / 3)) {
            m_sinceSweep = 0;
            std::size_t expired = 0;
            for (const Slot& s : m_slots) expired += s.point.expired() ? 1 : 0;
            if (expired >= m_slots.size() / 3) {
                compact();
                return;
            }
        }
        link(m_slots.size() - 1);
    }

    std::vector<std::shared_ptr<Point>> items() const
    {
        std::vector<std::shared_ptr<Point>> result;
        for (const Slot& s : m_slots) {
            if (std::shared_ptr<Point> live = s.point.lock()) result.push_back(std::move(live));
        }
        return result;
    }

    // Files every slot again under the current position of its point.
    void rebuild()
    {
        m_cells.assign(m_cells.size(), Cell{0, 0, NONE});
        m_used = 0;
        m_odd.clear();
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            Slot& s = m_slots[i];
            s.next = NONE;
            if (std::shared_ptr<Point> live = s.point.lock()) {
                s.x = live->x();
                s.y = live->y();
            }
            link(i);
        }
    }

    std::size_t slotCount() const { return m_slots.size(); }

    // Room for so many more slots, each in a cell of its own, without growth.
    void reserve(std::size_t additional)
    {
        m_slots.reserve(m_slots.size() + additional);
        if (2 * (m_used + additional) > m_cells.size()) grow(2 * (m_used + additional));
    }

private:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    // Cells are 2^-16 wide: a look-up reads at most two per axis.
    static double cell(double v) { return std::floor(std::ldexp(v, 16)) + 0.0; }

    struct Slot {
        std::weak_ptr<Point> point;
        double x;
        double y;
        std::size_t next; // next slot of the same cell
    };
    struct Cell {
        double cx;
        double cy;
        std::size_t head;
    };

    std::size_t index(double cx, double cy) const
    {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, &cx, sizeof a);
        std::memcpy(&b, &cy, sizeof b);
        std::uint64_t h = (a * 0x9E3779B97F4A7C15ULL) ^ (b + 0x632BE59BD9B4E019ULL + (a << 6) + (a >> 2));
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & (m_cells.size() - 1);
    }

    std::size_t head(double cx, double cy) const
    {
        if (m_cells.empty()) return NONE;
        for (std::size_t i = index(cx, cy);; i = (i + 1) & (m_cells.size() - 1)) {
            const Cell& c = m_cells[i];
            if (c.head == NONE) return NONE;
            if (c.cx == cx && c.cy == cy) return c.head;
        }
    }

    // Puts slot i at the front of its cell's list.
    void link(std::size_t i)
    {
        Slot& s = m_slots[i];
        const double cx = cell(s.x), cy = cell(s.y);
        if (!std::isfinite(cx) || !std::isfinite(cy)) {
            m_odd.push_back(i);
            return;
        }
        if (2 * (m_used + 1) > m_cells.size()) grow(2 * m_cells.size());
        for (std::size_t k = index(cx, cy);; k = (k + 1) & (m_cells.size() - 1)) {
            Cell& c = m_cells[k];
            if (c.head == NONE) {
                c = Cell{cx, cy, i};
                ++m_used;
                return;
            }
            if (c.cx == cx && c.cy == cy) {
                s.next = c.head;
                c.head = i;
                return;
            }
        }
    }

    // At least the given number of cells, a power of two.
    void grow(std::size_t minimum)
    {
        std::size_t size = 64;
        while (size < minimum) size *= 2;
        std::vector<Cell> old(size, Cell{0, 0, NONE});
        old.swap(m_cells);
        for (const Cell& c : old) {
            if (c.head == NONE) continue;
            std::size_t k = index(c.cx, c.cy);
            while (m_cells[k].head != NONE) k = (k + 1) & (m_cells.size() - 1);
            m_cells[k] = c;
        }
    }

    void compact()
    {
        std::vector<Slot> live;
        for (Slot& s : m_slots) {
            if (!s.point.expired()) live.push_back(std::move(s));
        }
        m_slots.swap(live);
        rebuild();
    }

    std::vector<Slot> m_slots;
    std::vector<Cell> m_cells;
    std::size_t m_used = 0;
    std::vector<std::size_t> m_odd; // slots at a position without a finite cell
    std::size_t m_sinceSweep = 0;
    std::vector<std::size_t> m_found;
    std::vector<std::shared_ptr<Point>> m_hits;
};
} // namespace

struct PointFactory::Impl {
    Point2D offset;
    PositionRegistry points;
};

PointFactory::PointFactory() : m_impl(new Impl) {}
PointFactory::~PointFactory() = default;

PointFactory& PointFactory::instance()
{
    static PointFactory factory;
    return factory;
}

std::shared_ptr<Point> PointFactory::factory(Point request, bool overwrite)
{
    double elevation = request.elevation();
    if (std::abs(elevation) < ZERO_ELEVATION) elevation = 0;
    const double x = request.x() - m_impl->offset.x();
    const double y = request.y() - m_impl->offset.y();
    const Point wanted(x, y, elevation);
    Rect box(x - CLOSE, y - CLOSE, x + CLOSE, y + CLOSE);
    std::shared_ptr<Point> candidate;
    for (const std::shared_ptr<Point>& hit : m_impl->points.near(x, y, box)) {
        if (!hit->isCloseTo(wanted)) continue;
        if (overwrite) hit->setPosition(x, y);
        if (hit->isElevationCloseTo(wanted)) {
            if (overwrite) hit->setElevation(elevation);
            candidate = hit;
        }
    }
    m_impl->points.releaseHits();
    if (candidate) return candidate;
    std::shared_ptr<Point> made = BulkScope::active() ? makeBulkShared<Point>(x, y, elevation)
                                                      : std::shared_ptr<Point>(new Point(x, y, elevation));
    m_impl->points.add(made);
    return made;
}

Point2D PointFactory::offset() const { return m_impl->offset; }

void PointFactory::setOffset(const Point2D& offset)
{
    Point2D d = offset - m_impl->offset;
    for (const std::shared_ptr<Point>& p : m_impl->points.items()) p->move(-d.x(), -d.y());
    m_impl->points.rebuild();
    m_impl->offset = offset;
}

void PointFactory::setAutoOffset()
{
    std::vector<std::shared_ptr<Point>> live = m_impl->points.items();
    if (live.empty()) return;
    Rect box = boundingRectOfPoints(live);
    setOffset(Point2D((box.xMin() + box.xMax()) / 2, (box.yMin() + box.yMax()) / 2));
}

std::size_t PointFactory::registeredCount() const { return m_impl->points.slotCount(); }

void PointFactory::reserve(std::size_t additional) { m_impl->points.reserve(additional); }

} // namespace core
} // namespace tin
