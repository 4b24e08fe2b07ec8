#pragma once

#include <memory>
#include <vector>

#include "tin/core/Point2D.h"
#include "tin/core/Triangle.h"

namespace tin {
namespace core {

// Whether a's corners come before b's: both corner lists sorted by x, y and
// elevation, then compared in that order. An order of triangles that does
// not depend on where they lie in memory.
bool cornersBefore(const Triangle& a, const Triangle& b);

// Of the candidates that hold p (Triangle::interpolateElevation, with the
// bounding-box pre-test when asked), the one that holds it deepest: the
// greatest least barycentric weight. Equal depths (a point on a shared side,
// or on both sides of a vertical step) go to the triangle whose corners come
// first, so that the choice depends on the triangles alone, never on the
// order in which a TIN lists them. None when no candidate holds p.
std::shared_ptr<Triangle> deepestHolder(const std::vector<std::shared_ptr<Triangle>>& candidates, const Point2DI& p,
                                        bool pretest);

} // namespace core
} // namespace tin
