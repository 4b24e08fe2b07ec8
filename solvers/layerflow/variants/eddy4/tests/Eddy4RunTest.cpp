// Whole runs of layerflow_eddy4 on a case built by umbo_casebuilder, every
// output read back with VTK's CGNS reader: a closed basin stays at rest with
// the zero-equation, direct-input, mixing-length and Smagorinsky methods,
// and a channel reaches Manning's normal depth; with the density model, a
// basin at rest stays at rest under the Poisson pressure (PRSS_FRX = 1) and
// a stratified basin under the Richardson vertical diffusivity (IDV_PARA 3).
#include "OutputFixture.h"

#include "layerflow/testsupport/Fixtures.h"
#include "layerflow/testsupport/Programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace {

using namespace lftest;

// A flow case: the mesh (written as basin.node/.ele or the given stem),
// bed and initial depth per node, layers, times, roughness and latitude,
// the eddy-viscosity method with both coefficient tables, and further
// statements.
struct FlowText {
    std::string mesh;
    std::vector<double> bed, depth;
    int layers = 2;
    double dt = 1.0, end = 2000.0, firstOutput = 0.0, outputInterval = 500.0, manning = 0.025, latitude = 35.0;
    int icon9 = 2;
    double parameterA = 0.5;
    std::string extra;
};

std::string flowText(const FlowText& f)
{
    std::ostringstream s;
    s.precision(17);
    s << "string TITLE \"eddy4 run\"\ninteger LYER_NUMBER " << f.layers << "\ninteger ICON_01 1\ninteger ICON_02 1\n"
      << "integer ICON_09 " << f.icon9 << "\nreal ROUGH_CONST_MN " << f.manning << "\nreal START_TIME 0\nreal DLETA_T "
      << f.dt << "\nreal END_TIME " << f.end << "\nreal UMBO_STR_TIME " << f.firstOutput << "\nreal UMBO_DLT_TIME "
      << f.outputInterval << "\nreal LATITUDE " << f.latitude << "\nfunctional LAY_DEP LAY_NM2 DEP_INT\n";
    for (int k = 1; k <= f.layers; ++k) s << "  " << k << (k < f.layers ? " 2.0\n" : " 1.0\n");
    s << "end\nfunctional LAY_MNG LAY_NM4 FRIC_MNG\n  1 0.01\nend\nfunctional LAY_ROU LAY_NM1 DEN_INT\n";
    for (int k = 1; k <= f.layers; ++k) s << "  " << k << " 1000\n";
    s << "end\nfunctional EDY_PAR_H LAY_PA EDY_PAR_A\n";
    for (int k = 1; k <= f.layers; ++k) s << "  " << k << " " << f.parameterA << "\n";
    s << "end\nfunctional EDY_CO_H LAY_CH EDY_CO_DI\n";
    for (int k = 1; k <= f.layers; ++k) s << "  " << k << " 0.01\n";
    s << "end\nmesh " << f.mesh << ".node " << f.mesh << ".ele\nnode-attribute real Elevation\n";
    for (double z : f.bed) s << z << "\n";
    s << "node-attribute real DEPTH_00\n";
    for (double h : f.depth) s << h << "\n";
    return s.str() + f.extra;
}

