// The density, heat-budget, water-quality and sediment stages of the run.
// Each is called at its place under its guard (TimeLoop.cpp); the work is
// done by the routines of the mixing, quality and sediment libraries, and
// the driver adds only the rate-array clearing, the density recomputations
// of the start-up, the reset start and the pass, and the clearing of dry
// layers.
#include "layerflow/driver/ModelStages.h"

#include "layerflow/core/Extents.h"
#include "layerflow/driver/Run.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/HeatBudget.h"
#include "layerflow/mixing/ScalarBoundary.h"
#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/quality/Kinetics.h"
#include "layerflow/sediment/Stage.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

using I32 = std::int32_t;
using Real2 = solver::FArray<double, 2>;
using Real3 = solver::FArray<double, 3>;

I32 rows(const Real2& a) { return static_cast<I32>(a.extent(1)); }

// The density of every wet node layer from its temperature and chlorinity;
// a dry node layer gets density 0, and with DryLayers::ClearAll also
// temperature and chlorinity 0.
void wetLayerDensity(Run& r, DryLayers dry)
{
    ModelArrays& m = r.m;
    const I32 nnode = r.d.NNODE_DEN, nlayer = r.d.NLAYER;
    for (I32 k = 1; k <= nlayer; ++k) {
        for (I32 i = 1; i <= nnode; ++i) {
            if (m.WET_LAYER(i, k) == 1) {
                m.DENSITY(i, k) = KNUDSEN_DENSITY(m.TEMPERATURE(i, k), m.CHLORINITY(i, k));
            } else {
                if (dry == DryLayers::ClearAll) {
                    m.TEMPERATURE(i, k) = 0.0;
                    m.CHLORINITY(i, k) = 0.0;
                }
                m.DENSITY(i, k) = 0.0;
            }
        }
    }
}

// The water-quality boundary routine of the model in use.
void qualityBoundary(Run& r)
{
    switch (r.gc.qualityModel()) {
    case WaterQualityModel::Single: WQ1_BOUNDARY(r.m, r.gc); break;
    case WaterQualityModel::Simple: WQ6_BOUNDARY(r.m, r.gc); break;
    case WaterQualityModel::Detailed: WQ10_BOUNDARY(r.m, r.gc); break;
    case WaterQualityModel::None: break;
    }
}

// field := its initial field, over the extent both share.
void copyField(Real2& field, const Real2& init)
{
    if (field.size() == init.size()) std::copy(init.data(), init.data() + init.size(), field.data());
}

void copyField(Real3& field, const Real3& init)
{
    if (field.size() == init.size()) std::copy(init.data(), init.data() + init.size(), field.data());
}

// field := 0 at every node (of its rows) and layer with WET_LAYER = 0.
void clearDry(const ModelArrays& m, Real2& field, I32 nlayer)
{
    const I32 nnode = rows(field);
    for (I32 k = 1; k <= nlayer; ++k)
        for (I32 i = 1; i <= nnode; ++i)
            if (m.WET_LAYER(i, k) == 0) field(i, k) = 0.0;
}

void clearDry(const ModelArrays& m, Real3& field, I32 nlayer)
{
    const I32 nnode = static_cast<I32>(field.extent(1));
    for (std::int64_t g = 1; g <= field.extent(3); ++g)
        for (I32 k = 1; k <= nlayer; ++k)
            for (I32 i = 1; i <= nnode; ++i)
                if (m.WET_LAYER(i, k) == 0) field(i, k, g) = 0.0;
}

} // namespace

// Start-up.

void sedimentSizeClasses(Run& r)
{
    r.sediment.allocate(r.d, r.grid, r.m, r.gc);
    sedimentBedSetup(r.d, r.m, r.gc);
}

void criticalShearSetup(Run& r) { sedimentShearSetup(r.d, r.m, r.gc, r.c); }

void startupDensityField(Run& r, DryLayers dry) { wetLayerDensity(r, dry); }

void densityDilutionFactors(Run& r) { densityDilutionWeights(r.m, r.gc); }

void startupDensityBoundary(Run& r) { DEN_BOUNDARY(r.m, r.gc); }

void startupWaterQualityBoundary(Run& r)
{
    qualityDilutionWeights(r.m, r.gc);
    qualityBoundary(r);
}

