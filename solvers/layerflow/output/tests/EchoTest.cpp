// The echo of the run conditions against gfortran programs that write the
// same records with the same layouts, and the layout rules of its records.

#include "ListingFixture.h"
#include "RichEchoCase.h"

#include "layerflow/output/Echo.h"

#include <sstream>

using namespace layerflow;
using lftest::fillRichCase;
using lftest::kStripNodes;
using lftest::ListingRun;
using lftest::Listings;
using lftest::OutputModel;

namespace {

std::string cp(const std::string& utf8) { return solver::toCp932(utf8); }

TEST_F(Listings, EchoOfTheRunConditions)
{
    GlobalConditions& gc = conditions();
    OutputModel rich(11, lftest::richCounts);
    fillRichCase(rich, gc);
    rich.d.NNODE = 100000; // wider than its field
    std::vector<ListingRun> runs;
    runs.push_back(capture("echo_rich", [&] { ECHO_RUN_CONDITIONS(rich.d, *rich.m, conditions()); }));
    const std::string& e = runs.back().bytes;

    // Eleven layers: the header continues on a second line without the
    // indent, ending with the text before the next value; the initial
    // density is not listed with the density model on.
    EXPECT_NE(e.find(cp("\n  第 11 層  第\n")), std::string::npos);
    EXPECT_EQ(e.find(cp("初期密度")), std::string::npos);
    EXPECT_NE(e.find(cp("総節点数　　       = *****\n")), std::string::npos);
    // Kinds 11, 13 and 25 are named as 1, 3 and 5; kind 9 shows blanks.
    EXPECT_NE(e.find(boundaryKindName(3)), std::string::npos);
    EXPECT_EQ(boundaryKindName(13), boundaryKindName(3));
    EXPECT_EQ(boundaryKindName(25), boundaryKindName(5));
    EXPECT_NE(e.find(cp("境界条件 = ") + std::string(40, ' ') + "\n"), std::string::npos);
    // Three constituents: a trailing "   分潮 ", no phase line in the mean
    // levels, then the phase record; twelve: the phases go on under the
    // first one.
    EXPECT_NE(e.find(cp("   分潮  3   分潮 \n")), std::string::npos);
    EXPECT_NE(e.find(cp("    -0.150\n                    位相 \n                      節点番号 =   11")),
              std::string::npos);
    EXPECT_NE(e.find("\n" + std::string(37, ' ') + "    111.00    121.00\n"), std::string::npos);
    // Vegetation: the elements with a coefficient.
    EXPECT_NE(e.find(cp("考慮する要素数　：　    2\n")), std::string::npos);

    // One layer, density off, an empty wind series.
    resetConditions();
    OutputModel one(1, [](Dimensions& d) { d.NWIND_SERIES = 0; });
    one.m->DEN_INT(1) = 1020.5;
    gc.icon(14) = 2;
    runs.push_back(capture("echo_one", [&] { ECHO_RUN_CONDITIONS(one.d, *one.m, conditions()); }));
    const std::string& o = runs.back().bytes;
    EXPECT_NE(o.find(cp("\n          初期密度　　　：　  1020.500\n          各層の厚さ　　：　\n")),
              std::string::npos);
    EXPECT_NE(
        o.find(cp("水面剪断力（時系列データ）\n                     No.        時間        風向   風速(m/s)\n\n\n")),
        std::string::npos);

    // Eleven initial densities: two lines, each with the indent and label.
    gc.icon(14) = 0;
    rich.d.NNODE = kStripNodes;
    runs.push_back(capture("echo_density_off", [&] { ECHO_RUN_CONDITIONS(rich.d, *rich.m, conditions()); }));
    EXPECT_NE(runs.back().bytes.find(cp("\n          初期密度　　　：　  1002.750\n")), std::string::npos);

    // Fifteen layers with the density model: its records show twelve.
    resetConditions();
    OutputModel deep(15, [](Dimensions& d) {
        d.NBOUND = 7;
        d.NBND_NODE_MAX = 2;
        d.NSERIES = 13;
        d.NTIDE_CONST = 12;
        d.NWIND_SERIES = 3;
        d.NINFLOW_PT = 2;
    });
    fillRichCase(deep, gc);
    gc.HEAT_SERIES_MODE = 0, gc.IDH_PARA = 2, gc.IDV_PARA = 3;
    runs.push_back(capture("echo_density15", [&] { ECHO_RUN_CONDITIONS(deep.d, *deep.m, conditions()); }));
    const std::string& dd = runs.back().bytes;
    const std::string section = dd.substr(dd.find(cp("密度計算用パラメーター")));
    EXPECT_NE(section.find(cp("第 12 層  \n")), std::string::npos);
    EXPECT_EQ(section.find(cp("第 13")), std::string::npos);
    EXPECT_NE(section.find(cp("雲量 (%)                        =      30.000\n")), std::string::npos);

    // Other switches: density 2 (the initial densities, no density
    // section), direct eddy viscosity, constant wind, vegetation as a
    // permeability, interfaces per node.
    resetConditions();
    OutputModel other(3);
    for (int k = 1; k <= 3; ++k) other.m->DEN_INT(k) = 1000.5 + k, other.m->LAY_DEP(k) = 1.5;
    other.m->WIND_SER_DIR(1) = 225.0, other.m->WIND_SER_SPEED(1) = 7.5;
    other.m->VEG_COEF(3) = 0.25;
    gc.icon(6) = 2, gc.icon(9) = 3, gc.icon(14) = 1, gc.icon(15) = 2, gc.LAYER_MODE = 2;
    runs.push_back(capture("echo_switches", [&] { ECHO_RUN_CONDITIONS(other.d, *other.m, conditions()); }));
    const std::string& sw = runs.back().bytes;
    EXPECT_NE(sw.find(cp("密度流計算を行う\n")), std::string::npos);
    EXPECT_NE(sw.find(cp("初期密度　　　：　  1001.500  1002.500  1003.500\n")), std::string::npos);
    EXPECT_EQ(sw.find(cp("密度計算用パラメーター")), std::string::npos);
    EXPECT_NE(sw.find(cp("渦動粘性係数を　\" 直接入力する \" \n")), std::string::npos);
    EXPECT_EQ(sw.find(cp("κ－ε")), std::string::npos);
    EXPECT_NE(sw.find(cp("水面上 10m での風速 (m/s)   =       7.500\n")), std::string::npos);
    EXPECT_NE(sw.find(cp("「透過係数」として考慮する\n                              考慮する要素数　：　    1\n")),
              std::string::npos);
    EXPECT_NE(sw.find(cp("境界層　：　節点ごとの可動式\n")), std::string::npos);

    expectIconvClean(runs);
    expectFortranAgrees(runs);
}

} // namespace

