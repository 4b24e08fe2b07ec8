#pragma once

#include <stdexcept>
#include <string>

namespace meshworker {

// A triangulation that did not succeed (engine code, helper failure or a
// malformed request/reply stream).
class TriangleProcessError : public std::runtime_error {
public:
    explicit TriangleProcessError(const std::string& message);
    TriangleProcessError(const TriangleProcessError& other);
    TriangleProcessError& operator=(const TriangleProcessError& other);
    virtual ~TriangleProcessError();
};

} // namespace meshworker
