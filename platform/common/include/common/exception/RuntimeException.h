#pragma once

#include <stdexcept>
#include <string>

namespace common {
namespace exception {

// General exception of the libraries; what() is the message.
class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const std::string& message);
    RuntimeException(const RuntimeException& other) = default;
    ~RuntimeException() override;
};

} // namespace exception
} // namespace common
