#pragma once

// Runs a piece of solver code that must end the run with a fatal stop, in
// a child process with its standard output caught.

#include <functional>
#include <string>
#include <vector>

namespace lftest {

// Runs body in a child process and expects it to end with the exit status
// of a fatal stop (a non-fatal failure of the calling test otherwise).
// Returns what the child wrote to standard output, as CP932 bytes.
std::string expectFatalStop(const std::function<void()>& body);

// The bytes a fatal stop writes for these lines (UTF-8 in the test).
std::string stopLines(const std::vector<std::string>& lines);

// True when `output` (CP932 bytes) holds `utf8`.
bool holds(const std::string& output, const std::string& utf8);

} // namespace lftest
