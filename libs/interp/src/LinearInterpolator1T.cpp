/*
 * Stores two end values and blends them by a weight t, for numbers and for plane vectors. The
 * template bodies are kept here and instantiated for these two types at the end.
 */
#include "interp/linear/LinearInterpolator1T.h"

namespace interp {
namespace linear {

namespace {

// With finite values this form returns the ends exactly at t = 0 and t = 1. Outside that range it
// extrapolates: 2 and 4 at t = 2 give -1 * 2 + 2 * 4 = 6.
double blend(double v0, double v1, double t) { return (1 - t) * v0 + t * v1; }

vec::Vector2D blend(const vec::Vector2D& v0, const vec::Vector2D& v1, double t)
{
    return vec::Vector2D(blend(v0.x(), v1.x(), t), blend(v0.y(), v1.y(), t));
}

} // namespace

template <typename T>
LinearInterpolator1T<T>::LinearInterpolator1T(T value0, T value1) : m_value0(value0), m_value1(value1)
{}

template <typename T>
void LinearInterpolator1T<T>::setValue0(const T& v)
{
    m_value0 = v;
}

template <typename T>
void LinearInterpolator1T<T>::setValue1(const T& v)
{
    m_value1 = v;
}

template <typename T>
void LinearInterpolator1T<T>::setValues(const T& value0, const T& value1)
{
    m_value0 = value0;
    m_value1 = value1;
}

template <typename T>
const T& LinearInterpolator1T<T>::value0() const
{
    return m_value0;
}

template <typename T>
const T& LinearInterpolator1T<T>::value1() const
{
    return m_value1;
}

template <typename T>
T LinearInterpolator1T<T>::interpolate(double t) const
{
    return blend(m_value0, m_value1, t);
}

// Other files see just the declarations, so a further value type needs its own line here to link.
template class LinearInterpolator1T<double>;
template class LinearInterpolator1T<vec::Vector2D>;

} // namespace linear
} // namespace interp
