// Whole runs of layerflow_zonewind with its plot, mesh and restart files:
// the mesh files read back by Python and umbo_casebuilder, the plot file
// read by a Python reader of its fixed-width records, the restart file read
// by a Fortran program, runs split by a restart file against the same run
// unbroken, the reset and one-layer starts, the time check and the
// refusal of restart files that do not fit.
#include "../../../common/tests/GfortranRunner.h"
#include "layerflow/testsupport/ModelCase.h"
#include "layerflow/testsupport/RestartDamage.h"
#include "layerflow/testsupport/RunFilesCase.h"

#include "layerflow/core/Constants.h"
#include "layerflow/zonewind/RunFiles.h"

#include <solver/Format.h>
#include <solver/RecordFile.h>
#include <umbolib/CalcFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lftest;

using ZonewindFiles = OnProgram<RunFilesTest, kZonewind>;

// The simple ecosystem model with every rate 0 and uniform initial values
// in `layers` layers: COD 5, RIN6 0.02, RON6 0.03, TIN6 0.4, TON6 0.5,
// DO6 8. Transport alone keeps every constituent at its value.
const double kRin6 = 0.02, kRon6 = 0.03;

Build simpleModelAtRest(int layers)
{
    return [layers](CalcFile& f) {
        std::vector<double> numbers;
        for (int k = 1; k <= layers; ++k) numbers.push_back(k);
        const auto each = [&](double v) { return std::vector<double>(numbers.size(), v); };
        const auto zeros = each(0.0);
        integer(f, "ICON_07", 2);
        integer(f, "IDHP_PARA", 4);
        integer(f, "DIF_INT6_FIX", 0);
        f.writeFunctional(Scope::top(), "PARA_INT6_FIX",
                          {{"LAY_FIX21", numbers},
                           {"COD6_FIX", each(5.0)},
                           {"RIN6_FIX", each(kRin6)},
                           {"RON6_FIX", each(kRon6)},
                           {"TIN6_FIX", each(0.4)},
                           {"TON6_FIX", each(0.5)},
                           {"DO6_FIX", each(8.0)}});
        integer(f, "DIF_SS_FORM", 2);
        real(f, "CNB_SS_DPAI10", 0.1);
        real(f, "CNB_SS_SGM10", 2.65);
        for (const char* key : {"RAT_TOCOP_FIX6", "RAT_TOCON_FIX6", "RAT_CODTOC_FIX6", "RAT_DOTOC_FIX6",
                                "RAT_CODOP_FIX6", "RAT_CODON_FIX6", "RAT_DOOP_FIX6", "RAT_DOON_FIX6"})
            real(f, key, 1.0);
        real(f, "PADM_DO_FIX6", 0.0);
        integer(f, "DIF_PARA6_FIX", 0);
        const struct {
            const char *key, *layer, *bed;
            std::vector<const char*> columns;
        } blocks[] = {{"DIF_RIN_FIX6", "LAY_FIX23", "BRG_RIN_FIX6", {"PRC_RIN6_FIX", "DCY_RIN6_FIX", "WSC_RIN6_FIX"}},
                      {"DIF_TNT_FIX6", "LAY_FIX24", "BRG_TNT_FIX6", {"PRC_TNT6_FIX", "DCY_TNT6_FIX", "WSC_TNT6_FIX"}},
                      {"DIF_COD_FIX6", "LAY_FIX25", "BRG_COD_FIX6", {"PRC_COD6_FIX", "DCY_COD6_FIX", "WSC_COD6_FIX"}},
                      {"CND_DO_FIX6", "LAY_FIX26", "CNB_DO_FIX6", {"PRC_DO6_FIX", "DCY_DO6_FIX"}}};
        for (const auto& b : blocks) {
            std::vector<std::pair<std::string, std::vector<double>>> columns = {{b.layer, numbers}};
            for (const char* c : b.columns) columns.push_back({c, zeros});
            f.writeFunctional(Scope::top(), b.key, columns);
            real(f, b.bed, 0.0);
        }
    };
}

