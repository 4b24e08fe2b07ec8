#pragma once

// A run split by a restart file, and a run with every optional output, set
// against the same run in one piece with the least output: the cases the
// three programs share (a tidal beach that wets and dries, in one and two
// layers, with layer levels from reference sections, the density model with
// its heat budget, a water-quality model) and the test that runs them.
#include "layerflow/testsupport/ModelCase.h"
#include "layerflow/testsupport/RunFilesCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace lftest {

// A channel of 1000 m by 100 m (41 x 5 nodes 25 m apart) whose bed rises
// from -5 m at its mouth (x = 0) to +1 m at its head, wet up to the level
// 0; a tide of 0.4 m and 600 s at the mouth wets and dries the upper beach.
// One-second steps; `layers` layers, the first 2 m thick, with interfaces
// that follow the surface (LAY_FRX = 2) when there are two or more.
inline FlowCase tidalBeach(int layers)
{
    FlowCase c;
    const int nx = 41, ny = 5;
    c.mesh = gridMesh(nx, ny, 25.0, 25.0);
    for (int n = 0; n < c.mesh.nnode(); ++n) {
        c.bed.push_back(-5.0 + 0.006 * c.mesh.x[std::size_t(n)]);
        c.depth.push_back(std::max(0.0, -c.bed.back()));
    }
    c.layerDepths.assign(static_cast<std::size_t>(layers - 1), 2.0);
    c.layFrx = layers >= 2 ? 2 : 0;
    c.dt = 1.0;
    std::vector<int> mouth;
    for (int j = 0; j < ny; ++j) mouth.push_back(j * nx + 1);
    c.extra = [mouth](CalcFile& f) {
        const Scope group = Scope::bc("IPON_PARM", 1);
        f.writeBcNodes("IPON_PARM", 1, mouth);
        f.writeInteger(group, "IPON_IN", 1);
        writeOneTide(f, group, 600.0 / 3600.0, 0.4);
    };
    return c;
}

// The layer levels of the tidal beach from two reference sections
// (LAY_FRX = 1): one area, the mouth's column of nodes (its interface
// below the mean level of the column) and the head's (an interface level
// of 0), their end nodes the banks.
inline Build referenceSections(const Mesh& mesh)
{
    return [n = mesh.nnode()](CalcFile& f) {
        const int nx = 41;
        integer(f, "LAY_FRX", 1);
        for (const std::string type : {"LAY_LEVEL", "LAY_LEVEL_L", "LAY_LEVEL_R"}) {
            const std::string suffix = type == "LAY_LEVEL" ? "" : type.substr(9);
            f.writeInteger(Scope::complex(type, 1), "LAY_DM_PAR", 0);
            for (int section = 1; section <= 2; ++section) {
                const Scope g = Scope::complex(type, section + 1);
                f.writeReal(g, "LAY_GROUP_NO" + suffix, 1.0);
                f.writeReal(g, "LAY_DM_NO" + suffix, section);
                if (!suffix.empty()) continue;
                f.writeInteger(g, "LAY_DM_PAR", section - 1);
                if (section == 2) f.writeReal(g, "LAY_DM_LV", 0.0);
            }
        }
        f.writeGridAttribute("LAY_AREA", Location::Node, std::vector<double>(std::size_t(n), 1.0));
        std::vector<int> level(std::size_t(n), 0), left(std::size_t(n), 0), right(std::size_t(n), 0);
        for (int j = 0; j * nx < n; ++j) {
            level[std::size_t(j * nx)] = 2;
            level[std::size_t(j * nx + nx - 1)] = 3;
        }
        left[0] = 2;
        left[std::size_t(nx - 1)] = 3;
        right[std::size_t(n - nx)] = 2;
        right[std::size_t(n - 1)] = 3;
        f.writeGridAttribute("LAY_LEVEL", Location::Node, level);
        f.writeGridAttribute("LAY_LEVEL_L", Location::Node, left);
        f.writeGridAttribute("LAY_LEVEL_R", Location::Node, right);
    };
}

// The density model on the tidal beach of `layers` layers: 15 degrees and
// chlorinity 10 in the water and at the mouth, the heat budget of sunshine
// (864 in the units of "QQS_SURF") and air at 25 degrees warming it, most
// where it is shallow.
inline Build densityWithHeatBudget(int layers = 1)
{
    return [layers](CalcFile& f) {
        const auto each = [layers](double v) { return std::vector<double>(static_cast<std::size_t>(layers), v); };
        std::vector<double> numbers;
        for (int k = 1; k <= layers; ++k) numbers.push_back(k);
        writeDensity(f, {each(15.0), each(10.0), 0.1, 0.01, 864.0, 50.0, 25.0, 70.0});
        const Scope mouth = Scope::bc("IPON_PARM", 1);
        f.writeInteger(mouth, "IBCON_06", 1);
        f.writeFunctional(mouth, "TMP_SAL_SET",
                          {{"LAY_NM41", numbers}, {"TMP_BND", each(15.0)}, {"SAL_BND", each(10.0)}});
    };
}

// The single-substance model on the two-layer tidal beach: COD 3 g/m3,
// decaying at 0.5 a day; the tide returns (kind 7, layerflow_zonewind)
// or dilutes (layerflow) the water that left at the rate 0.8.
inline Build codAtTheMouth()
{
    return [](CalcFile& f) {
        writeCod(f, 2, 3.0, 0.5);
        f.writeInteger(Scope::bc("IPON_PARM", 1), "IBCON_07", 7);
        f.writeReal(Scope::bc("IPON_PARM", 1), "IPON_RATE", 0.8);
    };
}

