#include "layerflow/driver/TimeLoop.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/RunFiles.h"
#include "layerflow/driver/StepLimits.h"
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
#include "layerflow/output/Echo.h"
#include "layerflow/output/Steps.h"

#include <solver/Format.h>
#include <solver/Stop.h>

#include <umbolib/umbolib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace layerflow {

namespace {

using I32 = std::int32_t;

} // namespace

void clearInactiveVelocities(ModelArrays& m, I32 nnode, I32 nlayer)
{
    for (I32 k = 1; k <= nlayer; ++k) {
        for (I32 i = 1; i <= nnode; ++i) {
            if (m.ACTIVE_LAYER(i, k) == 0) {
                m.U_VEL(i, k) = 0.0;
                m.V_VEL(i, k) = 0.0;
            }
        }
    }
}

void nodeSpeeds(ModelArrays& m, I32 nnode, I32 nlayer)
{
    parallelLayers(I32{1}, nnode + 1, nlayer, [&](I32 i, I32 k) {
        if (k > m.NODE_NLAYER(i)) return;
        const double u = m.U_VEL(i, k), v = m.V_VEL(i, k);
        m.NODE_SPEED(i, k) = m.ACTIVE_LAYER(i, k) == 1 && (u != 0.0 || v != 0.0) ? std::sqrt(u * u + v * v) : 0.0;
    });
}

void surfaceLumpedWeights(Run& r)
{
    ModelArrays& m = r.m;
    const I32 nnode = r.d.NNODE;
    for (I32 i = 1; i <= nnode; ++i) m.LUMPED_MASS(i, 1) = 0.0;
    for (I32 k = 1; k <= m.LAYER_NELEM(1); ++k) {
        const I32 e = m.ELEM_LIST(k);
        for (int j = 1; j <= 3; ++j) m.LUMPED_MASS(m.ELEM_LIST_NODES(k, j), 1) += m.ELEM_MATRIX_ROWSUM(e, j);
    }
    if (!r.gc.poissonPressure()) return;
    for (I32 i = 1; i <= nnode; ++i) m.LUMPED_AREA(i, 1) = 0.0;
    for (I32 k = 1; k <= m.LAYER_NELEM(1); ++k) {
        const I32 e = m.ELEM_LIST(k);
        for (int j = 1; j <= 3; ++j) m.LUMPED_AREA(m.ELEM_LIST_NODES(k, j), 1) += m.ELEM_AREA3(e);
    }
}

void activeRoughness(Run& r)
{
    if (!r.gc.coefficientRoughness()) return;
    ModelArrays& m = r.m;
    for (I32 k = 1; k <= m.LAYER_NELEM(1); ++k) m.BED_FRICTION(k) = m.ELEM_MANNING(m.ELEM_LIST(k));
}

void nodeStepLimits(Run& r)
{
    GlobalConditions& gc = r.gc;
    ModelArrays& m = r.m;
    gc.NODE_STEP_CAP = nodeStepCap(gc.DT);
    for (I32 i = 1; i <= r.d.NNODE; ++i) {
        const I32 limit =
            10 * static_cast<I32>((0.5 * gc.NODE_STEP_CAP + 2.0 * m.NODE_RING_REACH(i) / gc.DT) / 10.0 + widen(0.05f));
        m.NODE_STEP_COUNT(i) = 1;
        m.NODE_STEP_LIMIT(i) = std::min(limit, gc.NODE_STEP_CAP);
    }
}

void inflowPositions(Run& r, const solver::FArray<std::int32_t, 1>& nodes, std::int32_t count,
                     solver::FArray<std::int32_t, 1>& pos, bool series)
{
    INFLOW_NODE_DIRECTIONS(r.grid, r.m, r.gc, r.c);
    matchInflowPoints(r.m, r.gc, nodes, count, pos, series);
}

void progressReport(Run& r)
{
    const I32 surface = r.m.LAYER_NELEM(1);
    std::puts(progressLine(r.state.step, surface, surface - r.state.startupSurface).text);
    std::fflush(stdout);
}