// The single-substance model: COD c0 in every layer, decay 0.5 a day.
Build codDecay(int layers, double c0)
{
    return [=](CalcFile& f) {
        std::vector<double> numbers;
        for (int k = 1; k <= layers; ++k) numbers.push_back(k);
        const auto each = [&](double v) { return std::vector<double>(numbers.size(), v); };
        integer(f, "ICON_07", 1);
        integer(f, "IDHP_PARA", 4);
        integer(f, "DIF_INT1_FIX", 0);
        f.writeFunctional(Scope::top(), "COD_INT1_FIX", {{"LAY_FIX11", numbers}, {"COD1_FIX", each(c0)}});
        integer(f, "DIF_PARA1_FIX", 0);
        f.writeFunctional(
            Scope::top(), "DIF_IPC1_FIX",
            {{"LAY_FIX12", numbers}, {"DCY1_FIX", each(0.5)}, {"PRC1_FIX", each(0)}, {"WSC1_FIX", each(0)}});
        real(f, "BRG1_FIX", 0.0);
    };
}

Build wind(double speed)
{
    return [speed](CalcFile& f) {
        integer(f, "ICON_14", 1);
        real(f, "WIND_MAG", speed);
        real(f, "WIND_DIR", 60.0);
    };
}

// The uneven basin in two layers with fixed interfaces, one-second steps,
// wind of 5 m/s and COD that decays.
constexpr double kCod0 = 8.0;

FlowCase windyBasin()
{
    FlowCase c = with(with(unevenBasin(), wind(5.0)), codDecay(2, kCod0));
    c.layerDepths = {2.0};
    c.dt = 1.0;
    return c;
}

TEST_F(ZonewindFiles, ARunSplitByARestartFileContinuesExactly)
{
    const SplitRun s = splitRun("basin", windyBasin(), 100.0);
    EXPECT_EQ(s.whole.time, 200.0);
    expectSameSolution(s.whole, s.second);
    EXPECT_GT(largestSpeed(s.whole), 1e-4); // the wind moves the water
}

// A start at 0 s from the file of a first run: the file's water at rest with
// the initial COD. One step of 1 ms shows the start state: velocities of a
// few micrometres a second, the depths of the file, COD of the initial
// field (the first run had lost 0.06 % of it).
TEST_F(ZonewindFiles, AResetStartTakesTheWaterAtRestWithTheInitialFields)
{
    FlowCase writer = with(windyBasin(), restartOutput("first.rst"));
    writer.end = 100.0;
    writer.firstOutput = 100.0;
    writer.outputInterval = 100.0;
    const Solution first = lastSolution(runOk(writer, "first.cgn"));
    FlowCase reset = with(with(unevenBasin(), codDecay(2, kCod0)), restartInput("first.rst"));
    reset.layerDepths = {2.0};
    reset.dt = 0.001;
    reset.end = 0.001;
    reset.outputInterval = 0.001;
    const Solution start = lastSolution(runOk(reset, "reset.cgn"));
    const std::size_t nn = first.values.at("Depth (m)").size();
    ASSERT_EQ(start.values.at("Depth (m)").size(), nn);
    for (std::size_t i = 0; i < nn; ++i) {
        EXPECT_NEAR(start.values.at("Depth (m)")[i], first.values.at("Depth (m)")[i], 1e-7) << i;
        for (const char* name : {"Velocity(1st_lay) (m_s)_X", "Velocity(1st_lay) (m_s)_Y", "Velocity(2nd_lay) (m_s)_X",
                                 "Velocity(2nd_lay) (m_s)_Y"})
            EXPECT_LT(std::fabs(start.values.at(name)[i]), 1e-5) << name << " " << i;
        for (const char* name : {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)"}) {
            EXPECT_LT(first.values.at(name)[i], kCod0 * (1.0 - 1e-4)) << name << " " << i;
            EXPECT_NEAR(start.values.at(name)[i], kCod0, 1e-7 * kCod0) << name << " " << i;
        }
    }
    EXPECT_GT(largestSpeed(first), 1e-4);
}

// The density model in the windy basin without wind: warm water (25 degrees)
// in the west half and cold (5 degrees) in the east, chlorinity 1, and COD
// that decays.
constexpr double kWarm = 25.0, kCold = 5.0;

