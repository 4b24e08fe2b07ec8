// The momentum routines of layerflow_zonewind against the base routines of
// layerflow on one state, measured in the same run: EDDY_VISCOSITY with the
// density model off and on, COMPUTE_FRICTION and ELEMENT_LAYER_THICKNESS;
// a triangulated rectangle of about 100k nodes and 200k triangles with 10
// layers, all present. Then EDDY_DENSITY_TERMS alone at 40 layers on about
// 50k triangles, with the growth of the peak memory against the tables it
// reads.

#include "BenchSupport.h"

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/hydro/Friction.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/testsupport/Startup.h"
#include "layerflow/zonewind/Coefficients.h"
#include "layerflow/zonewind/Momentum.h"
#include "layerflow/zonewind/Wind.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

using namespace layerflow;

namespace {

// Times the base and the variant momentum routines on one prepared state, so that their figures
// can be set side by side. A case builds the mesh, fills the base arrays and the variant's copies
// with equal values, and then derives wind stress and step coefficients from them. The 10-layer
// case is shared by the eddy, friction and thickness benchmarks, which switch between the two
// routines with a flag; the 40-layer case serves the density terms alone. Counters for model size,
// triangles and peak memory growth are added after each timed loop.
struct Case {
    std::unique_ptr<lftest::Startup> s;
    std::unique_ptr<zonewind::ZonewindArrays> z = std::make_unique<zonewind::ZonewindArrays>();
    double modelMb = 0;

    Case(double side, double maxArea, int layers)
    {
        lftest::StartupInput in;
        // The area limit sets the least number of triangles: a side of 3000 with 62 per triangle
        // needs at least 9,000,000 / 62 = 145,161 of them, and the mesher makes more because most
        // stay below the limit.
        in.mesh = lftest::meshPolygon({{0, 0}, {side, 0}, {side, side}, {0, side}}, maxArea);
        // With 10 layers the depth is 12.0 while the nine layer depths add up to 9.0, so water is
        // left for the tenth and no layer is missing.
        in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 1.2 * layers);
        in.layerDepths.assign(static_cast<std::size_t>(layers - 1), 1.0);
        // The density arrays get the full mesh size, since the loops below write temperature,
        // chlorinity and density at every node.
        in.dimensions = [](Dimensions& d) {
            d.NNODE_DEN = d.NNODE;
            d.NELEM_DEN = d.NELEM;
        };
        in.beforeMesh = [](lftest::Startup& st) { st.gc.icon(6) = 1; };
        s = lftest::startUp(in);
        const char* current = nullptr;
        z->allocate(ArrayExtents(s->d, FieldRows::Full), current);
        ModelArrays& m = *s->m;
        GlobalConditions& gc = s->gc;
        gc.ROUGH_MODE = 1;
        gc.DT = 2.0;
        gc.CORIOLIS = 8e-5;
        gc.icon(9) = 1;
        gc.icon(14) = 2;
        const int nn = s->grid.nnode(), ne = s->grid.nelem();
        for (int e = 1; e <= ne; ++e) {
            m.ELEM_MANNING(e) = 0.03;
            // 0.0009 is the square of the Manning value 0.03 set above; the two must be changed
            // together.
            m.ELEM_GN2(e) = gc.GRAVITY * 0.0009;
            // Elements 3, 6, 9 and so on get no wind, so a windless third is timed along with the
            // rest.
            z->ELEM_WIND_SPEED(e) = e % 3 == 0 ? 0.0 : 8.0;
            z->ELEM_WIND_DIR(e) = 45.0;
            for (int k = 1; k <= layers; ++k) m.INTER_STRESS_COEF(e, k) = 0.01;
        }
        for (int k = 1; k <= layers; ++k) {
            m.DEN_INT(k) = 1000.0;
            m.LAY_DEP(k) = 1.0;
        }
        // The fixed seed gives the same velocities in each run of the program, which keeps timings
        // comparable.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(-0.3, 0.3);
        for (int n = 1; n <= nn; ++n) {
            m.WATER_LEVEL(n) += 1e-5 * s->grid.NODE_X(n);
            m.LEVEL_RISE(n) = 1e-5 * s->grid.NODE_X(n);
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
                // One draw goes to both the base field and the variant's copy, so the two routines
                // work on identical velocities.
                m.U_VEL(n, k) = z->U_VEL_LAYER(n, k) = u(rng);
                m.V_VEL(n, k) = z->V_VEL_LAYER(n, k) = u(rng);
                m.W_VEL(n, k) = z->W_VEL_LAYER(n, k) = 1e-4;
                m.NODE_SPEED(n, k) = std::hypot(m.U_VEL(n, k), m.V_VEL(n, k));
                // Temperature falls by 0.3 per layer and rises slowly with x, which gives the
                // density a vertical and a horizontal gradient. In layer 1 at x = 3000 it is 20.0
                // - 0.3 + 0.3 = 20.0.
                m.TEMPERATURE(n, k) = 20.0 - 0.3 * k + 1e-4 * s->grid.NODE_X(n);
                m.CHLORINITY(n, k) = 10.0;
                m.DENSITY(n, k) = z->DENSITY_PREV(n, k) = KNUDSEN_DENSITY(m.TEMPERATURE(n, k), 10.0);
                z->LAYER_THICK_STEP(n, k) = m.LAYER_THICK(n, k);
            }
        }
        m.ELEM_GRAV_DENSITY.fill(gc.GRAVITY / 1000.0);
        m.EDY_PAR_H.fill(0.0);
        // Must follow the loop that sets wind speed and direction, from which the stresses are
        // made.
        zonewind::elementWindStress(s->d, *z, gc, s->c);
        zonewind::INIT_STEP_COEFFICIENTS(s->grid, m, *z, gc, s->c);
        modelMb = (allocatedBytes(m) + z->allocatedBytes()) / 1048576.0;
    }
};

