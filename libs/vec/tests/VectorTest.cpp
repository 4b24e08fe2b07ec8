/*
 * Checks both vector classes with small hand-computed values, mostly in tables of input and
 * expected result. Results free of rounding, such as right-angle turns, are compared exactly,
 * while trigonometric ones get a tiny tolerance. The last test ties the two classes together by
 * comparing their opposite senses of rotation.
 */
#include "vec/Vector2D.h"
#include "vec/Vector3D.h"

#include <gtest/gtest.h>

#include <cmath>

using vec::Vector2D;
using vec::Vector3D;

TEST(Vector2D, LengthAndArithmetic)
{
    // The 3-4-5 triangle keeps the square root exact, so plain equality can be used.
    Vector2D v(3, 4);
    EXPECT_EQ(5.0, v.length());
    EXPECT_EQ(25.0, v.lengthSqr());

    Vector2D w(1, 2);
    Vector2D& r = (w += v);
    // Comparing addresses proves that the operator returns the object itself and not a copy.
    EXPECT_EQ(&w, &r);
    EXPECT_EQ(4.0, w.x());
    EXPECT_EQ(6.0, w.y());
    w -= Vector2D(4, 6);
    EXPECT_EQ(0.0, w.x());
    EXPECT_EQ(0.0, w.y());
    EXPECT_EQ(0.0, Vector2D().length());
}

// Input vector (x, y) and the unit vector (ex, ey) expected from it.
struct Normalize2DCase {
    double x, y, ex, ey;
};

TEST(Vector2D, NormalizeTable)
{
    const Normalize2DCase cases[] = {
        {0, 0, 1, 0},     {1e-21, 0, 1, 0}, {0, 2, 0, 1},
        {3, 4, 0.6, 0.8}, {1e-20, 0, 1, 0}, // exactly the limit is divided
        {-5, 0, -1, 0},
    };
    for (const auto& c : cases) {
        Vector2D v(c.x, c.y);
        Vector2D& r = v.normalize();
        EXPECT_EQ(&v, &r);
        EXPECT_DOUBLE_EQ(c.ex, v.x()) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(c.ey, v.y()) << c.x << "," << c.y;
    }
}

TEST(Vector2D, RotateDegreesCounterClockwise)
{
    Vector2D v(1, 0);
    v.rotate(90.0);
    // The cosine of the nearest double to a quarter turn is about 6e-17 and not zero, hence the
    // tolerance.
    EXPECT_NEAR(0.0, v.x(), 1e-16);
    EXPECT_EQ(1.0, v.y());

    Vector2D w(2, 1);
    w.rotate(180.0);
    EXPECT_NEAR(-2.0, w.x(), 1e-15);
    EXPECT_NEAR(-1.0, w.y(), 1e-15);

    // Both calls perform the same conversion and the same turn, so the results must agree to the
    // last bit.
    Vector2D a(1, 1), b(1, 1);
    a.rotate(30.0);
    b.rotateRadian(30.0 / 180 * 3.141592653589793);
    EXPECT_EQ(a.x(), b.x());
    EXPECT_EQ(a.y(), b.y());
}

// The components expected after turning (1, 2) by the angle.
struct RectCase {
    vec::RectAngle angle;
    double ex, ey;
};

TEST(Vector2D, RotateRectAngleTable)
{
    const RectCase cases[] = {
        {vec::Angle90, 2, -1},
        {vec::Angle180, -1, -2},
        {vec::Angle270, -2, 1},
        // A value the enumeration can hold that names no angle leaves the
        // vector as it is (values outside 0..3 cannot be held at all).
        {static_cast<vec::RectAngle>(3), 1, 2},
    };
    for (const auto& c : cases) {
        Vector2D v(1, 2);
        v.rotate(c.angle);
        EXPECT_EQ(c.ex, v.x()) << c.angle;
        EXPECT_EQ(c.ey, v.y()) << c.angle;
    }
    Vector2D v(1, 0);
    // The enumerator selects the right-angle overload, which turns clockwise: (1, 0) goes to (0,
    // -1), whereas rotate(90.0) above ends at (0, 1).
    v.rotate(vec::Angle90);
    EXPECT_EQ(0.0, v.x());
    EXPECT_EQ(-1.0, v.y());

    // Two half turns negate each component twice, which restores even values such as 0.1 exactly.
    Vector2D u(0.1, -7.3);
    u.rotate(vec::Angle180).rotate(vec::Angle180);
    EXPECT_EQ(0.1, u.x());
    EXPECT_EQ(-7.3, u.y());
}

