/*
 * Does the plane vector arithmetic behind angles, side tests and line crossings. innerProd and
 * outerProd feed the other functions, and intersection2D turns the first parameter of
 * intersectionRS into a position through innerPoint2D. There is no shared state and no tolerance.
 */
#include "tin/core/PlaneGeometry.h"

#include <cmath>

namespace tin {
namespace core {

double innerProd(const Point2DI& a, const Point2DI& b) { return a.x() * b.x() + a.y() * b.y(); }

double outerProd(const Point2DI& a, const Point2DI& b) { return a.x() * b.y() - a.y() * b.x(); }

double angleRadian(const Point2DI& a, const Point2DI& b)
{
    double cosTheta = innerProd(a, b) / (b.length() * a.length());
    // Rounding can push the cosine just past -1 or 1, where acos would give NaN.
    if (cosTheta <= -1) return M_PI;
    if (cosTheta >= 1) return 0;
    double theta = std::acos(cosTheta);
    Point2D aPerp(-a.y(), a.x());
    // Here b lies clockwise of a, so a = (1, 0) and b = (0, -1) give 270 degrees, not 90.
    if (innerProd(b, aPerp) < 0) return 2 * M_PI - theta;
    return theta;
}

double angle(const Point2DI& a, const Point2DI& b) { return angleRadian(a, b) / M_PI * 180; }

// r is the position along ab and s along cd, 0 at the first end and 1 at the second. For a = (0,
// 0), b = (4, 0), c = (1, -1), d = (1, 1), den is 8, r 0.25 and s 0.5. Parallel lines make den 0,
// and the results are then not finite.
std::pair<double, double> intersectionRS(const Point2DI& a, const Point2DI& b, const Point2DI& c, const Point2DI& d)
{
    Point2D ab = b - a;
    Point2D cd = d - c;
    Point2D ac = c - a;
    double den = outerProd(ab, cd);
    double r = outerProd(ac, cd) / den;
    double s = outerProd(ac, ab) / den;
    return std::make_pair(r, s);
}

bool intersects(const Point2DI& a, const Point2DI& b, const Point2DI& c, const Point2DI& d)
{
    Point2D ab = b - a;
    // A zero product means that c or d lies on the line ab, so mere touching does not count as
    // crossing.
    if (outerProd(ab, c - a) * outerProd(ab, d - a) >= 0) return false;
    Point2D cd = d - c;
    return outerProd(cd, a - c) * outerProd(cd, b - c) < 0;
}

Point2D nearestPoint(const Point2DI& a, const Point2DI& b, const Point2DI& p, int* where)
{
    Point2D v = b - a;
    Point2D w = p - a;
    double len = v.length();
    // The codes are 1 for a, 2 for b and 3 for a place between them, ends included.
    if (where) *where = 1;
    // A zero-length segment has only one point to offer.
    if (len == 0) return Point2D(a);
    Point2D u = v / len;
    double t = innerProd(u, w) / len;
    if (t < 0) return Point2D(a);
    if (where) *where = 2;
    if (t > 1) return Point2D(b);
    if (where) *where = 3;
    return Point2D(a.x() + v.x() * t, a.y() + v.y() * t);
}

Point2D innerPoint2D(double t, const Point2DI& a, const Point2DI& b)
{
    return Point2D(a.x() * (1 - t) + b.x() * t, a.y() * (1 - t) + b.y() * t);
}

Point2D intersection2D(const Point2DI& a, const Point2DI& b, const Point2DI& c, const Point2DI& d)
{
    return innerPoint2D(intersectionRS(a, b, c, d).first, a, b);
}

} // namespace core
} // namespace tin
