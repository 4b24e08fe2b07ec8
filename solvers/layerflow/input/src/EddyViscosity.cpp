// Eddy-viscosity coefficients: per layer for the whole mesh, or per zone.
#include "layerflow/input/HydraulicConditions.h"

#include "ReaderUtil.h"
#include "layerflow/core/Conditions.h"
#include "layerflow/mesh/Threads.h"

#include <solver/Pages.h>

namespace layerflow::hydraulic {

namespace {

// Both tables get the same value, so the horizontal and the other coefficient of a layer start out
// equal. Each iteration writes only the row of its own element e, which is what lets the loop run
// in parallel.
void fillLayer(const Dimensions& d, ModelArrays& a, std::int32_t k, double v)
{
    parallelFor(1, d.NELEM + 1, [&](std::int32_t e) {
        a.EDY_PAR_H(e, k) = v;
        a.EDY_PAR_A(e, k) = v;
    });
}

// Large pages for the parameter tables, which every layer fills in full.
void preferLargeLayerPages(const Dimensions& d, ModelArrays& a)
{
    for (auto* t : {&a.EDY_PAR_H, &a.EDY_PAR_A}) solver::preferLargePages(*t, d.NELEM, 0, d.NLAYER);
}

} // namespace

// With option 1 the function returns before touching the tables, and the caller uses the returned
// option to run readEddyZones later. Any other option makes this function fill every layer itself,
// one value per layer across all elements.
void readEddyLayers(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc,
                    std::int32_t& option, EddyMethods numbering)
{
    CalcAccess calc(fid, ier);
    option = 0;
    calc.integer("EDDY_PAR", option);
    if (option == 1) return;
    const EddyTable table = eddyTable(gc.eddyMethod(), numbering);
    preferLargeLayerPages(d, a);
    // Without a table for the chosen method there is nothing to read, so the coefficients become a
    // neutral 1.0 and are still defined for every layer.
    if (table == EddyTable::None) {
        for (std::int32_t k = 1; k <= d.NLAYER; ++k) fillLayer(d, a, k, 1.0);
        return;
    }
    // This one flag picks the keys, the columns and the wording of the error message, so the three
    // stay in step.
    const bool paramA = table == EddyTable::ParameterA;
    auto message = [paramA](std::int32_t k) {
        return std::vector<std::string>{" 第" + iw(k, 3) + (paramA ? " 層のParameter A が" : " 層の渦動粘性係数が") +
                                        "正しく設定されていません"};
    };
    solver::FArray<double, 1> N, A;
    readLayerTable(calc, paramA ? "EDY_PAR_H" : "EDY_CO_H", paramA ? "LAY_PA" : "LAY_CH",
                   paramA ? "EDY_PAR_A" : "EDY_CO_DI", d.NLAYER, N, A, message);
    for (std::int32_t k = 1; k <= d.NLAYER; ++k) {
        const std::int32_t n = rowNumber(N(k));
        // The number column is only checked for the range 1 to NLAYER. The value goes to the layer
        // given by the row position k.
        if (n < 1 || n > d.NLAYER) stopWith(message(k));
        fillLayer(d, a, k, A(k));
    }
}

// Works in two passes: the groups are parsed into v(g, k) and P(g), then each element copies the
// row of its zone. The kind of a group is compared with the chosen method only in the second pass,
// so a mismatched group that no element uses does not stop the run.
void readEddyZones(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc,
                   EddyMethods numbering)
{
    CalcAccess calc(fid, ier);
    std::int32_t n = 0;
    calc.complexCount("EDY_CO", n);
    // Group 1 carries no coefficients, so a count of 1 means that no usable group was defined.
    if (n <= 1) stopWith({"渦動粘性係数（オブジェクトブラウザー：地理情報が設定されていません"});
    const std::int32_t nl = std::max(d.NLAYER, 0);
    solver::FArray<double, 2> v(n, nl);
    solver::FArray<std::int32_t, 1> P(n);
    const std::string head = "「オブジェクトブラウザー：地理情報」の渦動粘性係数";
    for (std::int32_t g = 1; g <= n; ++g) {
        calc.complexInteger("EDY_CO", g, "EDY_CO_PARA", P(g));
        if (g == 1) continue;
        const std::string G = "第" + iw(g, 3) + " グループの";
        const std::int32_t p = P(g);
        if (p != 1 && p != 2) stopWith({head, G + "渦動粘性係数が、" + "設定されていません"});
        const bool paramA = p == 1;
        const char* table = paramA ? "EDY_CO_PAA" : "EDY_CO_DIN";
        const std::string what = paramA ? " Parameter A " : "直接設定の渦動粘性係数";
        std::int32_t m = 0;
        calc.complexFunctionalSize("EDY_CO", g, table, m);
        // The table may be longer than the layer count, but not longer than kLayerTableRows, the
        // size of the buffers N and A that receive the columns. With 3 layers, a table of 2 rows
        // stops the run and one of 5 rows is accepted with its last 2 rows unused.
        if (m < d.NLAYER || m > kLayerTableRows) {
            stopWith(
                {head, G + (paramA ? " Parameter A が" : "直接設定の渦動粘性係数が") + "正しく設定されていません"});
        }
        solver::FArray<double, 1> N(kLayerTableRows), A(kLayerTableRows);
        calc.complexFunctional("EDY_CO", g, table, paramA ? "LAY_CPA1" : "LAY_CDIN1", N.data(), kLayerTableRows);
        calc.complexFunctional("EDY_CO", g, table, paramA ? "EDY_CO_CPA1" : "EDY_CO_DIN1", A.data(), kLayerTableRows);
        for (std::int32_t k = 1; k <= d.NLAYER; ++k) {
            const std::int32_t num = rowNumber(N(k));
            if (num < 1 || num > d.NLAYER) {
                stopWith({head, G + (paramA ? " Parameter A の、" : "直接設定の渦動粘性係数の") + "第" + iw(k, 3) +
                                    " 層が正しく設定されていません"});
            }
            v(g, k) = A(k);
        }
    }
    const solver::FArray<std::int32_t, 1> zone = cellZones(calc, "EDY_CO", d.NELEM, n);
    // When the method has no table, neither check in the loop below applies, and groups of either
    // kind are accepted.
    const EddyTable table = eddyTable(gc.eddyMethod(), numbering);
    for (std::int32_t e = 1; e <= d.NELEM; ++e) {
        const std::int32_t g = zone(e);
        // The message names the first two methods whatever Parameter-A method is chosen.
        if (table == EddyTable::ParameterA && P(g) != 1) {
            stopWith({"計算条件で渦動粘性係数は「簡易型κ−εモデル」あるいは「ゼロ方程式モデル」が選択されています。",
                      "「オブジェクトブラウザー：地理情報」では渦動粘性係数（係数Ａ）を選択してください"});
        }
        if (table == EddyTable::Direct && P(g) != 2) {
            stopWith({"計算条件で渦動粘性係数は直接設定が選択されています。",
                      "「オブジェクトブラウザー：地理情報」でも直接設定を選択してください"});
        }
        for (std::int32_t k = 1; k <= d.NLAYER; ++k) {
            double c = v(g, k);
            // A stored zero is replaced by 1.0, so a blank or zero entry never reaches the tables
            // as 0.
            if (c == 0.0) c = 1.0;
            a.EDY_PAR_H(e, k) = c;
            a.EDY_PAR_A(e, k) = c;
        }
    }
}

} // namespace layerflow::hydraulic