TEST(Vector3D, LengthNormalize)
{
    // 4 + 9 + 36 is 49, again a whole-number length.
    Vector3D v(2, 3, 6);
    EXPECT_EQ(7.0, v.length());
    EXPECT_EQ(49.0, v.lengthSqr());
    v.normalize();
    EXPECT_DOUBLE_EQ(2.0 / 7, v.x());
    EXPECT_DOUBLE_EQ(6.0 / 7, v.z());

    // The default vector is zero, so this takes the short-vector branch and yields the unit vector
    // along x.
    Vector3D z;
    z.normalize();
    EXPECT_EQ(1.0, z.x());
    EXPECT_EQ(0.0, z.y());
    EXPECT_EQ(0.0, z.z());

    Vector3D s(1e-21, 0, 0);
    s.normalize();
    EXPECT_EQ(1.0, s.x());

    Vector3D a(1, 2, 3);
    a += Vector3D(1, 1, 1);
    a -= Vector3D(0, 0, 4);
    EXPECT_EQ(2.0, a.x());
    EXPECT_EQ(3.0, a.y());
    EXPECT_EQ(0.0, a.z());
}

// The components expected after turning (1, 2, 3); axis and angle are plain integers that the loop
// casts to the enumerations.
struct AxisCase {
    int axis;
    int angle;
    double ex, ey, ez;
};

TEST(Vector3D, RotateAgainstAxisRectTable)
{
    const AxisCase cases[] = {
        {vec::X, vec::Angle90, 1, 3, -2},  {vec::Y, vec::Angle90, -3, 2, 1},
        {vec::Z, vec::Angle90, 2, -1, 3},  {vec::X, vec::Angle180, 1, -2, -3},
        {vec::Z, vec::Angle270, -2, 1, 3}, {3, vec::Angle90, 1, 2, 3},
        {-1, vec::Angle90, 1, 2, 3},       {vec::X, 5, 1, 2, 3},
    };
    for (const auto& c : cases) {
        Vector3D v(1, 2, 3);
        v.rotateAgainstAxis(static_cast<vec::Axis>(c.axis), static_cast<vec::RectAngle>(c.angle));
        EXPECT_EQ(c.ex, v.x()) << c.axis << " " << c.angle;
        EXPECT_EQ(c.ey, v.y()) << c.axis << " " << c.angle;
        EXPECT_EQ(c.ez, v.z()) << c.axis << " " << c.angle;
    }
    Vector3D v(1.5, -2.25, 4);
    // A half turn about Y negates only z and x, so y stays -2.25 throughout and the second turn
    // restores the others.
    v.rotateAgainstAxis(vec::Y, vec::Angle180).rotateAgainstAxis(vec::Y, vec::Angle180);
    EXPECT_EQ(1.5, v.x());
    EXPECT_EQ(-2.25, v.y());
    EXPECT_EQ(4.0, v.z());
}

// Guards against the two overloads drifting apart in sense or in choice of components, about each
// of the three axes.
TEST(Vector3D, RotateAgainstAxisDegreesAgreesWithRightAngles)
{
    for (int axis = 0; axis < 3; ++axis) {
        Vector3D a(1, 2, 3), b(1, 2, 3);
        a.rotateAgainstAxis(static_cast<vec::Axis>(axis), 90.0);
        b.rotateAgainstAxis(static_cast<vec::Axis>(axis), vec::Angle90);
        EXPECT_NEAR(b.x(), a.x(), 1e-15) << axis;
        EXPECT_NEAR(b.y(), a.y(), 1e-15) << axis;
        EXPECT_NEAR(b.z(), a.z(), 1e-15) << axis;
    }
    // opposite sense to Vector2D::rotate
    Vector3D p(1, 0, 5);
    // A turn of 30 degrees about Z gives x = cos 30 and y = -sin 30, just what the plane vector
    // reaches with -30.
    p.rotateAgainstAxis(vec::Z, 30.0);
    Vector2D q(1, 0);
    q.rotate(-30.0);
    EXPECT_NEAR(q.x(), p.x(), 1e-15);
    EXPECT_NEAR(q.y(), p.y(), 1e-15);
    // Z is not part of the turned pair, so it must come through untouched.
    EXPECT_EQ(5.0, p.z());

    Vector3D u(1, 2, 3);
    u.rotateAgainstAxis(static_cast<vec::Axis>(7), 45.0);
    EXPECT_EQ(1.0, u.x());
    EXPECT_EQ(2.0, u.y());
    EXPECT_EQ(3.0, u.z());
}
