// Start-up readers of the inflow points and the density conditions on a
// large strip mesh: many inflow groups with long series, and diffusion and
// initial values per region.

#include "layerflow/input/DensityConditions.h"
#include "layerflow/input/InflowPoints.h"
#include "layerflow/testsupport/CaseFile.h"

#include <benchmark/benchmark.h>
#include <umbolib/CalcFile.h>
#include <umbolib/umbolib.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using umbolib::CalcFile;
using umbolib::Location;
using umbolib::Scope;

constexpr int kPerRow = 20000; // 40000 nodes, 39998 triangles
constexpr int kGroups = 200;   // inflow groups 2 .. 201, three nodes each
constexpr int kRows = 2000;    // rows of each discharge and load series
constexpr int kLayers = 10;

// Builds one case file on disk for both benchmarks and owns its directory until destruction. The
// constructor writes the mesh first, then the conditions per group, then the grid attributes that
// tie nodes and cells to those groups by number.
struct BenchCase {
    std::string path;
    int nnode = 2 * kPerRow;
    int nelem = 2 * (kPerRow - 1);

    BenchCase()
    {
        // The process id in the name keeps two runs at the same time out of each other's
        // directory.
        const auto dir = std::filesystem::temp_directory_path() / ("lfinflow_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "bench.cgn").string();
        CalcFile f(path, umbolib::OpenMode::Create);
        lftest::writeStripMesh(f, kPerRow);

        std::vector<double> t(kRows), q(kRows);
        // Times rise by 60 per row, from 0 to 119940, while the values cycle through 3 to 9: row 6
        // gives 9 and row 7 gives 3 again.
        for (int r = 0; r < kRows; ++r) {
            t[static_cast<std::size_t>(r)] = 60.0 * r;
            q[static_cast<std::size_t>(r)] = 3.0 + r % 7;
        }
        std::vector<int> inflowGroup(static_cast<std::size_t>(nnode), 0);
        // Group 1 gets a full set of conditions too, but the guard on K below leaves it without
        // nodes.
        for (int K = 1; K <= kGroups + 1; ++K) {
            const Scope s = Scope::complex("IN_OUT_FLOW_CB", K);
            f.writeInteger(s, "ICB_PRT", 2);
            f.writeFunctional(s, "ETCBQQ_00", {{"ETSUT_01", t}, {"ETSUQ_01", q}});
            f.writeReal(s, "ETSCT_02", 12.0);
            f.writeReal(s, "ETSCC_02", 0.5);
            f.writeInteger(s, "INCOD_PRT", 1);
            f.writeFunctional(s, "COD_CB_IN1", {{"CODIN_T1", t}, {"CODIN_1", q}});
            if (K >= 2) {
                // The three nodes of a group lie 13001 apart, wrapped at the node count: K = 201
                // gives 19497, 32498 and 45499 - 40000 = 5499. With these constants no two groups
                // hit the same index, so exactly 600 nodes carry a group; a collision would
                // silently overwrite the earlier group. Entries left at 0 belong to none.
                for (int j = 0; j < 3; ++j) inflowGroup[static_cast<std::size_t>((K * 97 + j * 13001) % nnode)] = K;
            }
        }
        f.writeGridAttribute("IN_OUT_FLOW_CB", Location::Node, inflowGroup);

        // Density model: regional diffusion and initial values.
        std::vector<double> layers, values;
        // Layer l is paired with 0.1 * l, so the tables run from 0.1 to 1.0; all four regions
        // share them.
        for (int l = 1; l <= kLayers; ++l) {
            layers.push_back(l);
            values.push_back(0.1 * l);
        }
        f.writeInteger(Scope::top(), "IDH_PARA", 1);
        f.writeInteger(Scope::top(), "DEN_INT_P", 1);
        f.writeReal(Scope::top(), "QQS_SURF", 864);
        std::vector<int> cellRegion(static_cast<std::size_t>(nelem)), nodeRegion(static_cast<std::size_t>(nnode));
        for (int g = 1; g <= 4; ++g) {
            const Scope d = Scope::complex("DEN_DIFF_CO", g), i = Scope::complex("DEN_INT_PARA", g);
            f.writeInteger(d, "DEN_DIFF_CO_PARA", 1);
            f.writeFunctional(d, "DFC_DEN_H", {{"LAY_CO_DEN", layers}, {"DIF_COH_DEN", values}});
            f.writeReal(d, "DIF_RATV_DEN", 0.001);
            f.writeInteger(i, "DEN_INT_FX", 1);
            f.writeFunctional(i, "DEN_INT_SET", {{"LAY_DEN1", layers}, {"TMP1_INT", values}, {"SAL1_INT", values}});
        }
        // Regions 1 to 4 alternate from entry to entry (0 gives 1, 3 gives 4, 4 gives 1 again), so
        // neighbouring indices never share a region.
        for (std::size_t e = 0; e < cellRegion.size(); ++e) cellRegion[e] = 1 + static_cast<int>(e % 4);
        for (std::size_t n = 0; n < nodeRegion.size(); ++n) nodeRegion[n] = 1 + static_cast<int>(n % 4);
        f.writeGridAttribute("DEN_DIFF_CO", Location::Cell, cellRegion);
        f.writeGridAttribute("DEN_INT_PARA", Location::Node, nodeRegion);
        // Closed here so that the file is complete before a benchmark opens the same path.
        f.close();
    }
    // Removes the whole directory, not just the file, so nothing else should be kept in it.
    ~BenchCase() { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); }
};

