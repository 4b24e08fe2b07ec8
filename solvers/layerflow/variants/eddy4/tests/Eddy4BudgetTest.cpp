// The water and the energy of layerflow_eddy4's runs: closed basins at
// rest with a tilted level in one to five layers keep their volume to
// round-off and lose energy (BasinBudget.h).
#include "layerflow/testsupport/BasinBudget.h"

#include <gtest/gtest.h>

namespace {

class Eddy4Budgets : public lftest::CaseTest {};

TEST_F(Eddy4Budgets, ClosedBasinsKeepTheirWaterAndLoseEnergy)
{
    lftest::expectBasinTable(dir_, "layerflow_eddy4", 2000);
}

} // namespace
