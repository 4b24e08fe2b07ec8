#pragma once

// Ending a solver run: the fatal stop and the normal end.
//
// A fatal stop writes its message lines, flushes every registered stream,
// runs the registered close hooks (newest first, e.g. closing the
// calculation file) and ends the process with a non-zero status. A normal
// end runs the same hooks and exits 0.

#include <functional>
#include <string>
#include <vector>

namespace solver {

// Exit status of a fatal stop.
constexpr int kFatalExitStatus = 2;

// Registers a hook run once before the process ends (fatal stop or normal
// end). Hooks run newest first. Returns an id for removeExitHook.
int addExitHook(std::function<void()> hook);
void removeExitHook(int id);

// Runs and clears the registered hooks now (newest first). A hook that
// throws has its message written (standard output and standard error); the
// rest still run. False when a hook failed or a stream could not be flushed.
bool runExitHooks();

// Fatal stop: writes each line of `lines` (UTF-8, written as CP932) and then,
// when `stopText` is not empty, the stop text, each on its own line of
// standard output; runs the hooks and exits with kFatalExitStatus.
[[noreturn]] void fatalStop(const std::vector<std::string>& lines, const std::string& stopText = std::string());

// Fatal stop with a stop text only.
[[noreturn]] void fatalStopText(const std::string& stopText);

// Normal end: runs the hooks, flushes standard output and exits 0, or
// kFatalExitStatus when a hook failed or a stream could not be written.
[[noreturn]] void normalEnd();

// Runs a solver's main body: any exception that escapes it (a read or
// record error, a refused allocation) becomes a fatal stop with its message;
// a normal return runs the exit hooks and gives `body`'s status
// (kFatalExitStatus when it is 0 and a hook failed).
int runSolverMain(const std::function<int()>& body);

} // namespace solver
