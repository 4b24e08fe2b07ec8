// Closed basins whose bed ramps up through several layers, fresh and salt
// (and warm and cold) water side by side, mixed hard: every node layer ends
// at the basin's initial mean salinity and temperature, computed from the
// geometry alone (the initial content over the water volume, both exact
// for the linear depth of the triangles).
#include "layerflow/testsupport/ModelCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace lftest;

constexpr int kLayers = 10;

struct Slope {
    std::string name;
    double length, width, dx;
    std::function<double(double)> depth; // of x
    double split;                        // fresh west of it when freshOnRamp
    bool freshOnRamp;
    double dt, end;
};

// The result name of layer k: "Salinity(1st_lay) (1_1000)" .. "Salinity( 4th_lay) (1_1000)" ...
std::string resultName(const std::string& head, int k, const std::string& unit)
{
    static const char* first[] = {"1st_lay)", "2nd_lay)", "3rd_lay)"};
    if (k <= 3) return head + first[k - 1] + unit;
    char token[8];
    std::snprintf(token, sizeof token, "%2d", k);
    return head + token + "th_lay)" + unit;
}

// Integral of f over the mesh's triangles, f linear in each.
double integral(const Mesh& mesh, const std::vector<double>& f)
{
    double s = 0.0;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const int a = mesh.triangles[t] - 1, b = mesh.triangles[t + 1] - 1, c = mesh.triangles[t + 2] - 1;
        const double area = 0.5 * std::fabs((mesh.x[b] - mesh.x[a]) * (mesh.y[c] - mesh.y[a]) -
                                            (mesh.x[c] - mesh.x[a]) * (mesh.y[b] - mesh.y[a]));
        s += area * (f[a] + f[b] + f[c]) / 3.0;
    }
    return s;
}

