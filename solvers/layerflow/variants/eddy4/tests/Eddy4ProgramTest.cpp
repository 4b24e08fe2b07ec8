// layerflow_eddy4 against layerflow on the same whole cases: every result
// array of every output (the float64 values as stored), the plot files
// byte for byte, the restart files byte for byte but for the run-state
// record of layerflow_eddy4's own, and the print files line for line; runs
// split by a restart file and runs with every optional output against the
// run in one piece, on the cases every program shares and with each
// eddy-viscosity method; the pressure option of both programs in a closed
// basin and the cases it refuses; and the program's stop request and empty
// run (its progress lines are in the table of the driver's run tests).
#include "layerflow/testsupport/ModelCase.h"
#include "layerflow/testsupport/RunFilesCase.h"
#include "layerflow/testsupport/RestartDamage.h"
#include "layerflow/testsupport/SedimentRun.h"
#include "layerflow/testsupport/SplitRunCase.h"

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/Fixtures.h"

#include <solver/Cp932.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace lftest;

const std::string kHookDriver = KELPA_BINARY_DIR "/bin/layerflow_eddy4_hook_driver";

// Print, plot and restart output into files of the stem `stem`.
Build runFiles(const std::string& stem)
{
    return [stem](CalcFile& f) {
        integer(f, "ICON_01", 0);
        f.writeString(Scope::top(), "PRINT_FILE", stem + ".prt");
        real(f, "PS_TIME", 0.0);
        real(f, "PDL_TIME", 200.0);
        integer(f, "ICON_05", 1);
        f.writeString(Scope::top(), "PLOT_FILE", stem + ".plt");
        real(f, "FS_TIME", 50.0);
        real(f, "DL_TIME", 100.0);
        integer(f, "ICON_04", 1);
        f.writeString(Scope::top(), "OR_FILE", stem + ".rst");
    };
}

// Open boundary group g of `nodes`, of the kind `type` ("IPON_IN"), with
// its density condition: per layer (kind 1) or dilution (kind 2, `rate`).
void openGroup(CalcFile& f, int g, const std::vector<int>& nodes, int type, double rate = 0.0)
{
    const Scope s = Scope::bc("IPON_PARM", g);
    f.writeBcNodes("IPON_PARM", g, nodes);
    f.writeInteger(s, "IPON_IN", type);
    if (rate > 0.0) {
        f.writeInteger(s, "IBCON_06", 2);
        f.writeReal(s, "DEN_RATE", rate);
    } else {
        f.writeInteger(s, "IBCON_06", 1);
        f.writeFunctional(s, "TMP_SAL_SET",
                          {{"LAY_NM41", {1, 2, 3}}, {"TMP_BND", {21.0, 19.0, 17.0}}, {"SAL_BND", {8.0, 11.0, 15.0}}});
    }
}

// Inflow points on (ICON_10 = 1) and the first point's conditions: the
// discharge q at 0 and 1000 s, the temperature and chlorinity of its
// water. Returns the point's scope.
Scope inflowPoint(CalcFile& f, const std::vector<double>& q, double temperature, double chlorinity)
{
    integer(f, "ICON_10", 1);
    const Scope p = Scope::complex("IN_OUT_FLOW_CB", 1);
    f.writeInteger(p, "ICB_PRT", 2);
    f.writeFunctional(p, "ETCBQQ_00", {{"ETSUT_01", {0.0, 1000.0}}, {"ETSUQ_01", q}});
    f.writeReal(p, "ETSCT_02", temperature);
    f.writeReal(p, "ETSCC_02", chlorinity);
    return p;
}

