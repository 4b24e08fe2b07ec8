#pragma once

#include <stdexcept>
#include <string>

namespace tin {
namespace util {

// A broken internal expectation of the library. It is the utilities' exception
// (tin::util), declared here, at the lowest floor that throws it, since the
// TIN's own outline (core) throws it too.
class AssertError : public std::logic_error {
public:
    explicit AssertError(const std::string& message) : std::logic_error(message) {}
    AssertError(const AssertError& other) = default;
    AssertError& operator=(const AssertError& other) = default;
    ~AssertError() override = default;
};

} // namespace util
} // namespace tin