class SlopingBed : public CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        if (kVtkPython.empty()) GTEST_SKIP() << "no Python with VTK";
    }

    void check(const std::string& program, const Slope& s)
    {
        const int nx = static_cast<int>(std::lround(s.length / s.dx)) + 1,
                  ny = static_cast<int>(std::lround(s.width / s.dx)) + 1;
        FlowCase c;
        c.mesh = gridMesh(nx, ny, s.dx, s.dx);
        for (int n = 0; n < c.mesh.nnode(); ++n) {
            const double d = s.depth(c.mesh.x[std::size_t(n)]);
            c.bed.push_back(-d);
            c.depth.push_back(d);
        }
        c.layerDepths.assign(kLayers - 1, 1.0);
        c.dt = s.dt;
        c.end = s.end;
        c.outputInterval = s.end;
        c.firstOutput = s.end;
        c.latitude = 0.0;
        const double clFresh = 0.0, clSalt = 10.0, tWest = 10.0, tEast = 20.0;
        auto west = [&](int n) { return c.mesh.x[std::size_t(n)] < s.split; };
        c.extra = [&](CalcFile& f) {
            writeInterfaceFriction(f, kLayers, 0.01);
            Density d;
            d.temperature.assign(kLayers, 15.0);
            d.chlorinity.assign(kLayers, 0.0);
            d.kh = 50.0;
            d.ratio = 1.0;
            writeDensity(f, d);
            integer(f, "DEN_INT_P", 1);
            f.writeInteger(Scope::complex("DEN_INT_PARA", 1), "DEN_INT_FX", 0);
            std::vector<double> numbers;
            for (int k = 1; k <= kLayers; ++k) numbers.push_back(k);
            for (int g = 2; g <= 3; ++g) {
                const bool w = g == 2;
                const double cl = w == s.freshOnRamp ? clFresh : clSalt, t = w ? tWest : tEast;
                const Scope region = Scope::complex("DEN_INT_PARA", g);
                f.writeInteger(region, "DEN_INT_FX", 1);
                f.writeFunctional(region, "DEN_INT_SET",
                                  {{"LAY_DEN1", numbers},
                                   {"TMP1_INT", std::vector<double>(kLayers, t)},
                                   {"SAL1_INT", std::vector<double>(kLayers, cl)}});
            }
            std::vector<int> region;
            for (int n = 0; n < c.mesh.nnode(); ++n) region.push_back(west(n) ? 2 : 3);
            f.writeGridAttribute("DEN_INT_PARA", Location::Node, region);
        };
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        const RunResult r = run(program, {file}, dir_.string());
        ASSERT_EQ(r.status, 0) << r.output.substr(0, 3000);
        // The exact contents: depth and depth times the initial fields, each
        // linear in every triangle.
        std::vector<double> salt(c.depth.size()), heat(c.depth.size());
        for (std::size_t n = 0; n < c.depth.size(); ++n) {
            const bool w = west(int(n));
            salt[n] = c.depth[n] * (w == s.freshOnRamp ? clFresh : clSalt);
            heat[n] = c.depth[n] * (w ? tWest : tEast);
        }
        const double volume = integral(c.mesh, c.depth);
        const double meanCl = integral(c.mesh, salt) / volume, meanT = integral(c.mesh, heat) / volume;
        std::vector<std::string> names;
        for (int k = 1; k <= kLayers; ++k) {
            names.push_back(resultName("Salinity(", k, " (1_1000)"));
            names.push_back(resultName("Temperature(", k, " (degree)"));
        }
        const Results res = readResults(file, 1, names);
        ASSERT_EQ(res.times.size(), 1u);
        double worstCl = 0.0, worstT = 0.0, sumCl = 0.0, count = 0.0;
        for (std::size_t n = 0; n < c.depth.size(); ++n) {
            const int layers = static_cast<int>(std::ceil(c.depth[n] - 1e-9));
            for (int k = 1; k <= layers; ++k) {
                const double cl = (res.at(names[std::size_t(2 * k - 2)], 0)[n] - single(0.03f)) / single(1.805f);
                const double t = res.at(names[std::size_t(2 * k - 1)], 0)[n];
                worstCl = std::max(worstCl, std::fabs(cl / meanCl - 1.0));
                worstT = std::max(worstT, std::fabs(t / meanT - 1.0));
                sumCl += cl;
                count += 1.0;
            }
        }
        std::printf("%s %s: mean chlorinity %.9g (node layers %.9g: %+.3g), worst %.3g; temperature %.9g worst %.3g\n",
                    program.c_str(), s.name.c_str(), meanCl, sumCl / count, sumCl / count / meanCl - 1.0, worstCl,
                    meanT, worstT);
        EXPECT_LE(worstCl, 1e-6);
        EXPECT_LE(worstT, 1e-6);
    }
};

TEST_F(SlopingBed, Probe)
{
    const auto ramp = [](double x) { return x < 900.0 ? 2.5 + 7.5 * x / 900.0 : 10.0; };
    const auto whole = [](double x) { return x < 800.0 ? 2.0 + x / 100.0 : 10.0; };
    const auto flat = [](double) { return 10.0; };
    const char* p = std::getenv("SB_PROGRAM");
    const std::string program = p ? std::string(KELPA_BINARY_DIR "/bin/") + p : kLayerflow;
    const double end = std::getenv("SB_END") ? std::atof(std::getenv("SB_END")) : 172800.0;
    const double dt = std::getenv("SB_DT") ? std::atof(std::getenv("SB_DT")) : 10.0;
    for (const Slope& s : std::vector<Slope>{{"ramp fresh", 2000, 1000, 100, ramp, 950, true, dt, end},
                                            {"ramp salt", 2000, 1000, 100, ramp, 950, false, dt, end},
                                            {"whole fresh", 2000, 1000, 100, whole, 950, true, dt, end},
                                            {"flat", 2000, 1000, 100, flat, 950, true, dt, end}})
        check(program, s);
}

} // namespace