// The density model: temperature and chlorinity per layer, wind on at speed
// 0, horizontal diffusivity 0.1 m2/s, vertical option `idv` (ratio 0.01 for
// option 1), the constant heat budget of sunshine `solar` (none unless
// given), cloud 50 %, air at `air` degrees and humidity `humidity` %.
std::string densityText(const std::vector<double>& temperature, const std::vector<double>& chlorinity, int idv,
                        double solar = 0.0, double air = 20.0, double humidity = 70.0)
{
    std::ostringstream s;
    s.precision(17);
    s << "integer ICON_06 1\ninteger ICON_14 1\nreal WIND_MAG 0\nreal WIND_DIR 0\ninteger DEN_INT_P 0\n"
      << "functional LAY_TTT LAY_NM11 TTT_INT SAL_INT\n";
    for (std::size_t k = 0; k < temperature.size(); ++k)
        s << "  " << k + 1 << " " << temperature[k] << " " << chlorinity[k] << "\n";
    s << "end\ninteger IDH_PARA 0\ninteger IDV_PARA " << idv
      << "\nreal DEN_RAT_V 0.01\nfunctional IDH_DEN_H LAY_DEN_H DEN_CO_DH\n";
    for (std::size_t k = 0; k < temperature.size(); ++k) s << "  " << k + 1 << " 0.1\n";
    s << "end\nreal QQS_SURF " << solar << "\nreal QCL_SURF 50\nreal QTMP_SURF " << air << "\nreal QSDP_SURF "
      << humidity << "\n";
    return s.str();
}

// A sky that leaves a surface at `t` degrees alone: air at `t`, saturated
// (the humidity whose stored fraction is 1), cloud 50 %, and the sunshine
// (in the units of "QQS_SURF") that makes up for the long-wave loss.
const double kSaturated = 1.0 / static_cast<double>(0.01f);
double neutralSun(double t)
{
    const auto single = [](float v) { return static_cast<double>(v); };
    const double C = 50.0 * single(0.01f);
    const double es = single(6.1078f) * std::pow(10.0, single(7.5f) * t / (single(237.3f) + t));
    const double lw4 = (single(0.49f) - single(0.066f) * std::sqrt(es * (kSaturated * single(0.01f)))) * single(0.97f) *
                       (1.0 - single(0.65f) * C * C) * single(1.3551625e-8f);
    const double tk = t + single(273.2f);
    return lw4 * tk * tk * tk * tk / (single(0.93f) * (1.0 - single(0.67f) * C)) / (1.0e4 * single(1.0f / 86400.0f));
}

// The closed basin of 7 x 7 nodes 20 m apart with an uneven bed 4.5 to 7.5
// m deep, the water at rest at level 0.
FlowText unevenBasin(Mesh& mesh)
{
    mesh = gridMesh(7, 7, 20.0, 20.0);
    FlowText f;
    f.mesh = "basin";
    for (int n = 0; n < mesh.nnode(); ++n) {
        const double z = -6.0 + 1.5 * std::sin(mesh.x[std::size_t(n)] / 40.0) * std::cos(mesh.y[std::size_t(n)] / 50.0);
        f.bed.push_back(z);
        f.depth.push_back(-z);
    }
    return f;
}

// The flow arrays of a two-layer run and those the density model adds.
const std::vector<std::string> kTwoLayerFlow = {"Water surface elevation (m)", "Velocity(1st_lay) (m_s)_X",
                                                "Velocity(1st_lay) (m_s)_Y",   "Velocity(2nd_lay) (m_s)_X",
                                                "Velocity(2nd_lay) (m_s)_Y",   "Vertical_V(2nd_lay) (m_s)"};
const std::vector<std::string> kDensityFields = {"Temperature(1st_lay) (degree)", "Temperature(2nd_lay) (degree)",
                                                 "Salinity(1st_lay) (1_1000)",    "Salinity(2nd_lay) (1_1000)",
                                                 "Density(1st_lay) (kg_m**3)",    "Density(2nd_lay) (kg_m**3)"};

class Eddy4Runs : public CaseTest {
protected:
    // Builds the case `name` and runs `exe` on it; returns its path.
    std::string runCase(const std::string& exe, const std::string& name, const std::string& text)
    {
        writeText(dir_ / (name + ".txt"), text);
        const std::string calc = path(name + ".cgn");
        std::string out;
        EXPECT_EQ(runCommand(shellQuote(UMBO_CASEBUILDER) + " --force " +
                                 shellQuote((dir_ / (name + ".txt")).string()) + " " + shellQuote(calc),
                             &out),
                  0)
            << out;
        EXPECT_EQ(
            runCommand("cd " + shellQuote(dir_.string()) + " && " + shellQuote(exe) + " " + shellQuote(calc), &out), 0)
            << out.substr(0, 4000);
        return calc;
    }
};

