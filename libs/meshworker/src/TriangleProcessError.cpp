/*
 * Defines the construction, copying and destruction of an exception whose message is kept by
 * std::runtime_error and returned by what().
 */
#include <meshworker/TriangleProcessError.h>

namespace meshworker {

TriangleProcessError::TriangleProcessError(const std::string& message) : std::runtime_error(message) {}

TriangleProcessError::TriangleProcessError(const TriangleProcessError& other) = default;

TriangleProcessError& TriangleProcessError::operator=(const TriangleProcessError& other) = default;

TriangleProcessError::~TriangleProcessError() = default;

} // namespace meshworker
