#pragma once

// The run of layerflow after its condition readers: the start-up of the mesh
// geometry and of the model state, the time loop with its stages, the
// wet/dry and re-layering pass, the output schedules, the host's stop
// request and the divergence stop.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/mesh/Grid.h"
#include "layerflow/sediment/Stage.h"

#include <solver/TextFile.h>

#include <chrono>
#include <memory>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace layerflow {

// What the driver keeps for the run besides the model record and the
// global conditions.
struct RunState {
    std::int32_t step = 0;           // the step number n, 1..nstep
    std::int32_t nstep = 0;          // NSTEP as the loop set-up read it
    std::int32_t resultCount = 1;    // result steps done, plus one
    std::int32_t printCount = 1;     // print steps done, plus one
    std::int32_t nextPlotStep = 0;   // the next plot step
    std::int32_t reportCounter = 0;  // steps since the last progress line
    std::int32_t startupSurface = 0; // LAYER_NELEM(1) after the initial layer levels
    int cancelStatus = 0;            // the host's stop request (1 = stop)
    bool freshStart = true;          // no restart input, or START_TIME = 0
};

// The stages of a step, timed when the run carries a StageClock.
enum class Stage : int {
    StepTop,            // stop request, clock, cleared right-hand sides, column heights
    Friction,           // COMPUTE_FRICTION
    Wind,               // the wind series
    SurfaceHeat,        // heat budget and surface exchange
    NodeVolumes,        // surface-layer node volumes, CONT_RHS cleared
    EddyViscosity,      // the momentum terms
    VelocityUpdate,     // the explicit velocity update
    FlowBoundaries,     // discharge, walls, inflow points
    LayerFlux,          // CORRECT_LAYER_FLUX
    Continuity,         // ASSEMBLE_CONTINUITY
    WaterLevel,         // UPDATE_WATER_LEVEL
    LevelBoundaries,    // tide, level series, H-Q
    ThicknessHandOff,   // LAYER_THICK(:, 1) and CONT_RHS_EXTRA
    PressureCorrection, // the Poisson option with its boundaries
    Richardson,         // RICHARDSON_KZ
    Scalars,            // density and water-quality stages
    Sediment,           // the sediment stage
    LevelRefresh,       // WATER_LEVEL and LEVEL_RISE
    Relayering,         // the wet/dry and re-layering pass
    NodeSpeeds,         // node speeds and step counters
    Output,             // result and print steps
    Divergence,         // the divergence test
    Count
};

// Wall time spent in each stage.
struct StageClock {
    double seconds[static_cast<int>(Stage::Count)] = {};
    std::int64_t calls[static_cast<int>(Stage::Count)] = {};
    static const char* name(Stage s);
};

// The restart file a continuation keeps open until the end of its start-up
// (RunFiles.h: restartRunState).
struct RestartHold;

// Everything one run works on. The references outlive the run.
struct Run {
    const Grid& grid;
    const Dimensions& d;
    ModelArrays& m;
    GlobalConditions& gc;
    Constants& c;
    const Variant& variant;
    int fid = 0;
    int ier = 0;
    RunState state;
    StageClock* clock = nullptr;                // timing of the step stages, when set
    std::unique_ptr<solver::TextFile> plotFile; // open from start-up to the end of the run
    SedimentWork sediment = {};                 // the sediment model's work (allocated when it is on)
    // The arrays a continuation whose restart file holds the run state puts
    // back at the end of the start-up, by name: the bytes of those that the
    // file does not give, empty for those read again from the file
    // (RunFiles.h: restartRunState).
    std::vector<std::pair<std::string, std::vector<char>>> carriedState = {};
    std::shared_ptr<RestartHold> restartHold = nullptr; // the file read again then
};

// Stops the run on a layer-interface mode ("LAY_FRX") other than 0, 1 or 2.
void checkLayerMode(const GlobalConditions& gc);

// Stops the run at start-up when the pressure option ("PRSS_FRX" = 1) is
// set with open boundary groups or inflow points: its one explicit
// correction per step keeps a closed basin, but flowing water through open
// boundaries diverges within minutes.
void checkPressureOption(const GlobalConditions& gc);

// Start-up after the condition readers: the depth thresholds, the output
// counters, the initial scalars and boundary groups, the mesh checks and
// the element integrals, the mesh geometry, topology, boundary normals,
// the initial layer levels, and the plot file with the mesh files
// (RunFiles.h).
void startUpMesh(Run& r);

