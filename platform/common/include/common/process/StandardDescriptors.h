#pragma once

namespace common {
namespace process {

// Opens /dev/null on each of the descriptors 0, 1 and 2 (standard input,
// output and error) that is closed. A program started without a console
// (a closed descriptor) would otherwise give that number to the next file it
// opens, and then write its console lines into that file or read it as its
// input. To be called first in main, before anything is opened. Where
// /dev/null cannot be opened, the root folder takes the place, read-only:
// reads and writes there fail, as they would on the closed descriptor.
void openClosedStandardDescriptors() noexcept;

} // namespace process
} // namespace common
