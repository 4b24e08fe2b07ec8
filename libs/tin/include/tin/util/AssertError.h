#pragma once

#include <stdexcept>
#include <string>

namespace tin {
namespace util {

// A broken internal expectation of the library's utilities.
class AssertError : public std::logic_error {
public:
    explicit AssertError(const std::string& message) : std::logic_error(message) {}
    AssertError(const AssertError& other) = default;
    AssertError& operator=(const AssertError& other) = default;
    ~AssertError() override = default;
};

} // namespace util
} // namespace tin
