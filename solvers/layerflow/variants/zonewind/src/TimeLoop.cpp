#include "layerflow/zonewind/TimeLoop.h"

#include "layerflow/core/Messages.h"
#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/RunFiles.h"
#include "layerflow/hydro/Continuity.h"
#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/hydro/InflowPoints.h"
#include "layerflow/hydro/OpenBoundaries.h"
#include "layerflow/hydro/Relayering.h"
#include "layerflow/hydro/SurfaceTarget.h"
#include "layerflow/hydro/WetDry.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/core/Extents.h"
#include "layerflow/mixing/ScalarBoundary.h"
#include "layerflow/mixing/Richardson.h"
#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/output/Steps.h"
#include "layerflow/quality/Kinetics.h"
#include "layerflow/zonewind/Coefficients.h"
#include "layerflow/zonewind/Heat.h"
#include "layerflow/zonewind/Layering.h"
#include "layerflow/zonewind/Momentum.h"
#include "layerflow/zonewind/RunFiles.h"
#include "layerflow/zonewind/Scalars.h"
#include "layerflow/zonewind/Sediment.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace layerflow::zonewind {

namespace {

using I32 = std::int32_t;
using Real2 = solver::FArray<double, 2>;

// WATER_LEVEL = Z_BOT(:, 1) + H_SURF at every node.
void waterLevel(ModelArrays& m, I32 nnode)
{
    for (I32 i = 1; i <= nnode; ++i) m.WATER_LEVEL(i) = m.Z_BOT(i, 1) + m.H_SURF(i);
}

// The variant's start-up layer set-up of the level groups ("LAY_FRX" = 1,
// two or more layers); its SETLY2 remaps the scalars itself.
void startupLayerSetup(Run& r)
{
    ModelArrays& m = r.m;
    for (I32 k = 1; k <= r.d.NLAYER; ++k)
        for (I32 i = 1; i <= r.d.NNODE; ++i) m.ACTIVE_LAYER(i, k) = m.WET_LAYER(i, k);
    layerSectionChecks(m, r.gc);
    SECTION_LAYER_LEVELS(r.grid, m, r.gc);
    SET_LAYER_TARGETS(m, r.gc);
    zonewind::SETLY2(r.grid, m, r.gc, r.c);
}

// The water-quality boundary routine of the model, in its return form.
void qualityBoundary(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc, int model)
{
    if (model == 1) zonewind::WQ1_BOUNDARY(m, z, gc);
    if (model == 2) zonewind::WQ6_BOUNDARY(m, z, gc);
    if (model == 3) zonewind::WQ10_BOUNDARY(m, z, gc);
}

} // namespace

void refuseUnbuiltModels(const GlobalConditions& gc)
{
    if (gc.LAYER_MODE < 0 || gc.LAYER_MODE > 2) {
        stopWith({" Key \"LAY_FRX\": the layer-interface mode is" + iw(gc.LAYER_MODE, 12) + "; it must be 0, 1 or 2."});
    }
}

void refreshPresentLayers(const Real2& field, Real2& copy, const solver::FArray<std::int32_t, 1>& NODE_NLAYER,
                          std::int32_t below)
{
    const I32 nodes = static_cast<I32>(copy.extent(1)), nlayer = static_cast<I32>(copy.extent(2));
    if (copy.size() == 0) return;
    requireTable(field, "the field of a copy", nodes, nlayer);
    requireTable(NODE_NLAYER, "NODE_NLAYER", nodes);
    // One pass per layer, in storage order: a layer that every node has is
    // copied whole, the others without branches.
    const std::int32_t* present = NODE_NLAYER.data();
    const I32 everywhere = nodes > 0 ? *std::min_element(present, present + nodes) : 0;
    for (I32 k = 1; k <= nlayer; ++k) {
        const double* f = &field(1, k);
        double* c = &copy(1, k);
        const I32 need = k + below;
        if (everywhere >= need) {
            std::memcpy(c, f, static_cast<std::size_t>(nodes) * sizeof(double));
            continue;
        }
        for (I32 i = 0; i < nodes; ++i) c[i] = present[i] >= need ? f[i] : 0.0;
    }
}

