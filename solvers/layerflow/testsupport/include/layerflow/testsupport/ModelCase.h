#pragma once

// The model cases of layerflow's and layerflow_zonewind's run tests: the
// density model with its constant heat budget, the single-substance and
// detailed water-quality models, the flat hexagonal basin, and the surface
// heat flux the heat budget gives, computed apart from the solver.
#include "layerflow/testsupport/FlowCase.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lftest {

// Single-precision constants as the solver widens them.
inline double single(float v) { return static_cast<double>(v); }

// The density model: temperature and chlorinity per layer, wind on at speed
// 0, uniform horizontal diffusivity `kh` with the vertical ratio `ratio`,
// and the constant heat budget (a solar value of 0 or less: no surface
// exchange at all).
struct Density {
    std::vector<double> temperature, chlorinity; // per layer
    double kh = 0.1, ratio = 0.01;
    double solar = 0.0, cloud = 50.0, air = 20.0, humidity = 70.0; // keys QQS_SURF .. QSDP_SURF
};

inline void writeDensity(CalcFile& f, const Density& d)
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
inline void writeCod(CalcFile& f, int layers, double c0, double decay)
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
// held by one triangle takes no part in the lower layer (FINDINGS.md: "A
// basin one element wide"), which would hold its scalars there.
inline Mesh hexagon()
{
    std::vector<std::pair<double, double>> outline;
    for (int j = 0; j < 6; ++j) outline.push_back({70.0 * std::cos(j * M_PI / 3.0), 70.0 * std::sin(j * M_PI / 3.0)});
    return meshPolygon(outline, 150.0);
}

inline FlowCase flatBasin()
{
    FlowCase c;
    c.mesh = hexagon();
    c.bed.assign(static_cast<std::size_t>(c.mesh.nnode()), -4.0);
    c.depth.assign(c.bed.size(), 4.0);
    c.layerDepths = {2.0};
    return c;
}

inline std::string layerName(const std::string& head, int k, const std::string& tail)
{
    return head + (k == 1 ? "(1st_lay) " : "(2nd_lay) ") + tail;
}

inline const std::string kLevel = "Water surface elevation (m)";

inline double spread(const std::vector<double>& v)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

inline const std::vector<std::string> kDensityFields = {
    "Temperature(1st_lay) (degree)", "Temperature(2nd_lay) (degree)", "Salinity(1st_lay) (1_1000)",
    "Salinity(2nd_lay) (1_1000)",    "Density(1st_lay) (kg_m**3)",    "Density(2nd_lay) (kg_m**3)"};

// The names of the two-layer flow and density results.
inline std::vector<std::string> flowAndDensity()
{
    std::vector<std::string> names = kTwoLayerFlow;
    names.insert(names.end(), kDensityFields.begin(), kDensityFields.end());
    return names;
}

// At rest with uniform temperature and chlorinity: at every output the
// level 0 and every velocity below 1e-9, each density field uniform.
inline void expectUniformDensityAtRest(const FlowCase& c, const Results& r)
{
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        for (std::size_t n = 0; n < c.bed.size(); ++n) {
            EXPECT_NEAR(r.at(kLevel, t)[n], 0.0, 1e-9) << n;
            for (std::size_t a = 2; a < kTwoLayerFlow.size(); ++a)
                EXPECT_LT(std::fabs(r.at(kTwoLayerFlow[a], t)[n]), 1e-9) << kTwoLayerFlow[a] << " " << n;
        }
        for (const std::string& name : kDensityFields) EXPECT_LT(spread(r.at(name, t)), 1e-12) << name;
    }
}

// The density model of `d` under a sky that leaves the surface alone: air
// at the surface layer's temperature, saturated (no sensible term, and the
// latent term, which the Bowen ratio gives in full as soon as the water is
// off the air's temperature by any round-off, vanishes with the vapour
// pressure difference), and the sunshine that makes up for the long-wave
// loss there.
inline Density neutralSky(Density d)
{
    const double sigma = single(1.3551625e-8f), C = d.cloud * single(0.01f), Ta = d.temperature.front();
    d.air = Ta;
    d.humidity = 1.0 / single(0.01f);
    const double es = single(6.1078f) * std::pow(10.0, single(7.5f) * Ta / (single(237.3f) + Ta));
    const double lw4 = (single(0.49f) - single(0.066f) * std::sqrt(es * (d.humidity * single(0.01f)))) * single(0.97f) *
                       (1.0 - single(0.65f) * C * C) * sigma;
    const double tk = Ta + single(273.2f);
    d.solar = lw4 * tk * tk * tk * tk / (single(0.93f) * (1.0 - single(0.67f) * C)) / (1.0e4 * single(1.0f / 86400.0f));
    return d;
}

