#pragma once

// Whole runs of layerflow on small flow cases: the case (mesh, bed, depth,
// layers, times, output schedule) and its results read back with VTK's CGNS
// reader.
#include "layerflow/testsupport/ProgramRun.h"

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lftest {

inline const std::string kVtkPython = LFDRIVER_VTK_PYTHON;
inline const std::string kVtkCheck = LFDRIVER_VTK_CHECK;
inline const std::string kCancelDriver = KELPA_BINARY_DIR "/bin/layerflow_cancel_driver";

// The node arrays of every output time, as the CGNS reader gives them.
struct Results {
    std::vector<double> times;
    std::map<std::string, std::vector<std::vector<double>>> values; // name -> per time -> per node
    const std::vector<double>& at(const std::string& name, std::size_t t) const { return values.at(name).at(t); }
};

// Reads the named arrays of `steps` output times (fails the test when the
// reader does not find them).
inline Results readResults(const std::string& file, int steps, const std::vector<std::string>& names)
{
    std::string cmd = "'" + kVtkPython + "' '" + kVtkCheck + "' --values '" + file + "' " + std::to_string(steps);
    for (const auto& n : names) cmd += " '" + n + "'";
    Results r;
    std::FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::string text;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_EQ(status, 0) << text.substr(0, 2000);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind, time, name, values;
        std::getline(f, kind, '\t');
        if (kind != "values") continue;
        std::getline(f, time, '\t');
        std::getline(f, name, '\t');
        std::getline(f, values);
        const double t = std::strtod(time.c_str(), nullptr);
        if (r.times.empty() || r.times.back() != t) r.times.push_back(t);
        std::vector<double> v;
        std::istringstream vs(values);
        std::string word;
        while (vs >> word) v.push_back(std::strtod(word.c_str(), nullptr));
        r.values[name].push_back(v);
    }
    return r;
}

inline const std::vector<std::string> kTwoLayerFlow = {"Water surface elevation (m)", "Depth (m)",
                                                       "Velocity(1st_lay) (m_s)_X",   "Velocity(1st_lay) (m_s)_Y",
                                                       "Velocity(2nd_lay) (m_s)_X",   "Velocity(2nd_lay) (m_s)_Y",
                                                       "Vertical_V(2nd_lay) (m_s)"};

// A flow case: mesh, bed, initial depth, layers, times and output schedule.
struct FlowCase {
    Mesh mesh;
    std::vector<double> bed, depth;
    std::vector<double> layerDepths = {2.0}; // LAY_DEP of layers 1 .. NLAYER - 1; NLAYER = size + 1
    double start = 0.0, dt = 1.0, end = 100.0, firstOutput = 0.0, outputInterval = 50.0;
    double manning = 0.025, latitude = 35.0;
    int layFrx = 0;
    Build extra;
};

// Lumped node areas: a third of the area of every triangle at the node.
inline std::vector<double> lumpedAreas(const Mesh& mesh)
{
    std::vector<double> a(static_cast<std::size_t>(mesh.nnode()), 0.0);
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const int n1 = mesh.triangles[t] - 1, n2 = mesh.triangles[t + 1] - 1, n3 = mesh.triangles[t + 2] - 1;
        const double area = 0.5 * ((mesh.x[n2] - mesh.x[n1]) * (mesh.y[n3] - mesh.y[n1]) -
                                   (mesh.x[n3] - mesh.x[n1]) * (mesh.y[n2] - mesh.y[n1]));
        for (int n : {n1, n2, n3}) a[n] += area / 3.0;
    }
    return a;
}

// The volume of the water over lumped node areas.
inline double volume(const std::vector<double>& areas, const std::vector<double>& depth)
{
    double v = 0.0;
    for (std::size_t i = 0; i < areas.size(); ++i) v += areas[i] * depth[i];
    return v;
}

// A closed basin of 7 x 7 nodes 20 m apart with an uneven bed 4.5 to 7.5 m
// deep, the water at rest at level 0.
inline FlowCase unevenBasin()
{
    FlowCase c;
    c.mesh = gridMesh(7, 7, 20.0, 20.0);
    for (int n = 0; n < c.mesh.nnode(); ++n) {
        const double bed = -6.0 + 1.5 * std::sin(c.mesh.x[n] / 40.0) * std::cos(c.mesh.y[n] / 50.0);
        c.bed.push_back(bed);
        c.depth.push_back(-bed);
    }
    return c;
}

