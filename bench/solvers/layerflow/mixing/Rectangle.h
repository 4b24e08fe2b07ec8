#pragma once

// The triangulated rectangle of the mixing benchmarks.

#include "layerflow/mesh/Grid.h"

#include <cstdint>

namespace lfbench {

using layerflow::Grid;

// n x n nodes on a 10 m lattice, each cell cut along alternating diagonals.
inline Grid rectangle(int n)
{
    Grid g;
    g.NODE_X.allocate(std::int64_t(n) * n);
    g.NODE_Y.allocate(std::int64_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            g.NODE_X(j * n + i + 1) = 10.0 * i;
            g.NODE_Y(j * n + i + 1) = 10.0 * j;
        }
    const std::int64_t ne = 2 * std::int64_t(n - 1) * (n - 1);
    for (auto* a : {&g.ELEM_N1, &g.ELEM_N2, &g.ELEM_N3}) a->allocate(ne);
    std::int64_t e = 0;
    auto add = [&](int a, int b, int c) {
        ++e;
        g.ELEM_N1(e) = a;
        g.ELEM_N2(e) = b;
        g.ELEM_N3(e) = c;
    };
    for (int j = 0; j < n - 1; ++j)
        for (int i = 0; i < n - 1; ++i) {
            const int a = j * n + i + 1, b = a + 1, c = a + n, d = c + 1;
            if ((i + j) % 2 == 0) {
                add(a, b, d);
                add(a, d, c);
            } else {
                add(a, b, c);
                add(b, d, c);
            }
        }
    return g;
}

} // namespace lfbench
