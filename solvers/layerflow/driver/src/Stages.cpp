#include "layerflow/driver/Stages.h"

#include "layerflow/core/Constants.h"
#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/Run.h"
#include "layerflow/driver/RunFiles.h"
#include "layerflow/driver/StepLimits.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/hydro/BoundaryGroups.h"
#include "layerflow/hydro/Continuity.h"
#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/hydro/Friction.h"
#include "layerflow/hydro/InflowPoints.h"
#include "layerflow/hydro/LayerLists.h"
#include "layerflow/hydro/OpenBoundaries.h"
#include "layerflow/hydro/Relayering.h"
#include "layerflow/hydro/SurfaceTarget.h"
#include "layerflow/hydro/VelocityCorrection.h"
#include "layerflow/hydro/WetDry.h"
#include "layerflow/hydro/WindForcing.h"
#include "layerflow/mesh/BoundaryNormals.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mesh/MeshChecks.h"
#include "layerflow/mesh/Threads.h"
#include "layerflow/mesh/Topology.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/InitScalars.h"
#include "layerflow/mixing/Richardson.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// Conditions of the stages.
bool densityOn(const Run& r) { return r.gc.densityModel(); }
bool qualityOn(const Run& r) { return r.gc.waterQualityModel(); }
bool sedimentOn(const Run& r) { return r.gc.sedimentModel(); }
bool layered(const Run& r) { return r.d.NLAYER >= 2; }
bool relayered(const Run& r) { return r.d.NLAYER >= 2 && r.gc.movingInterfaces(); }

StageList meshStages()
{
    return {
        {"depth thresholds", [](Run& r) { rescaleDepthThresholds(r.c, r.m.DEPTH_INIT.data(), r.d.NNODE); }},
        {"output counters",
         [](Run& r) {
             r.state.resultCount = 1;
             r.state.printCount = 1;
             r.state.nextPlotStep = r.gc.PLT_STEP1;
         }},
        {"initial scalars", [](Run& r) { INIT_SCALARS(r.m, r.gc); }},
        {"boundary groups", [](Run& r) { SETUP_BOUNDARY_GROUPS(r.grid, r.m, r.gc); }},
        {"mesh checks",
         [](Run& r) {
             CHECK_NODE_CODES(r.grid.NODE_X, r.grid.NODE_Y, r.m.NODE_CODE, r.gc);
             CHECK_SAME_ELEMENTS(r.grid);
             FEM_CONSTANTS(femIntegrals());
         }},
        {"element geometry",
         [](Run& r) {
             ELEMENT_AREAS_GRADIENTS(r.grid, r.m, r.gc, r.c, r.variant.extentOutput, r.variant.extentSquares);
         }},
        {"sediment classes", sedimentSizeClasses, sedimentOn},
        {"topology", [](Run& r) { MESH_TOPOLOGY(r.grid, r.m, r.c); }},
        {"boundary normals", [](Run& r) { BOUNDARY_NORMALS(r.grid, r.m, r.gc, r.c, femIntegrals()); }},
        {"initial layers", [](Run& r) { INIT_LAYER_LEVELS(r.grid, r.m, r.gc, r.c); }},
        {"plot files", openPlotFiles, [](const Run& r) { return r.gc.plotFileOn(); }},
    };
}

