/*
 * Holds the factors and in-place scaling with which the degree pairs convert coordinates.
 */
#pragma once

namespace proj {

// pi / 180 and 180 / pi.
constexpr double DEGREE_TO_RADIAN = 0.017453292519943295;
constexpr double RADIAN_TO_DEGREE = 57.29577951308232;

inline void scale(double* x, double* y, double factor)
{
    *x *= factor;
    *y *= factor;
}

} // namespace proj
