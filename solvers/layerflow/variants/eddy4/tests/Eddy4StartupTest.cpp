// The start-up of layerflow_eddy4 against layerflow's on calculation files
// built by umbo_casebuilder that cover every section of the hydraulic
// reader: the model record after the readers and the mesh geometry is the
// same, array by array and bit for bit, but for the plain spans and the
// variant's squares.
#include "Eddy4Case.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using namespace lftest;

class SameStartup : public ZoneCase {
protected:
    // Nodes of the square's side y = 0, without its corners, by x.
    std::vector<int> bottomNodes() const
    {
        std::vector<int> out;
        for (int n = 1; n <= nnode(); ++n) {
            const double x = mesh_.x[std::size_t(n - 1)], y = mesh_.y[std::size_t(n - 1)];
            if (std::fabs(y) < 1e-9 && x > 1e-9 && x < 40.0 - 1e-9) out.push_back(n);
        }
        std::sort(out.begin(), out.end(),
                  [&](int a, int b) { return mesh_.x[std::size_t(a - 1)] < mesh_.x[std::size_t(b - 1)]; });
        return out;
    }
    // Nodes of the side x = `x` without its corners, by y; the lower or
    // upper half.
    std::vector<int> halfSide(double x, bool lower) const
    {
        std::vector<int> side;
        for (int n : sideNodes(x)) {
            const double y = mesh_.y[std::size_t(n - 1)];
            if (y > 1e-9 && y < 40.0 - 1e-9) side.push_back(n);
        }
        std::sort(side.begin(), side.end(),
                  [&](int a, int b) { return mesh_.y[std::size_t(a - 1)] < mesh_.y[std::size_t(b - 1)]; });
        const std::size_t mid = side.size() / 2;
        return lower ? std::vector<int>(side.begin(), side.begin() + mid)
                     : std::vector<int>(side.begin() + mid, side.end());
    }
    static std::string nodes(int g, const std::vector<int>& v)
    {
        std::string s = "bc IPON_PARM " + std::to_string(g) + " nodes";
        for (int n : v) s += " " + std::to_string(n);
        return s + "\n";
    }

    // The five boundary kinds (a tide of three constituents, level series,
    // discharge series, H-Q, level and discharge) and a wind series.
    std::string boundariesAndWind()
    {
        std::string s = nodes(1, halfSide(0.0, true)) + R"(bc IPON_PARM 1 integer IPON_IN 1
bc IPON_PARM 1 integer TIDE_COUNT 3
bc IPON_PARM 1 functional TIDAL_C TIDE_NO T_PERIOD AMPLITUDE PHASE_S PHASE_N AVRG_WELE
  1 12.42 0.5 10 20 0.1
  2 12.00 0.2 30 40 0.1
  3 25.82 0.1 50 75 0.1
end
)";
        s += nodes(2, halfSide(40.0, true)) + R"(bc IPON_PARM 2 integer IPON_IN 2
bc IPON_PARM 2 functional HYDOR_ELV_OUT TIME_EL_OUT ELV_OUT
  0 0.1
  1800 0.2
  3600 0.15
end
)";
        s += nodes(3, halfSide(0.0, false)) + R"(bc IPON_PARM 3 integer IPON_IN 3
bc IPON_PARM 3 functional HYDOR_Q HYDRO_TIME HYDRO_QQ
  0 10
  1800 12
  3600 8
  5400 9
end
)";
        s += nodes(4, bottomNodes()) + "bc IPON_PARM 4 integer IPON_IN 4\nbc IPON_PARM 4 real H_Q_PARM_A 2.5\nbc "
                                       "IPON_PARM 4 real H_Q_PARM_B 0.3\n";
        s += nodes(5, halfSide(40.0, false)) + R"(bc IPON_PARM 5 integer IPON_IN 5
bc IPON_PARM 5 functional HYDOR_Q_E TIME_Q_E HYD_Q_E HYD_Q_Q
  0 0.1 3
  3600 0.2 4
end
integer ICON_14 2
integer T_WIND_NUMBER 3
functional TIME_WIND LAY_NM02 TIME_WIND_MAG TIME_WIND_DIR
  0 3 10
  1800 5 90
  3600 4 180
