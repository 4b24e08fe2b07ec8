#include "layerflow/driver/StartUpStages.h"

#include "StageLists.h"

#include "layerflow/core/Constants.h"
#include "layerflow/core/Messages.h"
#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/PassStages.h"
#include "layerflow/driver/RunFiles.h"
#include "layerflow/driver/StepLimits.h"
#include "layerflow/driver/StepStages.h"
#include "layerflow/hydro/BoundaryGroups.h"
#include "layerflow/hydro/Continuity.h"
#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/hydro/InflowPoints.h"
#include "layerflow/hydro/LayerLists.h"
#include "layerflow/hydro/OpenBoundaries.h"
#include "layerflow/hydro/Relayering.h"
#include "layerflow/hydro/WindForcing.h"
#include "layerflow/mesh/BoundaryNormals.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mesh/MeshChecks.h"
#include "layerflow/mesh/Topology.h"
#include "layerflow/mixing/InitScalars.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/output/Echo.h"
#include "layerflow/output/ResultOutput.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// NODE_STEP_CAP and the per-node step limits and counters.
void nodeStepLimits(Run& r)
{
    GlobalConditions& gc = r.gc;
    ModelArrays& m = r.m;
    gc.NODE_STEP_CAP = nodeStepCap(gc.DT);
    for (I32 i = 1; i <= r.d.NNODE; ++i) {
        // Taken in reals up to the cap, so that a short step over a wide
        // ring does not overflow the count.
        const double limit =
            10.0 * std::trunc((0.5 * gc.NODE_STEP_CAP + 2.0 * m.NODE_RING_REACH(i) / gc.DT) / 10.0 + widen(0.05f));
        m.NODE_STEP_COUNT(i) = 1;
        m.NODE_STEP_LIMIT(i) = static_cast<I32>(std::min(limit, static_cast<double>(gc.NODE_STEP_CAP)));
    }
}

// The closed-boundary list and the positions of the inflow points in it.
void inflowPositions(Run& r, const solver::FArray<std::int32_t, 1>& nodes, std::int32_t count,
                     solver::FArray<std::int32_t, 1>& pos, bool series)
{
    INFLOW_NODE_DIRECTIONS(r.grid, r.m, r.gc, r.c);
    matchInflowPoints(r.m, r.gc, nodes, count, pos, series);
}

// The start-up layer set-up's section checks: a level group's section
// without its left or right reference node, or with a node number 0, stops
// the run.
void layerSectionChecks(const ModelArrays& m, const GlobalConditions& gc)
{
    const I32 groups = std::min<I32>(std::max<I32>(gc.NLAY_AREA, 1), static_cast<I32>(m.GROUP_NSECTION.extent(1)));
    auto missing = [](I32 g, const char* label, I32 s, const char* tail) {
        stopWith({" GROUP = " + iw(g, 12) + " " + label + " " + iw(s, 12) + tail});
    };
    for (I32 g = 1; g <= groups; ++g) {
        const I32 sections = std::min<I32>(m.GROUP_NSECTION(g), static_cast<I32>(m.SECTION_LEFT_NODE.extent(2)));
        for (I32 s = 1; s <= sections; ++s) {
            if (m.SECTION_LEFT_NODE(g, s) == 0) missing(g, "左岸基準点", s, " 0");
            if (m.SECTION_RIGHT_NODE(g, s) == 0) missing(g, "右岸基準点", s, " 0");
            const I32 count = std::min<I32>(m.SECTION_NNODE(g, s), static_cast<I32>(m.SECTION_NODES.extent(3)));
            for (I32 k = 1; k <= count; ++k) {
                if (m.SECTION_NODES(g, s, k) == 0) missing(g, "水位指定断面", s, " 節点番号 0");
            }
        }
    }
}

// The start of the layer set-up of the layer-level groups ("LAY_FRX" = 1
// with two or more layers): the active layers of the wet ones, the section
// checks, the section spans and the layer targets (the list's next stages
// remap onto them and set the interface levels).
void startupLayerSetup(Run& r)
{
    ModelArrays& m = r.m;
    GlobalConditions& gc = r.gc;
    const I32 nnode = r.d.NNODE, nlayer = r.d.NLAYER;
    for (I32 k = 1; k <= nlayer; ++k)
        for (I32 i = 1; i <= nnode; ++i) m.ACTIVE_LAYER(i, k) = m.WET_LAYER(i, k);
    layerSectionChecks(m, gc);
    SECTION_LAYER_LEVELS(r.grid, m, gc);
    SET_LAYER_TARGETS(m, gc);
}

// The vegetation coefficients of ICON(15) = 1 (halved) or 2 (GRAVITY / c^2).
void vegetationCoefficients(Run& r)
{
    ModelArrays& m = r.m;
    const GlobalConditions& gc = r.gc;
    for (I32 e = 1; e <= r.d.NELEM; ++e) {
        if (gc.treeDensityVegetation()) m.VEG_COEF(e) = 0.5 * m.VEG_COEF(e);
        if (gc.permeabilityVegetation())
            m.VEG_COEF(e) = m.VEG_COEF(e) != 0.0 ? gc.GRAVITY / (m.VEG_COEF(e) * m.VEG_COEF(e)) : 0.0;
    }
}

