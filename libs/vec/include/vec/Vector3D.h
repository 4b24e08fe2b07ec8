#pragma once

#include "VecExport.h"
#include "RectAngle.h"

namespace vec {

class VEC_EXPORT Vector3D {
public:
    Vector3D();
    Vector3D(double x, double y, double z);

    double x() const { return m_x; }
    double y() const { return m_y; }
    double z() const { return m_z; }
    void setX(double x) { m_x = x; }
    void setY(double y) { m_y = y; }
    void setZ(double z) { m_z = z; }
    void setVector(double x, double y, double z);

    Vector3D& operator+=(const Vector3D& v);
    Vector3D& operator-=(const Vector3D& v);

    double length() const;
    double lengthSqr() const;

    // Unit vector; a vector shorter than 1e-20 becomes (1, 0, 0).
    Vector3D& normalize();

    // Turns the pair of components the axis names; positive degrees turn
    // clockwise seen down the axis (the opposite sense of Vector2D::rotate).
    Vector3D& rotateAgainstAxis(Axis axis, double degrees);
    Vector3D& rotateAgainstAxis(Axis axis, RectAngle angle);

private:
    double* pairFirst(Axis axis);
    double* pairSecond(Axis axis);

    double m_x;
    double m_y;
    double m_z;
};

} // namespace vec
