#pragma once

// Whole runs with their plot, mesh and restart files: the channel case, the
// switches of the restart files, the last solution of a calculation file,
// a run split in two by a restart file, and Python readers of the files.
#include "layerflow/testsupport/FlowCase.h"

#include <umbolib/CalcFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace lftest {

inline const std::string kCaseBuilder = LFDRIVER_CASEBUILDER;
inline const std::string kReadError = " RESTART FILE READING ERROR . CHECK RESTART FILE .";

// A channel of 200 m by 40 m (21 x 5 nodes 10 m apart), bed at -5 m, wet
// everywhere: a discharge of 20 m3/s comes in at its west end, a tide of
// 0.2 m stands at its east end. One-second steps.
inline FlowCase channel(int layers, double x0 = 0.0, double y0 = 0.0)
{
    FlowCase c;
    const int nx = 21, ny = 5;
    c.mesh = gridMesh(nx, ny, 10.0, 10.0);
    for (int n = 0; n < c.mesh.nnode(); ++n) {
        c.mesh.x[n] += x0;
        c.mesh.y[n] += y0;
        c.bed.push_back(-5.0);
        c.depth.push_back(5.0);
    }
    c.layerDepths.assign(static_cast<std::size_t>(layers - 1), 1.5);
    c.dt = 1.0;
    std::vector<int> west, east;
    for (int j = 0; j < ny; ++j) {
        west.push_back(j * nx + 1);
        east.push_back(j * nx + nx);
    }
    c.extra = [west, east](CalcFile& f) {
        f.writeBcNodes("IPON_PARM", 1, west);
        f.writeInteger(Scope::bc("IPON_PARM", 1), "IPON_IN", 3);
        f.writeFunctional(Scope::bc("IPON_PARM", 1), "HYDOR_Q",
                          {{"HYDRO_TIME", {0.0, 1.0e7}}, {"HYDRO_QQ", {20.0, 20.0}}});
        f.writeBcNodes("IPON_PARM", 2, east);
        f.writeInteger(Scope::bc("IPON_PARM", 2), "IPON_IN", 1);
        writeOneTide(f, Scope::bc("IPON_PARM", 2), 0.5, 0.2);
    };
    return c;
}

// The boundary markers of the channel's mesh files: 1 at the nodes of its
// rim (each has a code: closed, open or the end of an open boundary), 0 at
// the inner nodes.
inline std::vector<int> channelRimMarkers(const Mesh& mesh)
{
    const int nx = 21, ny = 5;
    std::vector<int> markers;
    for (int node = 0; node < mesh.nnode(); ++node) {
        const int i = node % nx, j = node / nx;
        markers.push_back(i == 0 || j == 0 || i == nx - 1 || j == ny - 1 ? 1 : 0);
    }
    return markers;
}

// The case with further conditions after its own.
inline FlowCase with(FlowCase c, const Build& more)
{
    const Build first = c.extra;
    c.extra = [first, more](CalcFile& f) {
        if (first) first(f);
        more(f);
    };
    return c;
}

// The eddy-viscosity method `icon9` with both per-layer tables of three
// layers: Parameter A and the viscosity of the direct input.
inline Build eddyMethod(int icon9, double parameterA)
{
    return [icon9, parameterA](CalcFile& f) {
        integer(f, "ICON_09", icon9);
        f.writeFunctional(Scope::top(), "EDY_PAR_H",
                          {{"LAY_PA", {1, 2, 3}}, {"EDY_PAR_A", {parameterA, parameterA, parameterA}}});
        f.writeFunctional(Scope::top(), "EDY_CO_H", {{"LAY_CH", {1, 2, 3}}, {"EDY_CO_DI", {0.02, 0.015, 0.01}}});
    };
}

inline Build restartOutput(const std::string& name)
{
    return [name](CalcFile& f) {
        integer(f, "ICON_04", 1);
        f.writeString(Scope::top(), "OR_FILE", name);
    };
}

inline Build restartInput(const std::string& name)
{
    return [name](CalcFile& f) {
        integer(f, "ICON_03", 1);
        f.writeString(Scope::top(), "IR_FILE", name);
    };
}

