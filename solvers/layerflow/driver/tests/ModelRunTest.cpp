// Whole runs of layerflow with the density model, the surface heat budget
// and the water-quality models, their results read back with VTK's CGNS
// reader: basins that must stay at rest, the temperature under a constant
// heat budget against a forward-Euler integration of the surface flux, the
// decay and the load boundary of the single-substance model.
#include "FlowCase.h"

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/Fixtures.h"

#include <solver/RecordFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace lftest;

// Single-precision constants as the solver widens them.
double single(float v) { return static_cast<double>(v); }

// The density model: temperature and chlorinity per layer, wind on at speed
// 0, uniform horizontal diffusivity `kh` with the vertical ratio `ratio`,
// and the constant heat budget (solar value 0: no heat input).
struct Density {
    std::vector<double> temperature, chlorinity; // per layer
    double kh = 0.1, ratio = 0.01;
    double solar = 0.0, cloud = 50.0, air = 20.0, humidity = 70.0; // keys QQS_SURF .. QSDP_SURF
};

void writeDensity(CalcFile& f, const Density& d)
{
    std::vector<double> layers;
    for (std::size_t k = 1; k <= d.temperature.size(); ++k) layers.push_back(static_cast<double>(k));
    integer(f, "ICON_06", 1);
    integer(f, "ICON_14", 1);
    real(f, "WIND_MAG", 0.0);
    real(f, "WIND_DIR", 0.0);
    integer(f, "DEN_INT_P", 0);
    f.writeFunctional(Scope::top(), "LAY_TTT",
                      {{"LAY_NM11", layers}, {"TTT_INT", d.temperature}, {"SAL_INT", d.chlorinity}});
    integer(f, "IDH_PARA", 0);
    integer(f, "IDV_PARA", 1);
    real(f, "DEN_RAT_V", d.ratio);
    f.writeFunctional(Scope::top(), "IDH_DEN_H",
                      {{"LAY_DEN_H", layers}, {"DEN_CO_DH", std::vector<double>(layers.size(), d.kh)}});
    real(f, "QQS_SURF", d.solar);
    real(f, "QCL_SURF", d.cloud);
    real(f, "QTMP_SURF", d.air);
    real(f, "QSDP_SURF", d.humidity);
}

// The single-substance model: COD c0 in every layer, decay rate `decay`
// per day, no production, settling or bed release, uniform diffusivity.
void writeCod(CalcFile& f, int layers, double c0, double decay)
{
    std::vector<double> numbers;
    for (int k = 1; k <= layers; ++k) numbers.push_back(k);
    const std::vector<double> zero(numbers.size(), 0.0);
    integer(f, "ICON_07", 1);
    integer(f, "IDHP_PARA", 0);
    integer(f, "IDVP_PARA", 1);
    real(f, "DIFF_RAT_V", 0.001);
    f.writeFunctional(Scope::top(), "DIFF_CO_H",
                      {{"LAY_DIF_H", numbers}, {"DIF_CNTCO_H", std::vector<double>(numbers.size(), 0.1)}});
    f.writeFunctional(Scope::top(), "COD_INT1_FIX",
                      {{"LAY_FIX11", numbers}, {"COD1_FIX", std::vector<double>(numbers.size(), c0)}});
    f.writeFunctional(Scope::top(), "DIF_IPC1_FIX",
                      {{"LAY_FIX12", numbers},
                       {"DCY1_FIX", std::vector<double>(numbers.size(), decay)},
                       {"PRC1_FIX", zero},
                       {"WSC1_FIX", zero}});
}

// A closed hexagonal basin of 70 m radius, flat bed at -4 m, level 0, in
// two layers of 2 m. Every wall node has two triangles or more: a corner
// held by one triangle takes no part in the lower layer (see the README of
// this folder), which would hold its scalars there.
Mesh hexagon()
{
    std::vector<std::pair<double, double>> outline;
    for (int j = 0; j < 6; ++j) outline.push_back({70.0 * std::cos(j * M_PI / 3.0), 70.0 * std::sin(j * M_PI / 3.0)});
    return meshPolygon(outline, 150.0);
}