// The rich case: a basin of 400 m by 100 m (21 x 6 nodes 20 m apart) whose
// bed rises from -2.95 m at its west end to 1.05 m, dry above the level 0
// at x = 295 m; three layers with interfaces that follow the surface
// (LAY_FRX = 2), so that wetting, drying and re-layering run as the level
// rises. Open groups: a tide and a level series (0 to 0.5 m) along the
// west end, a discharge through the
// south side and an H-Q group on the north side; the density model with
// both density-boundary kinds, a wind series and a heat series; an inflow
// point with temperature, chlorinity and a COD load; the single-substance
// model with boundaries of concentration, load and dilution. 600 one-second
// steps (six re-layering passes), results every 100 s.
FlowCase richCase()
{
    FlowCase c;
    const int nx = 21, ny = 6;
    c.mesh = gridMesh(nx, ny, 20.0, 20.0);
    for (int i = 0; i < c.mesh.nnode(); ++i) {
        c.bed.push_back(-2.95 + 0.01 * c.mesh.x[std::size_t(i)]);
        c.depth.push_back(std::max(0.0, -c.bed.back()));
    }
    c.layerDepths = {1.0, 1.0};
    c.layFrx = 2;
    c.dt = 1.0;
    c.end = 600.0;
    c.firstOutput = 100.0;
    c.outputInterval = 100.0;
    c.extra = [nx](CalcFile& f) {
        const std::vector<double> layers = {1, 2, 3};
        f.writeFunctional(Scope::top(), "LAY_MNG", {{"LAY_NM4", {1, 2}}, {"FRIC_MNG", {0.01, 0.01}}});
        // Open boundaries.
        openGroup(f, 1, {2 * nx + 1, nx + 1, 1}, 1);
        writeOneTide(f, Scope::bc("IPON_PARM", 1), 0.5, 0.2);
        openGroup(f, 2, {5 * nx + 1, 4 * nx + 1, 3 * nx + 1}, 2, 0.8);
        f.writeFunctional(Scope::bc("IPON_PARM", 2), "HYDOR_ELV_OUT",
                          {{"TIME_EL_OUT", {0.0, 300.0, 1000.0}}, {"ELV_OUT", {0.0, 0.15, 0.5}}});
        openGroup(f, 3, {6, 5, 4}, 3);
        f.writeFunctional(Scope::bc("IPON_PARM", 3), "HYDOR_Q",
                          {{"HYDRO_TIME", {0.0, 1000.0}}, {"HYDRO_QQ", {2.0, 4.0}}});
        openGroup(f, 4, {5 * nx + 4, 5 * nx + 5, 5 * nx + 6}, 4, 0.9);
        f.writeReal(Scope::bc("IPON_PARM", 4), "H_Q_PARM_A", 200.0);
        f.writeReal(Scope::bc("IPON_PARM", 4), "H_Q_PARM_B", 0.05);
        // Density model with a wind series and a heat series.
        integer(f, "ICON_06", 1);
        integer(f, "ICON_14", 2);
        integer(f, "T_WIND_NUMBER", 3);
        f.writeFunctional(Scope::top(), "TIME_WIND",
                          {{"LAY_NM02", {0, 300, 700}}, {"TIME_WIND_MAG", {2, 6, 3}}, {"TIME_WIND_DIR", {0, 90, 200}}});
        integer(f, "QS_PARA", 1);
        integer(f, "T_Q_SURF_NUMBER", 3);
        f.writeFunctional(Scope::top(), "TIME_Q_SURF",
                          {{"LAY_NM03", {0, 400, 700}},
                           {"TIME_QQS", {500, 800, 300}},
                           {"TIME_QCL", {50, 60, 40}},
                           {"TIME_QTMP", {20, 23, 21}},
                           {"TIME_QSDP", {70, 60, 80}}});
        integer(f, "DEN_INT_P", 0);
        f.writeFunctional(Scope::top(), "LAY_TTT",
                          {{"LAY_NM11", layers}, {"TTT_INT", {20.0, 18.0, 16.0}}, {"SAL_INT", {10.0, 12.0, 14.0}}});
        integer(f, "IDH_PARA", 0);
        integer(f, "IDV_PARA", 1);
        real(f, "DEN_RAT_V", 0.01);
        f.writeFunctional(Scope::top(), "IDH_DEN_H", {{"LAY_DEN_H", layers}, {"DEN_CO_DH", {0.2, 0.1, 0.1}}});
        // Single-substance model: concentration, dilution, load and
        // concentration boundaries.
        integer(f, "ICON_07", 1);
        integer(f, "IDHP_PARA", 0);
        integer(f, "IDVP_PARA", 1);
        real(f, "DIFF_RAT_V", 0.001);
        f.writeFunctional(Scope::top(), "DIFF_CO_H", {{"LAY_DIF_H", layers}, {"DIF_CNTCO_H", {0.1, 0.1, 0.1}}});
        f.writeFunctional(Scope::top(), "COD_INT1_FIX", {{"LAY_FIX11", layers}, {"COD1_FIX", {2.0, 2.5, 3.0}}});
        f.writeFunctional(Scope::top(), "DIF_IPC1_FIX",
                          {{"LAY_FIX12", layers},
                           {"DCY1_FIX", {0.2, 0.1, 0.1}},
                           {"PRC1_FIX", {0.0, 0.0, 0.0}},
                           {"WSC1_FIX", {0.0, 0.0, 0.0}}});
        for (int g : {1, 4}) {
            f.writeInteger(Scope::bc("IPON_PARM", g), "IBCON_07", 1);
            f.writeFunctional(Scope::bc("IPON_PARM", g), "IPON_COD_C1",
                              {{"LAY_NM42", layers}, {"COD_C1_BND", {1.0 + g, 1.5, 2.0}}});
        }
        f.writeInteger(Scope::bc("IPON_PARM", 2), "IBCON_07", 7);
        f.writeReal(Scope::bc("IPON_PARM", 2), "IPON_RATE", 0.8);
        f.writeInteger(Scope::bc("IPON_PARM", 3), "IBCON_07", 2);
        f.writeFunctional(Scope::bc("IPON_PARM", 3), "IPON_COD_N1",
                          {{"IPON_COD_T1", {0.0, 1000.0}}, {"COD_N1_BND", {5.0, 10.0}}});
        // An inflow point on the south wall with temperature, chlorinity
        // and a COD load.
        const Scope p = inflowPoint(f, {0.5, 1.0}, 25.0, 1.0);
        f.writeInteger(p, "INCOD_PRT", 1);
        f.writeFunctional(p, "COD_CB_IN1", {{"CODIN_T1", {0.0, 1000.0}}, {"CODIN_1", {8.0, 8.0}}});
        std::vector<int> point(static_cast<std::size_t>(nx * ny), 0);
        point[9] = 1;
        f.writeGridAttribute("IN_OUT_FLOW_CB", Location::Node, point);
    };
    return c;
}

