// layerflow_zonewind on calculation files built by umbo_casebuilder on a
// mesh of the triangulation engine: the wind of every triangle and its
// stress, the readers against those of layerflow on the same file, the
// heat constants, the stops and the program itself.
#include "ZonewindCase.h"

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/core/Constants.h"
#include "layerflow/zonewind/Wind.h"
#include "layerflow/zonewind/ZonewindArrays.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace lftest;

// The drag law as written for the zoned wind: factor c(W), stress
// s = c (W W), angle D (pi / 180), stress (-(s sin a), s cos a).
struct Stress {
    double x, y;
};
// Recomputes the stress independently of the solver, so the tests can compare against it. The
// ranges meet at 1 and 15 m/s: exactly 1 takes the power law (c = 1.5e-6) and exactly 15 the
// constant factor. For 10 m/s, c = 6e-7 * sqrt(10) = 1.8974e-6 and s = 1.8974e-4.
Stress expectedStress(double W, double D)
{
    // Zero speed needs its own answer within the low range: the power of 0 is 0, the division
    // would give infinity, and infinity times W * W would be NaN. The exponent is 0.2 in single
    // precision widened to double, about 0.200000003; a plain 0.2 could change the last bits,
    // which AppliesTheDragLawOnlyWithWind compares exactly.
    double c = 0.0;
    if (W < 0.0)
        c = 0.0;
    else if (W <= 1.0)
        c = W == 0.0 ? 0.0 : 1.5e-6 / std::pow(W, static_cast<double>(0.2f));
    else if (W < 15.0)
        c = 6e-7 * std::sqrt(W);
    else
        c = 3.12e-6;
    // The grouping matters for the exact comparisons: c * W * W without the parentheses, or D * pi
    // / 180 below, may round differently in the last bit.
    const double s = c * (W * W);
    const double a = D * (3.141592653589793 / 180.0);
    // Direction 0 gives a stress along +y, 90 along -x, 180 along -y and -90 along +x.
    return {-(s * std::sin(a)), s * std::cos(a)};
}

// Writes the three statements of group g. The tests pass para 1 for a group whose wind is set and
// 2 for one that the program must refuse.
std::string zone(int g, double speed, double dir, int para = 1)
{
    const std::string s = "complex SURF_STRESS " + std::to_string(g);
    char buf[256];
    // 17 significant digits bring a double back unchanged from text, so the speeds and directions
    // read by the program can be compared with EXPECT_EQ.
    std::snprintf(buf, sizeof buf,
                  "%s integer SURF_CO_PARA %d\n%s real WIND_MAG_FRX %.17g\n%s real WIND_DIR_FRX %.17g\n", s.c_str(),
                  para, s.c_str(), speed, s.c_str(), dir);
    return buf;
}

// "SURF_STRESS" with groups 2 .. n of (speed, direction) and group 1 unset.
std::string zones(const std::vector<std::pair<double, double>>& winds)
{
    std::string s = "integer ICON_14 2\ncomplex SURF_STRESS 1 integer SURF_CO_PARA 0\n";
    // Numbering starts at 2 because group 1 is the unset one, so winds[0] belongs to cell value 2,
    // winds[1] to cell value 3 and so on.
    for (std::size_t i = 0; i < winds.size(); ++i) s += zone(int(i) + 2, winds[i].first, winds[i].second);
    return s;
}

class ZonedWind : public ZoneCase {};

