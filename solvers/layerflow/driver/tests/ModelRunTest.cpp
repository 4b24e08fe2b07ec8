// Whole runs of layerflow with the density model, the surface heat budget
// and the water-quality models, their results read back with VTK's CGNS
// reader: basins that must stay at rest, the temperature under a constant
// heat budget against a forward-Euler integration of the surface flux, the
// decay and the load boundary of the single-substance model.
#include "layerflow/testsupport/ModelCase.h"

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/Fixtures.h"

#include <solver/RecordFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace lftest;

class ModelRuns : public CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        if (kVtkPython.empty()) GTEST_SKIP() << "no Python with VTK";
    }

    std::string runCase(const FlowCase& c, const std::string& name = "case.cgn")
    {
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); }, name);
        const RunResult r = run(kLayerflow, {file}, dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 4000);
        return file;
    }
};

TEST_F(ModelRuns, UniformDensityKeepsAnUnevenBasinAtRest)
{
    for (const int pressure : {0, 1}) {
        SCOPED_TRACE("PRSS_FRX " + std::to_string(pressure));
        const FlowCase c = uniformDensityBasin([pressure](CalcFile& f) { integer(f, "PRSS_FRX", pressure); });
        expectUniformDensityRun(c, runCase(c));
    }
}

TEST_F(ModelRuns, StratifiedBasinStaysAtRestWhileItsLayersMix)
{
    const double cl1 = 5.0, cl2 = 15.0;
    const FlowCase c = stratifiedBasin(cl1, cl2);
    expectStratifiedRest(c, runCase(c), cl1, cl2);
}

TEST_F(ModelRuns, SurfaceHeatWarmsTheWaterAsTheFluxIntegrates)
{
    FlowCase c = flatBasin();
    c.layerDepths = {};
    c.end = 1000.0;
    c.outputInterval = 250.0;
    const Density d{{15.0}, {0.0}, 0.1, 0.01, 864.0, 50.0, 20.0, 70.0};
    c.extra = [&](CalcFile& f) { writeDensity(f, d); };
    const Results r = readResults(runCase(c), 4, {"Temperature(1st_lay) (degree)", "Depth (m)"});
    ASSERT_EQ(r.times, (std::vector<double>{250, 500, 750, 1000}));
    double T = 15.0;
    int step = 0;
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        for (; step < static_cast<int>(r.times[t]); ++step) T += c.dt * surfaceFlux(T, d) / 4.0;
        for (std::size_t n = 0; n < c.bed.size(); ++n) {
            EXPECT_NEAR(r.at("Depth (m)", t)[n], 4.0, 1e-9);
            EXPECT_NEAR(r.at("Temperature(1st_lay) (degree)", t)[n] / T, 1.0, 1e-9) << r.times[t] << " " << n;
        }
    }
    EXPECT_GT(T, 15.01); // the budget heats the water
}

