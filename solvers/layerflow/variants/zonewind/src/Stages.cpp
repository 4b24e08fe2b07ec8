#include "layerflow/zonewind/Stages.h"

#include "layerflow/core/Extents.h"
#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/StepStages.h"
#include "layerflow/hydro/OpenBoundaries.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/ScalarBoundary.h"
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

// The water-quality boundary routine of the model, in its return form.
void qualityBoundary(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc, WaterQualityModel model)
{
    switch (model) {
    case WaterQualityModel::None: break;
    case WaterQualityModel::Single: zonewind::WQ1_BOUNDARY(m, z, gc); break;
    case WaterQualityModel::Simple: zonewind::WQ6_BOUNDARY(m, z, gc); break;
    case WaterQualityModel::Detailed: zonewind::WQ10_BOUNDARY(m, z, gc); break;
    }
}

// What the water of a discharge group's level rule carries besides the
// fields: the working copies of temperature and chlorinity, which the
// density transport reads. `pending`: the step's transport is still to
// come (the flow boundaries); the level boundaries come after it.
CarriedScalars carriedCopies(const Run& r, ZonewindArrays& z, bool pending)
{
    CarriedScalars c;
    if (r.gc.densityModel()) c.copies.fields = {&z.CHLORINITY_PREV, &z.TEMPERATURE_PREV};
    c.transportPending = pending;
    return c;
}

} // namespace

