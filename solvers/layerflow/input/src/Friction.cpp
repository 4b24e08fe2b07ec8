// Bottom roughness, interface friction and vegetation.
#include "layerflow/input/HydraulicConditions.h"

#include "ReaderUtil.h"
#include "layerflow/core/Conditions.h"
#include "layerflow/mesh/Threads.h"

#include <solver/Pages.h>
#include <solver/FloatingPoint.h>
#include <solver/Stop.h>

namespace layerflow::hydraulic {

namespace {

const std::string kBrowser = "「オブジェクトブラウザー：地理情報」の";

} // namespace

// Fills ELEM_MANNING with one value for the whole mesh. The same array holds either a Manning
// value or a friction coefficient, depending on the mode in gc. In any other mode the array is
// left untouched here.
void readUniformRoughness(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc)
{
    CalcAccess calc(fid, ier);
    double value = 0.0;
    if (gc.uniformManning()) {
        calc.real("ROUGH_CONST_MN", value);
        // An input of exactly 0 selects the default. The default starts from a float literal, and
        // the nearest float to 0.03 is about 0.0299999993, so a double literal in its place could
        // change results in the last digits.
        if (value == 0.0) value = solver::single(0.03f);
    } else if (gc.uniformFrictionCoefficient()) {
        calc.real("ROUGH_CONST_CO", value);
        if (value == 0.0) value = solver::single(0.003f);
    } else {
        return;
    }
    for (std::int32_t e = 1; e <= d.NELEM; ++e) a.ELEM_MANNING(e) = value;
}

// Reads one value per interface between layers and spreads it over all elements. There is one
// interface fewer than layers, so 4 layers need 3 rows, and a single layer needs none.
void readInterfaceLayers(const Dimensions& d, ModelArrays& a, int fid, int& ier, GlobalConditions& gc)
{
    CalcAccess calc(fid, ier);
    // The mode is stored in gc before the gc queries below are made, and it stays there for later
    // stages.
    calc.integer("LAY_FRC_PARA", gc.LAY_FRC_PARA);
    if (!gc.manningInterfaces() && !gc.coefficientInterfaces()) return;
    const bool manning = gc.manningInterfaces();
    auto message = [](std::int32_t i) {
        return std::vector<std::string>{" 第" + iw(i, 3) + " 層の内部せん断力が" + "正しく設定されていません"};
    };
    solver::FArray<double, 1> N, V;
    readLayerTable(calc, manning ? "LAY_MNG" : "LAY_FRC", manning ? "LAY_NM4" : "LAY_NM3",
                   manning ? "FRIC_MNG" : "FRIC_LAY", std::max(d.NLAYER - 1, 0), N, V, message);
    solver::preferLargePages(a.INTER_STRESS_COEF, d.NELEM, 0, d.NLAYER - 1);
    for (std::int32_t i = 1; i <= d.NLAYER - 1; ++i) {
        const std::int32_t k = rowNumber(N(i));
        // An interface number runs from 1 to NLAYER - 1, hence the >= test. With 4 layers, number
        // 3 passes and number 4 stops the run.
        if (k < 1 || k >= d.NLAYER) stopWith(message(i));
        // The interface loop is serial and the element loop inside it is parallel, so stopWith is
        // called outside the parallel part.
        parallelFor(1, d.NELEM + 1, [&](std::int32_t e) { a.INTER_STRESS_COEF(e, i) = V(i); });
    }
}

// Writes ELEM_MANNING for every element, so it must run after readUniformRoughness for zone values
// to prevail. The groups are read first, then each element looks up its zone.
void readZonedRoughness(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc)
{
    if (!gc.zonedRoughness()) return;
    CalcAccess calc(fid, ier);
    std::int32_t n = 0;
    calc.complexCount("ROUGH_MN", n);
    if (n <= 1) stopText("底面せん断力を設定してください");
    // Group 1 is the unset zone: no mode, which no element may use.
    solver::FArray<std::int32_t, 1> mode(n);
    solver::FArray<double, 1> value(n);
    for (std::int32_t g = 2; g <= n; ++g) {
        // The mode of a group decides which key holds its value: 1 reads ROUGH_CO_MN and 2 reads
        // ROUGH_CO_STR. Anything else stops the run, even if no element belongs to the group.
        calc.complexInteger("ROUGH_MN", g, "ROUGH_CO_PARA", mode(g));
        if (mode(g) == 1) {
            calc.complexReal("ROUGH_MN", g, "ROUGH_CO_MN", value(g));
        } else if (mode(g) == 2) {
            calc.complexReal("ROUGH_MN", g, "ROUGH_CO_STR", value(g));
        } else {
            stopWith({kBrowser, "底面せん断力第" + iw(g, 3) + " グループが正しく設定されていません"});
        }
    }
    const solver::FArray<std::int32_t, 1> zone = cellZones(calc, "ROUGH_MN", d.NELEM, n);
    const bool manning = gc.manningRoughness();
    for (std::int32_t e = 1; e <= d.NELEM; ++e) {
        const std::int32_t g = zone(e);
        // The test is made per element, so only groups that are in use must agree with the mode
        // chosen for the whole calculation.
        if (manning && mode(g) != 1) {
            stopWith({"計算条件で底面せん断力はマニング粗度係数が選択されています。",
                      "「オブジェクトブラウザー：地理情報」でもマニング粗度係数を選択してください"});
        }
        if (!manning && mode(g) != 2) {
            stopWith({"計算条件で底面せん断力は直接設定が選択されています。",
                      "「オブジェクトブラウザー：地理情報」でも底面せん断力を選択してください"});
        }
        const double v = value(g);
        // A zone value of 0 falls back to the same defaults as the uniform input: 0.03 for
        // Manning, 0.003 for the friction coefficient.
        a.ELEM_MANNING(e) = v != 0.0 ? v : solver::single(manning ? 0.03f : 0.003f);
    }
}

// Fills the same INTER_STRESS_COEF table as readInterfaceLayers, but by zone. It runs after that
// function, so its values replace any uniform ones.
void readZonedInterfaceShear(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc)
{
    if (!gc.zonedInterfaceShear()) return;
    CalcAccess calc(fid, ier);
    std::int32_t n = 0;
    calc.complexCount("INTER_STRESS", n);
    if (n <= 1) stopText("内部せん断力を設定してください");
    const std::int32_t nl = std::max(d.NLAYER, 0);
    solver::FArray<double, 2> s(n, nl);
    const std::string head = kBrowser + "内部せん断力";
    for (std::int32_t g = 2; g <= n; ++g) {
        const std::string G = "第" + iw(g, 3) + " グループ";
        std::int32_t para = 0;
        calc.complexInteger("INTER_STRESS", g, "INTER_STRESS_PARA", para);
        if (para != 1) stopWith({head, G + "の内部せん断力が" + "設定されていません"});
        std::int32_t m = 0;
        calc.complexFunctionalSize("INTER_STRESS", g, "INTER_STRESS_SET", m);
        // At least NLAYER - 1 rows are needed, one per interface, and no more than the buffers N
        // and V can hold. Rows beyond NLAYER - 1 are not used.
        if (m < d.NLAYER - 1 || m > kLayerTableRows) stopWith({head, G + "が正しく設定されていません"});
        solver::FArray<double, 1> N(kLayerTableRows), V(kLayerTableRows);
        calc.complexFunctional("INTER_STRESS", g, "INTER_STRESS_SET", "LAY_STR", N.data(), kLayerTableRows);
        calc.complexFunctional("INTER_STRESS", g, "INTER_STRESS_SET", "INTER_STR", V.data(), kLayerTableRows);
        for (std::int32_t i = 1; i <= d.NLAYER - 1; ++i) {
            const std::int32_t k = rowNumber(N(i));
            if (k < 1 || k >= d.NLAYER) {
                stopWith({head, G + "の" + "第" + iw(i, 3) + " 層が正しく設定されていません"});
            }
            // As in the uniform reader, the row position i selects the interface, while the number
            // k serves only as a range check.
            s(g, i) = V(i);
        }
    }
    const solver::FArray<std::int32_t, 1> zone = cellZones(calc, "INTER_STRESS", d.NELEM, n);
    for (std::int32_t e = 1; e <= d.NELEM; ++e)
        for (std::int32_t i = 1; i <= d.NLAYER - 1; ++i) a.INTER_STRESS_COEF(e, i) = s(zone(e), i);
}

// Sets a coefficient and a top for each element. Without vegetation input both arrays are zeroed,
// so later code finds defined values in either case.
void readVegetation(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc)
{
    if (!gc.vegetationInput()) {
        for (std::int32_t e = 1; e <= d.NELEM; ++e) {
            a.VEG_COEF(e) = 0.0;
            a.VEG_TOP(e) = 0.0;
        }
        return;
    }
    CalcAccess calc(fid, ier);
    std::int32_t n = 0;
    calc.complexCount("TR_EFCT", n);
    if (n <= 1) stopWith({"植生抵抗（オブジェクトブラウザー：地理情報）が設定されていません"});
    // Group 1 (unset zone) has no vegetation.
    solver::FArray<double, 1> A(n), B(n);
    for (std::int32_t g = 2; g <= n; ++g) {
        std::int32_t form = 0;
        calc.complexInteger("TR_EFCT", g, "TR_COD", form);
        if (form == 1) {
            calc.complexReal("TR_EFCT", g, "TR_COE1", A(g));
            // Form 1 supplies only a coefficient, so the top is fixed at 1.0. A zero here would
            // make the element loop below drop the coefficient too.
            B(g) = 1.0;
        } else if (form == 2) {
            calc.complexReal("TR_EFCT", g, "TR_COE2", A(g));
            calc.complexReal("TR_EFCT", g, "VEG_HT", B(g));
        } else {
            stopWith({kBrowser + "植生抵抗", "第" + iw(g, 3) + " グループの" + "植生抵抗を設定してください"});
        }
    }
    const solver::FArray<std::int32_t, 1> zone = cellZones(calc, "TR_EFCT", d.NELEM, n);
    for (std::int32_t e = 1; e <= d.NELEM; ++e) {
        const std::int32_t g = zone(e);
        // The two results are kept either both nonzero or both zero. A = 0.5 with B = 2 gives top
        // 2 and coefficient 0.5, while A = 0.5 with B = 0, or A = 0 with B = 2, gives 0 for both.
        const double h = A(g) != 0.0 ? B(g) : 0.0;
        a.VEG_TOP(e) = h;
        a.VEG_COEF(e) = h != 0.0 ? A(g) : 0.0;
    }
}

} // namespace layerflow::hydraulic
