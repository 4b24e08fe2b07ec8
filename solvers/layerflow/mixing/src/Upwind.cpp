/*
 * Computes upwind weights and diffusivities for the elements of an active list, layer by layer.
 * The two table routines take the extents of the list, check every table against them, then fill
 * EX and EY through upwindDiffusivity; they differ in where its first argument comes from, one
 * reading it from DX and DY, the other building it from factors. UPWIND_COEF stands apart: neither
 * routine calls it.
 */
#include "layerflow/mixing/Upwind.h"

#include "layerflow/core/Extents.h"
#include "layerflow/mesh/Threads.h"

#include <cmath>

namespace layerflow {

// The weight coth(x) - 1/x of x = a / D, by one exponential: x = 2 gives 1.0373 - 0.5 = 0.5373.
double UPWIND_COEF(double a, double D)
{
    if (D == 0.0) return 0.0;
    const double x = a / D;
    // Negated so that a NaN ratio also ends here and gives 0.
    if (!(x > kUpwindLow)) return 0.0;
    // The limit for large x; further on exp(x) would overflow and the quotient become NaN.
    if (x > kUpwindHigh) return 1.0;
    const double e = std::exp(x);
    return (e + 1.0 / e) / (e - 1.0 / e) - 1.0 / x;
}

void UPWIND_DIFFUSIVITY_PAIR(std::int32_t nact, const solver::FArray<std::int32_t, 1>& ELEM_LIST,
                             const solver::FArray<std::int32_t, 1>& ACTIVE_ELEM_NLAYER,
                             const solver::FArray<double, 2>& DX, const solver::FArray<double, 2>& DY,
                             const solver::FArray<double, 2>& AX, const solver::FArray<double, 2>& AY,
                             solver::FArray<double, 2>& EX, solver::FArray<double, 2>& EY)
{
    const ListExtent x = listExtent(nact, ELEM_LIST, ACTIVE_ELEM_NLAYER);
    // DX and DY are indexed by element number, the other tables by list position, hence the two
    // row bounds.
    requireTable(DX, "DX", x.maxElem, x.maxLayer);
    requireTable(DY, "DY", x.maxElem, x.maxLayer);
    requireTable(AX, "AX", nact, x.maxLayer);
    requireTable(AY, "AY", nact, x.maxLayer);
    requireTable(EX, "EX", nact, x.maxLayer);
    requireTable(EY, "EY", nact, x.maxLayer);
    // Layer by layer, so that every table is read along its columns.
    const std::int32_t *el = ELEM_LIST.data(), *nl = ACTIVE_ELEM_NLAYER.data();
    parallelLayers(0, nact, x.maxLayer, [&](std::int32_t i, std::int32_t k) {
        // Entries below an element's last layer keep their old values.
        if (nl[i] < k) return;
        // Zero-based here; the + 1 below restores the element number.
        const std::int32_t e = el[i] - 1;
        EY(i + 1, k) = upwindDiffusivity(DY(e + 1, k), AY(i + 1, k));
        EX(i + 1, k) = upwindDiffusivity(DX(e + 1, k), AX(i + 1, k));
    });
}

void UPWIND_DIFFUSIVITY_PROD(std::int32_t nact, const solver::FArray<std::int32_t, 1>& ELEM_LIST,
                             const solver::FArray<std::int32_t, 1>& ACTIVE_ELEM_NLAYER,
                             const solver::FArray<double, 2>& PX, const solver::FArray<double, 2>& PY,
                             const solver::FArray<double, 1>& Q, const solver::FArray<double, 2>& R,
                             const solver::FArray<double, 2>& S, const solver::FArray<double, 2>& AX,
                             const solver::FArray<double, 2>& AY, solver::FArray<double, 2>& EX,
                             solver::FArray<double, 2>& EY)
{
    const ListExtent x = listExtent(nact, ELEM_LIST, ACTIVE_ELEM_NLAYER);
    requireTable(Q, "Q", x.maxElem);
    requireTable(S, "S", x.maxElem, x.maxLayer);
    requireTable(PX, "PX", nact, x.maxLayer);
    requireTable(PY, "PY", nact, x.maxLayer);
    requireTable(R, "R", nact, x.maxLayer);
    requireTable(AX, "AX", nact, x.maxLayer);
    requireTable(AY, "AY", nact, x.maxLayer);
    requireTable(EX, "EX", nact, x.maxLayer);
    requireTable(EY, "EY", nact, x.maxLayer);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = ELEM_LIST(i);
        for (std::int32_t k = 1; k <= ACTIVE_ELEM_NLAYER(i); ++k) {
            double dx = PX(i, k) * Q(e) * R(i, k);
            double dy = PY(i, k) * Q(e) * R(i, k);
            // A zero S counts as no factor, not as a zero product: 2 * 3 * 0.5 = 3 stays 3 with S
            // = 0 and becomes 2.4 with S = 0.8.
            if (S(e, k) != 0.0) {
                dx *= S(e, k);
                dy *= S(e, k);
            }
            EX(i, k) = upwindDiffusivity(dx, AX(i, k));
            EY(i, k) = upwindDiffusivity(dy, AY(i, k));
        }
    }
}

} // namespace layerflow