TEST_F(ZonedWind, EveryTriangleTakesItsZonesWindAndStress)
{
    // Entry 0 stands for the unset group 1, for which no wind is expected. Entries 1 to 3 are
    // written as groups 2 to 4, so cell value c always finds its expected wind at winds[c - 1].
    const std::vector<std::pair<double, double>> winds = {{0.0, 0.0}, {10.0, 90.0}, {0.0, 45.0}, {15.0, 180.0}};
    std::vector<int> cell;
    // shareOf has to deal out zones within 1 .. 4 and give each at least one triangle: the value
    // indexes winds below, and the checks after the loop look up a triangle of every zone.
    for (int e = 1; e <= nelem(); ++e) cell.push_back(shareOf(e, 4));
    const Dump d = readers(kZonewindDriver,
                           build(caseText(zones({winds[1], winds[2], winds[3]}) + cellAttribute("SURF_STRESS", cell))));
    const auto &speed = d.at("ELEM_WIND_SPEED").values, &dir = d.at("ELEM_WIND_DIR").values,
               &tx = d.at("ELEM_WIND_TAU_X").values, &ty = d.at("ELEM_WIND_TAU_Y").values;
    ASSERT_EQ(speed.size(), std::size_t(nelem()));
    for (int e = 1; e <= nelem(); ++e) {
        SCOPED_TRACE("triangle " + std::to_string(e));
        const auto [W, D] = winds[std::size_t(cell[e - 1] - 1)];
        // A still zone drops its direction: group 3 is written with 0 m/s at 45 degrees and must
        // read back as direction 0. Uniform calm behaves differently, see
        // UniformCalmKeepsItsDirection.
        const double Dexp = W == 0.0 ? 0.0 : D;
        const Stress s = expectedStress(W, Dexp);
        // The tolerance scales with the stress itself, so in a still zone it is 0 and both
        // components must be exactly zero.
        const double tol = 1e-15 * std::hypot(s.x, s.y);
        EXPECT_EQ(speed[e - 1], W);
        EXPECT_EQ(dir[e - 1], Dexp);
        EXPECT_NEAR(tx[e - 1], s.x, tol);
        EXPECT_NEAR(ty[e - 1], s.y, tol);
    }
    // The four zones: still, 10 m/s from 90 degrees, still at 45 degrees,
    // 15 m/s from 180 degrees.
    const auto at = [&](int z) { return std::size_t(std::find(cell.begin(), cell.end(), z) - cell.begin()); };
    // These literal values do not depend on expectedStress, so a mistake shared by the helper and
    // the solver would still show.
    EXPECT_EQ(tx[at(1)], 0.0);
    EXPECT_EQ(ty[at(1)], 0.0);
    EXPECT_EQ(dir[at(3)], 0.0);
    EXPECT_EQ(tx[at(3)], 0.0);
    EXPECT_EQ(ty[at(3)], 0.0);
    // 6e-7 * sqrt(10) * 100 = 1.8974e-4, along -x for 90 degrees. The y part is not exactly zero,
    // because the cosine of the rounded angle is about 6e-17; this leaves roughly 1e-20, hence the
    // small tolerance on the next line.
    EXPECT_NEAR(tx[at(2)], -1.8974e-4, 1e-8);
    EXPECT_NEAR(ty[at(2)], 0.0, 1e-19);
    EXPECT_NEAR(tx[at(4)], 0.0, 1e-18);
    // 3.12e-6 * 15 * 15 = 7.02e-4, along -y for 180 degrees.
    EXPECT_NEAR(ty[at(4)], -7.02e-4, 1e-16);
}

TEST_F(ZonedWind, UniformWindEqualsOneZoneBitForBit)
{
    // The two cases get separate file names so that both can be built in the same test.
    const Dump uniform =
        readers(kZonewindDriver, build(caseText("integer ICON_14 1\nreal WIND_MAG 10\nreal WIND_DIR 90\n"), "u.cgn"));
    const Dump zoned = readers(
        kZonewindDriver,
        build(caseText(zones({{10.0, 90.0}}) + cellAttribute("SURF_STRESS", std::vector<int>(nelem(), 2))), "z.cgn"));
    for (const char* name : {"ELEM_WIND_SPEED", "ELEM_WIND_DIR", "ELEM_WIND_TAU_X", "ELEM_WIND_TAU_Y"}) {
        EXPECT_EQ(uniform.at(name).values, zoned.at(name).values) << name;
        // Two empty arrays would also compare equal, so the length is checked too; the nonzero
        // stress after the loop likewise rules out a match of all zeros.
        EXPECT_EQ(uniform.at(name).values.size(), std::size_t(nelem())) << name;
    }
    EXPECT_NE(uniform.at("ELEM_WIND_TAU_X").values[0], 0.0);
}

TEST_F(ZonedWind, UniformCalmKeepsItsDirection)
{
    // With the uniform switch the direction is kept as given even at speed 0; only the stress
    // vanishes.
    const Dump d = readers(kZonewindDriver, build(caseText("integer ICON_14 1\nreal WIND_MAG 0\nreal WIND_DIR 45\n")));
    EXPECT_EQ(d.at("ELEM_WIND_DIR").values, std::vector<double>(std::size_t(nelem()), 45.0));
    EXPECT_EQ(d.at("ELEM_WIND_TAU_Y").values, std::vector<double>(std::size_t(nelem()), 0.0));
}