TEST_F(ModelRuns, CodDecaysAtItsRate)
{
    FlowCase c = flatBasin();
    c.end = 500.0;
    c.outputInterval = 250.0;
    const double c0 = 5.0, decay = 0.5;
    c.extra = [&](CalcFile& f) { writeCod(f, 2, c0, decay); };
    const Results r = readResults(runCase(c), 2, {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)"});
    ASSERT_EQ(r.times, (std::vector<double>{250, 500}));
    const double lambda = decay * single(1.0f / 86400.0f);
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        const double expected = c0 * std::pow(1.0 - lambda * c.dt, r.times[t] / c.dt);
        for (const char* name : {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)"})
            for (double v : r.at(name, t)) EXPECT_NEAR(v / expected, 1.0, 1e-12) << name << " " << r.times[t];
    }
}

TEST_F(ModelRuns, ACodLoadEntersWithTheDischargeThatCarriesIt)
{
    const double load = 3.0;
    const FlowCase c = codLoadBasin(load);
    expectCodLoadEntered(c, runCase(c), load);
}

// A lock exchange in the flat basin: warm water in the west half, cold in
// the east half (both layers), with decaying COD.
void writeLockExchange(CalcFile& f)
{
    writeWarmAndCold(f, hexagon(), 0.0, 25.0, 5.0);
    writeCod(f, 2, 5.0, 2.0);
}

TEST_F(ModelRuns, ARestartWithTheModelsContinuesTheRun)
{
    std::vector<std::string> names = kTwoLayerFlow;
    names.insert(names.end(), kDensityFields.begin(), kDensityFields.end());
    names.insert(names.end(), {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)"});
    FlowCase c = flatBasin();
    c.end = 200.0;
    c.firstOutput = 200.0;
    c.outputInterval = 100.0;
    c.extra = writeLockExchange;
    const Results whole = readResults(runCase(c, "whole.cgn"), 1, names);
    c.end = 100.0;
    c.firstOutput = 100.0;
    c.extra = [&](CalcFile& f) {
        writeLockExchange(f);
        integer(f, "ICON_04", 1);
        f.writeString(Scope::top(), "OR_FILE", path("half.rst"));
    };
    runCase(c, "first.cgn");
    c.start = 100.0;
    c.end = 200.0;
    c.firstOutput = 200.0;
    c.extra = [&](CalcFile& f) {
        writeLockExchange(f);
        integer(f, "ICON_03", 1);
        f.writeString(Scope::top(), "IR_FILE", path("half.rst"));
    };
    const Results split = readResults(runCase(c, "second.cgn"), 1, names);
    ASSERT_EQ(whole.times, (std::vector<double>{200}));
    ASSERT_EQ(split.times, whole.times);
    double moving = 0.0;
    for (double u : whole.at("Velocity(1st_lay) (m_s)_X", 0)) moving = std::max(moving, std::fabs(u));
    EXPECT_GT(moving, 1e-4); // the lock exchange sets the water moving
    for (const std::string& name : names) EXPECT_EQ(whole.at(name, 0), split.at(name, 0)) << name;
}

// The detailed model without rates keeps its groups and constituents, and
// its COD output multiplies the plankton by their ratios.
TEST_F(ModelRuns, DetailedModelWithoutRatesKeepsEveryConstituent)
{
    FlowCase c = flatBasin();
    c.end = 500.0; // 500 steps, 5 re-layering passes
    c.outputInterval = 500.0;
    c.firstOutput = 500.0;
    c.extra = [&](CalcFile& f) {
        writeDetailed(f);
        integer(f, "ICON_04", 1);
        f.writeString(Scope::top(), "OR_FILE", path("detailed.rst"));
    };
    const std::vector<std::string> cod = {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)"};
    const Results r = readResults(runCase(c), 1, cod);
    ASSERT_EQ(r.times, (std::vector<double>{500}));
    // COD from the initial fields: the plankton through their ratios (the
    // organic pools' ratios are 0 here).
    const double z = single(0.001f) * kZoo[0] * kZooCod + single(0.001f) * kZoo[1] * kZooCod;
    const double p = single(0.001f) * kPhyto[0] * kChlCod + single(0.001f) * kPhyto[1] * kChlCod;
    for (const std::string& name : cod)
        for (double v : r.at(name, 0)) EXPECT_NEAR(v, z + p, 1e-14 * (z + p)) << name;

    // The restart records of the last step: flags and fields before the
    // detailed model's records Q2 (groups), Q3 (groups), Q4 (constituents).
    solver::RecordFile file;
    file.open(path("detailed.rst"), solver::RecordFile::Mode::Read);
    for (int skip = 0; skip < 5; ++skip) file.skipRecord(); // F1, F2, F3, D1, D2
    std::int32_t flag = 0;
    file.read(flag);
    EXPECT_EQ(flag, 3);
    const std::size_t nodes = c.mesh.x.size();
    auto record = [&] {
        std::vector<double> v(static_cast<std::size_t>(file.nextRecordLength()) / sizeof(double));
        file.readRecord({solver::RecordItem(v.data(), v.size() * sizeof(double))});
        return v;
    };
    for (const double* groups : {kPhyto, kZoo}) {
        const std::vector<double> v = record(); // node, group, layer
        ASSERT_EQ(v.size(), nodes * 4);
        for (std::size_t at = 0; at < v.size(); ++at) EXPECT_NEAR(v[at], groups[(at / nodes) % 2], 1e-13) << at;
    }
    const std::vector<double> v = record();
    ASSERT_EQ(v.size(), nodes * 2 * 8);
    for (std::size_t at = 0; at < v.size(); ++at) EXPECT_NEAR(v[at], kConstituents[at / (2 * nodes)], 1e-13) << at;
}

} // namespace