// A print file with its clock times masked.
std::string printText(const std::string& file)
{
    return std::regex_replace(readText(file), std::regex("\\d\\d:\\d\\d:\\d\\d"), "HH:MM:SS");
}

// Layerflow's print file without the bed-evolution line of its echo (one
// of three, by the sediment switches), which layerflow_eddy4 does not
// write; empty when it has none.
std::string withoutBedEvolutionLine(std::string print)
{
    for (const char* text : {"河床変動は行わない ", "掃流砂のみの河床変動を行う ", "掃流砂と浮遊砂の河床変動を行う "}) {
        const std::string line = "\n" + std::string(15, ' ') + solver::toCp932(text) + "\n";
        const std::size_t at = print.find(line);
        if (at != std::string::npos) return print.erase(at, line.size());
    }
    return {};
}

class SameAsLayerflow : public FlowRunTest {
protected:
    // Runs `exe` with `args` (the calculation file last) on the case; its
    // run files take the stem `stem`.
    std::string runCase(const std::string& exe, const std::vector<std::string>& args, const FlowCase& c,
                        const std::string& stem)
    {
        const std::string file =
            makeCase([&](CalcFile& f) { writeFlowCase(f, with(c, runFiles(stem))); }, stem + ".cgn");
        std::vector<std::string> all = args;
        all.push_back(file);
        const RunResult r = run(exe, all, dir_.string());
        EXPECT_EQ(r.status, 0) << stem << "\n" << r.output.substr(0, 4000);
        return file;
    }

