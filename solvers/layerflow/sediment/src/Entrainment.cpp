/*
 * Computes how much bed each suspended grain class loses to the flow and gains from settling
 * during one bed step. Pick-up and reference concentration are found at the nodes, integrated over
 * the triangles, divided by the nodal area and turned into thicknesses whose capped difference
 * goes to SUS_DZ_CLASS. The profile functions relate the concentration near the bed to that of the
 * bottom layer, and the boundary code in Stage.cpp uses the same factor in the other direction.
 * Shear, bedload vectors, GRAIN_STORE and the settling factors must be ready beforehand.
 */
#include "layerflow/sediment/Entrainment.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

using I32 = std::int32_t;

const double kSuspensionRatio = widen(1.08f); // u*/w0 above which a class is suspended
const double kGpA = widen(1.37e-7f);          // Garcia-Parker coefficient
// Dividing by 0.3 makes the Garcia-Parker pick-up level off at 0.3 F X when z5 is large.
const double kGpASat = widen(1.37e-7f) / widen(0.3f);
const double kRouseRatio = widen(0.05263158f); // reference height over depth of the Rouse profile
const double kLkHeight = widen(0.95f);         // reference height of the Lane-Kalinske profile

// The element integrals of a node field v (per node and class) at the
// corners of every listed triangle for the classes 1 .. ns, stored in elem
// and then added to node.
void elementIntegrals(ModelArrays& m, I32 ns, const solver::FArray<double, 2>& v, solver::FArray<double, 3>& elem,
                      solver::FArray<double, 2>& node)
{
    const I32 nlist = m.LAYER_NELEM(1);
    for (I32 l = 1; l <= nlist; ++l) {
        const I32 e = m.ELEM_LIST(l);
        const I32 p[3] = {m.ELEM_LIST_NODES(l, 1), m.ELEM_LIST_NODES(l, 2), m.ELEM_LIST_NODES(l, 3)};
        for (I32 k = 1; k <= ns; ++k) {
            for (int a = 1; a <= 3; ++a) {
                double sum = 0.0;
                for (int b = 1; b <= 3; ++b) sum += m.ELEM_MATRIX(e, a, b) * v(p[b - 1], k);
                elem(l, a, k) = sum;
            }
        }
    }
    // This pass adds to node without clearing it, so the caller must have zeroed that array. Both
    // uses in SUS_ENTRAINMENT rely on its clearing loop.
    for (I32 l = 1; l <= nlist; ++l) {
        for (I32 k = 1; k <= ns; ++k) {
            for (int a = 1; a <= 3; ++a) node(m.ELEM_LIST_NODES(l, a), k) += elem(l, a, k);
        }
    }
}

} // namespace

void EntrainmentFields::allocate(const Dimensions& d)
{
    for (solver::FArray<double, 2>* a : {&SUS_DZ_CLASS, &SUS_PICKUP, &SUS_REF_CONC, &SUS_DEPOSIT_CAP})
        a->allocate(d.NNODE_SED, d.NGRAIN_SED);
}

// Closed form of the integral over h from 0 to 1 of (r - (2 - 6h + 3h^2) / KARMAN) exp(-6 z h).
// The first factor is a parabolic velocity profile whose mean over the depth is r, so the result
// tends to r as z becomes small. z itself must not be zero, as it stands in the denominators.
double SUS_PROFILE_INTEGRAL(double r, double z, const Constants& c)
{
    const double k3 = 3.0 * c.KARMAN, k6 = 6.0 * c.KARMAN, k36 = 36.0 * c.KARMAN;
    const double z6 = 6.0 * z;
    return r / z6 - 1.0 / (k3 * z) + 1.0 / (k6 * z * z) +
           std::exp(-z6) * (-r / z6 - 1.0 / (k6 * z) + 1.0 / (k36 * z * z * z)) - 1.0 / (k36 * z * z * z);
}

