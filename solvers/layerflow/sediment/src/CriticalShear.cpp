/*
 * Computes the dimensionless threshold shear at the sediment nodes, along with the size ratio and
 * exposure of the grain classes. Both node routines gather the log-size spread of the exchange
 * layer, turn the mean diameter into a threshold through CRIT_SHEAR_IWAGAKI, and write the results
 * into ModelArrays. They read MEAN_DIAM, BED_FRACTION and TAUSTAR_C, so these must be current
 * before either routine is called.
 */
#include "layerflow/sediment/CriticalShear.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// The log10 statistics of the exchange layer of node i over classes
// 1 .. NGRAIN give the sorting factor max(0, 1 - 0.288 sqrt(v)), 0 when the
// variance v is not positive.
struct Sorting {
    double sumL = 0.0, sumL2 = 0.0;

    void add(double p, double d)
    {
        const double L = std::log10(d);
        sumL += p * L;
        sumL2 += p * L * L;
    }
    double factor() const
    {
        // Mean square minus squared mean is the variance provided the weights p sum to 1. Two
        // classes of one half each, with diameters 1 and 10, give sumL = sumL2 = 0.5, v = 0.25 and
        // a factor of 0.856.
        const double v = sumL2 - sumL * sumL;
        return v > 0.0 ? std::max(0.0, 1.0 - widen(0.288f) * std::sqrt(v)) : 0.0;
    }
};

// TAUSTAR_CM of a mean diameter dm.
double meanThreshold(double dm, const GlobalConditions& gc, const Constants& c)
{
    return CRIT_SHEAR_IWAGAKI(gc.S_S, dm, gc.GRAVITY, c.KIN_VISCOSITY) / (gc.S_S * gc.GRAVITY * dm);
}

} // namespace

// The two power-law branches equal s g d times about 0.0085 R^(3/11) and 0.195 R^(-7/16), written
// out in s g, nu and d. The branches therefore nearly meet at their limits: the factor is about
// 0.05 at R = 671 and 0.034 at R = 162.7 and R = 54.2.
double CRIT_SHEAR_IWAGAKI(double s, double d, double g, double nu)
{
    const double sg = s * g;
    const double R = std::sqrt(sg) * (std::sqrt(d) * d) / nu;
    if (R > 671.0) return widen(0.05f) * s * g * d;
    if (R > widen(162.7f)) {
        return std::pow(widen(0.01505f) * s * g, widen(1.1363636f)) * std::pow(nu, widen(-0.27272728f)) *
               std::pow(d, widen(1.4090909f));
    }
    if (R > widen(54.2f)) return widen(0.034f) * s * g * d;
    if (R > widen(2.14f)) {
        return std::pow(widen(0.1235f) * s * g, widen(0.78125f)) * std::pow(nu, widen(0.4375f)) *
               std::pow(d, widen(0.34375f));
    }
    if (R <= widen(2.14f)) return widen(0.14f) * s * g * d;
    // Reached only when R is not a number, because the comparisons above are then all false.
    return 0.0;
}

void CRIT_SHEAR_DM(const Dimensions& dims, ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const I32 ngrain = gc.NGRAIN;
    for (I32 i = 1; i <= dims.NNODE_SED; ++i) {
        Sorting st;
        for (I32 k = 1; k <= ngrain; ++k) {
            m.TAUSTAR_CK(i, k) = m.TAUSTAR_C(k);
            st.add(m.BED_FRACTION(i, k, 1), m.GRAIN_DIAM(k));
        }
        if (ngrain == 1) {
            m.TAUSTAR_CM(i) = m.TAUSTAR_CK(i, 1);
            m.DIAM_RATIO(i, 1) = 1.0;
            m.EXPOSURE(i, 1) = 1.0;
            continue;
        }
        const double dm = m.MEAN_DIAM(i);
        // The negated test also sends a NaN mean diameter down the no-sediment path.
        if (!(dm > 0.0)) {
            m.TAUSTAR_CM(i) = kNoSedimentMarker;
            for (I32 k = 1; k <= ngrain; ++k) m.DIAM_RATIO(i, k) = m.EXPOSURE(i, k) = 0.0;
            continue;
        }
        m.TAUSTAR_CM(i) = meanThreshold(dm, gc, c);
        const double sort = st.factor();
        for (I32 k = 1; k <= ngrain; ++k) {
            m.DIAM_RATIO(i, k) = m.GRAIN_DIAM(k) / dm;
            m.EXPOSURE(i, k) = std::min(1.0, m.DIAM_RATIO(i, k) * sort);
        }
    }
}

void CRIT_SHEAR_EGIAZAROFF(const Dimensions& dims, ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const I32 ngrain = gc.NGRAIN;
    const double ln19 = std::log(19.0);
    for (I32 i = 1; i <= dims.NNODE_SED; ++i) {
        Sorting st;
        for (I32 k = 1; k <= ngrain; ++k) st.add(m.BED_FRACTION(i, k, 1), m.GRAIN_DIAM(k));
        const double dm = m.MEAN_DIAM(i);
        if (!(dm > 0.0)) {
            m.TAUSTAR_CM(i) = kNoSedimentMarker;
            for (I32 k = 1; k <= ngrain; ++k) {
                m.TAUSTAR_CK(i, k) = m.TAUSTAR_C(k);
                m.DIAM_RATIO(i, k) = m.EXPOSURE(i, k) = 0.0;
            }
            continue;
        }
        const double tcm = meanThreshold(dm, gc, c);
        m.TAUSTAR_CM(i) = tcm;
        const double sort = st.factor();
        for (I32 k = 1; k <= ngrain; ++k) {
            const double K = m.GRAIN_DIAM(k) / dm;
            m.DIAM_RATIO(i, k) = K;
            double L;
            // The fixed factor keeps small K away from K = 1/19, where the logarithm below is
            // zero. At K = 0.4 the formula gives a factor of 0.843, so the step to 0.85 is small.
            if (K <= widen(0.4f)) {
                L = widen(0.85f) * tcm;
            } else {
                const double r = ln19 / std::log(19.0 * K);
                L = tcm * K * (r * r);
            }
            m.TAUSTAR_CK(i, k) = std::min(std::max(L, widen(0.02f)), widen(0.14f));
            m.EXPOSURE(i, k) = std::min(1.0, K * sort);
        }
    }
}

} // namespace layerflow
