#include "layerflow/driver/TimeLoop.h"

#include "layerflow/driver/Stages.h"
#include "layerflow/output/Steps.h"

#include <chrono>
#include <memory>

namespace layerflow {

namespace {

// The stage lists of the run, formed once.
const RunStages& runStages(Run& r)
{
    if (!r.stages) r.stages = std::make_shared<const RunStages>(programStages(r.variant));
    return *r.stages;
}

// Runs the stages of a list whose condition holds, each timed when a clock
// is given (the clock's entries follow the list).
void runList(Run& r, const StageList& list, StageClock* clock)
{
    if (clock && clock->stages.size() != list.size()) {
        clock->stages.clear();
        for (const RunStage& s : list) clock->stages.push_back({s.name, 0.0, 0});
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const RunStage& s = list[i];
        if (s.when && !s.when(r)) continue;
        if (!clock) {
            s.run(r);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        s.run(r);
        StageClock::Entry& e = clock->stages[i];
        e.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++e.calls;
    }
}

} // namespace

void startUpMesh(Run& r) { runList(r, runStages(r).mesh, nullptr); }

void startUpState(Run& r) { runList(r, runStages(r).state, nullptr); }

void timeStep(Run& r) { runList(r, runStages(r).step, r.clock); }

void runTimeLoop(Run& r)
{
    if (r.variant.afterStep) r.variant.afterStep(r);
    for (r.state.step = 1; r.state.step <= r.state.nstep; ++r.state.step) {
        timeStep(r);
        if (r.variant.afterStep) r.variant.afterStep(r);
    }
    // The state after the last step, also where it fell between two results.
    DERIVE_WQ_OUTPUT(r.d, r.m, r.gc, r.variant.planktonCod);
    requireFiniteState(r.d, r.m, r.gc);
}

void relayeringPass(Run& r) { runList(r, runStages(r).pass, nullptr); }

} // namespace layerflow