void startupSuspendedBoundary(Run& r) { startupSuspendedBoundaryValues(r.d, r.m, r.gc); }

void sedimentStartup(Run& r) { sedimentInitialState(r.d, r.m, r.sediment, r.gc, r.c); }

void restartResetModels(Run& r)
{
    ModelArrays& m = r.m;
    const GlobalConditions& gc = r.gc;
    if (gc.densityModel()) {
        copyField(m.TEMPERATURE, m.TTT_INT);
        copyField(m.CHLORINITY, m.SAL_INT);
        const I32 nnode = r.d.NNODE_DEN, nlayer = r.d.NLAYER;
        for (I32 k = 1; k <= nlayer; ++k)
            for (I32 i = 1; i <= nnode; ++i) m.DENSITY(i, k) = KNUDSEN_DENSITY(m.TEMPERATURE(i, k), m.CHLORINITY(i, k));
    }
    switch (gc.qualityModel()) {
    case WaterQualityModel::Single: copyField(m.COD, m.COD_INIT); break;
    case WaterQualityModel::Simple:
        copyField(m.COD, m.COD_INIT);
        copyField(m.TIN6, m.TIN6_INIT);
        copyField(m.TON6, m.TON6_INIT);
        copyField(m.RIN6, m.RIN6_INIT);
        copyField(m.RON6, m.RON6_INIT);
        copyField(m.DO6, m.DO6_INIT);
        break;
    case WaterQualityModel::Detailed:
        copyField(m.CHL10, m.CHL10_INIT);
        copyField(m.ZPN10, m.ZPN10_INIT);
        copyField(m.RIN10, m.RIN10_INIT);
        copyField(m.RPO10, m.RPO10_INIT);
        copyField(m.RDO10, m.RDO10_INIT);
        copyField(m.TNI10, m.TNI10_INIT);
        copyField(m.TNPO10, m.TNPO10_INIT);
        copyField(m.TNDO10, m.TNDO10_INIT);
        copyField(m.DO10, m.DO10_INIT);
        copyField(m.SS10, m.SS10_INIT);
        break;
    case WaterQualityModel::None: break;
    }
    if (!gc.sedimentModel()) return;
    // The bed: no change yet, each class's erodible store from the exchange
    // layer (one class: the movable depth).
    const I32 n = r.d.NNODE_SED;
    m.BED_CHANGE.fill(0.0);
    m.GRAIN_STORE.fill(0.0);
    for (I32 i = 1; i <= n; ++i) {
        if (gc.NGRAIN >= 2) {
            for (I32 k = 1; k <= gc.NGRAIN; ++k)
                m.GRAIN_STORE(i, k) = -m.BED_LAYER_THICK(i, 1) * m.BED_FRACTION(i, k, 1);
        } else {
            m.GRAIN_STORE(i, 1) = m.MOVABLE_DEPTH(i) - m.BED_CHANGE(i);
        }
    }
    if (gc.suspendedLoad()) {
        m.SUS_BED_CHANGE.fill(0.0);
        m.SUS_CONC.fill(gc.SUS_INIT_CONC);
    }
}

// Time step.

void clearDensityRates(Run& r)
{
    r.m.TEMPERATURE_LOSS.fill(0.0);
    r.m.CHLORINITY_LOSS.fill(0.0);
}

void heatBudgetStage(Run& r) { HEAT_BUDGET_AT_TIME(r.m, r.gc, r.c); }

void surfaceHeatStage(Run& r) { SURFACE_HEAT_EXCHANGE(r.m, r.gc, r.c); }

void densityStage(Run& r)
{
    DEN_DIFFUSION(r.m, r.gc);
    KNUDSEN_DENSITY_FIELD(r.m, UpdateLayers::Present);
    DEN_BOUNDARY(r.m, r.gc);
    elementGravityDensity(r, r.m.DENSITY);
}

