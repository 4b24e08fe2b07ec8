#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "tin/core/Point.h"
#include "tin/core/Tin.h"
#include "util/RegionClip.h"
#include "util/RegionMesh.h"

// The quality mesh of a region: refinement of its input to the best bound
// of smallest angles that the engine reaches, with the elevations of the
// region's first TIN.
namespace tin {
namespace util {

// The bound a quality mesh asks for first, in degrees.
const double QUALITY_FIRST_ANGLE = 40;
// Triangles a quality mesh may have unless the caller sets the bound: so
// many times those of the region's plain triangulation.
const std::size_t QUALITY_TRIANGLES_PER_PLAIN = 100;

// Quality mesh of a region into *out and its shared points into *shared:
// the first bound that the engine reaches, within bound triangles, with a
// mesh that the network can hold; every point the mesh adds has the
// elevation of firstPass (the region's plain TIN, whose constraint edges
// are pieces) at its place. Returns that bound. Features of the first TIN
// that no mesh within the bound resolves are refused before refinement,
// the others once the last bound fails, with
// meshworker::TriangleProcessError naming the place.
double qualityRun(const ClippedRegion& region, const std::vector<std::shared_ptr<core::Point>>& points,
                  const core::Tin& firstPass, const std::vector<Piece>& pieces, std::size_t bound, triangleio_t* out,
                  std::vector<std::shared_ptr<core::Point>>* shared);

} // namespace util
} // namespace tin