// The uneven basin with uniform temperature (12 degrees) and chlorinity
// (10) in its two layers under a neutral sky, 2000 steps (20 re-layering
// passes), results at 1000 and 2000 s; `more` writes its conditions before
// the density model's.
inline FlowCase uniformDensityBasin(const Build& more = {})
{
    FlowCase c = unevenBasin();
    c.end = 2000.0;
    c.outputInterval = 1000.0;
    c.extra = [more](CalcFile& f) {
        if (more) more(f);
        writeDensity(f, neutralSky({{12.0, 12.0}, {10.0, 10.0}}));
    };
    return c;
}

// The run of a uniform-density basin `c` written to `file` is at rest with
// uniform density fields at both outputs.
inline void expectUniformDensityRun(const FlowCase& c, const std::string& file)
{
    const Results r = readResults(file, 2, flowAndDensity());
    ASSERT_EQ(r.times, (std::vector<double>{1000, 2000}));
    expectUniformDensityAtRest(c, r);
}

// The density model over both layers of `mesh`: warm water (`warm` degrees)
// west of x = `border`, cold (`cold`) east of it, chlorinity 1 (15 degrees
// and chlorinity 0 outside the two regions).
inline void writeWarmAndCold(CalcFile& f, const Mesh& mesh, double border, double warm, double cold)
{
    writeDensity(f, {{15.0, 15.0}, {0.0, 0.0}});
    integer(f, "DEN_INT_P", 1);
    f.writeInteger(Scope::complex("DEN_INT_PARA", 1), "DEN_INT_FX", 0);
    const double temperature[] = {warm, cold};
    for (int g = 2; g <= 3; ++g) {
        const Scope region = Scope::complex("DEN_INT_PARA", g);
        f.writeInteger(region, "DEN_INT_FX", 1);
        const double t = temperature[g - 2];
        f.writeFunctional(region, "DEN_INT_SET",
                          {{"LAY_DEN1", {1, 2}}, {"TMP1_INT", {t, t}}, {"SAL1_INT", {1.0, 1.0}}});
    }
    std::vector<int> region;
    for (int n = 0; n < mesh.nnode(); ++n) region.push_back(mesh.x[n] < border ? 2 : 3);
    f.writeGridAttribute("DEN_INT_PARA", Location::Node, region);
}

// The flat basin stably stratified: warm fresher water (20 degrees,
// chlorinity cl1) over cold saltier water (10 degrees, cl2), 600 steps.
inline FlowCase stratifiedBasin(double cl1, double cl2)
{
    FlowCase c = flatBasin();
    c.end = 600.0;
    c.outputInterval = 200.0;
    c.extra = [cl1, cl2](CalcFile& f) { writeDensity(f, {{20.0, 10.0}, {cl1, cl2}}); };
    return c;
}

