// Each bundled example run as a user runs it (scripts/run-example) and
// checked for what it must show, from its result files.

#include "examplereport/Report.h"

#include <umbolib/CalcFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace examplereport;

std::string shq(const std::string& s) { return "'" + s + "'"; }

// Runs a command; its standard output and error, and its exit status.
int run(const std::string& command, std::string& output)
{
    output.clear();
    std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Example : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        work_ = fs::temp_directory_path() /
                ("kelpa_example_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(work_);
    }
    void TearDown() override { fs::remove_all(work_); }

    // scripts/run-example on the named example; its output.
    std::string runExample(const std::string& name)
    {
        std::string out;
        const int status = run("bash " + shq(KELPA_SOURCE_DIR "/scripts/run-example") + " " + shq(KELPA_BINARY_DIR) +
                                   " " + name + " " + shq(work_.string()),
                               out);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    std::string file(const std::string& name) const { return (work_ / name).string(); }

    fs::path work_;
};

// The estuary's tide (case.txt): 0.8 m about 0; the river raises the level
// up the reach by a few centimetres.
constexpr double kTide = 0.8, kSetUp = 0.3;
// Salinity 0.03 + 1.805 x chlorinity, with the single-precision constants
// of the results: the river's fresh water (chlorinity 0) and the sea's
// (chlorinity 18 below, 12 above). Every wet layer's salinity lies between
// them, to round-off.
const double kRiverSalinity = static_cast<double>(0.03f);
const double kSeaSalinity = static_cast<double>(1.805f) * 18.0 + kRiverSalinity;
const double kRoundOff = 1e-9 * (kSeaSalinity - kRiverSalinity);

TEST_F(Example, EstuaryShowsTheTideTheRiverAndTheSaltWedge)
{
    const std::string out = runExample("layerflow");
    for (const char* line : {"Calculation file: ", "31 output times from 1800 s to 55800 s", "water level",
                             "speed, layer 1 (top)", "salinity, layer 2", "ParaView"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

    const std::vector<FlowOutput> outputs = readFlowOutputs(file("estuary.cgn"));
    ASSERT_EQ(outputs.size(), 31u);
    Range level;
    for (const FlowOutput& o : outputs) {
        EXPECT_EQ(o.nonFinite, 0) << o.time;
        EXPECT_GE(o.level.min, -kTide - kSetUp) << o.time;
        EXPECT_LE(o.level.max, kTide + kSetUp) << o.time;
        ASSERT_EQ(o.speed.size(), 2u);
        ASSERT_EQ(o.salinity.size(), 2u);
        for (const Range& s : o.speed) EXPECT_LT(s.max, 1.5) << o.time;
        for (const Range& s : o.salinity) {
            EXPECT_GE(s.min, kRiverSalinity - kRoundOff) << o.time;
            EXPECT_LE(s.max, kSeaSalinity + kRoundOff) << o.time;
        }
        level.add(o.level);
    }
    // The tide comes through: high and low water over the run.
    EXPECT_GT(level.max, 0.6);
    EXPECT_LT(level.min, -0.6);
    // The last output is at high water; the river runs out over the salt
    // water, faster on top than near the bed.
    const FlowOutput& last = outputs.back();
    EXPECT_GT(last.level.min, 0.5);
    EXPECT_GT(last.speed[0].max, 0.1);
    EXPECT_GT(last.speed[1].max, 0.01);
    EXPECT_LT(last.speed[1].max, last.speed[0].max);

    // Salt under fresh at every node; in the middle of the reach the lower
    // layer is clearly saltier.
    umbolib::CalcFile f(file("estuary.cgn"), umbolib::OpenMode::Read);
    std::vector<double> x, y, top, bed;
    ASSERT_TRUE(f.readCoordinates(x, y));
    const int n = f.solutionCount();
    ASSERT_TRUE(f.readSolutionValues(n, "Salinity(1st_lay) (1_1000)", umbolib::Location::Node, top));
    ASSERT_TRUE(f.readSolutionValues(n, "Salinity(2nd_lay) (1_1000)", umbolib::Location::Node, bed));
    ASSERT_EQ(top.size(), x.size());
    ASSERT_EQ(bed.size(), x.size());
    // At high water the fresh water runs out on top while the salt water
    // below moves in (the middle of the reach, on its middle line).
    std::vector<double> uTop, uBed;
    ASSERT_TRUE(f.readSolutionValues(n, "Velocity(1st_lay) (m_s)_X", umbolib::Location::Node, uTop));
    ASSERT_TRUE(f.readSolutionValues(n, "Velocity(2nd_lay) (m_s)_X", umbolib::Location::Node, uBed));
    int middle = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_GE(bed[i], top[i] - 0.1) << x[i] << " " << y[i];
        if (std::fabs(x[i] - 5000.0) < 1.0) {
            EXPECT_GT(bed[i] - top[i], 3.0) << y[i];
            ++middle;
        }
        if (std::fabs(x[i] - 5000.0) < 1.0 && std::fabs(y[i] - 150.0) < 1.0) {
            EXPECT_GT(uTop[i], 0.0);
            EXPECT_LT(uBed[i], 0.0);
        }
    }
    EXPECT_EQ(middle, 5);
}

TEST_F(Example, TracersReleasedAtTheHeadMoveDownstream)
{
    const std::string out = runExample("tracer");
    EXPECT_NE(out.find("27 tracers"), std::string::npos) << out;
    const std::vector<ParticleOutput> outputs = readParticleOutputs(file("project.cgn"), "Primary Normal Tracers");
    ASSERT_EQ(outputs.size(), 9u);
    const ParticleOutput &first = outputs.front(), &last = outputs.back();
    // Three releases of nine tracers across the river, all still in it.
    ASSERT_EQ(last.x.size(), 27u);
    ASSERT_FALSE(first.x.empty());
    const double firstMost = *std::max_element(first.x.begin(), first.x.end());
    for (std::size_t k = 0; k < last.x.size(); ++k) {
        EXPECT_GT(last.x[k], firstMost) << k;
        EXPECT_LT(last.x[k], 1200.0) << k;
    }
    const auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); };
    // The middle of the river runs at 1 m/s, the banks at 0.2 m/s: over the
    // 800 s between the outputs the cloud moves on by several hundred metres.
    EXPECT_GT(mean(last.x) - mean(first.x), 300.0);
    // The tracers keep moving: each output lies further down than the one before.
    for (std::size_t k = 1; k < outputs.size(); ++k) EXPECT_GT(mean(outputs[k].x), mean(outputs[k - 1].x)) << k;
}

