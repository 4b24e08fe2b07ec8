// Whole runs of layerflow with their plot, mesh and restart files: a run
// split in two by a restart file against the same run in one piece, the
// refusal of restart files that do not fit, the mesh files read back by
// umbo_casebuilder and by Python along the Triangle layouts, and the plot
// file read by a Python reader of its fixed-width records.
#include "layerflow/testsupport/RunFilesCase.h"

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

class RunFiles : public RunFilesTest {};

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

// A restart file written before the run state took its present form (tag
// "LAYERFLOW STATE1", without the arrays added since) is read as far as it
// goes: the fully wet channel continues bit for bit, and the beach, whose
// first step after the split reads what the wet/dry pass left, continues.
TEST_F(RunFiles, ARestartFileOfTheFirstRunStateFormStillContinues)
{
    const SplitRun s = splitRun("first-form", channel(2), 100.0, toFirstRunStateForm);
    expectSameSolution(s.whole, s.second);
    FlowCase first = with(beach(1), restartOutput("beach.rst"));
    first.end = 4000.0;
    first.outputInterval = 4000.0;
    runOk(first, "beach-first.cgn");
    toFirstRunStateForm(path("beach.rst"));
    FlowCase second = with(beach(1), restartInput("beach.rst"));
    second.start = 4000.0;
    second.end = 4200.0;
    second.outputInterval = 200.0;
    EXPECT_EQ(lastSolution(runOk(second, "beach-second.cgn")).time, 4200.0);
}

TEST_F(RunFiles, RestartFilesThatDoNotFitAreRefused) { expectRestartRefusals(); }

TEST_F(RunFiles, MeshFilesGiveBackTheGrid)
{
    // Plane coordinates of 300 km and more fill the node file's fields.
    for (const double x0 : {0.0, 300000.0}) {
        SCOPED_TRACE(x0);
        FlowCase c = with(channel(1, x0, 4100000.0 * (x0 > 0.0)), plotFile("out/plot.txt", 0.0, 5.0));
        c.end = 10.0;
        fs::create_directories(dir_ / "out");
        const std::string file = runOk(c, "mesh.cgn");
        ASSERT_TRUE(fs::exists(dir_ / "out" / "Meshdata.node"));
        ASSERT_TRUE(fs::exists(dir_ / "out" / "Meshdata.ele"));
        EXPECT_FALSE(fs::exists(dir_ / "Meshdata.node"));
        expectMeshFiles("out", c.mesh, channelRimMarkers(c.mesh));
    }
}

TEST_F(RunFiles, APlotReaderFindsTheResults)
{
    FlowCase c = with(with(channel(3), interfaceFriction(3)), plotFile("plot.txt", 10.0, 10.0));
    c.end = 30.0;
    c.firstOutput = 10.0;
    c.outputInterval = 10.0;
    const std::string file = runOk(c, "plot.cgn");
    // A reader of the fixed-width records: the header, then per record the
    // time, the wet flags (12 a line), four real arrays (10 a line) and the
    // flag-led blocks.
    const std::string listing = python(std::string(kPlotFileHead) + R"(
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
        const double time = listedRecordTime(in, word, f, ++records);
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
            expectPlottedValue(plotted, u[i], time, i + 1);
        }
        EXPECT_EQ(active, c.mesh.nnode());
    }
    EXPECT_EQ(records, 3);
}

} // namespace