namespace {

// Fills every entry of an array with base, base + step, ...
template <typename A>
void ramp(A& a, double base, double step)
{
    for (std::int64_t i = 0; i < a.size(); ++i) a.data()[i] = base + step * static_cast<double>(i);
}

// A water-quality case of model `wq` with `layers` layers and `groups`
// plankton groups: three boundary groups of kinds 1, 2 and 7, two inflow
// points with two load entries each, every coefficient set.
OutputModel wqCase(int wq, int layers, int groups, GlobalConditions& gc, bool density = false)
{
    OutputModel r(layers, [&](Dimensions& d) {
        d.NBOUND = 3;
        d.NBND_NODE_MAX = 2;
        d.NSERIES = 3;
        d.NINFLOW_PT = 2;
        d.NNODE_WQ = d.NNODE, d.NELEM_WQ = d.NELEM;
        if (wq == 2) d.NNODE_WQ6 = d.NNODE, d.NELEM_WQ6 = d.NELEM;
        if (wq == 3) d.NNODE_WQ10 = d.NNODE, d.NELEM_WQ10 = d.NELEM, d.NPHYTO = d.NZOO = groups;
        if (density) d.NNODE_DEN = d.NNODE, d.NELEM_DEN = d.NELEM;
    });
    ModelArrays& m = *r.m;
    gc.icon(7) = wq;
    gc.NBOUND = 3, gc.NINFLOW_WQ = 2;
    for (int g = 1; g <= 3; ++g) m.WQ_BND_TYPE(g) = g == 3 ? 7 : g, m.WQ_BND_NPT(g) = 2, m.WQ_BND_RATE(g) = 0.25 * g;
    for (int p = 1; p <= 2; ++p) m.WQ_INFLOW_NODE(p) = 2 + p, m.INFLOW_WQ_NROW(p) = 2;
    // Initial values, boundary values and loads in fixed-point ranges;
    // rates in exponent ranges.
    for (auto* a :
         {&m.COD_INIT,     &m.RIN6_INIT,     &m.RON6_INIT,      &m.TIN6_INIT,    &m.TON6_INIT,    &m.DO6_INIT,
          &m.RIN10_INIT,   &m.RDO10_INIT,    &m.RPO10_INIT,     &m.TNI10_INIT,   &m.TNDO10_INIT,  &m.TNPO10_INIT,
          &m.DO10_INIT,    &m.BC_COD,        &m.BC_PI6,         &m.BC_PO6,       &m.BC_NI6,       &m.BC_NO6,
          &m.BC_DO6,       &m.BC_IP10,       &m.BC_NOP10,       &m.BC_DOP10,     &m.BC_IN10,      &m.BC_NON10,
          &m.BC_PON10,     &m.BC_DO10,       &m.WQ_BND_TIME,    &m.BL_COD,       &m.BL_PI6,       &m.BL_PO6,
          &m.BL_NI6,       &m.BL_NO6,        &m.BL_IP10,        &m.BL_NOP10,     &m.BL_POP10,     &m.BL_IN10,
          &m.BL_NON10,     &m.BL_DON10,      &m.INFLOW_WQ_TIME, &m.INFLOW_COD1,  &m.INFLOW_COD6,  &m.INFLOW_PI6,
          &m.INFLOW_PO6,   &m.INFLOW_TNI6,   &m.INFLOW_TNO6,    &m.INFLOW_PI10,  &m.INFLOW_PDO10, &m.INFLOW_PPO10,
          &m.INFLOW_TNI10, &m.INFLOW_TNDO10, &m.INFLOW_TNPO10,  &m.INFLOW_CHL10, &m.INFLOW_ZPN10, &m.WQ_DIFF_HX,
          &m.WQ_DIFF_HY,   &m.WQ_DIFF_V}) {
        ramp(*a, 0.125, 1.0625);
    }
    for (auto* a : {&m.CHL10_INIT, &m.ZPN10_INIT, &m.BC_CHL10, &m.BC_ZPN10}) ramp(*a, 2.5, 0.03125);
    for (auto* a : {&m.DCY_COD, &m.WSC_COD, &m.PRC_COD, &m.PRC_RIN6, &m.DCY_RIN6, &m.WSC_RIN6, &m.PRC_TNT6, &m.DCY_TNT6,
                    &m.WSC_TNT6, &m.PRC_DO6, &m.DCY_DO6}) {
        ramp(*a, 1.5e-5, -2.5e-6);
    }
    for (auto* a : {&m.BRG_COD,       &m.BRG_RIN6,   &m.BRG_TNT6,      &m.CNB_DO6,     &m.PRCA10_CHL, &m.PRCB10_CHL,
                    &m.DTCA10_CHL,    &m.DTCB10_CHL, &m.BRTA10_CHL,    &m.BRTB10_CHL,  &m.BTM10_CHL,  &m.FIS10_CHL,
                    &m.WSC10_CHL,     &m.EXR10_CHL,  &m.RTCL10_CHL,    &m.RTPC_RIN10,  &m.RTPC_TNT10, &m.RAT_DOCHL10,
                    &m.CHL_COD_RATIO, &m.ALZE_ZPN10, &m.BTZE_ZPN10,    &m.ALZD_ZPN10,  &m.BTZD_ZPN10, &m.RTPZ_RIN10,
                    &m.RTPZ_TNT10,    &m.RAT_DOZP10, &m.ZPN_COD_RATIO, &m.WSCD_RIN10,  &m.BRG_RIN10,  &m.SPO_RIN10,
                    &m.WSCD_TNT10,    &m.BRG_TNT10,  &m.SPO_TNT10,     &m.BED_DO_NODE, &m.INFLOW_DO6, &m.INFLOW_DO10}) {
        ramp(*a, 1.0625, 0.75);
    }
    gc.RAT_TOCOP_FIX6 = 40.0, gc.RAT_TOCON_FIX6 = 5.5, gc.RAT_CODTOC_FIX6 = 1.25, gc.RAT_DOTOC_FIX6 = 2.625;
    gc.PADM_DO = 1.157e-5;
    gc.DIF_ZPN_IVL = 2.0e-4, gc.DIF_ZPN_ZSC = 5.0e-5, gc.ZPE_ZPN10_FIX = 0.7, gc.ZPG_ZPN10_FIX = 0.3;
    double* scalars[] = {&gc.PCYA_RIN10_FIX, &gc.PCYB_RIN10_FIX,  &gc.PCYE_RIN10_FIX,  &gc.DCYA_RIN10_FIX,
                         &gc.DCYB_RIN10_FIX, &gc.SAT_RIN_FIX10,   &gc.RTPCP_RIN10_FIX, &gc.RTDCP_RIN10_FIX,
                         &gc.PCYA_TNT10_FIX, &gc.PCYB_TNT10_FIX,  &gc.PCYE_TNT10_FIX,  &gc.DCYA_TNT10_FIX,
                         &gc.DCYB_TNT10_FIX, &gc.SAT_TNT_FIX10,   &gc.RTPCN_TNT10_FIX, &gc.RTDCN_TNT10_FIX,
                         &gc.SAT_DO_FIX10,   &gc.RAT_DOPOP_FIX10, &gc.RAT_DODOP_FIX10, &gc.RAT_CDPOP_FIX10,
                         &gc.RAT_CDDOP_FIX10};
    double v = 3.0e-6;
    for (double* s : scalars) *s = v, v *= 3.5;
    return r;
}

TEST_F(Listings, EchoOfTheWaterQualityParameters)
{
    GlobalConditions& gc = conditions();
    std::vector<ListingRun> runs;
    struct Case {
        const char* name;
        int wq, layers, groups;
        bool uniform;
    };
    const Case cases[] = {{"wq1", 1, 3, 1, true},       {"wq1_11", 1, 11, 1, true}, {"wq2", 2, 11, 1, true},
                          {"wq2_area", 2, 2, 1, false}, {"wq3_two", 3, 3, 2, true}, {"wq3_six_11", 3, 11, 6, true},
                          {"wq3_area", 3, 12, 6, false}};
    for (const Case& c : cases) {
        resetConditions();
        OutputModel r = wqCase(c.wq, c.layers, c.groups, gc);
        if (!c.uniform) gc.WQ_INIT_MODE = 1, gc.WQ_GROUP_MODE = c.wq, gc.IDHP_PARA = 1;
        runs.push_back(capture(c.name, [&] { ECHO_WQ_PARAMETERS(r.d, *r.m, conditions()); }));
        const std::string& e = runs.back().bytes;
        // Values that vary by area are not listed here.
        EXPECT_EQ(e.find(cp("初期濃度")) == std::string::npos, !c.uniform) << c.name;
        EXPECT_EQ(e.find(cp("拡散係数を全領域一定とする")) == std::string::npos, !c.uniform) << c.name;
        EXPECT_NE(e.find(cp("開境界線番号　:　  3     希釈係数 =       0.75\n")), std::string::npos) << c.name;
    }
    // Two groups: the group numbers 1 and 2, and two ratios.
    const std::string& two = runs[4].bytes;
    EXPECT_NE(two.find(cp("  種番号  ") + "           1           2\n"), std::string::npos);
    EXPECT_NE(two.find(cp("(Chi/P)            種番号  ") + "         1         2\n" + std::string(75, ' ') +
                       "    1.0625    1.8125\n"),
              std::string::npos);
    // Eleven layers, six groups: the plankton lines of a group go on under
    // their first value (column 61 of the initial values, 65 of the
    // boundary values).
    const std::string& six = runs[5].bytes;
    EXPECT_NE(six.find(std::string(47, ' ') + "         6" + std::string(3, ' ')), std::string::npos);
    EXPECT_NE(six.find("   4.18750\n" + std::string(60, ' ') + "   4.37500\n"), std::string::npos);
    EXPECT_NE(six.find("   3.34375\n" + std::string(64, ' ') + "   3.43750\n"), std::string::npos);
    // The simple model's load series: five loads, then the line ends.
    EXPECT_NE(runs[2].bytes.find("      1.1875      1.1875      1.1875      1.1875      1.1875\n"), std::string::npos);

    resetConditions();
    OutputModel none(2);
    runs.push_back(capture("wq0", [&] { ECHO_WQ_PARAMETERS(none.d, *none.m, conditions()); }));
    EXPECT_EQ(runs.back().bytes, "\n" + std::string(15, ' ') + cp("拡散計算を行わない") + "\n");
    expectIconvClean(runs);
    expectFortranAgrees(runs);
}

} // namespace