FlowCase flatBasin()
{
    FlowCase c;
    c.mesh = hexagon();
    c.bed.assign(static_cast<std::size_t>(c.mesh.nnode()), -4.0);
    c.depth.assign(c.bed.size(), 4.0);
    c.layerDepths = {2.0};
    return c;
}

std::string layerName(const std::string& head, int k, const std::string& tail)
{
    return head + (k == 1 ? "(1st_lay) " : "(2nd_lay) ") + tail;
}

const std::string kLevel = "Water surface elevation (m)";

double spread(const std::vector<double>& v)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

class ModelRuns : public CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        if (kVtkPython.empty()) GTEST_SKIP() << "no Python with VTK";
    }

    std::string runCase(const FlowCase& c, const std::string& name = "case.cgn")
    {
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); }, name);
        const RunResult r = run(kLayerflow, {file}, dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 4000);
        return file;
    }
};

const std::vector<std::string> kDensityFields = {"Temperature(1st_lay) (degree)", "Temperature(2nd_lay) (degree)",
                                                 "Salinity(1st_lay) (1_1000)",    "Salinity(2nd_lay) (1_1000)",
                                                 "Density(1st_lay) (kg_m**3)",    "Density(2nd_lay) (kg_m**3)"};

TEST_F(ModelRuns, UniformDensityKeepsAnUnevenBasinAtRest)
{
    for (const int pressure : {0, 1}) {
        SCOPED_TRACE("PRSS_FRX " + std::to_string(pressure));
        FlowCase c = unevenBasin();
        c.end = 2000.0; // 2000 steps, 20 re-layering passes
        c.outputInterval = 1000.0;
        c.extra = [&](CalcFile& f) {
            integer(f, "PRSS_FRX", pressure);
            writeDensity(f, {{12.0, 12.0}, {10.0, 10.0}});
        };
        std::vector<std::string> names = kTwoLayerFlow;
        names.insert(names.end(), kDensityFields.begin(), kDensityFields.end());
        const Results r = readResults(runCase(c), 2, names);
        ASSERT_EQ(r.times, (std::vector<double>{1000, 2000}));
        for (std::size_t t = 0; t < r.times.size(); ++t) {
            for (std::size_t n = 0; n < c.bed.size(); ++n) {
                EXPECT_NEAR(r.at(kLevel, t)[n], 0.0, 1e-9) << n;
                for (std::size_t a = 2; a < kTwoLayerFlow.size(); ++a)
                    EXPECT_LT(std::fabs(r.at(kTwoLayerFlow[a], t)[n]), 1e-9) << kTwoLayerFlow[a] << " " << n;
            }
            for (const std::string& name : kDensityFields) EXPECT_LT(spread(r.at(name, t)), 1e-12) << name;
        }
    }
}

TEST_F(ModelRuns, StratifiedBasinStaysAtRestWhileItsLayersMix)
{
    FlowCase c = flatBasin();
    c.end = 600.0;
    c.outputInterval = 200.0;
    const double cl1 = 5.0, cl2 = 15.0;
    c.extra = [&](CalcFile& f) { writeDensity(f, {{20.0, 10.0}, {cl1, cl2}}); };
    std::vector<std::string> names = kTwoLayerFlow;
    names.insert(names.end(), kDensityFields.begin(), kDensityFields.end());
    const Results r = readResults(runCase(c), 3, names);
    ASSERT_EQ(r.times.size(), 3u);
    const double content0 = 2.0 * cl1 + 2.0 * cl2;
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        for (std::size_t a = 2; a < kTwoLayerFlow.size(); ++a)
            EXPECT_LT(spread(r.at(kTwoLayerFlow[a], t)), 1e-12) << kTwoLayerFlow[a];
        for (const std::string& name : kDensityFields) EXPECT_LT(spread(r.at(name, t)), 1e-12) << name;
        for (std::size_t n = 0; n < c.bed.size(); ++n) {
            for (std::size_t a = 2; a < kTwoLayerFlow.size(); ++a)
                EXPECT_LT(std::fabs(r.at(kTwoLayerFlow[a], t)[n]), 1e-9) << kTwoLayerFlow[a] << " " << n;
            // Chlorinity from the salinity of the results, S = 0.03 + 1.805 Cl.
            auto cl = [&](const std::string& name) { return (r.at(name, t)[n] - single(0.03f)) / single(1.805f); };
            const double h1 = r.at(kLevel, t)[n] + 2.0, h2 = 2.0;
            const double content = h1 * cl(kDensityFields[2]) + h2 * cl(kDensityFields[3]);
            EXPECT_NEAR(content / content0, 1.0, 1e-10) << r.times[t] << " " << n;
        }
    }
    // The vertical diffusion mixes the layers.
    EXPECT_GT(r.at(kDensityFields[2], 2)[0], single(0.03f) + single(1.805f) * (cl1 + 0.5));
    EXPECT_LT(r.at(kDensityFields[3], 2)[0], single(0.03f) + single(1.805f) * (cl2 - 0.5));
}

