#pragma once

// Whole runs of layerflow on small flow cases: the case (mesh, bed, depth,
// layers, times, output schedule), its results read back with VTK's CGNS
// reader, and the run checks that every program passes.
#include "layerflow/testsupport/ProgramRun.h"

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/DivergenceRecord.h"
#include "layerflow/testsupport/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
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

// The Manning roughness n of every interface of `layers` layers (LAY_MNG).
inline void writeInterfaceFriction(CalcFile& f, int layers, double n)
{
    std::vector<double> interfaces;
    for (int k = 1; k < layers; ++k) interfaces.push_back(k);
    f.writeFunctional(Scope::top(), "LAY_MNG",
                      {{"LAY_NM4", interfaces}, {"FRIC_MNG", std::vector<double>(interfaces.size(), n)}});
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

// An equilateral basin of 200 m sides (corners of 60 degrees), 4 m deep in
// `layers` layers (the interfaces 1.5 m apart from the surface down), its
// surface tilted by 0.1 m from west to east when `tilted`. Half-second steps
// for 300 s (6 passes), outputs every 50 s.
inline FlowCase triangleBasin(bool tilted, int layers)
{
    FlowCase c;
    c.mesh = meshPolygon({{0.0, 0.0}, {200.0, 0.0}, {100.0, 100.0 * std::sqrt(3.0)}}, 150.0);
    for (int n = 0; n < c.mesh.nnode(); ++n) {
        c.bed.push_back(-4.0);
        c.depth.push_back(4.0 + (tilted ? 0.05 * (c.mesh.x[n] - 100.0) / 100.0 : 0.0));
    }
    c.layerDepths.assign(static_cast<std::size_t>(layers - 1), 1.5);
    c.dt = 0.5;
    c.end = 300.0;
    c.outputInterval = 50.0;
    return c;
}

// The uneven basin over 20 steps with results from 3 s every 5 s.
inline FlowCase scheduledBasin()
{
    FlowCase c = unevenBasin();
    c.end = 20.0;
    c.firstOutput = 3.0;
    c.outputInterval = 5.0;
    return c;
}

// The node of the mesh nearest (x, y) (0-based).
inline int nearestNode(const Mesh& mesh, double x, double y)
{
    int best = 0;
    for (int n = 1; n < mesh.nnode(); ++n) {
        if (std::hypot(mesh.x[n] - x, mesh.y[n] - y) < std::hypot(mesh.x[best] - x, mesh.y[best] - y)) best = n;
    }
    return best;
}

// An inflow point at `node` (0-based, of a mesh of `nnode` nodes) taking in
// q m3/s from the time `from` on (its series from `from` to 1000 s), of 15
// degrees and chlorinity 1.
inline Build inflowPoint(int nnode, int node, double q, double from)
{
    return [=](CalcFile& f) {
        integer(f, "ICON_10", 1);
        f.writeInteger(Scope::complex("IN_OUT_FLOW_CB", 1), "ICB_PRT", 0);
        const auto pt = Scope::complex("IN_OUT_FLOW_CB", 2);
        f.writeInteger(pt, "ICB_PRT", 2);
        f.writeFunctional(pt, "ETCBQQ_00", {{"ETSUT_01", {from, 1000.0}}, {"ETSUQ_01", {q, q}}});
        f.writeReal(pt, "ETSCT_02", 15.0);
        f.writeReal(pt, "ETSCC_02", 1.0);
        std::vector<int> attribute(static_cast<std::size_t>(nnode), 0);
        attribute[static_cast<std::size_t>(node)] = 2;
        f.writeGridAttribute("IN_OUT_FLOW_CB", Location::Node, attribute);
    };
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

// A run that the host stopped after step 10, with results every two steps:
// status 2, the stop message last on the console, and the results of steps
// 2 .. 10 readable in `file` (returned).
inline Results expectStoppedByTheHost(const RunResult& r, const std::string& file)
{
    EXPECT_EQ(r.status, 2);
    const std::string message = lines({" Solver is stopped because the STOP button was clicked."});
    EXPECT_GE(r.output.size(), message.size());
    if (r.output.size() >= message.size()) {
        EXPECT_EQ(r.output.substr(r.output.size() - message.size()), message);
    }
    Results res = readResults(file, 5, kTwoLayerFlow);
    EXPECT_EQ(res.times, (std::vector<double>{2, 4, 6, 8, 10}));
    return res;
}

// Whole runs of a program (layerflow unless a test sets program_) on flow
// cases in the test's folder (skipped without a Python with VTK, which
// reads the results back).
class FlowRunTest : public CaseTest {
protected:
    std::string program_ = kLayerflow;

    void SetUp() override
    {
        CaseTest::SetUp();
        if (kVtkPython.empty()) GTEST_SKIP() << "no Python with VTK";
    }

    // Runs the program `exe` (program_ when not given) on the case written
    // to `name`; expects a normal end.
    std::string runCase(const FlowCase& c) { return runCase(c, program_); }
    std::string runCase(const FlowCase& c, const std::string& exe, const std::string& name = "case.cgn")
    {
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); }, name);
        const RunResult r = run(exe, {file}, dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 4000);
        return file;
    }

    // The checks that every program passes, on the program `exe`.

    // Still water over the uneven basin stays at rest through 2000 steps
    // and 20 re-layering passes, with fixed interfaces and with interfaces
    // that follow the surface.
    void expectStillWaterAtRest(const std::string& exe)
    {
        for (const int layFrx : {0, 2}) {
            SCOPED_TRACE("LAY_FRX " + std::to_string(layFrx));
            FlowCase c = unevenBasin();
            c.layFrx = layFrx;
            c.end = 2000.0;
            c.outputInterval = 500.0;
            const Results r = readResults(runCase(c, exe), 4, kTwoLayerFlow);
            ASSERT_EQ(r.times, (std::vector<double>{500, 1000, 1500, 2000}));
            for (std::size_t t = 0; t < r.times.size(); ++t) {
                for (std::size_t n = 0; n < c.bed.size(); ++n) {
                    EXPECT_NEAR(r.at("Water surface elevation (m)", t)[n], 0.0, 1e-9) << n;
                    for (std::size_t a = 2; a < kTwoLayerFlow.size(); ++a)
                        EXPECT_LT(std::fabs(r.at(kTwoLayerFlow[a], t)[n]), 1e-9) << kTwoLayerFlow[a] << " " << n;
                }
            }
        }
    }

    // The tilted triangle basin in one layer keeps its volume to 1e-9 while
    // its surface sets the water moving.
    void expectVolumeKept(const std::string& exe)
    {
        const FlowCase c = triangleBasin(true, 1);
        const Results r = readResults(runCase(c, exe), 6, {"Depth (m)", "Velocity(1st_lay) (m_s)_X"});
        ASSERT_EQ(r.times.size(), 6u);
        const std::vector<double> areas = lumpedAreas(c.mesh);
        const double v0 = volume(areas, c.depth);
        double moving = 0.0;
        for (std::size_t t = 0; t < r.times.size(); ++t) {
            EXPECT_NEAR(volume(areas, r.at("Depth (m)", t)) / v0, 1.0, 1e-9) << r.times[t];
            for (double u : r.at("Velocity(1st_lay) (m_s)_X", t)) moving = std::max(moving, std::fabs(u));
        }
        EXPECT_GT(moving, 1e-3); // the tilted surface sets the water moving
    }

    // The progress line every 100 steps, then the end of the run, of the
    // case `c` to 250 s.
    void expectProgressLines(const std::string& exe, FlowCase c = unevenBasin())
    {
        c.end = 250.0;
        c.outputInterval = 1000.0;
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        const RunResult r = run(exe, {file}, dir_.string());
        EXPECT_EQ(r.status, 0);
        const std::size_t start = r.output.find(" TIME STEP");
        ASSERT_NE(start, std::string::npos) << r.output;
        EXPECT_EQ(r.output.substr(start), progressThenEnd({100, 200}, 72));
    }

    // The results of scheduledBasin(): at 3, 8, 13 and 18 s.
    void expectResultSchedule(const std::string& exe)
    {
        EXPECT_EQ(readResults(runCase(scheduledBasin(), exe), 4, {"Depth (m)"}).times,
                  (std::vector<double>{3, 8, 13, 18}));
    }

    // The case `c` (written to `name`) with no time step runs its start-up
    // alone, with its end at its start and with its end 1 s after the start
    // in steps of 2 s (the step count rounds to 0): the line that no step
    // runs, the start-up's lines up to the job's end, no step, no result,
    // status 0.
    void expectStartUpOnly(const std::string& exe, FlowCase c = unevenBasin(), const std::string& name = "case.cgn")
    {
        struct Ends {
            double end, dt;
            std::string line;
        };
        const Ends ends[] = {
            {0.0, c.dt, " END_TIME = START_TIME = 0 s: no time step was asked for; the run ends after its start-up."},
            {1.0, 2.0,
             " END_TIME = 1 s lies within the first time step of DLETA_T = 2 s after START_TIME = 0 s: no time step; "
             "the run ends after its start-up."}};
        for (const Ends& e : ends) {
            SCOPED_TRACE(e.line);
            c.end = e.end;
            c.dt = e.dt;
            const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); }, name);
            const RunResult r = run(exe, {file}, dir_.string());
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_NE(r.output.find(e.line + "\n"), std::string::npos) << r.output;
            EXPECT_NE(r.output.find("JOB END TIME IS"), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find(" TIME STEP"), std::string::npos) << r.output;
            readResults(file, 0, {});
        }
    }

    // The host's stop request: the driver `cancelDriver` puts the "cancel"
    // file beside the case after step 10 of the tilted triangle basin in
    // two layers, with results every two steps (expectStoppedByTheHost).
    void expectStopRequestKeepsTheResults(const std::string& cancelDriver)
    {
        const auto [file, r] = runTiltedBasin(cancelDriver, 1.0, 100.0, 2.0);
        expectStoppedByTheHost(r, file);
    }

    // Steps of 60 s on the tilted triangle basin in two layers stop the run
    // with the divergence record and status 2.
    void expectDivergenceStop(const std::string& exe)
    {
        const auto [file, r] = runTiltedBasin(exe, 60.0, 6000.0, 600.0);
        EXPECT_EQ(r.status, 2);
        expectDivergenceRecord(r.output);
    }

private:
    // The tilted triangle basin in two layers with steps of dt to `end`,
    // results every `interval` seconds, run by `exe`: its file and the run.
    std::pair<std::string, RunResult> runTiltedBasin(const std::string& exe, double dt, double end, double interval)
    {
        FlowCase c = triangleBasin(true, 2);
        c.dt = dt;
        c.end = end;
        c.outputInterval = interval;
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        return {file, run(exe, {file}, dir_.string())};
    }
};

} // namespace lftest
