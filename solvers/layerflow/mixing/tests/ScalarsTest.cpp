// Richardson diffusivity, Knudsen density with the density update, the
// surface heat budget and the initial scalar fields.

#include "layerflow/testsupport/LayeredModel.h"

#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/HeatBudget.h"
#include "layerflow/mixing/InitScalars.h"
#include "layerflow/mixing/Richardson.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/testsupport/FatalStop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

using namespace layerflow;

// One triangle over nodes 1..3 with `nlayer` layers, density model on.
std::unique_ptr<ModelArrays> oneTriangle(int nlayer, int nnode = 3)
{
    lftest::resetGlobals();
    conditions().GRAVITY = widen(9.8f);
    conditions().RHO_WATER = 1000.0;
    conditions().DT = 1.0;
    conditions().icon(6) = 1;
    Dimensions d;
    d.NNODE = d.NNODE_DEN = nnode;
    d.NELEM = d.NELEM_DEN = 1;
    d.NLAYER = nlayer;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, d, false);
    m->LAYER_NELEM(1) = 1;
    m->ELEM_LIST(1) = 1;
    m->ACTIVE_ELEM_NLAYER(1) = nlayer;
    for (int r = 1; r <= 3; ++r) m->ELEM_LIST_NODES(1, r) = r;
    for (int n = 1; n <= nnode; ++n) {
        m->NODE_NLAYER(n) = nlayer;
        for (int k = 1; k <= nlayer; ++k) m->ACTIVE_LAYER(n, k) = 1;
    }
    return m;
}

// KZ of one interface: densities, speeds and thicknesses of the two layers.
double kz(double rho1, double rho2, double s1, double s2, double h1 = 1.0, double h2 = 1.0)
{
    return richardsonDiffusivity(rho1, rho2, s1, s2, (h1 + h2) * 0.5, widen(9.8f));
}

TEST(Richardson, DiffusivityFallsWithStability)
{
    const double bg = widen(1.0e-4f);
    EXPECT_EQ(kz(1000.0, 1000.0, 1.0, 0.5), bg);  // neutral
    EXPECT_EQ(kz(1001.0, 1000.0, 1.0, 0.5), bg);  // lighter water below
    EXPECT_EQ(kz(1000.0, 1000.0, 0.5, 0.5), bg);  // 0 / 0
    EXPECT_EQ(kz(1000.0, 1001.0, 0.5, 0.5), 0.0); // stable without shear
    EXPECT_EQ(kz(1000.0, 1001.0, 1.0, 0.0, 0.0, 0.0), 0.0);

    // Ri = 1: g drho / (rhoMean dz s^2) = 1 with dz = 1, s = 1.
    const double g = widen(9.8f), rho = 1000.0, drho = rho / g;
    const double ri1 = kz(rho - drho / 2, rho + drho / 2, 1.0, 0.0);
    const double x = 1.0 + widen(3.33f);
    EXPECT_NEAR(ri1, bg * std::pow(x, -1.5), 1e-15);
    EXPECT_NEAR(ri1, 1.1099e-5, 1e-9);
    double last = bg;
    for (double shear : {10.0, 1.0, 0.1, 0.01, 0.001}) {
        const double v = kz(1000.0, 1001.0, shear, 0.0);
        EXPECT_LT(v, last) << shear;
        last = v;
    }
    EXPECT_LT(last, 1e-7);
}

TEST(Richardson, NodeValuesAveragedOverTheTriangle)
{
    auto m = oneTriangle(3, 4);
    m->LAYER_THICK.fill(1.0);
    m->DENSITY.fill(1000.0);
    m->NODE_SPEED.fill(0.0);
    m->NODE_NLAYER(3) = 2; // node 3 ends at layer 2
    m->EDDY_DIFF_V.fill(-1.0);
    RICHARDSON_KZ(*m, conditions(), constants());
    const double bg = widen(1.0e-4f), t = constants().ONE_THIRD;
    EXPECT_EQ(m->EDDY_DIFF_V(1, 1), 3.0 * bg * t);
    EXPECT_EQ(m->EDDY_DIFF_V(1, 2), 2.0 * bg * t); // node 3 has no interface below layer 2
    EXPECT_EQ(m->EDDY_DIFF_V(1, 3), 0.0);
}