FlowCase warmAndColdBasin()
{
    FlowCase c = windyBasin();
    const Mesh mesh = c.mesh;
    c.extra = [mesh](CalcFile& f) {
        writeWarmAndCold(f, mesh, 60.0, kWarm, kCold);
        codDecay(2, kCod0)(f);
    };
    return c;
}

TEST_F(ZonewindFiles, ARunWithTheDensityModelSplitByARestartFileContinuesExactly)
{
    const SplitRun s = splitRun("warmcold", warmAndColdBasin(), 100.0);
    EXPECT_EQ(s.whole.time, 200.0);
    for (const std::string& name : kDensityFields) EXPECT_EQ(s.whole.values.count(name), 1u) << name;
    expectSameSolution(s.whole, s.second);
    EXPECT_GT(largestSpeed(s.whole), 1e-4); // the warm water spreads over the cold
}

// A start at 0 s from a file of the density run: water at rest in the
// file's layers, temperature, chlorinity, density and COD of the initial
// fields, not those of the file. After one step of 1 ms the fields are
// those of a fresh start's first step to within 1e-4 (the two steps run on
// different depths); the first run had moved them by more than 1e-2.
TEST_F(ZonewindFiles, AResetStartWithTheDensityModelTakesTheInitialFields)
{
    FlowCase writer = with(warmAndColdBasin(), restartOutput("first.rst"));
    writer.end = 100.0;
    writer.firstOutput = 100.0;
    writer.outputInterval = 100.0;
    const Solution first = lastSolution(runOk(writer, "first.cgn"));
    FlowCase initial = warmAndColdBasin();
    initial.dt = 0.001;
    initial.end = 0.001;
    initial.outputInterval = 0.001;
    const Solution fresh = lastSolution(runOk(initial, "fresh.cgn"));
    FlowCase reset = with(initial, restartInput("first.rst"));
    const Solution start = lastSolution(runOk(reset, "reset.cgn"));
    const std::size_t nn = first.values.at("Depth (m)").size();
    ASSERT_EQ(start.values.at("Depth (m)").size(), nn);
    bool moved = false;
    for (std::size_t i = 0; i < nn; ++i) {
        EXPECT_NEAR(start.values.at("Depth (m)")[i], first.values.at("Depth (m)")[i], 1e-7) << i;
        for (const char* name : {"Velocity(1st_lay) (m_s)_X", "Velocity(1st_lay) (m_s)_Y", "Velocity(2nd_lay) (m_s)_X",
                                 "Velocity(2nd_lay) (m_s)_Y"})
            EXPECT_LT(std::fabs(start.values.at(name)[i]), 1e-5) << name << " " << i;
        for (std::string name : kDensityFields) {
            EXPECT_NEAR(start.values.at(name)[i], fresh.values.at(name)[i], 1e-4) << name << " " << i;
            moved = moved || std::fabs(first.values.at(name)[i] - fresh.values.at(name)[i]) > 1e-2;
        }
        for (const char* name : {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)"})
            EXPECT_NEAR(start.values.at(name)[i], kCod0, 1e-7 * kCod0) << name << " " << i;
    }
    EXPECT_TRUE(moved); // the first run had changed the fields
}

TEST_F(ZonewindFiles, AFortranProgramReadsTheRestartFile)
{
    if (!testutil::haveGfortran()) GTEST_SKIP() << "gfortran not installed";
    FlowCase c = with(windyBasin(), restartOutput("state.rst"));
    c.end = 20.0;
    c.firstOutput = 20.0;
    c.outputInterval = 20.0;
    const Solution s = lastSolution(runOk(c, "state.cgn"));
    const int nn = c.mesh.nnode();
    const std::string program = R"(program readrestart
  implicit none
  integer, parameter :: n = )" + std::to_string(nn) +
                                R"(, nl = 2
  real(8) :: time
  integer :: nlayer, flag, i, k
  integer :: nodelayers(n), wet(n, nl)
  real(8) :: u(n, nl), v(n, nl), w(n, nl), thick(n, nl), cod(n, nl)
  open(10, file='state.rst', form='unformatted', access='sequential', status='old')
  read(10) time
  read(10) nlayer
  read(10) nodelayers, u, v, w, thick, wet
  read(10) flag
  read(10) cod
  close(10)
  open(11, file='values.txt')
  write(11, '(ES25.17E3, 2I12)') time, nlayer, flag
  do k = 1, nl
    do i = 1, n
      write(11, '(2I4, 4ES25.17E3, 2I3)') i, k, u(i, k), v(i, k), thick(i, k), cod(i, k), wet(i, k), nodelayers(i)
    end do
  end do
end program
)";
    ASSERT_TRUE(testutil::buildAndRun(dir_.string(), "readrestart", program));
    std::istringstream in(testutil::readFile(path("values.txt")));
    double time = 0;
    int nlayer = 0, flag = 0;
    in >> time >> nlayer >> flag;
    EXPECT_EQ(time, 20.0);
    EXPECT_EQ(nlayer, 2);
    EXPECT_EQ(flag, 1);
    const char* names[2][3] = {{"Velocity(1st_lay) (m_s)_X", "Velocity(1st_lay) (m_s)_Y", "COD(1st_lay) (g_m**3)"},
                               {"Velocity(2nd_lay) (m_s)_X", "Velocity(2nd_lay) (m_s)_Y", "COD(2nd_lay) (g_m**3)"}};
    std::vector<double> depth(static_cast<std::size_t>(nn), 0.0);
    for (int k = 1; k <= 2; ++k) {
        for (int i = 1; i <= nn; ++i) {
            int ii = 0, kk = 0, wet = -1, layers = -1;
            double u = 0, v = 0, thick = 0, cod = 0;
            in >> ii >> kk >> u >> v >> thick >> cod >> wet >> layers;
            ASSERT_EQ(ii, i);
            const std::size_t n = static_cast<std::size_t>(i - 1);
            EXPECT_EQ(u, s.values.at(names[k - 1][0])[n]) << i << " " << k;
            EXPECT_EQ(v, s.values.at(names[k - 1][1])[n]) << i << " " << k;
            EXPECT_EQ(cod, s.values.at(names[k - 1][2])[n]) << i << " " << k;
            EXPECT_EQ(wet, 1);
            EXPECT_EQ(layers, 2);
            depth[n] += thick;
        }
    }
    // The layers of the file make up the depth of the run.
    for (std::size_t n = 0; n < depth.size(); ++n) EXPECT_NEAR(depth[n], s.values.at("Depth (m)")[n], 1e-12) << n;
}

