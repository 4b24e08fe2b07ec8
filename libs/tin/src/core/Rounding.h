#pragma once

#include <limits>

// The rounding that coordinates carry, for the tests of whether a point lies
// on a line.
namespace tin {
namespace core {

// How far off a line a point may lie and still be taken as on it: 8 units of
// the last digit of coordinates of the given size (the largest coordinate
// involved), so that a place at survey coordinates is judged as it is at
// the origin, to the rounding its coordinates carry.
inline long double roundingTolerance(double size)
{
    return 8 * static_cast<long double>(std::numeric_limits<double>::epsilon()) * size;
}

} // namespace core
} // namespace tin
