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
// many times those of the region's plain triangulation, or what the
// channels between close lines of the first TIN are known to need, so many
// times their estimate (the engine made 1.4 to 2.6 times as many), up to
// QUALITY_TRIANGLES_FOR_CHANNELS or that default, whichever is more.
const std::size_t QUALITY_TRIANGLES_PER_PLAIN = 100;
const double QUALITY_CHANNEL_MARGIN = 4;
const std::size_t QUALITY_TRIANGLES_FOR_CHANNELS = 1000000;

// The bound of a quality mesh: the caller's triangles (given), or the
// default ones, which the channels may raise.
struct QualityBound {
    std::size_t triangles;
    bool given;
};

// What a quality mesh starts from: the plain TIN of its regions, its
// constraint edges, and of those the ones along breaklines as pairs of the
// TIN's corners (crossings included).
struct FirstPass {
    core::Tin tin;
    std::vector<Piece> pieces;
    std::vector<std::pair<std::shared_ptr<core::Point>, std::shared_ptr<core::Point>>> lines;
};

// Quality mesh of one region, or of several that share sides (refined in
// one run, so that the points added on a common side are corners on both
// of its sides), into *out and its shared points into *shared: the first
// bound that the engine reaches, within bound triangles, with a mesh that
// the network can hold. The mesh's breaklines are the first TIN's pieces
// along them, so that it meets crossings where the first TIN has them
// (crossings within the rounding of one another as the one junction the
// first TIN made of them). Every point the mesh adds has the elevation of
// first.tin at its place. Returns that bound. Features of the first TIN that
// no mesh within the bound resolves are refused before refinement (a
// channel whose need is beyond the bound, or with the default bound beyond
// its largest value), the others once the last bound fails, with
// meshworker::TriangleProcessError naming the place.
double qualityRun(const std::vector<const ClippedRegion*>& regions,
                  const std::vector<std::shared_ptr<core::Point>>& points, const FirstPass& first, QualityBound limit,
                  triangleio_t* out, std::vector<std::shared_ptr<core::Point>>* shared);

} // namespace util
} // namespace tin
