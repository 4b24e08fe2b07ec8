// The bed step on a closed flume: the bedload change of every class keeps
// its volume, still water changes nothing, a one-class bed does not go
// below its non-erodible level, and the bottom flow layer takes the bed
// change at the same water level and discharge.
#include "StageCase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace layerflow;

void diverging(double x, double y, double& u, double& v)
{
    u = 1.0 + 0.3 * std::sin(0.6 * x);
    v = 0.1 * std::cos(1.3 * y) * std::sin(0.4 * x);
}

TEST(SedimentStage, ClosedFlumeKeepsEveryClassVolume)
{
    for (int ngrain : {1, 3}) {
        SCOPED_TRACE(ngrain);
        sedtest::StageCase s(ngrain);
        s.velocity(diverging);
        ModelArrays& m = s.m();
        const std::int32_t nn = s.d().NNODE;
        for (int stage = 1; stage <= 10; ++stage) {
            std::vector<double> bed(static_cast<std::size_t>(nn));
            for (std::int32_t i = 1; i <= nn; ++i) bed[static_cast<std::size_t>(i - 1)] = m.BED_ELEV(i);
            s.bedStep();
            double volume = 0.0, moved = 0.0;
            for (int k = 1; k <= ngrain; ++k) {
                double sum = 0.0, abs = 0.0;
                for (std::int32_t i = 1; i <= nn; ++i) {
                    const double v = m.LUMPED_AREA(i, 1) * m.SEDIMENT_TRANSPORT_A63(i, k);
                    sum += v;
                    abs += std::fabs(v);
                }
                ASSERT_GT(abs, 1e-3) << "stage " << stage << " class " << k;
                EXPECT_LE(std::fabs(sum), 1e-12 * abs) << "stage " << stage << " class " << k;
            }
            for (std::int32_t i = 1; i <= nn; ++i) {
                const double v = m.LUMPED_AREA(i, 1) * (m.BED_ELEV(i) - bed[static_cast<std::size_t>(i - 1)]);
                volume += v;
                moved += std::fabs(v);
            }
            EXPECT_LE(std::fabs(volume), 1e-12 * moved) << "stage " << stage;
        }
    }
}

TEST(SedimentStage, StillWaterChangesNothing)
{
    sedtest::StageCase s(3, {0.5});
    ModelArrays& m = s.m();
    const ModelArrays before = m;
    for (int stage = 0; stage < 3; ++stage) s.bedStep();
    for (std::int32_t i = 1; i <= s.d().NNODE; ++i) {
        EXPECT_EQ(m.BED_ELEV(i), before.BED_ELEV(i));
        EXPECT_EQ(m.BED_CHANGE(i), 0.0);
        for (int k = 1; k <= 2; ++k) EXPECT_EQ(m.LAYER_THICK(i, k), before.LAYER_THICK(i, k));
        for (int l = 1; l <= 15; ++l) EXPECT_EQ(m.BED_LAYER_THICK(i, l), before.BED_LAYER_THICK(i, l));
    }
}

TEST(SedimentStage, OneClassBedStopsAtItsNonErodibleLevel)
{
    // The upstream half lies on a non-erodible bed at its present level;
    // on an ample bed the same flow erodes it.
    auto upstream = [](const sedtest::StageCase& s, std::int32_t i) { return s.x(i) < 5.0; };
    double lowest = 0.0;
    {
        sedtest::StageCase s(1);
        s.velocity(diverging);
        for (int stage = 0; stage < 5; ++stage) s.bedStep();
        for (std::int32_t i = 1; i <= s.d().NNODE; ++i)
            if (upstream(s, i)) lowest = std::min(lowest, s.m().BED_CHANGE(i));
    }
    ASSERT_LT(lowest, -1e-3);
    sedtest::StageCase s(1, {}, 1.0, 0.1, [&](sedtest::StageCase& c) {
        for (std::int32_t i = 1; i <= c.d().NNODE; ++i)
            if (upstream(c, i)) c.m().MOVABLE_DEPTH(i) = 0.0;
    });
    s.velocity(diverging);
    for (int stage = 0; stage < 5; ++stage) {
        s.bedStep();
        for (std::int32_t i = 1; i <= s.d().NNODE; ++i) {
            EXPECT_GE(s.m().BED_CHANGE(i), s.m().MOVABLE_DEPTH(i)) << i;
            EXPECT_LE(s.m().GRAIN_STORE(i, 1), 0.0);
        }
    }
}

