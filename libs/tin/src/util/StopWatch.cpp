/*
 * Times a run with one process-wide Poco stopwatch and writes tab-separated lines of total time,
 * time since the previous line and a label to a stream, which is std::cout until setStream changes
 * it.
 */
#include "tin/util/StopWatch.h"

#include <iostream>

#include <Poco/Stopwatch.h>

namespace tin {
namespace util {

struct StopWatch::Impl {
    std::ostream* stream = &std::cout;
    Poco::Stopwatch watch;
    bool running = false;
    std::int64_t lastDisplay = 0;
};

StopWatch StopWatch::m_instance;

StopWatch::StopWatch() : m_impl(new Impl) {}

StopWatch::~StopWatch() = default;

StopWatch& StopWatch::instance() { return m_instance; }

void StopWatch::setStream(std::ostream* stream) { m_impl->stream = stream; }

void StopWatch::start(const std::string& label)
{
    *m_impl->stream << label << std::endl;
    // A watch that already runs is not started again, so a second start keeps the same time base.
    if (!m_impl->running) {
        m_impl->watch.start();
        m_impl->running = true;
    }
    m_impl->lastDisplay = 0;
}

void StopWatch::displayElapsed(const std::string& label)
{
    const std::int64_t elapsed = m_impl->watch.elapsed();
    *m_impl->stream << elapsed << '\t' << (elapsed - m_impl->lastDisplay) << '\t' << label << std::endl;
    // Base of the next line's second column: displays at 500 and 800 microseconds print 500, 500
    // and then 800, 300.
    m_impl->lastDisplay = elapsed;
}

void StopWatch::stop(const std::string& label)
{
    displayElapsed(label);
    m_impl->watch.stop();
    m_impl->running = false;
}

int StopWatch::elapsedTime() const { return static_cast<int>(m_impl->watch.elapsed()); }

} // namespace util
} // namespace tin