void refreshPresentLayers(const solver::FArray<double, 3>& field, solver::FArray<double, 3>& copy,
                          const solver::FArray<std::int32_t, 1>& NODE_NLAYER)
{
    for (std::int64_t g = 1; g <= copy.extent(3); ++g) {
        Real2 view = groupSlice(copy, g);
        refreshPresentLayers(groupSlice(field, g), view, NODE_NLAYER);
    }
}

void refreshVelocityCopies(const ModelArrays& m, ZonewindArrays& z)
{
    refreshPresentLayers(m.U_VEL, z.U_VEL_LAYER, m.NODE_NLAYER);
    refreshPresentLayers(m.V_VEL, z.V_VEL_LAYER, m.NODE_NLAYER);
}

void refreshVerticalCopy(const ModelArrays& m, ZonewindArrays& z)
{
    refreshPresentLayers(m.W_VEL, z.W_VEL_LAYER, m.NODE_NLAYER, 1);
}

void refreshQualityCopies(const ModelArrays& m, ZonewindArrays& z, int model)
{
    const auto& nl = m.NODE_NLAYER;
    if (model == 1 || model == 2) refreshPresentLayers(m.COD, z.COD_PREV, nl);
    if (model == 2) {
        refreshPresentLayers(m.RIN6, z.RIN6_PREV, nl);
        refreshPresentLayers(m.RON6, z.RON6_PREV, nl);
        refreshPresentLayers(m.TIN6, z.TIN6_PREV, nl);
        refreshPresentLayers(m.TON6, z.TON6_PREV, nl);
        refreshPresentLayers(m.DO6, z.DO6_PREV, nl);
    }
    if (model == 3) {
        refreshPresentLayers(m.CHL10, z.CHL10_PREV, nl);
        refreshPresentLayers(m.ZPN10, z.ZPN10_PREV, nl);
        refreshPresentLayers(m.RIN10, z.RIN10_PREV, nl);
        refreshPresentLayers(m.RPO10, z.RPO10_PREV, nl);
        refreshPresentLayers(m.RDO10, z.RDO10_PREV, nl);
        refreshPresentLayers(m.TNI10, z.TNI10_PREV, nl);
        refreshPresentLayers(m.TNPO10, z.TNPO10_PREV, nl);
        refreshPresentLayers(m.TNDO10, z.TNDO10_PREV, nl);
        refreshPresentLayers(m.DO10, z.DO10_PREV, nl);
        refreshPresentLayers(m.SS10, z.SS10_PREV, nl);
    }
}

void refreshDensityCopies(const ModelArrays& m, ZonewindArrays& z)
{
    refreshPresentLayers(m.TEMPERATURE, z.TEMPERATURE_PREV, m.NODE_NLAYER);
    refreshPresentLayers(m.CHLORINITY, z.CHLORINITY_PREV, m.NODE_NLAYER);
    refreshPresentLayers(m.DENSITY, z.DENSITY_PREV, m.NODE_NLAYER);
}

void densityStage(Run& r, ZonewindArrays& z)
{
    ModelArrays& m = r.m;
    // The transport reads the copies: temperature and chlorinity that the
    // inflow points set in this step enter it in the next.
    DEN_DIFFUSION(m, r.gc, z.TEMPERATURE_PREV, z.CHLORINITY_PREV);
    KNUDSEN_DENSITY_FIELD(m, UpdateLayers::Present);
    DEN_BOUNDARY(m, r.gc);
    refreshDensityCopies(m, z);
    elementGravityDensity(r, m.DENSITY);
}

void startupDensityCopies(Run& r, ZonewindArrays& z)
{
    ModelArrays& m = r.m;
    refreshPresentLayers(m.TEMPERATURE, z.TEMPERATURE_PREV, m.NODE_NLAYER);
    refreshPresentLayers(m.CHLORINITY, z.CHLORINITY_PREV, m.NODE_NLAYER);
    for (I32 i = 1; i <= r.d.NNODE_DEN; ++i)
        for (I32 k = 1; k <= m.NODE_NLAYER(i); ++k)
            z.DENSITY_PREV(i, k) = KNUDSEN_DENSITY(z.TEMPERATURE_PREV(i, k), z.CHLORINITY_PREV(i, k));
    elementGravityDensity(r, z.DENSITY_PREV);
}

