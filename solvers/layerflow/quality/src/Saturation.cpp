/*
 * Computes dissolved-oxygen saturation from a cubic in temperature, lowered linearly by
 * chlorinity.
 */
#include "layerflow/core/Constants.h"
#include "layerflow/quality/Kinetics.h"

namespace layerflow {

double DO_SATURATION(const double& T, const double& Cl)
{
    const double a = ((widen(0.006009f) - widen(0.000063f) * T) * T - widen(0.2809f)) * T;
    const double b = ((widen(0.0000631f) * T - widen(0.003922f)) * T + widen(0.1161f)) * Cl;
    // At T = 0 and Cl = 0 this gives 10.291 * 32 / 22.4 = 14.70.
    return (a + (widen(10.291f) - b)) * 32.0 / ((T / widen(273.2f) + 1.0) * widen(22.4f));
}

} // namespace layerflow