// The surface heat flux per unit area (divided by density and heat
// capacity) at surface temperature ts, from the meteorological values as
// the density conditions store them.
double surfaceFlux(double ts, const Density& d)
{
    const double perDay = single(1.0f / 86400.0f), sigma = single(1.3551625e-8f);
    const double S = d.solar * single(1.0e4f) * perDay, C = d.cloud * single(0.01f), Ta = d.air,
                 RH = d.humidity * single(0.01f);
    auto es = [](double T) { return single(6.1078f) * std::pow(10.0, single(7.5f) * T / (single(237.3f) + T)); };
    const double solar = single(0.93f) * S * (1.0 - single(0.67f) * C);
    const double vapour = es(Ta) * RH;
    const double lw4 =
        (single(0.49f) - single(0.066f) * vapour) * single(0.97f) * (1.0 - single(0.65f) * C * C) * sigma;
    const double lw3 = single(3.88f) * sigma;
    const double hs = (single(0.272f) * 0.0 + single(0.48f)) * single(2.77f);
    const double de = es(ts) - vapour, dt = ts - Ta;
    const double qh = hs * dt;
    const double qe = de != 0.0 && dt != 0.0 ? qh / (single(0.66f) * dt / de) : 0.0;
    const double tk = ts + single(273.2f);
    // The density of Knudsen's formula at chlorinity 0.
    const double t = ts - single(3.98f);
    const double sigma0 = -single(0.069f);
    const double sigmaT = t * t * (ts + single(283.0f)) / ((ts + single(67.26f)) * single(503.57f));
    const double A = (single(4.7867f) - single(0.098185f) * ts + single(0.0010843f) * ts * ts) * single(0.001f);
    const double B = (single(18.03f) - single(0.8164f) * ts + single(0.01667f) * ts * ts) * single(1.0e-6f);
    const double c = single(0.1324f);
    const double rho = single(1000.0f) - sigmaT + (sigma0 + c) * ((-A + B * (sigma0 - c)) * ts + 1.0);
    return (solar - (lw4 * tk * tk * tk * tk + lw3 * tk * tk * tk * dt + qh + qe) * perDay) / rho / 1000.0;
}

TEST_F(ModelRuns, SurfaceHeatWarmsTheWaterAsTheFluxIntegrates)
{
    FlowCase c = flatBasin();
    c.layerDepths = {};
    c.end = 1000.0;
    c.outputInterval = 250.0;
    const Density d{{15.0}, {0.0}, 0.1, 0.01, 864.0, 50.0, 20.0, 70.0};
    c.extra = [&](CalcFile& f) { writeDensity(f, d); };
    const Results r = readResults(runCase(c), 4, {"Temperature(1st_lay) (degree)", "Depth (m)"});
    ASSERT_EQ(r.times, (std::vector<double>{250, 500, 750, 1000}));
    double T = 15.0;
    int step = 0;
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        for (; step < static_cast<int>(r.times[t]); ++step) T += c.dt * surfaceFlux(T, d) / 4.0;
        for (std::size_t n = 0; n < c.bed.size(); ++n) {
            EXPECT_NEAR(r.at("Depth (m)", t)[n], 4.0, 1e-9);
            EXPECT_NEAR(r.at("Temperature(1st_lay) (degree)", t)[n] / T, 1.0, 1e-9) << r.times[t] << " " << n;
        }
    }
    EXPECT_GT(T, 15.01); // the budget heats the water
}