void startupQualityOutput(Run& r)
{
    ModelArrays& m = r.m;
    DERIVE_WQ_OUTPUT(r.d, m, r.gc, PlanktonCod::Divide);
    const bool nutrients = r.gc.nutrientModel();
    for (I32 k = 1; k <= r.d.NLAYER; ++k) {
        for (I32 i = 1; i <= static_cast<I32>(m.OUT_COD.extent(1)); ++i) {
            if (m.WET_LAYER(i, k) == 1) continue;
            m.OUT_COD(i, k) = 0.0;
            if (nutrients) {
                m.OUT_TP(i, k) = 0.0;
                m.OUT_TN(i, k) = 0.0;
            }
        }
    }
}

void waterQualityStage(Run& r, ZonewindArrays& z, int model)
{
    ModelArrays& m = r.m;
    const GlobalConditions& gc = r.gc;
    // The transport and the kinetics read the fields where the variant's
    // own step reads their copies: at this point of the step both hold the
    // same values on every present layer (the copies were refreshed after
    // the last change of the fields), and neither routine reads below.
    // The kinetics of models 2 and 3 read TEMPERATURE and CHLORINITY: with
    // the density model on they equal their copies on every present layer
    // here; with it off the copies hold one node.
    clearLosses(m, model);
    if (model == 1) {
        WQ1_DIFFUSION(m, gc);
        WQ1_KINETICS(m, gc);
        WQ1_UPDATE(m, UpdateLayers::Present);
    } else if (model == 2) {
        WQ6_DIFFUSION(m, gc);
        WQ6_KINETICS(m, gc);
        WQ6_UPDATE(m, UpdateLayers::Present);
    } else {
        kineticsFrictionVelocity(r);
        WQ10_DIFFUSION(m, gc);
        zonewind::WQ10_KINETICS(m, gc);
        WQ10_UPDATE(m, UpdateLayers::Present);
    }
    clearGains(m, model);
    qualityBoundary(m, z, gc, model);
    refreshQualityCopies(m, z, model);
}