TEST(WindStressZones, AppliesTheDragLawOnlyWithWind)
{
    layerflow::Constants k;
    // elementWindStress takes the constants as an argument, so the block has to be set before the
    // first call.
    layerflow::setConstantsBlock(k);
    // One case for each range of the drag law and for its edges: negative, zero, below 1, exactly
    // 1, between, exactly 15 and above. The angles 720 and -90 show that directions outside 0 ..
    // 360 are accepted and not rejected or clipped.
    const std::vector<std::pair<double, double>> cases = {{-3.0, 30.0}, {0.0, 45.0},   {0.5, 10.0},  {1.0, 0.0},
                                                          {10.0, 0.0},  {15.0, 720.0}, {20.0, -90.0}};
    const int n = int(cases.size());
    layerflow::zonewind::ZonewindArrays z;
    layerflow::Dimensions d;
    d.NNODE = 3;
    d.NELEM = n;
    d.NLAYER = 1;
    const char* current = "";
    z.allocate(layerflow::ArrayExtents(d, layerflow::FieldRows::Full), current);
    for (int e = 1; e <= n; ++e) {
        z.ELEM_WIND_SPEED(e) = cases[std::size_t(e - 1)].first;
        z.ELEM_WIND_DIR(e) = cases[std::size_t(e - 1)].second;
    }
    layerflow::GlobalConditions gc;
    // Uniform (1) and zoned (2) wind must give the same stress here, since by this point both are
    // only a speed and a direction per triangle.
    for (int wind : {1, 2}) {
        gc.icon(14) = wind;
        layerflow::zonewind::elementWindStress(d, z, gc, k);
        for (int e = 1; e <= n; ++e) {
            const Stress s = expectedStress(z.ELEM_WIND_SPEED(e), z.ELEM_WIND_DIR(e));
            EXPECT_EQ(z.ELEM_WIND_TAU_X(e), s.x) << e;
            EXPECT_EQ(z.ELEM_WIND_TAU_Y(e), s.y) << e;
        }
    }
    // Triangle 4 has 1 m/s at 0 degrees, so the stress is the bare factor 1.5e-6. Triangle 7 below
    // has 20 m/s at -90 degrees: 3.12e-6 * 400 = 1.248e-3, positive in x because the sine is
    // negative.
    EXPECT_NEAR(z.ELEM_WIND_TAU_Y(4), 1.5e-6, 1e-21);
    EXPECT_NEAR(z.ELEM_WIND_TAU_Y(5), 1.8974e-4, 1e-8);
    EXPECT_NEAR(z.ELEM_WIND_TAU_Y(6), 7.02e-4, 1e-16);
    EXPECT_NEAR(z.ELEM_WIND_TAU_X(7), 1.248e-3, 1e-16);
    // The speeds are left in place and the stress arrays still hold the results of the last pass,
    // so with the switch at 0 the routine must overwrite them with zeros; merely returning would
    // fail.
    gc.icon(14) = 0;
    layerflow::zonewind::elementWindStress(d, z, gc, k);
    for (int e = 1; e <= n; ++e) {
        EXPECT_EQ(z.ELEM_WIND_TAU_X(e), 0.0);
        EXPECT_EQ(z.ELEM_WIND_TAU_Y(e), 0.0);
    }
}

// ---- Both programs on one file ----

class BothPrograms : public ZoneCase {
protected:
    // Uniform wind, tides, a discharge series, an H-Q group, an inflow
    // point and the density model with given boundary values.
    std::string sharedText(const std::string& more)
    {
        const std::vector<int> left = sideNodes(0.0), right = sideNodes(40.0);
        // Lists the nodes of the half-open range from .. to, cut off at the end of v.
        auto nodes = [](const std::vector<int>& v, std::size_t from, std::size_t to) {
            std::string s;
            for (std::size_t i = from; i < to && i < v.size(); ++i) s += " " + std::to_string(v[i]);
            return s;
        };
        std::string s = R"(integer ICON_14 1
real WIND_MAG 7.5
real WIND_DIR 30
integer ICON_06 1
integer DEN_INT_P 0
functional LAY_TTT LAY_NM11 TTT_INT SAL_INT
  1 20 5
  2 15 8
end
integer IDH_PARA 2
real IDH_RAT_H 3.5
real QQS_SURF 500
real QCL_SURF 30
real QTMP_SURF 18
real QSDP_SURF 70
integer ICON_10 1
complex IN_OUT_FLOW_CB 1 integer ICB_PRT 0
complex IN_OUT_FLOW_CB 2 integer ICB_PRT 2
complex IN_OUT_FLOW_CB 2 functional ETCBQQ_00 ETSUT_01 ETSUQ_01
  0 1.5
  3600 2.5
  7200 0.5
end
complex IN_OUT_FLOW_CB 2 real ETSCT_02 12
complex IN_OUT_FLOW_CB 2 real ETSCC_02 3
)";
        // The left side is split at its middle between groups 1 and 2, so no node belongs to both.
        // With 5 nodes, group 1 gets the first 2 and group 2 the other 3.
        s += "bc IPON_PARM 1 nodes" + nodes(left, 0, left.size() / 2) + "\n";
        s += R"(bc IPON_PARM 1 integer IPON_IN 1
bc IPON_PARM 1 integer TIDE_COUNT 2
bc IPON_PARM 1 functional TIDAL_C TIDE_NO T_PERIOD AMPLITUDE PHASE_S PHASE_N AVRG_WELE
  1 12.42 0.5 10 20 0.1
  2 12.00 0.2 30 40 0.1
end
)";
        s += "bc IPON_PARM 2 nodes" + nodes(left, left.size() / 2, left.size()) + "\n";
        s += R"(bc IPON_PARM 2 integer IPON_IN 3