// The interface friction (0.01) of the interfaces of `layers` layers.
inline Build interfaceFriction(int layers)
{
    return [layers](CalcFile& f) { writeInterfaceFriction(f, layers, 0.01); };
}

// The plot file `name` (with the mesh files beside it), records from the
// time `first` every `interval` seconds.
inline Build plotFile(const std::string& name, double first, double interval)
{
    return [=](CalcFile& f) {
        integer(f, "ICON_05", 1);
        f.writeString(Scope::top(), "PLOT_FILE", name);
        real(f, "FS_TIME", first);
        real(f, "DL_TIME", interval);
    };
}

// The start of a Python reader of "plot.txt" (run in the test folder): the
// line reader take(), fields(count, per, width, kind) for the fixed-width
// value lines, and the header, which leaves nl, ne, nn, ng set to its counts.
inline constexpr const char* kPlotFileHead = R"(
lines = open("plot.txt", encoding="latin-1").read().split("\n")
assert lines[-1] == ""
pos = 0
def take():
    global pos
    pos += 1
    return lines[pos - 1]
def fields(count, per, w, kind):
    values = []
    while len(values) < count:
        line = take()
        n = min(per, count - len(values))
        assert len(line) == n * w, line
        values += [kind(line[j:j + w]) for j in range(0, n * w, w)]
    return values
assert len(take()) == 256
counts = take()
assert len(counts) == 20
nl, ne, nn, ng = [int(counts[j:j + 5]) for j in range(0, 20, 5)]
)";

// The next record of a plot reader's listing, a line "record <time>" (its
// first word `word` already read): its time, which must be the time of the
// calculation file's solution `record`.
inline double listedRecordTime(std::istream& in, const std::string& word, CalcFile& f, int record)
{
    EXPECT_EQ(word, "record");
    double time = 0, stored = 0;
    in >> time;
    EXPECT_TRUE(f.readSolutionTime(record, stored));
    EXPECT_EQ(time, stored);
    return time;
}

// A value of the plot file (five significant digits) against the result of
// node `node` (1-based) at `time` that it stands for: within half a unit of
// the fifth digit.
inline void expectPlottedValue(double plotted, double result, double time, std::size_t node)
{
    const double unit = result == 0.0 ? 0.0 : std::pow(10.0, std::floor(std::log10(std::fabs(result))) - 4);
    EXPECT_NEAR(plotted, result, 0.5 * unit * (1 + 1e-9)) << time << " node " << node;
}

struct Solution {
    double time = 0.0;
    std::map<std::string, std::vector<double>> values;
};

// Every node array of the last solution of a calculation file.
inline Solution lastSolution(const std::string& file)
{
    CalcFile f(file, OpenMode::Read);
    Solution s;
    const int n = f.solutionCount();
    EXPECT_GT(n, 0) << file;
    if (n <= 0) return s;
    f.readSolutionTime(n, s.time);
    for (const std::string& name : f.solutionValueNames(n, Location::Node)) {
        EXPECT_TRUE(f.readSolutionValues(n, name, Location::Node, s.values[name])) << name;
    }
    return s;
}

// The last solutions of a run in one piece and of the second of its two
// pieces.
struct SplitRun {
    Solution whole, second;
};

inline int solutionCount(const std::string& file)
{
    CalcFile f(file, OpenMode::Read);
    return f.solutionCount();
}

// Runs of a program (layerflow unless a test sets program_) on flow cases
// with their run files.
class RunFilesTest : public CaseTest {
protected:
    std::string program_ = kLayerflow;