    // The run files of layerflow_eddy4 (`mine`) and of layerflow
    // (`theirs`) on the same case agree (the print files where `print`).
    void expectSameRunFiles(const std::string& mine, const std::string& theirs, bool print = true)
    {
        expectSameOutputs(allOutputs(path(mine + ".cgn")), allOutputs(path(theirs + ".cgn")));
        const std::string plot = readText(dir_ / (theirs + ".plt"));
        EXPECT_GT(plot.size(), 10000u);
        EXPECT_TRUE(plot == readText(dir_ / (mine + ".plt"))) << "plot files differ";
        // Without the tie and the seal of the run state (the tie names the
        // program's own arrays), the restart file of layerflow_eddy4 is
        // layerflow's with one more run-state record: the triangle of each
        // list position of its viscosities (VISC_LIST_ELEM, 4 bytes a
        // triangle).
        const std::string restart = unsealed(readText(dir_ / (theirs + ".rst")));
        const std::string own = unsealed(readText(dir_ / (mine + ".rst")));
        EXPECT_GT(restart.size(), 10000u);
        ASSERT_GT(own.size(), restart.size() + 8 + 32) << "restart files differ";
        EXPECT_TRUE(own.compare(0, restart.size(), restart) == 0) << "restart files differ";
        std::int32_t length = 0;
        std::memcpy(&length, &own[restart.size()], 4);
        EXPECT_EQ(own.size(), restart.size() + 8 + std::size_t(length));
        EXPECT_EQ(own.substr(restart.size() + 4, 32), "VISC_LIST_ELEM" + std::string(18, ' '));
        if (!print) return;
        const std::string base = withoutBedEvolutionLine(printText(path(theirs + ".prt")));
        ASSERT_FALSE(base.empty());
        const std::string eddy4 = printText(path(mine + ".prt"));
        EXPECT_GT(eddy4.size(), 10000u);
        EXPECT_TRUE(eddy4 == base) << "print files differ";
    }
};

// The rich case with the zero-equation method in both programs, with the
// direct input (5 in layerflow_eddy4, 3 in layerflow), and with k-epsilon
// at twice layerflow's Parameter A in layerflow_eddy4 (its length scales
// are half layerflow's; the echoes of the print files show the two values
// of A).
TEST_F(SameAsLayerflow, TheRichCaseGivesTheSameFilesWhereTheMethodsAgree)
{
    const struct {
        int mine;
        double aMine;
        int theirs;
        double aTheirs;
    } methods[] = {{2, 0.5, 2, 0.5}, {5, 0.5, 3, 0.5}, {1, 2.0, 1, 1.0}};
    for (const auto& [mine, aMine, theirs, aTheirs] : methods) {
        SCOPED_TRACE(std::to_string(mine) + " against " + std::to_string(theirs));
        const std::string tag = std::to_string(mine) + "-" + std::to_string(theirs);
        runCase(kEddy4, {}, with(richCase(), eddyMethod(mine, aMine)), "eddy4-" + tag);
        runCase(kLayerflow, {}, with(richCase(), eddyMethod(theirs, aTheirs)), "base-" + tag);
        expectSameRunFiles("eddy4-" + tag, "base-" + tag, aMine == aTheirs);
        // The flow moves, the level wets part of the beach and leaves the
        // rest dry, nothing is out of range.
        const Outputs out = allOutputs(path("eddy4-" + tag + ".cgn"));
        auto dry = [&out](double t) {
            const std::vector<double>& depth = out.at({t, "Depth (m)"});
            return std::count(depth.begin(), depth.end(), 0.0);
        };
        EXPECT_LT(dry(600.0), dry(100.0)); // the rising level wets part of the beach
        EXPECT_GT(dry(600.0), 10);
        double fastest = 0.0;
        for (double u : out.at({600.0, "Velocity(1st_lay) (m_s)_X"})) fastest = std::max(fastest, std::fabs(u));
        EXPECT_GT(fastest, 1e-3);
        for (const auto& [key, values] : out)
            for (double v : values) ASSERT_TRUE(std::isfinite(v)) << key.first << " " << key.second;
    }
}

