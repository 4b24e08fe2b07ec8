// The flow-step routines of the hydrodynamic core on about 100k nodes and
// 200k triangles with 10 layers, all present: COMPUTE_FRICTION, the
// continuity stage (CORRECT_LAYER_FLUX, ASSEMBLE_CONTINUITY,
// UPDATE_WATER_LEVEL), ELEMENT_LAYER_THICKNESS, WET_DRY_UPDATE with 1 % of
// the nodes turning wet, VELOCITY_CORRECTION; each next to a streaming
// triad over the bytes the routine must touch, measured in the same run.

#include "layerflow/hydro/Continuity.h"
#include "layerflow/hydro/Friction.h"
#include "layerflow/hydro/VelocityCorrection.h"
#include "layerflow/hydro/WetDry.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/testsupport/Startup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace layerflow;

namespace {

constexpr int kLayers = 10;

// The mesh of the triangulation engine with its nodes numbered band by band
// (bands of 20 m across y, x within a band) and its triangles by their
// smallest node, as a grid generator numbers them.
lftest::Mesh numberedMesh()
{
    const lftest::Mesh raw = lftest::meshPolygon({{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}}, 62.0);
    const int nn = raw.nnode();
    std::vector<int> order(static_cast<std::size_t>(nn));
    for (int i = 0; i < nn; ++i) order[static_cast<std::size_t>(i)] = i;
    auto key = [&](int i) { return std::make_pair(static_cast<int>(raw.y[i] / 20.0), raw.x[i]); };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    lftest::Mesh m;
    std::vector<int> number(static_cast<std::size_t>(nn) + 1);
    for (int i = 0; i < nn; ++i) {
        const int old = order[static_cast<std::size_t>(i)];
        m.x.push_back(raw.x[old]);
        m.y.push_back(raw.y[old]);
        number[static_cast<std::size_t>(old) + 1] = i + 1;
    }
    std::vector<std::array<int, 3>> tri;
    for (std::size_t t = 0; t < raw.triangles.size(); t += 3)
        tri.push_back({number[raw.triangles[t]], number[raw.triangles[t + 1]], number[raw.triangles[t + 2]]});
    std::sort(tri.begin(), tri.end(), [](const auto& a, const auto& b) {
        return std::min({a[0], a[1], a[2]}) < std::min({b[0], b[1], b[2]});
    });
    for (const auto& t : tri) m.triangles.insert(m.triangles.end(), t.begin(), t.end());
    return m;
}

struct Flow {
    std::unique_ptr<lftest::Startup> s;
    std::vector<std::int32_t> toWet; // nodes the wet/dry benchmark dries before each pass
    // Bytes each routine must read or write at least once.
    double frictionBytes = 0, continuityBytes = 0, stepBytes = 0, layerBytes = 0, correctionBytes = 0;

    Flow()
    {
        lftest::StartupInput in;
        in.mesh = numberedMesh();
        in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 12.0);
        in.layerDepths.assign(kLayers - 1, 1.0);
        s = lftest::startUp(in);
        ModelArrays& m = *s->m;
        const int nn = s->grid.nnode(), ne = s->grid.nelem();
        s->gc.ROUGH_MODE = 1;
        s->gc.PRSS_FRX = 1;
        s->gc.DT = 2.0;
        for (int e = 1; e <= ne; ++e) {
            m.ELEM_MANNING(e) = 0.03;
            m.ELEM_GN2(e) = s->gc.GRAVITY * 0.0009;
            for (int k = 1; k <= kLayers; ++k) m.INTER_STRESS_COEF(e, k) = 0.01;
        }
        for (int k = 1; k <= kLayers; ++k) m.DEN_INT(k) = 1000.0 + k;
        m.DENSITY.allocate(nn, kLayers);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-0.3, 0.3);
        for (int k = 1; k <= kLayers; ++k)
            for (int n = 1; n <= nn; ++n) {
                m.U_VEL(n, k) = u(rng);
                m.V_VEL(n, k) = u(rng);
                m.NODE_SPEED(n, k) = std::hypot(m.U_VEL(n, k), m.V_VEL(n, k));
                m.DENSITY(n, k) = 1000.0;
                m.POISSON_PRESSURE(n, k) = 1000.0;
            }
        for (int n = 1; n <= nn; ++n) m.SURF_RATE(n) = 1e-5 * u(rng);
        INIT_STEP_COEFFICIENTS(s->grid, m, s->gc, s->c);
        // Every hundredth node, none next to another, for the wet/dry pass.
        std::vector<char> near(static_cast<std::size_t>(nn) + 1, 0);
        for (int n = 1; n <= nn && static_cast<int>(toWet.size()) < nn / 100; n += 37) {
            if (m.NODE_CODE(n) != 0 || near[static_cast<std::size_t>(n)]) continue;
            toWet.push_back(n);
            for (int r = 1; r <= m.NODE_RING2_COUNT(n); ++r)
                near[static_cast<std::size_t>(m.NODE_RING2_LIST(n, r))] = 1;
        }

