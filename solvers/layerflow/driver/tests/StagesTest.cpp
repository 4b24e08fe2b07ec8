// The stage lists: edits by name, conditions, the stage clock.
#include "layerflow/driver/Run.h"
#include "layerflow/driver/Stages.h"
#include "layerflow/driver/TimeLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace layerflow;
using Names = std::vector<std::string>;

StageList letters()
{
    StageList list;
    for (const char* n : {"a", "b", "c", "d"}) list.push_back({n, [](layerflow::Run&) {}});
    return list;
}

TEST(StageList, EditsByName)
{
    StageList list = letters();
    insertBefore(list, "a", {"x", [](layerflow::Run&) {}});
    insertAfter(list, "d", {"y", [](layerflow::Run&) {}});
    insertAfter(list, "b", {"z", [](layerflow::Run&) {}});
    EXPECT_EQ(stageNames(list), (Names{"x", "a", "b", "z", "c", "d", "y"}));
    removeStage(list, "x");
    moveBefore(list, "d", "b");
    moveBefore(list, "a", "y");
    EXPECT_EQ(stageNames(list), (Names{"d", "b", "z", "c", "a", "y"}));
    replaceStage(list, "c", {"w", [](layerflow::Run&) {}});
    EXPECT_EQ(stageNames(list), (Names{"d", "b", "z", "w", "a", "y"}));
}

TEST(StageList, AMissingNameIsAFaultOfTheEdit)
{
    StageList list = letters();
    EXPECT_THROW(removeStage(list, "e"), std::logic_error);
    EXPECT_THROW(insertAfter(list, "e", {"x", [](layerflow::Run&) {}}), std::logic_error);
    EXPECT_THROW(moveBefore(list, "a", "e"), std::logic_error);
    EXPECT_EQ(stageNames(list), (Names{"a", "b", "c", "d"}));
}

TEST(StageList, TheBaseListsHaveUniqueNames)
{
    const RunStages s = baseStages();
    for (const StageList* list : {&s.mesh, &s.state, &s.step, &s.pass}) {
        Names names = stageNames(*list);
        std::sort(names.begin(), names.end());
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
    v.stages = [&trace](RunStages& s) {
        s.step.clear();
        s.step.push_back({"one", [&trace](layerflow::Run&) { trace += "1"; }});
        s.step.push_back({"odd", [&trace](layerflow::Run&) { trace += "o"; },
                          [](const layerflow::Run& r) { return r.state.step % 2 == 1; }});
        s.step.push_back({"two", [&trace](layerflow::Run&) { trace += "2"; }});
        replaceStage(s.step, "odd", [&trace](layerflow::Run&) { trace += "O"; });
        moveBefore(s.step, "two", "one");
    };
    layerflow::Run r{grid, d, m, gc, c, v, 0, 0, RunState{}, nullptr, nullptr};
    StageClock clock;
    r.clock = &clock;
    for (r.state.step = 1; r.state.step <= 3; ++r.state.step) timeStep(r);
    EXPECT_EQ(trace, "21O2121O");
    ASSERT_EQ(clock.stages.size(), 3u);
    EXPECT_EQ(clock.calls("two"), 3);
    EXPECT_EQ(clock.calls("odd"), 2);
    EXPECT_EQ(clock.calls("none"), 0);
    EXPECT_GE(clock.total(), clock.seconds("one"));
}

} // namespace
