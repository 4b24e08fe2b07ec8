#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace tin {
namespace util {

// Process-wide timer for ad-hoc timing output. Times are in microseconds.
class StopWatch {
public:
    static StopWatch& instance();

    // Output goes to this stream from now on (standard output at first).
    void setStream(std::ostream* stream);
    // Writes the label; starts the watch when it is not running. The time of
    // the last display becomes 0 in both cases.
    void start(const std::string& label);
    // Writes "elapsed<TAB>since last display<TAB>label".
    void displayElapsed(const std::string& label);
    // displayElapsed, then stops the watch.
    void stop(const std::string& label);
    int elapsedTime() const;

    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

private:
    StopWatch();
    ~StopWatch();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    static StopWatch m_instance;
};

} // namespace util
} // namespace tin
