// layerflow_zonewind on the cases every program shares and under its zoned
// wind: a run split by a restart file continues the run in one piece bit
// for bit, and every optional output leaves the run as it is.
#include "layerflow/testsupport/SplitRunCase.h"

namespace {

using namespace lftest;

using ZonewindSplitRuns = OnProgram<SplitRunTest, kZonewind>;

TEST_P(ZonewindSplitRuns, ContinueExactlyWhateverTheyWrite) { expectExactRuns(GetParam().flow, 200, 300); }

// The two-layer tidal beach with a wind of 8 m/s from 300 degrees over the
// triangles of its upper half (zone 2), calm over the rest (zone 1).
SplitCase zonedWind()
{
    FlowCase c = tidalBeach(2);
    std::vector<int> zones;
    for (std::size_t t = 0; t < c.mesh.triangles.size(); t += 3) {
        double x = 0.0;
        for (std::size_t j = 0; j < 3; ++j) x += c.mesh.x[std::size_t(c.mesh.triangles[t + j] - 1)] / 3.0;
        zones.push_back(x > 500.0 ? 2 : 1);
    }
    return {"ZonedWind", with(c, [zones](CalcFile& f) {
                integer(f, "ICON_14", 2);
                f.writeInteger(Scope::complex("SURF_STRESS", 1), "SURF_CO_PARA", 0);
                f.writeInteger(Scope::complex("SURF_STRESS", 2), "SURF_CO_PARA", 1);
                f.writeReal(Scope::complex("SURF_STRESS", 2), "WIND_MAG_FRX", 8.0);
                f.writeReal(Scope::complex("SURF_STRESS", 2), "WIND_DIR_FRX", 300.0);
                f.writeGridAttribute("SURF_STRESS", Location::Cell, zones);
            })};
}

std::vector<SplitCase> zonewindSplitCases()
{
    std::vector<SplitCase> cases = sharedSplitCases();
    cases.push_back(zonedWind());
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ZonewindSplitRuns, ::testing::ValuesIn(zonewindSplitCases()), splitCaseName);

} // namespace
