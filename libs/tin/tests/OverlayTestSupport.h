#pragma once

#include <functional>

#include "tin/core/Point.h"
#include "tin/core/Tin.h"

namespace overlaytest {

// Regular n x n grid of squares over [x0, x1] x [y0, y1], each square cut
// along its rising diagonal, with z = f(x, y).
inline tin::core::Tin grid(double x0, double y0, double x1, double y1, int n,
                           const std::function<double(double, double)>& f)
{
    tin::core::Tin tin;
    auto at = [&](int i, int j) {
        const double x = x0 + (x1 - x0) * i / n;
        const double y = y0 + (y1 - y0) * j / n;
        return tin::core::Point(x, y, f(x, y));
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            tin.addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            tin.addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return tin;
}

} // namespace overlaytest
