#include "layerflow/driver/StepStages.h"

#include "StageLists.h"

#include "layerflow/core/Messages.h"
#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/RunFiles.h"
#include "layerflow/driver/StepLimits.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/hydro/Continuity.h"
#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/hydro/Friction.h"
#include "layerflow/hydro/InflowPoints.h"
#include "layerflow/hydro/OpenBoundaries.h"
#include "layerflow/hydro/VelocityCorrection.h"
#include "layerflow/hydro/WindForcing.h"
#include "layerflow/mesh/Threads.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/Richardson.h"
#include "layerflow/mixing/ScalarBoundary.h"
#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/output/Steps.h"

#include <solver/Format.h>

#include <umbolib/umbolib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// Keeps LAYER_THICK(:, 1) in `surface` (RunState::weightSurface).
void keepWeightSurface(const ModelArrays& m, solver::FArray<double, 1>& surface)
{
    const std::int64_t nodes = m.LAYER_THICK.extent(1);
    if (surface.extent(1) != nodes) surface.allocate(nodes);
    if (nodes < 1 || m.LAYER_THICK.extent(2) < 1) return;
    std::copy(&m.LAYER_THICK(1, 1), &m.LAYER_THICK(1, 1) + nodes, &surface(1));
}

bool onSchedule(I32 n, I32 first, I32 last, I32 interval, I32 count)
{
    return first <= n && n <= last && n == first + (count - 1) * interval;
}

// The plot record of the step (the program's own, when it has one) and the
// next plot step.
void plotRecord(Run& r)
{
    if (r.variant.writePlotRecord) {
        r.variant.writePlotRecord(r);
    } else {
        writePlotRecord(r);
    }
    r.state.nextPlotStep += r.gc.PLT_DSTEP;
}

// The host's stop request: a `cancel` file stops the run with its message.
void checkCancel(Run& r)
{
    r.state.cancelStatus = 0;
    UMBO_CHECK_CANCEL_F2C(&r.state.cancelStatus);
    if (r.state.cancelStatus == 1) stopWith({" Solver is stopped because the STOP button was clicked."});
}

// CONT_RHS = 0, the surface-layer node volumes NODE_VOLUME(:, 1) from the
// row sums of LAYER_ELEM_MASS over the surface list, NODE_DT_VOLUME(:, 1).
void surfaceNodeVolumes(ModelArrays& m, const GlobalConditions& gc, std::int32_t nnode)
{
    parallelFor(I32{1}, nnode + 1, [&](I32 i) {
        m.CONT_RHS(i) = 0.0;
        m.NODE_VOLUME(i, 1) = 0.0;
    });
    // Each node takes its triangles' terms in list order (mesh/Threads.h).
    const CornerOwners& own = cornerOwners(m);
    eachOwner(own, [&](int t) {
        for (const std::int32_t *p = own.begin(t), *last = own.end(t); p < last; ++p) {
            const I32 e = *p + 1;
            for (int j = 1; j <= 3; ++j) {
                const I32 node = m.ELEM_LIST_NODES(e, j);
                if (!own.owns(t, node - 1)) continue;
                m.NODE_VOLUME(node, 1) = ((m.NODE_VOLUME(node, 1) + m.LAYER_ELEM_MASS(e, symmetricSlot(j, 1), 1)) +
                                          m.LAYER_ELEM_MASS(e, symmetricSlot(j, 2), 1)) +
                                         m.LAYER_ELEM_MASS(e, symmetricSlot(j, 3), 1);
            }
        }
    });
    parallelFor(I32{1}, nnode + 1, [&](I32 i) {
        m.NODE_DT_VOLUME(i, 1) = m.NODE_VOLUME(i, 1) != 0.0 ? gc.DT / m.NODE_VOLUME(i, 1) : 0.0;
    });
}