// The run of the stratified basin `c` written to `file` stays at rest with
// every field horizontally uniform and each column's chlorinity content
// kept at its three outputs, while the vertical diffusion mixes the layers.
inline void expectStratifiedRest(const FlowCase& c, const std::string& file, double cl1, double cl2)
{
    const Results r = readResults(file, 3, flowAndDensity());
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
// capacity) at surface temperature ts and wind speed `wind`, from the
// meteorological values as the density conditions store them.
inline double surfaceFlux(double ts, const Density& d, double wind = 0.0)
{
    const double perDay = single(1.0f / 86400.0f), sigma = single(1.3551625e-8f);
    const double S = d.solar * single(1.0e4f) * perDay, C = d.cloud * single(0.01f), Ta = d.air,
                 RH = d.humidity * single(0.01f);
    auto es = [](double T) { return single(6.1078f) * std::pow(10.0, single(7.5f) * T / (single(237.3f) + T)); };
    const double solar = single(0.93f) * S * (1.0 - single(0.67f) * C);
    const double vapour = es(Ta) * RH;
    const double lw4 =
        (single(0.49f) - single(0.066f) * std::sqrt(vapour)) * single(0.97f) * (1.0 - single(0.65f) * C * C) * sigma;
    const double lw3 = single(3.88f) * sigma;
    const double hs = (single(0.272f) * wind + single(0.48f)) * single(2.77f);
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
    // Every term in cal/m2/s, the losses also without sun (a series' night).
    return (solar - (lw4 * tk * tk * tk * tk + lw3 * tk * tk * tk * dt + qh + qe)) / rho / 1000.0;
}

// One layer of the flat basin; its west edge takes in 1 m3/s carrying a COD
// load of `load` g/s into water without COD. Half-second steps, results
// after the first and the second step.
inline FlowCase codLoadBasin(double load)
{
    FlowCase c = flatBasin();
    c.layerDepths = {};
    c.dt = 0.5;
    c.end = 2.0;
    c.firstOutput = 1.0; // after the second step
    c.outputInterval = 1.0;
    const double q = 1.0;
    // The wall nodes of the two west sides of the hexagon.
    std::vector<int> west;
    const double cx = 70.0 * std::cos(2.0 * M_PI / 3.0), cy = 70.0 * std::sin(2.0 * M_PI / 3.0);
    for (int n = 0; n < c.mesh.nnode(); ++n) {
        const double x = c.mesh.x[n], y = std::fabs(c.mesh.y[n]);
        // On the side from (-70, 0) to (cx, cy) (and its mirror image).
        if (x <= cx + 1e-9 && std::fabs((x + 70.0) * cy - y * (cx + 70.0)) < 1e-6) west.push_back(n + 1);
    }
    EXPECT_GE(west.size(), 5u);
    c.extra = [west, load, q](CalcFile& f) {
        writeCod(f, 1, 0.0, 0.0);
        const Scope group = Scope::bc("IPON_PARM", 1);
        f.writeBcNodes("IPON_PARM", 1, west);
        f.writeInteger(group, "IPON_IN", 3);
        f.writeFunctional(group, "HYDOR_Q", {{"HYDRO_TIME", {0.0, 100.0}}, {"HYDRO_QQ", {q, q}}});
        f.writeInteger(group, "IBCON_07", 2);
        f.writeFunctional(group, "IPON_COD_N1", {{"IPON_COD_T1", {0.0, 100.0}}, {"COD_N1_BND", {load, load}}});
    };
    return c;
}

// The content of a one-layer concentration at output t: the sum over the
// nodes of concentration x lumped area x "Depth (m)".
inline double nodeContent(const FlowCase& c, const Results& r, const std::string& name, std::size_t t)
{
    const std::vector<double> areas = lumpedAreas(c.mesh);
    double sum = 0.0;
    for (std::size_t n = 0; n < areas.size(); ++n) sum += r.at(name, t)[n] * areas[n] * r.at("Depth (m)", t)[n];
    return sum;
}

// The run of codLoadBasin(load) `c` written to `file`: results after the
// first and second steps, the basin holding load DT of COD after the
// second (the boundary writes the load at the end of a step, the next
// update takes it).
inline void expectCodLoadEntered(const FlowCase& c, const std::string& file, double load)
{
    const Results r = readResults(file, 2, {"COD(1st_lay) (g_m**3)", "Depth (m)"});
    ASSERT_EQ(r.times, (std::vector<double>{1.0, 2.0}));
    EXPECT_NEAR(nodeContent(c, r, "COD(1st_lay) (g_m**3)", 0), load * c.dt, 1e-3 * load * c.dt);
}

// The detailed model with two phytoplankton and two zooplankton groups, the
// density model uniform, every rate 0: the initial values of the groups and
// of the eight constituents (RIN10, RPO10, RDO10, TNI10, TNPO10, TNDO10,
// DO10, SS10 by their keys), the plankton COD ratios.
inline const double kPhyto[] = {3.0, 4.0}, kZoo[] = {5.0, 6.0};
inline const double kConstituents[] = {0.1, 0.3, 0.2, 0.4, 0.6, 0.5, 8.0, 7.0};
inline const double kChlCod = 2.0, kZooCod = 3.0;

inline void writeDetailed(CalcFile& f, const double (&phyto)[2] = kPhyto, const double (&zoo)[2] = kZoo,
                          double chlCod = kChlCod, double zooCod = kZooCod)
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
                      {{"MPN_FIX31", layers}, {"MPN01_FIX", both(phyto[0])}, {"MPN02_FIX", both(phyto[1])}});
    f.writeFunctional(Scope::top(), "DIF_INT_ZPN01",
                      {{"ZPN_FIX32", layers}, {"ZPN01_FIX", both(zoo[0])}, {"ZPN02_FIX", both(zoo[1])}});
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
    real(f, "RAT_CDCHL_FIX10", chlCod);
    real(f, "RAT_CDZP_FIX10", zooCod);
}