// The rest of the start-up: step intervals and per-node step limits, the
// echo of the conditions, the start-time rule and restart input
// (RunFiles.h), the start-up layer set-up,
// wind, boundary and inflow values, the layer lists, the start-up
// coefficients, and the loop set-up.
void startUpState(Run& r);

// The start-up layer set-up of the layer-level groups ("LAY_FRX" = 1 with
// two or more layers): section checks, targets, remap and SETLY2.
void startupLayerSetup(Run& r);

// One time step, number r.state.step.
void timeStep(Run& r);

// Steps 1..r.state.nstep.
void runTimeLoop(Run& r);

// The wet/dry and re-layering pass; ends with RELAYER_COUNT = 0.
void relayeringPass(Run& r);

// WATER_LEVEL = Z_BOT(:, 1) + H_SURF, LEVEL_RISE = min(LAYER_THICK(:, 1),
// WATER_LEVEL - REF_LEVEL), at every node.
void refreshWaterLevel(ModelArrays& m, std::int32_t nnode);

// REF_SLOPE_X/Y(k) = GRAVITY * gradient of REF_LEVEL over the k-th triangle
// of the surface-layer list.
void referenceSlopes(ModelArrays& m, const GlobalConditions& gc);

// NODE_STEP_CAP of a time step DT: the steps of 60 s in hundreds, rounded
// (a fraction of 0.49 or more rounds up), times 100, at least 100.
std::int32_t nodeStepCap(double DT);

// The 77-character progress line of step n, made without allocating.
struct ProgressText {
    char text[80];
};
ProgressText progressLine(std::int32_t n, std::int32_t surfaceElems, std::int32_t vary);

// The divergence test: the first node layer (node order, then layer order)
// with a velocity component above 100 m/s or not a finite number, as
// (node, layer); (0, 0) when there is none.
std::pair<std::int32_t, std::int32_t> divergentNodeLayer(const ModelArrays& m, std::int32_t nnode);

// ---- The stages of the run that layerflow_zonewind's own time step calls
// as they are ----

// The start-up layer set-up's section checks: a level group's section
// without its left or right reference node, or with a node number 0, stops
// the run.
void layerSectionChecks(const ModelArrays& m, const GlobalConditions& gc);

// The echo of the run conditions with the variant's options.
void startupEcho(Run& r);

// The vegetation coefficients of ICON(15) = 1 (halved) or 2 (GRAVITY / c^2).
void vegetationCoefficients(Run& r);

// ELEM_GN2 = GRAVITY n^2 of every triangle (roughness modes 1 and 2).
void manningFactors(Run& r);

// The host's stop request: a `cancel` file stops the run with its message.
void checkCancel(Run& r);

// NODE_STEP_CAP and the per-node step limits and counters.
void nodeStepLimits(Run& r);

// The closed-boundary list and the positions of the inflow points in it.
void inflowPositions(Run& r, const solver::FArray<std::int32_t, 1>& nodes, std::int32_t count,
                     solver::FArray<std::int32_t, 1>& pos, bool series);

// CONT_RHS = 0, the surface-layer node volumes NODE_VOLUME(:, 1) from the
// row sums of LAYER_ELEM_MASS over the surface list, NODE_DT_VOLUME(:, 1).
void surfaceNodeVolumes(ModelArrays& m, const GlobalConditions& gc, std::int32_t nnode);

// The explicit velocity update of the present node layers (0 where the
// node layer has no volume or is not active).
void explicitVelocityUpdate(ModelArrays& m, std::int32_t nnode, std::int32_t nlayer);

// U = V = 0 at every node layer that takes part in no active triangle.
void clearInactiveVelocities(ModelArrays& m, std::int32_t nnode, std::int32_t nlayer);

// The node speeds of the present node layers (0 where inactive or at rest).
void nodeSpeeds(ModelArrays& m, std::int32_t nnode, std::int32_t nlayer);

// The wet/dry hold counters of the nodes, counted and reset at their limit.
void nodeStepCounters(ModelArrays& m, std::int32_t nnode);

// The surface-layer lumped weights over the current surface list.
void surfaceLumpedWeights(Run& r);

// The roughness of roughness modes 3 and 4 by position of the surface list
// (kept in BED_FRICTION, which the friction stage leaves alone for them).
void activeRoughness(Run& r);

// The progress line of step r.state.step on standard output.
void progressReport(Run& r);

// The result, print, plot and restart outputs of step r.state.step.
void stepOutputs(Run& r);

// The divergence test at the end of a step: stops with the divergence
// record at the first offending node layer.
void endStepCheck(Run& r);
[[noreturn]] void divergenceStop(Run& r, std::int32_t i, std::int32_t k);

} // namespace layerflow