namespace {

// The strip's triangles and coordinates.
struct StripGrid {
    solver::FArray<std::int32_t, 1> n1{4}, n2{4}, n3{4};
    solver::FArray<double, 1> x{kStripNodes}, y{kStripNodes};
    StripGrid()
    {
        const int tri[4][3] = {{1, 2, 5}, {1, 5, 4}, {2, 3, 6}, {2, 6, 5}};
        for (int e = 1; e <= 4; ++e) n1(e) = tri[e - 1][0], n2(e) = tri[e - 1][1], n3(e) = tri[e - 1][2];
        for (int j = 1; j <= kStripNodes; ++j) x(j) = 1000.25 * ((j - 1) % 3), y(j) = -2.5 * ((j - 1) / 3);
    }
    EchoGrid grid() const { return {n1, n2, n3, x, y}; }
};

// Mesh, element and per-area values of a case (wqCase gives the model).
void fillSettings(OutputModel& r, GlobalConditions& gc)
{
    ModelArrays& m = *r.m;
    for (int j = 1; j <= kStripNodes; ++j) {
        m.NODE_CODE(j) = j % 4, m.DEPTH_INIT(j) = 0.5 * j, m.BED_ELEV(j) = 10.0 - j;
        m.LAY_AREA(j) = j % 2 + 1, m.NODE_LAY_GROUP(j) = 3 - j % 3;
    }
    ramp(m.ELEM_AREA, 0.5, 1250.125);
    ramp(m.ELEM_MANNING, 0.025, 0.001);
    ramp(m.EDY_PAR_H, 0.01, 0.0025);
    ramp(m.INTER_STRESS_COEF, 0.0013, 0.0001);
    for (int e = 1; e <= r.d.NELEM; ++e) m.VEG_COEF(e) = e % 2 == 0 ? 0.75 * e : 0.0, m.VEG_TOP(e) = 2.5 * e;
    for (auto* a : {&m.TTT_INT, &m.SAL_INT, &m.DEN_DIFF_H1, &m.DEN_DIFF_V}) ramp(*a, 0.5, 0.25);
    gc.icon(6) = r.d.NELEM_DEN > 1 ? 1 : 0;
}

TEST_F(Listings, EchoOfTheNodeElementAndWaterQualitySettings)
{
    GlobalConditions& gc = conditions();
    const StripGrid grid;
    std::vector<ListingRun> runs;
    struct Case {
        const char* name;
        int wq, layers, groups;
        bool density, wind, varying;
        int layerMode, roughMode, diffusion;
    };
    const Case cases[] = {
        {"set1_L3", 1, 3, 1, true, false, true, 1, 1, 1},     {"set1_L1", 1, 1, 1, false, true, true, 1, 2, 3},
        {"set1_L12", 1, 12, 1, true, true, true, 0, 3, 1},    {"set2_L3", 2, 3, 1, true, false, true, 1, 1, 3},
        {"set2_L12", 2, 12, 1, true, true, true, 1, 3, 1},    {"set3_L12", 3, 12, 2, false, false, true, 1, 1, 0},
        {"set3_six", 3, 3, 6, true, true, true, 2, 1, 1},     {"set0", 0, 2, 1, false, false, false, 1, 1, 0},
        {"set_uniform", 2, 4, 1, true, false, false, 1, 1, 0}};
    for (const Case& c : cases) {
        resetConditions();
        OutputModel filled = wqCase(c.wq, c.layers, c.groups, gc, c.density);
        fillSettings(filled, gc);
        gc.icon(7) = c.wq, gc.icon(14) = c.wind ? 2 : 0, gc.LAYER_MODE = c.layerMode, gc.ROUGH_MODE = c.roughMode;
        gc.DEN_INT_P = c.varying ? 1 : 0, gc.IDH_PARA = c.diffusion, gc.IDHP_PARA = c.diffusion;
        gc.WQ_INIT_MODE = c.varying ? 1 : 0, gc.WQ_GROUP_MODE = c.varying ? c.wq : 0;
        runs.push_back(capture(c.name, [&] { ECHO_WQ_SETTINGS(filled.d, *filled.m, grid.grid(), conditions()); }));
    }
    const auto has = [&](int run, const std::string& text) { return runs[run].bytes.find(text) != std::string::npos; };
    // One layer: the element heading ends in " 第", the rows carry no
    // interface values; an element without vegetation has blank columns.
    EXPECT_TRUE(has(1, cp(" :  樹木密度 パラメータ  : 第\n")));
    EXPECT_TRUE(has(1, "0.0100  :" + std::string(23, ' ') + ":\n"));
    EXPECT_TRUE(has(1, "0.0125  :     1.5000      5.00  :\n"));
    // The layer group of the nodes only with LAY_FRX = 1 and two layers or
    // more.
    EXPECT_TRUE(has(1, "         6         2       2000.500         -2.500     3.000     4.000         1\n"));
    EXPECT_TRUE(has(4, "     3.000     4.000         1         3\n"));
    EXPECT_TRUE(has(2, "     3.000     4.000         1\n"));
    // Twelve layers: seven interfaces, eight layers in the density and
    // model-1 tables (the model-1 heading ends in " 第", no unit line), all
    // twelve in the model-2 and model-3 initial values.
    EXPECT_TRUE(has(2, cp("第  7 層  第\n")));
    EXPECT_FALSE(has(2, cp(" 第  8 層 \n")));
    EXPECT_TRUE(has(2, cp("第  8 層  第\n              1    0.1250")));
    EXPECT_FALSE(has(2, cp("（g/m**3）（g/m**3）")));
    EXPECT_TRUE(has(4, cp("第 12  層 \n")));
    EXPECT_TRUE(has(5, cp("第 12  層\n")));
    EXPECT_FALSE(has(4, cp("第　　9")));
    // Nothing varies: only the node and element tables.
    EXPECT_FALSE(has(8, cp("水域毎可変")));
    expectIconvClean(runs);
    expectFortranAgrees(runs);
}

} // namespace