// The vector form (layerflow_eddy4): the shear of the velocity vectors.
TEST(Richardson, VectorShearMixesOpposingLayers)
{
    const double g = widen(9.8f), bg = widen(1.0e-4f);
    // Against the speed form where v = 0 and u >= 0: the same up to the
    // order of the cube.
    for (double u1 : {0.0, 0.05, 0.3, 1.7}) {
        for (double u2 : {0.0, 0.01, 0.3, 2.5}) {
            for (double rho2 : {999.0, 1000.0, 1000.02, 1003.5}) {
                const double a = richardsonVectorDiffusivity(1000.0, rho2, u1 - u2, 0.0, 1.5, g);
                const double b = richardsonDiffusivity(1000.0, rho2, u1, u2, 1.5, g);
                EXPECT_LE(std::fabs(a - b), 2.0 * (std::nextafter(b, 1.0) - b)) << u1 << " " << u2 << " " << rho2;
            }
        }
    }
    // The IEEE cases: stable without shear 0, neutral without shear 1e-4,
    // both layers of no thickness 0.
    EXPECT_EQ(richardsonVectorDiffusivity(1000.0, 1001.0, 0.0, 0.0, 1.0, g), 0.0);
    EXPECT_EQ(richardsonVectorDiffusivity(1000.0, 1000.0, 0.0, 0.0, 1.0, g), bg);
    EXPECT_EQ(richardsonVectorDiffusivity(1000.0, 1001.0, 2.0, 0.0, 0.0, g), 0.0);

    // Layers at +1 and -1 m/s, 1000 over 1001 kg/m3, centres 1 m apart:
    // the vector form mixes, the speed form (equal speeds) does not.
    auto m = oneTriangle(2);
    m->LAYER_THICK.fill(1.0);
    for (int n = 1; n <= 3; ++n) {
        m->DENSITY(n, 1) = 1000.0, m->DENSITY(n, 2) = 1001.0;
        m->U_VEL(n, 1) = 1.0, m->U_VEL(n, 2) = -1.0;
        m->V_VEL(n, 1) = m->V_VEL(n, 2) = 0.0;
        m->NODE_SPEED(n, 1) = m->NODE_SPEED(n, 2) = 1.0;
    }
    const long double F = 1.0L + (long double)widen(3.33f) * (long double)g / (1000.5L * 4.0L);
    const long double want = (long double)bg * std::pow(F, -1.5L);
    RICHARDSON_KZ(*m, conditions(), constants(), RichardsonShear::Vector);
    for (int n = 1; n <= 3; ++n) EXPECT_NEAR(m->KZ_NODE(n, 1), double(want), 1e-13 * double(want)) << n;
    EXPECT_NEAR(m->KZ_NODE(1, 1), 9.8789e-5, 5e-10);
    EXPECT_EQ(m->EDDY_DIFF_V(1, 1), 3.0 * m->KZ_NODE(1, 1) * constants().ONE_THIRD);
    RICHARDSON_KZ(*m, conditions(), constants());
    EXPECT_EQ(m->KZ_NODE(1, 1), 0.0);
}

TEST(Richardson, TooSmallOutputStops)
{
    auto m = oneTriangle(2);
    m->ACTIVE_ELEM_NLAYER(1) = 3; // more layers than the tables hold
    const std::string out = lftest::expectFatalStop([&] { RICHARDSON_KZ(*m, conditions(), constants()); });
    EXPECT_TRUE(lftest::holds(out, "KZ_NODE")) << out;
}

// UNESCO EOS-80 at one atmosphere (kg/m3), S in practical salinity.
double eos80(double S, double T)
{
    const double rw =
        999.842594 + T * (6.793952e-2 + T * (-9.095290e-3 + T * (1.001685e-4 + T * (-1.120083e-6 + T * 6.536332e-9))));
    const double a = 0.824493 + T * (-4.0899e-3 + T * (7.6438e-5 + T * (-8.2467e-7 + T * 5.3875e-9)));
    const double b = -5.72466e-3 + T * (1.0227e-4 - T * 1.6546e-6);
    return rw + a * S + b * S * std::sqrt(S) + 4.8314e-4 * S * S;
}

TEST(Knudsen, AgreesWithEos80)
{
    EXPECT_NEAR(eos80(0, 5), 999.96675, 1e-5);
    EXPECT_NEAR(eos80(35, 5), 1027.67547, 1e-5);
    EXPECT_NEAR(eos80(35, 25), 1023.34306, 1e-5);
    for (double T = 0.0; T <= 30.0; T += 2.5)
        for (double cl = 0.0; cl <= 20.0; cl += 2.0)
            EXPECT_NEAR(KNUDSEN_DENSITY(T, cl), eos80(1.80655 * cl, T), 0.1) << T << " " << cl;
    EXPECT_NEAR(KNUDSEN_DENSITY(3.98, 0.0), 1000.0623, 1e-4);
}