bc IPON_PARM 2 functional HYDOR_Q HYDRO_TIME HYDRO_QQ
  0 10
  1800 12
  3600 8
  5400 9
end
)";
        s += "bc IPON_PARM 3 nodes" + nodes(right, 0, right.size()) + "\n";
        s += "bc IPON_PARM 3 integer IPON_IN 4\nbc IPON_PARM 3 real H_Q_PARM_A 2.5\nbc IPON_PARM 3 real H_Q_PARM_B "
             "0.3\n";
        // Every group gets its own temperatures: 10 + g in layer 1 and 9 + g in layer 2. A mix-up
        // of groups or layers therefore changes the values; group 3 has 13 in layer 1, which the
        // test of the shared arrays looks for.
        for (int g = 1; g <= 3; ++g) {
            const std::string b = "bc IPON_PARM " + std::to_string(g);
            s += b + " integer IBCON_06 1\n" + b + " functional TMP_SAL_SET LAY_NM41 TMP_BND SAL_BND\n  1 " +
                 std::to_string(10 + g) + " 4\n  2 " + std::to_string(9 + g) + " 6\nend\n";
        }
        std::string nodesAttr = "node-attribute integer IN_OUT_FLOW_CB\n";
        // Node 5 alone lies in inflow group 2, the one with a discharge series, which gives the
        // single inflow point expected as NINFLOW.
        for (int n = 1; n <= nnode(); ++n) nodesAttr += (n == 5 ? "2\n" : "1\n");
        // The extra text goes last, after the mesh, since it may hold a cell attribute. It may
        // also repeat a key: the zoned case below sets ICON_14 to 2 after the 1 given above.
        return caseText(s + nodesAttr + surveyAndLevels() + more);
    }
};

// Arrays that the programs hold differently: the wind, and the fields the
// variant keeps at full size (compared where both hold them).
bool windArray(const std::string& name) { return name.rfind("WIND_SER_", 0) == 0 || name.rfind("ELEM_WIND_", 0) == 0; }