StageList stateStages()
{
    return {
        {"step intervals",
         [](Run& r) {
             r.gc.RELAYER_INTERVAL = 100;
             r.gc.RELAYER_COUNT = 0;
             r.state.reportCounter = 0;
             r.state.startupSurface = r.m.LAYER_NELEM(1);
             r.gc.SED_STEP_INTERVAL = 100;
             r.gc.SED_STEP_COUNT = 0;
             nodeStepLimits(r);
         }},
        {"critical shear", criticalShearSetup, sedimentOn},
        {"echo", startupEcho},
        {"restart input",
         [](Run& r) {
             restartStage(r);
             r.state.freshStart = !r.gc.restartInputOn() || r.gc.START_TIME == 0.0;
         }},
        {"water level",
         [](Run& r) {
             for (I32 i = 1; i <= r.d.NNODE; ++i) r.m.WATER_LEVEL(i) = r.m.H_SURF(i) + r.m.Z_BOT(i, 1);
         }},
        {"layer set-up", startupLayerSetup, [](const Run& r) { return r.d.NLAYER >= 2 && r.gc.sectionInterfaces(); }},
        {"model flags",
         [](Run& r) {
             // The model flags of the plot record.
             const GlobalConditions& gc = r.gc;
             if (gc.densityModel()) r.c.DEN_FLAG = 1;
             if (gc.waterQualityModel()) r.c.WQ_FLAG = modelNumber(gc.qualityModel());
             if (gc.suspendedLoad()) r.c.SUS_FLAG = 1;
             if (gc.sedimentModel()) r.c.SED_FLAG = 1;
         }},
        {"density field", [](Run& r) { startupDensityField(r); }, densityOn},
        {"vegetation", vegetationCoefficients},
        {"wind",
         [](Run& r) {
             checkWindConditions(r.m, r.gc);
             startupWindStress(r.m, r.gc, r.c);
         }},
        {"start time", [](Run& r) { r.gc.TIME = r.gc.START_TIME; }},
        {"level boundaries",
         [](Run& r) {
             checkBoundarySeries(r.m, r.gc);
             if (!r.state.freshStart) return;
             if (r.gc.NTIDE_BC > 0) SET_TIDE_LEVEL_BC(r.m, r.gc, r.c);
             if (r.gc.NLEVEL_BC > 0) SET_LEVEL_SERIES_BC(r.m, r.gc, r.c);
         }},
        {"density boundaries",
         [](Run& r) {
             densityDilutionFactors(r);
             if (r.state.freshStart) startupDensityBoundary(r);
         },
         densityOn},
        {"quality boundaries", startupWaterQualityBoundary, qualityOn},
        {"suspended boundaries", startupSuspendedBoundary, [](const Run& r) { return r.gc.suspendedLoad(); }},
        {"inflow points",
         [](Run& r) {
             inflowPositions(r, r.m.INFLOW_NODE, r.gc.NINFLOW, r.m.INFLOW_POS, true);
             SET_INFLOW_POINTS(r.m, r.gc, r.c);
         },
         [](const Run& r) { return r.gc.inflowPointsOn(); }},
        {"layer lists",
         [](Run& r) {
             if (r.d.NLAYER >= 2) SETLY1(r.grid, r.m, r.gc);
             LAYER_EDGE_DIRECTIONS(r.grid, r.m, r.gc, r.c);
             clearInactiveVelocities(r.m, r.d.NNODE, r.d.NLAYER);
         }},
        {"flow boundaries",
         [](Run& r) {
             if (!r.state.freshStart) return;
             if (r.gc.NDISCH_BC > 0) SET_DISCHARGE_BC(r.m, r.gc, r.c);
             if (r.gc.NHQ_BC > 0) SET_HQ_BC(r.m, r.gc, r.c);
         }},
        {"surface thickness",
         [](Run& r) {
             for (I32 i = 1; i <= r.d.NNODE; ++i) r.m.H_SURF(i) = r.m.LAYER_THICK(i, 1);
             refreshWaterLevel(r.m, r.d.NNODE);
         }},
        {"quality inflow points",
         [](Run& r) { inflowPositions(r, r.m.WQ_INFLOW_NODE, r.gc.NINFLOW_WQ, r.m.WQ_INFLOW_POS, false); },
         [](const Run& r) { return r.gc.inflowPointsOn() && r.gc.waterQualityAsked(); }},
        {"node speeds", [](Run& r) { nodeSpeeds(r.m, r.d.NNODE, r.d.NLAYER); }},
        {"manning factors", manningFactors},
        {"gravity density", [](Run& r) { elementGravityDensity(r, r.m.DENSITY); }, densityOn},
        {"start-up coefficients", [](Run& r) { INIT_STEP_COEFFICIENTS(r.grid, r.m, r.gc, r.c); }},
        {"layer flux", [](Run& r) { CORRECT_LAYER_FLUX(r.m, r.gc); }, layered},
        {"sediment start-up", sedimentStartup, sedimentOn},
        // A continuation puts back the run state its restart file carries.
        {"run state", [](Run& r) { restartRunState(r, true); }},
        // The Courant number of the mesh and the largest step it allows.
        {"step limits", courantReport},
        {"loop set-up",
         [](Run& r) {
             r.state.nstep = r.gc.NSTEP;
             r.state.step = 1;
         }},
    };
}

// The flow boundaries before continuity (first pass) or after the pressure
// correction (second pass: the H-Q boundary before the walls).
void flowBoundaries(Run& r, bool afterCorrection)
{
    ModelArrays& m = r.m;
    const GlobalConditions& gc = r.gc;
    if (gc.NDISCH_BC > 0) SET_DISCHARGE_BC(m, gc, r.c);
    if (afterCorrection && gc.NHQ_BC > 0) SET_HQ_BC(m, gc, r.c);
    WALL_TANGENT(r.grid, m, m.U_VEL, m.V_VEL, gc, r.c);
    if (gc.inflowPointsOn()) SET_INFLOW_POINTS(m, gc, r.c);
}

