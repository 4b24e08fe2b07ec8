#pragma once

#include "VecExport.h"
#include "RectAngle.h"

namespace vec {

class VEC_EXPORT Vector2D {
public:
    Vector2D();
    Vector2D(double x, double y);

    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double x) { m_x = x; }
    void setY(double y) { m_y = y; }
    void setVector(double x, double y);

    Vector2D& operator+=(const Vector2D& v);
    Vector2D& operator-=(const Vector2D& v);

    double length() const;
    double lengthSqr() const;

    // Unit vector; a vector shorter than 1e-20 becomes (1, 0).
    Vector2D& normalize();

    // Counter-clockwise turn by an angle in degrees.
    Vector2D& rotate(double degrees);
    Vector2D& rotateRadian(double radians);
    // Exact right-angle turn (clockwise for Angle90).
    Vector2D& rotate(RectAngle angle);

private:
    double m_x;
    double m_y;
};

} // namespace vec
