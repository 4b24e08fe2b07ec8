#pragma once

#include "tin/core/PointSet.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tingml {
namespace io {

// Gathers values by plane position before they become points, so that each
// position (within 1e-8 in x and in y, as the point registry tells them
// apart) is added once, with the last value given for it.
class PointCollector {
public:
    void add(double x, double y, double z);
    // Adds one point per position to the set, in the order first given.
    void addTo(tin::core::PointSet* set) const;
    size_t size() const { return m_points.size(); }

private:
    struct Entry {
        double x, y, z;
        int next; // next entry of the same cell, -1 at the end
    };
    struct Cell {
        std::int64_t ix, iy;
        bool operator==(const Cell& o) const { return ix == o.ix && iy == o.iy; }
    };
    struct CellHash {
        size_t operator()(const Cell& c) const
        {
            return std::hash<std::int64_t>()(c.ix * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(c.iy));
        }
    };

    int find(double x, double y) const;

    std::vector<Entry> m_points;
    std::unordered_map<Cell, int, CellHash> m_cells; // first entry of each cell
};

} // namespace io
} // namespace tingml
