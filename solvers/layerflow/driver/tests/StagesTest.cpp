// The stage lists: edits by name, conditions, the stage clock.
#include "layerflow/driver/Run.h"
#include "layerflow/driver/Stages.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/testsupport/StageNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace layerflow;
using Names = std::vector<std::string>;

// Checks stage lists, the ordered sequences of named steps a run executes, at three levels. Small
// lists of empty stages show how edits by name change the order and how a missing name is refused.
// The lists built for a default variant are compared with their full expected order, and the base
// lists are searched for repeated names. Last, a variant swaps in its own step list and timeStep
// runs it, with a trace string and a stage clock recording what ran.
StageList letters()
{
    StageList list;
    for (const char* n : {"a", "b", "c", "d"}) list.push_back({n, [](layerflow::Run&) {}});
    return list;
}

// Each edit works on the result of the one before, so the order of the calls matters to both
// expected lists.
TEST(StageList, EditsByName)
{
    StageList list = letters();
    insertBefore(list, "a", {"x", [](layerflow::Run&) {}});
    insertAfter(list, "d", {"y", [](layerflow::Run&) {}});
    insertAfter(list, "b", {"z", [](layerflow::Run&) {}});
    EXPECT_EQ(stageNames(list), (Names{"x", "a", "b", "z", "c", "d", "y"}));
    removeStage(list, "x");
    // From a, b, z, c, d, y this gives a, d, b, z, c, y; the next move takes "a" from the front to
    // just before "y", so moves work in both directions.
    moveBefore(list, "d", "b");
    moveBefore(list, "a", "y");
    EXPECT_EQ(stageNames(list), (Names{"d", "b", "z", "c", "a", "y"}));
    // The replacement is a whole stage, so the name changes too: "w" takes the position of "c",
    // and "c" can no longer be found.
    replaceStage(list, "c", {"w", [](layerflow::Run&) {}});
    EXPECT_EQ(stageNames(list), (Names{"d", "b", "z", "w", "a", "y"}));
}

TEST(StageList, AMissingNameIsAFaultOfTheEdit)
{
    StageList list = letters();
    EXPECT_THROW(removeStage(list, "e"), std::logic_error);
    EXPECT_THROW(insertAfter(list, "e", {"x", [](layerflow::Run&) {}}), std::logic_error);
    // Here the stage to move exists and only its target is missing. The target has to be found
    // before "a" is taken out, or the throw would leave the list without it.
    EXPECT_THROW(moveBefore(list, "a", "e"), std::logic_error);
    EXPECT_EQ(stageNames(list), (Names{"a", "b", "c", "d"}));
}

// layerflow's four lists in their order.
TEST(StageList, LayerflowRunsItsListsInThisOrder)
{
    // A default Variant makes no edits of its own, so these are the lists of plain layerflow.
    const RunStages s = programStages(Variant{});
    EXPECT_EQ(lftest::listed(s.mesh), "depth thresholds, output counters, initial scalars, boundary groups, "
                                      "mesh checks, element geometry, sediment classes, topology, "
                                      "boundary normals, initial layers, plot files");
    EXPECT_EQ(lftest::listed(s.state),
              "step intervals, critical shear, echo, restart input, water level, "
              "layer set-up, layer remap, interface levels, model flags, density field, "
              "vegetation, wind, start time, boundary series, level boundaries, "
              "dilution factors, density boundaries, quality boundaries, "
              "suspended boundaries, inflow points, layer lists, edge directions, "
              "flow boundaries, surface thickness, quality inflow points, node speeds, "
              "manning factors, gravity density, start-up coefficients, layer flux, "
              "sediment start-up, run state, step limits, loop set-up, removal of earlier results");
    EXPECT_EQ(lftest::listed(s.step), "stop request, clock, counters, cleared terms, density rates, friction, "
                                      "surface density weights, surface level weights, wind, heat budget, "
                                      "surface heat, node volumes, eddy viscosity, velocity update, "
                                      "flow boundaries, layer flux, continuity, water level, level boundaries, "
                                      "inflow values, thickness hand-off, pressure correction, "
                                      "corrected layer flux, richardson, "
                                      "scalar matrices, density, single substance, simple ecosystem, "
                                      "detailed ecosystem, progress, sediment, level refresh, re-layering, "
                                      "node speeds, results, print, plot record, restart output, divergence");
    EXPECT_EQ(lftest::listed(s.pass), "wet/dry, layer targets, surface targets, flow remap, interface levels, "
                                      "level refresh, layer thickness, lower walls, layer flux, layer lists, walls, "
                                      "reference slopes, roughness, wind forces, lumped weights, lumped areas, "
                                      "inactive velocities, density, dry quality, water level, counter");
}

// Edits find their stage by name, so a repeated name would leave it unclear which one is meant.
TEST(StageList, TheBaseListsHaveUniqueNames)
{
    const RunStages s = baseStages();
    for (const StageList* list : {&s.mesh, &s.state, &s.step, &s.pass}) {
        Names names = stageNames(*list);
        std::sort(names.begin(), names.end());
        // Sorting puts equal names next to each other, so finding no equal neighbours proves that
        // all differ.
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    }
}

// A step of a program whose step list the record replaces: the stages run
// in the list's order where their condition holds, a replaced stage keeps
// its condition, and the clock counts the calls of each stage by name.
TEST(StageList, TheStepRunsTheProgramsListWithTheClock)
{
    Grid grid;
    Dimensions d;
    ModelArrays m;
    GlobalConditions gc;
    Constants c;
    std::string trace;
    Variant v;
    // The edits capture the trace by reference, so it must outlive every step run below.
    v.stages = [&trace](RunStages& s) {
        s.step.clear();
        s.step.push_back({"one", [&trace](layerflow::Run&) { trace += "1"; }});
        s.step.push_back({"odd", [&trace](layerflow::Run&) { trace += "o"; },
                          [](const layerflow::Run& r) { return r.state.step % 2 == 1; }});
        s.step.push_back({"two", [&trace](layerflow::Run&) { trace += "2"; }});
        // Only the action is passed here, so the name and the odd-step condition stay; the capital
        // O in the trace shows that the new action ran.
        replaceStage(s.step, "odd", [&trace](layerflow::Run&) { trace += "O"; });
        moveBefore(s.step, "two", "one");
    };
    layerflow::Run r{grid, d, m, gc, c, v, 0, 0, RunState{}, nullptr, nullptr};
    StageClock clock;
    r.clock = &clock;
    // The loop itself advances the step number, which the condition of "odd" reads.
    for (r.state.step = 1; r.state.step <= 3; ++r.state.step) timeStep(r);
    // Steps 1 and 3 give "21O" and step 2 gives "21", because "two" was moved ahead of "one".
    EXPECT_EQ(trace, "21O2121O");
    // Eight calls make three entries, one per stage name.
    ASSERT_EQ(clock.stages.size(), 3u);
    EXPECT_EQ(clock.calls("two"), 3);
    // A step skipped by the condition is not counted as a call.
    EXPECT_EQ(clock.calls("odd"), 2);
    EXPECT_EQ(clock.calls("none"), 0);
    EXPECT_GE(clock.total(), clock.seconds("one"));
}

} // namespace