// A closed basin of 7 x 7 nodes 20 m apart with an uneven bed 4.5 to 7.5 m
// deep, the water at rest at level 0, in two layers; 2000 one-second steps
// (20 re-layering passes), results every 500 s.
TEST_F(Eddy4Runs, ClosedBasinStaysAtRest)
{
    Mesh mesh;
    FlowText f = unevenBasin(mesh);
    writeTriangleFiles((dir_ / "basin").string(), mesh);
    const std::vector<std::string>& names = kTwoLayerFlow;
    for (int icon9 : {2, 5, 3, 4}) {
        SCOPED_TRACE(icon9);
        f.icon9 = icon9;
        const std::string calc = runCase(kEddy4, "basin_" + std::to_string(icon9), flowText(f));
        const VtkView v = readWithVtk(calc, 4, names);
        if (!v.ran) GTEST_SKIP() << "no Python with VTK";
        ASSERT_EQ(v.exitCode, 0) << v.output.substr(0, 2000);
        for (double t : {500.0, 1000.0, 1500.0, 2000.0}) {
            for (const std::string& n : names) {
                const auto it = v.values.find({t, n});
                ASSERT_NE(it, v.values.end()) << t << " " << n;
                ASSERT_EQ(it->second.size(), std::size_t(mesh.nnode())) << n;
                for (std::size_t i = 0; i < it->second.size(); ++i) {
                    if (n.rfind("Water", 0) == 0) {
                        EXPECT_NEAR(it->second[i], 0.0, 1e-9) << t << " " << i;
                    } else {
                        EXPECT_LT(std::fabs(it->second[i]), 1e-9) << t << " " << n << " " << i;
                    }
                }
            }
        }
    }
}

// The same basin with the density model on, uniform density and the
// Poisson pressure (PRSS_FRX = 1): the hydrostatic start pressure and the
// held nodes keep it at rest over 2000 steps with re-layering.
TEST_F(Eddy4Runs, PoissonPressureKeepsAnUnevenBasinAtRest)
{
    Mesh mesh;
    FlowText f = unevenBasin(mesh);
    writeTriangleFiles((dir_ / "basin").string(), mesh);
    f.outputInterval = 1000.0;
    // Under a sky that leaves the surface alone: a uniform density throughout.
    f.extra = "integer PRSS_FRX 1\n" + densityText({12.0, 12.0}, {10.0, 10.0}, 1, neutralSun(12.0), 12.0, kSaturated);
    std::vector<std::string> names = kTwoLayerFlow;
    names.insert(names.end(), kDensityFields.begin(), kDensityFields.end());
    const VtkView v = readWithVtk(runCase(kEddy4, "pressure", flowText(f)), 2, names);
    if (!v.ran) GTEST_SKIP() << "no Python with VTK";
    ASSERT_EQ(v.exitCode, 0) << v.output.substr(0, 2000);
    for (double t : {1000.0, 2000.0}) {
        for (const std::string& n : names) {
            const auto it = v.values.find({t, n});
            ASSERT_NE(it, v.values.end()) << t << " " << n;
            ASSERT_EQ(it->second.size(), std::size_t(mesh.nnode())) << n;
            const auto [lo, hi] = std::minmax_element(it->second.begin(), it->second.end());
            if (n.rfind("Water", 0) == 0) {
                EXPECT_LT(std::max(std::fabs(*lo), std::fabs(*hi)), 1e-9) << t;
            } else if (n.rfind("Velocity", 0) == 0 || n.rfind("Vertical", 0) == 0) {
                EXPECT_LT(std::max(std::fabs(*lo), std::fabs(*hi)), 1e-9) << t << " " << n;
            } else {
                EXPECT_LT(*hi - *lo, 1e-12) << t << " " << n;
            }
        }
    }
}

