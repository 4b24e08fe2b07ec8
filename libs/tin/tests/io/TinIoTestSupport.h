#pragma once

#include <array>
#include <memory>
#include <set>
#include <tuple>

#include "tin/core/Tin.h"

namespace iotest {

using Corner = std::tuple<double, double, double>;
using Face = std::array<Corner, 3>;

inline Corner cornerOf(const tin::core::Point& p) { return Corner(p.x(), p.y(), p.elevation()); }

// Triangles as corner triples, rotated to start at the smallest corner, so
// that walk order does not matter; with sorted, orientation does not either.
inline std::multiset<Face> faces(const tin::core::Tin& tin, bool sorted = false)
{
    std::multiset<Face> result;
    for (const auto& t : tin.allTriangles()) {
        Face f{cornerOf(*t->point(0)), cornerOf(*t->point(1)), cornerOf(*t->point(2))};
        if (sorted) {
            std::sort(f.begin(), f.end());
        } else {
            while (!(f[0] <= f[1] && f[0] <= f[2])) std::rotate(f.begin(), f.begin() + 1, f.end());
        }
        result.insert(f);
    }
    return result;
}

// A grid of nx by ny cells, two triangles each, counter-clockwise, starting at x0.
inline tin::core::Tin gridTin(double x0, int nx, int ny, double step = 1.0)
{
    tin::core::Tin tin;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            auto z = [&](int a, int b) { return 0.25 * a - 0.125 * b + 0.01 * ((a * 7 + b * 3) % 5); };
            const tin::core::Point a(x0 + i * step, j * step, z(i, j));
            const tin::core::Point b(x0 + (i + 1) * step, j * step, z(i + 1, j));
            const tin::core::Point c(x0 + (i + 1) * step, (j + 1) * step, z(i + 1, j + 1));
            const tin::core::Point d(x0 + i * step, (j + 1) * step, z(i, j + 1));
            tin.addTriangle(a, b, c);
            tin.addTriangle(a, c, d);
        }
    }
    return tin;
}

} // namespace iotest
