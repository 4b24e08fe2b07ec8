// The restart file as a Fortran program reads it (unformatted sequential
// records in the record order of the restart input), and the model blocks
// read back by the restart input, or skipped when the file ends before them.
#include "../../../common/tests/GfortranRunner.h"

#include "layerflow/driver/RunFiles.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/Startup.h"

#include "layerflow/testsupport/RunFilesCase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

using namespace layerflow;
using lftest::Startup;

constexpr int kNodes = 12, kLayers = 2, kPhyto = 2, kZoo = 3;

// A strip of 4 x 3 nodes in two layers with the density model and the
// water-quality model `model` on.
std::unique_ptr<Startup> withModels(int model)
{
    lftest::StartupInput in;
    in.mesh = lftest::gridMesh(4, 3, 10.0, 10.0);
    in.bed.assign(kNodes, -4.0);
    in.depth.assign(kNodes, 4.0);
    in.layerDepths = {1.5};
    in.dimensions = [model](Dimensions& d) {
        d.NNODE_DEN = kNodes;
        d.NNODE_WQ = kNodes;
        if (model == 2) d.NNODE_WQ6 = kNodes;
        if (model == 3) {
            d.NNODE_WQ10 = kNodes;
            d.NPHYTO = kPhyto;
            d.NZOO = kZoo;
        }
    };
    auto s = lftest::startUp(in);
    s->gc.ICON[0] = 1;
    s->gc.ICON[5] = 1;
    s->gc.ICON[6] = model;
    return s;
}

struct RunOf {
    Variant variant;
    layerflow::Run run;
    explicit RunOf(Startup& s) : run{s.grid, s.d, *s.m, s.gc, s.c, variant, 0, 0, RunState{}, nullptr, nullptr} {}
};

// Distinct values in every field of the blocks.
template <typename A>
void fill(A& a, double base)
{
    for (std::int64_t i = 0; i < a.size(); ++i) a.data()[i] = base + 0.001 * static_cast<double>(i) + 1.0 / 3.0;
}

// Writes the state of w to the restart file at path, at the given time.
void writeRestart(Startup& w, const std::string& path, double time = 600.0)
{
    w.gc.TIME = time;
    w.gc.ICON[3] = 21;
    w.gc.OR_FILE = path;
    RunOf r(w);
    restartOutput(r.run);
}

// Makes s a continuation from the restart file at path, written at 600 s.
void continueFrom(Startup& s, const std::string& path)
{
    s.gc.ICON[2] = 20;
    s.gc.IR_FILE = path;
    s.gc.START_TIME = 600.0;
}

template <typename A>
bool sameBits(const A& a, const A& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.bytes()) == 0;
}

class RestartFortran : public lftest::CaseTest {};

