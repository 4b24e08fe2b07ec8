/*
 * Turns wind speed and direction into two stress components, with a drag coefficient chosen by
 * speed range.
 */
#include "layerflow/core/Wind.h"

#include <cmath>

namespace layerflow {

double windDragCoefficient(double w)
{
    // The exponent is the single-precision 0.2 of the law.
    constexpr double kExponent = static_cast<double>(0.2f);
    if (w < 0.0) return 0.0;
    // Zero is split off because the quotient would be infinite, and windStress would multiply it
    // by 0 into NaN.
    if (w <= 1.0) return w > 0.0 ? 1.5e-6 / std::pow(w, kExponent) : 0.0;
    if (w < 15.0) return 6e-7 * std::sqrt(w);
    return 3.12e-6;
}

WindStress windStress(double w, double dirDeg, double deg2rad)
{
    const double tau = (w * w) * windDragCoefficient(w);
    const double a = dirDeg * deg2rad;
    return {-tau * std::sin(a), tau * std::cos(a)};
}

} // namespace layerflow
