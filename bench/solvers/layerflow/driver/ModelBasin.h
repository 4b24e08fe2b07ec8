#pragma once

// The step benchmarks' basin: 317 x 317 nodes 10 m apart (100,489 nodes,
// 199,712 triangles; LFBENCH_SIDE sets another side, 633 gives 400,689
// nodes), 12 m deep in 10 layers, all present, its surface
// tilted by 2 cm, Manning roughness, no output, DT = 0.5 s, with the
// density model off or on and the detailed water-quality model, run by a
// program's Variant record from its start-up state.

#include "layerflow/driver/TimeLoop.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/testsupport/Startup.h"

#include <cstdlib>
#include <functional>
#include <memory>

namespace lfbench {

using namespace layerflow;

constexpr int kLayers = 10;

// Nodes along each side of the basin: LFBENCH_SIDE, 317 when unset.
inline int basinSide()
{
    const char* s = std::getenv("LFBENCH_SIDE");
    const int side = s ? std::atoi(s) : 0;
    return side >= 2 ? side : 317;
}

// The basin's mesh, bed, depths and layers.
inline lftest::StartupInput basinInput()
{
    lftest::StartupInput in;
    const int side = basinSide();
    in.mesh = lftest::gridMesh(side, side, 10.0, 10.0);
    const std::size_t nn = static_cast<std::size_t>(in.mesh.nnode());
    in.bed.assign(nn, -12.0);
    in.depth.resize(nn);
    // A surface tilted by 2 cm over the basin sets the water moving.
    for (std::size_t i = 0; i < nn; ++i) in.depth[i] = 12.0 + 0.02 * in.mesh.x[i] / (10.0 * (side - 1));
    in.layerDepths.assign(kLayers - 1, 1.0);
    // Sized as the program sizes a case of ICON_09 = 0: no friction terms
    // of the eddy methods.
    in.dimensions = [](Dimensions& d) { d.NELEM_EDDY = 1; };
    return in;
}

// The basin with the density model off (0), on (1), or on with the detailed
// water-quality model of 6 + 6 groups (3), run with the record `v`;
// `setup` sets further conditions before the start-up state is built, and
// `start` builds it (layerflow's startUpState when empty).
struct ModelBasin {
    std::unique_ptr<lftest::Startup> s;
    Variant variant;
    std::unique_ptr<Run> run;
    StageClock clock;

    explicit ModelBasin(int models, const Variant& v = {}, const std::function<void(lftest::Startup&)>& setup = {},
                        const std::function<void(Run&)>& start = {})
        : variant(v)
    {
        lftest::StartupInput in = basinInput();
        in.dimensions = [models](Dimensions& d) {
            d.NELEM_EDDY = 1;
            if (models >= 1) {
                d.NNODE_DEN = d.NNODE;
                d.NELEM_DEN = d.NELEM;
            }
            if (models == 3) {
                d.NNODE_WQ = d.NNODE_WQ10 = d.NNODE;
                d.NELEM_WQ = d.NELEM_WQ10 = d.NELEM;
                d.NPHYTO = d.NZOO = 6;
            }
        };
        s = lftest::startUp(in);
        ModelArrays& m = *s->m;
        GlobalConditions& gc = s->gc;
        const int elems = s->grid.nelem();
        gc.ICON[0] = 1;
        gc.ROUGH_MODE = 1;
        gc.LAYER_MODE = 2;
        gc.DT = 0.5;
        gc.RES_STEP1 = gc.RES_STEPN = 1 << 30; // no result step
        gc.RES_DSTEP = 1;
        for (int e = 1; e <= elems; ++e) {
            m.ELEM_MANNING(e) = 0.03;
            for (int k = 1; k <= kLayers; ++k) m.INTER_STRESS_COEF(e, k) = 0.01;
        }
        for (int k = 1; k <= kLayers; ++k) m.DEN_INT(k) = 1000.0;
        if (models >= 1) {
            gc.icon(6) = 1;
            gc.icon(14) = 1;
            gc.IDH_PARA = 0;
            gc.IDV_PARA = 1;
            m.TEMPERATURE.fill(15.0);
            m.CHLORINITY.fill(10.0);
            m.TTT_INT.fill(15.0);
            m.SAL_INT.fill(10.0);
            m.DENSITY.fill(KNUDSEN_DENSITY(15.0, 10.0));
            m.DEN_DIFF_H1.fill(0.1);
            m.DEN_DIFF_H2.fill(0.1);
            m.DEN_DIFF_V.fill(1e-3);
            m.HEAT_SER_QQS(1) = 100.0;
            m.HEAT_SER_QCL(1) = 0.5;
            m.HEAT_SER_QTMP(1) = 20.0;
            m.HEAT_SER_QSDP(1) = 0.7;
            gc.RHO_WATER = 1000.0;
        }
        if (models == 3) {
            gc.icon(7) = 3;
            gc.IDHP_PARA = 0;
            gc.IDVP_PARA = 1;
            m.WQ_DIFF_HX.fill(0.1);
            m.WQ_DIFF_HY.fill(0.1);
            m.WQ_DIFF_V.fill(1e-3);
            m.CHL10.fill(3.0);
            m.ZPN10.fill(2.0);
            for (auto* a : {&m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10, &m.SS10}) a->fill(0.5);
            m.DO10.fill(8.0);
            for (auto* a : {&m.BTM10_CHL, &m.FIS10_CHL, &m.RTCL10_CHL, &m.RTPC_RIN10, &m.CHL_COD_RATIO}) a->fill(1.0);
            for (auto* a : {&m.RTPZ_TNT10, &m.RTPZ_RIN10, &m.RTPC_TNT10}) a->fill(1.0);
        }
        if (setup) setup(*s);
        run.reset(new Run{s->grid, s->d, m, gc, s->c, variant, 0, 0, RunState{}, nullptr, nullptr});
        if (start) {
            start(*run);
        } else {
            startUpState(*run);
        }
    }

    // One step (the routines' work arrays reach their size), then `steps`
    // steps timed stage by stage into `clock`.
    void timedSteps(int steps)
    {
        run->state.nstep = 1;
        runTimeLoop(*run);
        clock = StageClock{};
        run->clock = &clock;
        for (int n = 1; n <= steps; ++n) {
            run->state.step = n + 1;
            timeStep(*run);
        }
        run->clock = nullptr;
    }
};

} // namespace lfbench