void elementGravityDensity(Run& r, const solver::FArray<double, 2>& density)
{
    ModelArrays& m = r.m;
    const double g = r.gc.GRAVITY;
    const I32 nact = m.LAYER_NELEM(1);
    // The ring table holds the triangles only when the density model is on.
    const ListExtent x = listExtent(m, nact, false);
    requireTable(m.ELEM_RING_COUNT, "ELEM_RING_COUNT", x.maxElem);
    requireTable(m.ELEM_RING_NODES, "ELEM_RING_NODES", x.maxElem);
    for (I32 j = 1; j <= nact; ++j) {
        const I32 e = m.ELEM_LIST(j), layers = m.ACTIVE_ELEM_NLAYER(j);
        for (I32 k = 1; k <= layers; ++k) {
            // The mean density of the triangle's ring nodes that take part
            // in the layer; g / 1000 where none does.
            double sum = 0.0;
            I32 count = 0;
            for (I32 v = 1; v <= m.ELEM_RING_COUNT(e); ++v) {
                const I32 n = m.ELEM_RING_NODES(e, v);
                if (m.ACTIVE_LAYER(n, k) != 1) continue;
                sum += density(n, k);
                ++count;
            }
            m.ELEM_GRAV_DENSITY(j, k) = count > 0 ? g / (sum / count) : g / 1000.0;
        }
    }
}

// Each water-quality stage clears its loss arrays first and its gain arrays
// right after the update, so that the load terms its boundary routine
// writes last (and at start-up) enter the next update. The update takes
// every present node layer, as the density's does: a corner that the walls
// took out of a lower layer keeps exchanging with its neighbours there.
void waterQualityStage1(Run& r)
{
    clearLosses(r.m, WaterQualityModel::Single);
    WQ1_DIFFUSION(r.m, r.gc);
    WQ1_KINETICS(r.m, r.gc);
    WQ1_UPDATE(r.m, UpdateLayers::Present);
    clearGains(r.m, WaterQualityModel::Single);
    WQ1_BOUNDARY(r.m, r.gc);
}

void waterQualityStage6(Run& r)
{
    clearLosses(r.m, WaterQualityModel::Simple);
    WQ6_DIFFUSION(r.m, r.gc);
    WQ6_KINETICS(r.m, r.gc);
    WQ6_UPDATE(r.m, UpdateLayers::Present);
    clearGains(r.m, WaterQualityModel::Simple);
    WQ6_BOUNDARY(r.m, r.gc);
}

void kineticsFrictionVelocity(Run& r)
{
    ModelArrays& m = r.m;
    for (I32 i = 1; i <= r.d.NNODE; ++i) {
        const I32 b = m.NODE_NLAYER(i);
        if (m.ACTIVE_LAYER(i, 1) == 1 && b >= 1) {
            const double u = m.U_VEL(i, b), v = m.V_VEL(i, b);
            m.USTAR(i) = std::sqrt(u * u + v * v) / widen(8.5f);
        } else {
            m.USTAR(i) = 0.0;
        }
    }
}

void waterQualityStage10(Run& r)
{
    ModelArrays& m = r.m;
    clearLosses(m, WaterQualityModel::Detailed);
    kineticsFrictionVelocity(r);
    WQ10_DIFFUSION(m, r.gc);
    WQ10_KINETICS(m, r.gc);
    WQ10_UPDATE(m, UpdateLayers::Present);
    clearGains(m, WaterQualityModel::Detailed);
    WQ10_BOUNDARY(m, r.gc);
}

void sedimentStage(Run& r) { sedimentTimeStep(r.d, r.grid, r.m, r.sediment, r.gc, r.c); }

// Re-layering pass.

void passDensity(Run& r, DryLayers dry)
{
    wetLayerDensity(r, dry);
    elementGravityDensity(r, r.m.DENSITY);
}

void passWaterQualityDryLayers(Run& r)
{
    ModelArrays& m = r.m;
    const I32 nlayer = r.d.NLAYER;
    switch (r.gc.qualityModel()) {
    case WaterQualityModel::Single: clearDry(m, m.COD, nlayer); break;
    case WaterQualityModel::Simple:
        for (Real2* a : {&m.COD, &m.RIN6, &m.RON6, &m.TIN6, &m.TON6}) clearDry(m, *a, nlayer);
        break;
    case WaterQualityModel::Detailed:
        clearDry(m, m.CHL10, nlayer);
        clearDry(m, m.ZPN10, nlayer);
        for (Real2* a : {&m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10}) clearDry(m, *a, nlayer);
        break;
    case WaterQualityModel::None: break;
    }
}

} // namespace layerflow