// The same with the sediment model, bed and suspended load, switched on by
// the driver's test hook in both programs.
TEST_F(SameAsLayerflow, TheSedimentModelOfTheTestHookGivesTheSameFiles)
{
    const FlowCase c = with(with(richCase(), eddyMethod(2, 0.5)), sedimentBed(126, -3.5, {0.1, 0.5, 2.0}));
    runCase(kHookDriver, {"sediment-eddy4"}, c, "eddy4");
    runCase(kHookDriver, {"sediment-base"}, c, "base");
    expectSameRunFiles("eddy4", "base");
    // The bed moves, and the sediment arrays are among those compared.
    const Outputs out = allOutputs(path("eddy4.cgn"));
    const std::vector<double>& change = out.at({600.0, "Elevation change (m)"});
    EXPECT_GT(*std::max_element(change.begin(), change.end()) - *std::min_element(change.begin(), change.end()), 1e-4);
    EXPECT_EQ(out.count({600.0, "Suspended load(3rd_lay *e+06)"}), 1u);
}

// The rich case in layerflow_eddy4 with the Smagorinsky method (A = 0.1),
// its density boundaries of kind 2 diluting: 200 steps in one run against
// 100 steps with restart output and 100 more from that file (START_TIME =
// 100). The dilution weights are converted at every start, so the second
// piece's boundaries mix as the run in one piece does.
TEST_F(SameAsLayerflow, ARunSplitByARestartFileContinuesExactly)
{
    FlowCase c = with(richCase(), eddyMethod(4, 0.1));
    c.end = 200.0;
    runCase(kEddy4, {}, c, "whole");
    FlowCase first = c;
    first.end = 100.0;
    runCase(kEddy4, {}, first, "first");
    FlowCase second = with(c, [this](CalcFile& f) {
        integer(f, "ICON_03", 1);
        f.writeString(Scope::top(), "IR_FILE", path("first.rst"));
    });
    second.start = 100.0;
    runCase(kEddy4, {}, second, "second");
    const Outputs whole = allOutputs(path("whole.cgn")), split = allOutputs(path("second.cgn"));
    Outputs last, lastSplit;
    for (const auto& [key, values] : whole)
        if (key.first == 200.0) last[key] = values;
    for (const auto& [key, values] : split)
        if (key.first == 200.0) lastSplit[key] = values;
    EXPECT_EQ(last.size(), 24u);
    expectSameOutputs(lastSplit, last);
}

// The cases every program shares, then each eddy-viscosity method on the
// two-layer tidal beach: k-epsilon, zero-equation, mixing length and
// Smagorinsky with Parameter A 0.5 and 0 (the viscosities the last two
// carry from step to step), and the direct input; and the pressure option.
using Eddy4SplitRuns = OnProgram<SplitRunTest, kEddy4>;

TEST_P(Eddy4SplitRuns, ContinueExactlyWhateverTheyWrite)
{
    // The methods over two passes, split after the first.
    const bool method = GetParam().name.find("Viscosity") != std::string::npos;
    expectExactRuns(GetParam().flow, method ? 100 : 200, method ? 200 : 300);
}

std::vector<SplitCase> eddy4SplitCases()
{
    std::vector<SplitCase> cases = sharedSplitCases();
    const char* methods[] = {"KEpsilon", "ZeroEquation", "MixingLength", "Smagorinsky"};
    for (int method = 1; method <= 4; ++method) {
        for (const double a : {0.5, 0.0}) {
            const std::string name = std::string(methods[method - 1]) + "Viscosity" + (a == 0.0 ? "WithoutA" : "");
            cases.push_back({name, with(tidalBeach(2), eddyMethod(method, a))});
        }
    }
    cases.push_back({"DirectInputViscosity", with(tidalBeach(2), eddyMethod(5, 0.5))});
    cases.push_back(pressureSplitCase());
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, Eddy4SplitRuns, ::testing::ValuesIn(eddy4SplitCases()), splitCaseName);