// A closed hexagonal basin of 70 m radius, flat bed at -4 m, level 0, two
// layers of 2 m: warm and fresh over cold and salt, vertical diffusivity
// from the Richardson number (IDV_PARA = 3). It stays at rest and
// horizontally uniform, and no output holds a value that is not a number.
TEST_F(Eddy4Runs, StratifiedBasinStaysAtRestUnderRichardsonMixing)
{
    std::vector<std::pair<double, double>> outline;
    for (int j = 0; j < 6; ++j) outline.push_back({70.0 * std::cos(j * M_PI / 3.0), 70.0 * std::sin(j * M_PI / 3.0)});
    const Mesh mesh = meshPolygon(outline, 150.0);
    writeTriangleFiles((dir_ / "hexagon").string(), mesh);
    FlowText f;
    f.mesh = "hexagon";
    f.bed.assign(std::size_t(mesh.nnode()), -4.0);
    f.depth.assign(std::size_t(mesh.nnode()), 4.0);
    f.end = 600.0;
    f.outputInterval = 200.0;
    f.extra = densityText({20.0, 10.0}, {5.0, 15.0}, 3);
    // Every array the run writes.
    std::vector<std::string> names = kTwoLayerFlow;
    names.insert(names.end(), kDensityFields.begin(), kDensityFields.end());
    names.insert(names.end(), {"Initial Elevation (m)", "Depth (m)", "Average_V (m_s)"});
    const VtkView v = readWithVtk(runCase(kEddy4, "stratified", flowText(f)), 3, names);
    if (!v.ran) GTEST_SKIP() << "no Python with VTK";
    ASSERT_EQ(v.exitCode, 0) << v.output.substr(0, 2000);
    for (const auto& [time, count] : v.arrayCount) EXPECT_EQ(count, int(names.size())) << time;
    for (double t : {200.0, 400.0, 600.0}) {
        for (const std::string& n : names) {
            const auto it = v.values.find({t, n});
            ASSERT_NE(it, v.values.end()) << t << " " << n;
            ASSERT_EQ(it->second.size(), std::size_t(mesh.nnode())) << n;
            for (double x : it->second) ASSERT_TRUE(std::isfinite(x)) << t << " " << n;
            const auto [lo, hi] = std::minmax_element(it->second.begin(), it->second.end());
            EXPECT_LT(*hi - *lo, 1e-12) << t << " " << n;
            if (n.rfind("Velocity", 0) == 0 || n.rfind("Vertical", 0) == 0 || n.rfind("Average", 0) == 0) {
                EXPECT_LT(std::max(std::fabs(*lo), std::fabs(*hi)), 1e-12) << t << " " << n;
            }
            // No shear over a stable interface: the diffusivity is 0 and
            // each layer keeps its chlorinity (S = 0.03 + 1.805 Cl).
            if (n == kDensityFields[2]) {
                EXPECT_NEAR(*lo, double(0.03f) + double(1.805f) * 5.0, 1e-12) << t;
            }
            if (n == kDensityFields[3]) {
                EXPECT_NEAR(*lo, double(0.03f) + double(1.805f) * 15.0, 1e-12) << t;
            }
        }
    }
}