void divergenceStop(Run& r, I32 i, I32 k)
{
    const std::string b = "     ";
    stopWith({"", "", "", b + " TIME  = " + solver::formatFixed(r.gc.TIME, 12, 2), b + " DO NOT CONVERGE !! ",
              b + "NODE NUMBER = " + iw(i, 7) + "     LAYER = " + iw(k, 3),
              b + "X-CORD =" + solver::formatFixed(r.grid.NODE_X(i), 11, 3) + b +
                  "Y-CORD =" + solver::formatFixed(r.grid.NODE_Y(i), 11, 3),
              b + " CALCULATION STOP !! ", b + " GOOD LUCK  !! ", divergenceAdvice(r, i, k)});
}

namespace {

bool onSchedule(I32 n, I32 first, I32 last, I32 interval, I32 count)
{
    return first <= n && n <= last && n == first + (count - 1) * interval;
}

} // namespace

double StageClock::seconds(const std::string& name) const
{
    for (const Entry& e : stages)
        if (e.name == name) return e.seconds;
    return 0.0;
}

std::int64_t StageClock::calls(const std::string& name) const
{
    for (const Entry& e : stages)
        if (e.name == name) return e.calls;
    return 0;
}

double StageClock::total() const
{
    double all = 0.0;
    for (const Entry& e : stages) all += e.seconds;
    return all;
}

namespace {

// The stage lists of the run, formed once.
const RunStages& runStages(Run& r)
{
    if (!r.stages) r.stages = std::make_shared<const RunStages>(programStages(r.variant));
    return *r.stages;
}

// Runs the stages of a list whose condition holds, each timed when a clock
// is given (the clock's entries follow the list).
void runList(Run& r, const StageList& list, StageClock* clock)
{
    if (clock && clock->stages.size() != list.size()) {
        clock->stages.clear();
        for (const RunStage& s : list) clock->stages.push_back({s.name, 0.0, 0});
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const RunStage& s = list[i];
        if (s.when && !s.when(r)) continue;
        if (!clock) {
            s.run(r);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        s.run(r);
        StageClock::Entry& e = clock->stages[i];
        e.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++e.calls;
    }
}

} // namespace

void checkLayerMode(const GlobalConditions& gc)
{
    if (!gc.knownLayerMode()) {
        stopWith({" Key \"LAY_FRX\": the layer-interface mode is" + iw(gc.LAYER_MODE, 12) + "; it must be 0, 1 or 2."});
    }
}

void checkPressureOption(const GlobalConditions& gc)
{
    if (!gc.poissonPressure() || (gc.NBOUND == 0 && !gc.inflowPointsOn())) return;
    stopWith({" Key \"PRSS_FRX\": the pressure option (1) runs closed basins only;",
              " this case has" + iw(gc.NBOUND, 4) + " open boundary groups and inflow points " +
                  (gc.inflowPointsOn() ? "on" : "off") + "."});
}

void startUpMesh(Run& r) { runList(r, runStages(r).mesh, nullptr); }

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
    REMAP_FLOW_LAYERS(m, gc, r.c);
    referenceSlopes(m, gc);
    remapScalarLayers(m, gc, r.c);
    SETLY2(r.grid, m, gc, r.c);
}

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

void startUpState(Run& r) { runList(r, runStages(r).state, nullptr); }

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

void manningFactors(Run& r)
{
    ModelArrays& m = r.m;
    const GlobalConditions& gc = r.gc;
    if (!gc.manningRoughness()) return;
    for (I32 e = 1; e <= r.d.NELEM; ++e) m.ELEM_GN2(e) = gc.GRAVITY * m.ELEM_MANNING(e) * m.ELEM_MANNING(e);
}

void startupEcho(Run& r)
{
    EchoOptions echo = r.variant.echo;
    echo.methods = r.variant.eddyMethods;
    echoRunConditions(r.d, r.m, {r.grid.ELEM_N1, r.grid.ELEM_N2, r.grid.ELEM_N3, r.grid.NODE_X, r.grid.NODE_Y}, r.gc,
                      echo);
}

