#pragma once

#include <string>
#include <vector>

#include "tin/core/Point2D.h"

// T-junctions on a network's border: a corner of triangles on one hand of a
// side that is no corner of the triangle on its other hand. Both sides of
// the crack are border sides, so the corner lies on a border side between
// its ends.
namespace tin {
namespace core {

// A border side from (x1, y1) to (x2, y2).
struct BorderSide {
    double x1, y1, x2, y2;
};

// Whether an end of one of the sides lies on another side strictly between
// its ends, to the rounding of the coordinates (core/Rounding.h); *at is then
// the first such end by position (lower y, then lower x), so that the place
// does not depend on the order of the sides.
bool findTJunction(const std::vector<BorderSide>& sides, Point2D* at);

// Throws common::exception::RuntimeException naming the place when the
// sides hold a T-junction; whose names the network in the message ("The
// network", "The first network", ...).
void refuseTJunction(const std::vector<BorderSide>& sides, const std::string& whose);

} // namespace core
} // namespace tin
