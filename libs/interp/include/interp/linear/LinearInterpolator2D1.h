/*
 * Joins the plane-vector interpolator interface with the template that stores the two end points.
 */
#pragma once

#include "../Interpolator.h"
#include "LinearInterpolator1T.h"

namespace interp {
namespace linear {

class INTERP_EXPORT LinearInterpolator2D1 : public Interpolator2D1, public LinearInterpolator1T<vec::Vector2D> {
public:
    LinearInterpolator2D1();
    LinearInterpolator2D1(const vec::Vector2D& value0, const vec::Vector2D& value1);
    LinearInterpolator2D1(const LinearInterpolator2D1& other);
    ~LinearInterpolator2D1() override;

    LinearInterpolator2D1& operator=(const LinearInterpolator2D1& other);

    LinearInterpolator2D1* copy() const override;
    // Overrides the interface and hides the template's function of the same name, which would
    // otherwise make calls ambiguous.
    vec::Vector2D interpolate(double t) const override;
};

} // namespace linear
} // namespace interp
