// The model record of the step benchmarks' basin (100,489 nodes, 10 layers;
// arg: no models 0, the density model 1, the density model and the detailed
// water-quality model 3) after its start-up and two steps: its bytes per
// node, the bytes of its arrays that the run has written (resident), and the
// process's resident memory and its peak beside it (the peak is that of the
// case only when the case runs alone); its largest arrays are listed on
// standard error.

#include "BenchSupport.h"
#include "ModelBasin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace lfbench;

// Bytes of the pages of [data, data + bytes) that are resident.
std::int64_t residentBytes(const void* data, std::size_t bytes)
{
    if (!data || bytes == 0) return 0;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes + page - 1) / page * page;
    std::vector<unsigned char> in((end - begin) / page);
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0) return 0;
    std::int64_t pages = 0;
    for (unsigned char c : in) pages += c & 1;
    return std::min<std::int64_t>(pages * static_cast<std::int64_t>(page), static_cast<std::int64_t>(bytes));
}

struct ArrayBytes {
    const char* name;
    std::int64_t bytes, resident;
};

void BM_ModelMemory(benchmark::State& state)
{
    ModelBasin b(static_cast<int>(state.range(0)));
    ModelArrays& m = *b.s->m;
    std::vector<ArrayBytes> arrays;
    for (auto _ : state) {
        b.run->state.nstep = 2;
        runTimeLoop(*b.run);
        arrays.clear();
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS)                                                                            \
    arrays.push_back({#NAME, static_cast<std::int64_t>(m.NAME.bytes()), residentBytes(m.NAME.data(), m.NAME.bytes())});
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
    }
    std::sort(arrays.begin(), arrays.end(), [](const ArrayBytes& a, const ArrayBytes& c) { return a.bytes > c.bytes; });
    std::int64_t bytes = 0, resident = 0;
    for (const ArrayBytes& a : arrays) {
        bytes += a.bytes;
        resident += a.resident;
    }
    std::fprintf(stderr, "array                      MB  resident MB\n");
    for (std::size_t i = 0; i < arrays.size() && arrays[i].bytes >= 4000000; ++i)
        std::fprintf(stderr, "%-24s %6.1f %8.1f\n", arrays[i].name, arrays[i].bytes / 1e6, arrays[i].resident / 1e6);
    const double nodes = b.s->grid.nnode();
    state.counters["model_MB"] = bytes / 1e6;
    state.counters["model_resident_MB"] = resident / 1e6;
    state.counters["process_resident_MiB"] = bench::residentMegabytes();
    struct rusage use {};
    ::getrusage(RUSAGE_SELF, &use);
    state.counters["process_peak_MB"] = static_cast<double>(use.ru_maxrss) * 1024.0 / 1e6;
    state.counters["kB_per_node"] = bytes / 1e3 / nodes;
}

} // namespace

BENCHMARK(BM_ModelMemory)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
