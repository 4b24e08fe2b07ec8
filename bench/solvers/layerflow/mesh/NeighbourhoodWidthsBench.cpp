// Cost of the sizes pass's mesh neighbourhood widths on structured
// triangle meshes of growing size.
#include "layerflow/input/ConditionSizes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void meshWidths(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)); // cells per side
    std::vector<std::int32_t> n1, n2, n3;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Nodes are numbered from 1, row by row with n + 1 per row, so d sits directly above a
            // and c above b. With n = 50 the first cell gets a = 1, b = 2, c = 53, d = 52 and is
            // cut along a-c into the triangles (a, b, c) and (a, c, d).
            const std::int32_t a = 1 + i + (n + 1) * j, b = a + 1, c = a + n + 2, d = a + n + 1;
            n1.insert(n1.end(), {a, a});
            n2.insert(n2.end(), {b, c});
            n3.insert(n3.end(), {c, d});
        }
    const std::int32_t nelem = static_cast<std::int32_t>(n1.size());
    const std::int32_t nnode = (n + 1) * (n + 1);
    for (auto _ : state) {
        layerflow::ConditionSizes s;
        layerflow::meshNeighbourhoodWidths(n1.data(), n2.data(), n3.data(), nelem, nnode, s);
        benchmark::DoNotOptimize(s.RING4_WIDTH);
    }
    state.SetItemsProcessed(state.iterations() * nelem);
}

BENCHMARK(meshWidths)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
