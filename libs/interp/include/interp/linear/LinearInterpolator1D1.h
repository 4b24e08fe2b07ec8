/*
 * Joins the scalar interpolator interface with the template that stores the two end values.
 */
#pragma once

#include "../Interpolator.h"
#include "LinearInterpolator1T.h"

namespace interp {
namespace linear {

class INTERP_EXPORT LinearInterpolator1D1 : public Interpolator1D1, public LinearInterpolator1T<double> {
public:
    LinearInterpolator1D1();
    LinearInterpolator1D1(double value0, double value1);
    LinearInterpolator1D1(const LinearInterpolator1D1& other);
    ~LinearInterpolator1D1() override;

    LinearInterpolator1D1& operator=(const LinearInterpolator1D1& other);

    LinearInterpolator1D1* copy() const override;
    // Both bases have an interpolate(double), so this override also settles which one an
    // unqualified call means.
    double interpolate(double t) const override;
};

} // namespace linear
} // namespace interp
