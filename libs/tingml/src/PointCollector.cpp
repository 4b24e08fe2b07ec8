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
    const double i = std::floor(v / CELL);
    const double limit = 4e18;
    return static_cast<std::int64_t>(i < -limit ? -limit : (i > limit ? limit : i));
}

} // namespace

int PointCollector::find(double x, double y) const
{
    const std::int64_t x0 = cellIndex(x - TOLERANCE), x1 = cellIndex(x + TOLERANCE);
    const std::int64_t y0 = cellIndex(y - TOLERANCE), y1 = cellIndex(y + TOLERANCE);
    for (std::int64_t ix = x0; ix <= x1; ++ix) {
        for (std::int64_t iy = y0; iy <= y1; ++iy) {
            const auto it = m_cells.find(Cell{ix, iy});
            if (it == m_cells.end()) continue;
            for (int i = it->second; i >= 0; i = m_points[i].next) {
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
    const int index = static_cast<int>(m_points.size());
    m_points.push_back({x, y, z, -1});
    const auto inserted = m_cells.try_emplace(Cell{cellIndex(x), cellIndex(y)}, index);
    if (!inserted.second) {
        m_points[index].next = inserted.first->second;
        inserted.first->second = index;
    }
}

void PointCollector::addTo(tin::core::PointSet* set) const
{
    for (const Entry& e : m_points) set->addPoint(tin::core::Point(e.x, e.y, e.z));
}

} // namespace io
} // namespace tingml
