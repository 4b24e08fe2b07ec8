#pragma once

#include "../InterpExport.h"

#include <vec/Vector2D.h>

namespace interp {
namespace linear {

// Holds two end values and blends them linearly; t is not clamped.
template <typename T>
class LinearInterpolator1T {
public:
    LinearInterpolator1T(T value0, T value1);

    void setValue0(const T& v);
    void setValue1(const T& v);
    void setValues(const T& value0, const T& value1);

    const T& value0() const;
    const T& value1() const;

    T interpolate(double t) const;

private:
    T m_value0;
    T m_value1;
};

extern template class INTERP_EXPORT LinearInterpolator1T<double>;
extern template class INTERP_EXPORT LinearInterpolator1T<vec::Vector2D>;

} // namespace linear
} // namespace interp