void startupWorkingCopies(Run& r, ZonewindArrays& z)
{
    ModelArrays& m = r.m;
    refreshPresentLayers(m.LAYER_THICK, z.LAYER_THICK_STEP, m.NODE_NLAYER);
    refreshVelocityCopies(m, z);
    refreshVerticalCopy(m, z);
    if (r.gc.densityModel()) startupDensityCopies(r, z);
    refreshQualityCopies(m, z, r.gc.qualityModel());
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

void refreshQualityCopies(const ModelArrays& m, ZonewindArrays& z, WaterQualityModel model)
{
    const auto& nl = m.NODE_NLAYER;
    switch (model) {
    case WaterQualityModel::None: break;
    case WaterQualityModel::Single: refreshPresentLayers(m.COD, z.COD_PREV, nl); break;
    case WaterQualityModel::Simple:
        refreshPresentLayers(m.COD, z.COD_PREV, nl);
        refreshPresentLayers(m.RIN6, z.RIN6_PREV, nl);
        refreshPresentLayers(m.RON6, z.RON6_PREV, nl);
        refreshPresentLayers(m.TIN6, z.TIN6_PREV, nl);
        refreshPresentLayers(m.TON6, z.TON6_PREV, nl);
        refreshPresentLayers(m.DO6, z.DO6_PREV, nl);
        break;
    case WaterQualityModel::Detailed:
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
        break;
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

void waterQualityStage(Run& r, ZonewindArrays& z, WaterQualityModel model)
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
    switch (model) {
    case WaterQualityModel::Single:
        WQ1_DIFFUSION(m, gc);
        WQ1_KINETICS(m, gc);
        WQ1_UPDATE(m, UpdateLayers::Present);
        break;
    case WaterQualityModel::Simple:
        WQ6_DIFFUSION(m, gc);
        WQ6_KINETICS(m, gc);
        WQ6_UPDATE(m, UpdateLayers::Present);
        break;
    case WaterQualityModel::Detailed:
        kineticsFrictionVelocity(r);
        WQ10_DIFFUSION(m, gc);
        zonewind::WQ10_KINETICS(m, gc);
        WQ10_UPDATE(m, UpdateLayers::Present);
        break;
    case WaterQualityModel::None: break;
    }
    clearGains(m, model);
    qualityBoundary(m, z, gc, model);
    refreshQualityCopies(m, z, model);
}

void editStages(RunStages& s, ZonewindArrays& z)
{
    auto surfaceLevel = [](Run& r) { surfaceWaterLevel(r.m, r.d.NNODE); };
    // Its layering: its own layer lists and interface levels (whose SETLY2
    // remaps the scalars itself, so that the base's remaps are left out),
    // its layer fluxes with the copy of the vertical velocities.
    auto layerLists = [](Run& r) { zonewind::SETLY1(r.grid, r.m, r.gc); };
    auto interfaceLevels = [](Run& r) { zonewind::SETLY2(r.grid, r.m, r.gc, r.c); };
    auto layerFlux = [&z](Run& r) {
        zonewind::CORRECT_LAYER_FLUX(r.m, z, r.gc);
        refreshVerticalCopy(r.m, z);
    };

    // Start-up of the mesh: its own initial scalars.
    replaceStage(s.mesh, "initial scalars", [&z](Run& r) { INIT_SCALARS(r.m, z, r.gc); });

    // Start-up of the state: its layer set-up and density field, the output
    // sums, the node wind speeds of the heat exchange (the wind of every
    // triangle is fixed: its stress was formed after the readers), its
    // density boundaries without dilution, the return state of the
    // water-quality groups before the first call of their boundary routine,
    // its layer lists, the working copies of the start state, its start-up
    // coefficients (with the heat budget of the constants) and first layer
    // fluxes, and its continuation.
    removeStage(s.state, "layer remap");
    replaceStage(s.state, "interface levels", interfaceLevels);
    replaceStage(s.state, "density field", [](Run& r) { startupDensityField(r, DryLayers::DensityOnly); });
    insertAfter(s.state, "density field", {"quality output", startupQualityOutput, qualityOn});
    insertAfter(s.state, "vegetation", {"node wind speeds", [&z](Run& r) { nodeWindSpeeds(r.grid, r.m, z); }});
    removeStage(s.state, "wind");
    removeStage(s.state, "dilution factors");
    replaceStage(s.state, "quality boundaries", [&z](Run& r) {
        setupReturnState(r.m, z, r.gc);
        qualityBoundary(r.m, z, r.gc, r.gc.qualityModel());
    });
    replaceStage(s.state, "layer lists", layerLists);
    removeStage(s.state, "surface thickness");
    insertBefore(s.state, "quality inflow points", {"working copies", [&z](Run& r) { startupWorkingCopies(r, z); }});
    removeStage(s.state, "gravity density");
    replaceStage(s.state, "start-up coefficients",
                 [&z](Run& r) { zonewind::INIT_STEP_COEFFICIENTS(r.grid, r.m, z, r.gc, r.c); });
    replaceStage(s.state, "layer flux", layerFlux);
    replaceStage(s.state, "sediment start-up", [&z](Run& r) { zonewind::sedimentStartup(r, z); });
    replaceStage(s.state, "run state", [&z](Run& r) { restartContinuation(r, z); });

    // The step on the half-step clock: friction, momentum, the boundary
    // velocities, the layer fluxes of this step's velocities, continuity,
    // the water level and the scalar stages at the mid-step time; the level
    // boundaries and the outputs at the end of the step. Its friction, heat
    // exchange and momentum work on its arrays; the surface layer's weights
    // stay those of the start-up and the last pass.
    removeStage(s.step, "clock");
    insertAfter(s.step, "counters", {"half-step clock", [](Run& r) { r.gc.TIME += 0.5 * r.gc.DT; }});
    insertAfter(s.step, "cleared terms", {"thickness copy", [&z](Run& r) {
                                              for (I32 i = 1; i <= r.d.NNODE; ++i)
                                                  z.LAYER_THICK_STEP(i, 1) = r.m.H_SURF(i);
                                          }});
    replaceStage(s.step, "friction", [&z](Run& r) { zonewind::COMPUTE_FRICTION(r.m, z, r.gc, r.c); });
    removeStage(s.step, "surface density weights");
    removeStage(s.step, "surface level weights");
    removeStage(s.step, "wind");
    removeStage(s.step, "heat budget");
    replaceStage(s.step, "surface heat", [&z](Run& r) { zonewind::SURFACE_HEAT_EXCHANGE(r.m, z, r.gc, r.c); });
    replaceStage(s.step, "eddy viscosity", [&z](Run& r) { zonewind::EDDY_VISCOSITY(r.m, z, r.gc, r.c); });
    // The layer fluxes of this step's velocities before continuity, which
    // takes the surface layer's exchange with the layers below from them.
    // (Taken after the level boundaries instead, continuity would use the
    // fluxes of the step before: a run of two or more layers then swings up
    // until it diverges.)
    // The level rules of the discharge groups move the working copies of
    // temperature and chlorinity with their water too; the level boundaries
    // come after the scalar stages.
    replaceStage(s.step, "flow boundaries", [&z](Run& r) { flowBoundaries(r, false, carriedCopies(r, z, true)); });
    replaceStage(s.step, "level boundaries", [&z](Run& r) { levelBoundaries(r, carriedCopies(r, z, false)); });
    // The discharge groups' values mix into the working copies of
    // temperature and chlorinity too, which the density transport reads.
    replaceStage(s.step, "inflow values", [&z](Run& r) {
        mixInflowValues(r.m, r.gc, {&z.TEMPERATURE_PREV, &z.CHLORINITY_PREV});
    });
    insertBefore(s.step, "layer flux", {"velocity copies", [&z](Run& r) { refreshVelocityCopies(r.m, z); }});
    replaceStage(s.step, "layer flux", layerFlux);
    removeStage(s.step, "pressure correction");
    removeStage(s.step, "corrected layer flux");
    // The scalars follow the water level: their transport carries the water
    // that continuity moved in the step (the velocities and vertical fluxes
    // it took) into the volumes it left, so that each scalar's content is
    // kept. The level boundaries follow them, at the end of the step.
    replaceStage(s.step, "density", [&z](Run& r) { densityStage(r, z); });
    for (const char* model : {"single substance", "simple ecosystem", "detailed ecosystem"})
        replaceStage(s.step, model, [&z](Run& r) { waterQualityStage(r, z, r.gc.qualityModel()); });
    moveBefore(s.step, "level boundaries", "progress");
    moveBefore(s.step, "thickness hand-off", "progress");
    insertBefore(s.step, "level boundaries", {"second half-step clock", [](Run& r) { r.gc.TIME += 0.5 * r.gc.DT; }});
    replaceStage(s.step, "sediment", [&z](Run& r) { zonewind::sedimentStage(r, z); });
    removeStage(s.step, "level refresh");
    insertAfter(s.step, "node speeds", {"surface level", surfaceLevel});

    // The pass: the roughness before and after the layering, its layering
    // routines, the working copies after every change of their fields.
    RunStage earlyRoughness = findStage(s.pass, "roughness");
    earlyRoughness.name = "early roughness";
    insertAfter(s.pass, "wet/dry", earlyRoughness);
    insertBefore(s.pass, "layer targets", {"surface level", surfaceLevel, relayered});
    removeStage(s.pass, "flow remap");
    replaceStage(s.pass, "interface levels", interfaceLevels);
    removeStage(s.pass, "level refresh");
    replaceStage(s.pass, "layer thickness", [&z](Run& r) { zonewind::ELEMENT_LAYER_THICKNESS(r.m, z, r.gc, r.c); });
    insertAfter(s.pass, "lower walls", {"velocity copies", [&z](Run& r) { refreshVelocityCopies(r.m, z); }, relayered});
    replaceStage(s.pass, "layer flux", layerFlux);
    replaceStage(s.pass, "layer lists", layerLists);
    removeStage(s.pass, "reference slopes");
    removeStage(s.pass, "wind forces");
    insertAfter(s.pass, "inactive velocities",
                {"final velocity copies", [&z](Run& r) { refreshVelocityCopies(r.m, z); }});
    replaceStage(s.pass, "density", [&z](Run& r) {
        passDensity(r, DryLayers::DensityOnly);
        refreshDensityCopies(r.m, z);
    });
    replaceStage(s.pass, "dry quality", [&z](Run& r) { refreshQualityCopies(r.m, z, r.gc.qualityModel()); });
    removeStage(s.pass, "water level");
}

} // namespace layerflow::zonewind
