#pragma once

#include <functional>
#include <string>
#include <sys/resource.h>

namespace umbolib {

// The bounds of an open of a calculation file by the CGNS library: processor
// time, and address space (more than the process had before).
const rlim_t kOpenSeconds = 60;
const rlim_t kOpenBytes = rlim_t(4) << 30;

// Why such an open of path stopped by signal sig (SIGXCPU: it ran out of
// processor time).
std::string openStoppedWhy(const std::string& path, int sig);

// Runs open, an open of the calculation file at path by the CGNS library in
// this process, with the bounds that probeCalcFile gives its child: 60 s of
// processor time, 4 GiB of memory more, and a crash of the library caught.
// Returns an empty text when open returned (or threw: the exception goes
// on), else why it did not, naming the file: then the file takes no writes
// (what the library may have changed of it is not written), and the state
// of the CGNS library is not to be relied on (the caller stops).
// One guarded open runs at a time in the process (a lock makes others
// wait): the signal handlers and the bounds are the process's own. Its
// state (where a caught signal returns to, what the bounds replace) lives
// in the call; a signal of another thread is left to its default.
std::string openGuarded(const std::string& path, const std::function<void()>& open);

} // namespace umbolib