// ELEM_GN2 = GRAVITY n^2 of every triangle (roughness modes 1 and 2).
void manningFactors(Run& r)
{
    ModelArrays& m = r.m;
    const GlobalConditions& gc = r.gc;
    for (I32 e = 1; e <= r.d.NELEM; ++e) m.ELEM_GN2(e) = gc.GRAVITY * m.ELEM_MANNING(e) * m.ELEM_MANNING(e);
}

// The echo of the run conditions with the variant's options.
void startupEcho(Run& r)
{
    EchoOptions echo = r.variant.echo;
    echo.methods = r.variant.eddyMethods;
    echoRunConditions(r.d, r.m, {r.grid.ELEM_N1, r.grid.ELEM_N2, r.grid.ELEM_N3, r.grid.NODE_X, r.grid.NODE_Y}, r.gc,
                      echo);
}

} // namespace

StageList baseMeshStages()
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

StageList baseStateStages()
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
        {"water level", [](Run& r) { surfaceWaterLevel(r.m, r.d.NNODE); }},
        // The layers of the level groups: targets, the remap onto them and
        // the interface levels.
        {"layer set-up", startupLayerSetup, sectionLayers},
        {"layer remap",
         [](Run& r) {
             REMAP_FLOW_LAYERS(r.m, r.gc, r.c);
             referenceSlopes(r.m, r.gc);
             remapScalarLayers(r.m, r.gc, r.c);
         },
         sectionLayers},
        {"interface levels", [](Run& r) { SETLY2(r.grid, r.m, r.gc, r.c); }, sectionLayers},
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
        {"boundary series", [](Run& r) { checkBoundarySeries(r.m, r.gc); }},
        // The boundary values of a fresh start; a continuation keeps those of
        // its restart file.
        {"level boundaries",
         [](Run& r) {
             if (r.gc.NTIDE_BC > 0) SET_TIDE_LEVEL_BC(r.m, r.gc, r.c);
             if (r.gc.NLEVEL_BC > 0) SET_LEVEL_SERIES_BC(r.m, r.gc, r.c);
         },
         startsFresh},
        {"dilution factors", densityDilutionFactors, densityOn},
        {"density boundaries", startupDensityBoundary, [](const Run& r) { return densityOn(r) && startsFresh(r); }},
        {"quality boundaries", startupWaterQualityBoundary, qualityOn},
        {"suspended boundaries", startupSuspendedBoundary, [](const Run& r) { return r.gc.suspendedLoad(); }},
        {"inflow points",
         [](Run& r) {
             inflowPositions(r, r.m.INFLOW_NODE, r.gc.NINFLOW, r.m.INFLOW_POS, true);
             SET_INFLOW_POINTS(r.m, r.gc, r.c);
         },
         [](const Run& r) { return r.gc.inflowPointsOn(); }},
        {"layer lists", [](Run& r) { SETLY1(r.grid, r.m, r.gc); }, layered},
        {"edge directions",
         [](Run& r) {
             LAYER_EDGE_DIRECTIONS(r.grid, r.m, r.gc, r.c);
             clearInactiveVelocities(r.m, r.d.NNODE, r.d.NLAYER);
         }},
        {"flow boundaries",
         [](Run& r) {
             if (r.gc.NDISCH_BC > 0) SET_DISCHARGE_BC(r.grid, r.m, r.gc, r.c);
             if (r.gc.NHQ_BC > 0) SET_HQ_BC(r.m, r.gc, r.c);
         },
         startsFresh},
        {"surface thickness",
         [](Run& r) {
             for (I32 i = 1; i <= r.d.NNODE; ++i) r.m.H_SURF(i) = r.m.LAYER_THICK(i, 1);
             refreshWaterLevel(r.m, r.d.NNODE);
         }},
        {"quality inflow points",
         [](Run& r) { inflowPositions(r, r.m.WQ_INFLOW_NODE, r.gc.NINFLOW_WQ, r.m.WQ_INFLOW_POS, false); },
         [](const Run& r) { return r.gc.inflowPointsOn() && r.gc.waterQualityAsked(); }},
        {"node speeds", [](Run& r) { nodeSpeeds(r.m, r.d.NNODE, r.d.NLAYER); }},
        {"manning factors", manningFactors, [](const Run& r) { return r.gc.manningRoughness(); }},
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
        // The outputs of earlier runs after the run's start go with its
        // first output.
        {"removal of earlier results", [](Run& r) { removeEarlierResults(r.fid, r.ier, r.gc); }},
    };
}

std::int32_t nodeStepCap(double DT)
{
    // At most 2e7 brackets (a cap of 2e9 steps, more than any run takes).
    const I32 bracket = static_cast<I32>(std::min(60.0 / DT / 100.0 + widen(0.51f), 2.0e7));
    return 100 * std::max<I32>(1, bracket);
}

} // namespace layerflow