end
)";
        return s;
    }

    // Zoned roughness, interfacial stress and vegetation, and the eddy
    // coefficients by group.
    std::string zones()
    {
        std::vector<int> two, three;
        for (int e = 1; e <= nelem(); ++e) {
            two.push_back(shareOf(e, 2) + 1);
            three.push_back(shareOf(e, 3) + 1);
        }
        std::string s = R"(complex ROUGH_MN 1 integer ROUGH_CO_PARA 0
complex ROUGH_MN 2 integer ROUGH_CO_PARA 1
complex ROUGH_MN 2 real ROUGH_CO_MN 0.02
complex ROUGH_MN 3 integer ROUGH_CO_PARA 1
complex ROUGH_MN 3 real ROUGH_CO_MN 0
integer LAY_FRC_PARA 2
complex INTER_STRESS 1 integer INTER_STRESS_PARA 0
complex INTER_STRESS 2 integer INTER_STRESS_PARA 1
complex INTER_STRESS 2 functional INTER_STRESS_SET LAY_STR INTER_STR
  1 0.004
end
complex INTER_STRESS 3 integer INTER_STRESS_PARA 1
complex INTER_STRESS 3 functional INTER_STRESS_SET LAY_STR INTER_STR
  1 0.007
end
integer ICON_15 2
complex TR_EFCT 1 integer TR_COD 0
complex TR_EFCT 2 integer TR_COD 2
complex TR_EFCT 2 real TR_COE2 0.8
complex TR_EFCT 2 real VEG_HT 1.5
complex TR_EFCT 3 integer TR_COD 1
complex TR_EFCT 3 real TR_COE1 0.3
complex TR_EFCT 4 integer TR_COD 2
complex TR_EFCT 4 real TR_COE2 0
complex TR_EFCT 4 real VEG_HT 2
integer EDDY_PAR 1
complex EDY_CO 1 integer EDY_CO_PARA 2
complex EDY_CO 2 integer EDY_CO_PARA 2
complex EDY_CO 2 functional EDY_CO_DIN LAY_CDIN1 EDY_CO_DIN1
  1 0.02
  2 0
end
)";
        return s + cellAttribute("ROUGH_MN", two) + cellAttribute("INTER_STRESS", two) +
               cellAttribute("TR_EFCT", three) + cellAttribute("EDY_CO", std::vector<int>(std::size_t(nelem()), 2));
    }

    // layerflow with ICON_09 = `base` and layerflow_eddy4 with `eddy4` on
    // the same statements: every array and field equal but the spans, which
    // are half of layerflow's, and ICON_09; the squares are the spans
    // squared. Returns layerflow's dump.
    Dump expectSameStartup(const std::string& name, const std::string& text, int base, int eddy4)
    {
        const Dump b =
            readers(kBaseDump, build("integer ICON_09 " + std::to_string(base) + "\n" + text, name + "_base.cgn"));
        const Dump v =
            readers(kEddy4Dump, build("integer ICON_09 " + std::to_string(eddy4) + "\n" + text, name + "_eddy4.cgn"));
        EXPECT_GT(b.size(), 400u);
        for (const auto& [key, entry] : b) {
            SCOPED_TRACE(key);
            if (!v.count(key)) {
                ADD_FAILURE() << "missing";
                continue;
            }
            const DumpEntry& e = v.at(key);
            EXPECT_EQ(entry.extents, e.extents);
            if (key == "ICON_9") {
                EXPECT_EQ(e.values, std::vector<double>{double(eddy4)});
            } else if (key == "ELEM_SPAN2_X" || key == "ELEM_SPAN2_Y") {
                std::vector<double> half = entry.values;
                for (double& x : half) x *= 0.5;
                EXPECT_EQ(e.values, half);
            } else {
                EXPECT_EQ(entry.values, e.values);
            }
        }
        for (const char* axis : {"X", "Y"}) {
            const std::vector<double>& span = v.at(std::string("ELEM_SPAN_") + axis).values;
            const std::vector<double>& sq = v.at(std::string("ELEM_") + axis + "SPAN_SQ").values;
            std::vector<double> squared = span;
            for (double& x : squared) x *= x;
            EXPECT_EQ(sq, squared) << axis;
            EXPECT_EQ(v.at(std::string("ELEM_SPAN2_") + axis).values, span);
        }
        EXPECT_EQ(v.at("PRESSURE_STEP").extents, (std::vector<long long>{nnode(), 2}));
        return b;
    }
};

TEST_F(SameStartup, BoundariesTideAndWindSeries)
{
    const Dump b = expectSameStartup("boundaries", caseText(direct() + boundariesAndWind()), 3, 5);
    EXPECT_EQ(b.at("NTIDE_BC").values[0], 1.0);
    EXPECT_EQ(b.at("NLEVEL_BC").values[0], 2.0);
    EXPECT_EQ(b.at("NDISCH_BC").values[0], 2.0);
    EXPECT_EQ(b.at("NHQ_BC").values[0], 1.0);
    EXPECT_EQ(b.at("EDY_PAR_A").values.front(), 0.015);
    // The same file with k-epsilon in both.
    expectSameStartup("keps", caseText(parameterA() + boundariesAndWind()), 1, 1);
}

TEST_F(SameStartup, ZonedRoughnessInterfacialStressAndVegetation)
{
    const std::string text = replaced(caseText(zones()), "integer ICON_02 1", "integer ICON_02 2");
    const Dump b = expectSameStartup("zones", text, 3, 5);
    EXPECT_EQ(b.at("ROUGH_MODE").values[0], 2.0);
    EXPECT_EQ(b.at("LAY_FRC_PARA").values[0], 2.0);
    EXPECT_GT(*std::max_element(b.at("VEG_COEF").values.begin(), b.at("VEG_COEF").values.end()), 0.0);
    EXPECT_EQ(b.at("EDY_PAR_A").values.back(), 1.0);
}

TEST_F(SameStartup, SurveySectionsAndReferenceSections)
{
    const Dump b = expectSameStartup("levels", caseText(direct() + surveyAndLevels()), 3, 5);
    EXPECT_EQ(b.at("SURVEY_MODE").values[0], 1.0);
    EXPECT_EQ(b.at("LAYER_MODE").values[0], 1.0);
    EXPECT_EQ(b.at("NLAY_AREA").values[0], 3.0);
}

} // namespace