// The time check counts milliseconds in 64 bits: at START_TIME = 3600 s a
// file written at 3599.9996 s is taken (the count one below is raised), one
// at 3600.002 s stops the run with the time warning; at 3,000,000 s (more
// milliseconds than 32 bits hold) 0.4 ms later is taken, 2 ms earlier
// stops, the console showing the raised count times 0.001 in single
// precision and the print file the file's own time.
TEST_F(ZonewindFiles, TheTimeCheckCountsMilliseconds)
{
    FlowCase writer = with(windyBasin(), restartOutput("first.rst"));
    writer.end = 10.0;
    writer.outputInterval = 10.0;
    runOk(writer, "first.cgn");
    const std::string bytes = readText(dir_ / "first.rst");
    const struct {
        double start, time;
        const char *console, *print; // the file times of the warning; none when taken
    } cases[] = {{3600.0, 3599.9996, nullptr, nullptr},
                 {3600.0, 3600.002, "       3600.002", "       3600.002"},
                 {3.0e6, 3.0e6 + 0.0004, nullptr, nullptr},
                 {3.0e6, 3.0e6 - 0.002, "    3000000.141", "    2999999.998"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.time);
        std::string patched = bytes;
        std::memcpy(patched.data() + 4, &k.time, 8); // record 1: the time, after its length
        writeText(dir_ / "at.rst", resealed(patched));
        FlowCase next = with(with(windyBasin(), restartInput("at.rst")), [&](CalcFile& f) {
            integer(f, "ICON_01", 0);
            f.writeString(Scope::top(), "PRINT_FILE", "print.txt");
            real(f, "PS_TIME", k.start + 10.0);
            real(f, "PDL_TIME", 10.0);
        });
        next.start = k.start;
        next.end = k.start + 10.0;
        next.firstOutput = k.start + 10.0;
        next.outputInterval = 10.0;
        const RunResult r = runFlow(next, "next.cgn");
        const std::string print = readText(dir_ / "print.txt");
        if (!k.console) {
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(print.find("WARNNING"), std::string::npos);
            EXPECT_NE(print.find("Input from RESTART FILE"), std::string::npos);
            EXPECT_EQ(solutionCount(path("next.cgn")), 1);
            continue;
        }
        const std::string warning = "      WARNNING  ---  START TIME AT " + solver::formatFixed(k.start, 15, 3) +
                                    "  SEC ,    BUT RESTART FILE TIME AT ";
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find("\n\n\n" + warning + k.console + " SEC\n"), std::string::npos) << r.output;
        EXPECT_NE(print.find(warning + k.print + " SEC\n"), std::string::npos) << print;
        EXPECT_EQ(solutionCount(path("next.cgn")), 0);
    }
}