StageList stepStages()
{
    return {
        // The host's stop request.
        {"stop request", checkCancel},
        {"clock", [](Run& r) { r.gc.TIME += r.gc.DT; }},
        {"counters",
         [](Run& r) {
             ++r.gc.RELAYER_COUNT;
             ++r.state.reportCounter;
         }},
        {"cleared terms",
         [](Run& r) {
             ModelArrays& m = r.m;
             parallelFill(m.MOM_RHS_U, 0.0);
             parallelFill(m.MOM_RHS_V, 0.0);
             if (r.gc.densityModel()) clearDensityRates(r);
             const bool oneLayer = r.d.NLAYER == 1;
             parallelFor(I32{1}, r.d.NNODE + 1, [&](I32 i) {
                 m.COLUMN_HEIGHT(i, 1) = oneLayer ? m.H_SURF(i) : m.COLUMN_HEIGHT(i, 2) + m.H_SURF(i);
             });
         }},
        {"friction",
         [](Run& r) {
             COMPUTE_FRICTION(r.m, r.gc, r.c);
             // The level-gradient weights of the surface layer follow the
             // thickness weights that the friction stage has just computed,
             // as the continuity of the step takes them: weights kept from an
             // older thickness make the level-gradient force and the surface
             // layer's flux disagree, and a run of two or more layers gains
             // energy. They also follow the surface list that a pass rebuilt.
             if (r.gc.densityModel()) layerTensor4(r.m, 1, 1);
             pressWeights(r.m, r.gc, 1, 1, false);
         }},
        {"wind", [](Run& r) { WIND_STRESS_NODES(r.m, r.gc, r.c); }, [](const Run& r) { return r.gc.windSeries(); }},
        {"surface heat", surfaceHeatStage, densityOn},
        {"node volumes", [](Run& r) { surfaceNodeVolumes(r.m, r.gc, r.d.NNODE); }},
        {"eddy viscosity", [](Run& r) { EDDY_VISCOSITY(r.m, r.gc, r.c); }},
        {"velocity update",
         [](Run& r) { explicitVelocityUpdate(r.m, r.d.NNODE, r.d.NLAYER, 0.5 * r.gc.CORIOLIS * r.gc.DT); }},
        {"flow boundaries", [](Run& r) { flowBoundaries(r, false); }},
        {"layer flux", [](Run& r) { CORRECT_LAYER_FLUX(r.m, r.gc); }, layered},
        {"continuity", [](Run& r) { ASSEMBLE_CONTINUITY(r.m, r.gc); }},
        {"water level", [](Run& r) { UPDATE_WATER_LEVEL(r.grid, r.m, r.gc, r.c); }},
        {"level boundaries",
         [](Run& r) {
             if (r.gc.NTIDE_BC > 0) SET_TIDE_LEVEL_BC(r.m, r.gc, r.c);
             if (r.gc.NLEVEL_BC > 0) SET_LEVEL_SERIES_BC(r.m, r.gc, r.c);
             if (r.gc.NHQ_BC > 0) SET_HQ_BC(r.m, r.gc, r.c);
         }},
        {"thickness hand-off",
         [](Run& r) {
             for (I32 i = 1; i <= r.d.NNODE; ++i) {
                 r.m.LAYER_THICK(i, 1) = r.m.H_SURF(i);
                 r.m.CONT_RHS_EXTRA(i) = 0.0;
             }
         }},
        {"pressure correction",
         [](Run& r) {
             VELOCITY_CORRECTION(r.m, r.gc, r.c);
             flowBoundaries(r, true);
             if (r.d.NLAYER >= 2) CORRECT_LAYER_FLUX(r.m, r.gc);
         },
         [](const Run& r) { return r.gc.poissonPressure(); }},
        {"richardson", [](Run& r) { RICHARDSON_KZ(r.m, r.gc, r.c); },
         [](const Run& r) { return r.gc.richardsonDiffusion(); }},
        {"scalars",
         [](Run& r) {
             const GlobalConditions& gc = r.gc;
             scalarAdvectionMatrices(r.m);
             if (gc.densityModel()) densityStage(r);
             if (gc.singleSubstanceModel()) waterQualityStage1(r);
             if (gc.simpleEcosystemModel()) waterQualityStage6(r);
             if (gc.detailedEcosystemModel()) waterQualityStage10(r);
         }},
        {"progress",
         [](Run& r) {
             progressReport(r);
             r.state.reportCounter = 0;
         },
         [](const Run& r) { return r.state.reportCounter == 100; }},
        {"sediment", sedimentStage, sedimentOn},
        {"level refresh", [](Run& r) { refreshWaterLevel(r.m, r.d.NNODE); }},
        {"re-layering", relayeringPass, [](const Run& r) { return r.gc.RELAYER_COUNT == r.gc.RELAYER_INTERVAL; }},
        {"node speeds",
         [](Run& r) {
             nodeSpeeds(r.m, r.d.NNODE, r.d.NLAYER);
             nodeStepCounters(r.m, r.d.NNODE);
         }},
        {"output", stepOutputs},
        {"divergence", endStepCheck},
    };
}

