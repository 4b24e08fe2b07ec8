#pragma once

// The state of one tracer_solver run: run keys, conditions, grid, flow
// fields, the two tracer populations, trajectories, fish, wind map and
// output scratch. One record for the whole program; every routine works on
// it. Arrays are 1-based and zeroed when allocated.

#include <solver/FArray.h>

#include <cstdint>
#include <random>
#include <string>

namespace tracer {

using solver::FArray1;
using solver::FArray2;
using solver::FArray3;

// The program's one uniform source on [0, 1): a fixed-start 64-bit
// Mersenne twister with a 53-bit conversion, the same on every platform.
class UniformSource {
public:
    double next() { return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::mt19937_64 engine_;
};

// One population of tracers that carry weights and generations (the
// primary and the secondary ones): its conditions, its tracers 1 .. n with
// the work arrays that receive the survivors of a packing, its per-cell
// lists and its cell and node counts.
struct Population {
    // ---- conditions ----
    std::int32_t j_spread = 0;
    std::int32_t maxTracerNumber = 0;
    std::int32_t maxNumberInCell = 0;
    // supply lattice: first, last and step along xi, then along eta
    double xi_1 = 0.0, xi_2 = 0.0, d_trace_xi = 0.0, eta_1 = 0.0, eta_2 = 0.0, d_trace_eta = 0.0;
    // clone and colligation keys
    std::int32_t j_add = 0, j_space = 0, max_generation = 0, reduc_fac = 0, j_colligation = 0, nColligation = 0;

    // ---- tracers ----
    std::int32_t n = 0;
    FArray1<double> xi, xiWork, eta, etaWork;
    FArray1<std::int32_t> moving, movingWork, alive, aliveWork;
    FArray1<std::int32_t> generation, generationWork;
    FArray1<double> weight, weightWork;

    // ---- per-cell lists ----
    std::int32_t cellListLen = 0;
    FArray3<std::int32_t> cellTracers;
    FArray2<std::int32_t> cellListCount;

    // ---- count arrays ----
    FArray2<double> numberInCell, nodeNumberInCell;
    FArray2<double> sectionAverageNumber, cellSectionAverageNumber, nodeSectionAverageNumber;
    FArray2<double> numberInSection, cellNumberInSection, nodeNumberInSection;
    FArray2<double> cellTracerNumber, cellWeightedNumber;
    FArray2<double> cellTimeIntegratedCount, cellAveragedCount;
    FArray2<double> cellCloneNumber, cellCloneWeightedNumber;
};

struct Model {
    // ---- run keys of the main program ----
    std::string inputfile;
    std::int32_t j_surface = 0;
    std::int32_t j_rep = 0;
    double ddt = 0.0;
    double cr_depth = 0.0;
    std::int32_t j_treat = 0;
    double end_time = 0.0;
    std::int32_t moi = 0;
    double spread_start = 0.0;
    double spread_end = 0.0;
    double spread_interval = 0.0;
    double spread_tj = 0.0;
    std::int32_t j_flow = 0;
    double Ini_Vel_Flow = 0.0;
    double Ini_Depth = 0.0;

    // ---- tracer conditions ----
    std::int32_t j_c_draw = 0;
    std::int32_t j_spread_tj = 0;
    std::int32_t maxTracerNumber_tj = 0;
    std::int32_t maxTrjTimes = 0;
    std::int32_t intervalTrj = 0;
    double xi_1_tj = 0.0, xi_2_tj = 0.0, d_trace_xi_tj = 0.0, eta_1_tj = 0.0, eta_2_tj = 0.0, d_trace_eta_tj = 0.0;
    std::int32_t j_winMap = 0;
    std::int32_t n_wm = 0;
    double wmCtime = 0.0;
    double wmStime = 0.0;
    std::int32_t wmSampleSteps = 0;
    std::int32_t wmPointCount = 0;

    // fish conditions
    std::int32_t j_fish = 0;
    std::int32_t j_rep_fish = 0;
    double vel_fish = 0.0;
    std::int32_t j_vel_fish = 0;
    double fishLength = 0.0;
    std::int32_t j_fishLength = 0;
    std::int32_t j_valRange = 0;
    std::int32_t icol_t = 0;
    std::int32_t j_fishJump = 0;
    double try_height = 0.0;
    double JumpHeight = 0.0;
    double JumpDistance = 0.0;
    double TimeCchange = 0.0;
    std::int32_t j_fishLocation = 0;
    double xi_1_fish = 0.0, xi_2_fish = 0.0, d_xi_fish = 0.0, eta_1_fish = 0.0, eta_2_fish = 0.0, d_eta_fish = 0.0;
    std::int32_t fishNumber = 0;
    double hmin_fish = 0.0;
    double fishMag = 0.0;
    std::int32_t j_fishCount = 0;
    std::int32_t isc_Count = 0;
    double tRatio = 0.0;
    double vRatio = 0.0;
    double alphaCruise = 0.0;

    // diffusion
    std::int32_t j_diff = 0;
    double a_diff = 0.0;
    double b_diff = 0.0;

