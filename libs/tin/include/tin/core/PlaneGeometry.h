#pragma once

#include <utility>

#include "tin/core/Point2D.h"

namespace tin {
namespace core {

// Plane vector and segment operations on x and y.
double innerProd(const Point2DI& a, const Point2DI& b);
double outerProd(const Point2DI& a, const Point2DI& b);
// Counter-clockwise angle from a to b, in [0, 2*pi).
double angleRadian(const Point2DI& a, const Point2DI& b);
double angle(const Point2DI& a, const Point2DI& b);
// (r, s) with a + r (b - a) = c + s (d - c).
std::pair<double, double> intersectionRS(const Point2DI& a, const Point2DI& b, const Point2DI& c, const Point2DI& d);
// Segments a-b and c-d cross properly (touching and collinear segments do not).
bool intersects(const Point2DI& a, const Point2DI& b, const Point2DI& c, const Point2DI& d);
// Nearest point of segment a-b to p; *where: 1 before a, 2 beyond b, 3 on the segment.
Point2D nearestPoint(const Point2DI& a, const Point2DI& b, const Point2DI& p, int* where);
Point2D innerPoint2D(double t, const Point2DI& a, const Point2DI& b);
Point2D intersection2D(const Point2DI& a, const Point2DI& b, const Point2DI& c, const Point2DI& d);

} // namespace core
} // namespace tin