// R is the bottom-layer concentration over the reference concentration, so callers divide by it to
// go down to the bed and multiply to come back. With z = 0.5, profile 2 gives about 0.23 and
// profile 1 about 0.058. On false, R keeps the value the caller gave it. ustar must not be zero.
bool suspendedProfileFactor(int profile, double ustar, double ub, double w0k, double& R, const Constants& c)
{
    const double z = w0k / ustar;
    switch (profile) {
    case 2: R = std::pow(kRouseRatio, z); return true;
    case 1: R = std::exp(-kLkHeight * 6.0 * z); return true;
    case 0:
        if (ub == 0.0) return false;
        R = ustar * SUS_PROFILE_INTEGRAL(ub / ustar, z, c) / ub;
        return true;
    default: return false;
    }
}

void SUS_ENTRAINMENT(const Dimensions& d, ModelArrays& m, const BedShearFields& s, const BedloadFields& q,
                     EntrainmentFields& f, const GlobalConditions& gc, const Constants& c)
{
    const I32 nn = d.NNODE_SED, ngrain = gc.NGRAIN, ns = std::min(gc.NSUS_CLASS, ngrain);
    // ero and dep are references into ModelArrays, first holding element integrals and later bed
    // thicknesses. suspendedExchange reads both arrays after this call.
    solver::FArray<double, 2>& ero = m.PRINT_BEDLOAD_A19;
    solver::FArray<double, 2>& dep = m.PRINT_BEDLOAD_A20;
    solver::FArray<double, 2>& E = f.SUS_PICKUP;
    solver::FArray<double, 2>& ca = f.SUS_REF_CONC;
    auto active = [&](I32 i) { return m.ACTIVE_LAYER(i, 1) == 1; };
    auto suspended = [&](I32 i, I32 k) { return m.SEDIMENT_TRANSPORT_A78(i, k) > kSuspensionRatio; };
    auto bottomConc = [&](I32 i, I32 k) { return m.SUS_CONC(i, k, m.NODE_NLAYER(i)); };

    // Clear.
    for (I32 k = 1; k <= ngrain; ++k) {
        // Clearing runs to ngrain although the work below stops at ns, so the classes that are not
        // suspended leave a zero change for callers that sum over the whole range.
        for (I32 i = 1; i <= nn; ++i) {
            f.SUS_DZ_CLASS(i, k) = ca(i, k) = E(i, k) = dep(i, k) = ero(i, k) = f.SUS_DEPOSIT_CAP(i, k) = 0.0;
        }
    }

    // Pick-up.
    for (I32 i = 1; i <= nn; ++i) {
        if (!active(i)) continue;
        const double us = m.USTAR(i);
        for (I32 k = 1; k <= ns; ++k) {
            if (!suspended(i, k)) continue;
            const double F = m.BED_FRACTION(i, k, 1), X = m.EXPOSURE(i, k), ts = s.TAU_STAR(i, k);
            double e = 0.0;
            switch (gc.entrainmentFormula()) {
            case EntrainmentFormula::ItakuraKishi:
                // For ts below about 0.064 the term 14 ts - 0.9 is negative, and the maximum taken
                // after the switch turns the negative rate into zero.
                if (ts > 0.0) e = 0.008 * F * X * (m.GRAIN_COEF_W0S(k) * us * (14.0 * ts - widen(0.9f)) / ts - 1.0);
                break;
            case EntrainmentFormula::GarciaParker: {
                const double z5 = m.GRAIN_RP3_BY_W5(k) * (us * (us * us) * (us * us));
                e = F * X * kGpA * z5 / (1.0 + kGpASat * z5);
                break;
            }
            case EntrainmentFormula::Einstein: {
                const double qb =
                    std::sqrt(q.QB_CLASS_X(i, k) * q.QB_CLASS_X(i, k) + q.QB_CLASS_Y(i, k) * q.QB_CLASS_Y(i, k));
                e = m.GRAIN_INV2D(k) / (widen(11.6f) * us) * F * X * qb;
                break;
            }
            case EntrainmentFormula::ErosionRate: {
                // Unlike the other formulas, this one is not weighted by the bed fraction or the
                // exposure.
                const double rwc = gc.IEES_RWC;
                e = std::sqrt(rwc) * widen(0.1f) * rwc * rwc * gc.IEES_ALF * (us * us * us) / m.FALL_VELOCITY(k);
                break;
            }
            default: break;
            }
            E(i, k) = std::max(0.0, e);
        }
    }

    // A class that would lose more than its erodible thickness is not
    // picked up at all.
    for (I32 k = 1; k <= ns; ++k) {
        for (I32 i = 1; i <= nn; ++i) {
            // SETTLE_DEPOSIT turns a rate into a thickness over the step. With a store of -0.002
            // and a factor of 0.5 the limit is 0.004, so a pick-up of 0.005 is dropped to zero.
            if (E(i, k) > std::fabs(m.GRAIN_STORE(i, k)) / m.SETTLE_DEPOSIT(k)) E(i, k) = 0.0;
        }
    }

    // Element integrals of the pick-up.
    elementIntegrals(m, ns, E, m.SEDIMENT_TRANSPORT_A89, ero);

    // Reference concentration.
    if (gc.knownReferenceProfile()) {
        for (I32 i = 1; i <= nn; ++i) {
            if (!active(i)) continue;
            const double us = m.USTAR(i), ub = s.NEAR_BED_SPEED(i);
            for (I32 k = 1; k <= ns; ++k) {
                const double cb = bottomConc(i, k);
                if (us == 0.0 || !suspended(i, k)) {
                    ca(i, k) = cb;
                } else if (gc.modifiedLaneKalinskeProfile()) {
                    const double z = m.FALL_VEL_BY_KARMAN(k) / us;
                    // This is cb divided by the profile factor, rearranged so that ub stands in
                    // the numerator and is not a divisor.
                    ca(i, k) = std::max(0.0, ub * cb / (us * SUS_PROFILE_INTEGRAL(ub / us, z, c)));
                } else {
                    double R = 0.0;
                    suspendedProfileFactor(gc.ICAS_00, us, ub, m.FALL_VEL_BY_KARMAN(k), R, c);
                    ca(i, k) = std::max(0.0, cb / R);
                }
            }
        }
    }

    // Deposition limit: what the bottom layer holds over the step.
    for (I32 i = 1; i <= nn; ++i) {
        if (!active(i)) continue;
        const double hb = m.LAYER_THICK(i, m.NODE_NLAYER(i));
        for (I32 k = 1; k <= ns; ++k) {
            f.SUS_DEPOSIT_CAP(i, k) = bottomConc(i, k) * hb / m.SETTLE_DIST(k);
            ca(i, k) = std::min(ca(i, k), f.SUS_DEPOSIT_CAP(i, k));
        }
    }

    // Element integrals of the reference concentration.
    elementIntegrals(m, ns, ca, m.SEDIMENT_TRANSPORT_A90, dep);

    // Bed thicknesses over the step, capped.
    for (I32 i = 1; i <= nn; ++i) {
        const double A = m.LUMPED_AREA(i, 1);
        const bool scaled = active(i) && A != 0.0;
        for (I32 k = 1; k <= ns; ++k) {
            if (scaled) {
                const double sk = m.SETTLE_DEPOSIT(k) / A;
                dep(i, k) = std::min(f.SUS_DEPOSIT_CAP(i, k), dep(i, k) * sk);
                // The integral mixes in the pick-up of neighbouring nodes, so the result can
                // exceed this node's own store even after the earlier test. It is therefore
                // limited again.
                ero(i, k) = std::min(std::fabs(m.GRAIN_STORE(i, k)), ero(i, k) * sk);
            } else {
                // Element integrals also reach nodes that are inactive or have no area, and their
                // shares are discarded here.
                dep(i, k) = ero(i, k) = 0.0;
            }
        }
    }

    // Net change, not below the erodible thickness.
    for (I32 i = 1; i <= nn; ++i) {
        if (!active(i)) continue;
        for (I32 k = 1; k <= ns; ++k) {
            const double net = dep(i, k) - ero(i, k), lim = m.GRAIN_STORE(i, k);
            // The store is zero or negative and acts as a floor. With lim = -0.002, a net of
            // -0.003 becomes -0.002, while a net of 0.001 passes unchanged.
            f.SUS_DZ_CLASS(i, k) = lim > net ? (std::fabs(lim) < 1e-14 ? 0.0 : lim) : net;
        }
    }
}

} // namespace layerflow