TEST(Knudsen, FieldUpdateClipsChlorinityAndSkipsEmptyNodes)
{
    auto m = oneTriangle(2);
    m->TEMPERATURE.fill(10.0);
    m->CHLORINITY.fill(5.0);
    m->NODE_VOLUME.fill(2.0);
    m->NODE_DT_VOLUME.fill(0.5);
    m->CHLORINITY_LOSS(1, 1) = 40.0;  // would go below 0
    m->TEMPERATURE_LOSS(1, 1) = 40.0; // goes below 0
    m->NODE_VOLUME(2, 1) = 0.0;       // no volume: values kept
    m->TEMPERATURE_LOSS(2, 1) = 4.0;
    m->ACTIVE_LAYER(3, 2) = 0; // inactive: values kept
    m->TEMPERATURE_LOSS(3, 2) = 4.0;
    m->CHLORINITY(3, 1) = 1e-16;
    m->NODE_NLAYER(2) = 1; // layer 2 of node 2 keeps its old density
    m->DENSITY(2, 2) = -7.0;
    KNUDSEN_DENSITY_FIELD(*m);
    EXPECT_EQ(m->CHLORINITY(1, 1), 0.0);
    EXPECT_EQ(m->TEMPERATURE(1, 1), -10.0);
    EXPECT_EQ(m->TEMPERATURE(2, 1), 10.0);
    EXPECT_EQ(m->DENSITY(2, 1), KNUDSEN_DENSITY(10.0, 5.0));
    EXPECT_EQ(m->TEMPERATURE(3, 2), 10.0);
    EXPECT_EQ(m->CHLORINITY(3, 1), 0.0);
    EXPECT_EQ(m->DENSITY(3, 1), KNUDSEN_DENSITY(10.0, 0.0));
    EXPECT_EQ(m->DENSITY(2, 2), -7.0);
}

// The meteorological constants of the hand-worked budget.
void constantMeteorology(ModelArrays& m)
{
    m.HEAT_SER_QQS(1) = 400.0 * 1.0e4 * constants().PER_DAY;
    m.HEAT_SER_QCL(1) = 50.0 * 0.01;
    m.HEAT_SER_QTMP(1) = 20.0;
    m.HEAT_SER_QSDP(1) = 60.0 * 0.01;
}

TEST(HeatBudget, HandWorkedExchange)
{
    auto m = oneTriangle(1);
    GlobalConditions& gc = conditions();
    constantMeteorology(*m);
    startupHeatBudget(*m, gc, constants());
    EXPECT_NEAR(gc.SOLAR_RAD, 28.63194, 28.63194 * 1e-6);
    EXPECT_NEAR(gc.AIR_VAPOR, 14.02856, 14.02856 * 1e-6);
    EXPECT_NEAR(gc.LW_COEF4, 2.672973e-9, 2.672973e-9 * 1e-6); // (0.49 - 0.066 sqrt(e)): a loss
    EXPECT_NEAR(gc.LW_COEF3, 5.258031e-8, 5.258031e-8 * 1e-6);
    EXPECT_EQ(gc.AIR_TEMP, 20.0);

    gc.WIND_SPEED = 3.0;
    m->TEMPERATURE.fill(22.0);
    m->DENSITY.fill(1000.0);
    m->ELEM_AREA3(1) = 7.0;
    SURFACE_HEAT_EXCHANGE(*m, conditions(), constants());
    // Solar 28.63 cal/m2/s against the losses long-wave 20.30 + 2.71,
    // sensible 7.18, latent 67.49 (cal/m2/s), over rho and 1000.
    EXPECT_NEAR(m->HEAT_FLUX_NODE(1), -6.904472e-5, 6.904472e-5 * 1e-6);
    EXPECT_EQ(m->HEAT_FORCE(1, 2), m->HEAT_FLUX_NODE(2) * 7.0);

    // A series' night (its solar value 0): the losses stay, the water cools.
    heatBudgetTerms(0.0, m->HEAT_SER_QCL(1), m->HEAT_SER_QTMP(1), m->HEAT_SER_QSDP(1), gc, constants());
    EXPECT_EQ(gc.SOLAR_RAD, 0.0);
    EXPECT_NEAR(gc.LW_COEF3, 5.258031e-8, 5.258031e-8 * 1e-6);
    SURFACE_HEAT_EXCHANGE(*m, conditions(), constants());
    EXPECT_NEAR(m->HEAT_FLUX_NODE(1), -9.767666e-5, 9.767666e-5 * 1e-6);

    // A first solar value at or below 0 clears the five terms: no exchange
    // at all, the air as warm as it may be.
    for (const double solar : {0.0, -1.0e-3}) {
        m->HEAT_SER_QQS(1) = solar;
        m->HEAT_SER_QTMP(1) = 35.0;
        startupHeatBudget(*m, gc, constants());
        EXPECT_TRUE(heatBudgetCleared(gc)) << solar;
        EXPECT_EQ(gc.AIR_TEMP, 0.0) << solar;
        SURFACE_HEAT_EXCHANGE(*m, conditions(), constants());
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(m->HEAT_FLUX_NODE(n), 0.0) << solar;
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(m->HEAT_FORCE(1, r), 0.0) << solar;
    }
}