// A run of three layers whose interfaces follow the surface, started at 0 s
// from a file of one layer, lays out the file's depths as a run started
// from those depths does: the same results after a step, bit for bit.
TEST_F(ZonewindFiles, AOneLayerFileSeedsTheLayersLikeAStartFromItsDepths)
{
    // The surface tilted by 0.1 m from west to east sets the water moving.
    FlowCase one = with(unevenBasin(), restartOutput("one.rst"));
    for (std::size_t i = 0; i < one.depth.size(); ++i) one.depth[i] += 0.1 * (one.mesh.x[i] - 60.0) / 120.0;
    one.layerDepths = {};
    one.end = 100.0;
    one.outputInterval = 100.0;
    runOk(one, "one.cgn");
    // The depths of the file: the thickness of its single layer.
    std::vector<double> depths(static_cast<std::size_t>(one.mesh.nnode()));
    {
        solver::RecordFile f;
        f.open(path("one.rst"), solver::RecordFile::Mode::Read);
        double time = 0;
        std::int32_t layers = 0;
        f.readRecord({solver::RecordItem(time)});
        f.readRecord({solver::RecordItem(layers)});
        ASSERT_EQ(layers, 1);
        std::vector<char> head(depths.size() * 28), tail(depths.size() * 4);
        f.readRecord({solver::RecordItem(static_cast<void*>(head.data()), head.size()),
                      solver::RecordItem(static_cast<void*>(depths.data()), 8 * depths.size()),
                      solver::RecordItem(static_cast<void*>(tail.data()), tail.size())});
    }
    FlowCase three = with(unevenBasin(), interfaceFriction(3));
    three.layerDepths = {1.5, 2.0};
    three.layFrx = 2;
    three.end = 1.0;
    three.outputInterval = 1.0;
    FlowCase seeded = with(three, restartInput("one.rst"));
    FlowCase direct = three;
    direct.depth = depths;
    const Solution a = lastSolution(runOk(seeded, "seeded.cgn"));
    const Solution b = lastSolution(runOk(direct, "direct.cgn"));
    expectSameSolution(a, b);
    double differs = 0.0;
    for (std::size_t i = 0; i < depths.size(); ++i) differs = std::max(differs, std::fabs(depths[i] - one.depth[i]));
    EXPECT_GT(differs, 1e-3); // the water moved before the file was written
}

