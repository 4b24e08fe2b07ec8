// The open boundaries and the wind stage of one step on a channel of
// 2001 x 51 nodes (~200k triangles) with 10 layers: a tide, a level-series,
// a discharge and an H-Q group of 1,000 nodes each, 8 inflow points, and
// series of 1,000 or 100,000 rows (the lookup cost must grow no more than
// logarithmically with the rows).

#include "layerflow/hydro/InflowPoints.h"
#include "layerflow/hydro/OpenBoundaries.h"
#include "layerflow/hydro/WindForcing.h"
#include "layerflow/testsupport/Startup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace layerflow;

namespace {

constexpr int kNx = 2001, kNy = 51, kLayers = 10, kPoints = 8;
constexpr double kRowStep = 60.0; // seconds between series rows

int node(int i, int j) { return j * kNx + i + 1; }

struct Channel {
    std::unique_ptr<lftest::Startup> s;
    int rows = 0;

    explicit Channel(int seriesRows) : rows(seriesRows)
    {
        lftest::StartupInput in;
        in.mesh = lftest::gridMesh(kNx, kNy, 10.0, 10.0);
        in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 12.0);
        in.bed.assign(static_cast<std::size_t>(in.mesh.nnode()), -12.0);
        in.layerDepths.assign(kLayers - 1, 1.0);
        in.lean = true;
        std::vector<int> g[4];
        for (int i = 0; i < 1000; ++i) {
            g[0].push_back(node(i, 0));
            g[1].push_back(node(1001 + i, 0));
            g[2].push_back(node(i, kNy - 1));
            g[3].push_back(node(1001 + i, kNy - 1));
        }
        in.groups = {g[0], g[1], g[2], g[3]};
        in.beforeMesh = [this](lftest::Startup& st) { conditions(st); };
        s = lftest::startUp(in);
        finish();
    }

    // The boundary tables of a tide (group 1), a discharge (2), a level
    // series (3) and an H-Q group (4); inflow and wind tables.
    void conditions(lftest::Startup& st)
    {
        ModelArrays& m = *st.m;
        GlobalConditions& gc = st.gc;
        const int nb = 4, len = rows + 1;
        for (auto* t : {&m.BND_TYPE, &m.TIDE_GROUP, &m.TIDE_COUNT, &m.LEVEL_GROUP, &m.LEVEL_GROUP_TYPE,
                        &m.LEVEL_SER_LEN, &m.DISCH_GROUP, &m.DISCH_SER_LEN, &m.HQ_GROUP, &m.DISCH_INNER_NNODE})
            t->allocate(nb);
        for (auto* t : {&m.H_Q_PARM_A, &m.H_Q_PARM_B, &m.BND_CHORD_COS, &m.BND_CHORD_SIN}) t->allocate(nb);
        for (auto* t : {&m.T_PERIOD, &m.AMPLITUDE, &m.PHASE_S, &m.PHASE_N, &m.AVRG_WELE, &m.TIDE_OMEGA})
            t->allocate(nb, 2);
        m.TIDE_PHASE_NODE.allocate(nb, 1000, 2);
        m.TIDE_NODES.allocate(nb, 1000);
        for (auto* t : {&m.TIME_EL_OUT, &m.ELV_OUT, &m.HYDRO_TIME, &m.HYDRO_QQ}) t->allocate(nb, len);
        m.DISCH_INNER_NODES.allocate(nb, 2000);

        gc.NTIDE_BC = gc.NLEVEL_BC = gc.NDISCH_BC = gc.NHQ_BC = 1;
        m.BND_TYPE(1) = 1;
        m.BND_TYPE(2) = 3;
        m.BND_TYPE(3) = 2;
        m.BND_TYPE(4) = 4;
        m.TIDE_GROUP(1) = 1;
        m.TIDE_COUNT(1) = 2;
        const double period[2] = {12.42, 12.0};
        for (int k = 1; k <= 2; ++k) {
            m.T_PERIOD(1, k) = period[k - 1];
            m.AMPLITUDE(1, k) = 0.5 / k;
            m.PHASE_S(1, k) = 0.0;
            m.PHASE_N(1, k) = 600.0 * k;
            m.TIDE_OMEGA(1, k) = 2.0 * 3.141592653589793 / (3600.0 * period[k - 1]);
        }
        m.DISCH_GROUP(1) = 2;
        m.DISCH_SER_LEN(1) = len;
        m.LEVEL_GROUP(1) = 3;
        m.LEVEL_GROUP_TYPE(1) = 2;
        m.LEVEL_SER_LEN(1) = len;
        for (int p = 1; p <= rows; ++p) {
            const double t = kRowStep * (p - 1);
            m.TIME_EL_OUT(1, p) = m.HYDRO_TIME(1, p) = t;
            m.ELV_OUT(1, p) = 0.2 * std::sin(t / 5000.0);
            m.HYDRO_QQ(1, p) = 300.0 + 100.0 * std::sin(t / 7000.0);
        }
        m.TIME_EL_OUT(1, len) = m.HYDRO_TIME(1, len) = 10.0 * m.HYDRO_TIME(1, rows);
        m.ELV_OUT(1, len) = m.ELV_OUT(1, rows);
        m.HYDRO_QQ(1, len) = m.HYDRO_QQ(1, rows);
        m.HQ_GROUP(1) = 4;
        m.H_Q_PARM_A(1) = 40.0;
        m.H_Q_PARM_B(1) = 2.0;

        for (auto* t : {&m.BND_NODE_LIST, &m.BND_PREV, &m.BND_NEXT}) t->allocate(gc.NNODE);
        for (auto* t : {&m.BND_COS, &m.BND_SIN, &m.BND_DPREV, &m.BND_DNEXT}) t->allocate(gc.NNODE);
        for (auto* t : {&m.INFLOW_NODE, &m.INFLOW_POS, &m.INFLOW_NQ, &m.INFLOW_PRT}) t->allocate(kPoints);
        m.INFLOW_QTIME.allocate(kPoints, rows);
        m.INFLOW_Q.allocate(kPoints, rows);
        gc.NINFLOW = kPoints;
        for (int i = 1; i <= kPoints; ++i) {
            m.INFLOW_NODE(i) = node(0, 5 * i);
            m.INFLOW_NQ(i) = rows;
            for (int p = 1; p <= rows; ++p) {
                m.INFLOW_QTIME(i, p) = kRowStep * (p - 1);
                m.INFLOW_Q(i, p) = 2.0 + std::cos(p * 0.01);
            }
        }

        for (auto* t : {&m.WIND_SER_TIME, &m.WIND_SER_SPEED, &m.WIND_SER_DIR}) t->allocate(rows);
        for (int p = 1; p <= rows; ++p) {
            m.WIND_SER_TIME(p) = kRowStep * (p - 1);
            m.WIND_SER_SPEED(p) = 8.0 + 4.0 * std::sin(p * 0.003);
            m.WIND_SER_DIR(p) = std::fmod(37.0 * p, 360.0);
        }
        m.WIND_FORCE_X.allocate(gc.NELEM, 3);
        m.WIND_FORCE_Y.allocate(gc.NELEM, 3);
        gc.icon(14) = 2;
        gc.RELAYER_INTERVAL = 100;
        gc.RELAYER_COUNT = 1;
    }

