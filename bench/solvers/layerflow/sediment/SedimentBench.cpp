// The sediment model on a triangulated rectangle of 317 x 317 nodes (about
// 100k nodes, 200k triangles), 10 flow layers, every node wet and flowing,
// the two ends open (constant concentration in, equilibrium out):
// - BM_SuspendedStep: one suspended step with 5 suspended classes;
// - BM_SuspendedReference: the same batched transport kernel calls for 5
//   scalars on (node, layer) arrays of their own plus a plain update loop
//   over SUS_CONC, in the same run;
// - BM_BedStep: one bed step with 10 classes and 15 bed layers (bed shear,
//   rates, divergence, entrainment, collapse, bed layers, feedback).
// growth_MB is the growth of the process's peak memory while a benchmark
// runs.

#include "BenchSupport.h"

#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/sediment/Stage.h"
#include "layerflow/testsupport/Startup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace layerflow;

namespace {

// Times the steps of the sediment model on a shared Case. Its constructor has startUp() build the
// model, then sets grain classes, flow and boundary values, runs the sediment set-up calls and
// fills the concentrations. fill() writes the same numbers to SUS_CONC and to the reference's own
// fields, and both suspended benchmarks call it first so that they start alike. The bed step does
// not, and works on the state it finds.
constexpr int kSide = 317, kLayers = 10, kClasses = 10, kSuspended = 5;
constexpr double kSpacing = 10.0;

struct Case {
    std::unique_ptr<lftest::Startup> s;
    SedimentWork w;
    std::vector<solver::FArray<double, 2>> field, terms, diffs; // the reference's own scalars

    Case()
    {
        lftest::StartupInput in;
        in.mesh = lftest::gridMesh(kSide, kSide, kSpacing, kSpacing);
        const int nn = in.mesh.nnode();
        in.depth.assign(static_cast<std::size_t>(nn), 5.0);
        // Nine depths of 0.5 out of a total of 5.0 leave 0.5 for the tenth layer.
        in.layerDepths.assign(kLayers - 1, 0.5);
        in.groups.resize(2);
        for (int j = 0; j < kSide; ++j) {
            // Nodes are numbered along the rows, so group 0 collects the first node of each row
            // (1, 318, ...) and group 1 the last (317, 634, ...).
            in.groups[0].push_back(j * kSide + 1);
            in.groups[1].push_back(j * kSide + kSide);
        }
        in.dimensions = [](Dimensions& d) {
            d.NNODE_SED = d.NNODE;
            d.NELEM_SED = d.NELEM;
            d.NGRAIN_SED = kClasses;
            d.NBED_SED = 15;
        };
        // The references below point into s, so they can be taken only after this call.
        s = lftest::startUp(in);
        GlobalConditions& gc = s->gc;
        ModelArrays& m = *s->m;
        const Dimensions& d = s->d;
        const Constants& c = s->c;
        gc.icon(12) = gc.icon(13) = 1;
        gc.NGRAIN = kClasses;
        gc.NSUS_CLASS = kSuspended;
        gc.S_S = 1.65;
        gc.DDM = 0.25;
        gc.RAMDA = 40.0;
        gc.IFCS_00 = 1;
        gc.IEES_00 = 1;
        gc.ICAS_00 = 2;
        gc.IBK_00 = 1;
        gc.I_TAU = 1;
        gc.ITYPE_SUS = 0;
        gc.DTYPE_SUS = 0;
        gc.SED_STEP_INTERVAL = 100;
        gc.BED_ACCEL_FACTOR = 1.0;
        gc.STATIC_FRICTION = widen(0.4f);
        gc.KINETIC_FRICTION = widen(0.7f);
        for (int k = 1; k <= kClasses; ++k) {
            const double dk = 0.0002 * k, sgd = gc.S_S * gc.GRAVITY * dk;
            // The derived grain values are kept beside the diameter. For k = 1 and a gravity of
            // 9.8, sgd is 1.65 * 9.8 * 0.0002 = 3.23e-3 and GRAIN_SQRT_SGD3, the root of sgd * dk
            // * dk, is 1.14e-5.
            m.GRAIN_DIAM(k) = dk;
            m.GRAIN_SGD(k) = sgd;
            m.GRAIN_SQRT_SGD3(k) = std::sqrt(sgd * dk * dk);
            m.GRAIN_INV2D(k) = 1.0 / (2.0 * dk);
            m.FALL_VELOCITY(k) = 0.01 * k;
            m.FALL_VEL_BY_KARMAN(k) = m.FALL_VELOCITY(k) / c.KARMAN;
            // 0.01 * k repeats FALL_VELOCITY(k), so the two have to be changed together.
            m.GRAIN_RP3_BY_W5(k) = std::pow(std::sqrt(sgd * dk * dk) / c.KIN_VISCOSITY, 3) / std::pow(0.01 * k, 5);
            m.GRAIN_COEF_W0S(k) = 0.14 / (m.FALL_VELOCITY(k) * (1.0 + gc.S_S));
        }
        for (std::int32_t e = 1; e <= d.NELEM; ++e) {
            m.ELEM_GN2(e) = gc.GRAVITY * 0.03 * 0.03;
            m.SUS_DIFF_H(e) = m.SUS_DIFF_H2(e) = 1.0;
            m.SUS_DIFF_V(e) = 1e-3;
        }
        for (std::int32_t n = 1; n <= d.NNODE; ++n) {
            m.MOVABLE_DEPTH(n) = -5.0;
            m.BED_ANGLE(n) = 30.0;
            m.BED_ELEV(n) += 1e-3 * std::sin(0.01 * s->grid.NODE_X(n));
            for (int l = 1; l <= 3; ++l)
                for (int k = 1; k <= kClasses; ++k) m.BED_FRACTION(n, k, l) = 10.0;
            for (std::int32_t k = 1; k <= kLayers; ++k) {
                m.U_VEL(n, k) = 0.8 + 0.2 * std::sin(0.003 * s->grid.NODE_X(n));
                m.V_VEL(n, k) = 0.1 * std::cos(0.004 * s->grid.NODE_Y(n));
                m.W_VEL(n, k) = 1e-4;
            }
        }
        for (std::int32_t g = 1; g <= 2; ++g) {
            m.BND_SUS_TYPE(g) = g == 1 ? 1 : 0;
            for (int k = 1; k <= kClasses; ++k) m.BND_SUS_CONC(g, k) = 1e-4;
        }
        sedimentBedSetup(d, m, gc);
        sedimentShearSetup(d, m, gc, c);
        // The work arrays are allocated after the grain settings in gc and before
        // sedimentInitialState(), which is handed w.
        w.allocate(d, s->grid, m, gc);
        sedimentInitialState(d, m, w, gc, c);
        layerMassMatrices(m, 1, kLayers);
        layerNodeWeights(m, 1, kLayers);
        lumpNodeVolumes(m, gc);
        EDDY_ELEMENT_TERMS(m);
        for (std::int32_t k = 1; k <= kLayers; ++k)
            for (std::int32_t i = 1; i <= d.NELEM; ++i) m.ELEM_UPEAK(i, k) = m.ELEM_VPEAK(i, k) = 5.0;
        // Fifteen arrays of 100,489 x 10 doubles, about 8 MB each. They exist before a benchmark
        // reads its starting peak, so creating them does not show in growth_MB.
        for (auto* v : {&field, &terms, &diffs}) v->assign(kSuspended, solver::FArray<double, 2>(d.NNODE, kLayers));
        fill();
    }

