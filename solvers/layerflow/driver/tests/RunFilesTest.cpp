// Whole runs of layerflow with their plot, mesh and restart files: a run
// split in two by a restart file against the same run in one piece, the
// refusal of restart files that do not fit, the mesh files read back by
// umbo_casebuilder and by Python along the Triangle layouts, and the plot
// file read by a Python reader of its fixed-width records.
#include "FlowCase.h"

#include "layerflow/driver/RunFiles.h"

#include <umbolib/CalcFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

using namespace lftest;

const std::string kCaseBuilder = LFDRIVER_CASEBUILDER;
const std::string kReadError = " RESTART FILE READING ERROR . CHECK RESTART FILE .";

// A channel of 200 m by 40 m (21 x 5 nodes 10 m apart), bed at -5 m, wet
// everywhere: a discharge of 20 m3/s comes in at its west end, a tide of
// 0.2 m stands at its east end. One-second steps.
FlowCase channel(int layers, double x0 = 0.0, double y0 = 0.0)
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
        f.writeInteger(Scope::bc("IPON_PARM", 2), "TIDE_COUNT", 1);
        f.writeFunctional(Scope::bc("IPON_PARM", 2), "TIDAL_C",
                          {{"TIDE_NO", {1}},
                           {"T_PERIOD", {0.5}},
                           {"AMPLITUDE", {0.2}},
                           {"PHASE_S", {0.0}},
                           {"PHASE_N", {0.0}},
                           {"AVRG_WELE", {0.0}}});
    };
    return c;
}

// The case with further conditions after its own.
FlowCase with(FlowCase c, const Build& more)
{
    const Build first = c.extra;
    c.extra = [first, more](CalcFile& f) {
        if (first) first(f);
        more(f);
    };
    return c;
}

Build restartOutput(const std::string& name)
{
    return [name](CalcFile& f) {
        integer(f, "ICON_04", 1);
        f.writeString(Scope::top(), "OR_FILE", name);
    };
}

Build restartInput(const std::string& name)
{
    return [name](CalcFile& f) {
        integer(f, "ICON_03", 1);
        f.writeString(Scope::top(), "IR_FILE", name);
    };
}

struct Solution {
    double time = 0.0;
    std::map<std::string, std::vector<double>> values;
};

// Every node array of the last solution of a calculation file.
Solution lastSolution(const std::string& file)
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

int solutionCount(const std::string& file)
{
    CalcFile f(file, OpenMode::Read);
    return f.solutionCount();
}

class RunFiles : public CaseTest {
protected:
    RunResult runFlow(const FlowCase& c, const std::string& name)
    {
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); }, name);
        return run(kLayerflow, {file}, dir_.string());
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
};

// Every node array of two last solutions is the same, bit for bit.
void expectSameSolution(const Solution& one, const Solution& two)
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

// The flow of a case at its last step: the largest |u| of the first layer.
double largestSpeed(const Solution& s)
{
    double top = 0.0;
    for (double v : s.values.at("Velocity(1st_lay) (m_s)_X")) top = std::max(top, std::fabs(v));
    return top;
}