TEST_F(ModelRuns, CodDecaysAtItsRate)
{
    FlowCase c = flatBasin();
    c.end = 500.0;
    c.outputInterval = 250.0;
    const double c0 = 5.0, decay = 0.5;
    c.extra = [&](CalcFile& f) { writeCod(f, 2, c0, decay); };
    const Results r = readResults(runCase(c), 2, {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)"});
    ASSERT_EQ(r.times, (std::vector<double>{250, 500}));
    const double lambda = decay * single(1.0f / 86400.0f);
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        const double expected = c0 * std::pow(1.0 - lambda * c.dt, r.times[t] / c.dt);
        for (const char* name : {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)"})
            for (double v : r.at(name, t)) EXPECT_NEAR(v / expected, 1.0, 1e-12) << name << " " << r.times[t];
    }
}

TEST_F(ModelRuns, ACodLoadEntersWithTheDischargeThatCarriesIt)
{
    // One layer; the west edge takes in 1 m3/s carrying a COD load of 3 g/s
    // into water without COD.
    FlowCase c = flatBasin();
    c.layerDepths = {};
    c.dt = 0.5;
    c.end = 2.0;
    c.firstOutput = 1.0; // after the second step
    c.outputInterval = 1.0;
    const double load = 3.0, q = 1.0;
    // The wall nodes of the two west sides of the hexagon.
    std::vector<int> west;
    const double cx = 70.0 * std::cos(2.0 * M_PI / 3.0), cy = 70.0 * std::sin(2.0 * M_PI / 3.0);
    for (int n = 0; n < c.mesh.nnode(); ++n) {
        const double x = c.mesh.x[n], y = std::fabs(c.mesh.y[n]);
        // On the side from (-70, 0) to (cx, cy) (and its mirror image).
        if (x <= cx + 1e-9 && std::fabs((x + 70.0) * cy - y * (cx + 70.0)) < 1e-6) west.push_back(n + 1);
    }
    ASSERT_GE(west.size(), 5u);
    c.extra = [&](CalcFile& f) {
        writeCod(f, 1, 0.0, 0.0);
        const Scope group = Scope::bc("IPON_PARM", 1);
        f.writeBcNodes("IPON_PARM", 1, west);
        f.writeInteger(group, "IPON_IN", 3);
        f.writeFunctional(group, "HYDOR_Q", {{"HYDRO_TIME", {0.0, 100.0}}, {"HYDRO_QQ", {q, q}}});
        f.writeInteger(group, "IBCON_07", 2);
        f.writeFunctional(group, "IPON_COD_N1", {{"IPON_COD_T1", {0.0, 100.0}}, {"COD_N1_BND", {load, load}}});
    };
    const Results r = readResults(runCase(c), 2, {"COD(1st_lay) (g_m**3)", "Depth (m)"});
    ASSERT_EQ(r.times, (std::vector<double>{1.0, 2.0}));
    const std::vector<double> areas = lumpedAreas(c.mesh);
    double content = 0.0;
    for (std::size_t n = 0; n < areas.size(); ++n)
        content += r.at("COD(1st_lay) (g_m**3)", 0)[n] * areas[n] * r.at("Depth (m)", 0)[n];
    EXPECT_NEAR(content, load * c.dt, 1e-3 * load * c.dt);
}

// A lock exchange in the flat basin: warm water in the west half, cold in
// the east half (both layers), with decaying COD.
void writeLockExchange(CalcFile& f)
{
    writeDensity(f, {{15.0, 15.0}, {0.0, 0.0}});
    integer(f, "DEN_INT_P", 1);
    f.writeInteger(Scope::complex("DEN_INT_PARA", 1), "DEN_INT_FX", 0);
    const double temperature[] = {25.0, 5.0};
    for (int g = 2; g <= 3; ++g) {
        const Scope region = Scope::complex("DEN_INT_PARA", g);
        f.writeInteger(region, "DEN_INT_FX", 1);
        const double t = temperature[g - 2];
        f.writeFunctional(region, "DEN_INT_SET",
                          {{"LAY_DEN1", {1, 2}}, {"TMP1_INT", {t, t}}, {"SAL1_INT", {1.0, 1.0}}});
    }
    std::vector<int> region;
    const Mesh mesh = hexagon();
    for (int n = 0; n < mesh.nnode(); ++n) region.push_back(mesh.x[n] < 0.0 ? 2 : 3);
    f.writeGridAttribute("DEN_INT_PARA", Location::Node, region);
    writeCod(f, 2, 5.0, 2.0);
}

TEST_F(ModelRuns, ARestartWithTheModelsContinuesTheRun)
{
    std::vector<std::string> names = kTwoLayerFlow;
    names.insert(names.end(), kDensityFields.begin(), kDensityFields.end());
    names.insert(names.end(), {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)"});
    FlowCase c = flatBasin();
    c.end = 200.0;
    c.firstOutput = 200.0;
    c.outputInterval = 100.0;
    c.extra = writeLockExchange;
    const Results whole = readResults(runCase(c, "whole.cgn"), 1, names);
    c.end = 100.0;
    c.firstOutput = 100.0;
    c.extra = [&](CalcFile& f) {
        writeLockExchange(f);
        integer(f, "ICON_04", 1);
        f.writeString(Scope::top(), "OR_FILE", path("half.rst"));
    };
    runCase(c, "first.cgn");
    c.start = 100.0;
    c.end = 200.0;
    c.firstOutput = 200.0;
    c.extra = [&](CalcFile& f) {
        writeLockExchange(f);
        integer(f, "ICON_03", 1);
        f.writeString(Scope::top(), "IR_FILE", path("half.rst"));
    };
    const Results split = readResults(runCase(c, "second.cgn"), 1, names);
    ASSERT_EQ(whole.times, (std::vector<double>{200}));
    ASSERT_EQ(split.times, whole.times);
    double moving = 0.0;
    for (double u : whole.at("Velocity(1st_lay) (m_s)_X", 0)) moving = std::max(moving, std::fabs(u));
    EXPECT_GT(moving, 1e-4); // the lock exchange sets the water moving
    for (const std::string& name : names) EXPECT_EQ(whole.at(name, 0), split.at(name, 0)) << name;
}

// The detailed model with two phytoplankton and two zooplankton groups, the
// density model uniform, every rate 0: the initial values of the groups and
// of the eight constituents (RIN10, RPO10, RDO10, TNI10, TNPO10, TNDO10,
// DO10, SS10 by their keys), the plankton COD ratios.
const double kPhyto[] = {3.0, 4.0}, kZoo[] = {5.0, 6.0};
const double kConstituents[] = {0.1, 0.3, 0.2, 0.4, 0.6, 0.5, 8.0, 7.0};
const double kChlCod = 2.0, kZooCod = 3.0;

void writeDetailed(CalcFile& f)
{
    writeDensity(f, {{12.0, 12.0}, {10.0, 10.0}});
    const std::vector<double> layers{1, 2};
    auto both = [](double v) { return std::vector<double>{v, v}; };
    integer(f, "ICON_07", 3);
    integer(f, "MPN_COUNT", 2);
    integer(f, "ZPN_COUNT", 2);
    integer(f, "IDHP_PARA", 0);
    integer(f, "IDVP_PARA", 1);
    real(f, "DIFF_RAT_V", 0.001);
    f.writeFunctional(Scope::top(), "DIFF_CO_H", {{"LAY_DIF_H", layers}, {"DIF_CNTCO_H", both(0.1)}});
    f.writeFunctional(Scope::top(), "DIF_INT_MPN01",
                      {{"MPN_FIX31", layers}, {"MPN01_FIX", both(kPhyto[0])}, {"MPN02_FIX", both(kPhyto[1])}});
    f.writeFunctional(Scope::top(), "DIF_INT_ZPN01",
                      {{"ZPN_FIX32", layers}, {"ZPN01_FIX", both(kZoo[0])}, {"ZPN02_FIX", both(kZoo[1])}});
    Columns init{{"LAY_FIX33", layers}};
    const char* keys[] = {"PIN10_FIX",  "PPO10_FIX",  "PDO10_FIX", "TNI10_FIX",
                          "TNPO10_FIX", "TNDO10_FIX", "DO10_FIX",  "SS10_FIX"};
    for (int j = 0; j < 8; ++j) init.push_back({keys[j], both(kConstituents[j])});
    f.writeFunctional(Scope::top(), "PARA_INT10_FIX", init);
    // The group tables hold their row numbers only: every rate is 0.
    const char* plankton[][2] = {{"PARA_PRC_MPN10", "MPN_FIX41"}, {"PARA_DTC_MPN10", "MPN_FIX42"},
                                 {"PARA_BRT_MPN10", "MPN_FIX43"}, {"PARA_WSC_MPN10", "MPN_FIX45"},
                                 {"PARA_GCA_MPN10", "MPN_FIX46"}, {"DIF_ZPN_FIX11", "ZPN_FIX51"},
                                 {"DIF_ZPN_FIX12", "ZPN_FIX52"}};
    for (const auto& p : plankton) f.writeFunctional(Scope::top(), p[0], {{p[1], layers}});
    f.writeFunctional(Scope::top(), "PARA_BMT_MPN10",
                      {{"MPN_FIX44", layers}, {"BTM10_CHL_FIX", both(20.0)}, {"FIS10_CHL_FIX", both(8.64)}});
    for (const char* k : {"RTCL10_CHL_FIX", "RTPC_RIN10_FIX", "RTPC_TNT10_FIX", "RTPZ_RIN10_FIX", "RTPZ_TNT10_FIX"})
        real(f, k, 1.0);
    real(f, "RAT_CDCHL_FIX10", kChlCod);
    real(f, "RAT_CDZP_FIX10", kZooCod);
}

TEST_F(ModelRuns, DetailedModelWithoutRatesKeepsEveryConstituent)
{
    FlowCase c = flatBasin();
    c.end = 500.0; // 500 steps, 5 re-layering passes
    c.outputInterval = 500.0;
    c.firstOutput = 500.0;
    c.extra = [&](CalcFile& f) {
        writeDetailed(f);
        integer(f, "ICON_04", 1);
        f.writeString(Scope::top(), "OR_FILE", path("detailed.rst"));
    };
    const std::vector<std::string> cod = {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)"};
    const Results r = readResults(runCase(c), 1, cod);
    ASSERT_EQ(r.times, (std::vector<double>{500}));
    // COD from the initial fields: the plankton through their ratios (the
    // organic pools' ratios are 0 here).
    const double z = single(0.001f) * kZoo[0] * kZooCod + single(0.001f) * kZoo[1] * kZooCod;
    const double p = single(0.001f) * kPhyto[0] * kChlCod + single(0.001f) * kPhyto[1] * kChlCod;
    for (const std::string& name : cod)
        for (double v : r.at(name, 0)) EXPECT_NEAR(v, z + p, 1e-14 * (z + p)) << name;

    // The restart records of the last step: flags and fields before the
    // detailed model's records Q2 (groups), Q3 (groups), Q4 (constituents).
    solver::RecordFile file;
    file.open(path("detailed.rst"), solver::RecordFile::Mode::Read);
    for (int skip = 0; skip < 5; ++skip) file.skipRecord(); // F1, F2, F3, D1, D2
    std::int32_t flag = 0;
    file.read(flag);
    EXPECT_EQ(flag, 3);
    const std::size_t nodes = c.mesh.x.size();
    auto record = [&] {
        std::vector<double> v(static_cast<std::size_t>(file.nextRecordLength()) / sizeof(double));
        file.readRecord({solver::RecordItem(v.data(), v.size() * sizeof(double))});
        return v;
    };
    for (const double* groups : {kPhyto, kZoo}) {
        const std::vector<double> v = record(); // node, group, layer
        ASSERT_EQ(v.size(), nodes * 4);
        for (std::size_t at = 0; at < v.size(); ++at) EXPECT_NEAR(v[at], groups[(at / nodes) % 2], 1e-13) << at;
    }
    const std::vector<double> v = record();
    ASSERT_EQ(v.size(), nodes * 2 * 8);
    for (std::size_t at = 0; at < v.size(); ++at) EXPECT_NEAR(v[at], kConstituents[at / (2 * nodes)], 1e-13) << at;
}

} // namespace