TEST_F(BothPrograms, VariantReadersFillTheSharedArraysAsLayerflows)
{
    const std::string file = build(sharedText(""));
    const Dump base = readers(kBaseDriver, file);
    const Dump variant = readers(kZonewindDriver, file);
    int compared = 0;
    // The loop runs over the arrays of layerflow, so an array that only the variant holds is not
    // looked at, while one missing from the variant ends the test.
    for (const auto& [name, entry] : base) {
        if (windArray(name)) continue;
        ASSERT_TRUE(variant.count(name)) << name;
        const DumpEntry& v = variant.at(name);
        if (name == "DO6") {
            // Water quality is off: one row in layerflow, NNODE rows here,
            // zero in both.
            EXPECT_EQ(v.extents, (std::vector<long long>{nnode(), 2}));
            for (double x : v.values) EXPECT_EQ(x, 0.0);
            continue;
        }
        EXPECT_EQ(entry.extents, v.extents) << name;
        EXPECT_EQ(entry.values, v.values) << name;
        ++compared;
    }
    // Guards against a nearly empty dump, for which the loop would pass without having compared
    // much. Wind arrays and DO6 are not counted.
    EXPECT_GT(compared, 400);
    // The readers did fill them.
    EXPECT_EQ(base.at("NTIDE_BC").values[0], 1.0);
    EXPECT_EQ(base.at("NDISCH_BC").values[0], 1.0);
    EXPECT_EQ(base.at("NHQ_BC").values[0], 1.0);
    EXPECT_EQ(base.at("NINFLOW").values[0], 1.0);
    // Index 2 is group 3 in layer 1, as the group index runs fastest: 10 + 3 = 13.
    EXPECT_EQ(base.at("TMP_BND").values[2], 13.0);
    EXPECT_EQ(base.at("DEN_BND_TYPE").values, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(base.at("SURVEY_MODE").values[0], 1.0);
    EXPECT_EQ(base.at("NLAY_AREA").values[0], 3.0);
    EXPECT_GT(*std::max_element(base.at("NODE_SURVEY_SET").values.begin(), base.at("NODE_SURVEY_SET").values.end()),
              0.0);
    // The wind arrays were skipped in the loop, so the variant's uniform speed is checked on its
    // own.
    EXPECT_EQ(variant.at("ELEM_WIND_SPEED").values, std::vector<double>(std::size_t(nelem()), 7.5));
}

// The pressure option, a heat-budget series that covers the run (one
// that does not stops the variant too: LakeHeatTest), a wind series and
// dilution rates are read by layerflow alone.
TEST_F(BothPrograms, KeysOfLayerflowAloneChangeNothingInTheVariant)
{
    const Dump plain = readers(kZonewindDriver, build(sharedText(""), "plain.cgn"));
    std::string more = R"(integer PRSS_FRX 1
integer QS_PARA 1
integer T_Q_SURF_NUMBER 2
functional TIME_Q_SURF LAY_NM03 TIME_QQS TIME_QCL TIME_QTMP TIME_QSDP
  0 900 10 25 50
  7200 950 20 26 55
end
integer T_WIND_NUMBER 2
functional TIME_WIND LAY_NM02 TIME_WIND_MAG TIME_WIND_DIR
  100 3 10
  7200 4 20
end
bc IPON_PARM 1 real DEN_RATE 0.7
bc IPON_PARM 2 real DEN_RATE 0.9
bc IPON_PARM 3 real DEN_RATE 0.6
)";
    const std::string richer = build(sharedText(more), "richer.cgn");
    const Dump rich = readers(kZonewindDriver, richer);
    // Equal counts together with the lookup of every name below mean that both dumps hold the same
    // set of arrays.
    EXPECT_EQ(plain.size(), rich.size());
    for (const auto& [name, entry] : plain) {
        ASSERT_TRUE(rich.count(name)) << name;
        EXPECT_EQ(entry.extents, rich.at(name).extents) << name;
        EXPECT_EQ(entry.values, rich.at(name).values) << name;
    }
    // The file sets PRSS_FRX and QS_PARA to 1, yet both the pressure switch and the series mode
    // stay 0 in the variant's record.
    EXPECT_EQ(rich.at("PRSS_FRX").values[0], 0.0);
    EXPECT_EQ(rich.at("HEAT_SERIES_MODE").values[0], 0.0);

    // layerflow reads that wind series with ICON_14 = 2 and stops at its
    // start-time check.
    const std::string zoned =
        build(sharedText(more + zones({{10.0, 90.0}}) + cellAttribute("SURF_STRESS", std::vector<int>(nelem(), 2))),
              "zoned.cgn");
    const RunOutput r = run(kLayerflow, {zoned});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.raw.find(toCp932("「時系列の水面剪断力（風）データの開始時間")), std::string::npos) << r.raw;
    // The variant reads it whole: it passes its readers and stops only at
    // the mesh start-up, whose boundary order this reader case does not give.
    const RunOutput v = run(kZonewind, {zoned});
    EXPECT_EQ(v.raw.find(toCp932("「時系列の水面剪断力（風）データの開始時間")), std::string::npos) << v.raw;
    // The missing message alone would also be seen if the program had stopped earlier, so the
    // later stop is required as well.
    EXPECT_NE(v.raw.find("ITS BOUNDARY ORDER CANNOT BE SET"), std::string::npos) << v.raw;
}

// ---- Heat constants ----

class HeatConstants : public ZoneCase {};

TEST_F(HeatConstants, AreConvertedWithTheSinglePrecisionFactors)
{
    const std::string keys = "real QQS_SURF 864\nreal QCL_SURF 50\nreal QTMP_SURF 20.5\nreal QSDP_SURF 60\n";
    const Dump on =
        readers(kZonewindDriver,
                build(caseText("integer ICON_06 1\ninteger IDH_PARA 2\ninteger ICON_14 1\nreal WIND_MAG 2\n" + keys +
                               "functional LAY_TTT LAY_NM11 TTT_INT SAL_INT\n  1 20 5\n  2 15 8\nend\n"),
                      "on.cgn"));
    // The factors are single-precision values widened to double, and the comparison is exact, so a
    // double-precision factor would fail. Here 864 becomes about 99.9999998 rather than 100, and
    // below 50 becomes slightly less than 0.5.
    EXPECT_EQ(on.at("HEAT_SER_QQS").values[0], 864.0 * 10000.0 * 1.1574074051168282e-5);
    EXPECT_EQ(on.at("HEAT_SER_QCL").values[0], 50.0 * 0.009999999776482582);
    EXPECT_EQ(on.at("HEAT_SER_QTMP").values[0], 20.5);
    EXPECT_EQ(on.at("HEAT_SER_QSDP").values[0], 60.0 * 0.009999999776482582);
    EXPECT_EQ(on.at("RHO_WATER").values[0], 1000.0);

    // The same four keys without ICON_06 1: the heat constants must stay zero although the file
    // gives them.
    const Dump off = readers(kZonewindDriver, build(caseText(keys), "off.cgn"));
    for (const char* name : {"HEAT_SER_QQS", "HEAT_SER_QCL", "HEAT_SER_QTMP", "HEAT_SER_QSDP"})
        EXPECT_EQ(off.at(name).values[0], 0.0) << name;
}