TEST_F(RestartFortran, AFortranProgramReadsTheRecords)
{
    if (!testutil::haveGfortran()) GTEST_SKIP() << "gfortran not installed";
    auto s = withModels(3);
    ModelArrays& m = *s->m;
    fill(m.U_VEL, 1.0);
    fill(m.V_VEL, -2.0);
    fill(m.W_VEL, 3e-4);
    fill(m.TEMPERATURE, 15.0);
    fill(m.CHL10, 40.0);
    fill(m.ZPN10, 50.0);
    fill(m.SS10, 60.0);
    s->c.DEN_FLAG = 1;
    s->c.WQ_FLAG = 3;
    writeRestart(*s, path("state.rst"), 7200.25);

    const std::string program = R"(program readrestart
  implicit none
  integer, parameter :: n = 12, nl = 2, np = 2, nz = 3
  real(8) :: time
  integer :: nlayer, flag, i, k, g
  integer :: nodelayers(n), wet(n, nl)
  real(8) :: u(n, nl), v(n, nl), w(n, nl), thick(n, nl), temp(n, nl), chl(n, nl)
  real(8) :: chl10(n, np, nl), zpn10(n, nz, nl), rest(n, nl, 8)
  open(10, file='state.rst', form='unformatted', access='sequential', status='old')
  read(10) time
  read(10) nlayer
  read(10) nodelayers, u, v, w, thick, wet
  read(10) flag
  if (flag /= 1) stop 2
  read(10) temp, chl
  read(10) flag
  if (flag /= 3) stop 3
  read(10) chl10
  read(10) zpn10
  read(10) rest
  close(10)
  open(11, file='values.txt')
  write(11, '(ES25.17E3)') time
  write(11, '(I12)') nlayer
  do k = 1, nl
    do i = 1, n
      write(11, '(I4, I4, 3ES25.17E3, I3)') i, k, u(i, k), v(i, k), w(i, k), wet(i, k)
    end do
  end do
  do k = 1, nl
    do g = 1, np
      do i = 1, n
        write(11, '(A, 3I4, ES25.17E3)') 'chl', i, k, g, chl10(i, g, k)
      end do
    end do
    do g = 1, nz
      do i = 1, n
        write(11, '(A, 3I4, ES25.17E3)') 'zpn', i, k, g, zpn10(i, g, k)
      end do
    end do
  end do
  write(11, '(A, ES25.17E3)') 'temp', temp(n, nl)
  write(11, '(A, ES25.17E3)') 'ss', rest(n, nl, 8)
  close(11)
end program
)";
    ASSERT_TRUE(testutil::buildAndRun(dir_.string(), "readrestart", program));
    std::istringstream in(testutil::readFile(path("values.txt")));
    double time = 0;
    int nlayer = 0;
    in >> time >> nlayer;
    EXPECT_EQ(time, 7200.25);
    EXPECT_EQ(nlayer, kLayers);
    for (int k = 1; k <= kLayers; ++k) {
        for (int i = 1; i <= kNodes; ++i) {
            int ii = 0, kk = 0, wet = -1;
            double u = 0, v = 0, w = 0;
            in >> ii >> kk >> u >> v >> w >> wet;
            EXPECT_EQ(u, m.U_VEL(i, k));
            EXPECT_EQ(v, m.V_VEL(i, k));
            EXPECT_EQ(w, m.W_VEL(i, k));
            EXPECT_EQ(wet, m.WET_LAYER(i, k));
        }
    }
    std::string tag;
    int count = 0;
    while (in >> tag) {
        if (tag == "chl" || tag == "zpn") {
            int i = 0, k = 0, g = 0;
            double value = 0;
            in >> i >> k >> g >> value;
            EXPECT_EQ(value, tag == "chl" ? m.CHL10(i, k, g) : m.ZPN10(i, k, g)) << tag << i << k << g;
            ++count;
        } else {
            double value = 0;
            in >> value;
            EXPECT_EQ(value, tag == "temp" ? m.TEMPERATURE(kNodes, kLayers) : m.SS10(kNodes, kLayers)) << tag;
            ++count;
        }
    }
    EXPECT_EQ(count, kNodes * kLayers * (kPhyto + kZoo) + 2);
}

TEST_F(RestartFortran, ModelBlocksReadBackIntoEqualRecords)
{
    for (const int model : {1, 2, 3}) {
        SCOPED_TRACE(model);
        auto w = withModels(model);
        ModelArrays& m = *w->m;
        double base = 10.0;
        for (auto* a : {&m.TEMPERATURE, &m.CHLORINITY, &m.COD, &m.TIN6, &m.TON6, &m.RIN6, &m.RON6, &m.DO6, &m.RIN10,
                        &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10, &m.DO10, &m.SS10})
            fill(*a, base += 10.0);
        fill(m.CHL10, 300.0);
        fill(m.ZPN10, 400.0);
        w->c.DEN_FLAG = 1;
        w->c.WQ_FLAG = model;
        writeRestart(*w, path("state.rst"));

        auto s = withModels(model);
        continueFrom(*s, path("state.rst"));
        RunOf rs(*s);
        restartStage(rs.run);
        const ModelArrays& b = *s->m;
        EXPECT_EQ(s->c.DEN_FLAG, 1);
        EXPECT_EQ(s->c.WQ_FLAG, model);
        EXPECT_TRUE(sameBits(m.TEMPERATURE, b.TEMPERATURE));
        EXPECT_TRUE(sameBits(m.CHLORINITY, b.CHLORINITY));
        if (model != 3) { // the detailed model keeps no COD field
            EXPECT_TRUE(sameBits(m.COD, b.COD));
        }
        if (model == 2) {
            for (auto [x, y] : {std::pair{&m.TIN6, &b.TIN6},
                                {&m.TON6, &b.TON6},
                                {&m.RIN6, &b.RIN6},
                                {&m.RON6, &b.RON6},
                                {&m.DO6, &b.DO6}})
                EXPECT_TRUE(sameBits(*x, *y));
        }
        if (model == 3) {
            EXPECT_TRUE(sameBits(m.CHL10, b.CHL10));
            EXPECT_TRUE(sameBits(m.ZPN10, b.ZPN10));
            for (auto [x, y] : {std::pair{&m.RIN10, &b.RIN10},
                                {&m.RPO10, &b.RPO10},
                                {&m.RDO10, &b.RDO10},
                                {&m.TNI10, &b.TNI10},
                                {&m.TNPO10, &b.TNPO10},
                                {&m.TNDO10, &b.TNDO10},
                                {&m.DO10, &b.DO10},
                                {&m.SS10, &b.SS10}})
                EXPECT_TRUE(sameBits(*x, *y));
        }
    }
}

