#pragma once

// The records of one run of layerflow: the driver's counters, the stage
// clock and the run record every stage works on.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/driver/Stages.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/mesh/Grid.h"
#include "layerflow/sediment/Stage.h"

#include <solver/TextFile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace layerflow {

// What the driver keeps for the run besides the model record and the
// global conditions.
struct RunState {
    std::int32_t step = 0;           // the step number n, 1..nstep
    std::int32_t nstep = 0;          // NSTEP as the loop set-up read it
    std::int32_t resultCount = 1;    // result steps done, plus one
    std::int32_t printCount = 1;     // print steps done, plus one
    std::int32_t nextPlotStep = 0;   // the next plot step
    std::int32_t reportCounter = 0;  // steps since the last progress line
    std::int32_t startupSurface = 0; // LAYER_NELEM(1) after the initial layer levels
    int cancelStatus = 0;            // the host's stop request (1 = stop)
    bool freshStart = true;          // no restart input, or START_TIME = 0
    // LAYER_THICK(:, 1) as the flow boundaries of the step found it: the
    // surface thickness continuity's weights of the step were formed from,
    // which the wall condition of the step weighs the bends with
    // (flowBoundaries).
    solver::FArray<double, 1> weightSurface;
};

// Wall time spent in each stage of the step list, by position in the list
// (the names are the stage names).
struct StageClock {
    struct Entry {
        std::string name;
        double seconds = 0.0;
        std::int64_t calls = 0;
    };
    std::vector<Entry> stages;
    // The seconds and calls of the stage `name` (0 when it is not in the list).
    double seconds(const std::string& name) const;
    std::int64_t calls(const std::string& name) const;
    // The seconds of every stage.
    double total() const;
};

// The restart file a continuation keeps open until the end of its start-up
// (RunFiles.h: restartRunState).
struct RestartHold;

// Everything one run works on. The references outlive the run.
struct Run {
    const Grid& grid;
    const Dimensions& d;
    ModelArrays& m;
    GlobalConditions& gc;
    Constants& c;
    const Variant& variant;
    int fid = 0;
    int ier = 0;
    RunState state;
    StageClock* clock = nullptr;                // timing of the step stages, when set
    std::unique_ptr<solver::TextFile> plotFile; // open from start-up to the end of the run
    SedimentWork sediment = {};                 // the sediment model's work (allocated when it is on)
    // The arrays a continuation whose restart file holds the run state puts
    // back at the end of the start-up, by name: the bytes of those that the
    // file does not give, empty for those read again from the file
    // (RunFiles.h: restartRunState).
    std::vector<std::pair<std::string, std::vector<char>>> carriedState = {};
    std::shared_ptr<RestartHold> restartHold = nullptr; // the file read again then
    // The stage lists of the program (Variant::stages on the base lists),
    // formed at the first stage run.
    std::shared_ptr<const RunStages> stages = nullptr;
};

} // namespace layerflow