// ---- Stops ----

struct StopCase {
    // Becomes the suffix of the test name, so it must be unique and hold only letters and digits.
    // LayerDensityZero is also matched by the test body, which edits the case text for it.
    const char* name;
    std::string text;                 // statements after the valid run's
    std::vector<std::string> message; // exact lines (UTF-8)
};

// Found by GoogleTest when it prints the parameter, so a failure shows the case name and not the
// whole structure.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// Begins with a space because the expected message puts the zone number, padded to three places,
// in front of it.
const std::string kZoneLine = " グループの水面せん断力（風向・風速）を設定してください";
const std::string kBrowserLine = "「オブジェクトブラウザー：地理情報」の水面せん断力";

std::string groupsWithBad(int n, std::vector<int> bad)
{
    std::string s = "integer ICON_14 2\ncomplex SURF_STRESS 1 integer SURF_CO_PARA 0\n";
    // Groups listed in bad get SURF_CO_PARA 2 in place of 1; all else is equal, so the switch
    // alone causes the stop. An empty list gives n - 1 valid winds.
    for (int g = 2; g <= n; ++g) s += zone(g, 5.0, 45.0, std::find(bad.begin(), bad.end(), g) != bad.end() ? 2 : 1);
    return s;
}

std::string densityBoundaries()
{
    std::string s = "integer ICON_06 1\ninteger IDH_PARA 2\ninteger ICON_14 1\nreal WIND_MAG 3\n"
                    "functional LAY_TTT LAY_NM11 TTT_INT SAL_INT\n  1 20 5\n  2 15 8\nend\n";
    for (int g = 1; g <= 3; ++g) {
        const std::string b = "bc IPON_PARM " + std::to_string(g);
        s += b + " nodes " + std::to_string(g) + "\n" + b + " integer IPON_IN 4\n";
    }
    // Group 1 is complete, group 2 has the dilution type and group 3 lacks its table. A message
    // naming group 2 shows that the groups are checked in order and that the first bad one ends
    // the run.
    s += "bc IPON_PARM 1 integer IBCON_06 1\n"
         "bc IPON_PARM 1 functional TMP_SAL_SET LAY_NM41 TMP_BND SAL_BND\n  1 10 4\n  2 9 5\nend\n"
         "bc IPON_PARM 2 integer IBCON_06 2\nbc IPON_PARM 2 real DEN_RATE 0.8\n"
         "bc IPON_PARM 3 integer IBCON_06 1\n"; // no TMP_SAL_SET: would stop if read
    return s;
}

class Stops : public ZoneCase, public ::testing::WithParamInterface<StopCase> {};

TEST_P(Stops, WriteTheirMessageInCp932AndFail)
{
    const StopCase& c = GetParam();
    std::string text = c.text;
    // Zone tables of the cell attribute go after the mesh.
    if (text.find("SURF_STRESS") != std::string::npos && text.find("cell-attribute") == std::string::npos) {
        std::vector<int> cell;
        // Triangles alternate between zones 1 and 2, so the bad zones 3, 5 and 7 hold none and
        // must be refused all the same. In the OneGroup case zone 2 does not exist, so the
        // one-group message has to come before any complaint about a triangle.
        for (int e = 1; e <= nelem(); ++e) cell.push_back(1 + (e - 1) % 2);
        text += cellAttribute("SURF_STRESS", cell);
    }
    std::string body = caseText(text);
    if (std::string(c.name) == "LayerDensityZero") {
        // The pattern is 8 characters long and must occur in the text of caseText; if it does not,
        // replace throws and the case fails.
        body.replace(body.find("  2 1020"), 8, "  2 0");
    }
    const RunOutput r = run(kZonewind, {build(body)});
    EXPECT_NE(r.status, 0);
    std::string expected;
    for (const auto& l : c.message) expected += toCp932(l) + "\n";
    // An empty expectation would match any output. The size check that follows keeps the unsigned
    // subtraction below from wrapping.
    ASSERT_FALSE(expected.empty());
    ASSERT_GE(r.raw.size(), expected.size()) << r.raw;
    // Only the end of the output is compared: the program may print before it stops, but nothing
    // may follow the message.
    EXPECT_EQ(r.raw.substr(r.raw.size() - expected.size()), expected) << r.raw;
}