    RunResult runFlow(const FlowCase& c, const std::string& name)
    {
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); }, name);
        return run(program_, {file}, dir_.string());
    }
    std::string runOk(const FlowCase& c, const std::string& name)
    {
        const RunResult r = runFlow(c, name);
        EXPECT_EQ(r.status, 0) << name << "\n" << r.output.substr(0, 3000);
        return path(name);
    }
    // A run of `base` to 2 * half, and the same run in two pieces of `half`
    // (a whole number of re-layering intervals) joined by a restart file;
    // each writes its results at its last step. `cut`, when given, edits
    // the restart file before the second piece reads it.
    SplitRun splitRun(const std::string& tag, const FlowCase& base, double half,
                      const std::function<void(const std::string&)>& cut = {})
    {
        const std::string file = tag + ".rst";
        FlowCase whole = base;
        whole.end = 2.0 * half;
        whole.firstOutput = 2.0 * half;
        whole.outputInterval = half;
        FlowCase first = with(base, restartOutput(file));
        first.end = half;
        first.firstOutput = half;
        first.outputInterval = half;
        FlowCase second = with(base, restartInput(file));
        second.start = half;
        second.end = 2.0 * half;
        second.firstOutput = 2.0 * half;
        second.outputInterval = half;
        SplitRun s;
        s.whole = lastSolution(runOk(whole, tag + "-whole.cgn"));
        runOk(first, tag + "-first.cgn");
        if (cut) cut(path(file));
        s.second = lastSolution(runOk(second, tag + "-second.cgn"));
        return s;
    }
    // Runs a Python program in the test folder; returns its output.
    std::string python(const std::string& program, const std::vector<std::string>& args)
    {
        writeText(dir_ / "check.py", program);
        std::string cmd = "cd '" + dir_.string() + "' && /usr/bin/python3 check.py";
        for (const auto& a : args) cmd += " '" + a + "'";
        std::FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
        std::string out;
        if (!p) return out;
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        EXPECT_EQ(::pclose(p), 0) << out.substr(0, 3000);
        return out;
    }
    // Restart files that do not fit the run, each given to a channel of
    // one layer continuing at 10 s: a missing one, two cut ones, one of
    // another mesh and one of two layers. Each stops with the reading
    // message and a line naming the file, exits non-zero and leaves no
    // solution in the calculation file.
    void expectRestartRefusals()
    {
        // Pieces of 10 s: a good one, one of another mesh and one of two layers.
        FlowCase good = with(channel(1), restartOutput("good.rst"));
        good.end = 10.0;
        good.outputInterval = 10.0;
        runOk(good, "good.cgn");
        FlowCase otherMesh = good;
        otherMesh.mesh = gridMesh(11, 5, 10.0, 10.0);
        otherMesh.bed.assign(55, -5.0);
        otherMesh.depth.assign(55, 5.0);
        otherMesh.extra = restartOutput("other-mesh.rst");
        runOk(otherMesh, "other-mesh.cgn");
        FlowCase twoLayers = with(channel(2), restartOutput("two-layers.rst"));
        twoLayers.end = 10.0;
        twoLayers.outputInterval = 10.0;
        runOk(twoLayers, "two-layers.cgn");
        // Cut near its end, and inside the flow-state record.
        const std::string whole = readText(dir_ / "good.rst");
        writeText(dir_ / "cut.rst", whole.substr(0, whole.size() - 100));
        writeText(dir_ / "cut-flow.rst", whole.substr(0, 16 + 12 + 1000));
        ASSERT_FALSE(HasFailure());

        for (const std::string name : {"missing.rst", "cut.rst", "cut-flow.rst", "other-mesh.rst", "two-layers.rst"}) {
            SCOPED_TRACE(name);
            FlowCase next = with(channel(1), restartInput(name));
            next.start = 10.0;
            next.end = 20.0;
            next.outputInterval = 1.0;
            const RunResult r = runFlow(next, "next.cgn");
            EXPECT_NE(r.status, 0);
            const std::size_t at = r.output.find("\n" + kReadError + "\n");
            ASSERT_NE(at, std::string::npos) << r.output;
            const std::string detail = r.output.substr(at + kReadError.size() + 2);
            EXPECT_NE(detail.find(name), std::string::npos) << detail;
            EXPECT_EQ(solutionCount(path("next.cgn")), 0);
        }
    }

    // The mesh files in `folder` (relative to the test folder), read by a
    // Python reader along the Triangle layouts and taken by
    // umbo_casebuilder as the mesh of a new case, give back the mesh:
    // coordinates to 0.0005, the same triangles, and the boundary markers
    // (one per node) `markers`.
    void expectMeshFiles(const std::string& folder, const Mesh& mesh, const std::vector<int>& markers)
    {
        // Blank-separated words, counts in the first line.
        const std::string listing = python(R"(import sys
folder = sys.argv[1]
node = [l.split() for l in open(folder + "/Meshdata.node")]
ele = [l.split() for l in open(folder + "/Meshdata.ele")]
n, dim, attrs, markers = map(int, node[0])
assert (dim, attrs, markers) == (2, 0, 1) and len(node) == n + 1
for k, w in enumerate(node[1:], 1):
    assert len(w) == 4 and int(w[0]) == k, w
    print("node", repr(float(w[1])), repr(float(w[2])), int(w[3]))
m, corners = map(int, ele[0][:2])
assert corners == 3 and len(ele[0]) == 3 and len(ele) == m + 1
for k, w in enumerate(ele[1:], 1):
    assert len(w) == 4 and int(w[0]) == k, w
    print("tri", *w[1:])
)",
                                           {folder});
        std::istringstream in(listing);
        std::string kind;
        int node = 0, tri = 0;
        while (in >> kind) {
            if (kind == "node") {
                double x = 0, y = 0;
                int marker = -1;
                in >> x >> y >> marker;
                ASSERT_LT(node, mesh.nnode());
                EXPECT_NEAR(x, mesh.x[node], 0.0005) << node;
                EXPECT_NEAR(y, mesh.y[node], 0.0005) << node;
                EXPECT_EQ(marker, markers.at(static_cast<std::size_t>(node))) << node;
                ++node;
            } else {
                int a = 0, b = 0, d = 0;
                in >> a >> b >> d;
                ASSERT_LT(3 * tri, static_cast<int>(mesh.triangles.size()));
                EXPECT_EQ(std::vector<int>({a, b, d}),
                          std::vector<int>(mesh.triangles.begin() + 3 * tri, mesh.triangles.begin() + 3 * tri + 3))
                    << tri;
                ++tri;
            }
        }
        EXPECT_EQ(node, mesh.nnode());
        EXPECT_EQ(tri, static_cast<int>(mesh.triangles.size() / 3));

        // umbo_casebuilder takes them as the mesh of a new case.
        writeText(dir_ / "rebuilt.txt",
                  "integer LYER_NUMBER 1\nmesh " + folder + "/Meshdata.node " + folder + "/Meshdata.ele\n");
        const std::string rebuilt = path("rebuilt.cgn");
        ASSERT_EQ(
            std::system(("'" + kCaseBuilder + "' --force '" + path("rebuilt.txt") + "' '" + rebuilt + "'").c_str()), 0);
        CalcFile f(rebuilt, OpenMode::Read);
        std::vector<double> x, y;
        std::vector<int> triangles;
        ASSERT_TRUE(f.readCoordinates(x, y));
        ASSERT_TRUE(f.readTriangles(triangles));
        ASSERT_EQ(x.size(), mesh.x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_NEAR(x[i], mesh.x[i], 0.0005) << i;
            EXPECT_NEAR(y[i], mesh.y[i], 0.0005) << i;
        }
        EXPECT_EQ(triangles, mesh.triangles);
    }
};

