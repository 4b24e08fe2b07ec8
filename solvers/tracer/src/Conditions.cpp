// Tracer conditions, tracer state and the unit shapes of the output.
#include "CalcIo.h"
#include "tracer/Routines.h"

#include <solver/FloatingPoint.h>

#include <algorithm>
#include <cmath>

namespace tracer {

using solver::single;
using solver::truncInt32;

namespace {

// The tracers of a population and their work arrays, for its capacity.
void allocateTracers(Population& pop)
{
    // One braced list needs pointers of a single type, so the real arrays and the integer arrays
    // go in separate loops. Each array and its work twin get the same length, which lets a
    // population packed into the work slots be copied back whole.
    for (auto* a : {&pop.xi, &pop.xiWork, &pop.eta, &pop.etaWork, &pop.weight, &pop.weightWork})
        a->allocate(pop.maxTracerNumber);
    for (auto* a : {&pop.moving, &pop.movingWork, &pop.alive, &pop.aliveWork, &pop.generation, &pop.generationWork})
        a->allocate(pop.maxTracerNumber);
}

// The arrays count from 1. Their lengths come from the two lists separately, so both lists must
// hold the same number of values for x and h to pair up point by point.
void fillShape(FArray1<double>& x, FArray1<double>& h, std::initializer_list<float> xs, std::initializer_list<float> hs)
{
    x.allocate(static_cast<int>(xs.size()));
    h.allocate(static_cast<int>(hs.size()));
    int k = 1;
    for (float v : xs) x(k++) = single(v);
    // The index starts over because the heights fill their own array from element 1.
    k = 1;
    for (float v : hs) h(k++) = single(v);
}

// The release areas of the primary and secondary tracers and of the trails.
void readReleaseConditions(Model& m, int f)
{
    readInteger(f, "j_c_draw", m.j_c_draw);
    readInteger(f, "j_spread", m.primary.j_spread);
    readInteger(f, "maxTracerNumber", m.primary.maxTracerNumber);
    readInteger(f, "maxNumberInCell", m.primary.maxNumberInCell);
    readInteger(f, "j_spread2", m.secondary.j_spread);
    readInteger(f, "maxTracerNumber2", m.secondary.maxTracerNumber);
    readInteger(f, "maxNumberInCell2", m.secondary.maxNumberInCell);
    // This flag is read ahead of the trail items because it decides whether they are read at all.
    readInteger(f, "j_spread_tj", m.j_spread_tj);
    if (m.j_spread_tj == 1) {
        readInteger(f, "maxTracerNumber_tj", m.maxTracerNumber_tj);
        readInteger(f, "maxTrjTimes", m.maxTrjTimes);
        readInteger(f, "intervalTrj", m.intervalTrj);
        // The release writes the first record of every trail.
        if (m.maxTrjTimes < 1) stopRun({"maxTrjTimes must be at least 1 with j_spread_tj = 1:", m.maxTrjTimes});
    } else {
        // Zero counts give the trail arrays zero length in allocateTracerState.
        m.maxTracerNumber_tj = 0;
        m.maxTrjTimes = 0;
    }
    readReal(f, "xi_1", m.primary.xi_1);
    readReal(f, "xi_2", m.primary.xi_2);
    readReal(f, "d_trace_xi", m.primary.d_trace_xi);
    readReal(f, "eta_1", m.primary.eta_1);
    readReal(f, "eta_2", m.primary.eta_2);
    readReal(f, "d_trace_eta", m.primary.d_trace_eta);
    // The secondary group's keys are the primary names with a 2 added: xi_12 is its xi_1 and xi_22
    // its xi_2.
    readReal(f, "xi_12", m.secondary.xi_1);
    readReal(f, "xi_22", m.secondary.xi_2);
    readReal(f, "d_trace_xi2", m.secondary.d_trace_xi);
    readReal(f, "eta_12", m.secondary.eta_1);
    readReal(f, "eta_22", m.secondary.eta_2);
    readReal(f, "d_trace_eta2", m.secondary.d_trace_eta);
    // With the flag off, these six members keep the values the model already holds.
    if (m.j_spread_tj == 1) {
        readReal(f, "xi_1_tj", m.xi_1_tj);
        readReal(f, "xi_2_tj", m.xi_2_tj);
        readReal(f, "d_trace_xi_tj", m.d_trace_xi_tj);
        readReal(f, "eta_1_tj", m.eta_1_tj);
        readReal(f, "eta_2_tj", m.eta_2_tj);
        readReal(f, "d_trace_eta_tj", m.d_trace_eta_tj);
    }
}

// The window map: its points and sampling, checked against the time step.
void readWindowMapConditions(Model& m, int f, double ddt)
{
    readInteger(f, "j_winMap", m.j_winMap);
    readInteger(f, "n_wm", m.n_wm);
    readReal(f, "wmCtime", m.wmCtime);
    readReal(f, "wmStime", m.wmStime);

    // The negated comparison also refuses a NaN, which "wmStime <= 0.0" would let through.
    if (m.j_winMap == 1 && !(m.wmStime > 0.0))
        stopRun({"wmStime must be greater than 0 with j_winMap = 1:", m.wmStime});
    // Adding 0.5 before truncating rounds a positive quotient to the nearest whole number: wmStime
    // 1.0 with ddt 0.3 gives 3.33 + 0.5, hence 3 sub-steps between samples.
    m.wmSampleSteps = truncInt32(m.wmStime / ddt + 0.5);
    m.wmPointCount = truncInt32(m.wmCtime / m.wmStime + 0.5);
    // The count sizes the second dimension of the window-map paths. A wmCtime of 1 with a wmStime
    // of 2.5 gives 0.4 + 0.5, truncated to 0 points, and the run stops here.
    if (m.j_winMap == 1 && m.wmPointCount < 1)
        stopRun({"wmPointCount (wmCtime / wmStime) must be at least 1 with j_winMap = 1:", m.wmPointCount});
}

// The fish and their release.
void readFishConditions(Model& m, int f)
{
    readInteger(f, "j_fish", m.j_fish);
    readInteger(f, "j_rep_fish", m.j_rep_fish);
    readReal(f, "vel_fish", m.vel_fish);
    readInteger(f, "j_vel_fish", m.j_vel_fish);
    readReal(f, "fishLength", m.fishLength);
    readInteger(f, "j_fishLength", m.j_fishLength);
    readInteger(f, "j_valRange", m.j_valRange);
    // This is the divisor of the fish class. Its lower limit is checked in releaseFish, since it
    // is used there just with j_fishJump = 0.
    readInteger(f, "icol_t", m.icol_t);
    readInteger(f, "j_fishJump", m.j_fishJump);
    readReal(f, "try_height", m.try_height);
    readReal(f, "JumpHeight", m.JumpHeight);
    readReal(f, "JumpDistance", m.JumpDistance);
    readReal(f, "TimeCchange", m.TimeCchange);
    readInteger(f, "j_fishLocation", m.j_fishLocation);
    readReal(f, "xi_1_fish", m.xi_1_fish);
    readReal(f, "xi_2_fish", m.xi_2_fish);
    readReal(f, "d_xi_fish", m.d_xi_fish);
    readReal(f, "eta_1_fish", m.eta_1_fish);
    readReal(f, "eta_2_fish", m.eta_2_fish);
    readReal(f, "d_eta_fish", m.d_eta_fish);
    readInteger(f, "fishNumber", m.fishNumber);
    readReal(f, "hmin_fish", m.hmin_fish);
    readReal(f, "fishMag", m.fishMag);
    readInteger(f, "j_fishCount", m.j_fishCount);
    // The count compares columns isc_Count - 1 and isc_Count; releaseFish checks the range once
    // the grid size matters.
    readInteger(f, "isc_Count", m.isc_Count);
    // The share of the swimming cycle spent at burst speed; vRatio is burst speed over cruise
    // speed, and alphaCruise times the body length is the cycle's period.
    readReal(f, "tRatio", m.tRatio);
    readReal(f, "vRatio", m.vRatio);
    readReal(f, "alphaCruise", m.alphaCruise);
}

// Diffusion, vegetation and gravel.
void readDiffusionAndCover(Model& m, int f)
{
    readInteger(f, "j_diff", m.j_diff);
    if (m.j_diff == 1) {
        readReal(f, "a_diff", m.a_diff);
        readReal(f, "b_diff", m.b_diff);
    } else {
        // Zero coefficients make the diffusivity 0, so the random walk has no length. The tracers
        // and fish still make their random draws, so switching diffusion off leaves the number of
        // draws per step unchanged.
        m.a_diff = 0.0;
        m.b_diff = 0.0;
    }
    readInteger(f, "j_vege", m.j_vege);
    readInteger(f, "j_vegeCond", m.j_vegeCond);
    readReal(f, "h_crVege", m.h_crVege);
    readReal(f, "vegeHeight", m.vegeHeight);
    readInteger(f, "j_vhVar", m.j_vhVar);
    readReal(f, "tree_aspect", m.tree_aspect);
    readInteger(f, "iv_step", m.iv_step);
    readInteger(f, "jv_step", m.jv_step);
    readInteger(f, "j_gra", m.j_gra);
    readInteger(f, "j_graCond", m.j_graCond);
    readReal(f, "h_crGra", m.h_crGra);
    readReal(f, "graDiam", m.graDiam);
    readInteger(f, "j_gdVar", m.j_gdVar);
    readInteger(f, "ig_step", m.ig_step);
    readInteger(f, "jg_step", m.jg_step);
}

// The tracer populations, trails and window-map points, empty.
void allocateTracerState(Model& m)
{
    // The sizes below come from the values read before, including the derived wmPointCount, so the
    // conditions must be read first.
    allocateTracers(m.primary);
    allocateTracers(m.secondary);
    m.xiTrj.allocate(m.maxTracerNumber_tj);
    m.etaTrj.allocate(m.maxTracerNumber_tj);
    m.aliveTrj.allocate(m.maxTracerNumber_tj);
    // One row per trail tracer and one column per record, as recordTrails fills them.
    m.xiTrjPath.allocate(m.maxTracerNumber_tj, m.maxTrjTimes);
    m.etaTrjPath.allocate(m.maxTracerNumber_tj, m.maxTrjTimes);
    m.trjTimes.allocate(m.maxTrjTimes);
    m.xiWm.allocate(m.n_wm);
    m.etaWm.allocate(m.n_wm);
    m.xiWmPath.allocate(m.n_wm, m.wmPointCount);
    m.etaWmPath.allocate(m.n_wm, m.wmPointCount);
    m.wmFirstSample.allocate(m.n_wm);
    m.wmLastSample.allocate(m.n_wm);
    m.aliveWm.allocate(m.n_wm);
    m.wmStepsSinceSample.allocate(m.n_wm);
    m.segmentX.allocate(2);
    m.segmentY.allocate(2);

    // A count of 0 tells ADVANCE_TRACERS that the window map has not begun, so it calls
    // startWindMap rather than stepWindMap.
    m.wmStepCount = 0;
    // The arrays have their full capacity; n says how many leading slots hold tracers, and the
    // loops run from 1 to n.
    m.primary.n = 0;
    m.nTrj = 0;
    m.secondary.n = 0;
}

// The unit shapes of the fish outline, the tree and the gravel drawn in the output.
void unitShapes(Model& m)
{
    m.fishOutlineSegments = 20;
    m.fishOutlinePoints = 43;
    m.fishOutlineX.allocate(m.fishOutlinePoints);
    m.fishOutlineY.allocate(m.fishOutlinePoints);

    // These counts must match the lengths of the lists given to fillShape below: the shape arrays
    // are sized from the lists, the polygon arrays from the counts.
    m.stemShapePoints = 4;
    m.crownShape1Points = 4;
    m.crownShape2Points = 4;
    m.crownShape3Points = 3;
    // A start below the heights in the list, so the first comparison replaces it.
    m.treeShapeTop = -9999.0;
    // The four outlines stack on one height scale: stem 0 to 1, then crowns 1 to 2, 2 to 3 and 3
    // to 4. A changed height in one must be matched in its neighbour or the tree comes apart.
    fillShape(m.stemShapeX, m.stemShapeHeight, {-0.2f, -0.2f, 0.2f, 0.2f}, {0.f, 1.f, 1.f, 0.f});
    fillShape(m.crownShape1X, m.crownShape1Height, {-1.f, -0.4333f, 0.4333f, 1.f}, {1.f, 2.f, 2.f, 1.f});
    fillShape(m.crownShape2X, m.crownShape2Height, {-0.7666f, -0.1665f, 0.1665f, 0.7666f}, {2.f, 3.f, 3.f, 2.f});
    fillShape(m.crownShape3X, m.crownShape3Height, {-0.3333f, 0.f, 0.3333f}, {3.f, 4.f, 3.f});
    m.stemPolyX.allocate(m.stemShapePoints);
    m.stemPolyY.allocate(m.stemShapePoints);
    m.crown1PolyX.allocate(m.crownShape1Points);
    m.crown1PolyY.allocate(m.crownShape1Points);
    m.crown2PolyX.allocate(m.crownShape2Points);
    m.crown2PolyY.allocate(m.crownShape2Points);
    m.crown3PolyX.allocate(m.crownShape3Points);
    m.crown3PolyY.allocate(m.crownShape3Points);
    // Searching the third crown is enough because it is the topmost shape; its heights 3, 4, 3
    // give 4.
    for (double h : m.crownShape3Height) m.treeShapeTop = std::max(m.treeShapeTop, h);

    m.gravelShapeMaxY = -9999.0;
    m.gravelShapePoints = 25;
    m.gravelShapeX.allocate(m.gravelShapePoints);
    m.gravelShapeY.allocate(m.gravelShapePoints);
    m.gravelPolyX.allocate(m.gravelShapePoints);
    m.gravelPolyY.allocate(m.gravelShapePoints);
    // The 25 points span 24 steps of about 0.2618, so the last point falls back on the first, up
    // to rounding, and closes the circle.
    const double step = single(6.283184f) / (m.gravelShapePoints - 1);
    for (int k = 0; k < m.gravelShapePoints; ++k) {
        m.gravelShapeX(k + 1) = std::cos(k * step);
        m.gravelShapeY(k + 1) = std::sin(k * step);
        // The largest value comes at k = 6, a quarter turn, and is about 1.
        m.gravelShapeMaxY = std::max(m.gravelShapeMaxY, m.gravelShapeY(k + 1));
    }
}

} // namespace

void READ_TRACER_CONDITIONS(Model& m, int projectFile, double ddt)
{
    // The four reads come first because the allocation takes its sizes from them.
    readReleaseConditions(m, projectFile);
    readWindowMapConditions(m, projectFile, ddt);
    readFishConditions(m, projectFile);
    readDiffusionAndCover(m, projectFile);
    allocateTracerState(m);
    unitShapes(m);
}

} // namespace tracer
