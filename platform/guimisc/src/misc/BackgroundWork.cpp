#include "guimisc/BackgroundWork.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <future>
#include <system_error>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace guimisc {

void runWhileResponsive(const std::function<void()>& work)
{
    std::future<void> done;
    try {
        done = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        work();
        return;
    }
    // Short work shows nothing: the first slice is longer than the others.
    auto slice = std::chrono::milliseconds(150);
    while (done.wait_for(slice) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        slice = std::chrono::milliseconds(40);
    }
    done.get();
#ifdef __GLIBC__
    // The work's thread allocated from a heap of its own, which keeps what
    // the work freed (a read's buffers) resident until asked to give it back.
    malloc_trim(0);
#endif
}

} // namespace guimisc