void startUpState(Run& r, ZonewindArrays& z)
{
    ModelArrays& m = r.m;
    GlobalConditions& gc = r.gc;
    Constants& c = r.c;
    const I32 nnode = r.d.NNODE, nlayer = r.d.NLAYER;

    gc.RELAYER_INTERVAL = 100;
    gc.RELAYER_COUNT = 0;
    gc.SED_STEP_INTERVAL = 100;
    gc.SED_STEP_COUNT = 0;
    r.state.reportCounter = 0;
    r.state.startupSurface = m.LAYER_NELEM(1);
    nodeStepLimits(r);
    if (gc.sedimentModel()) criticalShearSetup(r);
    startupEcho(r);
    restartStage(r);
    r.state.freshStart = !gc.restartInputOn() || gc.START_TIME == 0.0;

    waterLevel(m, nnode);
    if (nlayer >= 2 && gc.LAYER_MODE == 1) zonewind::startupLayerSetup(r);
    if (gc.densityModel()) c.DEN_FLAG = 1;
    if (gc.waterQualityModel()) c.WQ_FLAG = gc.waterQualityModelNumber();
    if (gc.suspendedLoad()) c.SUS_FLAG = 1;
    if (gc.sedimentModel()) c.SED_FLAG = 1;

    // Initial fields and the vegetation; the wind of every triangle is
    // fixed (its stress was formed after the readers), the node speeds of
    // the heat exchange are formed once.
    if (gc.densityModel()) startupDensityField(r, DryLayers::DensityOnly);
    if (gc.waterQualityModel()) startupQualityOutput(r);
    vegetationCoefficients(r);
    nodeWindSpeeds(r.grid, m, z);

    // Initial boundary values.
    gc.TIME = gc.START_TIME;
    checkBoundarySeries(m, gc);
    if (r.state.freshStart) {
        if (gc.NTIDE_BC > 0) SET_TIDE_LEVEL_BC(m, gc, c);
        if (gc.NLEVEL_BC > 0) SET_LEVEL_SERIES_BC(m, gc, c);
        if (gc.densityModel()) startupDensityBoundary(r);
    }
    // The return state of the water-quality groups, in every run, before
    // the first call of the boundary routine.
    if (gc.waterQualityModel()) {
        setupReturnState(m, z, gc);
        qualityBoundary(m, z, gc, gc.waterQualityModelNumber());
    }
    if (gc.suspendedLoad()) startupSuspendedBoundary(r);
    if (gc.inflowPointsOn()) {
        inflowPositions(r, m.INFLOW_NODE, gc.NINFLOW, m.INFLOW_POS, true);
        SET_INFLOW_POINTS(m, gc, c);
    }
    if (nlayer >= 2) zonewind::SETLY1(r.grid, m, gc);
    LAYER_EDGE_DIRECTIONS(r.grid, m, gc, c);
    clearInactiveVelocities(m, nnode, nlayer);
    if (r.state.freshStart) {
        if (gc.NDISCH_BC > 0) SET_DISCHARGE_BC(m, gc, c);
        if (gc.NHQ_BC > 0) SET_HQ_BC(m, gc, c);
    }
    // The working copies of the start state.
    refreshPresentLayers(m.LAYER_THICK, z.LAYER_THICK_STEP, m.NODE_NLAYER);
    refreshVelocityCopies(m, z);
    refreshVerticalCopy(m, z);
    if (gc.densityModel()) startupDensityCopies(r, z);
    if (gc.waterQualityModel()) refreshQualityCopies(m, z, gc.waterQualityModelNumber());
    if (gc.inflowPointsOn() && gc.waterQualityAsked()) {
        inflowPositions(r, m.WQ_INFLOW_NODE, gc.NINFLOW_WQ, m.WQ_INFLOW_POS, false);
    }
    nodeSpeeds(m, nnode, nlayer);
    manningFactors(r);
    // The start-up coefficients (with the heat budget of the constants) and
    // the first layer fluxes.
    zonewind::INIT_STEP_COEFFICIENTS(r.grid, m, z, gc, c);
    if (nlayer >= 2) {
        zonewind::CORRECT_LAYER_FLUX(m, z, gc);
        refreshVerticalCopy(m, z);
    }
    if (gc.sedimentModel()) zonewind::sedimentStartup(r, z);
    restartContinuation(r, z);
    r.state.nstep = gc.NSTEP;
    r.state.step = 1;
}

void relayeringPass(Run& r, ZonewindArrays& z)
{
    ModelArrays& m = r.m;
    GlobalConditions& gc = r.gc;
    const Constants& c = r.c;
    const I32 nnode = r.d.NNODE, nlayer = r.d.NLAYER;
    WET_DRY_UPDATE(r.grid, m, gc, c);
    activeRoughness(r);
    if (nlayer >= 2 && gc.LAYER_MODE > 0) {
        waterLevel(m, nnode);
        if (gc.LAYER_MODE == 1) SET_LAYER_TARGETS(m, gc);
        if (gc.LAYER_MODE == 2) SMOOTH_NODE_VALUES(m, gc);
        zonewind::SETLY2(r.grid, m, gc, c);
        zonewind::ELEMENT_LAYER_THICKNESS(m, z, gc, c);
        LAYER_SHORE_NODES(r.grid, m, gc, c);
        WALL_TANGENT_LOWER(r.grid, m, m.U_VEL, m.V_VEL, gc, c);
        clearInactiveVelocities(m, nnode, nlayer);
        refreshVelocityCopies(m, z);
        zonewind::CORRECT_LAYER_FLUX(m, z, gc);
        refreshVerticalCopy(m, z);
    }
    zonewind::SETLY1(r.grid, m, gc);
    FIND_SHORE_NODES(r.grid, m, gc, c);
    WALL_TANGENT(r.grid, m, m.U_VEL, m.V_VEL, gc, c);
    // The roughness kept by surface-list position follows the new list.
    activeRoughness(r);
    surfaceLumpedWeights(r);
    clearInactiveVelocities(m, nnode, nlayer);
    refreshVelocityCopies(m, z);
    if (gc.densityModel()) {
        passDensity(r, DryLayers::DensityOnly);
        refreshDensityCopies(m, z);
    }
    if (gc.waterQualityModel()) refreshQualityCopies(m, z, gc.waterQualityModelNumber());
    gc.RELAYER_COUNT = 0;
}

