// The output of one result time and of one print time on 100,000 nodes and
// 10 layers:
// - BM_ResultStep: the result step (the 33 flow arrays and the 30 density
//   arrays) against the same 63 arrays written straight through
//   CG_UMBO_WRITE_SOL_NODE_REAL_F2C, alternating in the same run and the
//   same file; counters: seconds per output of each and their ratio.
// - BM_PrintStep: the hydraulic listing (1,000,000 table lines) into a print
//   file; items are table lines.
// - BM_TableLines: one table line layout written by Layout::format and by
//   its FastRecord; items are lines.
// - BM_Echo: the start-up echo of the lattice's triangles with the density
//   model and the detailed water-quality model (two plankton groups), its
//   diffusion and kinetic parameters varying by area (argument 0), and
//   its initial values too (argument 1); items are lines.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/output/Echo.h"
#include "layerflow/output/ResultNames.h"
#include "layerflow/output/Steps.h"

#include <solver/Format.h>
#include <umbolib/CalcFile.h>
#include <umbolib/umbolib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace layerflow;

namespace {

// Times the file output of the layerflow model on a synthetic lattice. The benchmarks that write
// files make a scratch directory, build a ModelArrays record sized by a Dimensions value, reset
// the shared state behind conditions(), time the output step and then remove the directory. The
// two that print text also hand their FILE to setPrintFile before the step and take it back before
// closing it. The table line benchmark works in memory and needs none of this.
constexpr int kNi = 400, kNj = 250; // 100,000 nodes
constexpr int kLayers = 10;

// mkdtemp replaces the trailing XXXXXX in place, which is why the path is held in a writable
// string and that same string is returned. A failure ends the process, so callers get an existing
// directory and have to remove it themselves.
std::string scratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lfoutput_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// A model record of the lattice with every layer present and wet, density on.
std::unique_ptr<ModelArrays> latticeModel(Dimensions& d)
{
    d.NNODE = kNi * kNj;
    // Each lattice cell is cut into two triangles: 2 * 399 * 249 = 198,702 elements.
    d.NELEM = 2 * (kNi - 1) * (kNj - 1);
    d.NLAYER = kLayers;
    d.NBOUND = d.NBND_NODE_MAX = 1;
    d.NNODE_DEN = d.NNODE;
    auto m = std::make_unique<ModelArrays>();
    // The arrays are sized from d, so the extents have to be set first. The caller keeps d and
    // passes it on to the output step together with the record.
    allocateModelArrays(*m, d, false);
    for (int j = 1; j <= d.NNODE; ++j) {
        m->H_SURF(j) = 1.0 + 1e-5 * j;
        m->Z_BOT(j, 1) = -5.0 - 1e-6 * j;
        m->INIT_ELEV(j) = 2.0;
        m->DEPTH_INIT(j) = 6.0;
        m->NODE_NLAYER(j) = kLayers;
        for (int k = 1; k <= kLayers; ++k) {
            m->WET_LAYER(j, k) = m->ACTIVE_LAYER(j, k) = 1;
            m->U_VEL(j, k) = 0.3 + 1e-6 * j - 0.01 * k;
            m->V_VEL(j, k) = -0.1 + 2e-6 * j;
            m->W_VEL(j, k) = 1e-5 * k;
            m->LAYER_THICK(j, k) = 0.5;
            // Sum of the thicknesses from layer k to the last one: 0.5 * 10 = 5.0 at k = 1 and 0.5
            // at k = 10.
            m->COLUMN_HEIGHT(j, k) = 0.5 * (kLayers - k + 1);
            m->DENSITY(j, k) = 1020.0 + 0.01 * k;
            m->TEMPERATURE(j, k) = 20.0 - 0.1 * k;
            m->CHLORINITY(j, k) = 17.0;
        }
    }
    return m;
}

void writeLattice(const std::string& path)
{
    std::vector<double> x, y;
    for (int j = 0; j < kNj; ++j)
        for (int i = 0; i < kNi; ++i) {
            x.push_back(10.0 * i);
            y.push_back(10.0 * j);
        }
    std::vector<int> tri;
    for (int j = 0; j + 1 < kNj; ++j)
        for (int i = 0; i + 1 < kNi; ++i) {
            // Node numbers count from 1 with i running fastest. The first cell gives a = 1, b = 2,
            // c = 402 and e = 401, hence the triangles (1, 2, 402) and (1, 402, 401), which share
            // the diagonal from a to c.
            const int a = j * kNi + i + 1, b = a + 1, c = a + kNi + 1, e = a + kNi;
            tri.insert(tri.end(), {a, b, c, a, c, e});
        }
    // f goes out of scope when the function returns, before BM_ResultStep opens the same path in
    // modify mode.
    umbolib::CalcFile f(path, umbolib::OpenMode::Create);
    f.writeUnstructuredGrid2d(x, y, tri);
}

void BM_ResultStep(benchmark::State& state)
{
    const std::string dir = scratchDir();
    const std::string path = dir + "/result.cgn";
    writeLattice(path);
    Dimensions d;
    auto m = latticeModel(d);
    resetConditions();
    GlobalConditions& gc = conditions();
    gc.icon(6) = 1;

    // The same 63 arrays, ready to be written straight.
    std::vector<std::string> names;
    std::vector<std::vector<double>> arrays;
    // value is called with node numbers from 1 while the vector counts from 0. Names and arrays
    // are appended as a pair, so index i refers to the same output in both.
    const auto add = [&](const std::string& name, const auto& value) {
        std::vector<double> v(static_cast<std::size_t>(d.NNODE));
        for (int j = 1; j <= d.NNODE; ++j) v[j - 1] = value(j);
        names.push_back(name);
        arrays.push_back(std::move(v));
    };
    add("Initial Elevation (m)", [&](int j) { return m->INIT_ELEV(j); });
    add("Water surface elevation (m)", [&](int j) { return m->H_SURF(j) + m->Z_BOT(j, 1); });
    add("Depth (m)", [&](int j) { return m->H_SURF(j) + m->COLUMN_HEIGHT(j, 2); });
    for (int k = 1; k <= kLayers; ++k) {
        add(layerName(kVelocityXNames, k), [&](int j) { return m->U_VEL(j, k); });
        add(layerName(kVelocityYNames, k), [&](int j) { return m->V_VEL(j, k); });
    }
    add("Average_V (m_s)", [&](int j) { return m->U_VEL(j, 1); });
    // The name for layer k takes W_VEL of layer k - 1, so this adds nine arrays. With the three
    // scalars, twenty velocity components and the average that makes 33; density, temperature and
    // salinity add 30 more.
    for (int k = 2; k <= kLayers; ++k) add(layerName(kVerticalVNames, k), [&](int j) { return m->W_VEL(j, k - 1); });
    for (int k = 1; k <= kLayers; ++k) add(layerName(kDensityNames, k), [&](int j) { return m->DENSITY(j, k); });
    for (int k = 1; k <= kLayers; ++k) {
        add(layerName(kTemperatureNames, k), [&](int j) { return m->TEMPERATURE(j, k); });
    }
    for (int k = 1; k <= kLayers; ++k) add(layerName(kSalinityNames, k), [&](int j) { return m->CHLORINITY(j, k); });

    int fid = 0, ier = 0;
    const int mode = UMBO_MODE_MODIFY;
    // The _F2C entry points follow Fortran calling: scalars go by address and the length of the
    // string is an extra integer at the end.
    CG_UMBO_OPEN_F2C(path.c_str(), &mode, &fid, &ier, static_cast<int>(path.size()));
    // time is shared by both writers and moves on by 60 for each, so no two solutions in the file
    // have the same time: the first pass writes 60 and 120, the second 180 and 240.
    double resultSeconds = 0, straightSeconds = 0, time = 0;
    int outputs = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // Half of the outputs write the straight arrays first, so that
        // neither side always follows the other's flush.
        const bool straightFirst = outputs % 2 == 1;
        const auto straight = [&] {
            CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
            time += 60.0;
            CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &time, &ier);
            for (std::size_t i = 0; i < names.size(); ++i) {
                CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, names[i].c_str(), arrays[i].data(), &ier,
                                                static_cast<int>(names[i].size()));
            }
            CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
        };
        const auto result = [&] {
            gc.TIME = time += 60.0;
            resultStep(d, *m, fid, ier, conditions());
        };
        const auto timed = [](const auto& f) {
            const auto t0 = clock::now();
            f();
            return std::chrono::duration<double>(clock::now() - t0).count();
        };
        if (straightFirst) {
            straightSeconds += timed(straight);
            resultSeconds += timed(result);
        } else {
            resultSeconds += timed(result);
            straightSeconds += timed(straight);
        }
        ++outputs;
    }
    CG_UMBO_CLOSE_F2C(&fid, &ier);
    const double n = static_cast<double>(state.iterations());
    state.counters["result_s"] = resultSeconds / n;
    state.counters["straight_s"] = straightSeconds / n;
    // The iteration count cancels out, so the ratio is taken from the totals: 2.2 s against 2.0 s
    // gives 1.1, and a value above 1 means the result step is slower.
    state.counters["ratio"] = resultSeconds / straightSeconds;
    state.counters["arrays"] = static_cast<double>(names.size());
    std::filesystem::remove_all(dir);
}
// An even count gives both orders equal weight, four outputs each. It also bounds the file, which
// grows by two solutions per iteration.
BENCHMARK(BM_ResultStep)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_PrintStep(benchmark::State& state)
{
    const std::string dir = scratchDir();
    const std::string path = dir + "/print.txt";
    Dimensions d;
    auto m = latticeModel(d);
    resetConditions();
    setConstantsBlock(constants());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    setPrintFile(f);
    for (auto _ : state) {
        state.PauseTiming();
        // Reopening in mode wb truncates the file, so each pass writes from its start; this is
        // kept off the clock.
        f = std::freopen(path.c_str(), "wb", f);
        setPrintFile(f);
        state.ResumeTiming();
        printStep(d, *m, conditions(), constants());
        // The flush is inside the timed part, so that lines still in the stdio buffer count
        // towards the step.
        std::fflush(f);
    }
    setPrintFile(nullptr);
    std::fclose(f);
    state.SetItemsProcessed(state.iterations() * std::int64_t(d.NNODE) * kLayers);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrintStep)->Unit(benchmark::kMillisecond)->Iterations(5);