void checkCancel(Run& r)
{
    r.state.cancelStatus = 0;
    UMBO_CHECK_CANCEL_F2C(&r.state.cancelStatus);
    if (r.state.cancelStatus == 1) stopWith({" Solver is stopped because the STOP button was clicked."});
}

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
                m.NODE_VOLUME(node, 1) =
                    ((m.NODE_VOLUME(node, 1) + m.LAYER_ELEM_MASS(e, j, 1, 1)) + m.LAYER_ELEM_MASS(e, j, 2, 1)) +
                    m.LAYER_ELEM_MASS(e, j, 3, 1);
            }
        }
    });
    parallelFor(I32{1}, nnode + 1, [&](I32 i) {
        m.NODE_DT_VOLUME(i, 1) = m.NODE_VOLUME(i, 1) != 0.0 ? gc.DT / m.NODE_VOLUME(i, 1) : 0.0;
    });
}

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

void nodeStepCounters(ModelArrays& m, std::int32_t nnode)
{
    for (I32 i = 1; i <= nnode; ++i) {
        if (m.NODE_STEP_COUNT(i) > 0) ++m.NODE_STEP_COUNT(i);
        if (m.NODE_STEP_COUNT(i) > m.NODE_STEP_LIMIT(i)) m.NODE_STEP_COUNT(i) = 0;
    }
}

void stepOutputs(Run& r)
{
    ModelArrays& m = r.m;
    GlobalConditions& gc = r.gc;
    const I32 n = r.state.step;
    if (onSchedule(n, gc.RES_STEP1, gc.RES_STEPN, gc.RES_DSTEP, r.state.resultCount)) {
        ++r.state.resultCount;
        resultStep(r.d, m, r.fid, r.ier, gc, r.variant.planktonCod);
    }
    if (onSchedule(n, gc.PRN_STEP1, gc.PRN_STEPN, gc.PRN_DSTEP, r.state.printCount)) {
        ++r.state.printCount;
        printStep(r.d, m, gc, r.c, r.variant.planktonCod);
    }
    if (gc.plotFileOn() && n == r.state.nextPlotStep) {
        if (r.variant.writePlotRecord) {
            r.variant.writePlotRecord(r);
        } else {
            writePlotRecord(r);
        }
        r.state.nextPlotStep += gc.PLT_DSTEP;
    }
    if (n == r.state.nstep && gc.restartOutputOn()) restartOutput(r);
}

void endStepCheck(Run& r)
{
    const auto [i, k] = divergentNodeLayer(r.m, r.d.NNODE);
    if (i != 0) divergenceStop(r, i, k);
}

std::int32_t nodeStepCap(double DT)
{
    const I32 bracket = static_cast<I32>(60.0 / DT / 100.0 + widen(0.51f));
    return 100 * std::max<I32>(1, bracket);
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

void referenceSlopes(ModelArrays& m, const GlobalConditions& gc)
{
    for (I32 k = 1; k <= m.LAYER_NELEM(1); ++k) {
        const I32 e = m.ELEM_LIST(k);
        double sx = 0.0, sy = 0.0;
        for (int j = 1; j <= 3; ++j) {
            const double level = m.REF_LEVEL(m.ELEM_LIST_NODES(k, j));
            sx += level * m.ELEM_DNDX(e, j);
            sy += level * m.ELEM_DNDY(e, j);
        }
        m.REF_SLOPE_X(k) = gc.GRAVITY * sx;
        m.REF_SLOPE_Y(k) = gc.GRAVITY * sy;
    }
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

void relayeringPass(Run& r) { runList(r, runStages(r).pass, nullptr); }

void timeStep(Run& r) { runList(r, runStages(r).step, r.clock); }

void runTimeLoop(Run& r)
{
    if (r.variant.afterStep) r.variant.afterStep(r);
    for (r.state.step = 1; r.state.step <= r.state.nstep; ++r.state.step) {
        timeStep(r);
        if (r.variant.afterStep) r.variant.afterStep(r);
    }
}

} // namespace layerflow