// The explicit velocity update of the present node layers (0 where the
// node layer has no volume or is not active). With halfTurn = CORIOLIS *
// DT / 2 not 0 the Coriolis force, which the momentum terms take from the
// velocities of the step's start, is taken as the mean of the start's and
// the end's (trapezoidal): a uniform current turns by 2 atan(halfTurn) a
// step and keeps its speed, where the start's force alone raised it by
// sqrt(1 + (CORIOLIS DT)^2) a step; no current gains energy from it.
// Without rotation (halfTurn 0) the update is the plain explicit one.
void explicitVelocityUpdate(ModelArrays& m, std::int32_t nnode, std::int32_t nlayer, double halfTurn)
{
    if (halfTurn == 0.0) {
        parallelLayers(I32{1}, nnode + 1, nlayer, [&](I32 i, I32 k) {
            if (k > m.NODE_NLAYER(i)) return;
            if (m.NODE_VOLUME(i, k) != 0.0 && m.ACTIVE_LAYER(i, k) == 1) {
                m.U_VEL(i, k) -= m.MOM_RHS_U(i, k) * m.NODE_DT_VOLUME(i, k);
                m.V_VEL(i, k) -= m.MOM_RHS_V(i, k) * m.NODE_DT_VOLUME(i, k);
            } else {
                m.U_VEL(i, k) = 0.0;
                m.V_VEL(i, k) = 0.0;
            }
        });
        return;
    }
    // The forces hold the Coriolis force of the start velocities U0; the
    // step takes it as the mean of the start's and the end's instead:
    // U = U* - a J U0 + a J U, J (u, v) = (v, -u), solved node by node.
    const double a = halfTurn, scale = 1.0 / (1.0 + a * a);
    parallelLayers(I32{1}, nnode + 1, nlayer, [&](I32 i, I32 k) {
        if (k > m.NODE_NLAYER(i)) return;
        if (m.NODE_VOLUME(i, k) != 0.0 && m.ACTIVE_LAYER(i, k) == 1) {
            const double u0 = m.U_VEL(i, k), v0 = m.V_VEL(i, k);
            const double yu = u0 - m.MOM_RHS_U(i, k) * m.NODE_DT_VOLUME(i, k) - a * v0;
            const double yv = v0 - m.MOM_RHS_V(i, k) * m.NODE_DT_VOLUME(i, k) + a * u0;
            m.U_VEL(i, k) = (yu + a * yv) * scale;
            m.V_VEL(i, k) = (yv - a * yu) * scale;
        } else {
            m.U_VEL(i, k) = 0.0;
            m.V_VEL(i, k) = 0.0;
        }
    });
}

// The wet/dry hold counters of the nodes, counted and reset at their limit.
void nodeStepCounters(ModelArrays& m, std::int32_t nnode)
{
    for (I32 i = 1; i <= nnode; ++i) {
        if (m.NODE_STEP_COUNT(i) > 0) ++m.NODE_STEP_COUNT(i);
        if (m.NODE_STEP_COUNT(i) > m.NODE_STEP_LIMIT(i)) m.NODE_STEP_COUNT(i) = 0;
    }
}

// The progress line of step r.state.step on standard output.
void progressReport(Run& r)
{
    const I32 surface = r.m.LAYER_NELEM(1);
    std::puts(progressLine(r.state.step, surface, surface - r.state.startupSurface).text);
    std::fflush(stdout);
}

// The divergence record of node layer (i, k), which stops the run.
[[noreturn]] void divergenceStop(Run& r, I32 i, I32 k)
{
    const std::string b = "     ";
    stopWith({"", "", "", b + " TIME  = " + solver::formatFixed(r.gc.TIME, 12, 2), b + " DO NOT CONVERGE !! ",
              b + "NODE NUMBER = " + iw(i, 7) + "     LAYER = " + iw(k, 3),
              b + "X-CORD =" + solver::formatFixed(r.grid.NODE_X(i), 11, 3) + b +
                  "Y-CORD =" + solver::formatFixed(r.grid.NODE_Y(i), 11, 3),
              b + " CALCULATION STOP !! ", b + " GOOD LUCK  !! ", divergenceAdvice(r, i, k)});
}

// The divergence test at the end of a step: stops with the divergence
// record at the first offending node layer.
void endStepCheck(Run& r)
{
    const auto [i, k] = divergentNodeLayer(r.m, r.d.NNODE);
    if (i != 0) divergenceStop(r, i, k);
}

} // namespace

