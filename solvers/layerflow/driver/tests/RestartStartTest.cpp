// The restart stage on a start-up state of its own: the time check, the
// continuation of a state written by the restart output, the reset start
// and the one-layer start, and the stop at the time check.
#include "layerflow/driver/RunFiles.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/KeptLists.h"
#include "layerflow/testsupport/ThreadCount.h"
#include "layerflow/testsupport/Startup.h"

#include <solver/RecordFile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using namespace layerflow;
using lftest::Startup;
namespace fs = std::filesystem;

TEST(MeshFiles, GoIntoTheFolderOfThePlotFile)
{
    const std::pair<const char*, const char*> cases[] = {{"C:\\run\\out\\plot.txt", "C:\\run\\out\\Meshdata.node"},
                                                         {"/run/out/plot.txt", "/run/out/Meshdata.node"},
                                                         {"run\\a/b\\plot", "run\\a/b\\Meshdata.node"},
                                                         {"plot.txt", "Meshdata.node"}};
    for (const auto& [plot, node] : cases) EXPECT_EQ(meshNodeFile(plot), node) << plot;
    EXPECT_EQ(meshEleFile("/run/out/plot.txt"), "/run/out/Meshdata.ele");
}

TEST(RestartTimes, AgreeToTheMillisecondCount)
{
    const struct {
        double start, file;
        bool agree;
    } cases[] = {{3600.0, 3600.0, true},        {3600.0, 3599.9996, true},     {3600.0, 3600.0004, true},
                 {3600.0, 3600.0012, false},    {3600.0, 3599.998, false},     {0.00005, 0.00005, true},
                 {3.0e6, 3.0e6 + 0.0004, true}, {3.0e6, 3.0e6 - 0.0004, true}, {3.0e6, 3.0e6 + 0.0012, false},
                 {3.0e6, 3.0e6 - 0.002, false}, {0.0, 3600.0, false}};
    for (const auto& c : cases) EXPECT_EQ(restartTimesAgree(c.start, c.file), c.agree) << c.start << " " << c.file;
}

// A strip of 6 x 3 nodes 10 m apart, bed at -4 m, in `layers` layers.
std::unique_ptr<Startup> strip(int layers, const std::vector<double>& depth, int layerMode = 0)
{
    lftest::StartupInput in;
    in.mesh = lftest::gridMesh(6, 3, 10.0, 10.0);
    in.bed.assign(18, -4.0);
    in.depth = depth;
    in.layerDepths.assign(static_cast<std::size_t>(layers - 1), 1.0);
    in.beforeMesh = [layerMode](Startup& s) { s.gc.LAYER_MODE = layerMode; };
    auto s = lftest::startUp(in);
    s->gc.ICON[0] = 1; // no print file
    return s;
}

struct RunOf {
    Variant variant;
    Run run;
    explicit RunOf(Startup& s) : run{s.grid, s.d, *s.m, s.gc, s.c, variant, 0, 0, RunState{}, nullptr, nullptr} {}
};

template <typename A>
bool sameBits(const A& a, const A& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.bytes()) == 0;
}

class RestartStart : public lftest::CaseTest {
protected:
    // Writes the restart output of a two-layer state with moving water at
    // `time`, whose surface layer is thicker than its surface depth H_SURF
    // (as after a wet/dry pass); returns the state, which the output leaves
    // as it was. With `reversed`, the triangle list runs backwards.
    std::unique_ptr<Startup> written(double time, bool reversed = false)
    {
        auto s = strip(2, std::vector<double>(18, 4.0));
        ModelArrays& m = *s->m;
        if (reversed) {
            const std::int32_t n = m.LAYER_NELEM(1);
            for (std::int32_t p = 1, q = n; p < q; ++p, --q) {
                std::swap(m.ELEM_LIST(p), m.ELEM_LIST(q));
                std::swap(m.ACTIVE_ELEM_NLAYER(p), m.ACTIVE_ELEM_NLAYER(q));
                for (int r = 1; r <= 3; ++r) std::swap(m.ELEM_LIST_NODES(p, r), m.ELEM_LIST_NODES(q, r));
            }
            listsRebuilt(m);
        }
        for (int i = 1; i <= 18; ++i) {
            m.H_SURF(i) = 1.0 + 0.01 * i;
            for (int k = 1; k <= 2; ++k) {
                m.U_VEL(i, k) = 0.1 * i - 0.03 * k;
                m.V_VEL(i, k) = -0.02 * i + k / 3.0;
                m.W_VEL(i, k) = 1e-4 * i * k;
            }
        }
        s->gc.TIME = time;
        s->gc.ICON[3] = 21;
        s->gc.OR_FILE = path("state.rst");
        for (int i = 1; i <= 18; ++i) m.LAYER_THICK(i, 1) = m.H_SURF(i) + 0.05;
        const auto before = m.LAYER_THICK;
        RunOf r(*s);
        restartOutput(r.run);
        EXPECT_TRUE(sameBits(before, m.LAYER_THICK));
        return s;
    }
    // A fresh two-layer start-up reading that file at START_TIME = start.
    std::unique_ptr<Startup> reading(double start)
    {
        auto s = strip(2, std::vector<double>(18, 3.0));
        s->gc.ICON[2] = 20;
        s->gc.IR_FILE = path("state.rst");
        s->gc.START_TIME = start;
        return s;
    }
};