// Every node array of two last solutions is the same, bit for bit.
inline void expectSameSolution(const Solution& one, const Solution& two)
{
    EXPECT_EQ(one.time, two.time);
    ASSERT_FALSE(one.values.empty());
    ASSERT_EQ(one.values.size(), two.values.size());
    for (const auto& [name, a] : one.values) {
        const auto it = two.values.find(name);
        ASSERT_NE(it, two.values.end()) << name;
        const std::vector<double>& b = it->second;
        ASSERT_EQ(a.size(), b.size()) << name;
        std::size_t differ = 0;
        for (std::size_t i = 0; i < a.size(); ++i) differ += std::memcmp(&a[i], &b[i], sizeof(double)) != 0;
        EXPECT_EQ(differ, 0u) << name << ": " << differ << " of " << a.size() << " nodes differ";
    }
}

// Every array of the solutions of a calculation file whose time `keep`
// takes (all by default), by time and name; cell arrays named "cell:"
// and their name.
using Outputs = std::map<std::pair<double, std::string>, std::vector<double>>;

inline Outputs allOutputs(const std::string& file, const std::function<bool(double)>& keep = {})
{
    CalcFile f(file, OpenMode::Read);
    Outputs out;
    for (int n = 1; n <= f.solutionCount(); ++n) {
        double time = 0.0;
        EXPECT_TRUE(f.readSolutionTime(n, time));
        if (keep && !keep(time)) continue;
        for (const Location loc : {Location::Node, Location::Cell}) {
            for (const std::string& name : f.solutionValueNames(n, loc)) {
                const std::string key = (loc == Location::Cell ? "cell:" : "") + name;
                EXPECT_TRUE(f.readSolutionValues(n, name, loc, out[{time, key}])) << name;
            }
        }
    }
    return out;
}