StageList baseStepStages()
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
             const bool oneLayer = r.d.NLAYER == 1;
             parallelFor(I32{1}, r.d.NNODE + 1, [&](I32 i) {
                 m.COLUMN_HEIGHT(i, 1) = oneLayer ? m.H_SURF(i) : m.COLUMN_HEIGHT(i, 2) + m.H_SURF(i);
             });
         }},
        {"density rates", clearDensityRates, densityOn},
        {"friction", [](Run& r) { COMPUTE_FRICTION(r.m, r.gc, r.c); }},
        // The level-gradient weights of the surface layer follow the
        // thickness weights that the friction stage has just computed, as the
        // continuity of the step takes them: weights kept from an older
        // thickness make the level-gradient force and the surface layer's
        // flux disagree, and a run of two or more layers gains energy. They
        // also follow the surface list that a pass rebuilt.
        {"surface density weights", [](Run& r) { layerTensor4(r.m, 1, 1); }, densityOn},
        {"surface level weights", [](Run& r) { pressWeights(r.m, r.gc, 1, 1, false); }},
        {"wind", [](Run& r) { WIND_STRESS_NODES(r.m, r.gc, r.c); }, [](const Run& r) { return r.gc.windSeries(); }},
        {"heat budget", heatBudgetStage, [](const Run& r) { return densityOn(r) && r.gc.heatSeries(); }},
        {"surface heat", surfaceHeatStage, densityOn},
        {"node volumes", [](Run& r) { surfaceNodeVolumes(r.m, r.gc, r.d.NNODE); }},
        {"eddy viscosity", [](Run& r) { EDDY_VISCOSITY(r.m, r.gc, r.c); }},
        {"velocity update",
         [](Run& r) { explicitVelocityUpdate(r.m, r.d.NNODE, r.d.NLAYER, 0.5 * r.gc.CORIOLIS * r.gc.DT); }},
        {"flow boundaries", [](Run& r) { flowBoundaries(r, false); }},
        {"layer flux", [](Run& r) { CORRECT_LAYER_FLUX(r.m, r.gc); }, layered},
        {"continuity", [](Run& r) { ASSEMBLE_CONTINUITY(r.m, r.gc); }},
        {"water level", [](Run& r) { UPDATE_WATER_LEVEL(r.grid, r.m, r.gc, r.c); }},
        {"level boundaries", [](Run& r) { levelBoundaries(r); }},
        // The discharge groups' values in the water they gave in the step,
        // once the level rules have moved water between the nodes, before
        // the transport carries it on.
        {"inflow values", [](Run& r) { mixInflowValues(r.m, r.gc); }, inflowValues},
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
         },
         pressureOption},
        {"corrected layer flux", [](Run& r) { CORRECT_LAYER_FLUX(r.m, r.gc); },
         [](const Run& r) { return pressureOption(r) && layered(r); }},
        {"richardson", [](Run& r) { RICHARDSON_KZ(r.m, r.gc, r.c); },
         [](const Run& r) { return r.gc.richardsonDiffusion(); }},
        // The scalars: the advection matrices of the velocities continuity
        // took in the step, then
        // the density and the water-quality model that are on.
        {"scalar matrices",
         [](Run& r) {
             const FlowVelocities flow = continuityVelocities(r.m, r.gc);
             scalarAdvectionMatrices(r.m, flow.U, flow.V);
         }},
        {"density", densityStage, densityOn},
        {"single substance", waterQualityStage1, [](const Run& r) { return r.gc.singleSubstanceModel(); }},
        {"simple ecosystem", waterQualityStage6, [](const Run& r) { return r.gc.simpleEcosystemModel(); }},
        {"detailed ecosystem", waterQualityStage10, [](const Run& r) { return r.gc.detailedEcosystemModel(); }},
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
        // The outputs of the step, each on its schedule.
        {"results",
         [](Run& r) {
             ++r.state.resultCount;
             resultStep(r.d, r.m, r.fid, r.ier, r.gc, r.variant.planktonCod);
         },
         [](const Run& r) {
             const GlobalConditions& gc = r.gc;
             return onSchedule(r.state.step, gc.RES_STEP1, gc.RES_STEPN, gc.RES_DSTEP, r.state.resultCount);
         }},
        {"print",
         [](Run& r) {
             ++r.state.printCount;
             printStep(r.d, r.m, r.gc, r.c, r.variant.planktonCod);
         },
         [](const Run& r) {
             const GlobalConditions& gc = r.gc;
             return onSchedule(r.state.step, gc.PRN_STEP1, gc.PRN_STEPN, gc.PRN_DSTEP, r.state.printCount);
         }},
        {"plot record", plotRecord,
         [](const Run& r) { return r.gc.plotFileOn() && r.state.step == r.state.nextPlotStep; }},
        {"restart output", restartOutput,
         [](const Run& r) { return r.state.step == r.state.nstep && r.gc.restartOutputOn(); }},
        {"divergence", endStepCheck},
    };
}

void flowBoundaries(Run& r, bool afterCorrection, const CarriedScalars& carried)
{
    ModelArrays& m = r.m;
    const GlobalConditions& gc = r.gc;
    if (!afterCorrection) keepWeightSurface(r.m, r.state.weightSurface);
    if (gc.NDISCH_BC > 0) SET_DISCHARGE_BC(r.grid, m, gc, r.c, carried);
    if (afterCorrection && gc.NHQ_BC > 0) SET_HQ_BC(m, gc, r.c);
    WALL_TANGENT(r.grid, m, m.U_VEL, m.V_VEL, gc, r.c, &r.state.weightSurface);
    if (gc.inflowPointsOn()) SET_INFLOW_POINTS(m, gc, r.c);
}