inline void writeFlowCase(CalcFile& f, const FlowCase& c)
{
    f.writeUnstructuredGrid2d(c.mesh.x, c.mesh.y, c.mesh.triangles);
    const int layers = static_cast<int>(c.layerDepths.size()) + 1;
    f.writeString(Scope::top(), "TITLE", "run test");
    integer(f, "LYER_NUMBER", layers);
    integer(f, "ICON_01", 1);
    integer(f, "ICON_02", 1);
    real(f, "ROUGH_CONST_MN", c.manning);
    real(f, "START_TIME", c.start);
    real(f, "DLETA_T", c.dt);
    real(f, "END_TIME", c.end);
    real(f, "UMBO_STR_TIME", c.firstOutput);
    real(f, "UMBO_DLT_TIME", c.outputInterval);
    real(f, "LATITUDE", c.latitude);
    integer(f, "LAY_FRX", c.layFrx);
    std::vector<double> numbers, depths = c.layerDepths, densities;
    depths.push_back(1.0);
    for (int k = 1; k <= layers; ++k) {
        numbers.push_back(k);
        densities.push_back(1000.0);
    }
    f.writeFunctional(Scope::top(), "LAY_DEP", {{"LAY_NM2", numbers}, {"DEP_INT", depths}});
    f.writeFunctional(Scope::top(), "LAY_MNG", {{"LAY_NM4", {1}}, {"FRIC_MNG", {0.01}}});
    f.writeFunctional(Scope::top(), "LAY_ROU", {{"LAY_NM1", numbers}, {"DEN_INT", densities}});
    f.writeGridAttribute("Elevation", Location::Node, c.bed);
    f.writeGridAttribute("DEPTH_00", Location::Node, c.depth);
    if (c.extra) c.extra(f);
}

// A basin of 400 m by 60 m (21 x 4 nodes 20 m apart) whose bed rises from
// -1.9 m at its west end to 2.1 m, wet up to the level 0; the level at its
// west end rises from 0 to 1 m over two hours, falls back over two more and
// stays at 0 after. Two-second steps; `layers` layers with interfaces every
// 0.5 m.
inline FlowCase beach(int layers = 1)
{
    FlowCase c;
    const int nx = 21, ny = 4;
    c.mesh = gridMesh(nx, ny, 20.0, 20.0);
    for (int i = 0; i < c.mesh.nnode(); ++i) {
        const double bed = -1.9 + 0.01 * c.mesh.x[i];
        c.bed.push_back(bed);
        c.depth.push_back(std::max(0.0, -bed));
    }
    c.layerDepths.assign(static_cast<std::size_t>(layers - 1), 0.5);
    c.dt = 2.0;
    std::vector<int> west;
    for (int j = 0; j < ny; ++j) west.push_back(j * nx + 1);
    c.extra = [west](CalcFile& f) {
        f.writeBcNodes("IPON_PARM", 1, west);
        f.writeInteger(Scope::bc("IPON_PARM", 1), "IPON_IN", 2);
        f.writeFunctional(Scope::bc("IPON_PARM", 1), "HYDOR_ELV_OUT",
                          {{"TIME_EL_OUT", {0.0, 7200.0, 14400.0, 20000.0}}, {"ELV_OUT", {0.0, 1.0, 0.0, 0.0}}});
    };
    return c;
}

// A straight channel of 1000 m by 50 m (41 x 6 nodes), bed slope 1e-3,
// n = 0.025, at its normal depth for 50 m3/s: that discharge enters at the
// west end and the level at the east end is held at the normal level.
// Half-second steps for an hour; outputs from firstOutput every 600 s.
inline FlowCase uniformChannel(double firstOutput)
{
    const double slope = 1e-3, n = 0.025, q = 50.0, width = 50.0;
    const double hn = std::pow(q * n / (width * std::sqrt(slope)), 0.6);
    FlowCase c;
    const int nx = 41, ny = 6;
    c.mesh = gridMesh(nx, ny, 25.0, 10.0);
    for (int i = 0; i < c.mesh.nnode(); ++i) {
        c.bed.push_back(1.0 - slope * c.mesh.x[i]);
        c.depth.push_back(hn);
    }
    c.layerDepths = {};
    c.manning = n;
    c.latitude = 0.0;
    c.dt = 0.5;
    c.end = 3600.0;
    c.firstOutput = firstOutput;
    c.outputInterval = 600.0;
    std::vector<int> upstream, downstream;
    for (int j = 0; j < ny; ++j) {
        upstream.push_back(j * nx + 1);
        downstream.push_back(j * nx + nx);
    }
    const double outLevel = 1.0 - slope * 1000.0 + hn;
    c.extra = [upstream, downstream, q, outLevel](CalcFile& f) {
        f.writeBcNodes("IPON_PARM", 1, upstream);
        f.writeInteger(Scope::bc("IPON_PARM", 1), "IPON_IN", 3);
        f.writeFunctional(Scope::bc("IPON_PARM", 1), "HYDOR_Q", {{"HYDRO_TIME", {0.0, 4000.0}}, {"HYDRO_QQ", {q, q}}});
        f.writeBcNodes("IPON_PARM", 2, downstream);
        f.writeInteger(Scope::bc("IPON_PARM", 2), "IPON_IN", 2);
        f.writeFunctional(Scope::bc("IPON_PARM", 2), "HYDOR_ELV_OUT",
                          {{"TIME_EL_OUT", {0.0, 4000.0}}, {"ELV_OUT", {outLevel, outLevel}}});
    };
    return c;
}

// Whole runs of a program on flow cases in the test's folder (skipped
// without a Python with VTK, which reads the results back).
class FlowRunTest : public CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        if (kVtkPython.empty()) GTEST_SKIP() << "no Python with VTK";
    }

    // Runs the program `exe` on the case written to `name`; expects a
    // normal end.
    std::string runCase(const FlowCase& c, const std::string& exe = kLayerflow, const std::string& name = "case.cgn")
    {
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); }, name);
        const RunResult r = run(exe, {file}, dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 4000);
        return file;
    }
};

} // namespace lftest
