#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tin/core/Breakline.h"
#include "tin/core/Point.h"
#include "tin/core/Point2D.h"
#include "tin/core/PointRing.h"
#include "util/TriangleBridge.h"

// One engine run over a region of a point set: its input, the run, and the
// shared points of its output. Used by the plain and the quality builds.
namespace tin {
namespace util {

// Engine input of a region: coordinates and constraint segments, the rings'
// sides first.
struct RegionInput {
    std::vector<double> coordinates;
    std::vector<int> segments;
    std::size_t sideSegments = 0;
};

// The input of a region with its holes, points and breaklines: the ring's
// points registered first, then the holes' and the points; the rings' sides
// and then the breaklines as segments. indexList (when not null) receives
// the registered points in input order.
RegionInput regionInput(const core::PointRing& ring, const std::vector<std::shared_ptr<core::PointRing>>& holes,
                        const std::vector<std::shared_ptr<core::Point>>& points,
                        const std::vector<std::shared_ptr<core::Breakline>>& breaklines,
                        std::vector<std::shared_ptr<core::Point>>* indexList);

// The engine's switches of a plain run: the points and segments as a planar
// straight-line graph, unused points dropped, numbers from zero, quiet.
const char* const PLAIN_SWITCHES = "pjzQ";

void runEngine(const std::string& switches, const RegionInput& in, triangleio_t* out);

// Drops from the output's triangle list the triangles that lie in one of the
// holes; the others keep their order.
void dropTrianglesInHoles(triangleio_t* out, const std::vector<std::shared_ptr<core::PointRing>>& holes);

// Shared points of the output, in output order: the registered point at
// each position of the index list (the list itself when the output points
// are its points in order), and for each point the engine added, what added
// gives at its position.
std::vector<std::shared_ptr<core::Point>>
outputPoints(const triangleio_t& out, const std::vector<std::shared_ptr<core::Point>>& indexList,
             const std::function<std::shared_ptr<core::Point>(const core::Point2D&)>& added);

// The text, then a place as x and y in full (the shortest digits that read
// back as the same numbers, so that a place at survey coordinates is named
// to well below the millimetre), and a closing parenthesis.
std::string located(const std::string& text, double x, double y);

// A constraint edge of a network: a piece of a ring's side or of a
// breakline between two of its corners.
using Piece = std::pair<const core::Point*, const core::Point*>;

} // namespace util
} // namespace tin
