#include "guimisc/Termination.h"

#include <atomic>

namespace guimisc {

namespace {

// Lock-free, so that a signal handler may set it.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the termination flag must be lock-free");

} // namespace

void Termination::request() { g_requested.store(true); }

bool Termination::requested() { return g_requested.load(); }

qint64 TerminableFile::readData(char* data, qint64 maxSize)
{
    if (Termination::requested()) {
        setErrorString(QStringLiteral("The program is ending."));
        return -1;
    }
    return QFile::readData(data, maxSize);
}

} // namespace guimisc