// Takes eight values: an integer, two fixed-point numbers, one number with exponent, two more of
// those after the first colon, a fixed-point number after the second and a last integer. The
// widths add up to 10 + 22 + 13 + 3 + 26 + 3 + 11 + 10 = 98 characters. The argument lists in
// BM_TableLines must keep this order.
const char* const kLayerLine = R"L(I10 2F11.4 1PE13.4 "  :" 2( 1PE13.4 ) "  :" F11.4 I10)L";

void BM_TableLines(benchmark::State& state)
{
    const bool fast = state.range(0) == 1;
    const solver::Layout layout(kLayerLine);
    const solver::FastRecord record(layout);
    std::string out;
    // Room for 131,072 bytes, while the loop empties the buffer once it passes 65,536. A line has
    // about a hundred bytes, so the string does not have to grow during the timing.
    out.reserve(1 << 17);
    std::int64_t lines = 0;
    for (auto _ : state) {
        for (int j = 1; j <= 100000; ++j) {
            const double u = 0.3 + 1e-6 * j, v = -0.1 + 2e-6 * j, w = 1e-5 * j;
            if (fast) {
                record.append(out, {j, u, v, w, u * 0.5, v * 0.5, 0.5, j});
            } else {
                out += layout.format({j, u, v, w, u * 0.5, v * 0.5, 0.5, j});
            }
            if (out.size() > (1 << 16)) out.clear();
        }
        lines += 100000;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(lines);
    state.SetLabel(fast ? "FastRecord" : "Layout::format");
}
BENCHMARK(BM_TableLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The echo at start-up of the lattice with the detailed model whose
// settings vary by area.
void BM_Echo(benchmark::State& state)
{
    const bool initialByArea = state.range(0) == 1;
    const std::string dir = scratchDir();
    const std::string path = dir + "/echo.txt";
    Dimensions d;
    d.NNODE = kNi * kNj;
    d.NELEM = 2 * (kNi - 1) * (kNj - 1);
    d.NLAYER = kLayers;
    d.NBOUND = d.NBND_NODE_MAX = 1;
    d.NNODE_DEN = d.NNODE_WQ = d.NNODE_WQ10 = d.NNODE;
    d.NELEM_DEN = d.NELEM_WQ = d.NELEM_WQ10 = d.NELEM;
    d.NPHYTO = d.NZOO = 2;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, d, false);
    solver::FArray<std::int32_t, 1> n1(d.NELEM), n2(d.NELEM), n3(d.NELEM);
    solver::FArray<double, 1> x(d.NNODE), y(d.NNODE);
    for (int j = 0; j < kNj; ++j) {
        for (int i = 0; i < kNi; ++i) {
            const int n = j * kNi + i + 1;
            x(n) = 10.0 * i, y(n) = 10.0 * j;
            // 1 on the rim of the lattice and 0 inside; 2 * 400 + 2 * 248 = 1,296 nodes get a 1.
            m->NODE_CODE(n) = i == 0 || j == 0 || i == kNi - 1 || j == kNj - 1 ? 1 : 0;
            m->DEPTH_INIT(n) = 6.0 + 1e-5 * n, m->BED_ELEV(n) = -6.0 - 1e-5 * n, m->LAY_AREA(n) = 1 + n % 3;
            m->NODE_LAY_GROUP(n) = 1;
            for (auto* a : {&m->WSCD_RIN10, &m->SPO_RIN10, &m->BRG_RIN10, &m->WSCD_TNT10, &m->SPO_TNT10, &m->BRG_TNT10,
                            &m->BED_DO_NODE}) {
                (*a)(n) = 1.5e-6 * (1 + n % 7);
            }
            for (int k = 1; k <= kLayers; ++k) {
                for (int g = 1; g <= 2; ++g) m->CHL10_INIT(n, k, g) = m->ZPN10_INIT(n, k, g) = 12.5 + 0.5 * g;
                for (auto* a : {&m->RIN10_INIT, &m->RDO10_INIT, &m->RPO10_INIT, &m->TNI10_INIT, &m->TNDO10_INIT,
                                &m->TNPO10_INIT, &m->DO10_INIT}) {
                    (*a)(n, k) = 0.02 * k;
                }
            }
        }
    }
    int e = 0;
    for (int j = 0; j + 1 < kNj; ++j) {
        for (int i = 0; i + 1 < kNi; ++i) {
            const int a = j * kNi + i + 1;
            // The comma operator orders the assignments, so n2 and n3 use the e already raised by
            // n1. The first cell fills elements 1 and 2 with the same two triangles that
            // writeLattice makes of it.
            n1(++e) = a, n2(e) = a + 1, n3(e) = a + kNi + 1;
            n1(++e) = a, n2(e) = a + kNi + 1, n3(e) = a + kNi;
        }
    }
    for (e = 1; e <= d.NELEM; ++e) {
        m->ELEM_AREA(e) = 50.0, m->ELEM_MANNING(e) = 0.025, m->VEG_COEF(e) = e % 5 == 0 ? 0.3 : 0.0;
        m->VEG_TOP(e) = 1.5;
        for (int k = 1; k <= kLayers; ++k) {
            m->EDY_PAR_H(e, k) = 0.01, m->INTER_STRESS_COEF(e, k) = 0.0013;
            m->WQ_DIFF_HX(e, k) = 0.5 + 1e-6 * e, m->WQ_DIFF_V(e, k) = 1e-4;
        }
    }
    resetConditions();
    setConstantsBlock(constants());
    GlobalConditions& gc = conditions();
    gc.NBOUND = 1, gc.LAYER_MODE = 1;
    gc.icon(6) = 1, gc.icon(7) = 3, gc.icon(8) = 1, gc.icon(14) = 1;
    gc.IDHP_PARA = 1, gc.WQ_GROUP_MODE = 3, gc.WQ_INIT_MODE = initialByArea ? 1 : 0;
    const EchoGrid grid{n1, n2, n3, x, y};
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::int64_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f = std::freopen(path.c_str(), "wb", f);
        setPrintFile(f);
        state.ResumeTiming();
        echoRunConditions(d, *m, grid, conditions());
        std::fflush(f);
        state.PauseTiming();
        std::ifstream in(path);
        // The lines are counted off the clock from the flushed file. As the file was truncated at
        // the start of the pass, only the lines of this pass are added.
        lines += std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
        state.ResumeTiming();
    }
    setPrintFile(nullptr);
    std::fclose(f);
    state.SetItemsProcessed(lines);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Echo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