namespace {

// The sediment settings with the sediment switch forced on: every kind of
// sediment boundary (by the density boundary kind), supply by percentage
// and in equilibrium, both settling laws and diffusion forms, and formula
// values outside their tables, which show blanks.
TEST_F(Listings, EchoOfTheSedimentSettings)
{
    GlobalConditions& gc = conditions();
    std::vector<ListingRun> runs;
    for (int variant = 0; variant < 2; ++variant) {
        resetConditions();
        OutputModel r(3, [](Dimensions& d) {
            d.NBOUND = 4;
            d.NBND_NODE_MAX = 2;
            d.NNODE_SED = d.NNODE, d.NELEM_SED = d.NELEM;
            d.NGRAIN_SED = 3, d.NBED_SED = 3;
        });
        ModelArrays& m = *r.m;
        gc.NBOUND = 4, gc.icon(13) = 1, gc.icon(12) = 1 - variant;
        gc.START_TIME = 600.0, gc.DT = 0.5, gc.BED_STEP_START = 100, gc.BED_STEP_END = 7200, gc.BED_ACCEL_FACTOR = 10.0;
        gc.STATIC_FRICTION = 0.7, gc.KINETIC_FRICTION = 0.45, gc.S_S = 1.65, gc.RAMDA = 40.0, gc.DDM = 0.05;
        gc.SNS = 7.0, gc.NGRAIN = 3, gc.NSUS_CLASS = 2, gc.NFIXED_ELEM = 12 * variant, gc.IBK_00 = 1 - variant;
        gc.I_TAU = 1, gc.IEES_ALF = 0.125, gc.IEES_RWC = 0.35, gc.WWW_PAR = variant, gc.ITYPE_SUS = 2 * variant;
        gc.SUS_INIT_CONC = 12.5, gc.SED_SPECIFIC_GRAVITY = 1.6;
        gc.IFCS_00 = variant == 0 ? 1 : 3, gc.IEES_00 = variant == 0 ? 3 : -1;
        gc.ICAS_00 = 2;
        for (int i = 1; i <= 3; ++i) {
            m.GRAIN_DIAM(i) = 0.0003 * i, m.TAUSTAR_C(i) = 0.05 + 0.001 * i;
            m.FALL_VELOCITY(i) = 0.0125 * i;
        }
        m.SUS_DIFF_H(1) = 0.5, m.SUS_DIFF_V(1) = 2.5e-4;
        for (int g = 1; g <= 4; ++g) {
            m.DEN_BND_TYPE(g) = g - 1, m.BND_SUPPLY_RATIO(g) = g == 1 ? 100.0 : 37.5 * g;
            for (int i = 1; i <= 3; ++i) m.BND_SUS_CONC(g, i) = 1.25 * g + i;
        }
        m.BND_QPS_SS(3) = 2.5, m.BND_IQS_SS(3) = -4, m.BND_LINN_ES(4) = 1, m.SUS_BND_RATIO(4) = 0.8;
        runs.push_back(
            capture("sediment_" + std::to_string(variant), [&] { ECHO_RUN_CONDITIONS(r.d, m, conditions()); }));
        // The bed tables and the suspended-load diffusion of the settings.
        for (int j = 1; j <= kStripNodes; ++j) {
            m.MOVABLE_DEPTH(j) = 0.5 * j, m.BED_ANGLE(j) = 30.0 + j, m.MEAN_DIAM(j) = 0.6;
            for (int b = 1; b <= 3; ++b) {
                m.BED_LAYER_THICK(j, b) = 0.05 * b;
                for (int i = 1; i <= 3; ++i) m.BED_FRACTION(j, i, b) = 0.125 * (i + b);
            }
        }
        for (int e = 1; e <= r.d.NELEM; ++e) m.SUS_DIFF_H(e) = 0.25 * e, m.SUS_DIFF_H2(e) = 0.5, m.SUS_DIFF_V(e) = 1e-4;
        gc.ISDM = 1 - variant, gc.icon(12) = 1, gc.ITYPE_SUS = 1 + 2 * variant;
        runs.push_back(capture("sediment_settings_" + std::to_string(variant),
                               [&] { ECHO_WQ_SETTINGS(r.d, m, StripGrid().grid(), conditions()); }));
    }
    const std::string& a = runs[0].bytes;
    const std::string& b = runs[2].bytes;
    EXPECT_NE(a.find(cp("掃流砂と浮遊砂の河床変動を行う \n")), std::string::npos);
    EXPECT_NE(a.find(cp("河床変動計算開始時間    =     650.00\n")), std::string::npos);
    EXPECT_NE(a.find(cp("使用する流砂量式　：　芦田・道上　式") + std::string(12, ' ') + "\n"), std::string::npos);
    EXPECT_NE(a.find(cp("開境界線　    －　    1　：　平衡給砂\n")), std::string::npos);
    EXPECT_NE(a.find(cp("開境界線　    －　    2　：　給砂量     75.00　％\n")), std::string::npos);
    EXPECT_NE(a.find(cp("α ＝　")), std::string::npos);
    EXPECT_NE(a.find(cp("  浮遊砂濃度 =  2.5 * 10 ** (   -4 ) * 流量 ** 2\n")), std::string::npos);
    // Formula values outside their tables: 26 blanks.
    EXPECT_NE(b.find(cp("使用する流砂量式　：　") + std::string(26, ' ') + "\n"), std::string::npos);
    EXPECT_EQ(b.find(cp("浮遊砂データ")), std::string::npos);
    EXPECT_NE(b.find(cp("部分河床変動　　   12  要素")), std::string::npos);
    // Deeper bed layers only with ISDM = 1; suspended-load diffusion per
    // element with ITYPE_SUS = 1, one empty line with 3.
    EXPECT_NE(runs[1].bytes.find(cp(" 第         3   層")), std::string::npos);
    EXPECT_NE(runs[1].bytes.find(cp("浮遊砂の拡散係数")), std::string::npos);
    EXPECT_EQ(runs[3].bytes.find(cp(" 第         2   層")), std::string::npos);
    EXPECT_EQ(runs[3].bytes.substr(runs[3].bytes.size() - 3), "0\n\n");
    expectIconvClean(runs);
    expectFortranAgrees(runs);
}

} // namespace

