// READ_WQ_INITIAL on calculation files: the diffusion settings of every
// option, the initial values of both sources for the three models, and
// every stop with its exact console bytes and exit status.
#include "WaterQualityRun.h"

#include "layerflow/input/WaterQualityInitial.h"

#include <solver/FloatingPoint.h>

#include <cmath>

namespace {

using namespace lftest;
using solver::FArray;

const Scope top = Scope::top();
// Group numbers in both scopes start at 1. The cases here give group 1 a mode of 0 and no values,
// so the first group that carries data is group 2.
Scope diffCo(int g) { return Scope::complex("DIFF_CO", g); }
Scope difInt(int g) { return Scope::complex("DIF_INT", g); }

// The reader's defaults are single-precision constants widened to double. The plain literal 1.0e-4
// is a slightly different double and would fail the exact comparisons below.
const double kV = solver::single(1.0e-4f);

// The functionals of a model, per source: key, layer column, value columns.
struct Family {
    // The "fix" names belong to source 0, whose functionals are written at the top scope; the
    // "set" names belong to source 1, whose functionals are written inside each group of
    // "DIF_INT".
    const char* fixKey;
    const char* fixLayer;
    // The order of the names is the column number c of value(). It has to match the order in which
    // expectInitial lists the arrays, or a correct reader would fail the comparison.
    std::vector<std::string> fixColumns;
    const char* setKey;
    const char* setLayer;
    std::vector<std::string> setColumns;
};

// Builds six numbered names: six("MPN", "_FIX") gives MPN01_FIX to MPN06_FIX, and an empty suffix
// gives names such as CHL10_INT_01. The leading "0" is a literal, so the scheme holds for
// one-digit numbers.
std::vector<std::string> six(const std::string& prefix, const std::string& suffix)
{
    std::vector<std::string> v;
    for (int i = 1; i <= 6; ++i) v.push_back(prefix + "0" + std::to_string(i) + suffix);
    return v;
}

// The position of a family in the returned list is its number fi in value(). For model 3 that is 0
// for phytoplankton, 1 for zooplankton and 2 for the eight remaining quantities, and expectInitial
// counts on the same numbers.
std::vector<Family> families(int model)
{
    if (model == 1) return {{"COD_INT1_FIX", "LAY_FIX11", {"COD1_FIX"}, "COD_INT1_SET", "LAY_NM21", {"COD1_INT"}}};
    if (model == 2) {
        return {{"PARA_INT6_FIX",
                 "LAY_FIX21",
                 {"COD6_FIX", "RIN6_FIX", "RON6_FIX", "TIN6_FIX", "TON6_FIX", "DO6_FIX"},
                 "PARA_INT6_SET",
                 "LAY_NM22",
                 {"COD6_INT", "RIN6_INT", "RON6_INT", "TIN6_INT", "TON6_INT", "DO6_INT"}}};
    }
    // The plankton functionals get six columns whatever the number of groups in the run.
    // ConstantsOfEveryModel runs with 2 and 3 groups on such a file, so surplus columns must do no
    // harm. The last family spells out both name lists because they differ by more than the
    // suffix: PIN10_FIX stands opposite RIN10_INT.
    return {{"DIF_INT_MPN01", "MPN_FIX31", six("MPN", "_FIX"), "PARA_MPN10_SET", "MPN_NM23", six("CHL10_INT_", "")},
            {"DIF_INT_ZPN01", "ZPN_FIX32", six("ZPN", "_FIX"), "PARA_ZPN10_SET", "ZPN_NM24", six("ZPN10_INT_", "")},
            {"PARA_INT10_FIX",
             "LAY_FIX33",
             {"PIN10_FIX", "PDO10_FIX", "PPO10_FIX", "TNI10_FIX", "TNDO10_FIX", "TNPO10_FIX", "DO10_FIX", "SS10_FIX"},
             "PARA_INT10_SET",
             "LAY_NM25",
             {"RIN10_INT", "RDO10_INT", "RPO10_INT", "TNI10_INT", "TNDO10_INT", "TNPO10_INT", "DO10_INT", "SS10_INT"}}};
}

// The value under this key picks the source of the initial values: 0 for one value per layer, 1
// for node groups. Another value is refused, as the stop cases with 2 show.
const char* switchKey(int model) { return model == 1 ? "DIF_INT1_FIX" : model == 2 ? "DIF_INT6_FIX" : "DIF_INT10_FIX"; }

// Value of column c of family fi in layer row k (group g for source 1).
double value(int fi, int c, int k, int g = 0) { return 1000.0 * g + 100.0 * fi + c + 0.25 * k; }

// The layer numbers go into the first column exactly as given, valid or not. The value columns
// follow the row position instead, so a test can shuffle or spoil the numbers without changing
// what each row holds.
Columns columnsOf(const char* layer, const std::vector<double>& numbers, const std::vector<std::string>& names, int fi,
                  int g)
{
    Columns cols{{layer, numbers}};
    for (std::size_t c = 0; c < names.size(); ++c) {
        std::vector<double> v;
        // With group 3, family 2, column 7 and row 2 the value is 3000 + 200 + 7 + 0.5 = 3207.5.
        // For the two layers of the reading tests no two places share a value, and quarters are
        // exact in binary, so results can be compared without a tolerance.
        for (std::size_t k = 1; k <= numbers.size(); ++k) v.push_back(value(fi, int(c), int(k), g));
        cols.push_back({names[c], v});
    }
    return cols;
}

// Source 0 with the layer numbers `numbers` in every functional.
void constantInit(CalcFile& f, int model, const std::vector<double>& numbers)
{
    integer(f, switchKey(model), 0);
    const auto fam = families(model);
    // Each family of the model is written with the same layer numbers. brokenConstant relies on
    // this: it starts from a complete set and then replaces one functional.
    for (std::size_t fi = 0; fi < fam.size(); ++fi) {
        f.writeFunctional(top, fam[fi].fixKey, columnsOf(fam[fi].fixLayer, numbers, fam[fi].fixColumns, int(fi), 0));
    }
}

// Source 1: groups 2 .. groups of model `model`, node groups `nodeGroups`.
void groupInit(CalcFile& f, int model, int nlayer, int groups, const std::vector<int>& nodeGroups)
{
    integer(f, switchKey(model), 1);
    const auto fam = families(model);
    // Group 1 gets mode 0 and no functional. A node assigned to it is expected to start from 0.0.
    f.writeInteger(difInt(1), "DIF_INT_P", 0);
    for (int g = 2; g <= groups; ++g) {
        // A group with data names the model it was made for. The reader compares this with the
        // selected model, and the mismatch cases below change just this integer to provoke the
        // stop.
        f.writeInteger(difInt(g), "DIF_INT_P", model);
        for (std::size_t fi = 0; fi < fam.size(); ++fi) {
            f.writeFunctional(difInt(g), fam[fi].setKey,
                              columnsOf(fam[fi].setLayer, layerNumbers(nlayer), fam[fi].setColumns, int(fi), g));
        }
    }
    // One entry per node, in node order. The numbers must lie between 1 and the highest group
    // written, otherwise the run stops.
    f.writeGridAttribute("DIF_INT", Location::Node, nodeGroups);
}

// The initial values a model stores: want(family, column, layer, node).
void expectInitial(const WqRun& r, int model, const std::function<double(int, int, int, int)>& want)
{
    const auto& m = r.m;
    for (int k = 1; k <= r.gc.NLAYER; ++k) {
        for (int i = 1; i <= kWqNodes; ++i) {
            SCOPED_TRACE("layer " + std::to_string(k) + " node " + std::to_string(i));
            if (model == 1) {
                // Model 1 has a single family with a single column, hence the two zeros.
                EXPECT_EQ(m.COD_INIT(i, k), want(0, 0, k, i));
            }
            if (model == 2) {
                // The array order repeats the column order of families(2); index c selects the
                // same quantity on both sides. The comparison is exact because initial values are
                // stored without a unit factor.
                const FArray<double, 2>* a[] = {&m.COD_INIT,  &m.RIN6_INIT, &m.RON6_INIT,
                                                &m.TIN6_INIT, &m.TON6_INIT, &m.DO6_INIT};
                for (int c = 0; c < 6; ++c) EXPECT_EQ((*a[c])(i, k), want(0, c, k, i)) << c;
            }
            if (model == 3) {
                // Plankton arrays carry the group as a third index counted from 1, while columns
                // count from 0, hence g - 1. The loop ends at the group count of the run, not at
                // the six columns in the file.
                for (int g = 1; g <= r.d.NPHYTO; ++g) EXPECT_EQ(m.CHL10_INIT(i, k, g), want(0, g - 1, k, i));
                for (int g = 1; g <= r.d.NZOO; ++g) EXPECT_EQ(m.ZPN10_INIT(i, k, g), want(1, g - 1, k, i));
                // The same eight quantities in the same order as the third family of model 3.
                const FArray<double, 2>* a[] = {&m.RIN10_INIT,  &m.RDO10_INIT,  &m.RPO10_INIT, &m.TNI10_INIT,
                                                &m.TNDO10_INIT, &m.TNPO10_INIT, &m.DO10_INIT,  &m.SS10_INIT};
                for (int c = 0; c < 8; ++c) EXPECT_EQ((*a[c])(i, k), want(2, c, k, i)) << c;
            }
        }
    }
}

// Reads with the default options. The test of the other default ratio calls r.read itself because
// it has one more argument to pass.
void readInitial(WqRun& r, const std::string& path)
{
    r.read(path, [&](int fid, int& ier) { layerflow::READ_WQ_INITIAL(r.d, r.m, fid, ier, r.gc); });
}

// Every diffusion value of every element and layer.
void expectDiffusion(const WqRun& r, const std::function<std::pair<double, double>(int, int)>& want)
{
    for (int k = 1; k <= r.gc.NLAYER; ++k) {
        for (int e = 1; e <= kWqElems; ++e) {
            // The pair is (horizontal, vertical). One horizontal value is expected in both
            // directions, so HX and HY are compared with the same number.
            const auto [h, v] = want(e, k);
            EXPECT_EQ(r.m.WQ_DIFF_HX(e, k), h) << e << "," << k;
            EXPECT_EQ(r.m.WQ_DIFF_HY(e, k), h) << e << "," << k;
            EXPECT_EQ(r.m.WQ_DIFF_V(e, k), v) << e << "," << k;
        }
    }
}

class WqInitial : public CaseTest {
protected:
    // The options go into the WqRun constructor, so they have to be complete before r is built.
    // The default of six plankton groups matches the six columns that families() writes for model
    // 3.
    WqRun run(int model, const Build& build, int nlayer = 2, int nphyto = 6, int nzoo = 6)
    {
        WqOptions o;
        o.model = model;
        o.nlayer = nlayer;
        o.nphyto = nphyto;
        o.nzoo = nzoo;
        WqRun r(o);
        readInitial(r, makeStripCase(2, build));
        return r;
    }
};

TEST_F(WqInitial, PerLayerDiffusionTakesRowKForLayerK)
{
    for (const int idvp : {0, 1, 3}) {
        SCOPED_TRACE("IDVP_PARA " + std::to_string(idvp));
        const WqRun r = run(
            1,
            [&](CalcFile& f) {
                integer(f, "IDHP_PARA", 0);
                integer(f, "IDVP_PARA", idvp);
                real(f, "DIFF_RAT_V", 0.003);
                // The layer column is checked for range but does not place the values: layer 1
                // takes 0.5 although its row says 3. The fourth row, with layer 9 and value 7,
                // lies beyond the three layers and must have no effect.
                f.writeFunctional(top, "DIFF_CO_H",
                                  {{"LAY_DIF_H", {3, 1, 2, 9}}, {"DIF_CNTCO_H", {0.5, 0.25, 0.125, 7}}});
                constantInit(f, 1, {1, 2, 3});
            },
            3);
        // The rows 0.5, 0.25 and 0.125 are 2 to the power -k, so ldexp gives them exactly. The
        // vertical value comes from "DIFF_RAT_V" under vertical option 1; 0 and 3 keep the default
        // although the key is in the file.
        expectDiffusion(r, [&](int, int k) { return std::pair{std::ldexp(1.0, -k), idvp == 1 ? 0.003 : kV}; });
        EXPECT_EQ(r.gc.IDHP_PARA, 0);
        EXPECT_EQ(r.gc.IDVP_PARA, idvp);
    }
}

TEST_F(WqInitial, DomainValueAndOtherOptions)
{
    // Vertical option 2 is missing from the list because, together with horizontal option 2, it
    // ends the run; the first stop case covers it.
    for (const int idvp : {0, 1, 3}) {
        SCOPED_TRACE("IDVP_PARA " + std::to_string(idvp));
        const WqRun two = run(1, [&](CalcFile& f) {
            integer(f, "IDHP_PARA", 2);
            integer(f, "IDVP_PARA", idvp);
            real(f, "DIFF_CNTRT_H", 0.7);
            real(f, "DIFF_RAT_V", 0.002);
            constantInit(f, 1, {1, 2});
        });
        expectDiffusion(two, [&](int, int) { return std::pair{0.7, idvp == 1 ? 0.002 : kV}; });
    }
    // Option 7 reads no further diffusion key; a missing IDVP_PARA is 0.
    const WqRun seven = run(1, [](CalcFile& f) {
        integer(f, "IDHP_PARA", 7);
        // Written as bait: if option 7 read this key, the horizontal value would be 0.7 instead of
        // the expected 1.0.
        real(f, "DIFF_CNTRT_H", 0.7);
        constantInit(f, 1, {1, 2});
    });
    expectDiffusion(seven, [](int, int) { return std::pair{1.0, kV}; });
    EXPECT_EQ(seven.gc.IDVP_PARA, 0);
}

// Groups of "DIFF_CO": triangle 1 in group 2, triangle 2 in group `second`.
void diffusionGroups(CalcFile& f, int option, int second)
{
    // The option and the mode of the groups have to agree: option 1 goes with groups of mode 1,
    // which hold values per layer, and option 3 with mode 2, which holds one pair per group. A
    // mixture stops the run.
    integer(f, "IDHP_PARA", option);
    integer(f, "IDVP_PARA", 2); // not looked at under options 1 and 3
    f.writeInteger(diffCo(1), "DIFF_CO_PARA", 0);
    if (option == 1) {
        f.writeInteger(diffCo(2), "DIFF_CO_PARA", 1);
        // Row 1 gives layer 1 the value 0.5 and row 2 gives layer 2 a zero. The numbers 2 and 1
        // pass the range test in either order; the third row lies beyond the two layers, so its
        // layer number 5 raises no stop.
        f.writeFunctional(diffCo(2), "DFC_DIFF_H", {{"LAY_CO_DIF", {2, 1, 5}}, {"DIFF_FRX_H", {0.5, 0.0, 9}}});
        f.writeReal(diffCo(2), "DIFF_RAT_V_P", 0.004);
    } else {
        f.writeInteger(diffCo(2), "DIFF_CO_PARA", 2);
        f.writeReal(diffCo(2), "DIFF_RAT_H_P", 3.0);
        f.writeReal(diffCo(2), "DIFF_RAT_V_P", 0.5);
    }
    // One entry per triangle. With second = 1 the second triangle falls into the group without
    // values, with second = 2 both triangles share the data of group 2.
    f.writeGridAttribute("DIFF_CO", Location::Cell, std::vector<int>{2, second});
    constantInit(f, 1, {1, 2});
}

TEST_F(WqInitial, CellGroupsDirectAndMultiplier)
{
    // Option 1: layer 2 of group 2 is 0 and takes the defaults; triangle 2
    // lies in group 1, which has no values and takes the defaults too.
    const WqRun direct = run(1, [](CalcFile& f) { diffusionGroups(f, 1, 1); });
    // A zero horizontal value discards the vertical one too: layer 2 of triangle 1 gets 1.0 and
    // the default ratio, not the group's 0.004.
    expectDiffusion(direct, [](int e, int k) { return e == 1 && k == 1 ? std::pair{0.5, 0.004} : std::pair{1.0, kV}; });
    const WqRun ratio = run(1, [](CalcFile& f) { diffusionGroups(f, 3, 2); });
    expectDiffusion(ratio, [](int, int) { return std::pair{3.0, 0.5}; });
}

// The default vertical ratio of layerflow_zonewind (1.0E-3) stands where
// "DIFF_RAT_V" is not read under options 0 and 2 and where a group's
// horizontal value is 0; the fill of the other options keeps 1.0E-4.
TEST_F(WqInitial, DefaultRatioOptionStandsInItsTwoPlacesOnly)
{
    // The single-precision 1.0e-3 widened to double, written out so that the option's value is
    // checked against an independent number.
    const double v3 = 0.0010000000474974513;
    layerflow::WqInitialOptions zonewind;
    zonewind.defaultVerticalRatio = solver::single(1.0e-3f);
    EXPECT_EQ(zonewind.defaultVerticalRatio, v3);
    const auto read = [&](const Build& build) {
        WqRun r(WqOptions{});
        r.read(makeStripCase(2, build),
               [&](int fid, int& ier) { layerflow::READ_WQ_INITIAL(r.d, r.m, fid, ier, r.gc, zonewind); });
        return r;
    };
    struct Case {
        int idhp, idvp;
        double h, v;
    };
    // The fourth case shows that a zero actually read stays: vertical option 1 takes "DIFF_RAT_V"
    // = 0.0 and the default does not replace it. The last two cases show that horizontal options 4
    // and 7 keep the other default, even with vertical option 1.
    for (const Case& c : {Case{0, 0, 0.5, v3}, Case{0, 3, 0.5, v3}, Case{2, -1, 0.7, v3}, Case{2, 1, 0.7, 0.0},
                          Case{4, 0, 1.0, kV}, Case{7, 1, 1.0, kV}}) {
        SCOPED_TRACE("IDHP_PARA " + std::to_string(c.idhp) + " IDVP_PARA " + std::to_string(c.idvp));
        const WqRun r = read([&](CalcFile& f) {
            integer(f, "IDHP_PARA", c.idhp);
            integer(f, "IDVP_PARA", c.idvp);
            real(f, "DIFF_CNTRT_H", 0.7);
            // Zero is chosen because it differs from both defaults, so a case that read this key
            // by mistake would show it. Every diffusion key is present in every case and the two
            // options alone decide which ones count.
            real(f, "DIFF_RAT_V", 0.0);
            f.writeFunctional(top, "DIFF_CO_H", {{"LAY_DIF_H", {1, 2}}, {"DIF_CNTCO_H", {0.5, 0.5}}});
            constantInit(f, 1, {1, 2});
        });
        expectDiffusion(r, [&](int, int) { return std::pair{c.h, c.v}; });
    }
    // Groups: layer 2 of group 2 and triangle 2 (group 1) take 1.0 and the
    // option's ratio.
    const WqRun direct = read([](CalcFile& f) { diffusionGroups(f, 1, 1); });
    expectDiffusion(direct, [&](int e, int k) {
        return e == 1 && k == 1 ? std::pair{0.5, 0.004} : std::pair{1.0, v3};
    });
    // Here the second triangle is in group 1, unlike the multiplier test above, so that the
    // default appears beside the group's own 3.0 and 0.5.
    const WqRun ratio = read([](CalcFile& f) { diffusionGroups(f, 3, 1); });
    expectDiffusion(ratio, [&](int e, int) { return e == 1 ? std::pair{3.0, 0.5} : std::pair{1.0, v3}; });
}

TEST_F(WqInitial, ConstantsOfEveryModel)
{
    for (const int model : {1, 2, 3}) {
        SCOPED_TRACE("model " + std::to_string(model));
        // Model 1 accepts the layer numbers in any order (range test).
        const std::vector<double> numbers = model == 1 ? std::vector<double>{2.9, 1} : std::vector<double>{1, 2.9};
        // The fraction of a layer number is dropped, so 2.9 counts as 2. Models 2 and 3 need row k
        // to hold layer k, which 1 and 2.9 satisfy. In model 1 the row position still decides:
        // layer 1 gets the first row although it is numbered 2.9.
        const WqRun r = run(
            model,
            [&](CalcFile& f) {
                integer(f, "IDHP_PARA", 7);
                constantInit(f, model, numbers);
            },
            2, 2, 3);
        EXPECT_EQ(r.gc.WQ_INIT_MODE, 0);
        expectInitial(r, model, [](int fi, int c, int k, int) { return value(fi, c, k); });
    }
}

TEST_F(WqInitial, NodeGroupsOfEveryModel)
{
    for (const int model : {1, 2, 3}) {
        SCOPED_TRACE("model " + std::to_string(model));
        // Nodes 1 and 2 in group 2, node 3 in group 3, node 4 in group 1.
        const std::vector<int> nodes{2, 2, 3, 1};
        const WqRun r = run(
            model,
            [&](CalcFile& f) {
                integer(f, "IDHP_PARA", 7);
                groupInit(f, model, 2, 3, nodes);
            },
            2, 6, 2);
        EXPECT_EQ(r.gc.WQ_INIT_MODE, 1);
        // Worked through for model 1: node 3 is in group 3, so layer 2 expects 3000 + 0.5 =
        // 3000.5, while node 4 is in group 1 and expects 0.0 in both layers.
        expectInitial(r, model, [&](int fi, int c, int k, int i) {
            const int g = nodes[std::size_t(i - 1)];
            return g == 1 ? 0.0 : value(fi, c, k, g);
        });
    }
}

TEST_F(WqInitial, ModelTwoFillsOnlyItsArrays)
{
    const WqRun r = run(2, [](CalcFile& f) {
        integer(f, "IDHP_PARA", 7);
        constantInit(f, 2, {1, 2});
    });
    // Arrays of the detailed model keep extent 1 and stay 0.
    EXPECT_EQ(r.m.RIN10_INIT.size(), r.gc.NLAYER);
    EXPECT_EQ(r.m.RIN10_INIT(1, 1), 0.0);
    EXPECT_EQ(r.m.CHL10_INIT(1, 1, 1), 0.0);
}

// ---- Stops ----

struct StopCase {
    // An empty name makes PrintTo show the first expected line instead, so the cases built in
    // loops need no names.
    const char* name;
    int model;
    Build build;
    // The complete console text, one entry per line and in order. It must not be empty, because
    // PrintTo takes the front element.
    std::vector<std::string> lines;
    bool density = true;
    // The cases keep this default, and their layer numbers and messages count on it: layer 3 is
    // outside the range and layer 2 is the last one.
    int nlayer = 2;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << (c.name[0] ? std::string(c.name) : c.lines.front()); }

// Option 7 needs no further diffusion data, so a case that starts with this call reaches the
// initial values without a stop on the way.
void uniform(CalcFile& f) { integer(f, "IDHP_PARA", 7); }

// A mode-1 group 2 of "DIFF_CO" with these layer numbers.
Build directGroup(const std::vector<double>& numbers)
{
    // Captured by copy because the build runs long after this function has returned; a reference
    // to the argument would dangle.
    return [=](CalcFile& f) {
        integer(f, "IDHP_PARA", 1);
        f.writeInteger(diffCo(1), "DIFF_CO_PARA", 0);
        f.writeInteger(diffCo(2), "DIFF_CO_PARA", 1);
        // The values are 1.0 throughout and as many as there are layer numbers, so the number of
        // rows or a layer number is what the reader objects to.
        f.writeFunctional(diffCo(2), "DFC_DIFF_H",
                          {{"LAY_CO_DIF", numbers}, {"DIFF_FRX_H", std::vector<double>(numbers.size(), 1.0)}});
        f.writeGridAttribute("DIFF_CO", Location::Cell, std::vector<int>{2, 2});
    };
}

// Source 1 of `model` in which group 2 carries a functional `broken` with
// these layer numbers (the others valid).
Build brokenGroup(int model, const std::string& broken, const std::vector<double>& numbers)
{
    return [=](CalcFile& f) {
        uniform(f);
        // A complete, valid set is written first and the loop then replaces one functional of
        // group 2. The others stay valid, so the stop can be traced to the replaced one.
        groupInit(f, model, 2, 2, {2, 2, 2, 2});
        for (const Family& fam : families(model)) {
            if (broken != fam.setKey) continue;
            // Family number 0 is good enough for the values, since the run ends on the rows before
            // any value is compared.
            f.writeFunctional(difInt(2), fam.setKey, columnsOf(fam.setLayer, numbers, fam.setColumns, 0, 2));
        }
    };
}

Build brokenConstant(int model, const std::string& broken, const std::vector<double>& numbers)
{
    return [=](CalcFile& f) {
        uniform(f);
        constantInit(f, model, {1, 2});
        for (const Family& fam : families(model)) {
            if (broken != fam.fixKey) continue;
            f.writeFunctional(top, fam.fixKey, columnsOf(fam.fixLayer, numbers, fam.fixColumns, 0, 0));
        }
    };
}

// Shared beginning of several messages that point the user to the geographic data. Messages that
// continue with different particles after the closing bracket are written out in full.
const std::string kGeo = "「オブジェクトブラウザー：地理情報」の";

std::vector<StopCase> stopCases()
{
    // Numbers in these texts have a width of three: layer 2 appears with two leading spaces and
    // 101 with none. The spacing belongs to the expected bytes.
    std::vector<StopCase> t = {
        {"M1UniformHorizontalZonedVertical",
         1,
         [](CalcFile& f) {
             integer(f, "IDHP_PARA", 2);
             integer(f, "IDVP_PARA", 2);
         },
         {"物質拡散の水平拡散係数を「全領域一定」と設定した場合", "鉛直拡散係数も「全領域一定」と設定してください"}},
        {"M2MissingRow",
         1,
         [](CalcFile& f) {
             integer(f, "IDHP_PARA", 0);
             f.writeFunctional(top, "DIFF_CO_H", {{"LAY_DIF_H", {1}}, {"DIF_CNTCO_H", {1}}});
         },
         {"物質拡散計算、第  2 層の水平拡散係数が設定されていません"}},
        {"M2LayerOutside",
         1,
         [](CalcFile& f) {
             integer(f, "IDHP_PARA", 0);
             // Row 1 names layer 3, outside 1 to 2. The message reports the position of the row,
             // hence layer 1 and not layer 3.
             f.writeFunctional(top, "DIFF_CO_H", {{"LAY_DIF_H", {3, 1}}, {"DIF_CNTCO_H", {1, 1}}});
         },
         {"物質拡散計算、第  1 層の水平拡散係数が設定されていません"}},
        {"M2NoFunctional",
         1,
         [](CalcFile& f) { integer(f, "IDHP_PARA", 0); },
         {"物質拡散計算、第  1 層の水平拡散係数が設定されていません"}},
        {"DiffusionGroupsMissing",
         1,
         [](CalcFile& f) {
             integer(f, "IDHP_PARA", 3);
             f.writeInteger(diffCo(1), "DIFF_CO_PARA", 0);
         },
         {"物質拡散計算の拡散係数が設定されていません"}},
        {"M3UnknownMode",
         1,
         [](CalcFile& f) {
             integer(f, "IDHP_PARA", 1);
             f.writeInteger(diffCo(1), "DIFF_CO_PARA", 0);
             f.writeInteger(diffCo(2), "DIFF_CO_PARA", 1);
             f.writeFunctional(diffCo(2), "DFC_DIFF_H", {{"LAY_CO_DIF", {1, 2}}, {"DIFF_FRX_H", {1, 1}}});
             // Group 2 is valid, so the check passes it and stops at group 3, whose mode 4 is
             // neither empty, direct nor multiplier.
             f.writeInteger(diffCo(3), "DIFF_CO_PARA", 4);
         },
         {kGeo + "物質拡散の拡散係数", "第  3 グループの拡散係数が設定されていません"}},
        {"M4LayerOutside",
         1,
         directGroup({1, 0.5}),
         {kGeo + "物質拡散の拡散係数の", "第  2 グループの第  2 層が正しく設定されていません"}},
        {"M5TooFewRows",
         1,
         directGroup({1}),
         {kGeo + "物質拡散の拡散係数", "第  2 グループの拡散係数が第  1 層までしか設定されていません"}},
        {"M5TooManyRows",
         1,
         directGroup(std::vector<double>(101, 1.0)),
         {kGeo + "物質拡散の拡散係数", "第  2 グループの拡散係数が第101 層までしか設定されていません"}},
        {"M6ZeroMultiplier",
         1,
         [](CalcFile& f) {
             integer(f, "IDHP_PARA", 3);
             f.writeInteger(diffCo(1), "DIFF_CO_PARA", 0);
             f.writeInteger(diffCo(2), "DIFF_CO_PARA", 2);
             f.writeReal(diffCo(2), "DIFF_RAT_H_P", 2.0);
             // A horizontal multiplier of 2.0 does not help: a zero in the vertical one is enough
             // for the stop. The message says layer 1 although a multiplier group has one pair for
             // the whole depth.
             f.writeReal(diffCo(2), "DIFF_RAT_V_P", 0.0);
         },
         {kGeo + "物質拡散の拡散係数", "第  2 グループの第  1 層が 0 と設定されています"}},
        {"M7MultiplierWanted",
         1,
         [](CalcFile& f) {
             directGroup({1, 2})(f);
             // Has to follow directGroup, which writes option 1; this later value replaces it and
             // creates the conflict with the direct values of group 2.
             integer(f, "IDHP_PARA", 3);
         },
         {"計算条件で物質拡散の拡散係数は渦動粘性係数に対する倍率が選択されています。",
          "「オブジェクトブラウザー：地理情報」でも渦動粘性係数に対する倍率を選択してください"}},
        {"M8DirectWanted",
         1,
         [](CalcFile& f) {
             integer(f, "IDHP_PARA", 1);
             f.writeInteger(diffCo(1), "DIFF_CO_PARA", 0);
             f.writeInteger(diffCo(2), "DIFF_CO_PARA", 2);
             f.writeReal(diffCo(2), "DIFF_RAT_H_P", 2.0);
             f.writeReal(diffCo(2), "DIFF_RAT_V_P", 0.1);
             // One triangle in the multiplier group is enough for the stop; the other lies in the
             // group without values.
             f.writeGridAttribute("DIFF_CO", Location::Cell, std::vector<int>{1, 2});
         },
         {"計算条件で物質拡散の拡散係数は直接設定が選択されています。",
          "「オブジェクトブラウザー：地理情報」でも直接設定を選択してください"}},
        {"InitialGroupsMissing",
         2,
         [](CalcFile& f) {
             uniform(f);
             integer(f, "DIF_INT6_FIX", 1);
         },
         {"物質拡散計算の初期値を設定してください"}},
        {"MismatchModel1",
         1,
         [](CalcFile& f) {
             uniform(f);
             groupInit(f, 1, 2, 3, {2, 2, 2, 2});
             // Written after groupInit so that it replaces the valid model number. Group 2 stays
             // correct, which proves that the check goes on to later groups and reports the one at
             // fault.
             f.writeInteger(difInt(3), "DIF_INT_P", 3);
         },
         {"計算条件で単一拡散物質(COD)拡散計算が選択されています。",
          kGeo + "拡散計算の初期値の第  3 グループには は単一拡散物質(COD)を設定してください"}},
        {"MismatchModel2",
         2,
         [](CalcFile& f) {
             uniform(f);
             groupInit(f, 2, 2, 2, {2, 2, 2, 2});
             f.writeInteger(difInt(2), "DIF_INT_P", 1);
         },
         {"計算条件で生態系（簡易）モデル拡散計算が選択されています。",
          "「オブジェクトブラウザー：地理情報」でも拡散計算の初期値の第  2 グループには "
          "は生態系（簡易）モデルを設定してください"}},
        {"MismatchModel3",
         3,
         [](CalcFile& f) {
             uniform(f);
             groupInit(f, 3, 2, 2, {2, 2, 2, 2});
             f.writeInteger(difInt(2), "DIF_INT_P", 2);
         },
         {"計算条件で生態系（詳細）モデル拡散計算が選択されています。",
          "「オブジェクトブラウザー：地理情報」でも拡散計算の初期値の第  2 グループには "
          "は生態系（詳細）モデルを設定してください"}},
    };
    // Size and layer messages of the five group functionals.
    struct Set {
        int model;
        const char* key;
        std::string head;
        std::vector<double> badLayers; // passes the range test where it has one
    };
    const std::string d = kGeo + "生態系（詳細）モデル拡散計算、";
    // Model 1 tests the range, so its bad row must exceed the two layers. The other models need
    // row 2 to hold 2: 1 and 0 fail, and 1.99 fails because it counts as 1. The full-width space
    // in the last heading is part of the message.
    const Set sets[] = {
        {1, "COD_INT1_SET", kGeo + "単一拡散物質(COD)拡散計算", {1, 3}},
        {2, "PARA_INT6_SET", kGeo + "生態系（簡易）モデル拡散計算", {1, 1}},
        {3, "PARA_MPN10_SET", d + "植物プランクトン", {1, 1}},
        {3, "PARA_ZPN10_SET", d + "動物プランクトン", {1, 1.99}},
        {3, "PARA_INT10_SET", d + "　リン・窒素・溶存酸素量", {1, 0}},
    };
    for (const Set& s : sets) {
        // One row for two layers gives the message about the size, which quotes how many layers
        // were found.
        t.push_back({"",
                     s.model,
                     brokenGroup(s.model, s.key, {1}),
                     {s.head, "第  2 グループの初期値が第  1 層までしか設定されていません"}});
        // Two rows pass the size check, so the second layer number is what stops the run.
        t.push_back({"",
                     s.model,
                     brokenGroup(s.model, s.key, s.badLayers),
                     {s.head, "第  2 グループ第  2 層の初期値が正しく設定されていません"}});
    }
    // The layer messages of the five source-0 functionals.
    struct Fix {
        int model;
        const char* key;
        std::string line;
    };
    const std::string e = "生態系（詳細）モデル拡散計算の第  2 層の";
    const Fix fixes[] = {
        {1, "COD_INT1_FIX", "単一拡散物質(COD)拡散計算の第  2 層の初期値が正しく設定されていません"},
        {2, "PARA_INT6_FIX", "生態系（簡易）モデル拡散計算の第  2 層の初期値が正しく設定されていません"},
        {3, "DIF_INT_MPN01", e + "植物プランクトン濃度初期値が正しく設定されていません"},
        {3, "DIF_INT_ZPN01", e + "動物プランクトン濃度初期値が正しく設定されていません"},
        {3, "PARA_INT10_FIX", e + "リン・窒素・溶存酸素量濃度初期値が正しく設定されていません"},
    };
    // Layer 3 in row 2 fails the range test of model 1 as well as the exact test of the others, so
    // one list of numbers serves all five functionals.
    for (const Fix& x : fixes) t.push_back({"", x.model, brokenConstant(x.model, x.key, {1, 3}), {x.line}});
    // The exact test of the detailed model refuses rows in another order.
    t.push_back(
        {"",
         3,
         brokenConstant(3, "PARA_INT10_FIX", {2, 1}),
         {"生態系（詳細）モデル拡散計算の第  1 層のリン・窒素・溶存酸素量濃度初期値が正しく設定されていません"}});
    // Fewer rows than layers: the layer message of the first missing row.
    t.push_back({"",
                 2,
                 brokenConstant(2, "PARA_INT6_FIX", {1}),
                 {"生態系（簡易）モデル拡散計算の第  2 層の初期値が正しく設定されていません"}});

    // Refused inputs the conditions leave open.
    t.push_back({"",
                 1,
                 [](CalcFile& f) {
                     integer(f, "IDHP_PARA", 0);
                     f.writeFunctional(top, "DIFF_CO_H",
                                       {{"LAY_DIF_H", layerNumbers(101)}, {"DIF_CNTCO_H", rowValues(101, 0)}});
                 },
                 {" Functional \"DIFF_CO_H\" has     101 rows; at most 100 layers are read."}});
    t.push_back({"",
                 3,
                 [](CalcFile& f) {
                     uniform(f);
                     // Every functional of the model gets 101 rows, but the message names the
                     // phytoplankton one because it is the first to be read.
                     constantInit(f, 3, layerNumbers(101));
                 },
                 {" Functional \"DIF_INT_MPN01\" has     101 rows; at most 100 layers are read."}});
    t.push_back({"",
                 1,
                 [](CalcFile& f) {
                     directGroup({1, 2})(f);
                     // Groups 1 and 2 exist, so 3 is one above the highest. The node case that
                     // follows tries the lower end with group 0.
                     f.writeGridAttribute("DIFF_CO", Location::Cell, std::vector<int>{2, 3});
                 },
                 {" Cell attribute \"DIFF_CO\": triangle         2 has group           3, outside 1 ..     2."}});
    t.push_back({"",
                 1,
                 [](CalcFile& f) {
                     uniform(f);
                     groupInit(f, 1, 2, 2, {2, 0, 2, 2});
                 },
                 {" Node attribute \"DIF_INT\": node         2 has group           0, outside 1 ..     2."}});
    for (const int model : {1, 2, 3}) {
        t.push_back({"",
                     model,
                     [model](CalcFile& f) {
                         uniform(f);
                         integer(f, switchKey(model), 2);
                     },
                     {std::string(" Key \"") + switchKey(model) + "\" is           2; it must be 0 or 1."}});
    }
    t.push_back({"",
                 2,
                 [](CalcFile& f) {
                     integer(f, "IDHP_PARA", 0);
                     integer(f, "IDVP_PARA", 3);
                 },
                 {" Key \"IDVP_PARA\" is 3 (Richardson vertical diffusion), which needs the density model; "
                  "\"ICON_06\" is  0."},
                 false});
    return t;
}

class WqInitialStop : public CaseTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(WqInitialStop, WritesTheMessageAndEndsTheRun)
{
    const StopCase& c = GetParam();
    WqOptions o;
    o.model = c.model;
    o.nlayer = c.nlayer;
    o.density = c.density;
    WqRun r(o);
    const std::string file = makeStripCase(2, c.build);
    const std::string out =
        WqRun::stop(file, [&](int fid, int& ier) { layerflow::READ_WQ_INITIAL(r.d, r.m, fid, ier, r.gc); });
    // The whole output is compared, so an additional line or a missing blank fails as well as a
    // wrong word.
    EXPECT_EQ(out, stopLines(c.lines));
    // Shows that the input is a valid CGNS file, so the stop comes from the values in it and not
    // from a damaged structure.
    expectCgnsCheckClean(file);
}

// Without a name generator the tests are numbered by their position in the list, so a case
// inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Files, WqInitialStop, ::testing::ValuesIn(stopCases()));

} // namespace
