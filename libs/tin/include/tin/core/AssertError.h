#pragma once

#include <stdexcept>
#include <string>

namespace tin {
namespace core {

// A broken internal expectation of the library (core and utilities alike).
class AssertError : public std::logic_error {
public:
    explicit AssertError(const std::string& message) : std::logic_error(message) {}
    AssertError(const AssertError& other) = default;
    AssertError& operator=(const AssertError& other) = default;
    ~AssertError() override = default;
};

} // namespace core
} // namespace tin