namespace {

// The start-up echo: its three parts in order under their switches,
// nothing with the print file off.
TEST_F(Listings, EchoAtStartUp)
{
    GlobalConditions& gc = conditions();
    const StripGrid grid;
    OutputModel r = wqCase(2, 2, 1, gc);
    const auto firstOf = [](const ListingRun& run, const std::string& text) {
        for (std::size_t i = 0; i < run.records.size(); ++i) {
            if (run.records[i].layout.find(text) != std::string::npos) return static_cast<int>(i);
        }
        return -1;
    };
    gc.icon(8) = 1;
    const ListingRun all = capture("all", [&] { echoRunConditions(r.d, *r.m, grid.grid(), conditions()); });
    const int conditionsAt = firstOf(all, "層数"), parametersAt = firstOf(all, "生態系（一般）モデル"),
              settingsAt = firstOf(all, "節点番号　　コード");
    EXPECT_EQ(conditionsAt, 1);
    EXPECT_LT(conditionsAt, parametersAt);
    EXPECT_LT(parametersAt, settingsAt);

    gc.icon(7) = 0;
    const ListingRun noWq = capture("no_wq", [&] { echoRunConditions(r.d, *r.m, grid.grid(), conditions()); });
    EXPECT_EQ(firstOf(noWq, "拡散計算"), -1);
    EXPECT_GT(firstOf(noWq, "節点番号　　コード"), 0);

    gc.icon(8) = 0;
    EXPECT_EQ(firstOf(capture("no_settings", [&] { echoRunConditions(r.d, *r.m, grid.grid(), conditions()); }),
                      "節点番号　　コード"),
              -1);

    gc.icon(1) = 1, gc.icon(8) = 1, gc.icon(7) = 2;
    EXPECT_EQ(capture("off", [&] { echoRunConditions(r.d, *r.m, grid.grid(), conditions()); }).bytes, "");
}

} // namespace