// The case is built on the first call and shared afterwards. Both benchmarks call this before
// their timed loop, which keeps the file writing out of the measurement.
const BenchCase& benchCase()
{
    static BenchCase c;
    return c;
}

void BM_ReadInflowPoints(benchmark::State& state)
{
    const BenchCase& c = benchCase();
    layerflow::Dimensions d;
    d.NNODE = c.nnode;
    // 600 entries, which equals the number of nodes marked in the case file; it must follow any
    // change to the nodes per group.
    d.NINFLOW_PT = 3 * kGroups;
    // One column more than the rows of each series.
    d.NSERIES = kRows + 1;
    layerflow::ModelArrays m;
    for (auto* t : {&m.INFLOW_NODE, &m.INFLOW_NQ, &m.INFLOW_PRT, &m.WQ_INFLOW_NODE, &m.INFLOW_WQ_NROW})
        t->allocate(d.NINFLOW_PT);
    for (auto* t : {&m.INFLOW_TEMP, &m.INFLOW_CHLOR}) t->allocate(d.NINFLOW_PT);
    for (auto* t : {&m.INFLOW_QTIME, &m.INFLOW_Q, &m.INFLOW_WQ_TIME, &m.INFLOW_COD1})
        t->allocate(d.NINFLOW_PT, d.NSERIES);
    layerflow::GlobalConditions gc;
    gc.icon(6) = 1;
    gc.icon(7) = 1;
    gc.icon(10) = 1;
    // The file is opened once, and the arrays and gc are reused, so each iteration times the
    // reader alone and starts from what the previous pass left in them.
    lftest::OpenCase f(c.path);
    for (auto _ : state) {
        layerflow::READ_INFLOW_POINTS(d, m, f.fid, f.ier, gc);
        benchmark::DoNotOptimize(m.INFLOW_Q.data());
    }
    state.counters["entries"] = gc.NINFLOW;
}
BENCHMARK(BM_ReadInflowPoints)->Unit(benchmark::kMillisecond);

void BM_ReadDensityRegions(benchmark::State& state)
{
    const BenchCase& c = benchCase();
    layerflow::Dimensions d;
    // The density sizes equal the full mesh, matching the region attributes, which cover every
    // node and cell.
    d.NNODE = d.NNODE_DEN = c.nnode;
    d.NELEM = d.NELEM_DEN = c.nelem;
    d.NLAYER = kLayers;
    layerflow::ModelArrays m;
    for (auto* a : {&m.TTT_INT, &m.SAL_INT}) a->allocate(d.NNODE, d.NLAYER);
    for (auto* a : {&m.DEN_DIFF_H1, &m.DEN_DIFF_H2, &m.DEN_DIFF_V}) a->allocate(d.NELEM, d.NLAYER);
    for (auto* a : {&m.HEAT_SER_TIME, &m.HEAT_SER_QQS, &m.HEAT_SER_QCL, &m.HEAT_SER_QTMP, &m.HEAT_SER_QSDP})
        a->allocate(1);
    layerflow::GlobalConditions gc;
    gc.NLAYER = kLayers;
    gc.icon(6) = 1;
    layerflow::Constants k;
    // The constants are set before the loop because the reader takes k on each pass.
    layerflow::setConstantsBlock(k);
    lftest::OpenCase f(c.path);
    for (auto _ : state) {
        layerflow::READ_DENSITY_CONDITIONS(d, m, f.fid, f.ier, gc, k);
        benchmark::DoNotOptimize(m.DEN_DIFF_H1.data());
    }
}
BENCHMARK(BM_ReadDensityRegions)->Unit(benchmark::kMillisecond);

} // namespace
