/*
 * Fills the one shared block of constants and later adapts its depth thresholds to shallow models.
 * setConstantsBlock() writes the standard thresholds, so it has to run before
 * rescaleDepthThresholds(), whose results it would overwrite.
 */
#include "layerflow/core/Constants.h"

#include <algorithm>

namespace layerflow {

Constants& constants()
{
    static Constants block;
    return block;
}

void setConstantsBlock(Constants& c)
{
    // The literals are single precision, so 0.05f becomes about 0.0500000007; a double literal
    // would shift results slightly.
    c.HMIN = widen(0.05f);
    c.HMIN_SECTION = widen(0.05f);
    c.HMIN_WET = widen(0.1f);
    c.HSURF_MIN = widen(0.03f);

    c.ONE_THIRD = widen(1.0f / 3.0f);
    c.ONE_SIXTH = widen(1.0f / 6.0f);
    c.FIVE_THIRDS = widen(5.0f / 3.0f);
    c.SED_COEF_2_5 = 2.5;
    c.SUS_RATIO_1_19 = widen(1.0f / 19.0f);
    c.SUS_FACTOR_0_95 = widen(0.95f);

    c.KARMAN = widen(0.41f);
    c.KIN_VISCOSITY = widen(1.0e-6f);
    c.GP_ENTRAIN_A = widen(1.37e-7f);
    // Both operands single, the quotient double.
    c.GP_ENTRAIN_A03 = c.GP_ENTRAIN_A / widen(0.3f);
    c.C_MU = widen(0.09f);
    c.PER_DAY = widen(1.0f / 86400.0f);
    c.STEFAN_BOLTZMANN = widen(1.3551625e-8f);

    c.LANGEVIN_1 = 0.31303528549933124;
    c.LANGEVIN_SPAN = 1.0 / (0.9333333298565829 - c.LANGEVIN_1);

    c.PI = 3.141592653589793;
    c.HALF_PI = 0.5 * c.PI;
    c.TWO_PI = c.PI + c.PI;
    c.CORNER_ANGLE = widen(0.475f) * c.PI;
    c.DEG2RAD = c.PI / 180.0;

    c.DEN_FLAG = 0;
    c.WQ_FLAG = 0;
    c.SUS_FLAG = 0;
    c.SED_FLAG = 0;
}

void rescaleDepthThresholds(Constants& c, const double* depthInit, std::int64_t n)
{
    // With no nodes this start value remains, and the thresholds end at their floor of 0.0005.
    double d = widen(-999999.9f);
    for (std::int64_t i = 0; i < n; ++i) {
        // A NaN depth makes D a NaN, as a plain max would; D < 1 is then false.
        const double v = depthInit[i];
        if (v != v || d != d) {
            d = v != v ? v : d;
        } else {
            d = std::max(d, v);
        }
    }
    if (d < 1.0) {
        // A greatest depth of 0.4 gives about 0.02 and a wet limit of 0.03; 0.005 would give
        // 0.00025 and is raised to 0.0005.
        const double h = std::max(widen(0.05f) * d, 0.0005);
        c.HMIN_SECTION = h;
        c.HMIN = h;
        c.HSURF_MIN = h;
        c.HMIN_WET = 1.5 * h;
    }
}

} // namespace layerflow