// A case of the table: its name and the run in one piece from 0 s, whose
// length and split (in steps, multiples of 100) the test sets.
struct SplitCase {
    std::string name;
    FlowCase flow;
};

// The cases that every program runs.
inline std::vector<SplitCase> sharedSplitCases()
{
    std::vector<SplitCase> cases = {{"TidalBeachTwoLayers", tidalBeach(2)}, {"OneLayerBeach", tidalBeach(1)}};
    SplitCase sections{"ReferenceSections", tidalBeach(2)};
    sections.flow = with(sections.flow, referenceSections(sections.flow.mesh));
    cases.push_back(sections);
    cases.push_back({"DensityWithHeatBudget", with(tidalBeach(1), densityWithHeatBudget())});
    cases.push_back({"DensityInTwoLayers", with(tidalBeach(2), densityWithHeatBudget(2))});
    cases.push_back({"WaterQuality", with(tidalBeach(2), codAtTheMouth())});
    return cases;
}

// The pressure option (layerflow and layerflow_eddy4, closed basins only):
// the seiche basin in two layers, whose pressure each step carries to the
// next.
inline SplitCase pressureSplitCase() { return {"PressureOptionSeiche", seicheBasin(2)}; }

inline std::string splitCaseName(const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; }
inline void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// Every optional output into files of the stem: results, print listings and
// plot records at every step, the mesh files beside the plot file, and the
// restart output.
inline Build everyOutput(const std::string& stem, double dt)
{
    return [stem, dt](CalcFile& f) {
        integer(f, "ICON_01", 0);
        f.writeString(Scope::top(), "PRINT_FILE", stem + ".prt");
        real(f, "PS_TIME", 0.0);
        real(f, "PDL_TIME", dt);
        integer(f, "ICON_05", 1);
        f.writeString(Scope::top(), "PLOT_FILE", stem + ".plt");
        real(f, "FS_TIME", 0.0);
        real(f, "DL_TIME", dt);
        integer(f, "ICON_04", 1);
        f.writeString(Scope::top(), "OR_FILE", stem + ".rst");
    };
}

// The runs of a case by one program (program_), `total` steps split after
// `split`: the run in one piece with results every 100 steps and no other
// output; the same with every optional output (everyOutput); and the two
// pieces joined by the restart file, each with every optional output.
class SplitRunTest : public RunFilesTest, public ::testing::WithParamInterface<SplitCase> {
protected:
    void expectExactRuns(const FlowCase& c, int split, int total)
    {
        const double dt = c.dt, t0 = split * dt;
        FlowCase least = c;
        least.end = total * dt;
        least.firstOutput = 100 * dt;
        least.outputInterval = 100 * dt;
        auto every = [&](const std::string& stem, const Build& more) {
            FlowCase r = with(with(c, everyOutput(stem, dt)), more);
            r.end = total * dt;
            r.firstOutput = 0.0;
            r.outputInterval = dt;
            return r;
        };
        const Build none = [](CalcFile&) {};
        FlowCase whole = every("whole", none), first = every("first", none);
        first.end = t0;
        FlowCase second = every("second", restartInput("first.rst"));
        second.start = t0;
        const Outputs fewest = allOutputs(runOk(least, "least.cgn"));
        runOk(whole, "whole.cgn");
        runOk(first, "first.cgn");
        runOk(second, "second.cgn");
        ASSERT_FALSE(HasFailure());

        // The outputs change nothing: at the times of the fewest outputs,
        // the run with every output is the same.
        ASSERT_EQ(fewest.size() % (total / 100), 0u);
        expectSameOutputs(allOutputs(path("whole.cgn"),
                                     [&](double t) {
                                         return fewest.count({t, kLevel}) == 1;
                                     }),
                          fewest);
        // The split changes nothing: every output after it, the plot
        // records and the last restart file are the same.
        const Outputs after = allOutputs(path("whole.cgn"), [&](double t) { return t > t0; });
        expectSameOutputs(allOutputs(path("second.cgn")), after);
        EXPECT_EQ(after.size(), fewest.size() / (total / 100) * std::size_t(total - split));
        const std::string plotWhole = readText(dir_ / "whole.plt"), plotSecond = readText(dir_ / "second.plt");
        const std::size_t header = lineStart(plotSecond, 2 + c.mesh.nnode() + int(c.mesh.triangles.size() / 3));
        ASSERT_LT(header, plotSecond.size());
        EXPECT_TRUE(plotWhole.size() > plotSecond.size() &&
                    plotWhole.compare(plotWhole.size() - (plotSecond.size() - header), std::string::npos, plotSecond,
                                      header) == 0)
            << "the plot records after the split differ";
        EXPECT_TRUE(readText(dir_ / "whole.rst") == readText(dir_ / "second.rst")) << "the last restart files differ";
        // The water moves over the beach.
        double fastest = 0.0;
        for (const auto& [key, values] : after)
            if (key.second == "Velocity(1st_lay) (m_s)_X")
                for (double u : values) fastest = std::max(fastest, std::fabs(u));
        EXPECT_GT(fastest, 0.01);
    }

    // The offset of line `n` (0-based) of a text.
    static std::size_t lineStart(const std::string& text, int n)
    {
        std::size_t at = 0;
        for (int k = 0; k < n && at != std::string::npos; ++k) {
            at = text.find('\n', at);
            if (at != std::string::npos) ++at;
        }
        return at == std::string::npos ? text.size() : at;
    }
};

} // namespace lftest
