/*
 * Plane vector arithmetic that works in place: the operators, normalize() and the turns change the
 * object and return it, so calls can be chained. Turns by degrees go through rotateRadian(), while
 * right angles take a separate path without trigonometry.
 */
#include "vec/Vector2D.h"

#include <cmath>

namespace vec {

namespace {
const double MIN_LENGTH = 1e-20;
} // namespace

Vector2D::Vector2D() : m_x{0}, m_y{0} {}

Vector2D::Vector2D(double x, double y) : m_x{x}, m_y{y} {}

void Vector2D::setVector(double x, double y)
{
    m_x = x;
    m_y = y;
}

Vector2D& Vector2D::operator+=(const Vector2D& v)
{
    m_x += v.m_x;
    m_y += v.m_y;
    return *this;
}

Vector2D& Vector2D::operator-=(const Vector2D& v)
{
    m_x -= v.m_x;
    m_y -= v.m_y;
    return *this;
}

double Vector2D::length() const { return std::sqrt(lengthSqr()); }

double Vector2D::lengthSqr() const { return m_x * m_x + m_y * m_y; }

Vector2D& Vector2D::normalize()
{
    double len = length();
    // Avoids dividing by zero or by a vanishing length, so the result has unit length even for a
    // zero vector.
    if (len < MIN_LENGTH) {
        m_x = 1;
        m_y = 0;
        return *this;
    }
    m_x /= len;
    m_y /= len;
    return *this;
}

Vector2D& Vector2D::rotate(double degrees) { return rotateRadian(degrees / 180 * M_PI); }

Vector2D& Vector2D::rotateRadian(double radians)
{
    double c = std::cos(radians);
    double s = std::sin(radians);
    // Both old components are needed for both results, so they are saved before m_x is
    // overwritten.
    double x = m_x;
    double y = m_y;
    m_x = c * x - s * y;
    m_y = s * x + c * y;
    return *this;
}

// Swaps and negates only, so nothing is rounded: Angle90 takes (1, 2) to (2, -1).
Vector2D& Vector2D::rotate(RectAngle angle)
{
    double x = m_x;
    double y = m_y;
    switch (angle) {
    case Angle90:
        m_x = y;
        m_y = -x;
        break;
    case Angle180:
        m_x = -x;
        m_y = -y;
        break;
    case Angle270:
        m_x = -y;
        m_y = x;
        break;
    default: break;
    }
    return *this;
}

} // namespace vec
