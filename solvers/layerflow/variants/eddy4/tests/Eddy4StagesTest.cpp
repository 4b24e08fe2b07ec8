// layerflow_eddy4's four stage lists: the base lists with two more
// start-up stages (its own stages replace the base's under their names).
#include "layerflow/driver/Stages.h"
#include "layerflow/eddy4/RunSolver.h"
#include "layerflow/testsupport/StageNames.h"

#include <gtest/gtest.h>

namespace {

using namespace layerflow;

// Compares stage names and their order only, and no stage runs. The mesh, step and pass lists are
// checked against the base lists, so a change to those in the base moves both sides together.
TEST(Eddy4Stages, TheProgramRunsItsListsInThisOrder)
{
    // Declared ahead of the lists because the variant is built on this record.
    eddy4::Eddy4Arrays e;
    const RunStages s = programStages(eddy4::variant(e)), base = baseStages();
    EXPECT_EQ(lftest::listed(s.mesh), lftest::listed(base.mesh));
    // Spelled out in full since this list differs from the base. Adding, renaming or moving a
    // start-up stage, even in the base, means editing this text.
    EXPECT_EQ(lftest::listed(s.state), "step intervals, critical shear, echo, restart input, water level, "
                                       "layer set-up, layer remap, interface levels, model flags, density field, "
                                       "quality sums, vegetation, wind, start time, boundary series, "
                                       "level boundaries, dilution factors, density boundaries, "
                                       "quality boundaries, suspended boundaries, inflow points, layer lists, "
                                       "edge directions, flow boundaries, surface thickness, "
                                       "quality inflow points, node speeds, manning factors, gravity density, "
                                       "pressure steps, start-up coefficients, layer flux, sediment start-up, "
                                       "run state, step limits, loop set-up, removal of earlier results");
    // A replacement under the base's name compares equal here, so a match does not show that the
    // same code runs.
    EXPECT_EQ(lftest::listed(s.step), lftest::listed(base.step));
    EXPECT_EQ(lftest::listed(s.pass), lftest::listed(base.pass));
}

} // namespace
