/*
 * Space vector arithmetic in place, with rotation about a coordinate axis reduced to a turn in a
 * plane. pairFirst() and pairSecond() pick the two components that change, and both
 * rotateAgainstAxis() forms work through those pointers, leaving the third component alone.
 */
#include "vec/Vector3D.h"

#include <cmath>

namespace vec {

namespace {
const double MIN_LENGTH = 1e-20;
} // namespace

Vector3D::Vector3D() : m_x{0}, m_y{0}, m_z{0} {}

Vector3D::Vector3D(double x, double y, double z) : m_x{x}, m_y{y}, m_z{z} {}

void Vector3D::setVector(double x, double y, double z)
{
    m_x = x;
    m_y = y;
    m_z = z;
}

Vector3D& Vector3D::operator+=(const Vector3D& v)
{
    m_x += v.m_x;
    m_y += v.m_y;
    m_z += v.m_z;
    return *this;
}

Vector3D& Vector3D::operator-=(const Vector3D& v)
{
    m_x -= v.m_x;
    m_y -= v.m_y;
    m_z -= v.m_z;
    return *this;
}

double Vector3D::length() const { return std::sqrt(lengthSqr()); }

double Vector3D::lengthSqr() const { return m_x * m_x + m_y * m_y + m_z * m_z; }

Vector3D& Vector3D::normalize()
{
    double len = length();
    if (len < MIN_LENGTH) {
        setVector(1, 0, 0);
        return *this;
    }
    m_x /= len;
    m_y /= len;
    m_z /= len;
    return *this;
}

// The pairs follow the cyclic order: X gives (y, z), Y gives (z, x) and Z gives (x, y). Swapping a
// pair would reverse the turn about that axis.
double* Vector3D::pairFirst(Axis axis)
{
    switch (axis) {
    case X: return &m_y;
    case Y: return &m_z;
    case Z: return &m_x;
    default: return nullptr;
    }
}

double* Vector3D::pairSecond(Axis axis)
{
    switch (axis) {
    case X: return &m_z;
    case Y: return &m_x;
    case Z: return &m_y;
    default: return nullptr;
    }
}

Vector3D& Vector3D::rotateAgainstAxis(Axis axis, double degrees)
{
    double* p = pairFirst(axis);
    double* q = pairSecond(axis);
    // An axis without a pair leaves the vector unchanged.
    if (p == nullptr || q == nullptr) {
        return *this;
    }

    double a = degrees / 180 * M_PI;
    double c = std::cos(a);
    double s = std::sin(a);
    // p and q point into this object, so the old values must be copied before the first write.
    double op = *p;
    double oq = *q;
    *p = op * c + oq * s;
    *q = oq * c - op * s;
    return *this;
}

// Exact counterpart of the degrees form. For (1, 2, 3) about Y by Angle90 the pair is z = 3 and x
// = 1; z becomes 1 and x becomes -3, giving (-3, 2, 1).
Vector3D& Vector3D::rotateAgainstAxis(Axis axis, RectAngle angle)
{
    double* p = pairFirst(axis);
    double* q = pairSecond(axis);
    if (p == nullptr || q == nullptr) {
        return *this;
    }

    double op = *p;
    double oq = *q;
    switch (angle) {
    case Angle90:
        *p = oq;
        *q = -op;
        break;
    case Angle180:
        *p = -op;
        *q = -oq;
        break;
    case Angle270:
        *p = -oq;
        *q = op;
        break;
    default: break;
    }
    return *this;
}

} // namespace vec