// Files the run must not write over, and a plot file that cannot be made:
// each stops the run at start-up with its message and a non-zero exit,
// before any result.
TEST_F(ZonewindFiles, RunFilesThatCannotBeWrittenStopTheRun)
{
    const struct {
        const char* tag;
        Build conditions;
        std::string message;
    } cases[] = {
        {"restart output is the calculation file",
         [](CalcFile& f) {
             integer(f, "ICON_04", 1);
             f.writeString(Scope::top(), "OR_FILE", "./files.cgn");
         },
         " Key \"OR_FILE\": the restart output \"./files.cgn\" is the calculation file."},
        {"plot file is the restart input",
         [](CalcFile& f) {
             integer(f, "ICON_03", 1);
             f.writeString(Scope::top(), "IR_FILE", "in.rst");
             integer(f, "ICON_05", 1);
             f.writeString(Scope::top(), "PLOT_FILE", "in.rst");
             real(f, "DL_TIME", 5.0);
         },
         " Key \"PLOT_FILE\": the plot file \"in.rst\" is the restart input (\"IR_FILE\")."},
        {"plot file in a missing folder", plotFile("missing/plot.txt", 0.0, 5.0),
         "\n EXTERNAL DUMP FILE ERROR . CHECK DUMP FILE . \n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tag);
        FlowCase c = with(unevenBasin(), k.conditions);
        c.end = 10.0;
        const RunResult r = runFlow(c, "files.cgn");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(k.message), std::string::npos) << r.output;
        EXPECT_EQ(solutionCount(path("files.cgn")), 0);
    }
}

TEST_F(ZonewindFiles, RestartFilesThatDoNotFitAreRefused) { expectRestartRefusals(); }

// The output fields of the detailed model as the plot record takes them:
// the plankton COD divided by the group ratios, the oxygen column DO10 on
// the present layers and 0 below, DO6 itself unchanged.
TEST(ZonewindPlotFields, TheDetailedModelDividesItsPlanktonAndPutsItsOxygenInTheColumn)
{
    using namespace layerflow;
    Dimensions d;
    d.NNODE = d.NNODE_WQ10 = 3;
    d.NLAYER = 2;
    d.NPHYTO = d.NZOO = 1;
    ModelArrays m;
    m.NODE_NLAYER.allocate(3);
    for (auto* a : {&m.DO6, &m.DO10, &m.OUT_COD, &m.OUT_TP, &m.OUT_TN, &m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10,
                    &m.TNPO10, &m.TNDO10})
        a->allocate(3, 2);
    m.CHL10.allocate(3, 2, 1);
    m.ZPN10.allocate(3, 2, 1);
    m.CHL_COD_RATIO.allocate(1);
    m.ZPN_COD_RATIO.allocate(1);
    m.CHL_COD_RATIO(1) = 4.0;
    m.ZPN_COD_RATIO(1) = 5.0;
    m.DO6.fill(-1.0);
    m.OUT_COD.fill(-1.0);
    const int layers[3] = {2, 1, 0};
    for (int i = 1; i <= 3; ++i) {
        m.NODE_NLAYER(i) = layers[i - 1];
        for (int k = 1; k <= 2; ++k) {
            m.DO10(i, k) = 7.0 + i + 0.1 * k;
            m.CHL10(i, k, 1) = 40.0;
            m.ZPN10(i, k, 1) = 100.0;
        }
    }
    GlobalConditions gc;
    gc.icon(7) = 3;
    const solver::FArray<double, 2> oxygen = zonewind::plotOutputFields(d, m, gc);
    const double milli = widen(0.001f);
    for (int i = 1; i <= 3; ++i) {
        for (int k = 1; k <= 2; ++k) {
            const bool present = k <= layers[i - 1];
            EXPECT_EQ(oxygen(i, k), present ? m.DO10(i, k) : 0.0) << i << " " << k;
            EXPECT_EQ(m.DO6(i, k), -1.0) << i << " " << k;
            EXPECT_EQ(m.OUT_COD(i, k), present ? 100.0 / 5.0 * milli + 40.0 / 4.0 * milli : 0.0) << i << " " << k;
        }
    }
}

TEST_F(ZonewindFiles, MeshFilesGiveBackTheGrid)
{
    FlowCase c = with(channel(1), plotFile("out/plot.txt", 0.0, 5.0));
    c.end = 10.0;
    fs::create_directories(dir_ / "out");
    runOk(c, "mesh.cgn");
    EXPECT_FALSE(fs::exists(dir_ / "Meshdata.node"));
    expectMeshFiles("out", c.mesh, channelRimMarkers(c.mesh));
}