TEST_F(RestartStart, AContinuationTakesTheWrittenState)
{
    // 3,000,000 s hold more milliseconds than 32 bits count.
    for (const double time : {3600.0, 3.0e6}) {
        SCOPED_TRACE(time);
        const auto w = written(time);
        auto s = reading(time);
        RunOf r(*s);
        restartStage(r.run);
        const ModelArrays &a = *w->m, &b = *s->m;
        EXPECT_EQ(s->gc.TIME, time);
        EXPECT_TRUE(sameBits(a.U_VEL, b.U_VEL));
        EXPECT_TRUE(sameBits(a.V_VEL, b.V_VEL));
        EXPECT_TRUE(sameBits(a.W_VEL, b.W_VEL));
        EXPECT_TRUE(sameBits(a.LAYER_THICK, b.LAYER_THICK)); // the surface layer's own thickness included
        EXPECT_TRUE(sameBits(a.WET_LAYER, b.WET_LAYER));
        EXPECT_TRUE(sameBits(a.NODE_NLAYER, b.NODE_NLAYER));
        for (int i = 1; i <= 18; ++i) {
            EXPECT_EQ(b.H_SURF(i), a.H_SURF(i));
            EXPECT_EQ(b.Z_BOT(i, 2), b.BED_ELEV(i));
            EXPECT_EQ(b.Z_BOT(i, 1), b.Z_BOT(i, 2) + b.LAYER_THICK(i, 2));
        }
    }
}

TEST_F(RestartStart, AContinuationRenewsWhatIsKeptForItsLists)
{
    const lftest::OnThreads threads(3);
    const auto w = written(3600.0, true);
    auto s = reading(3600.0);
    const lftest::KeptLists old = lftest::keptLists(*s->m);
    RunOf r(*s);
    restartStage(r.run);
    ASSERT_TRUE(sameBits(w->m->ELEM_LIST_NODES, s->m->ELEM_LIST_NODES));
    // Kept first: the fresh computation replaces what is kept.
    const lftest::KeptLists kept = lftest::keptLists(*s->m), fresh = lftest::freshLists(*s->m);
    EXPECT_TRUE(kept == fresh);
    EXPECT_NE(old.shares, fresh.shares);
    // The put-back at the end of the start-up brings the file's list back
    // over the start-up's own (here the list of the written state's
    // fresh start-up).
    const auto own = strip(2, std::vector<double>(18, 4.0));
    ModelArrays& m = *s->m;
    m.ELEM_LIST = own->m->ELEM_LIST;
    m.ELEM_LIST_NODES = own->m->ELEM_LIST_NODES;
    listsRebuilt(m);
    const lftest::KeptLists startUp = lftest::keptLists(m);
    restartRunState(r.run, true);
    ASSERT_TRUE(sameBits(w->m->ELEM_LIST_NODES, m.ELEM_LIST_NODES));
    EXPECT_TRUE(lftest::keptLists(m) == lftest::freshLists(m));
    EXPECT_NE(startUp.shares, fresh.shares);
}

TEST_F(RestartStart, AFailedOutputKeepsTheEarlierFile)
{
    lftest::writeText(path("state.rst"), "earlier");
    fs::create_directory(path("state.rst.partial")); // the temporary file cannot be made
    auto s = strip(2, std::vector<double>(18, 4.0));
    s->gc.ICON[3] = 21;
    s->gc.OR_FILE = path("state.rst");
    const std::string out = lftest::expectFatalStop([&] {
        RunOf r(*s);
        restartOutput(r.run);
    });
    EXPECT_TRUE(lftest::holds(out, "\n RESTART FILE WRITING ERROR . CHECK RESTART FILE .\n")) << out;
    EXPECT_EQ(lftest::readText(path("state.rst")), "earlier");
}

