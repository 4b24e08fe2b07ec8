// A run gives the same results bit for bit on one thread and on three: the
// element sweeps split the nodes among the threads and every node takes its
// terms in list order (layerflow/mesh/Threads.h).
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/mesh/Threads.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/testsupport/Startup.h"
#include "layerflow/testsupport/ThreadCount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace layerflow;

constexpr int kSide = 72, kLayers = 3, kSteps = 120;

struct Basin {
    std::unique_ptr<lftest::Startup> s;
    Variant variant;
    std::unique_ptr<Run> run;
};

// A basin of kSide x kSide nodes 10 m apart, its bed falling from 3 to 9 m
// across it, its surface tilted by 5 cm, in kLayers layers, Coriolis on,
// with the density model (a warm patch) or without; kSteps steps of 0.5 s,
// a re-layering pass at step 100.
std::unique_ptr<Basin> basin(bool density)
{
    lftest::StartupInput in;
    in.mesh = lftest::gridMesh(kSide, kSide, 10.0, 10.0);
    const std::size_t nn = static_cast<std::size_t>(in.mesh.nnode());
    in.bed.resize(nn);
    in.depth.resize(nn);
    const double span = 10.0 * (kSide - 1);
    for (std::size_t i = 0; i < nn; ++i) {
        in.bed[i] = -3.0 - 6.0 * in.mesh.y[i] / span;
        in.depth[i] = -in.bed[i] + 0.05 * in.mesh.x[i] / span;
    }
    in.layerDepths.assign(kLayers - 1, 1.0);
    if (density)
        in.dimensions = [](Dimensions& d) {
            d.NNODE_DEN = d.NNODE;
            d.NELEM_DEN = d.NELEM;
        };
    auto b = std::make_unique<Basin>();
    b->s = lftest::startUp(in);
    ModelArrays& m = *b->s->m;
    GlobalConditions& gc = b->s->gc;
    gc.ICON[0] = 1;
    gc.ROUGH_MODE = 1;
    gc.LAYER_MODE = 2;
    gc.DT = 0.5;
    gc.NSTEP = kSteps;
    gc.RES_STEP1 = gc.RES_STEPN = kSteps + 1;
    gc.RES_DSTEP = 1;
    gc.CORIOLIS = 1e-4;
    for (int e = 1; e <= b->s->grid.nelem(); ++e) {
        m.ELEM_MANNING(e) = 0.025;
        for (int k = 1; k <= kLayers; ++k) m.INTER_STRESS_COEF(e, k) = 0.01;
    }
    for (int k = 1; k <= kLayers; ++k) m.DEN_INT(k) = 1000.0;
    if (density) {
        gc.icon(6) = 1;
        gc.icon(14) = 1;
        gc.IDH_PARA = 0;
        gc.IDV_PARA = 1;
        for (std::size_t i = 0; i < nn; ++i)
            for (int k = 1; k <= kLayers; ++k) {
                const int n = static_cast<int>(i) + 1;
                const double t = in.mesh.x[i] < 0.5 * span && in.mesh.y[i] < 0.5 * span ? 20.0 : 15.0;
                m.TEMPERATURE(n, k) = m.TTT_INT(n, k) = t;
                m.CHLORINITY(n, k) = m.SAL_INT(n, k) = 10.0;
                m.DENSITY(n, k) = KNUDSEN_DENSITY(t, 10.0);
            }
        m.DEN_DIFF_H1.fill(0.1);
        m.DEN_DIFF_H2.fill(0.1);
        m.DEN_DIFF_V.fill(1e-3);
        m.HEAT_SER_QQS(1) = 100.0;
        m.HEAT_SER_QCL(1) = 0.5;
        m.HEAT_SER_QTMP(1) = 20.0;
        m.HEAT_SER_QSDP(1) = 0.7;
        gc.RHO_WATER = 1000.0;
    }
    b->run.reset(new Run{b->s->grid, b->s->d, m, gc, b->s->c, b->variant, 0, 0, RunState{}, nullptr, nullptr});
    startUpState(*b->run);
    b->run->state.nstep = kSteps;
    runTimeLoop(*b->run);
    return b;
}

// Runs the basin on `threads` threads.
std::unique_ptr<Basin> basinOn(int threads, bool density)
{
    // Sweeps over this basin's lists run threaded (they are shorter than
    // the program's own threshold).
    const lftest::OnThreads on(threads, 1000);
    return basin(density);
}

// The names of the model arrays whose bytes differ.
std::vector<std::string> differing(const ModelArrays& a, const ModelArrays& b)
{
    std::vector<std::string> out;
    auto compare = [&](const char* name, const auto& x, const auto& y) {
        if (x.size() != y.size() ||
            (x.size() > 0 &&
             std::memcmp(x.data(), y.data(), static_cast<std::size_t>(x.size()) * sizeof(*x.data())) != 0))
            out.push_back(name);
    };
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) compare(#NAME, a.NAME, b.NAME);
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
    return out;
}

class ThreadsRun : public ::testing::TestWithParam<bool> {};

TEST_P(ThreadsRun, OneAndThreeThreadsGiveTheSameModelBitForBit)
{
    const bool density = GetParam();
    const auto one = basinOn(1, density);
    const auto three = basinOn(3, density);
    const ModelArrays& a = *one->s->m;
    // The sweeps did split: the list is long enough for threads.
    ASSERT_GE(a.LAYER_NELEM(1), 1000);
    EXPECT_EQ(differing(a, *three->s->m), std::vector<std::string>{});
    // The water moved and stayed finite.
    double peak = 0.0;
    for (std::int64_t n = 1; n <= a.U_VEL.extent(1); ++n) {
        ASSERT_TRUE(std::isfinite(a.U_VEL(n, 1)));
        peak = std::max(peak, std::fabs(a.U_VEL(n, 1)));
    }
    EXPECT_GT(peak, 1e-4);
    EXPECT_LT(peak, 1.0);
}

INSTANTIATE_TEST_SUITE_P(DensityOffOn, ThreadsRun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "DensityOn" : "DensityOff"; });

} // namespace