TEST_F(Example, TimeMeanLiesBetweenItsInputs)
{
    const std::string out = runExample("timeavg3d");
    EXPECT_NE(out.find("the mean of 24 solutions"), std::string::npos) << out;
    MeanWindow window;
    const std::vector<MeanField> fields = checkTimeMean(file("project.cgn"), window);
    EXPECT_EQ(window.solutions, 24);
    EXPECT_EQ(fields.size(), 27u); // the fields in use without moving bed, sediment or driftwood
    for (const MeanField& m : fields) {
        EXPECT_EQ(m.outside, 0) << m.name;
        EXPECT_FALSE(m.mean.empty()) << m.name;
        EXPECT_EQ(m.mean.nonFinite, 0) << m.name;
        EXPECT_LE(m.largestError, 1e-12 * std::max({1.0, std::fabs(m.inputs.min), std::fabs(m.inputs.max)})) << m.name;
        EXPECT_GE(m.mean.min, m.inputs.min) << m.name;
        EXPECT_LE(m.mean.max, m.inputs.max) << m.name;
    }
    // Over the whole cycle the tide averages out; the river's 0.05 m/s stays.
    for (const MeanField& m : fields) {
        if (m.name == "Water Elevation") {
            EXPECT_NEAR(m.mean.min, 0.0, 1e-12);
            EXPECT_NEAR(m.mean.max, 0.0, 1e-12);
            EXPECT_NEAR(m.inputs.max, 0.5, 1e-9);
        }
        if (m.name == "Depth-ave velocity") {
            EXPECT_NEAR(m.mean.min, 0.05, 1e-12);
            EXPECT_NEAR(m.mean.max, 0.05, 1e-12);
            EXPECT_GT(m.inputs.max, 0.5);
        }
    }
}

// Plan area of a surface.
double planArea(const std::vector<Facet>& facets)
{
    double area = 0.0;
    for (const Facet& f : facets)
        area += 0.5 * std::fabs((f[1][0] - f[0][0]) * (f[2][1] - f[0][1]) - (f[2][0] - f[0][0]) * (f[1][1] - f[0][1]));
    return area;
}

TEST_F(Example, ThinnedReliefKeepsItsBoundWithFewerFacets)
{
    const std::string out = runExample("tinthin");
    EXPECT_NE(out.find("14000 facets thinned to"), std::string::npos) << out;
    const std::vector<Facet> relief = readStl(KELPA_SOURCE_DIR "/examples/terrain/relief.stl");
    const std::vector<Facet> thinned = readStl(file("thinned.stl"));
    ASSERT_EQ(relief.size(), 14000u);
    EXPECT_LT(thinned.size(), relief.size() / 2);
    EXPECT_GT(thinned.size(), 0u);
    // Within the vertical bound of 0.25 m (single-precision corners), over
    // the same plan, and the output's corners are input points.
    EXPECT_LE(largestVerticalDistance(relief, thinned), 0.25 + 1e-4);
    EXPECT_NEAR(planArea(thinned), planArea(relief), 1e-3);
    EXPECT_EQ(largestVerticalDistance(thinned, relief), 0.0);

    // admesh reads the thinned STL with as many facets.
    std::string report;
    ASSERT_EQ(run("admesh " + shq(file("thinned.stl")), report), 0) << report;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report, m, std::regex("Number of facets\\s*:\\s*(\\d+)"))) << report;
    EXPECT_EQ(std::stoul(m[1]), thinned.size());
}

} // namespace