TEST(HeatBudget, HeatForceOverAMeshIsFluxTimesArea)
{
    lftest::LayeredModel lm;
    lftest::buildLayeredModel(lm, 300.0, 200.0, 50.0);
    ModelArrays& m = *lm.m;
    constantMeteorology(m);
    m.TEMPERATURE.fill(22.0);
    m.DENSITY.fill(1000.0);
    lm.setThickness([](double, double, int) { return 1.0; });
    conditions().WIND_SPEED = 3.0;
    INIT_STEP_COEFFICIENTS(lm.grid, m, conditions(), constants());
    SURFACE_HEAT_EXCHANGE(m, conditions(), constants());
    double sum = 0.0;
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i)
        for (int r = 1; r <= 3; ++r) sum += m.HEAT_FORCE(i, r);
    const double want = m.HEAT_FLUX_NODE(1) * lm.area() * 3.0 * constants().ONE_THIRD;
    EXPECT_NEAR(sum, want, 1e-12 * std::abs(want));
}

// The exchange coefficient: the change of the net surface flux per kelvin
// of surface temperature, water and air at 20 degrees, humidity 70 %, no
// cloud, by night, in W/m2/K (4.1868 J per cal). The field's textbooks give
// 15-50 W/m2/K. It grows with the wind through the sensible and latent
// terms; their wind function (0.272 W + 0.48) * 2.77 gives 54.8 at 3 m/s.
TEST(HeatBudget, ExchangeCoefficientPerKelvin)
{
    auto m = oneTriangle(1);
    m->HEAT_SER_QQS(1) = 0.0;
    m->HEAT_SER_QCL(1) = 0.0;
    m->HEAT_SER_QTMP(1) = 20.0;
    m->HEAT_SER_QSDP(1) = 70.0 * widen(0.01f);
    m->DENSITY.fill(1000.0);
    // The terms of a series' night (a constant solar value of 0 clears them).
    heatBudgetTerms(m->HEAT_SER_QQS(1), m->HEAT_SER_QCL(1), m->HEAT_SER_QTMP(1), m->HEAT_SER_QSDP(1), conditions(),
                    constants());
    const auto netFlux = [&](double ts) { // W/m2, into the water
        m->TEMPERATURE.fill(ts);
        SURFACE_HEAT_EXCHANGE(*m, conditions(), constants());
        return m->HEAT_FLUX_NODE(1) * 1000.0 * 1000.0 * 4.1868;
    };
    double previous = 0.0;
    for (const double wind : {0.0, 3.0}) {
        conditions().WIND_SPEED = wind;
        const double k = (netFlux(19.5) - netFlux(20.5)) / 1.0;
        std::printf("exchange coefficient at %.0f m/s: %.1f W/m2/K\n", wind, k);
        EXPECT_GT(k, wind == 0.0 ? 15.0 : previous) << wind;
        EXPECT_LT(k, wind == 0.0 ? 50.0 : 60.0) << wind;
        previous = k;
    }
}

TEST(HeatBudget, TetensAgreesWithBuck)
{
    for (double T = 0.0; T <= 35.0; T += 1.0) {
        const double buck = 6.1121 * std::exp((18.678 - T / 234.5) * T / (257.14 + T));
        EXPECT_NEAR(SAT_VAPOR_PRESSURE(T), buck, 1e-3 * buck) << T;
    }
}

