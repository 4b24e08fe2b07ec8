#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "tin/core/Breakline.h"
#include "tin/core/Point.h"
#include "tin/core/PointRing.h"
#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"

// The engine's input and output record, declared in triangle.h.
struct triangleio;
typedef struct triangleio triangleio_t;

namespace tin {
namespace util {

// Point sets with breaklines, regions and holes to TINs by constrained
// Delaunay triangulation, one engine run per region. The TIN covers each
// region less the holes inside it; a breakline that leaves a region is cut
// where it crosses the ring (or a hole's ring) and its parts inside are kept,
// the points made there taking the ring's elevation. The set's points on a
// ring's side, to the rounding of the coordinates, become corners of the
// ring with their own elevations.
class PointSetToTin {
public:
    // outlineOnly: only the regions' boundary points and the breaklines are
    // triangulated. refine: a quality run adds points, each with the first
    // triangulation's elevation at its place. It asks for no angle below 40
    // degrees; where refinement cannot get there it settles for the best of
    // 33, 30, 25 and 20.7 degrees that it reaches (20.7 always is).
    // reachedAngle, when not null, receives the bound every region's mesh
    // meets away from places where input lines meet or cross at less than
    // 60 degrees (near those, triangles keep smaller angles), or 0 without
    // refine. The quality mesh has
    // no more than maxTriangles triangles (0: no more than 100 times those
    // of each region's plain triangulation); where it would need more, or
    // points closer together than the network tells apart, the build throws
    // meshworker::TriangleProcessError with a message that names the place.
    static core::Tin convertCleanPointSet(const core::PointSet& set, bool outlineOnly, bool refine);
    static core::Tin convertCleanPointSet(const core::PointSet& set, bool outlineOnly, bool refine,
                                          double* reachedAngle, std::size_t maxTriangles = 0);
    // Corners that are not a single point of the set come from the reference
    // TIN (taken there or interpolated on it).
    static core::Tin convert(const core::PointSet& set, const core::Tin& reference, bool outlineOnly);

    // Greedy insertion from the outline TIN until the TIN holds pointCount
    // points, or until no point is off the surface by more than maximumError.
    static core::Tin convertToSimplifiedTin(const core::PointSet& set, int pointCount);
    static core::Tin convertToSimplifiedTin(const core::PointSet& set, double maximumError);

private:
    PointSetToTin() = delete;
};

// One engine run ("pjzQ", or "pjzQq40" with refine) over a region ring, points
// and breaklines. Ring points are registered first. The caller releases *out
// with freeTriangleOutput. indexList may be null.
void triangulateRegion(const core::PointRing& ring, const std::vector<std::shared_ptr<core::Point>>& points,
                       const std::vector<std::shared_ptr<core::Breakline>>& breaklines, triangleio_t* out,
                       std::vector<std::shared_ptr<core::Point>>* indexList, bool refine);

} // namespace util
} // namespace tin
