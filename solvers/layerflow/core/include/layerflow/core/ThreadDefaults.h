#pragma once

// The thread set-up of the layered programs when the user has set none of
// OMP_NUM_THREADS, OMP_WAIT_POLICY and GOMP_SPINCOUNT: a thread that reaches
// the end of a parallel region spins only briefly for the others, then
// sleeps, and the program takes only the cores that no other work holds when
// it starts (at least one). With the runtime's own default (a long spin on
// every core) the step ran up to three times slower than on one thread
// whenever the machine had other work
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

// The mark of a start with the default set-up (set with the spin count).
extern const char* const kThreadDefaultMark;

using EnvironmentLookup = std::function<const char*(const char*)>;

// The variables and values the default set-up adds to an environment seen
// through `lookup` (getenv): the spin count and the mark, none when the user
// has set any of kThreadVariables (even to an empty value).
std::vector<std::pair<std::string, std::string>> defaultThreadVariables(const EnvironmentLookup& lookup);

// To be called first in main, before any parallel region: when the default
// set-up adds variables, puts them in the environment and starts the program
// again with the same arguments (the runtime reads them only when it is
// loaded). In the start that carries the mark (and still none of the
// user's thread variables) it sets the number of threads to
// threadsForLoad(cores, other runnable tasks). Returns when nothing is to be
// added, or when the new start fails (the run then goes on with the
// runtime's own default).
void applyThreadDefaults(char** argv);

// Threads for a machine of `cores` cores on which `others` tasks besides
// this program are runnable: the cores they leave, at least one (all of
// them when `others` is not known, below 0).
int threadsForLoad(int cores, int others);

// The runnable tasks of the machine besides the calling one: the median of
// a few looks at "procs_running" of /proc/stat, less one; -1 when it cannot
// be read.
int otherRunnableTasks();

} // namespace layerflow