namespace {

// The run conditions of layerflow_zonewind: the wind as one line after the
// eddy viscosity whatever the wind form, the heat budget as its constant
// record, every density boundary in its constant form.
TEST_F(Listings, ZonewindEchoOfTheRunConditions)
{
    GlobalConditions& gc = conditions();
    std::vector<ListingRun> runs;
    EchoOptions o;
    o.heldWind = true;
    for (int density : {0, 1}) {
        for (int wind : {0, 1, 2}) {
            resetConditions();
            OutputModel r(11, [](Dimensions& d) {
                d.NBOUND = 7;
                d.NBND_NODE_MAX = 2;
                d.NSERIES = 13;
                d.NTIDE_CONST = 12;
                d.NWIND_SERIES = 3;
                d.NINFLOW_PT = 2;
                d.NHEAT_SERIES = 2;
            });
            fillRichCase(r, gc);
            gc.icon(6) = density, gc.icon(14) = wind;
            // The variant holds its four heat constants where the constant
            // branch of layerflow does.
            r.m->HEAT_SER_QQS(1) = 1000.0 * 10000.0 / 86400.0, r.m->HEAT_SER_QCL(1) = 0.3;
            r.m->HEAT_SER_QTMP(1) = 21.5, r.m->HEAT_SER_QSDP(1) = 0.654;
            const std::string name = "zonewind_echo_" + std::to_string(density) + std::to_string(wind);
            runs.push_back(capture(name, [&] { ECHO_RUN_CONDITIONS(r.d, *r.m, gc, o); }));
            const std::string& e = runs.back().bytes;
            const std::string windLine =
                cp(wind == 0 ? "\n               風の影響を考慮しない\n" : "\n               風の影響を考する\n");
            const std::size_t eddy = e.find(cp("渦動粘性係数を")), windAt = e.find(windLine),
                              vegetation = e.find(cp("植生等による抵抗"));
            ASSERT_NE(windAt, std::string::npos) << name;
            EXPECT_LT(eddy, windAt);
            EXPECT_LT(windAt, vegetation);
            EXPECT_EQ(e.find(cp("水面剪断力")), std::string::npos) << name;
            EXPECT_EQ(e.find(cp("風の影響"), windAt + windLine.size()), std::string::npos) << name;
            if (density == 1) {
                EXPECT_NE(e.find(cp("\n\n\n               完全晴天時の日射量 (cal/m*2/s)  =      115.74\n"
                                    "               雲量 (%)                        =       30.00\n"
                                    "               接水気層の温度 (℃)             =       21.50\n"
                                    "               接水気層の温度 (%)              =       65.40\n")),
                          std::string::npos)
                    << name;
                EXPECT_EQ(e.find(cp("水面での熱収支")), std::string::npos) << name;
                // Group 2, per node in layerflow, in the constant form.
                EXPECT_NE(e.find(cp("開境界線番号　:　  2  　水温・塩素濃度　一定値")), std::string::npos) << name;
                EXPECT_EQ(e.find(cp("節点ごとに指定")), std::string::npos) << name;
            }
        }
    }
    expectIconvClean(runs);
    expectFortranAgrees(runs);
}

// The simple model of layerflow_zonewind on COD: its four ratios and the
// COD production ahead of the fourteen coefficients of layerflow.
TEST_F(Listings, ZonewindEchoOfTheSimpleModelParameters)
{
    GlobalConditions& gc = conditions();
    std::vector<ListingRun> runs;
    for (int layers : {1, 12}) {
        resetConditions();
        OutputModel r = wqCase(2, layers, 1, gc);
        for (int i = 0; i < 4; ++i) gc.TOC6_RATIOS[i] = 41.5 - 10.0 * i;
        solver::FArray<double, 2> prc(r.d.NELEM, layers);
        ramp(prc, 2.0e-6, 1.0e-7);
        EchoOptions o;
        o.COD6_PRC = &prc;
        runs.push_back(
            capture("zonewind_wq2_" + std::to_string(layers), [&] { ECHO_WQ_PARAMETERS(r.d, *r.m, gc, o); }));
        const std::string& e = runs.back().bytes;
        EXPECT_NE(e.find(cp("               ＣＯＤ・有機態リン比 (COD/OP)              41.500\n"
                            "               ＣＯＤ・有機態窒素比 (COD/ON)              31.500\n"
                            "               ＤＯ・有機態リン比 (DO/OP)                 21.500\n"
                            "               ＤＯ・有機態窒素比 (DO/ON)                 11.500\n")),
                  std::string::npos)
            << e;
        EXPECT_EQ(e.find("TOC"), std::string::npos);
        const std::size_t table = e.find(cp("緒係数を全領域一定とする"));
        ASSERT_NE(table, std::string::npos);
        const std::size_t first = e.find(cp("\n               有機態CODの生産速度（1/s）               "), table);
        const std::size_t second = e.find(cp("\n               有機態CODの浄化係数（1/s）               "), table);
        ASSERT_NE(first, std::string::npos);
        EXPECT_LT(first, second);
        // Fifteen label lines in order, the twelve per-layer ones written
        // again for the layers after the tenth.
        const char* const labels[] = {
            "有機態CODの生産速度（1/s）", "有機態CODの浄化係数（1/s）", "有機態CODの沈降速度（m/s）",
            "有機態CODの底面溶出量",      "有機態リンの生産速度",       "有機態リンの浄化係数",
            "無機態リンの沈降速度",       "無機態リンの底面溶出量",     "有機態窒素の生産速度",
            "有機態窒素の浄化係数",       "無機態窒素の沈降速度",       "無機態窒素の底面溶出量",
            "溶存酸素量の生産速度",       "溶存酸素量の消費速度",       "溶存酸素量の底泥での消費速度"};
        std::size_t at = table;
        for (int i = 0; i < 15; ++i) {
            const bool bottom = i == 3 || i == 7 || i == 11 || i == 14;
            for (int copy = 0; copy < (layers > 10 && !bottom ? 2 : 1); ++copy) {
                const std::size_t next = e.find("\n" + std::string(15, ' ') + cp(labels[i]), at);
                ASSERT_NE(next, std::string::npos) << labels[i];
                at = next + 1;
            }
        }
    }
    expectIconvClean(runs);
    expectFortranAgrees(runs);
}

} // namespace

