// Closed basins whose bed crosses the layers, fresh and salt, warm and cold
// water side by side or one over the other, mixed hard, run by the three
// programs and read back with VTK's CGNS reader: every node layer ends at
// the basin's initial mean salinity and temperature within 1e-6, the mean
// computed from the geometry alone (the initial content over the water
// volume, both the integrals of fields linear in each triangle: the node
// layers' thicknesses, from the bed and the layer depths, times the initial
// values). The flat basin is the control.
#include "layerflow/testsupport/ModelCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace lftest;

// The basin: 1000 m by 300 m (11 x 4 nodes 100 m apart), ten layers of
// 1 m from the level 0 down, at rest; Manning 0.025 at the bed and 0.01
// between the layers, no Coriolis, no wind, no surface exchange (no sun);
// horizontal diffusivity 100 m2/s, vertical ratio 1; ten-second steps for
// six hours, the results at the end.
constexpr int kLayers = 10, kNx = 11, kNy = 4;
constexpr double kDx = 100.0, kEnd = 21600.0, kDt = 10.0;
// The two waters meet at x = 450 m, where every bed is 10 m deep.
constexpr double kSplit = 450.0;

// A bed: its depth below the level 0 along x.
struct Bed {
    const char* name;
    double (*depth)(double x);
};

const Bed kRamp = {"Ramp", [](double x) { return x < 400.0 ? 2.5 + 7.5 * x / 400.0 : 10.0; }};
const Bed kWholeMetres = {"WholeMetres", [](double x) { return x < 400.0 ? 2.0 + 2.0 * x / 100.0 : 10.0; }};
const Bed kStep = {"Step", [](double x) { return x < 250.0 ? 3.0 : 10.0; }};
const Bed kFlat = {"Flat", [](double) { return 10.0; }};
// The bed above the level at the west wall: its nodes dry, their triangles
// out of the lists.
const Bed kShore = {"Shore", [](double x) { return x < 400.0 ? -0.5 + 10.5 * x / 400.0 : 10.0; }};

// The initial fields: fresh and warm water (chlorinity 0, 20 degrees)
// west of kSplit and salt and cold (10, 10 degrees) east of it, or the
// other way round; or fresh warm water in the upper three layers over salt
// cold water below.
enum class Waters { FreshOverTheShallows, SaltOverTheShallows, Stratified };

struct Initial {
    double chlorinity, temperature;
};

Initial initialValue(Waters w, double x, int layer)
{
    const Initial fresh{0.0, 20.0}, salt{10.0, 10.0};
    switch (w) {
    case Waters::FreshOverTheShallows: return x < kSplit ? fresh : salt;
    case Waters::SaltOverTheShallows: return x < kSplit ? salt : fresh;
    case Waters::Stratified: break;
    }
    return layer <= 3 ? fresh : salt;
}

// The thickness of layer k (from 1 at the surface) of a column `depth` deep.
double layerThickness(double depth, int k) { return std::clamp(depth - (k - 1), 0.0, 1.0); }

// The integral over the wet triangles of the mesh (every node `depth` > 0)
// of the field linear in each triangle whose node values are f.
double integral(const Mesh& mesh, const std::vector<double>& depth, const std::vector<double>& f)
{
    double s = 0.0;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const int a = mesh.triangles[t] - 1, b = mesh.triangles[t + 1] - 1, c = mesh.triangles[t + 2] - 1;
        if (!(depth[a] > 0.0 && depth[b] > 0.0 && depth[c] > 0.0)) continue;
        const double area = 0.5 * std::fabs((mesh.x[b] - mesh.x[a]) * (mesh.y[c] - mesh.y[a]) -
                                            (mesh.x[c] - mesh.x[a]) * (mesh.y[b] - mesh.y[a]));
        s += area * (f[a] + f[b] + f[c]) / 3.0;
    }
    return s;
}

// The result name of layer k: "Salinity(1st_lay) (1_1000)", ...,
// "Salinity( 4th_lay) (1_1000)", ..., "Salinity(10th_lay) (1_1000)".
std::string resultName(const std::string& head, int k, const std::string& unit)
{
    static const char* first[] = {"1st_lay)", "2nd_lay)", "3rd_lay)"};
    if (k <= 3) return head + first[k - 1] + unit;
    char token[8];
    std::snprintf(token, sizeof token, "%2d", k);
    return head + token + "th_lay)" + unit;
}

// One case: the program, the bed, the waters and the pressure option.
struct Basin {
    const char* program;
    Bed bed;
    Waters waters;
    bool pressure;
};

std::string caseName(const Basin& b)
{
    static const char* waters[] = {"FreshOverTheShallows", "SaltOverTheShallows", "Stratified"};
    std::string name = std::string(b.program) + "_" + b.bed.name + "_" + waters[static_cast<int>(b.waters)];
    return b.pressure ? name + "_PressureOption" : name;
}

void PrintTo(const Basin& b, std::ostream* os) { *os << caseName(b); }

class SlopingBed : public CaseTest, public ::testing::WithParamInterface<Basin> {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        if (kVtkPython.empty()) GTEST_SKIP() << "no Python with VTK";
    }
};