TEST_F(RestartFortran, BlocksMissingAtTheEndAreSkipped)
{
    // A file of the flow alone, read by a run with density and water quality.
    auto w = withModels(1);
    w->gc.ICON[5] = 0;
    w->gc.ICON[6] = 0;
    writeRestart(*w, path("flow.rst"));

    auto s = withModels(1);
    fill(s->m->TEMPERATURE, 12.0);
    fill(s->m->COD, 3.0);
    const auto temperature = s->m->TEMPERATURE, cod = s->m->COD;
    continueFrom(*s, path("flow.rst"));
    RunOf rs(*s);
    restartStage(rs.run);
    EXPECT_TRUE(sameBits(temperature, s->m->TEMPERATURE));
    EXPECT_TRUE(sameBits(cod, s->m->COD));
    EXPECT_EQ(s->c.DEN_FLAG, 0);
    EXPECT_EQ(s->c.WQ_FLAG, 0);
    // The run state after the flow records is still taken, with the copies
    // of the 7 flow-state arrays and the 16 water-quality fields.
    EXPECT_EQ(rs.run.carriedState.size(), runStateArrays(rs.run).size() + 7 + 16);
}

// The run state follows the records of the layout: a continuation takes it
// back into the model (what the last step left for the next: the volume
// exchange of the wet/dry pass, the surface layer's own thickness, the
// viscosities and the pressure among it); a run-state record of another
// length stops the input before anything changes.
TEST_F(RestartFortran, TheRunStateComesBackAfterTheLayout)
{
    auto w = withModels(0);
    ModelArrays& m = *w->m;
    for (std::int64_t i = 1; i <= m.NODE_STEP_COUNT.size(); ++i) m.NODE_STEP_COUNT(i) = static_cast<int>(7 * i);
    fill(m.TARGET_LEVEL, 2.0);
    fill(m.IFACE_FRICTION_BASE, 0.5);
    fill(m.CONT_RHS_EXTRA, -3.0);
    fill(m.EDDY_VISC_X, 0.25);
    fill(m.POISSON_PRESSURE, 9800.0);
    for (int i = 1; i <= kNodes; ++i) m.LAYER_THICK(i, 1) = m.H_SURF(i) + 0.05;
    w->gc.ICON[5] = 0;
    w->gc.PRSS_FRX = 1; // the pressure goes with the pressure option
    writeRestart(*w, path("state.rst"));

    auto s = withModels(0);
    s->gc.ICON[5] = 0;
    continueFrom(*s, path("state.rst"));
    RunOf rs(*s);
    restartStage(rs.run);
    EXPECT_TRUE(sameBits(m.NODE_STEP_COUNT, s->m->NODE_STEP_COUNT));
    EXPECT_TRUE(sameBits(m.TARGET_LEVEL, s->m->TARGET_LEVEL));
    EXPECT_TRUE(sameBits(m.IFACE_FRICTION_BASE, s->m->IFACE_FRICTION_BASE));
    EXPECT_TRUE(sameBits(m.CONT_RHS_EXTRA, s->m->CONT_RHS_EXTRA));
    EXPECT_TRUE(sameBits(m.H_SURF, s->m->H_SURF));
    EXPECT_TRUE(sameBits(m.LAYER_THICK, s->m->LAYER_THICK));
    EXPECT_TRUE(sameBits(m.EDDY_VISC_X, s->m->EDDY_VISC_X));
    EXPECT_TRUE(sameBits(m.POISSON_PRESSURE, s->m->POISSON_PRESSURE));
    // What the start-up rebuilds over it is put back at its end, the surface
    // depth from the flow state and the surface layer from the run state.
    fill(s->m->IFACE_FRICTION_BASE, 9.0);
    fill(s->m->CONT_RHS_EXTRA, 9.0);
    fill(s->m->H_SURF, 9.0);
    fill(s->m->LAYER_THICK, 9.0);
    restartRunState(rs.run, true);
    EXPECT_TRUE(sameBits(m.IFACE_FRICTION_BASE, s->m->IFACE_FRICTION_BASE));
    EXPECT_TRUE(sameBits(m.CONT_RHS_EXTRA, s->m->CONT_RHS_EXTRA));
    EXPECT_TRUE(sameBits(m.H_SURF, s->m->H_SURF));
    EXPECT_TRUE(sameBits(m.LAYER_THICK, s->m->LAYER_THICK));
    EXPECT_TRUE(rs.run.carriedState.empty());

    // The last run-state array one element short (the file without its
    // seal, the record after it).
    std::string bytes = lftest::readText(path("state.rst"));
    bytes.erase(bytes.size() - (4 + 32 + 8 + 4));
    const std::size_t last = 32 + m.POISSON_PRESSURE.bytes();
    ASSERT_EQ(runStateArrays().back(), "POISSON_PRESSURE");
    ASSERT_GT(bytes.size(), last + 8);
    bytes.erase(bytes.size() - 4 - 8, 8);
    const std::int32_t shorter = static_cast<std::int32_t>(last - 8);
    std::memcpy(&bytes[bytes.size() - 4], &shorter, 4);
    std::memcpy(&bytes[bytes.size() - 4 - shorter - 4], &shorter, 4);
    lftest::writeText(path("short.rst"), bytes);
    auto t = withModels(0);
    t->gc.ICON[5] = 0;
    continueFrom(*t, path("short.rst"));
    const auto before = t->m->NODE_STEP_COUNT;
    RunOf rt(*t);
    const std::string out = lftest::expectFatalStop([&] { restartStage(rt.run); });
    EXPECT_NE(out.find(" RESTART FILE READING ERROR . CHECK RESTART FILE ."), std::string::npos) << out;
    EXPECT_NE(out.find("POISSON_PRESSURE"), std::string::npos) << out;
    EXPECT_TRUE(sameBits(before, t->m->NODE_STEP_COUNT));
}