    // vegetation and gravel
    std::int32_t j_vege = 0;
    std::int32_t j_vegeCond = 0;
    double h_crVege = 0.0;
    double vegeHeight = 0.0;
    std::int32_t j_vhVar = 0;
    double tree_aspect = 0.0;
    std::int32_t iv_step = 0, jv_step = 0;
    std::int32_t j_gra = 0;
    std::int32_t j_graCond = 0;
    double h_crGra = 0.0;
    double graDiam = 0.0;
    std::int32_t j_gdVar = 0;
    std::int32_t ig_step = 0, jg_step = 0;

    // ---- the primary and the secondary tracers ----
    Population primary;
    Population secondary;

    // ---- trajectory and wind-map counters and arrays ----
    std::int32_t nTrj = 0;
    std::int32_t wmStepCount = 0;
    std::int32_t nTrjRecords = 0;
    std::int32_t trjStepCounter = 0;

    FArray1<double> xiTrj, etaTrj;
    FArray1<std::int32_t> aliveTrj;
    FArray2<double> xiTrjPath, etaTrjPath;
    FArray1<double> trjTimes;

    FArray1<double> xiWm, etaWm;
    FArray2<double> xiWmPath, etaWmPath;
    FArray1<std::int32_t> wmFirstSample, wmLastSample, aliveWm, wmStepsSinceSample;

    // output scratch and unit shapes
    FArray1<double> segmentX, segmentY;
    std::int32_t fishOutlineSegments = 0;
    std::int32_t fishOutlinePoints = 0;
    FArray1<double> fishOutlineX, fishOutlineY;
    std::int32_t stemShapePoints = 0, crownShape1Points = 0, crownShape2Points = 0, crownShape3Points = 0;
    FArray1<double> stemShapeX, stemShapeHeight, crownShape1X, crownShape1Height, crownShape2X, crownShape2Height,
        crownShape3X, crownShape3Height;
    FArray1<double> stemPolyX, stemPolyY, crown1PolyX, crown1PolyY, crown2PolyX, crown2PolyY, crown3PolyX, crown3PolyY;
    double treeShapeTop = 0.0;
    std::int32_t gravelShapePoints = 0;
    FArray1<double> gravelShapeX, gravelShapeY, gravelPolyX, gravelPolyY;
    double gravelShapeMaxY = 0.0;

    // ---- trees and stones ----
    FArray2<double> treeX, treeY, treeHeightFactor;
    FArray2<double> gravelX, gravelY, gravelDiamFactor;
    double treeJitterX = 0.0, treeJitterY = 0.0, gravelJitterX = 0.0, gravelJitterY = 0.0;

    // ---- grid ----
    std::int32_t nx = 0;
    std::int32_t ny = 0;
    std::int32_t nyHalf = 0;
    double dxi = 0.0;
    double deta = 0.0;
    double xiLastInGrid = 0.0;  // xiLastInGrid(*this), kept by the grid read
    double etaLastInGrid = 0.0; // etaLastInGrid(*this), kept by the grid read
    double minSpacingXi = 0.0;
    double minSpacingEta = 0.0;
    double centreLineLength = 0.0;
    std::int32_t jumpCells = 0;
    FArray2<double> nodeX, nodeY;
    FArray2<std::int32_t> Obstacle, Fix_movable, colligation_cell, vegetation_cell, gravel_cell;
    FArray2<double> xiPerLength, etaPerLength;
    FArray2<double> cellDxDxi, cellDyDxi, cellDxDeta, cellDyDeta;
    FArray2<double> nodeDxiDx, nodeDxiDy, nodeDetaDx, nodeDetaDy, nodeInvJacobian;

    // ---- flow labels and fields ----
    std::string depthLabel, vorticityLabel, dyeLabel, elevationChangeLabel, elevationLabel, velocityLabel;
    std::int32_t depthLabelMode = 0, vorticityLabelMode = 0, dyeLabelMode = 0, elevationChangeLabelMode = 0,
                 elevationLabelMode = 0, velocityLabelMode = 0;
    FArray2<double> nodeDepth, nodeElevation, nodeWaterSurface, nodeElevationChange, nodeVorticity,
        nodeDyeConcentration, nodeVelX, nodeVelY, nodeVelXi, nodeVelEta, nodeEddyViscosity;
    FArray2<double> cellDepth, cellElevation;

    // ---- fish ----
    std::int32_t nFish = 0;
    FArray1<double> fishXi, fishEta, fishX, fishY;
    FArray1<std::int32_t> fishState, fishType;
    FArray1<double> fishBodyLength, fishCruiseSpeed, fishBurstSpeed, fishCyclePeriod, fishCruiseSpan, fishCycleTime;
    FArray1<double> fishDirX, fishDirY;
    FArray1<std::int32_t> fishCellI, fishCellJ, fishJumped;
    FArray1<double> fishTimeSinceJump;
    std::int32_t fishPassCount = 0;

    // ---- the uniform random source ----
    UniformSource random;
};

} // namespace tracer
