#pragma once

// The thread set-up of the layered programs when the user has set none of
// OMP_NUM_THREADS, OMP_WAIT_POLICY and GOMP_SPINCOUNT: a thread that reaches
// the end of a parallel region spins only briefly for the others, then
// sleeps. With the runtime's own default (a long spin) the step on every
// core ran up to three times slower than on one thread whenever the machine
// had other work; with the short spin it keeps nearly all of its speed-up on
// a quiet machine and stays faster than one thread on a loaded one
// (bench/solvers/layerflow/driver/README.md: "The default thread set-up").
// What the user sets stays in force.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace layerflow {

// The variables that decide the threads; a user who sets any of them keeps
// the runtime's behaviour for the rest.
extern const char* const kThreadVariables[3];

// The spins of a waiting thread before it sleeps (GOMP_SPINCOUNT).
extern const char* const kDefaultSpinCount;

using EnvironmentLookup = std::function<const char*(const char*)>;

// The variables and values the default set-up adds to an environment seen
// through `lookup` (getenv): none when the user has set any of
// kThreadVariables (even to an empty value).
std::vector<std::pair<std::string, std::string>> defaultThreadVariables(const EnvironmentLookup& lookup);

// To be called first in main, before any parallel region: when the default
// set-up adds variables, puts them in the environment and starts the program
// again with the same arguments (the runtime reads them only when it is
// loaded). Returns when nothing is to be added, or when the new start fails
// (the run then goes on with the runtime's own default).
void applyThreadDefaults(char** argv);

} // namespace layerflow