TEST(SedimentStage, BottomLayerTakesTheBedChangeAtTheSameLevel)
{
    // Two layers of 0.5 m: the water level H_SURF + Z_BOT(., 1) and the
    // bottom layer's u h stay, unless the bottom layer would fall below
    // 0.03 m (then it is held there); Z_BOT of the bottom layer is the bed
    // and COLUMN_HEIGHT the sum of the thicknesses.
    sedtest::StageCase s(3, {0.5});
    s.velocity(diverging);
    ModelArrays& m = s.m();
    const std::int32_t nn = s.d().NNODE;
    double changed = 0.0;
    int floored = 0;
    for (int stage = 0; stage < 4; ++stage) {
        const ModelArrays before = m;
        s.bedStep();
        for (std::int32_t i = 1; i <= nn; ++i) {
            ASSERT_EQ(m.NODE_NLAYER(i), 2);
            EXPECT_EQ(m.Z_BOT(i, 2), m.BED_ELEV(i));
            EXPECT_NEAR(m.COLUMN_HEIGHT(i, 1), m.LAYER_THICK(i, 1) + m.LAYER_THICK(i, 2), 1e-15);
            EXPECT_EQ(m.COLUMN_HEIGHT(i, 2), m.LAYER_THICK(i, 2));
            const double rise = m.BED_ELEV(i) - before.BED_ELEV(i);
            if (before.LAYER_THICK(i, 2) - rise < s.f.s->c.HSURF_MIN) {
                // The floor: 0.03 m, the velocity scaled by the old thickness over it.
                ++floored;
                EXPECT_EQ(m.LAYER_THICK(i, 2), s.f.s->c.HSURF_MIN);
                EXPECT_NEAR(m.U_VEL(i, 2), before.U_VEL(i, 2) * before.LAYER_THICK(i, 2) / s.f.s->c.HSURF_MIN, 1e-12);
                continue;
            }
            const double level0 = before.H_SURF(i) + before.Z_BOT(i, 1), level = m.H_SURF(i) + m.Z_BOT(i, 1);
            EXPECT_NEAR(level, level0, 1e-12) << i;
            EXPECT_NEAR(m.U_VEL(i, 2) * m.LAYER_THICK(i, 2), before.U_VEL(i, 2) * before.LAYER_THICK(i, 2), 1e-12);
            EXPECT_NEAR(m.V_VEL(i, 2) * m.LAYER_THICK(i, 2), before.V_VEL(i, 2) * before.LAYER_THICK(i, 2), 1e-12);
            EXPECT_NEAR(rise, before.LAYER_THICK(i, 2) - m.LAYER_THICK(i, 2), 1e-12);
            changed = std::max(changed, std::fabs(m.BED_ELEV(i) - before.BED_ELEV(i)));
        }
    }
    EXPECT_GT(changed, 1e-3);
    EXPECT_GT(floored, 0);
}

} // namespace

namespace {

TEST(SedimentSetup, GradedBedIsLaidOutInLayersOfTheExchangeThickness)
{
    // DDM = 0.25: a movable bed of 0.6 (either sign) gives layers 0.25,
    // 0.25, 0.1; of 1.0005 four full layers and a 0.0005 layer without
    // fractions; layers 4 and deeper take layer 3's fractions.
    struct Case {
        double depth;
        std::vector<double> thick;
    };
    for (const Case& c : {Case{0.6, {0.25, 0.25, 0.1, 0.0}}, Case{-0.6, {0.25, 0.25, 0.1, 0.0}},
                          Case{1.0005, {0.25, 0.25, 0.25, 0.25, 0.0005}}}) {
        SCOPED_TRACE(c.depth);
        sedtest::StageCase s(3, {}, 1.0, 0.5, [&](sedtest::StageCase& t) {
            for (std::int32_t i = 1; i <= t.d().NNODE; ++i) {
                t.m().MOVABLE_DEPTH(i) = c.depth;
                for (int k = 1; k <= 3; ++k) t.m().BED_FRACTION(i, k, 3) = 10.0 * k;
            }
        });
        ModelArrays& m = s.m();
        for (std::size_t l = 0; l < c.thick.size(); ++l) {
            const int L = static_cast<int>(l) + 1;
            EXPECT_NEAR(m.BED_LAYER_THICK(1, L), c.thick[l], 1e-12) << L;
            for (int k = 1; k <= 3; ++k) {
                // Percent to fraction by the single-precision 0.01.
                const double share = L <= 2 ? (k == 1 ? 50.0 : k == 2 ? 30.0 : 20.0) : 10.0 * k;
                const double want = c.thick[l] < 0.001 ? 0.0 : widen(0.01f) * share;
                EXPECT_EQ(m.BED_FRACTION(1, k, L), want) << L << " " << k;
            }
        }
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(m.GRAIN_STORE(1, k), -m.BED_LAYER_THICK(1, 1) * m.BED_FRACTION(1, k, 1));
    }
}

TEST(SedimentSetup, BedStepConstants)
{
    // SED_STEP_INTERVAL 100, DT 1 s, porosity 40 %: BED_DT 100 s,
    // EXNER_COEF -100 / 0.6; the friction coefficients 0.4 and 0.7.
    sedtest::StageCase s(1);
    const GlobalConditions& gc = s.gc();
    EXPECT_EQ(gc.BED_DT, 100.0);
    EXPECT_EQ(gc.EXNER_COEF, -100.0 / (1.0 - widen(0.01f) * 40.0));
    EXPECT_NEAR(gc.EXNER_COEF, -100.0 / 0.6, 1e-7 * 100.0 / 0.6);
    EXPECT_NEAR(gc.SLOPE_COEF, std::sqrt(1.0 / 0.28), 1e-6);
    EXPECT_EQ(gc.SGD_FIRST, gc.S_S * gc.GRAVITY * 0.001);
    EXPECT_GT(s.m().TAUSTAR_C(1), 0.02);
}

TEST(SedimentSetup, BedStepsComeEveryIntervalSteps)
{
    // Bed steps at steps 100 and 200; at step 250 the count stands at 50.
    sedtest::StageCase s(1);
    s.velocity(diverging);
    std::vector<int> at;
    double bed = s.m().BED_ELEV(1);
    for (int step = 1; step <= 250; ++step) {
        s.step();
        bool moved = false;
        for (std::int32_t i = 1; i <= s.d().NNODE && !moved; ++i) moved = s.m().INIT_SCALARS_A95(i) != 0.0;
        if (moved && s.m().BED_ELEV(1) != bed) at.push_back(step);
        bed = s.m().BED_ELEV(1);
        s.m().INIT_SCALARS_A95.fill(0.0);
    }
    EXPECT_EQ(at, (std::vector<int>{100, 200}));
    EXPECT_EQ(s.gc().SED_STEP_COUNT, 50);
}

} // namespace
