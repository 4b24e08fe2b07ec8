#pragma once

#include "GuimiscExport.h"

#include <functional>

namespace guimisc {

// Runs long work (the read of a large file) on a thread of its own while the
// calling GUI thread goes on delivering every event but user input (paints,
// timers, the window system's requests), so that the windows paint and a
// busy indicator moves; returns when the work is done and throws what it
// threw. Work that ends within the first slice is waited for without an
// event. Without a thread to run on, the work runs on the calling thread.
// The work must not touch widgets, and the events delivered meanwhile must
// not touch what the work uses.
GUIMISC_EXPORT void runWhileResponsive(const std::function<void()>& work);

} // namespace guimisc
