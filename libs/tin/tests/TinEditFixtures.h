#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "TinCheck.h"
#include "tin/core/Tin.h"

namespace tinedit {

using tin::core::Point;
using tin::core::Tin;
using tintest::planeArea;
using tintest::volume;

// Two triangles per cell (of the given size) of an n x m grid whose cells
// pass `keep`, with elevations z(x, y).
inline Tin gridTin(
    int n, int m, const std::function<double(double, double)>& z,
    const std::function<bool(int, int)>& keep = [](int, int) { return true; }, double cell = 1)
{
    Tin tin;
    auto p = [&](int i, int j) { return Point(i * cell, j * cell, z(i * cell, j * cell)); };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            if (!keep(i, j)) continue;
            tin.addTriangle(p(i, j), p(i + 1, j), p(i + 1, j + 1));
            tin.addTriangle(p(i, j), p(i + 1, j + 1), p(i, j + 1));
        }
    }
    return tin;
}

inline bool sameSurfaceAt(const Tin& a, const Tin& b, double x, double y, double tol)
{
    double za = 0, zb = 0;
    const tin::core::Point2D p(x, y);
    if (!a.interpolatedElevation(p, &za) || !b.interpolatedElevation(p, &zb)) return false;
    return std::fabs(za - zb) <= tol;
}

} // namespace tinedit
