#pragma once

#include <functional>
#include <string>

namespace umbolib {

// Runs open, an open of the calculation file at path by the CGNS library in
// this process, with the bounds that probeCalcFile gives its child: 60 s of
// processor time, 4 GiB of memory more, and a crash of the library caught.
// Returns an empty text when open returned (or threw: the exception goes
// on), else why it did not, naming the file: then the file takes no writes
// (what the library may have changed of it is not written), and the state
// of the CGNS library is not to be relied on (the caller stops).
std::string openGuarded(const std::string& path, const std::function<void()>& open);

} // namespace umbolib