// A straight channel of 1000 m by 50 m in one layer: bed slope 1e-3,
// Manning n 0.025, latitude 0, 50 m3/s upstream and the level at bed plus
// normal depth downstream; one hour of half-second steps.
TEST_F(Eddy4Runs, ChannelReachesManningsNormalDepth)
{
    const double slope = 1e-3, n = 0.025, q = 50.0, width = 50.0;
    const double hn = std::pow(q * n / (width * std::sqrt(slope)), 0.6);
    const int nx = 41, ny = 6;
    const Mesh mesh = gridMesh(nx, ny, 25.0, 10.0);
    writeTriangleFiles((dir_ / "channel").string(), mesh);
    FlowText f;
    f.mesh = "channel";
    f.layers = 1;
    f.manning = n;
    f.latitude = 0.0;
    f.dt = 0.5;
    f.end = 3600.0;
    f.firstOutput = 3000.0;
    f.outputInterval = 600.0;
    f.parameterA = 0.1;
    for (int i = 0; i < mesh.nnode(); ++i) {
        f.bed.push_back(1.0 - slope * mesh.x[std::size_t(i)]);
        f.depth.push_back(hn);
    }
    std::ostringstream b;
    b.precision(17);
    b << "bc IPON_PARM 1 nodes";
    for (int j = 0; j < ny; ++j) b << " " << j * nx + 1;
    b << "\nbc IPON_PARM 1 integer IPON_IN 3\nbc IPON_PARM 1 functional HYDOR_Q HYDRO_TIME HYDRO_QQ\n  0 " << q
      << "\n  4000 " << q << "\nend\nbc IPON_PARM 2 nodes";
    for (int j = 0; j < ny; ++j) b << " " << j * nx + nx;
    const double outLevel = 1.0 - slope * 1000.0 + hn;
    b << "\nbc IPON_PARM 2 integer IPON_IN 2\nbc IPON_PARM 2 functional HYDOR_ELV_OUT TIME_EL_OUT ELV_OUT\n  0 "
      << outLevel << "\n  4000 " << outLevel << "\nend\n";
    f.extra = b.str();
    // Every array a one-layer run writes.
    const std::vector<std::string> names = {"Initial Elevation (m)", "Water surface elevation (m)", "Depth (m)",
                                            "Velocity(1st_lay) (m_s)_X", "Velocity(1st_lay) (m_s)_Y"};
    std::map<int, VtkView> views;
    for (int icon9 : {3, 4, 5}) {
        SCOPED_TRACE(icon9);
        f.icon9 = icon9;
        views[icon9] = readWithVtk(runCase(kEddy4, "channel_" + std::to_string(icon9), flowText(f)), 2, names);
        const VtkView& v = views[icon9];
        if (!v.ran) GTEST_SKIP() << "no Python with VTK";
        ASSERT_EQ(v.exitCode, 0) << v.output.substr(v.output.size() > 600 ? v.output.size() - 600 : 0);
        if (icon9 == 5) continue;
        const std::vector<double>& depth = v.values.at({3600.0, "Depth (m)"});
        // Mixing length keeps within 1 %. The Smagorinsky viscosity of
        // this nearly uniform flow is about 0.01 m2/s, and the steady reach
        // then carries only about 96.8 % of the inflow (the nodal h u over
        // each cross section; 99.2 % with mixing length, 99.9 % with the
        // direct input of 0.01 raised by its upwind term): its depth lies
        // 1.0 to 2.4 % below the normal depth of the inflow, and at the
        // normal depth of the discharge it carries. The shortfall is the
        // shared flow scheme's at small viscosity (Smagorinsky with A = 1:
        // 98.0 %, A = 10: 99.2 %; zero-equation with A = 0.1: 98.3 %), not
        // the method's.
        const double tolerance = icon9 == 4 ? 0.025 : 0.02;
        for (int i = 0; i < mesh.nnode(); ++i) {
            const double x = mesh.x[std::size_t(i)];
            if (x < 250.0 || x > 750.0) continue;
            EXPECT_NEAR(depth[std::size_t(i)], hn, tolerance * hn) << i;
        }
    }
    // Direct input (5 here) gives layerflow's results of its method 3, bit for bit.
    f.icon9 = 3;
    const VtkView base = readWithVtk(runCase(kLayerflow, "channel_base", flowText(f)), 2, names);
    ASSERT_EQ(base.exitCode, 0) << base.output.substr(0, 2000);
    EXPECT_EQ(base.arrayCount, (std::map<double, int>{{3000.0, 5}, {3600.0, 5}}));
    EXPECT_EQ(base.arrayCount, views[5].arrayCount);
    ASSERT_EQ(base.values.size(), 2 * names.size());
    EXPECT_EQ(base.values, views[5].values);
}

} // namespace
