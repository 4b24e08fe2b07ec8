#pragma once

namespace common {
namespace process {

// Makes a write past the process's file-size limit (RLIMIT_FSIZE: a shell's
// `ulimit -f`, a batch job's file quota) fail with EFBIG, as a write on a
// full disk fails with ENOSPC, instead of ending the program at once by
// SIGXFSZ without a word: SIGXFSZ is ignored. The program's writers then meet
// the limit as they meet a full disk, and stop the run with its message. To
// be called first in main, with openClosedStandardDescriptors. Programs that
// they start inherit the disposition.
void failWritesPastFileSizeLimit() noexcept;

} // namespace process
} // namespace common