TEST_F(RestartStart, AResetStartKeepsTheWaterAtRest)
{
    const auto w = written(0.0);
    auto s = reading(0.0);
    RunOf r(*s);
    restartStage(r.run);
    const ModelArrays &a = *w->m, &b = *s->m;
    // The flow state's thicknesses: the surface depth in the first layer.
    for (int i = 1; i <= 18; ++i) {
        EXPECT_EQ(b.LAYER_THICK(i, 1), a.H_SURF(i));
        EXPECT_EQ(b.LAYER_THICK(i, 2), a.LAYER_THICK(i, 2));
    }
    EXPECT_TRUE(sameBits(a.W_VEL, b.W_VEL));
    for (int k = 1; k <= 2; ++k) {
        for (int i = 1; i <= 18; ++i) {
            EXPECT_EQ(b.U_VEL(i, k), 0.0);
            EXPECT_EQ(b.V_VEL(i, k), 0.0);
        }
    }
    for (int i = 1; i <= 18; ++i) EXPECT_EQ(b.H_SURF(i), a.H_SURF(i));
}

TEST_F(RestartStart, ALaterFileStopsAFreshStart)
{
    written(3600.0);
    auto s = reading(0.0);
    const std::string out = lftest::expectFatalStop([&] {
        RunOf r(*s);
        restartStage(r.run);
    });
    EXPECT_EQ(out, lftest::stopLines({"", "", "",
                                      "      WARNNING  ---  START TIME AT           0.000  SEC ,    BUT RESTART FILE "
                                      "TIME AT        3600.000 SEC"}));
}

TEST_F(RestartStart, TheConsoleShowsTheCountedFileTime)
{
    written(3600.0012);
    auto s = reading(3600.0);
    const std::string out = lftest::expectFatalStop([&] {
        RunOf r(*s);
        restartStage(r.run);
    });
    EXPECT_TRUE(lftest::holds(out, "BUT RESTART FILE TIME AT        3600.001 SEC")) << out;
}

TEST_F(RestartStart, AOneLayerFileSeedsTheLayersLikeAStartFromItsDepths)
{
    // Depths from 0.5 m to 3.9 m: one to three layers present.
    std::vector<double> depth;
    for (int i = 1; i <= 18; ++i) depth.push_back(0.2 * i + 0.3);
    const auto direct = strip(3, depth, 2);
    {
        solver::RecordFile f;
        f.open(path("one.rst"), solver::RecordFile::Mode::Write);
        std::vector<std::int32_t> ints(18, 1);
        std::vector<double> velocity(3 * 18, 0.7);
        f.write(777.0);
        f.write(std::int32_t{1});
        f.writeRecord({solver::RecordItem(ints.data(), 72), solver::RecordItem(velocity.data(), 8 * 54),
                       solver::RecordItem(depth.data(), 8 * 18), solver::RecordItem(ints.data(), 72)});
        f.close();
    }
    auto s = strip(3, std::vector<double>(18, 3.0), 2);
    s->gc.ICON[2] = 20;
    s->gc.IR_FILE = path("one.rst");
    RunOf r(*s);
    restartStage(r.run);
    const ModelArrays &a = *direct->m, &b = *s->m;
    EXPECT_EQ(s->gc.TIME, 0.0);
    EXPECT_TRUE(sameBits(a.LAYER_THICK, b.LAYER_THICK));
    EXPECT_TRUE(sameBits(a.Z_BOT, b.Z_BOT));
    EXPECT_TRUE(sameBits(a.WET_LAYER, b.WET_LAYER));
    EXPECT_TRUE(sameBits(a.NODE_NLAYER, b.NODE_NLAYER));
    EXPECT_TRUE(sameBits(a.LAYER_NELEM, b.LAYER_NELEM));
    EXPECT_TRUE(sameBits(a.ELEM_LIST, b.ELEM_LIST));
    EXPECT_TRUE(sameBits(a.ELEM_LIST_NODES, b.ELEM_LIST_NODES));
    EXPECT_NE(a.NODE_NLAYER(1), a.NODE_NLAYER(18)); // the layers differ across the strip
    for (double u : b.U_VEL) EXPECT_EQ(u, 0.0);
}

} // namespace