// A file of the run state's first form (tag "LAYERFLOW STATE1") is read as
// far as it goes: the arrays it holds come back, those added since keep
// what the start-up gave them, and the surface layer takes the surface
// depth of the flow state.
TEST_F(RestartFortran, AFileOfTheFirstRunStateFormIsReadAsFarAsItGoes)
{
    auto w = withModels(0);
    ModelArrays& m = *w->m;
    for (std::int64_t i = 1; i <= m.NODE_STEP_COUNT.size(); ++i) m.NODE_STEP_COUNT(i) = static_cast<int>(7 * i);
    fill(m.CONT_RHS_EXTRA, -3.0);
    for (int i = 1; i <= kNodes; ++i) m.LAYER_THICK(i, 1) = m.H_SURF(i) + 0.05;
    w->gc.ICON[5] = 0;
    writeRestart(*w, path("state.rst"));
    lftest::toFirstRunStateForm(path("state.rst"));

    auto s = withModels(0);
    s->gc.ICON[5] = 0;
    fill(s->m->CONT_RHS_EXTRA, 2.0);
    const auto extra = s->m->CONT_RHS_EXTRA;
    continueFrom(*s, path("state.rst"));
    RunOf rs(*s);
    restartStage(rs.run);
    fill(s->m->NODE_STEP_COUNT, 0.0);
    restartRunState(rs.run, true);
    EXPECT_TRUE(sameBits(m.NODE_STEP_COUNT, s->m->NODE_STEP_COUNT));
    EXPECT_TRUE(sameBits(extra, s->m->CONT_RHS_EXTRA));
    EXPECT_TRUE(sameBits(m.H_SURF, s->m->H_SURF));
    for (int i = 1; i <= kNodes; ++i) {
        EXPECT_EQ(s->m->LAYER_THICK(i, 1), m.H_SURF(i)) << i;
        EXPECT_EQ(s->m->LAYER_THICK(i, 2), m.LAYER_THICK(i, 2)) << i;
    }
}

// The end of a continuation's start-up reads the arrays the file gave once
// more straight from the file (H_SURF rebuilt from LAYER_THICK); a file cut
// short in between stops the run with the reading message.
TEST_F(RestartFortran, ThePutBackReadsTheFileAgain)
{
    auto w = withModels(1);
    ModelArrays& m = *w->m;
    fill(m.U_VEL, 1.0);
    fill(m.COD, 3.0);
    fill(m.IFACE_FRICTION_BASE, 0.5);
    w->c.DEN_FLAG = 1;
    w->c.WQ_FLAG = 1;
    writeRestart(*w, path("again.rst"));

    auto s = withModels(1);
    continueFrom(*s, path("again.rst"));
    RunOf rs(*s);
    restartStage(rs.run);
    fill(s->m->U_VEL, 7.0);
    fill(s->m->COD, 7.0);
    fill(s->m->H_SURF, 7.0);
    fill(s->m->IFACE_FRICTION_BASE, 7.0);
    restartRunState(rs.run, true);
    EXPECT_TRUE(sameBits(m.U_VEL, s->m->U_VEL));
    EXPECT_TRUE(sameBits(m.COD, s->m->COD));
    EXPECT_TRUE(sameBits(m.IFACE_FRICTION_BASE, s->m->IFACE_FRICTION_BASE));
    EXPECT_TRUE(sameBits(m.H_SURF, s->m->H_SURF));

    // Cut short (the same file, rewritten in place) after the input read it.
    restartStage(rs.run);
    const std::string bytes = lftest::readText(path("again.rst"));
    lftest::writeText(path("again.rst"), bytes.substr(0, bytes.size() / 2));
    const std::string out = lftest::expectFatalStop([&] { restartRunState(rs.run, true); });
    EXPECT_NE(out.find(" RESTART FILE READING ERROR . CHECK RESTART FILE ."), std::string::npos) << out;
}

} // namespace