void levelBoundaries(Run& r, const CarriedScalars& carried)
{
    if (r.gc.NTIDE_BC > 0) SET_TIDE_LEVEL_BC(r.m, r.gc, r.c);
    if (r.gc.NLEVEL_BC > 0) SET_LEVEL_SERIES_BC(r.m, r.gc, r.c, carried);
    if (r.gc.NHQ_BC > 0) SET_HQ_BC(r.m, r.gc, r.c);
}

void nodeSpeeds(ModelArrays& m, I32 nnode, I32 nlayer)
{
    parallelLayers(I32{1}, nnode + 1, nlayer, [&](I32 i, I32 k) {
        if (k > m.NODE_NLAYER(i)) return;
        const double u = m.U_VEL(i, k), v = m.V_VEL(i, k);
        m.NODE_SPEED(i, k) = m.ACTIVE_LAYER(i, k) == 1 && (u != 0.0 || v != 0.0) ? std::sqrt(u * u + v * v) : 0.0;
    });
}

ProgressText progressLine(std::int32_t n, std::int32_t surfaceElems, std::int32_t vary)
{
    // Every value fits its field: a step count in 10 columns, element
    // counts and their change within 8 (at most 99,999,999 triangles).
    ProgressText line{};
    std::snprintf(line.text, sizeof line.text, " TIME STEP = %10d   : AVAILABLE ELEMENTS = %8d   : VARY  =%8d",
                  static_cast<int>(n), static_cast<int>(surfaceElems), static_cast<int>(vary));
    return line;
}

std::pair<std::int32_t, std::int32_t> divergentNodeLayer(const ModelArrays& m, std::int32_t nnode)
{
    auto bad = [](double u) { return !(std::fabs(u) <= 100.0); };
    const I32 nlayer = static_cast<I32>(m.U_VEL.extent(2));
    // Most steps have no offender: one count of the offenders in storage
    // order, without branches, long ones in one region on every thread
    // (each thread a fixed share of the nodes through every layer), finds
    // that.
    std::int64_t offenders = 0;
    const std::int64_t rows = m.U_VEL.extent(1), vrows = m.V_VEL.extent(1);
    const std::int64_t nodes = std::min<std::int64_t>({nnode, rows, vrows, m.NODE_NLAYER.extent(1)});
    if (nodes > 0 && nlayer > 0) {
        const double *u = m.U_VEL.data(), *v = m.V_VEL.data();
        const std::int32_t* layers = m.NODE_NLAYER.data();
        const int threads = loopThreads(nodes);
#pragma omp parallel num_threads(threads) if (threads > 1) reduction(+ : offenders)
        {
            const ThreadShare share = threadShare(nodes);
            const std::int64_t lo = share.lo, hi = share.hi;
            for (I32 k = 0; k < nlayer; ++k) {
                const double *uk = u + k * rows, *vk = v + k * vrows;
                for (std::int64_t i = lo; i < hi; ++i)
                    offenders +=
                        static_cast<int>(k < layers[i]) & (static_cast<int>(bad(uk[i])) | static_cast<int>(bad(vk[i])));
            }
        }
    }
    if (offenders == 0) return {0, 0};
    for (I32 i = 1; i <= nnode; ++i) {
        for (I32 k = 1; k <= m.NODE_NLAYER(i); ++k) {
            if (bad(m.U_VEL(i, k)) || bad(m.V_VEL(i, k))) return {i, k};
        }
    }
    return {0, 0};
}

void surfaceWaterLevel(ModelArrays& m, std::int32_t nnode)
{
    for (I32 i = 1; i <= nnode; ++i) m.WATER_LEVEL(i) = m.Z_BOT(i, 1) + m.H_SURF(i);
}

void refreshWaterLevel(ModelArrays& m, std::int32_t nnode)
{
    // The level force takes the rise in full: capped at the surface layer's
    // thickness, the force lost the level above REF_LEVEL + LAYER_THICK(:, 1),
    // which surface-following layers (LAY_FRX = 2) reach once the level has
    // risen by more than the surface layer's thickness, and a beach under a
    // tide of 1 m in two layers stood 0.45 m below the tide at high water.
    for (I32 i = 1; i <= nnode; ++i) {
        m.WATER_LEVEL(i) = m.Z_BOT(i, 1) + m.H_SURF(i);
        m.LEVEL_RISE(i) = m.WATER_LEVEL(i) - m.REF_LEVEL(i);
    }
}

} // namespace layerflow
