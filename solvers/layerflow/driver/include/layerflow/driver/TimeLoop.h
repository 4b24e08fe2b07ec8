#pragma once

// The runner of a program after its condition readers: the start-up of the
// mesh geometry and of the model state, the time loop and the wet/dry and
// re-layering pass, each running its list of the program's stages
// (Stages.h) in order, a stage where its condition holds.

#include "layerflow/driver/Run.h"

namespace layerflow {

// The start-up after the condition readers: the list `mesh`, then the list
// `state`.
void startUpMesh(Run& r);
void startUpState(Run& r);

// One time step, number r.state.step (the list `step`, timed by r.clock when
// set).
void timeStep(Run& r);

// Steps 1..r.state.nstep; the record's afterStep hook, when set, runs before
// the first and after every step.
void runTimeLoop(Run& r);

// The wet/dry and re-layering pass (the list `pass`).
void relayeringPass(Run& r);

} // namespace layerflow
