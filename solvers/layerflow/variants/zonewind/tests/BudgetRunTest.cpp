// The water and the energy of layerflow_zonewind's runs: closed basins at
// rest with a tilted level in one to five layers keep their volume to
// round-off and lose energy (BasinBudget.h).
#include "layerflow/testsupport/BasinBudget.h"

#include <gtest/gtest.h>

namespace {

class ZonewindBudgets : public lftest::CaseTest {};

TEST_F(ZonewindBudgets, ClosedBasinsKeepTheirWaterAndLoseEnergy)
{
    lftest::expectBasinTable(dir_, "layerflow_zonewind", 2000);
}

} // namespace