TEST(HeatBudget, SeriesInterpolatedAtTheTime)
{
    lftest::resetGlobals();
    Dimensions d;
    d.NHEAT_SERIES = 3;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, d, false);
    const double t[3] = {0.0, 100.0, 200.0}, s[3] = {10.0, 20.0, 0.0};
    for (int i = 1; i <= 3; ++i) {
        m->HEAT_SER_TIME(i) = t[i - 1];
        m->HEAT_SER_QQS(i) = s[i - 1];
        m->HEAT_SER_QCL(i) = 0.0;
        m->HEAT_SER_QTMP(i) = 10.0 * i;
        m->HEAT_SER_QSDP(i) = 0.5;
    }
    GlobalConditions& gc = conditions();
    gc.TIME = 50.0;
    HEAT_BUDGET_AT_TIME(*m, conditions(), constants());
    EXPECT_DOUBLE_EQ(gc.SOLAR_RAD, widen(0.93f) * 15.0);
    EXPECT_DOUBLE_EQ(gc.AIR_TEMP, 15.0);
    gc.TIME = 100.0; // on an entry: the interval that ends there
    HEAT_BUDGET_AT_TIME(*m, conditions(), constants());
    EXPECT_EQ(gc.AIR_TEMP, 20.0);
    gc.TIME = 200.0; // a zero solar value is kept, the other terms computed
    HEAT_BUDGET_AT_TIME(*m, conditions(), constants());
    EXPECT_EQ(gc.SOLAR_RAD, 0.0);
    EXPECT_EQ(gc.AIR_TEMP, 30.0);
    EXPECT_FALSE(heatBudgetCleared(gc)); // the exchange by night
    gc.TIME = 250.0;                     // outside the series: cleared, no exchange
    HEAT_BUDGET_AT_TIME(*m, conditions(), constants());
    EXPECT_EQ(gc.AIR_TEMP, 0.0);
    EXPECT_EQ(gc.LW_COEF3, 0.0);
    EXPECT_TRUE(heatBudgetCleared(gc));
}

TEST(InitScalars, DensityAndWaterQualityStart)
{
    lftest::resetGlobals();
    GlobalConditions& gc = conditions();
    gc.icon(6) = 1;
    gc.icon(7) = 3;
    gc.COD10_RATIOS[0] = 2.0;
    Dimensions d;
    d.NNODE = d.NNODE_DEN = d.NNODE_WQ = d.NNODE_WQ10 = 2;
    d.NELEM = 1;
    d.NLAYER = 2;
    d.NPHYTO = 2;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, d, false);
    m->TTT_INT.fill(3.98);
    m->U_VEL.fill(1.0);
    m->BED_ELEV(2) = -4.0;
    m->CHL10_INIT.fill(0.0);
    for (int n = 1; n <= 2; ++n) {
        for (int k = 1; k <= 2; ++k) {
            m->CHL10_INIT(n, k, 1) = 10.0;
            m->CHL10_INIT(n, k, 2) = 20.0;
        }
    }
    m->CHL_COD_RATIO.fill(50.0);
    m->RPO10_INIT(2, 2) = 1.0;
    m->RIN10_INIT(2, 2) = 0.25;
    // The pressure of the Poisson pressure option starts at 0: the
    // hydrostatic pressure is the level's and the density's.
    m->POISSON_PRESSURE.fill(5.0);
    INIT_SCALARS(*m, conditions());
    EXPECT_NEAR(m->DENSITY(1, 2), 1000.0623, 1e-4);
    EXPECT_EQ(m->POISSON_PRESSURE(1, 2), 0.0);
    EXPECT_EQ(m->POISSON_PRESSURE(2, 1), 0.0);
    EXPECT_EQ(m->U_VEL(2, 2), 0.0);
    EXPECT_EQ(m->INIT_ELEV(2), -4.0);
    EXPECT_NEAR(m->OUT_COD(1, 1), 1.5, 1e-6);
    EXPECT_NEAR(m->OUT_COD(2, 2), 1.5 + 2.0, 1e-6);
    EXPECT_EQ(m->OUT_TP(2, 2), 1.25);
    EXPECT_EQ(m->CHL10(2, 1, 2), 20.0);

    // The single-substance model copies COD and leaves its output at 0.
    gc.icon(7) = 1;
    gc.icon(6) = 0;
    m->COD_INIT.fill(8.0);
    m->TEMPERATURE.fill(-1.0);
    INIT_SCALARS(*m, conditions());
    EXPECT_EQ(m->COD(2, 1), 8.0);
    EXPECT_EQ(m->OUT_COD(2, 1), 0.0);
    EXPECT_EQ(m->TEMPERATURE(1, 1), -1.0); // density model off: untouched
}

} // namespace
