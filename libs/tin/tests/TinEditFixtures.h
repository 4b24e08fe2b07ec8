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

// Cells of a 224 x 224 grid (about 100,000 triangles) with a hole of 11 x 11
// cells holding an island of 3 x 3 cells and, when `manyHoles`, 20 more
// holes of 3 x 3 cells: rings 3 or 23, regions 2, holes 1 or 21.
const int kLargeGrid = 224;
inline std::function<bool(int, int)> largeHoledGrid(bool manyHoles)
{
    return [manyHoles](int i, int j) {
        auto in = [&](int lo, int hi, int jlo, int jhi) { return i >= lo && i <= hi && j >= jlo && j <= jhi; };
        if (in(150, 160, 150, 160) && !in(154, 156, 154, 156)) return false;
        if (!manyHoles) return true;
        for (int a = 0; a < 5; ++a) {
            for (int b = 0; b < 4; ++b) {
                if (in(10 + 40 * a, 12 + 40 * a, 10 + 40 * b, 12 + 40 * b)) return false;
            }
        }
        return true;
    };
}

inline bool sameSurfaceAt(const Tin& a, const Tin& b, double x, double y, double tol)
{
    double za = 0, zb = 0;
    const tin::core::Point2D p(x, y);
    if (!a.interpolatedElevation(p, &za) || !b.interpolatedElevation(p, &zb)) return false;
    return std::fabs(za - zb) <= tol;
}

} // namespace tinedit