INSTANTIATE_TEST_SUITE_P(
    Zonewind, Stops,
    ::testing::Values(
        StopCase{"OneGroup", "integer ICON_14 2\n" + zone(1, 5.0, 45.0), {"水面せん断力を設定してください"}},
        StopCase{"Zone7", groupsWithBad(8, {7}), {kBrowserLine, "第  7" + kZoneLine}},
        StopCase{"FirstOfTwoBadZones", groupsWithBad(6, {3, 5}), {kBrowserLine, "第  3" + kZoneLine}},
        StopCase{"DilutionBoundary", densityBoundaries(), {"    2  番目の境界線に密度の境界条件が設定されていません"}},
        StopCase{"LayerDensityZero", "", {" 第  2 層の密度の初期条件が正しく設定されていません"}},
        StopCase{"WindSwitch3",
                 "integer ICON_14 3\n",
                 {" Key \"ICON_14\": the wind switch is           3; it must be 0, 1 or 2."}}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

TEST_F(Stops, ZoneOutsideTheGroupsNamesTheAttributeAndTriangle)
{
    std::vector<int> cell(std::size_t(nelem()), 2);
    // Index 4 is triangle 5, as triangles count from 1, and 9 is the first number beyond the 8
    // groups.
    cell[4] = 9;
    const RunOutput r = run(kZonewind, {build(caseText(groupsWithBad(8, {}) + cellAttribute("SURF_STRESS", cell)))});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(
        r.raw.find(" Cell attribute \"SURF_STRESS\": triangle         5 has group           9, outside 1 ..     8."),
        std::string::npos)
        << r.raw;
}

TEST_F(Stops, ZoneSpeedThatIsNotANumberNamesTheZone)
{
    std::vector<int> cell(std::size_t(nelem()), 2);
    const std::string file = build(caseText(groupsWithBad(4, {}) + cellAttribute("SURF_STRESS", cell)));
    {
        // Changes the finished file, replacing the 5 m/s of group 3. The inner block ends the life
        // of f before the program opens the same file. All triangles lie in zone 2, so a zone
        // without triangles is checked too.
        umbolib::CalcFile f(file, umbolib::OpenMode::Modify);
        f.writeReal(Scope::complex("SURF_STRESS", 3), "WIND_MAG_FRX", std::numeric_limits<double>::quiet_NaN());
    }
    const RunOutput r = run(kZonewind, {file});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.raw.find(" Condition \"SURF_STRESS\" zone   3: \"WIND_MAG_FRX\" is not a finite number."),
              std::string::npos)
        << r.raw;
}

TEST_F(Stops, UniformDirectionThatIsNotANumberNamesTheKey)
{
    const std::string file = build(caseText("integer ICON_14 1\nreal WIND_MAG 5\nreal WIND_DIR 0\n"));
    {
        umbolib::CalcFile f(file, umbolib::OpenMode::Modify);
        // Infinity is written here, so the check has to refuse every value that is not finite, not
        // just NaN.
        f.writeReal(Scope::top(), "WIND_DIR", std::numeric_limits<double>::infinity());
    }
    const RunOutput r = run(kZonewind, {file});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.raw.find(" Key \"WIND_DIR\": the wind value is not a finite number."), std::string::npos) << r.raw;
}

// ---- The program ----

class Program : public ZoneCase {};

TEST_F(Program, ZonedRunPrintsTheJobTimesAndEndsWithZero)
{
    std::vector<int> cell;
    // Three zones: the unset group 1, then 4 m/s and 12 m/s as groups 2 and 3.
    for (int e = 1; e <= nelem(); ++e) cell.push_back(shareOf(e, 3));
    const std::string file = build(caseText(zones({{4.0, 0.0}, {12.0, 270.0}}) + cellAttribute("SURF_STRESS", cell) +
                                            "integer ICON_01 0\nstring PRINT_FILE run.prt\nreal PS_TIME 0\n"
                                            "real PDL_TIME 600\n"));
    const RunOutput r = run(kZonewind, {file});
    EXPECT_EQ(r.status, 0) << r.raw;
    const std::string tail = "      JOB END TIME IS          : ";
    EXPECT_NE(r.raw.find("      JOB START TIME IS        : "), std::string::npos) << r.raw;
    EXPECT_NE(r.raw.find(tail), std::string::npos) << r.raw;
    // PRINT_FILE is a bare name, and the file is expected in the directory of the test case. The
    // job times must appear both there and in the program's own output.
    const std::string print = readText(dir_ / "run.prt");
    EXPECT_NE(print.find("      JOB START TIME IS        : "), std::string::npos) << print;
    EXPECT_NE(print.find(tail), std::string::npos) << print;
}