namespace {

// The wind of every element, by element number.
struct ElementWind {
    solver::FArray<double, 1> speed{4}, dir{4};
    ElementWind()
    {
        for (int e = 1; e <= 4; ++e) speed(e) = 1.5 * e, dir(e) = 45.0 * e;
    }
};

// The settings of layerflow_zonewind: the element table with the wind of
// every element in its four layouts, the simple model by area at 1, 8 and
// 12 layers (initial values of at most 8 layers, the COD production in
// every parameter table).
TEST_F(Listings, ZonewindEchoOfTheSettings)
{
    GlobalConditions& gc = conditions();
    const StripGrid grid;
    const ElementWind wind;
    std::vector<ListingRun> runs;
    for (int layers : {1, 8, 12}) {
        for (int windOn : {0, 1}) {
            resetConditions();
            OutputModel r = wqCase(2, layers, 1, gc, true);
            fillSettings(r, gc);
            gc.icon(7) = 2, gc.icon(14) = windOn ? 2 : 0, gc.ROUGH_MODE = layers == 8 ? 3 : 1;
            gc.WQ_INIT_MODE = 1, gc.WQ_GROUP_MODE = 2;
            solver::FArray<double, 2> prc(r.d.NELEM, layers);
            ramp(prc, 3.0e-6, 2.5e-7);
            EchoOptions o;
            o.heldWind = true;
            o.COD6_PRC = &prc;
            o.ELEM_WIND_SPEED = &wind.speed;
            o.ELEM_WIND_DIR = &wind.dir;
            const std::string name = "zonewind_settings_" + std::to_string(layers) + "_" + std::to_string(windOn);
            runs.push_back(capture(name, [&] { ECHO_WQ_SETTINGS(r.d, *r.m, grid.grid(), gc, o); }));
            const std::string& e = runs.back().bytes;
            EXPECT_NE(e.find(cp("  :  樹木密度 パラメータ  :      風速      風向  :")), std::string::npos) << name;
            // Element 2 has vegetation, element 1 none.
            if (windOn) {
                EXPECT_NE(e.find(cp("  : ") + std::string(20, ' ') + "  :     1.500    45.000  :"), std::string::npos);
                EXPECT_NE(e.find("      5.00  :     3.000    90.000  :"), std::string::npos) << name;
            } else {
                EXPECT_NE(e.find(cp("  : ") + std::string(20, ' ') + "  :" + std::string(20, ' ') + "  :"),
                          std::string::npos);
                EXPECT_NE(e.find("      5.00  :" + std::string(20, ' ') + "  :"), std::string::npos) << name;
            }
            // Initial values of layers 1..min(NLAYER, 8).
            EXPECT_NE(e.find(cp("第" + std::string(2, ' ') + std::to_string(std::min(layers, 8)) + "  層 \n")),
                      std::string::npos)
                << name;
            EXPECT_EQ(e.find(cp("第  9  層 \n")), std::string::npos) << name;
            // The COD production heads the first table, fifteen values.
            EXPECT_NE(e.find(cp(" 要素番号    生産速度    浄化係数    沈降速度    底面溶出  :")), std::string::npos);
            EXPECT_NE(e.find("         1   0.300E-05   0.150E-04"), std::string::npos) << name;
            if (layers > 1) {
                EXPECT_NE(e.find(cp(" 要素番号    生産速度    浄化係数    沈降速度  :   生産速度")), std::string::npos);
                EXPECT_EQ(e.find(cp("\n      第  9 層 \n")), std::string::npos);
            }
        }
    }
    expectIconvClean(runs);
    expectFortranAgrees(runs);
}

// The lines of text, without the line ends.
std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> out;
    std::istringstream in(bytes);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The lines of a and of b outside their longest common subsequence.
std::pair<std::vector<std::size_t>, std::vector<std::size_t>> differingLines(const std::vector<std::string>& a,
                                                                             const std::vector<std::string>& b)
{
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> L(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            L[i][j] = a[i] == b[j] ? L[i + 1][j + 1] + 1 : std::max(L[i + 1][j], L[i][j + 1]);
    std::vector<std::size_t> onlyA, onlyB;
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (a[i] == b[j]) {
            ++i, ++j;
        } else if (L[i + 1][j] >= L[i][j + 1]) {
            onlyA.push_back(i++);
        } else {
            onlyB.push_back(j++);
        }
    }
    for (; i < n; ++i) onlyA.push_back(i);
    for (; j < m; ++j) onlyB.push_back(j);
    return {onlyA, onlyB};
}

// One case (zoned wind, density model on, the simple model with parameters
// by area, 12 layers): the echoes of layerflow_zonewind and layerflow
// differ only in the records of the variant.
TEST_F(Listings, ZonewindEchoDiffersFromTheBaseInItsOwnRecordsOnly)
{
    GlobalConditions& gc = conditions();
    const StripGrid grid;
    const ElementWind wind;
    OutputModel r = wqCase(2, 12, 1, gc, true);
    fillSettings(r, gc);
    ModelArrays& m = *r.m;
    gc.icon(1) = 0, gc.icon(6) = 1, gc.icon(7) = 2, gc.icon(8) = 1, gc.icon(9) = 1, gc.icon(14) = 2;
    gc.WQ_GROUP_MODE = 2, gc.HEAT_SERIES_MODE = 0;
    for (int i = 0; i < 4; ++i) gc.TOC6_RATIOS[i] = 3.5 + i;
    m.HEAT_SER_QQS(1) = 0.125, m.HEAT_SER_QCL(1) = 0.4, m.HEAT_SER_QTMP(1) = 18.0, m.HEAT_SER_QSDP(1) = 0.7;
    for (int g = 1; g <= 3; ++g) m.DEN_BND_TYPE(g) = 1;
    solver::FArray<double, 2> prc(r.d.NELEM, 12);
    ramp(prc, 3.0e-6, 2.5e-7);
    EchoOptions o;
    o.heldWind = true;
    o.COD6_PRC = &prc;
    o.ELEM_WIND_SPEED = &wind.speed;
    o.ELEM_WIND_DIR = &wind.dir;
    const ListingRun base = capture("base", [&] { echoRunConditions(r.d, m, grid.grid(), gc); });
    const ListingRun variant = capture("variant", [&] { echoRunConditions(r.d, m, grid.grid(), gc, o); });
    const std::vector<std::string> a = linesOf(base.bytes), b = linesOf(variant.bytes);
    const auto [onlyBase, onlyVariant] = differingLines(a, b);

    // The lines that may differ: the wind (its series block in layerflow,
    // one line in the variant), the heat budget record, the ratios of the
    // simple model, the element table's heading and rows, and the heads and
    // rows of the simple model's parameter tables.
    const std::vector<std::string> markers = {cp("風の影響を考する"),
                                              cp("水面剪断力"),
                                              cp("No.        時間        風向"),
                                              cp("水面での熱収支"),
                                              cp("完全晴天時の日射量"),
                                              cp("雲量 (%)"),
                                              cp("接水気層の温度"),
                                              cp("有機物"),
                                              cp("ＣＯＤ・有機態"),
                                              cp("ＤＯ・有機態"),
                                              cp("樹木密度 パラメータ"),
                                              cp("要素番号"),
                                              cp("（1/s）")};
    const std::size_t boundaries = std::find(a.begin(), a.end(), cp("          開境界")) - a.begin();
    auto allowed = [&](const std::string& l, bool inBase, std::size_t at) {
        if (l.find_first_not_of(' ') == std::string::npos) return true;
        for (const std::string& k : markers)
            if (l.find(k) != std::string::npos) return true;
        // The rows of the element table and of the parameter tables.
        const bool elementRow = l.size() > 43 && l.compare(40, 3, "  :") == 0 &&
                                l.substr(0, 40).find_first_not_of(" 0123456789") == std::string::npos;
        const bool parameterRow = l.compare(0, 10, std::string(10, ' ')) == 0 && l.find(" :") != std::string::npos &&
                                  l.find("E-") != std::string::npos;
        // The wind series rows of layerflow, before the open boundaries.
        const bool windRow = inBase && at < boundaries && l.find_first_not_of(" 0123456789.-") == std::string::npos;
        return elementRow || parameterRow || windRow;
    };
    for (std::size_t i : onlyBase) EXPECT_TRUE(allowed(a[i], true, i)) << "layerflow line " << i + 1;
    for (std::size_t j : onlyVariant) EXPECT_TRUE(allowed(b[j], false, j)) << "variant line " << j + 1;
    auto differs = [](const std::vector<std::string>& lines, const std::vector<std::size_t>& at,
                      const std::string& text) {
        for (std::size_t i : at)
            if (lines[i].find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(differs(b, onlyVariant, cp("風の影響を考する")));
    EXPECT_TRUE(differs(a, onlyBase, cp("水面剪断力（時系列データ）")));
    EXPECT_TRUE(differs(b, onlyVariant, cp("               接水気層の温度 (%)              =       70.00")));
    EXPECT_TRUE(differs(b, onlyVariant, cp("ＤＯ・有機態窒素比 (DO/ON)           ")));
    // Every element row carries its wind.
    int elementRows = 0;
    for (std::size_t j : onlyVariant)
        elementRows += b[j].size() > 43 && b[j].compare(40, 3, "  :") == 0 &&
                               b[j].substr(0, 40).find_first_not_of(" 0123456789") == std::string::npos
                           ? 1
                           : 0;
    EXPECT_EQ(elementRows, 4);
}

} // namespace
