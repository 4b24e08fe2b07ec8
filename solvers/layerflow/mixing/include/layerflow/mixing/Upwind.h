#pragma once

// The upwind factor L(x) = coth x - 1/x of a cell Peclet number x = a / D
// and the effective diffusivities E = D + a L(a, D) built from it, shared
// by the eddy viscosity and the scalar diffusion.

#include <solver/FArray.h>

#include <algorithm>
#include <cstdint>

namespace layerflow {

// Lower limit of x (0.95 as a single-precision value widened): at or below
// it the factor is 0. Above 15 it is 1.
constexpr double kUpwindLow = 0.949999988079071;
constexpr double kUpwindHigh = 15.0;

// UPWIND_COEF: the factor for advective scale a and diffusivity D; 0 when
// D is 0 or a / D is at or below kUpwindLow, 1 above kUpwindHigh.
double UPWIND_COEF(double a, double D);

// D + a * UPWIND_COEF(a, D).
inline double upwindDiffusivity(double D, double a) { return D + a * UPWIND_COEF(a, D); }

// nu raised by the multiplicative factor of the same L:
// nu (1 + (max(L(a, nu), l1) - l1) scale), with l1 = L(1) and the scale
// that makes the factor 2 at x = 15 (LANGEVIN_1, LANGEVIN_SPAN).
inline double upwindEnhanced(double nu, double a, double l1, double scale)
{
    return nu * (1.0 + (std::max(UPWIND_COEF(a, nu), l1) - l1) * scale);
}

// UPWIND_DIFFUSIVITY_PAIR: for the nact listed positions i (triangle
// e = ELEM_LIST(i)) and their layers, EX(i, k) = E(DX(e, k), AX(i, k)) and
// EY(i, k) = E(DY(e, k), AY(i, k)).
void UPWIND_DIFFUSIVITY_PAIR(std::int32_t nact, const solver::FArray<std::int32_t, 1>& ELEM_LIST,
                             const solver::FArray<std::int32_t, 1>& ACTIVE_ELEM_NLAYER,
                             const solver::FArray<double, 2>& DX, const solver::FArray<double, 2>& DY,
                             const solver::FArray<double, 2>& AX, const solver::FArray<double, 2>& AY,
                             solver::FArray<double, 2>& EX, solver::FArray<double, 2>& EY);

// UPWIND_DIFFUSIVITY_PROD: as the pair form with DX = PX(i, k) Q(e) R(i, k)
// and DY = PY(i, k) Q(e) R(i, k), each further times S(e, k) where that is
// not 0.
void UPWIND_DIFFUSIVITY_PROD(std::int32_t nact, const solver::FArray<std::int32_t, 1>& ELEM_LIST,
                             const solver::FArray<std::int32_t, 1>& ACTIVE_ELEM_NLAYER,
                             const solver::FArray<double, 2>& PX, const solver::FArray<double, 2>& PY,
                             const solver::FArray<double, 1>& Q, const solver::FArray<double, 2>& R,
                             const solver::FArray<double, 2>& S, const solver::FArray<double, 2>& AX,
                             const solver::FArray<double, 2>& AY, solver::FArray<double, 2>& EX,
                             solver::FArray<double, 2>& EY);

} // namespace layerflow
