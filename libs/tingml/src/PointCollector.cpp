/*
 * Merges positions that lie within the tolerance by hashing them into a grid of tiny cells. add
 * asks find for a near entry and overwrites its height, or else appends one to m_points and links
 * it at the head of its cell's chain. The slots hold indices into m_points, which keeps the order
 * of first arrival.
 */
#include "PointCollector.h"

#include <cmath>

namespace tingml {
namespace io {

namespace {

const double TOLERANCE = 1e-8;
// Cells are far wider than the tolerance, so that a neighbourhood seldom
// spans two of them.
const double CELL = 1e-6;

std::int64_t cellIndex(double v)
{
    // A double beyond the range of int64 has no defined conversion, so the index is clamped first.
    const double i = std::floor(v / CELL);
    const double limit = 4e18;
    return static_cast<std::int64_t>(i < -limit ? -limit : (i > limit ? limit : i));
}

} // namespace

PointCollector::PointCollector() { grow(1024); }

void PointCollector::reserve(size_t more)
{
    m_points.reserve(m_points.size() + more);
    size_t slots = m_slots.size();
    while (slots < 2 * (m_usedSlots + more)) slots *= 2;
    if (slots != m_slots.size()) grow(slots);
}

size_t PointCollector::slotOf(std::int64_t ix, std::int64_t iy) const
{
    std::uint64_t h = static_cast<std::uint64_t>(ix) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(iy) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= h >> 29;
    // The mask needs a power of two, which 1024 and doubling keep; the probe ends because at least
    // half the slots stay free.
    const size_t mask = m_slots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.head < 0 || (s.ix == ix && s.iy == iy)) return i;
    }
}

void PointCollector::grow(size_t slots)
{
    std::vector<Slot> old(slots, Slot{0, 0, -1});
    old.swap(m_slots);
    for (const Slot& s : old) {
        if (s.head >= 0) m_slots[slotOf(s.ix, s.iy)] = s;
    }
}

int PointCollector::find(double x, double y) const
{
    // A near entry may lie across a cell border, so up to four cells are searched.
    const std::int64_t x0 = cellIndex(x - TOLERANCE), x1 = cellIndex(x + TOLERANCE);
    const std::int64_t y0 = cellIndex(y - TOLERANCE), y1 = cellIndex(y + TOLERANCE);
    for (std::int64_t ix = x0; ix <= x1; ++ix) {
        for (std::int64_t iy = y0; iy <= y1; ++iy) {
            for (int i = m_slots[slotOf(ix, iy)].head; i >= 0; i = m_points[i].next) {
                const Entry& e = m_points[i];
                if (std::fabs(e.x - x) <= TOLERANCE && std::fabs(e.y - y) <= TOLERANCE) return i;
            }
        }
    }
    return -1;
}

void PointCollector::add(double x, double y, double z)
{
    const int found = find(x, y);
    if (found >= 0) {
        m_points[found].z = z;
        return;
    }
    // Growing replaces the slots, so it must come before the reference below is taken.
    if (2 * (m_usedSlots + 1) > m_slots.size()) grow(2 * m_slots.size());
    const int index = static_cast<int>(m_points.size());
    const std::int64_t ix = cellIndex(x), iy = cellIndex(y);
    Slot& slot = m_slots[slotOf(ix, iy)];
    if (slot.head < 0) {
        slot = Slot{ix, iy, -1};
        ++m_usedSlots;
    }
    m_points.push_back({x, y, z, slot.head});
    slot.head = index;
}

void PointCollector::addTo(tin::core::PointSet* set) const
{
    for (const Entry& e : m_points) set->addPoint(tin::core::Point(e.x, e.y, e.z));
}

} // namespace io
} // namespace tingml
