// The step limits the programs report: the Courant line of the start-up
// (and its warning above the limit) in all three programs, on the console
// after the start-up lines and in the print file, and the line after the
// divergence record with the setting to change.
#include "layerflow/driver/StepLimits.h"

#include "layerflow/testsupport/FlowCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lftest;
using namespace layerflow;

// GRAVITY as the programs hold it (9.8 in single precision).
const double kGravity = static_cast<double>(9.8f);

std::string fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The start-up lines the programs print before the Courant line, for the
// calculation file `file`.
std::string startLines(const std::string& file)
{
    std::string field = file;
    field.resize(std::max<std::size_t>(field.size(), 256), ' ');
    return lines({" " + field, "", "", "", "      JOB START TIME IS        : HH:MM:SS"});
}

// The Courant lines for a peak `c` at `node` with the step `dt`.
std::vector<std::string> courantText(double c, int node, double dt)
{
    char nodeField[16];
    std::snprintf(nodeField, sizeof nodeField, "%8d", node);
    const double largest = dt * kCourantLimit / c;
    std::vector<std::string> text = {" Courant number sqrt(g h) DT / (smallest triangle height): largest " +
                                     fixed(c, 3) + " at node" + nodeField + " (DT = " + fixed(dt, 3) +
                                     " s); time steps up to " + fixed(largest, 3) + " s keep it at or below " +
                                     fixed(kCourantLimit, 2) + "."};
    if (c > kCourantLimit) {
        text.push_back(" WARNING: the Courant number " + fixed(c, 3) + " is above " + fixed(kCourantLimit, 2) +
                       ", where runs stop with \"DO NOT CONVERGE\"; set DLETA_T to " + fixed(largest, 3) +
                       " s or less.");
    }
    return text;
}

struct StartCase {
    const char* name;
    double dx, dy;  // node spacing of a 6 x 4 grid
    double deepest; // depth at its east end (the depth falls by 1 m to the west end)
    int layers;     // layers of 1 m, the last one to the bed
    double dt;
    bool warned;
    bool printFile;
};

using StepLimits = CaseTest;

// The step that puts the Courant number of square cells of 20 m, 4 m deep,
// at `share` of the limit.
double squareStep(double share) { return share * kCourantLimit * 20.0 / std::sqrt(2.0) / std::sqrt(kGravity * 4.0); }

// Right triangles of sides dx, dy: the height over the hypotenuse is the
// smallest. The deepest nodes are the east column; node 6 is its first.
TEST_F(StepLimits, StartUpReportsTheCourantNumberAndWarnsAboveTheLimit)
{
    const StartCase cases[] = {
        {"square cells, well below", 20.0, 20.0, 4.0, 1, 1.0, false, false},
        {"square cells, just below", 20.0, 20.0, 4.0, 1, squareStep(0.995), false, true},
        {"square cells, just above", 20.0, 20.0, 4.0, 1, squareStep(1.005), true, true},
        {"long cells, two layers", 50.0, 10.0, 9.0, 2, 4.0, true, false},
        {"long cells, one layer, short step", 50.0, 10.0, 9.0, 1, 1.0, false, false},
    };
    for (const StartCase& s : cases) {
        const double height = s.dx * s.dy / std::hypot(s.dx, s.dy);
        const double c = std::sqrt(kGravity * s.deepest) * s.dt / height;
        ASSERT_EQ(c > kCourantLimit, s.warned) << s.name;
        FlowCase fc;
        fc.mesh = gridMesh(6, 4, s.dx, s.dy);
        const double length = 5.0 * s.dx;
        for (int n = 0; n < fc.mesh.nnode(); ++n) {
            const double depth = s.deepest - 1.0 + fc.mesh.x[n] / length;
            fc.bed.push_back(-depth);
            fc.depth.push_back(depth);
        }
        fc.layerDepths.assign(static_cast<std::size_t>(s.layers - 1), 1.0);
        fc.dt = s.dt;
        fc.end = s.dt; // one step: the start-up's lines, no progress line
        const std::string print = (dir_ / "case.prt").string();
        fc.extra = [&](CalcFile& f) {
            if (!s.printFile) return;
            integer(f, "ICON_01", 0);
            f.writeString(Scope::top(), "PRINT_FILE", print);
            real(f, "PS_TIME", 0.0);
            real(f, "PDL_TIME", 1000.0);
        };
        const std::string expected = lines(courantText(c, 6, s.dt));
        for (const std::string& program : {kLayerflow, kZonewind, kEddy4}) {
            SCOPED_TRACE(std::string(s.name) + ", " + program);
            const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, fc); });
            const RunResult r = run(program, {file}, dir_.string());
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.output, startLines(file) + expected + runEndLines());
            if (!s.printFile) continue;
            std::ifstream in(print);
            std::stringstream read;
            read << in.rdbuf();
            const std::string text = std::regex_replace(read.str(), std::regex("\\d\\d:\\d\\d:\\d\\d"), "HH:MM:SS");
            // After the echo of the conditions, before the end record.
            const std::string tail = expected + runEndLines();
            ASSERT_GT(text.size(), tail.size());
            EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        }
    }
}

// The setting the stop names: the time step while the Courant number is
// above its limit, else the layers or the diffusivity while the vertical
// diffusion number is above its own, else the time step all the same.
TEST(StepLimitAdvice, TheDivergenceLineNamesTheSettingByItsNumbers)
{
    const struct {
        double courant, diffusion, dt;
        const char* setting;
    } cases[] = {
        {2.0 * kCourantLimit, 0.1, 10.0, "shorten the time step DLETA_T to 5.000 s or less."},
        {2.0 * kCourantLimit, 6.2, 10.0, "shorten the time step DLETA_T to 5.000 s or less."},
        {1.0, 6.2, 2.0, "thicken the layers (LAY_DEP) or lower the vertical diffusivity (DEN_RAT_V, DIFF_RAT_V)."},
        {1.0, 2.0, 3.0, "both are within their limits: shorten the time step DLETA_T (now 3.000 s)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(divergenceAdvice(20, 2, c.courant, c.diffusion, c.dt),
                  "     NODE      20  LAYER   2: Courant number " + fixed(c.courant, 2) + " (limit " +
                      fixed(kCourantLimit, 2) + "), vertical diffusion number " + fixed(c.diffusion, 2) +
                      " (limit 2.00); " + c.setting);
    }
}

} // namespace