        const double N = nn, P = ne, L = kLayers, d = 8, i4 = 4;
        double stencil = 0;
        for (int e = 1; e <= ne; ++e) stencil += m.STENCIL1_NNODE(e);
        // Friction: node fluxes over all layers (U, V, speed read; QX, QY
        // written), the layer-1 thickness and depth, the list; per triangle
        // the mass, triple and derivative tables and the layer-1 slices of
        // the 3 x 3 tables, the six position x layer tables, the stencil and
        // the active flags.
        frictionBytes = N * L * d * 5 + N * d * 2 + N * L * i4 + P * (4 * i4 + 8 * d) + P * (27 + 9 + 3 * 9 + 6) * d +
                        P * (2 * 9 + 6 * 9 + 3 + 2 + 5) * d + P * L * 6 * d + stencil * i4;
        // Continuity stage: layers 2.. of U, V, W, the work column, the
        // lumped masses and active flags; per triangle and layer the slope,
        // node-thickness and matrix tables; layer 1 of the same and the
        // node columns of the level update.
        continuityBytes =
            N * L * (5 * d + i4) + P * (9 + 6) * d + P * L * (2 + 3) * d + N * (8 * d + i4) + P * (4 * i4);
        stepBytes = frictionBytes + continuityBytes;
        // Re-layering coefficients: layers 2..10 of every per-layer table
        // (thickness sums, friction, 3 x 3 mass, inverse, derivative
        // tables, node thickness, slopes), the lumped node columns, the
        // cleared pressure weights and friction, and the fixed element tables.
        const double L2 = L - 1;
        layerBytes = N * L * d + P * L2 * (2 + 3) * d + P * L2 * 9 * 8 * d + P * L2 * 9 * d + P * L2 * (3 + 2) * d +
                     N * L2 * 3 * d + P * L * (3 * 2 + 1) * d + P * (27 + 9 + 27 + 6 + 3) * d + P * 5 * i4;
        // Velocity correction: U, V, W, thickness, density, pressure, lumped
        // area and active flags per node and layer, U, V, pressure written,
        // four work tables written and read; the element tables.
        correctionBytes = N * L * (7 * d + i4) + N * L * 3 * d + N * L * 4 * 2 * d + P * (9 + 3 + 6) * d + P * 5 * i4;
    }
};

Flow& flow()
{
    static Flow f;
    return f;
}

void report(benchmark::State& state, double bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MB"] = bytes / 1e6;
    state.counters["nodes"] = flow().s->grid.nnode();
    state.counters["triangles"] = flow().s->grid.nelem();
}

void BM_ComputeFriction(benchmark::State& state)
{
    Flow& f = flow();
    for (auto _ : state) {
        COMPUTE_FRICTION(*f.s->m, f.s->gc, f.s->c);
        benchmark::ClobberMemory();
    }
    report(state, f.frictionBytes);
}

void continuity(Flow& f)
{
    ModelArrays& m = *f.s->m;
    // Every pass starts from the same levels (no drift towards the floor).
    static const solver::FArray<double, 1> level = m.H_SURF;
    std::copy(level.begin(), level.end(), m.H_SURF.begin());
    m.CONT_RHS.fill(0.0);
    CORRECT_LAYER_FLUX(m, f.s->gc);
    ASSEMBLE_CONTINUITY(m, f.s->gc);
    UPDATE_WATER_LEVEL(f.s->grid, m, f.s->gc, f.s->c);
}

void BM_ContinuityStage(benchmark::State& state)
{
    Flow& f = flow();
    for (auto _ : state) {
        continuity(f);
        benchmark::ClobberMemory();
    }
    report(state, f.continuityBytes);
}

void BM_StepRoutines(benchmark::State& state)
{
    Flow& f = flow();
    for (auto _ : state) {
        COMPUTE_FRICTION(*f.s->m, f.s->gc, f.s->c);
        continuity(f);
        benchmark::ClobberMemory();
    }
    report(state, f.stepBytes);
}

void BM_ElementLayerThickness(benchmark::State& state)
{
    Flow& f = flow();
    for (auto _ : state) {
        ELEMENT_LAYER_THICKNESS(*f.s->m, f.s->gc, f.s->c);
        benchmark::ClobberMemory();
    }
    report(state, f.layerBytes);
}

void BM_VelocityCorrection(benchmark::State& state)
{
    Flow& f = flow();
    VELOCITY_CORRECTION(*f.s->m, f.s->gc, f.s->c); // sizes the kept work arrays
    for (auto _ : state) {
        VELOCITY_CORRECTION(*f.s->m, f.s->gc, f.s->c);
        benchmark::ClobberMemory();
    }
    report(state, f.correctionBytes);
}

void BM_WetDryUpdate(benchmark::State& state)
{
    Flow& f = flow();
    ModelArrays& m = *f.s->m;
    for (int n = 1; n <= f.s->grid.nnode(); ++n) m.NODE_STEP_COUNT(n) = 0;
    std::int64_t changed = 0;
    for (auto _ : state) {
        // 1 % of the nodes dry, to turn wet in the pass.
        for (std::int32_t n : f.toWet) {
            m.WET_LAYER(n, 1) = 0;
            m.NODE_STEP_COUNT(n) = 0;
            m.H_SURF(n) = 0.0;
        }
        WET_DRY_UPDATE(f.s->grid, m, f.s->gc, f.s->c);
        benchmark::ClobberMemory();
        changed = 0;
        for (std::int32_t n : f.toWet) changed += m.WET_LAYER(n, 1) == 1;
    }
    state.counters["changed"] = static_cast<double>(changed);
    state.counters["nodes"] = f.s->grid.nnode();
}

// A triad a = b + s c over three arrays that hold `bytes` together.
void BM_Stream(benchmark::State& state, double Flow::*bytes)
{
    const double total = flow().*bytes;
    const std::size_t n = static_cast<std::size_t>(total / 24.0);
    std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) a[i] = b[i] + 0.5 * c[i];
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
    state.counters["MB"] = total / 1e6;
}

} // namespace

BENCHMARK(BM_ComputeFriction)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stream, friction_bytes, &Flow::frictionBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContinuityStage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stream, continuity_bytes, &Flow::continuityBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepRoutines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stream, step_bytes, &Flow::stepBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementLayerThickness)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stream, layer_bytes, &Flow::layerBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelocityCorrection)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stream, correction_bytes, &Flow::correctionBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WetDryUpdate)->Unit(benchmark::kMillisecond);
