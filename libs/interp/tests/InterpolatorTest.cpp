/*
 * Tests the scalar and planar linear interpolators, both directly and through their abstract
 * bases. Tables cover the ends, points between them and points beyond them, and the remaining
 * tests show that copies and assigned objects do not share values with their source.
 */
#include "interp/linear/LinearInterpolator1D1.h"
#include "interp/linear/LinearInterpolator2D1.h"

#include <gtest/gtest.h>

#include <memory>

using interp::linear::LinearInterpolator1D1;
using interp::linear::LinearInterpolator2D1;
using vec::Vector2D;

struct ScalarCase {
    double v0, v1, t, expected;
};

TEST(LinearInterpolator1D1, Table)
{
    const ScalarCase cases[] = {
        {2, 4, 0.5, 3}, {2, 4, 2, 6}, // no clamping
        {2, 4, -1, 0},  {0.1, 0.7, 0, 0.1}, {0.1, 0.7, 1, 0.7}, {-3.3, 1e10, 0, -3.3}, {-3.3, 1e10, 1, 1e10},
    };
    for (const auto& c : cases) {
        LinearInterpolator1D1 li(c.v0, c.v1);
        // Compared exactly, without a tolerance. The pair -3.3 and 1e10 has ends of very different
        // size, where a formula such as v0 + t * (v1 - v0) can miss an end through rounding.
        EXPECT_EQ(c.expected, li.interpolate(c.t)) << c.v0 << " " << c.v1 << " " << c.t;
        // through the abstract base
        const interp::Interpolator1D1& base = li;
        EXPECT_EQ(c.expected, base.interpolate(c.t));
    }
}

TEST(LinearInterpolator1D1, DefaultIsZero)
{
    LinearInterpolator1D1 li;
    for (double t : {-5.0, 0.0, 0.3, 1.0, 7.0}) {
        EXPECT_EQ(0.0, li.interpolate(t));
    }
    // The inherited hook must leave the values as they are.
    li.updateParameters();
    EXPECT_EQ(0.0, li.interpolate(0.5));
}

TEST(LinearInterpolator1D1, CopyIsIndependent)
{
    LinearInterpolator1D1 src(1, 3);
    // Owned through the root class, so deletion relies on its virtual destructor; the cast then
    // proves that the copy has the concrete type.
    std::unique_ptr<interp::Interpolator> c(src.copy());
    auto copy = dynamic_cast<LinearInterpolator1D1*>(c.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(2.0, copy->interpolate(0.5));
    copy->setValues(10, 20);
    EXPECT_EQ(15.0, copy->interpolate(0.5));
    EXPECT_EQ(2.0, src.interpolate(0.5));

    LinearInterpolator1D1 assigned;
    assigned = src;
    EXPECT_EQ(1.0, assigned.value0());
    EXPECT_EQ(3.0, assigned.value1());
    // Changing the assigned object must not reach back into the source.
    assigned.setValue0(5);
    EXPECT_EQ(1.0, src.value0());
}

struct PlanarCase {
    double x0, y0, x1, y1, t, ex, ey;
};

TEST(LinearInterpolator2D1, Table)
{
    const PlanarCase cases[] = {
        {0, 0, 2, 4, 0.25, 0.5, 1},          {0, 0, 2, 4, 0, 0, 0}, {0.3, -0.7, 2.9, 4.1, 1, 2.9, 4.1},
        {0.3, -0.7, 2.9, 4.1, 0, 0.3, -0.7}, {1, 1, 3, 5, 2, 5, 9}, {1, 1, 3, 5, -1, -1, -3},
    };
    for (const auto& c : cases) {
        LinearInterpolator2D1 li(Vector2D(c.x0, c.y0), Vector2D(c.x1, c.y1));
        // For (0, 0) to (2, 4) at t = 0.25, x is 0.25 * 2 = 0.5 and y is 0.25 * 4 = 1.
        Vector2D v = li.interpolate(c.t);
        EXPECT_EQ(c.ex, v.x()) << c.t;
        EXPECT_EQ(c.ey, v.y()) << c.t;
    }
}

TEST(LinearInterpolator2D1, DefaultAndCopy)
{
    LinearInterpolator2D1 def;
    Vector2D z = def.interpolate(3.5);
    EXPECT_EQ(0.0, z.x());
    EXPECT_EQ(0.0, z.y());

    LinearInterpolator2D1 src(Vector2D(0, 0), Vector2D(2, 4));
    std::unique_ptr<interp::Interpolator2D1> copy(src.copy());
    auto lc = dynamic_cast<LinearInterpolator2D1*>(copy.get());
    ASSERT_NE(nullptr, lc);
    lc->setValue1(Vector2D(100, 100));
    EXPECT_EQ(2.0, src.value1().x());
    // The first end is still (0, 0), so the changed second end gives 0.5 * 100 = 50 through the
    // base pointer, while the source above keeps its 2.
    EXPECT_EQ(50.0, copy->interpolate(0.5).x());

    LinearInterpolator2D1 other(src);
    other.setValue0(Vector2D(9, 9));
    EXPECT_EQ(0.0, src.value0().x());
}