// The split runs continue the run in one piece bit for bit: a fully wet
// channel with a discharge and a tide (one layer, two layers with fixed
// interfaces), and a beach that wets with the rising level, whose wet/dry
// and re-layering passes after the restart turn triangles wet (one layer,
// two layers with interfaces that follow the surface).
TEST_F(RunFiles, ARunSplitByARestartFileContinuesExactly)
{
    struct Case {
        std::string tag;
        FlowCase base;
        double half;
    };
    FlowCase beach2 = beach(2);
    beach2.layFrx = 2;
    const std::vector<Case> cases = {
        {"channel1", channel(1), 100.0},
        {"channel2", channel(2), 100.0},
        {"beach1", beach(1), 4000.0},
        {"beach2", beach2, 4000.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        const SplitRun s = splitRun(k.tag, k.base, k.half);
        EXPECT_EQ(s.whole.time, 2.0 * k.half);
        expectSameSolution(s.whole, s.second);
        EXPECT_GT(largestSpeed(s.whole), 0.01); // the water moves
    }
    // The beach wets between the restart and the end.
    const Solution atRestart = lastSolution(path("beach1-first.cgn"));
    const Solution atEnd = lastSolution(path("beach1-whole.cgn"));
    auto wet = [](const Solution& s) {
        int n = 0;
        for (double d : s.values.at("Depth (m)")) n += d > 0.0;
        return n;
    };
    EXPECT_GT(wet(atEnd), wet(atRestart));
}

// A restart file that holds only the records of the file layout (as other
// writers of that layout write it) still continues a run: the start-up
// rebuilds the run state from the flow state. In the fully wet channel the
// continuation is the same bit for bit.
TEST_F(RunFiles, ARestartFileWithoutTheRunStateStillContinues)
{
    for (const int layers : {1, 2}) {
        SCOPED_TRACE(std::to_string(layers) + " layers");
        const std::string tag = "layout" + std::to_string(layers);
        const SplitRun s = splitRun(tag, channel(layers), 100.0, [layers](const std::string& file) {
            layerflow::Dimensions d;
            d.NNODE = 105;
            // F1, F2 and F3, each framed by two 4-byte lengths.
            const std::size_t layout =
                (8 + 8) + (4 + 8) + static_cast<std::size_t>(layerflow::flowStateBytes(d, layers)) + 8;
            const std::string bytes = readText(file);
            ASSERT_GT(bytes.size(), layout);
            writeText(file, bytes.substr(0, layout));
        });
        expectSameSolution(s.whole, s.second);
    }
}

TEST_F(RunFiles, RestartFilesThatDoNotFitAreRefused)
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
    const std::string whole = readText(dir_ / "good.rst");
    writeText(dir_ / "cut.rst", whole.substr(0, whole.size() - 100));
    ASSERT_FALSE(HasFailure());

    for (const std::string name : {"missing.rst", "cut.rst", "other-mesh.rst", "two-layers.rst"}) {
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

TEST_F(RunFiles, MeshFilesGiveBackTheGrid)
{
    // Plane coordinates of 300 km and more fill the node file's fields.
    for (const double x0 : {0.0, 300000.0}) {
        SCOPED_TRACE(x0);
        FlowCase c = with(channel(1, x0, 4100000.0 * (x0 > 0.0)), [](CalcFile& f) {
            integer(f, "ICON_05", 1);
            f.writeString(Scope::top(), "PLOT_FILE", "out/plot.txt");
            real(f, "FS_TIME", 0.0);
            real(f, "DL_TIME", 5.0);
        });
        c.end = 10.0;
        fs::create_directories(dir_ / "out");
        const std::string file = runOk(c, "mesh.cgn");
        ASSERT_TRUE(fs::exists(dir_ / "out" / "Meshdata.node"));
        ASSERT_TRUE(fs::exists(dir_ / "out" / "Meshdata.ele"));
        EXPECT_FALSE(fs::exists(dir_ / "Meshdata.node"));

        // Python reads them along the Triangle layouts: blank-separated
        // words, counts in the first line.
        const std::string listing = python(R"(import sys
node = [l.split() for l in open("out/Meshdata.node")]
ele = [l.split() for l in open("out/Meshdata.ele")]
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
                                           {});
        std::istringstream in(listing);
        std::string kind;
        int node = 0, tri = 0;
        const int nx = 21, ny = 5;
        while (in >> kind) {
            if (kind == "node") {
                double x = 0, y = 0;
                int marker = -1;
                in >> x >> y >> marker;
                EXPECT_NEAR(x, c.mesh.x[node], 0.0005) << node;
                EXPECT_NEAR(y, c.mesh.y[node], 0.0005) << node;
                const int i = node % nx, j = node / nx;
                const bool rim = i == 0 || j == 0 || i == nx - 1 || j == ny - 1;
                EXPECT_EQ(marker, rim ? 1 : 0) << node;
                ++node;
            } else {
                int a = 0, b = 0, d = 0;
                in >> a >> b >> d;
                EXPECT_EQ(std::vector<int>({a, b, d}),
                          std::vector<int>(c.mesh.triangles.begin() + 3 * tri, c.mesh.triangles.begin() + 3 * tri + 3))
                    << tri;
                ++tri;
            }
        }
        EXPECT_EQ(node, c.mesh.nnode());
        EXPECT_EQ(tri, static_cast<int>(c.mesh.triangles.size() / 3));

        // umbo_casebuilder takes them as the mesh of a new case.
        writeText(dir_ / "rebuilt.txt", "integer LYER_NUMBER 1\nmesh out/Meshdata.node out/Meshdata.ele\n");
        const std::string rebuilt = path("rebuilt.cgn");
        ASSERT_EQ(
            std::system(("'" + kCaseBuilder + "' --force '" + path("rebuilt.txt") + "' '" + rebuilt + "'").c_str()), 0);
        CalcFile f(rebuilt, OpenMode::Read);
        std::vector<double> x, y;
        std::vector<int> triangles;
        ASSERT_TRUE(f.readCoordinates(x, y));
        ASSERT_TRUE(f.readTriangles(triangles));
        ASSERT_EQ(x.size(), c.mesh.x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_NEAR(x[i], c.mesh.x[i], 0.0005) << i;
            EXPECT_NEAR(y[i], c.mesh.y[i], 0.0005) << i;
        }
        EXPECT_EQ(triangles, c.mesh.triangles);
    }
}

TEST_F(RunFiles, APlotReaderFindsTheResults)
{
    FlowCase c = with(channel(3), [](CalcFile& f) {
        f.writeFunctional(Scope::top(), "LAY_MNG", {{"LAY_NM4", {1, 2}}, {"FRIC_MNG", {0.01, 0.01}}});
        integer(f, "ICON_05", 1);
        f.writeString(Scope::top(), "PLOT_FILE", "plot.txt");
        real(f, "FS_TIME", 10.0);
        real(f, "DL_TIME", 10.0);
    });
    c.end = 30.0;
    c.firstOutput = 10.0;
    c.outputInterval = 10.0;
    const std::string file = runOk(c, "plot.cgn");
    // A reader of the fixed-width records: the header, then per record the
    // time, the wet flags (12 a line), four real arrays (10 a line) and the
    // flag-led blocks.
    const std::string listing = python(R"(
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
assert (nl, ng) == (3, 0)
for i in range(1, nn + 1):
    l = take()
    assert len(l) == 60 and int(l[0:5]) == i and int(l[55:60]) in (0, 1, 2, 3), l
    x, y, bed, depth = float(l[5:20]), float(l[20:35]), float(l[35:45]), float(l[45:55])
for e in range(1, ne + 1):
    l = take()
    assert len(l) == 30 and int(l[0:5]) == e and float(l[20:30]) == 0.025, l
while pos < len(lines) - 1:
    line = take()
    assert len(line) == 10
    time = float(line)
    wet = fields(nn * nl, 12, 10, int)
    thick, u, v, w = [fields(nn * nl, 10, 12, float) for k in range(4)]
    assert int(take()) == 0  # no density model
    assert int(take()) == 0  # no water-quality model
    assert int(take()) == 0  # no sediment model
    print("record", repr(time))
    print("wet", *wet[:nn])
    print("u", *[repr(a) for a in u[:nn]])
)",
                                       {});
    CalcFile f(file, OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 3);
    std::istringstream in(listing);
    std::string word;
    int records = 0;
    while (in >> word) {
        ASSERT_EQ(word, "record");
        double time = 0;
        in >> time;
        ++records;
        double stored = 0;
        ASSERT_TRUE(f.readSolutionTime(records, stored));
        EXPECT_EQ(time, stored);
        std::vector<double> u;
        ASSERT_TRUE(f.readSolutionValues(records, "Velocity(1st_lay) (m_s)_X", Location::Node, u));
        std::vector<int> wet(u.size());
        in >> word;
        for (int& flag : wet) in >> flag;
        in >> word;
        int active = 0;
        for (std::size_t i = 0; i < u.size(); ++i) {
            double plotted = 0;
            in >> plotted;
            if (wet[i] != 1) continue;
            ++active;
            // Five significant digits: half a unit of the fifth.
            const double unit = u[i] == 0.0 ? 0.0 : std::pow(10.0, std::floor(std::log10(std::fabs(u[i]))) - 4);
            EXPECT_NEAR(plotted, u[i], 0.5 * unit * (1 + 1e-9)) << time << " node " << i + 1;
        }
        EXPECT_EQ(active, c.mesh.nnode());
    }
    EXPECT_EQ(records, 3);
}

} // namespace
