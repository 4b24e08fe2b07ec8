// The echo of layerflow_eddy4 (five eddy-viscosity methods, no
// bed-evolution line) on the rich case of the echo tests: byte for byte
// against gfortran programs writing the same records, its method lines
// against the layouts written out here, and against layerflow's echo.
#include "ListingFixture.h"
#include "RichEchoCase.h"

#include "layerflow/output/Echo.h"

#include <string>

namespace {

using namespace layerflow;
using lftest::ListingRun;
using lftest::Listings;
using lftest::OutputModel;

std::string cp(const std::string& utf8) { return solver::toCp932(utf8); }

// The method line of each ICON(9) as its layout writes it: a new line,
// 15 blanks and the texts, DQ a double quote.
std::string methodLine(int method)
{
    const std::string dq = "\"";
    const std::string head = std::string(15, ' ');
    switch (method) {
    case 1: return head + "渦動粘性係数を　" + dq + " κ－εモデル（禰津・中川簡易モデル） " + dq + " " + "にて設定";
    case 2: return head + "渦動粘性係数を　" + dq + "　０－方程式 " + dq + " " + "にて設定";
    case 3: return head + "渦動粘性係数を　" + dq + " 混合距離にて設定 " + dq + " ";
    case 4: return head + "渦動粘性係数を" + " " + dq + " Smagorinsky モデルにて設定 " + dq + " ";
    case 5: return head + "渦動粘性係数を　" + dq + " 直接入力する " + dq + " ";
    default: return "";
    }
}

TEST_F(Listings, EchoWithFiveEddyViscosityMethods)
{
    GlobalConditions& gc = conditions();
    OutputModel rich(11, lftest::richCounts);
    lftest::fillRichCase(rich, gc);
    auto echo = [&](const std::string& name, int method, EddyMethods methods) {
        gc.icon(9) = method;
        EchoOptions o;
        o.methods = methods;
        return capture(name, [&] { ECHO_RUN_CONDITIONS(rich.d, *rich.m, gc, o); });
    };

    std::vector<ListingRun> runs;
    const std::string density = "\n" + std::string(15, ' ') + cp("密度流計算を行う") + "\n";
    const std::string vegetation = std::string(15, ' ') + cp("植生等による抵抗を「樹木密度」として考慮する");
    for (int method = 0; method <= 6; ++method) {
        SCOPED_TRACE(method);
        runs.push_back(echo("eddy4_" + std::to_string(method), method, EddyMethods::Five));
        const std::string& e = runs.back().bytes;
        // The density line, the method line (none outside 1 .. 5), then the
        // vegetation line: no bed-evolution line between them.
        const std::string line = methodLine(method);
        const std::string expected = density + (line.empty() ? "" : "\n" + cp(line) + "\n") + "\n" + vegetation;
        EXPECT_NE(e.find(expected), std::string::npos);
        EXPECT_EQ(e.find(cp("河床変動")), std::string::npos);
    }
    expectFortranAgrees(runs);
    expectIconvClean(runs);

    // Against layerflow's echo: the same bytes once its bed-evolution line
    // is taken out, for the zero-equation method and for direct input (5
    // here, 3 there).
    const std::string bed = "\n" + std::string(15, ' ') + cp("河床変動は行わない ") + "\n";
    const std::pair<int, int> pairs[] = {{2, 2}, {5, 3}};
    for (const auto& [mine, theirs] : pairs) {
        std::string base = echo("base_" + std::to_string(theirs), theirs, EddyMethods::Three).bytes;
        const std::size_t at = base.find(bed);
        ASSERT_NE(at, std::string::npos);
        base.erase(at, bed.size());
        EXPECT_EQ(echo("eddy4_again_" + std::to_string(mine), mine, EddyMethods::Five).bytes, base) << mine;
    }
}

} // namespace
