// layerflow on the cases every program shares and with the pressure option:
// a run split by a restart file continues the run in one piece bit for
// bit, and every optional output leaves the run as it is.
#include "layerflow/testsupport/SplitRunCase.h"

namespace {

using namespace lftest;

class LayerflowSplitRuns : public SplitRunTest {};

TEST_P(LayerflowSplitRuns, ContinueExactlyWhateverTheyWrite) { expectExactRuns(GetParam().flow, 200, 300); }

std::vector<SplitCase> layerflowSplitCases()
{
    std::vector<SplitCase> cases = sharedSplitCases();
    cases.push_back(pressureSplitCase());
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerflowSplitRuns, ::testing::ValuesIn(layerflowSplitCases()), splitCaseName);

} // namespace
