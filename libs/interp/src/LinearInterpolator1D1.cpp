/*
 * Implements both linear interpolators, the scalar and the planar one, as thin layers over the
 * shared template. Values are stored and blended in the template base; the code here connects that
 * base to the virtual interface and to copying.
 */
#include "interp/linear/LinearInterpolator1D1.h"
#include "interp/linear/LinearInterpolator2D1.h"

namespace interp {
namespace linear {

LinearInterpolator1D1::LinearInterpolator1D1() : LinearInterpolator1T<double>(0, 0) {}

LinearInterpolator1D1::LinearInterpolator1D1(double value0, double value1)
    : LinearInterpolator1T<double>(value0, value1)
{}

// The template base is rebuilt from the other object's two values, which are its whole state.
LinearInterpolator1D1::LinearInterpolator1D1(const LinearInterpolator1D1& other)
    : Interpolator1D1(other), LinearInterpolator1T<double>(other.value0(), other.value1())
{}

LinearInterpolator1D1::~LinearInterpolator1D1() {}

LinearInterpolator1D1& LinearInterpolator1D1::operator=(const LinearInterpolator1D1& other)
{
    // The interpolator base holds no data, so copying the two values completes the assignment.
    // Assigning an object to itself leaves it unchanged.
    setValues(other.value0(), other.value1());
    return *this;
}

// The return type is narrowed from the base's, so a caller holding the concrete type needs no
// cast. The caller must delete the result.
LinearInterpolator1D1* LinearInterpolator1D1::copy() const { return new LinearInterpolator1D1(*this); }

// The qualified name reaches the template's function; an unqualified call would recurse without
// end.
double LinearInterpolator1D1::interpolate(double t) const { return LinearInterpolator1T<double>::interpolate(t); }

LinearInterpolator2D1::LinearInterpolator2D1() : LinearInterpolator1T<vec::Vector2D>(vec::Vector2D(), vec::Vector2D())
{}

LinearInterpolator2D1::LinearInterpolator2D1(const vec::Vector2D& value0, const vec::Vector2D& value1)
    : LinearInterpolator1T<vec::Vector2D>(value0, value1)
{}

LinearInterpolator2D1::LinearInterpolator2D1(const LinearInterpolator2D1& other)
    : Interpolator2D1(other), LinearInterpolator1T<vec::Vector2D>(other.value0(), other.value1())
{}

LinearInterpolator2D1::~LinearInterpolator2D1() {}

LinearInterpolator2D1& LinearInterpolator2D1::operator=(const LinearInterpolator2D1& other)
{
    setValues(other.value0(), other.value1());
    return *this;
}

// The new object holds its own end points, so later changes to either object do not reach the
// other.
LinearInterpolator2D1* LinearInterpolator2D1::copy() const { return new LinearInterpolator2D1(*this); }

vec::Vector2D LinearInterpolator2D1::interpolate(double t) const
{
    return LinearInterpolator1T<vec::Vector2D>::interpolate(t);
}

} // namespace linear
} // namespace interp