// The program as layerflow: the closed basin of the driver's run tests in
// two layers with the Smagorinsky method.
class Eddy4Program : public FlowRunTest {
protected:
    std::string basinCase(double end, double outputInterval)
    {
        FlowCase c = unevenBasin();
        c.end = end;
        c.outputInterval = outputInterval;
        return makeCase([&](CalcFile& f) { writeFlowCase(f, with(c, eddyMethod(4, 0.1))); });
    }
};

TEST_F(Eddy4Program, TheStopRequestEndsTheRunWithItsResults)
{
    // The driver puts the "cancel" file beside the case in step 10; results
    // every two steps: steps 2 .. 10 are written, step 11 stops.
    const std::string file = basinCase(100.0, 2.0);
    const RunResult r = run(kHookDriver, {"cancel", file}, dir_.string());
    EXPECT_EQ(expectStoppedByTheHost(r, file).values.size(), kTwoLayerFlow.size());
}

TEST_F(Eddy4Program, NoStepsRunTheStartUpOnly) { expectStartUpOnly(kEddy4, with(unevenBasin(), eddyMethod(4, 0.1))); }

// ---- The pressure option (PRSS_FRX = 1) of both programs ----

class PressureOption : public CaseTest {
protected:
    RunResult runCase(const std::string& exe, const std::vector<std::string>& args, const FlowCase& c)
    {
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        std::vector<std::string> all = args;
        all.push_back(file);
        return run(exe, all, dir_.string());
    }
};

// One and two layers in each program: the basin's first mode (the level
// projected on cos(pi x / L)) rings at the period 2 L / sqrt(g h) of the
// long wave within 1 %, its amplitude never grows from one period to the
// next, and the pressure of the option stays below a quarter of the
// hydrostatic pressure of the wave. (Before the pressure of the option
// carried the level force, the basin diverged within 20 s.)
class SeicheBasin : public PressureOption, public ::testing::WithParamInterface<std::string> {};