// Two waters at 15 degrees on a grid mesh of nx nodes a row
// (gridMesh(nx, ...)), chlorinity `low` over `high`, their interface at the
// height z(x) of each column of nodes, in `layers` layers of `thick` m from
// the level 0 down (the layer the interface crosses mixed by its share): the
// initial fields by regions (DEN_INT_P 1), one region a column. The density
// conditions (writeDensity) come first.
inline void writeTwoWaters(CalcFile& f, const Mesh& mesh, int nx, int layers, double thick, double low, double high,
                           const std::function<double(double)>& z)
{
    std::vector<double> numbers;
    for (int k = 1; k <= layers; ++k) numbers.push_back(k);
    integer(f, "DEN_INT_P", 1);
    f.writeInteger(Scope::complex("DEN_INT_PARA", 1), "DEN_INT_FX", 0);
    std::vector<int> region;
    for (int n = 0; n < mesh.nnode(); ++n) region.push_back(n % nx + 2);
    for (int i = 0; i < nx; ++i) {
        const double height = z(mesh.x[std::size_t(i)]);
        std::vector<double> chl;
        for (int k = 1; k <= layers; ++k) {
            const double bottom = -thick * k, share = std::clamp((height - bottom) / thick, 0.0, 1.0);
            chl.push_back(low + (high - low) * share);
        }
        const Scope g = Scope::complex("DEN_INT_PARA", i + 2);
        f.writeInteger(g, "DEN_INT_FX", 1);
        f.writeFunctional(
            g, "DEN_INT_SET",
            {{"LAY_DEN1", numbers}, {"TMP1_INT", std::vector<double>(std::size_t(layers), 15.0)}, {"SAL1_INT", chl}});
    }
    f.writeGridAttribute("DEN_INT_PARA", Location::Node, region);
}

// The internal seiches of the run tests: a closed flat basin 500 m long of
// `rows` rows of 21 nodes 25 m apart, 10 m deep in 20 layers of 0.5 m, at
// rest, Manning 0.002 at the bed and between the layers, no Coriolis,
// two-second steps; chlorinity 10 above and 11.46 below an interface at
// -5 m + 0.5 m cos(pi x / 500 m) (writeTwoWaters), 15 degrees, horizontal
// diffusivity `kh`, the vertical ratio 1e-6.
inline constexpr double kSeicheLength = 500.0, kSeicheLow = 10.0, kSeicheHigh = 11.46;
inline double seicheInterface(double x) { return -5.0 + 0.5 * std::cos(M_PI * x / kSeicheLength); }

inline FlowCase internalSeicheBasin(int rows, double kh)
{
    const int nx = 21, layers = 20;
    FlowCase c;
    c.mesh = gridMesh(nx, rows, kSeicheLength / (nx - 1), 25.0);
    c.bed.assign(std::size_t(c.mesh.nnode()), -10.0);
    c.depth.assign(std::size_t(c.mesh.nnode()), 10.0);
    c.layerDepths.assign(std::size_t(layers - 1), 0.5);
    c.manning = 0.002;
    c.latitude = 0.0;
    c.dt = 2.0;
    c.extra = [mesh = c.mesh, kh](CalcFile& f) {
        writeInterfaceFriction(f, layers, 0.002);
        writeDensity(f, {std::vector<double>(layers, 15.0), std::vector<double>(layers, kSeicheLow), kh, 1.0e-6});
        writeTwoWaters(f, mesh, nx, layers, 0.5, kSeicheLow, kSeicheHigh, seicheInterface);
    };
    return c;
}

// The basin of the pressure option's (PRSS_FRX = 1) run tests.
inline const double kBasinLength = 1000.0, kBasinDepth = 10.0, kSeicheAmplitude = 0.02;

// A closed basin of 1000 m by 100 m (41 x 5 nodes 25 m apart), flat bed
// 10 m deep, the level at rest in its first standing wave 0.02 cos(pi x /
// 1000), the density model at uniform density and the pressure option;
// `layers` layers (two: the interface 5 m down). One-second steps, the
// level every 2 s over 2250 s, eleven periods.
inline FlowCase seicheBasin(int layers)
{
    FlowCase c;
    c.mesh = gridMesh(41, 5, 25.0, 25.0);
    for (int n = 0; n < c.mesh.nnode(); ++n) {
        c.bed.push_back(-kBasinDepth);
        c.depth.push_back(kBasinDepth + kSeicheAmplitude * std::cos(M_PI * c.mesh.x[std::size_t(n)] / kBasinLength));
    }
    c.layerDepths = layers == 2 ? std::vector<double>{5.0} : std::vector<double>{};
    c.end = 2250.0;
    c.outputInterval = 2.0;
    c.latitude = 0.0;
    c.extra = [layers](CalcFile& f) {
        integer(f, "PRSS_FRX", 1);
        writeDensity(f,
                     {std::vector<double>(std::size_t(layers), 12.0), std::vector<double>(std::size_t(layers), 10.0)});
    };
    return c;
}

} // namespace lftest
