#pragma once

#include <triangle.h>

#include <string>
#include <vector>

namespace meshworker {
namespace detail {

// One engine run: own context, switches, mesh building, copy into `out`.
// Throws TriangleProcessError with the engine's code on failure.
void runTriangle(const std::string& switches, triangleio_t* in, triangleio_t* out);

// The engine reads one marker per segment: a marker array that is given but
// shorter than that is refused as bad input instead of being read past.
void checkSegmentMarkers(const std::vector<int>& segments, const std::vector<int>& segmentMarkers);

} // namespace detail
} // namespace meshworker