StageList passStages()
{
    return {
        {"wet/dry", [](Run& r) { WET_DRY_UPDATE(r.grid, r.m, r.gc, r.c); }},
        {"layer targets",
         [](Run& r) {
             if (r.gc.sectionInterfaces()) SET_LAYER_TARGETS(r.m, r.gc);
             if (r.gc.nodeInterfaces()) SMOOTH_NODE_VALUES(r.m, r.gc);
         },
         relayered},
        {"flow remap",
         [](Run& r) {
             REMAP_FLOW_LAYERS(r.m, r.gc, r.c);
             // The scalar remaps onto the layering that REMAP_FLOW_LAYERS
             // recorded.
             remapScalarLayers(r.m, r.gc, r.c);
         },
         relayered},
        {"interface levels", [](Run& r) { SETLY2(r.grid, r.m, r.gc, r.c); }, relayered},
        {"level refresh", [](Run& r) { refreshWaterLevel(r.m, r.d.NNODE); }, relayered},
        {"layer thickness", [](Run& r) { ELEMENT_LAYER_THICKNESS(r.m, r.gc, r.c); }, relayered},
        {"lower walls",
         [](Run& r) {
             LAYER_SHORE_NODES(r.grid, r.m, r.gc, r.c);
             WALL_TANGENT_LOWER(r.grid, r.m, r.m.U_VEL, r.m.V_VEL, r.gc, r.c);
             clearInactiveVelocities(r.m, r.d.NNODE, r.d.NLAYER);
         },
         relayered},
        {"layer flux", [](Run& r) { CORRECT_LAYER_FLUX(r.m, r.gc); }, relayered},
        {"layer lists", [](Run& r) { SETLY1(r.grid, r.m, r.gc); }},
        {"walls",
         [](Run& r) {
             FIND_SHORE_NODES(r.grid, r.m, r.gc, r.c);
             WALL_TANGENT(r.grid, r.m, r.m.U_VEL, r.m.V_VEL, r.gc, r.c);
         }},
        // The arrays kept by position of the surface list follow the final
        // list.
        {"reference slopes", [](Run& r) { referenceSlopes(r.m, r.gc); }},
        {"roughness", activeRoughness},
        {"wind forces", [](Run& r) { refreshWindForces(r.m, r.gc); }},
        {"lumped weights", surfaceLumpedWeights},
        {"inactive velocities", [](Run& r) { clearInactiveVelocities(r.m, r.d.NNODE, r.d.NLAYER); }},
        {"density", [](Run& r) { passDensity(r); }, densityOn},
        {"dry quality", passWaterQualityDryLayers, qualityOn},
        {"water level", [](Run& r) { refreshWaterLevel(r.m, r.d.NNODE); }},
        {"counter", [](Run& r) { r.gc.RELAYER_COUNT = 0; }},
    };
}

StageList::iterator find(StageList& list, const std::string& name)
{
    const auto at = std::find_if(list.begin(), list.end(), [&](const RunStage& s) { return s.name == name; });
    if (at == list.end()) throw std::logic_error("no stage \"" + name + "\" in the list");
    return at;
}

} // namespace

RunStages baseStages() { return {meshStages(), stateStages(), stepStages(), passStages()}; }

RunStages programStages(const Variant& variant)
{
    RunStages stages = baseStages();
    if (variant.stages) variant.stages(stages);
    return stages;
}

RunStage& findStage(StageList& list, const std::string& name) { return *find(list, name); }

void replaceStage(StageList& list, const std::string& name, std::function<void(Run&)> run)
{
    find(list, name)->run = std::move(run);
}

void replaceStage(StageList& list, const std::string& name, RunStage stage) { *find(list, name) = std::move(stage); }

void insertBefore(StageList& list, const std::string& name, RunStage stage)
{
    list.insert(find(list, name), std::move(stage));
}

void insertAfter(StageList& list, const std::string& name, RunStage stage)
{
    list.insert(find(list, name) + 1, std::move(stage));
}

void removeStage(StageList& list, const std::string& name) { list.erase(find(list, name)); }

void moveBefore(StageList& list, const std::string& name, const std::string& before)
{
    const auto at = find(list, name);
    find(list, before); // both stages are there before the list changes
    RunStage stage = std::move(*at);
    list.erase(at);
    list.insert(find(list, before), std::move(stage));
}

std::vector<std::string> stageNames(const StageList& list)
{
    std::vector<std::string> names;
    for (const RunStage& s : list) names.push_back(s.name);
    return names;
}

} // namespace layerflow
