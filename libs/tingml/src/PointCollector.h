#pragma once

#include "tin/core/PointSet.h"

#include <cstdint>
#include <vector>

namespace tingml {
namespace io {

// Gathers values by plane position before they become points, so that each
// position (within 1e-8 in x and in y, as the point registry tells them
// apart) is added once, with the last value given for it.
class PointCollector {
public:
    PointCollector();

    // Room for this many more points without growing.
    void reserve(size_t more);
    void add(double x, double y, double z);
    // Adds one point per position to the set, in the order first given.
    void addTo(tin::core::PointSet* set) const;
    size_t size() const { return m_points.size(); }

private:
    struct Entry {
        double x, y, z;
        int next; // next entry of the same cell, -1 at the end
    };
    // One cell of the grid that buckets the positions (open addressing).
    struct Slot {
        std::int64_t ix, iy;
        int head; // first entry of the cell, -1 for a free slot
    };

    int find(double x, double y) const;
    size_t slotOf(std::int64_t ix, std::int64_t iy) const;
    void grow(size_t slots);

    std::vector<Entry> m_points;
    std::vector<Slot> m_slots;
    size_t m_usedSlots = 0;
};

} // namespace io
} // namespace tingml
