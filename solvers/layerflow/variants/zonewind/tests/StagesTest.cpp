// layerflow_zonewind's four stage lists: the base lists with its edits.
#include "layerflow/driver/Stages.h"
#include "layerflow/testsupport/StageNames.h"
#include "layerflow/zonewind/RunSolver.h"

#include <gtest/gtest.h>

namespace {

using namespace layerflow;

// The expected lists are written out as literal text, so adding, dropping, renaming or moving a
// stage fails the test until the text here is changed with it. The order within a list counts as
// much as its members.
TEST(ZonewindStages, TheProgramRunsItsListsInThisOrder)
{
    // Declared before the lists because the variant is built on these arrays, and they have to
    // outlive it.
    zonewind::ZonewindArrays z;
    const RunStages s = programStages(zonewind::variant(z));
    // The mesh list is compared with the base list itself, not with literal text, so a change to
    // the base mesh stages passes here as long as the variant follows it.
    EXPECT_EQ(lftest::listed(s.mesh), lftest::listed(baseStages().mesh));
    // Adjacent literals join into one string, so each piece that is continued ends in a comma and
    // a space; losing either breaks the match.
    EXPECT_EQ(lftest::listed(s.state), "step intervals, critical shear, echo, restart input, water level, "
                                       "layer set-up, interface levels, model flags, density field, quality output, "
                                       "vegetation, node wind speeds, start time, boundary series, "
                                       "level boundaries, density boundaries, quality boundaries, "
                                       "suspended boundaries, inflow points, layer lists, edge directions, "
                                       "flow boundaries, working copies, quality inflow points, node speeds, "
                                       "manning factors, start-up coefficients, layer flux, sediment start-up, "
                                       "run state, step limits, loop set-up, removal of earlier results");
    // Some names, such as velocity copies and layer flux, occur in more than one list, so an edit
    // to a shared stage name may touch several of these strings.
    EXPECT_EQ(lftest::listed(s.step), "stop request, counters, half-step clock, cleared terms, thickness copy, "
                                      "density rates, friction, surface heat, node volumes, eddy viscosity, "
                                      "velocity update, flow boundaries, velocity copies, layer flux, continuity, "
                                      "water level, inflow values, richardson, scalar matrices, density, "
                                      "single substance, "
                                      "simple ecosystem, detailed ecosystem, second half-step clock, "
                                      "level boundaries, thickness hand-off, progress, sediment, re-layering, "
                                      "node speeds, surface level, results, print, plot record, restart output, "
                                      "divergence");
    // The surface level is listed before the layer and surface targets, and the counter closes the
    // pass.
    EXPECT_EQ(lftest::listed(s.pass), "wet/dry, early roughness, surface level, layer targets, surface targets, "
                                      "interface levels, layer thickness, lower walls, velocity copies, layer flux, "
                                      "layer lists, walls, roughness, lumped weights, lumped areas, "
                                      "inactive velocities, final velocity copies, density, dry quality, counter");
}

} // namespace