TEST_F(Program, WithoutArgumentStops)
{
    const RunOutput r = run(kZonewind, {});
    EXPECT_NE(r.status, 0);
    // The whole output is compared, so nothing may be printed before or after this line.
    EXPECT_EQ(r.raw, " Input File not specified.\n");
}

TEST_F(Program, MoreThan100LayersStop)
{
    std::string body = caseText("");
    // 13 is the length of the replaced text, and 101 is the first count above the limit. Only the
    // count changes; the rest of the case stays as caseText wrote it.
    body.replace(body.find("LYER_NUMBER 2"), 13, "LYER_NUMBER 101");
    const RunOutput r = run(kZonewind, {build(body)});
    EXPECT_NE(r.status, 0);
    const std::string expected = toCp932("層数が  101設定されています。 層数は最大 100層までです") + "\n";
    EXPECT_EQ(r.raw.substr(r.raw.size() - expected.size()), expected) << r.raw;
}

TEST_F(Program, DensityWithoutWindStopsBeforeTheSizes)
{
    // The inflow point would stop the sizes pass with its own message.
    const RunOutput r = run(kZonewind, {build(caseText("integer ICON_06 1\ninteger ICON_10 1\n"
                                                       "complex IN_OUT_FLOW_CB 1 integer ICB_PRT 1\n"))});
    EXPECT_NE(r.status, 0);
    const std::string expected =
        toCp932(" 密度の拡散係数計算を行う場合は、水面せん断力（風向・風速）を設定してください") + "\n";
    EXPECT_EQ(r.raw.substr(r.raw.size() - expected.size()), expected) << r.raw;
}

// ---- The size pass with the variant's list ----

TEST(ZonewindArrays, SizePassCountsBothListsWithFullFieldRows)
{
    // Density model and water quality off.
    layerflow::SizingInputs in;
    in.NNODE = 30;
    in.NELEM = 50;
    in.NLAYER = 3;
    layerflow::Dimensions d;
    layerflow::applySwitchCounts(d, in);
    layerflow::zonewind::ZonewindArrays z;
    // The options carry the variant's list with them: the size pass, the allocation and the
    // release below all reach z through them, so z must outlive their use.
    const layerflow::ArrayOptions options = layerflow::zonewind::arrayOptions(z);

    // Text still buffered from before would otherwise be flushed into the captured output.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    const std::int64_t total = layerflow::reportModelArraysSize(d, options);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" MODEL ARRAYS: " + std::to_string(total) + " BYTES"), std::string::npos) << out;

    // Against layerflow's record: four fields of NNODE rows instead of one,
    // and the variant's arrays (4 node-layer copies, 20 copies of switched-
    // off fields and COD6_PRC of one row per layer, 4 wind arrays and 2
    // slopes per triangle, 4 loads per triangle and corner, a wind speed
    // per node).
    const std::int64_t n = 30, e = 50, l = 3;
    // 8 bytes per value: 360 + 60 + 3 + 200 + 100 + 600 + 30 = 1353 values, or 10824 bytes. The
    // four full fields add 8 * 4 * 29 * 3 = 2784 bytes, as one row of each is already in
    // layerflow's count.
    const std::int64_t own = 8 * (4 * n * l + 20 * l + l + 4 * e + 2 * e + 4 * 3 * e + n);
    EXPECT_EQ(total, layerflow::modelArraysBytes(d) + 8 * 4 * (n - 1) * l + own);

    auto m = std::make_unique<layerflow::ModelArrays>();
    layerflow::allocateModelArrays(*m, d, false, options);
    // Full rows apply to the chosen fields even with their models off; other switched-off arrays,
    // such as TEMPERATURE_LOSS and the variant's TEMPERATURE_PREV, keep a single row.
    EXPECT_EQ(m->TEMPERATURE.extent(1), n);
    EXPECT_EQ(m->DO6.extent(1), n);
    EXPECT_EQ(m->TEMPERATURE_LOSS.extent(1), 1);
    EXPECT_EQ(z.TEMPERATURE_PREV.extent(1), 1);
    EXPECT_EQ(z.ELEM_WIND_SPEED.extent(1), e);
    // The size pass and the real allocation must agree to the byte, so an array counted but not
    // allocated, or the reverse, shows here.
    EXPECT_EQ(layerflow::allocatedBytes(*m) + z.allocatedBytes(), total);
    layerflow::releaseModelArrays(*m, options);
    EXPECT_EQ(z.allocatedBytes(), 0);
}

} // namespace