TEST_P(SlopingBed, MixesToTheInitialMeanAtEveryNodeLayer)
{
    const Basin& b = GetParam();
    FlowCase c;
    c.mesh = gridMesh(kNx, kNy, kDx, kDx);
    for (const double x : c.mesh.x) {
        c.bed.push_back(-b.bed.depth(x));
        c.depth.push_back(std::max(0.0, b.bed.depth(x)));
    }
    c.layerDepths.assign(kLayers - 1, 1.0);
    c.dt = kDt;
    c.end = c.firstOutput = c.outputInterval = kEnd;
    c.latitude = 0.0;
    c.extra = [&](CalcFile& f) {
        writeInterfaceFriction(f, kLayers, 0.01);
        Density d;
        d.temperature.assign(kLayers, 15.0);
        d.chlorinity.assign(kLayers, 0.0);
        d.kh = 100.0;
        d.ratio = 1.0;
        writeDensity(f, d);
        if (b.pressure) integer(f, "PRSS_FRX", 1);
        // The initial fields by node regions, one region a column of nodes.
        std::vector<double> layers;
        for (int k = 1; k <= kLayers; ++k) layers.push_back(k);
        integer(f, "DEN_INT_P", 1);
        f.writeInteger(Scope::complex("DEN_INT_PARA", 1), "DEN_INT_FX", 0);
        for (int i = 0; i < kNx; ++i) {
            std::vector<double> t, cl;
            for (int k = 1; k <= kLayers; ++k) {
                const Initial v = initialValue(b.waters, i * kDx, k);
                t.push_back(v.temperature);
                cl.push_back(v.chlorinity);
            }
            const Scope region = Scope::complex("DEN_INT_PARA", i + 2);
            f.writeInteger(region, "DEN_INT_FX", 1);
            f.writeFunctional(region, "DEN_INT_SET", {{"LAY_DEN1", layers}, {"TMP1_INT", t}, {"SAL1_INT", cl}});
        }
        std::vector<int> region;
        for (int n = 0; n < c.mesh.nnode(); ++n) region.push_back(n % kNx + 2);
        f.writeGridAttribute("DEN_INT_PARA", Location::Node, region);
    };
    const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
    const RunResult r = run(std::string(KELPA_BINARY_DIR "/bin/") + b.program, {file}, dir_.string());
    ASSERT_EQ(r.status, 0) << r.output.substr(0, 3000);

    // The initial contents of salt and heat and the water volume.
    const std::size_t nnode = c.depth.size();
    std::vector<double> salt(nnode, 0.0), heat(nnode, 0.0);
    for (std::size_t n = 0; n < nnode; ++n)
        for (int k = 1; k <= kLayers; ++k) {
            const Initial v = initialValue(b.waters, c.mesh.x[n], k);
            salt[n] += layerThickness(c.depth[n], k) * v.chlorinity;
            heat[n] += layerThickness(c.depth[n], k) * v.temperature;
        }
    const double volume = integral(c.mesh, c.depth, c.depth);
    const double chlorinity = integral(c.mesh, c.depth, salt) / volume,
                 temperature = integral(c.mesh, c.depth, heat) / volume;

    std::vector<std::string> names;
    for (int k = 1; k <= kLayers; ++k) {
        names.push_back(resultName("Salinity(", k, " (1_1000)"));
        names.push_back(resultName("Temperature(", k, " (degree)"));
    }
    const Results res = readResults(file, 1, names);
    ASSERT_EQ(res.times, std::vector<double>{kEnd});
    double worstCl = 0.0, worstT = 0.0;
    std::size_t layersSeen = 0;
    for (std::size_t n = 0; n < nnode; ++n) {
        for (int k = 1; k <= kLayers && layerThickness(c.depth[n], k) > 0.0; ++k, ++layersSeen) {
            // Chlorinity from the salinity of the results, S = 0.03 + 1.805 Cl.
            const double cl = (res.at(names[std::size_t(2 * k - 2)], 0)[n] - single(0.03f)) / single(1.805f);
            const double t = res.at(names[std::size_t(2 * k - 1)], 0)[n];
            worstCl = std::max(worstCl, std::fabs(cl / chlorinity - 1.0));
            worstT = std::max(worstT, std::fabs(t / temperature - 1.0));
        }
    }
    std::printf("%s: mean chlorinity %.9g, temperature %.9g; every node layer within %.3g and %.3g of them\n",
                caseName(b).c_str(), chlorinity, temperature, worstCl, worstT);
    EXPECT_GT(layersSeen, nnode);
    EXPECT_LE(worstCl, 1e-6);
    EXPECT_LE(worstT, 1e-6);
}

// Every program over the ramp (partial layers), the whole-metre depths and
// the flat control; layerflow also over the step and the dry shore; the
// pressure option of the two programs that have it over the flat bed (over
// beds that cut the layers its correction does not hold: README.md).
std::vector<Basin> basins()
{
    using W = Waters;
    std::vector<Basin> v;
    for (const char* program : {"layerflow", "layerflow_zonewind", "layerflow_eddy4"}) {
        for (const W w : {W::FreshOverTheShallows, W::SaltOverTheShallows, W::Stratified})
            v.push_back({program, kRamp, w, false});
        for (const W w : {W::FreshOverTheShallows, W::SaltOverTheShallows})
            v.push_back({program, kWholeMetres, w, false});
        v.push_back({program, kFlat, W::FreshOverTheShallows, false});
    }
    for (const Bed& bed : {kStep, kShore})
        for (const W w : {W::FreshOverTheShallows, W::Stratified}) v.push_back({"layerflow", bed, w, false});
    v.push_back({"layerflow", kFlat, W::Stratified, false});
    for (const char* program : {"layerflow", "layerflow_eddy4"})
        v.push_back({program, kFlat, W::FreshOverTheShallows, true});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Basins, SlopingBed, ::testing::ValuesIn(basins()),
                         [](const ::testing::TestParamInfo<Basin>& i) { return caseName(i.param); });

} // namespace