// The two outputs hold the same arrays at the same times, bit for bit (a
// failure names the first arrays that differ).
inline void expectSameOutputs(const Outputs& mine, const Outputs& theirs)
{
    ASSERT_FALSE(theirs.empty());
    ASSERT_EQ(mine.size(), theirs.size());
    std::size_t arrays = 0;
    std::string first;
    for (const auto& [key, a] : theirs) {
        const auto it = mine.find(key);
        ASSERT_NE(it, mine.end()) << key.first << " " << key.second;
        const std::vector<double>& b = it->second;
        ASSERT_EQ(a.size(), b.size()) << key.second;
        std::size_t differ = 0;
        for (std::size_t i = 0; i < a.size(); ++i) differ += std::memcmp(&a[i], &b[i], sizeof(double)) != 0;
        if (differ == 0) continue;
        if (++arrays <= 5) {
            first += "\n  " + std::to_string(key.first) + " s, " + key.second + ": " + std::to_string(differ) + " of " +
                     std::to_string(a.size()) + " values";
        }
    }
    EXPECT_EQ(arrays, 0u) << "arrays that differ, the first:" << first;
}

// Rewrites a restart file of layerflow into the run state's first form, as
// files written before the present form hold it: the tag "LAYERFLOW
// STATE1" and only the arrays that form had, without the tie and the seal
// of the run state (the records are framed by their length in 4 bytes
// before and after).
inline void toFirstRunStateForm(const std::string& file)
{
    const std::vector<std::string> added = {"CONT_RHS_EXTRA", "LAYER_THICK",  "WATER_LEVEL", "LEVEL_RISE",
                                            "NODE_SPEED",     "EDDY_VISC_X",  "EDDY_VISC_Y", "POISSON_PRESSURE",
                                            "RUN_STATE_TIE",  "RUN_STATE_SUM"};
    const std::string in = readText(file);
    std::string out;
    bool state = false;
    for (std::size_t at = 0; at + 4 <= in.size();) {
        std::int32_t length = 0;
        std::memcpy(&length, &in[at], 4);
        std::string body = in.substr(at + 4, static_cast<std::size_t>(length));
        at += 8 + static_cast<std::size_t>(length);
        if (!state && body == "LAYERFLOW STATE2") {
            state = true;
            body = "LAYERFLOW STATE1";
        } else if (state) {
            std::string name = body.substr(0, 32);
            name.erase(name.find_last_not_of(' ') + 1);
            if (std::find(added.begin(), added.end(), name) != added.end()) continue;
        }
        const std::string frame(reinterpret_cast<const char*>(&length), 4);
        out += frame + body + frame;
    }
    EXPECT_TRUE(state) << file;
    writeText(file, out);
}

// The flow of a case at its last step: the largest |u| of the first layer.
inline double largestSpeed(const Solution& s)
{
    double top = 0.0;
    for (double v : s.values.at("Velocity(1st_lay) (m_s)_X")) top = std::max(top, std::fabs(v));
    return top;
}

} // namespace lftest
