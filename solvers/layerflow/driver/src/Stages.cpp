/*
 * Builds the four stage lists of a run and gives a variant the tools to edit them by stage name.
 * programStages starts from the base lists and hands them to the variant's hook, if it has one.
 * The edits share one lookup, which throws on an unknown name, so a misspelt stage cannot pass
 * unnoticed. The predicates at the top serve as conditions of stages.
 */
#include "layerflow/driver/Stages.h"

#include "StageLists.h"

#include "layerflow/driver/Run.h"
#include "layerflow/driver/Variant.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace layerflow {

bool densityOn(const Run& r) { return r.gc.densityModel(); }
bool qualityOn(const Run& r) { return r.gc.waterQualityModel(); }
bool sedimentOn(const Run& r) { return r.gc.sedimentModel(); }
bool layered(const Run& r) { return r.d.NLAYER >= 2; }
bool relayered(const Run& r) { return r.d.NLAYER >= 2 && r.gc.movingInterfaces(); }
bool sectionLayers(const Run& r) { return r.d.NLAYER >= 2 && r.gc.sectionInterfaces(); }
bool surfaceLayers(const Run& r) { return r.d.NLAYER >= 2 && r.gc.nodeInterfaces(); }
// The flag is set by the "restart input" stage, so a stage with this condition has to come later
// in the list.
bool startsFresh(const Run& r) { return r.state.freshStart; }
bool pressureOption(const Run& r) { return r.gc.poissonPressure(); }
bool inflowValues(const Run& r) { return r.gc.NDISCH_BC > 0 && (densityOn(r) || qualityOn(r)); }

namespace {

StageList::iterator find(StageList& list, const std::string& name)
{
    const auto at = std::find_if(list.begin(), list.end(), [&](const RunStage& s) { return s.name == name; });
    if (at == list.end()) throw std::logic_error("no stage \"" + name + "\" in the list");
    return at;
}

} // namespace

RunStages baseStages() { return {baseMeshStages(), baseStateStages(), baseStepStages(), basePassStages()}; }

RunStages programStages(const Variant& variant)
{
    RunStages stages = baseStages();
    if (variant.stages) variant.stages(stages);
    return stages;
}

// The reference points into the list; inserting or removing stages can invalidate it.
RunStage& findStage(StageList& list, const std::string& name) { return *find(list, name); }

// Swaps the routine only; the stage keeps its name and its condition, unlike the overload below,
// which replaces the whole stage.
void replaceStage(StageList& list, const std::string& name, std::function<void(Run&)> run)
{
    find(list, name)->run = std::move(run);
}

void replaceStage(StageList& list, const std::string& name, RunStage stage) { *find(list, name) = std::move(stage); }

void insertBefore(StageList& list, const std::string& name, RunStage stage)
{
    list.insert(find(list, name), std::move(stage));
}

// Two insertions after the same stage end up in reverse order: A, then B, after X gives X, B, A.
void insertAfter(StageList& list, const std::string& name, RunStage stage)
{
    list.insert(find(list, name) + 1, std::move(stage));
}

void removeStage(StageList& list, const std::string& name) { list.erase(find(list, name)); }

void moveBefore(StageList& list, const std::string& name, const std::string& before)
{
    const auto at = find(list, name);
    find(list, before); // both stages are there before the list changes
    RunStage stage = std::move(*at);
    list.erase(at);
    // Looked up again because the erase shifts positions: moving c before a in a, b, c first
    // leaves a, b, then gives c, a, b.
    list.insert(find(list, before), std::move(stage));
}

std::vector<std::string> stageNames(const StageList& list)
{
    std::vector<std::string> names;
    for (const RunStage& s : list) names.push_back(s.name);
    return names;
}

} // namespace layerflow