// Three layers under wind over the uneven basin, the simple ecosystem model
// on, the density model off: every record of the plot file is read by a
// reader of the fixed layouts (the same arrays every record, no flag
// lines), and holds the run's velocities, zero temperature and chlorinity,
// and the total phosphorus on the present layers.
TEST_F(ZonewindFiles, APlotReaderFindsTheResults)
{
    FlowCase c = with(unevenBasin(), [](CalcFile& f) {
        integer(f, "ICON_14", 1);
        real(f, "WIND_MAG", 5.0);
        real(f, "WIND_DIR", 60.0);
    });
    c.layerDepths = {2.0, 3.0};
    c = with(with(with(c, interfaceFriction(3)), simpleModelAtRest(3)), plotFile("plot.txt", 10.0, 10.0));
    c.end = 30.0;
    c.firstOutput = 10.0;
    c.outputInterval = 10.0;
    const std::string file = runOk(c, "plot.cgn");
    const std::string listing = python(std::string(kPlotFileHead) + R"(
assert nl == 3
for i in range(1, nn + 1):
    l = take()
    assert len(l) == 60 and int(l[0:5]) == i, l
for e in range(1, ne + 1):
    l = take()
    assert len(l) == 30 and int(l[0:5]) == e, l
def show(name, values):
    print(name, *[repr(a) for a in values])
while pos < len(lines) - 1:
    line = take()
    assert len(line) == 10
    print("record", repr(float(line)))
    wet = fields(nn * nl, 12, 10, int)
    arrays = [fields(nn * nl, 10, 12, float) for k in range(10)]
    bed = fields(nn, 10, 12, float)
    bedload = fields(2 * nn, 10, 12, float)
    load = fields(nn * nl, 10, 12, float)
    thick, u, v, w, temp, chl, cod, tp, tn, do = arrays
    print("wet", *wet)
    show("u", u[:nn])
    show("thick", thick)
    show("temperature", temp)
    show("chlorinity", chl)
    show("tp", tp)
    show("do", do)
)",
                                       {});
    CalcFile f(file, OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 3);
    const std::size_t nn = static_cast<std::size_t>(c.mesh.nnode());
    std::istringstream in(listing);
    auto values = [&in](const char* name, std::size_t n) {
        std::string word;
        in >> word;
        EXPECT_EQ(word, name);
        std::vector<double> v(n);
        for (double& x : v) in >> x;
        return v;
    };
    int records = 0, absent = 0;
    double moving = 0.0;
    std::string word;
    while (in >> word) {
        const double time = listedRecordTime(in, word, f, ++records);
        const std::vector<double> wet = values("wet", 3 * nn), u = values("u", nn);
        const std::vector<double> thick = values("thick", 3 * nn), temp = values("temperature", 3 * nn),
                                  chl = values("chlorinity", 3 * nn), tp = values("tp", 3 * nn),
                                  oxygen = values("do", 3 * nn);
        std::vector<double> result;
        ASSERT_TRUE(f.readSolutionValues(records, "Velocity(1st_lay) (m_s)_X", Location::Node, result));
        for (std::size_t i = 0; i < nn; ++i) {
            if (wet[i] != 1) continue;
            expectPlottedValue(u[i], result[i], time, i + 1);
            moving = std::max(moving, std::fabs(u[i]));
        }
        for (std::size_t j = 0; j < 3 * nn; ++j) {
            EXPECT_EQ(temp[j], 0.0) << j;
            EXPECT_EQ(chl[j], 0.0) << j;
            // The oxygen column is DO6, the model's own field at every layer.
            EXPECT_NEAR(oxygen[j], 8.0, 1e-4) << time << " " << j;
            // The present layers are wet (a layer thinner than the wet
            // depth below them is not present, though it has a thickness).
            if (wet[j] == 1) {
                EXPECT_GT(thick[j], 0.0) << j;
                EXPECT_NEAR(tp[j], kRin6 + kRon6, 1e-5 * (kRin6 + kRon6)) << time << " " << j;
            } else {
                EXPECT_EQ(tp[j], 0.0) << time << " " << j;
                ++absent;
            }
        }
    }
    EXPECT_EQ(records, 3);
    EXPECT_GT(absent, 0);    // some nodes have fewer than three layers
    EXPECT_GT(moving, 1e-4); // the wind moves the water
}

} // namespace