    // What the mesh passes of a lean start-up leave out: the chords of the
    // groups and the nodes inside the discharge group; the inflow matches.
    void finish()
    {
        ModelArrays& m = *s->m;
        for (int g = 1; g <= 4; ++g) {
            const int a = m.BND_NODES(g, 1), b = m.BND_NODES(g, m.BND_NNODE(g));
            const double dx = s->grid.NODE_X(b) - s->grid.NODE_X(a), dy = s->grid.NODE_Y(b) - s->grid.NODE_Y(a);
            m.BND_CHORD_COS(g) = dx / std::hypot(dx, dy);
            m.BND_CHORD_SIN(g) = dy / std::hypot(dx, dy);
        }
        m.DISCH_INNER_NNODE(1) = 1000;
        for (int i = 0; i < 1000; ++i) m.DISCH_INNER_NODES(1, i + 1) = node(1001 + i, 1);
        INFLOW_NODE_DIRECTIONS(s->grid, m, s->gc, s->c);
        matchInflowPoints(m, s->gc, m.INFLOW_NODE, kPoints, m.INFLOW_POS, true);
    }

    // The time of the next step, kept inside the series.
    void advance()
    {
        GlobalConditions& gc = s->gc;
        gc.TIME += 37.0;
        if (gc.TIME > kRowStep * (rows - 1)) gc.TIME = 11.0;
    }
};

void BM_BoundaryRoutinesOfOneStep(benchmark::State& state)
{
    Channel ch(static_cast<int>(state.range(0)));
    ModelArrays& m = *ch.s->m;
    const GlobalConditions& gc = ch.s->gc;
    const Constants& c = ch.s->c;
    for (auto _ : state) {
        ch.advance();
        SET_DISCHARGE_BC(ch.s->grid, m, gc, c);
        SET_INFLOW_POINTS(m, gc, c);
        SET_TIDE_LEVEL_BC(m, gc, c);
        SET_LEVEL_SERIES_BC(m, gc, c);
        SET_HQ_BC(m, gc, c);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = ch.rows;
    state.counters["groupNodes"] = 4000;
}

void BM_WindStage(benchmark::State& state)
{
    Channel ch(static_cast<int>(state.range(0)));
    ModelArrays& m = *ch.s->m;
    for (auto _ : state) {
        ch.advance();
        WIND_STRESS_NODES(m, ch.s->gc, ch.s->c);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = ch.rows;
    state.counters["triangles"] = m.LAYER_NELEM(1);
}

} // namespace

BENCHMARK(BM_BoundaryRoutinesOfOneStep)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindStage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
