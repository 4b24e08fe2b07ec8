#pragma once

// The run as lists of named stages: the start-up of the mesh, the start-up
// of the model state, the time step and the wet/dry and re-layering pass.
// The base lists are layerflow's; a program edits them through
// Variant::stages (replace, insert, remove, move, each by name) and the
// driver runs the lists in their order.

#include <functional>
#include <string>
#include <vector>

namespace layerflow {

struct Run;
struct Variant;

// One named stage: `run` runs when `when` holds (always when it is empty).
struct RunStage {
    std::string name;
    std::function<void(Run&)> run;
    std::function<bool(const Run&)> when = {};
};

using StageList = std::vector<RunStage>;

struct RunStages {
    StageList mesh;  // start-up up to the plot file and the mesh files
    StageList state; // start-up of the model state up to the loop set-up
    StageList step;  // one time step
    StageList pass;  // the wet/dry and re-layering pass
};

// layerflow's lists.
RunStages baseStages();

// The conditions that stages of the lists share (RunStage::when).
bool densityOn(const Run& r);      // the density model
bool qualityOn(const Run& r);      // one of the three water-quality models
bool sedimentOn(const Run& r);     // the sediment model
bool layered(const Run& r);        // two or more layers
bool relayered(const Run& r);      // two or more layers whose interfaces move ("LAY_FRX" 1 or 2)
bool sectionLayers(const Run& r);  // two or more layers set by the level groups ("LAY_FRX" = 1)
bool surfaceLayers(const Run& r);  // two or more layers that follow the surface ("LAY_FRX" = 2)
bool startsFresh(const Run& r);    // no restart input, or START_TIME = 0
bool pressureOption(const Run& r); // the pressure correction ("PRSS_FRX" = 1)
bool inflowValues(const Run& r);   // discharge groups and a scalar model that takes their values

// The lists of the run's program: the base lists with the edits of
// Variant::stages.
RunStages programStages(const Variant& variant);

// Edits by name. A name that is not in the list is a fault of the program
// that asks for it (std::logic_error).
// The stage `name` of the list.
RunStage& findStage(StageList& list, const std::string& name);
// replaceStage with a routine keeps the stage's name and condition.
void replaceStage(StageList& list, const std::string& name, std::function<void(Run&)> run);
void replaceStage(StageList& list, const std::string& name, RunStage stage);
void insertBefore(StageList& list, const std::string& name, RunStage stage);
void insertAfter(StageList& list, const std::string& name, RunStage stage);
void removeStage(StageList& list, const std::string& name);
// Moves the stage `name` to just before the stage `before`.
void moveBefore(StageList& list, const std::string& name, const std::string& before);
// The names of a list in their order.
std::vector<std::string> stageNames(const StageList& list);

} // namespace layerflow