    void fill()
    {
        ModelArrays& m = *s->m;
        for (std::int32_t k = 1; k <= kLayers; ++k)
            for (int c = 1; c <= kClasses; ++c)
                for (std::int32_t n = 1; n <= s->d.NNODE; ++n) {
                    // Stays between 0.9e-4 and 1.1e-4, so the starting field is positive at all
                    // nodes.
                    const double v = 1e-4 * (1.0 + 0.1 * std::sin(0.002 * n + c + k));
                    m.SUS_CONC(n, c, k) = v;
                    if (c <= kSuspended) field[static_cast<std::size_t>(c - 1)](n, k) = v;
                }
    }
};

Case& sharedCase()
{
    static Case c;
    return c;
}

void report(benchmark::State& state, double before)
{
    state.counters["peak_MB"] = bench::peakMegabytes();
    state.counters["growth_MB"] = bench::peakMegabytes() - before;
}

void BM_SuspendedStep(benchmark::State& state)
{
    Case& c = sharedCase();
    // Earlier runs change SUS_CONC in the shared case; refilling gives each run the same starting
    // concentrations.
    c.fill();
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        suspendedStep(c.s->d, *c.s->m, c.w.suspended, c.s->gc);
        benchmark::ClobberMemory();
    }
    report(state, before);
}

void BM_SuspendedReference(benchmark::State& state)
{
    Case& c = sharedCase();
    c.fill();
    ModelArrays& m = *c.s->m;
    const GlobalConditions& gc = c.s->gc;
    const std::int32_t nn = c.s->d.NNODE;
    TransportBatch b;
    b.nodes = nn;
    // The batch holds addresses of the case's arrays, one triple per class; the vectors are sized
    // in the constructor and not resized afterwards, so the addresses stay valid.
    for (std::size_t s = 0; s < kSuspended; ++s) b.vertical.push_back({&c.terms[s], &c.field[s], &c.diffs[s]});
    const TransportCoefficients co{gc.suspendedHorizontal(), gc.suspendedVertical(), &c.w.suspended.DX,
                                   &c.w.suspended.DY,        &c.w.suspended.DV,      &m.SUS_DIFFUSION_A21,
                                   &m.SUS_DIFFUSION_A22};
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        // Zeroed each time so that nothing from the previous iteration is left in them when the
        // kernel runs.
        for (auto& t : c.terms) t.fill(0.0);
        diffuseScalars(m, co, b);
        for (std::int32_t k = 1; k <= kLayers; ++k)
            for (int cl = 1; cl <= kSuspended; ++cl)
                for (std::int32_t n = 1; n <= nn; ++n) {
                    // Skips node layers that have no volume or are not active. For the rest the
                    // result is cut off at 0: a concentration of 1e-4 with a product of 1.5e-4
                    // becomes 0, not -0.5e-4.
                    if (m.NODE_VOLUME(n, k) == 0.0 || m.ACTIVE_LAYER(n, k) != 1) continue;
                    m.SUS_CONC(n, cl, k) =
                        std::max(0.0, m.SUS_CONC(n, cl, k) - m.NODE_DT_VOLUME(n, k) * m.SUS_LOSS(n, cl, k));
                }
        benchmark::ClobberMemory();
    }
    report(state, before);
}

void BM_BedStep(benchmark::State& state)
{
    Case& c = sharedCase();
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        SEDIMENT_TRANSPORT(c.s->d, c.s->grid, *c.s->m, c.w, c.s->gc, c.s->c);
        benchmark::ClobberMemory();
    }
    report(state, before);
}

} // namespace

// Benchmarks run in the order registered, so in a full run this one builds the shared case. The
// later ones measure their growth against a peak it may already have raised.
BENCHMARK(BM_SuspendedReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SuspendedStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BedStep)->Unit(benchmark::kMillisecond)->UseRealTime();