TEST_P(SeicheBasin, RingsAtItsPeriodWithThePressureOption)
{
    const double period = 2.0 * kBasinLength / std::sqrt(9.8 * kBasinDepth);
    const std::string program = GetParam();
    for (const int layers : {1, 2}) {
        SCOPED_TRACE(program + " with " + std::to_string(layers) + " layers");
        const FlowCase c = seicheBasin(layers);
        const RunResult r = runCase(kHookDriver, {"pressure-" + program}, c);
        ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
        std::vector<double> times, amplitude;
        for (const auto& [key, level] : allOutputs(path())) {
            if (key.second != "Water surface elevation (m)") continue;
            double num = 0.0, den = 0.0;
            for (std::size_t n = 0; n < level.size(); ++n) {
                const double mode = std::cos(M_PI * c.mesh.x[n] / kBasinLength);
                num += level[n] * mode;
                den += mode * mode;
            }
            times.push_back(key.first);
            amplitude.push_back(num / den);
        }
        ASSERT_EQ(times.size(), 1125u); // from 2 s on
        std::vector<double> up;         // the times the mode turns from falling below 0 to rising above
        for (std::size_t i = 1; i < times.size(); ++i)
            if (amplitude[i - 1] < 0.0 && amplitude[i] >= 0.0)
                up.push_back(times[i - 1] -
                             (times[i] - times[i - 1]) * amplitude[i - 1] / (amplitude[i] - amplitude[i - 1]));
        ASSERT_GE(up.size(), 11u);
        EXPECT_NEAR((up.back() - up.front()) / double(up.size() - 1), period, 0.01 * period);
        double last = kSeicheAmplitude * 1.001;
        for (std::size_t p = 0; p + 1 < up.size(); ++p) {
            double peak = 0.0;
            for (std::size_t i = 0; i < times.size(); ++i)
                if (times[i] >= up[p] && times[i] < up[p + 1]) peak = std::max(peak, std::fabs(amplitude[i]));
            EXPECT_LE(peak, last) << "period " << p + 1;
            EXPECT_GT(peak, 0.9 * kSeicheAmplitude) << "period " << p + 1;
            last = peak;
        }
        double pressure = -1.0;
        std::ifstream(dir_ / "pressure.txt") >> pressure;
        EXPECT_GT(pressure, 0.0);
        EXPECT_LT(pressure, 0.25 * 1000.0 * 9.8 * kSeicheAmplitude);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SeicheBasin, ::testing::Values(std::string("base"), std::string("eddy4")),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

// The cases the pressure option refuses at start-up, in both programs:
// open boundary groups (the uniform channel of the run tests with its
// discharge and level groups, a channel held at one level at both ends)
// and inflow points. Its one explicit correction per step does not carry
// flowing water: the uniform channel diverged after 53 s (layerflow) and
// 82 s (layerflow_eddy4), the channel between two levels 0.2 m apart after
// 356 s and 570 s. The closed basin runs.
TEST_F(PressureOption, OpenBoundariesAndInflowPointsAreRefusedAtStartUp)
{
    const auto density = [](CalcFile& f, int groups) {
        writeDensity(f, {{12.0}, {10.0}});
        for (int g = 1; g <= groups; ++g) {
            f.writeInteger(Scope::bc("IPON_PARM", g), "IBCON_06", 1);
            f.writeFunctional(Scope::bc("IPON_PARM", g), "TMP_SAL_SET",
                              {{"LAY_NM41", {1}}, {"TMP_BND", {12.0}}, {"SAL_BND", {10.0}}});
        }
        integer(f, "PRSS_FRX", 1);
    };
    FlowCase channel = uniformChannel(0.0);
    channel.extra = [first = channel.extra, density](CalcFile& f) {
        first(f);
        density(f, 2);
    };
    FlowCase levels = channel;
    levels.extra = [density, nx = 41, ny = 6](CalcFile& f) {
        for (int g : {1, 2}) {
            std::vector<int> nodes;
            for (int j = 0; j < ny; ++j) nodes.push_back(j * nx + (g == 1 ? 1 : nx));
            f.writeBcNodes("IPON_PARM", g, nodes);
            f.writeInteger(Scope::bc("IPON_PARM", g), "IPON_IN", 2);
            f.writeFunctional(Scope::bc("IPON_PARM", g), "HYDOR_ELV_OUT",
                              {{"TIME_EL_OUT", {0.0, 4000.0}}, {"ELV_OUT", {1.5, 1.5}}});
        }
        density(f, 2);
    };
    FlowCase inflow = seicheBasin(1);
    inflow.extra = [first = inflow.extra](CalcFile& f) {
        first(f);
        inflowPoint(f, {0.5, 0.5}, 12.0, 10.0);
        std::vector<int> point(41 * 5, 0);
        point[20] = 1; // the middle of the south wall
        f.writeGridAttribute("IN_OUT_FLOW_CB", Location::Node, point);
    };
    FlowCase basin = seicheBasin(1);
    basin.end = 10.0;
    basin.outputInterval = 10.0;
    const struct {
        const char* name;
        FlowCase c;
        const char* refusal; // empty: the run goes through
    } cases[] = {
        {"uniform channel", channel, "   2 open boundary groups and inflow points off."},
        {"channel between two levels", levels, "   2 open boundary groups and inflow points off."},
        {"basin with an inflow point", inflow, "   0 open boundary groups and inflow points on."},
        {"closed basin", basin, ""},
    };
    for (const std::string& exe : {kLayerflow, kEddy4}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(exe + ": " + k.name);
            const RunResult r = runCase(exe, {}, k.c);
            if (*k.refusal == '\0') {
                EXPECT_EQ(r.status, 0) << r.output.substr(0, 4000);
                continue;
            }
            EXPECT_EQ(r.status, 2);
            const std::string message =
                " Key \"PRSS_FRX\": the pressure option (1) runs closed basins only;\n this case has" +
                std::string(k.refusal) + "\n";
            EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find("TIME STEP"), std::string::npos) << r.output;
        }
    }
}

} // namespace
