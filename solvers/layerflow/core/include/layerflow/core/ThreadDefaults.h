#pragma once

// The thread set-up of the layered programs when the user has set none of
// OMP_NUM_THREADS, OMP_WAIT_POLICY and GOMP_SPINCOUNT: a thread that reaches
// the end of a parallel region spins only briefly for the others, then
// sleeps, and the program takes only the cores that no other work holds when
// it starts (at least one). With the runtime's own default (a long spin on
// every core) the step ran up to three times slower than on one thread
// whenever the machine had other work
// (bench/solvers/layerflow/driver/README.md: "The default thread set-up").
// What the user sets, where the runtime can use it, stays in force; a value
// it cannot use is left out with a line on standard output.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace layerflow {

// The variables that decide the threads; a user who sets any of them to a
// value the runtime can use keeps the runtime's behaviour for the rest.
extern const char* const kThreadVariables[3];

// The spins of a waiting thread before it sleeps (GOMP_SPINCOUNT).
extern const char* const kDefaultSpinCount;

// The mark of a start with the default set-up (set with the spin count).
extern const char* const kThreadDefaultMark;

using EnvironmentLookup = std::function<const char*(const char*)>;

// Why the runtime cannot use `value` of the thread variable `name`, empty
// when it can: OMP_NUM_THREADS a list of positive numbers of threads, none
// above `startable`; OMP_WAIT_POLICY "active" or "passive"; GOMP_SPINCOUNT a
// count (with a k, M, G or T) or "infinite". An empty value is never one.
std::string unusableThreadValue(const std::string& name, const std::string& value, long startable);

// What the set-up does to an environment seen through `lookup` (getenv).
struct ThreadSetUp {
    // The variables set to a value the runtime cannot use, each with its
    // line: they are left out, as if the user had not set them.
    std::vector<std::pair<std::string, std::string>> leftOut;
    // The variables and values the default set-up adds (the spin count and
    // the mark): none when a variable of kThreadVariables is set to a value
    // the runtime can use.
    std::vector<std::pair<std::string, std::string>> added;
};
ThreadSetUp threadSetUp(const EnvironmentLookup& lookup, long startable);

// The threads the system can start now: the kernel's limits on threads and
// process numbers less the tasks that run, the memory mappings their stacks
// take, the user's process limit; at least 1.
long startableThreads();

// To be called first in main, before any parallel region: writes the lines
// of the variables it leaves out; when the default set-up adds variables,
// puts them in the environment and starts the program's own file again
// with the same arguments (the runtime reads them only when it is loaded;
// the process keeps its name). In the start that carries the mark (and
// still none of the user's thread variables) it sets the number of threads
// to threadsForLoad(cores, other runnable tasks). Under valgrind, which
// follows no such start, and where the new start fails, the program goes on
// in this start with the threads of the default set-up, or the runtime's
// own for what the user set.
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