void timeStep(Run& r, ZonewindArrays& z)
{
    ModelArrays& m = r.m;
    GlobalConditions& gc = r.gc;
    const Constants& c = r.c;
    const I32 nnode = r.d.NNODE, nlayer = r.d.NLAYER;
    const double halfStep = 0.5 * gc.DT;

    checkCancel(r);
    ++r.state.reportCounter;
    ++gc.RELAYER_COUNT;
    gc.TIME += halfStep;
    if (gc.densityModel()) clearDensityRates(r);
    for (I32 i = 1; i <= nnode; ++i) z.LAYER_THICK_STEP(i, 1) = m.H_SURF(i);
    m.MOM_RHS_U.fill(0.0);
    m.MOM_RHS_V.fill(0.0);
    for (I32 i = 1; i <= nnode; ++i)
        m.COLUMN_HEIGHT(i, 1) = nlayer == 1 ? m.H_SURF(i) : m.COLUMN_HEIGHT(i, 2) + m.H_SURF(i);

    // Momentum.
    zonewind::COMPUTE_FRICTION(m, z, gc, c);
    if (gc.densityModel()) zonewind::SURFACE_HEAT_EXCHANGE(m, z, gc, c);
    surfaceNodeVolumes(m, gc, nnode);
    zonewind::EDDY_VISCOSITY(m, z, gc, c);
    explicitVelocityUpdate(m, nnode, nlayer);

    // Boundary velocities.
    if (gc.NDISCH_BC > 0) SET_DISCHARGE_BC(m, gc, c);
    WALL_TANGENT(r.grid, m, m.U_VEL, m.V_VEL, gc, c);
    if (gc.inflowPointsOn()) SET_INFLOW_POINTS(m, gc, c);

    // Scalar stages, at the mid-step time.
    if (gc.IDV_PARA == 3 || gc.IDVP_PARA == 3 || gc.DTYPE_SUS == 3) RICHARDSON_KZ(m, gc, c);
    if (gc.densityModel()) densityStage(r, z);
    if (gc.waterQualityModel()) waterQualityStage(r, z, gc.waterQualityModelNumber());

    // Continuity and the water level, at the end of the step.
    refreshVelocityCopies(m, z);
    gc.TIME += halfStep;
    // The layer fluxes of this step's velocities before continuity, which
    // takes the surface layer's exchange with the layers below from them.
    // (Taken after the level boundaries instead, continuity would use the
    // fluxes of the step before: a run of two or more layers then swings up
    // until it diverges.)
    if (nlayer >= 2) {
        zonewind::CORRECT_LAYER_FLUX(m, z, gc);
        refreshVerticalCopy(m, z);
    }
    ASSEMBLE_CONTINUITY(m, gc);
    UPDATE_WATER_LEVEL(r.grid, m, gc, c);
    if (gc.NTIDE_BC > 0) SET_TIDE_LEVEL_BC(m, gc, c);
    if (gc.NLEVEL_BC > 0) SET_LEVEL_SERIES_BC(m, gc, c);
    if (gc.NHQ_BC > 0) SET_HQ_BC(m, gc, c);
    for (I32 i = 1; i <= nnode; ++i) {
        m.LAYER_THICK(i, 1) = m.H_SURF(i);
        m.CONT_RHS_EXTRA(i) = 0.0;
    }

    if (r.state.reportCounter == 100) {
        progressReport(r);
        r.state.reportCounter = 0;
    }
    if (gc.sedimentModel()) zonewind::sedimentStage(r, z);
    if (gc.RELAYER_COUNT == gc.RELAYER_INTERVAL) relayeringPass(r, z);
    // End-of-step bookkeeping, outputs and the divergence test.
    nodeSpeeds(m, nnode, nlayer);
    nodeStepCounters(m, nnode);
    waterLevel(m, nnode);
    stepOutputs(r);
    endStepCheck(r);
}

void runTimeLoop(Run& r, ZonewindArrays& z)
{
    if (r.variant.afterStep) r.variant.afterStep(r);
    for (r.state.step = 1; r.state.step <= r.state.nstep; ++r.state.step) {
        timeStep(r, z);
        if (r.variant.afterStep) r.variant.afterStep(r);
    }
}

} // namespace layerflow::zonewind
