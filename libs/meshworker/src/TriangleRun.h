#pragma once

#include <triangle.h>

#include <string>

namespace meshworker {
namespace detail {

// One engine run: own context, switches, mesh building, copy into `out`.
// Throws TriangleProcessError with the engine's code on failure.
void runTriangle(const std::string& switches, triangleio_t* in, triangleio_t* out);

} // namespace detail
} // namespace meshworker