Case& mainCase()
{
    // Built on the first call and then kept, so repeated calls by the benchmark library don't mesh
    // again. Changes made to it by one benchmark are seen by the next.
    static Case c(3000.0, 62.0, 10);
    return c;
}

void report(benchmark::State& state, const Case& c, double before)
{
    state.counters["model_MB"] = c.modelMb;
    state.counters["triangles"] = c.s->grid.nelem();
    state.counters["growth_MB"] = bench::peakMegabytes() - before;
}

void eddy(benchmark::State& state, bool variant)
{
    Case& c = mainCase();
    ModelArrays& m = *c.s->m;
    // Argument 0 turns the density model off and 1 turns it on; the arrays were sized for it at
    // start-up either way.
    c.s->gc.icon(6) = static_cast<int>(state.range(0));
    // Read after the case exists, so building its arrays does not count as growth.
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        // Each iteration starts from zero sums, so nothing carries over from the one before. The
        // fills are timed, equally for both routines.
        m.MOM_RHS_U.fill(0.0);
        m.MOM_RHS_V.fill(0.0);
        if (variant)
            zonewind::EDDY_VISCOSITY(m, *c.z, c.s->gc, c.s->c);
        else
            EDDY_VISCOSITY(m, c.s->gc, c.s->c);
        benchmark::ClobberMemory();
    }
    report(state, c, before);
}

void BM_EddyViscosityBase(benchmark::State& state) { eddy(state, false); }
void BM_EddyViscosityZonewind(benchmark::State& state) { eddy(state, true); }

void friction(benchmark::State& state, bool variant)
{
    Case& c = mainCase();
    ModelArrays& m = *c.s->m;
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        if (variant)
            zonewind::COMPUTE_FRICTION(m, *c.z, c.s->gc, c.s->c);
        else
            COMPUTE_FRICTION(m, c.s->gc, c.s->c);
        benchmark::ClobberMemory();
    }
    report(state, c, before);
}

void BM_ComputeFrictionBase(benchmark::State& state) { friction(state, false); }
void BM_ComputeFrictionZonewind(benchmark::State& state) { friction(state, true); }

void layers(benchmark::State& state, bool variant)
{
    Case& c = mainCase();
    ModelArrays& m = *c.s->m;
    // Set explicitly because the shared case may still have the density model on from an eddy run.
    c.s->gc.icon(6) = 0;
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        if (variant)
            zonewind::ELEMENT_LAYER_THICKNESS(m, *c.z, c.s->gc, c.s->c);
        else
            ELEMENT_LAYER_THICKNESS(m, c.s->gc, c.s->c);
        benchmark::ClobberMemory();
    }
    report(state, c, before);
}

void BM_ElementLayerThicknessBase(benchmark::State& state) { layers(state, false); }
void BM_ElementLayerThicknessZonewind(benchmark::State& state) { layers(state, true); }

// 40 layers on about 50k triangles: the density terms alone. tables_MB is
// what they read (ELEM_TENSOR4_H, ELEM_GRAV_DENSITY, DENSITY_PREV,
// LAYER_THICK_STEP, the force sums and the list).
void BM_DensityTerms40(benchmark::State& state)
{
    static Case c(1500.0, 62.0, 40);
    ModelArrays& m = *c.s->m;
    const double ne = c.s->grid.nelem(), nn = c.s->grid.nnode(), L = 40;
    // Doubles times 8 bytes: 28 per element and layer, 4 per node and layer and 6 per element. For
    // 50,000 triangles and 25,000 nodes that is 60,300,000 doubles, about 460 MB.
    const double tables = (ne * L * (27 + 1) + nn * L * 4 + ne * 6) * 8.0 / 1048576.0;
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        zonewind::EDDY_DENSITY_TERMS(m, *c.z);
        benchmark::ClobberMemory();
    }
    report(state, c, before);
    state.counters["tables_MB"] = tables;
}

// The initializer runs before main, so the benchmarks are registered by the time the library looks
// for them. Only the eddy pair takes arguments, as only eddy reads state.range(0).
const bool registered = [] {
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("BM_EddyViscosityBase", BM_EddyViscosityBase)->Arg(0)->Arg(1)->Unit(ms);
    benchmark::RegisterBenchmark("BM_EddyViscosityZonewind", BM_EddyViscosityZonewind)->Arg(0)->Arg(1)->Unit(ms);
    benchmark::RegisterBenchmark("BM_ComputeFrictionBase", BM_ComputeFrictionBase)->Unit(ms);
    benchmark::RegisterBenchmark("BM_ComputeFrictionZonewind", BM_ComputeFrictionZonewind)->Unit(ms);
    benchmark::RegisterBenchmark("BM_ElementLayerThicknessBase", BM_ElementLayerThicknessBase)->Unit(ms);
    benchmark::RegisterBenchmark("BM_ElementLayerThicknessZonewind", BM_ElementLayerThicknessZonewind)->Unit(ms);
    benchmark::RegisterBenchmark("BM_DensityTerms40", BM_DensityTerms40)->Unit(ms);
    return true;
}();

} // namespace
