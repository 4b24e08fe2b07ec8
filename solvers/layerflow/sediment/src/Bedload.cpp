/*
 * Computes the bedload of each grain class at the nodes and the bed change that follows from it.
 * BEDLOAD_RATES turns shear, near-bed direction and bed slope into rate vectors. BEDLOAD_VECTORS
 * then corrects these at exhausted nodes, supply boundaries and the shoreline, takes their
 * divergence over the triangles and limits the resulting change by the sediment available. The
 * rates in BedloadFields are handed from one to the other and edited in place, so the order is
 * fixed. Bed changes are negative for erosion, as is GRAIN_STORE, which makes the limits plain
 * comparisons.
 */
#include "layerflow/sediment/Bedload.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// Class weights per list position, the divergence pass and the Exner
// scaling, on the current rates.
void divergence(ModelArrays& m, const BedloadFields& q, const solver::FArray<double, 2>& weight, I32 ns, I32 ngrain,
                double exner)
{
    // The triangle sums are added to what the array already holds, so it must be 0 on entry.
    solver::FArray<double, 2>& DZ = m.SEDIMENT_TRANSPORT_A63;
    const I32 nlist = m.LAYER_NELEM(1);
    for (I32 l = 1; l <= nlist; ++l) {
        const I32 e = m.ELEM_LIST(l);
        const I32 p[3] = {m.ELEM_LIST_NODES(l, 1), m.ELEM_LIST_NODES(l, 2), m.ELEM_LIST_NODES(l, 3)};
        for (I32 k = 1; k <= ngrain; ++k) {
            double div = 0.0;
            for (int c = 0; c < 3; ++c) {
                div += q.QB_CLASS_X(p[c], k) * m.ELEM_DNDX(e, c + 1) + q.QB_CLASS_Y(p[c], k) * m.ELEM_DNDY(e, c + 1);
            }
            // The weight belongs to the triangle, not to the node, so all three corners receive
            // the same amount of a class.
            const double D = div * m.ELEM_AREA3(e) * weight(l, k);
            for (int c = 0; c < 3; ++c) DZ(p[c], k) += D;
        }
    }
    for (I32 i = 1; i <= ns; ++i) {
        if (m.WET_LAYER(i, 1) == 1 && m.LUMPED_AREA(i, 1) != 0.0) {
            // Scaling by the lumped area follows once all triangles are summed; a node that is dry
            // or has no area ends with no change.
            const double f = exner / m.LUMPED_AREA(i, 1);
            for (I32 k = 1; k <= ngrain; ++k) DZ(i, k) *= f;
        } else {
            for (I32 k = 1; k <= ngrain; ++k) DZ(i, k) = 0.0;
        }
    }
}

} // namespace

void BedloadFields::allocate(const Dimensions& d)
{
    QB_CLASS_X.allocate(d.NNODE, d.NGRAIN_SED);
    QB_CLASS_Y.allocate(d.NNODE, d.NGRAIN_SED);
    SUPPLY_FLAG.allocate(d.NNODE);
}

double RESISTANCE_LAW(double tauStar, double R, double ustar, double Us)
{
    // V is compared with a reference ratio that grows with R. For R = 64 it is 7.66 * 2 = 15.32: V
    // = 15.32 returns tauStar unchanged and V = 7.66 returns 0.354 of it. The two references meet
    // at about 21.6 for R = 500.
    const double V = std::fabs(Us / ustar);
    if (R < 500.0) return tauStar * std::pow(V / (widen(7.66f) * std::pow(R, widen(1.0f / 6.0f))), 1.5);
    return tauStar * std::pow(V / (widen(11.59f) * std::pow(R, widen(0.1f))), widen(5.0f / 3.0f));
}

void BEDLOAD_RATES(const Dimensions& d, const ModelArrays& m, const BedShearFields& s, BedloadFields& q,
                   const GlobalConditions& gc)
{
    const I32 ngrain = gc.NGRAIN;
    const int form = gc.IFCS_00;
    // For another formula number, and for nodes and classes skipped below, the rates are not
    // written, so earlier values would remain; they must be cleared beforehand.
    if (form < 0 || form > 2) return;
    for (I32 i = 1; i <= d.NNODE_SED; ++i) {
        const double us = m.USTAR(i);
        if (us == 0.0) continue;
        const double tx = s.TRANS_DIR_X(i), ty = s.TRANS_DIR_Y(i);
        // Component of the mean velocity along the flow, with the flow direction recovered from
        // the transverse one.
        const double Us = s.DEPTH_MEAN_V(i) * tx - s.DEPTH_MEAN_U(i) * ty;
        const double friction = 2.0 * (us / Us) * (us / Us);
        for (I32 k = 1; k <= ngrain; ++k) {
            const double ts = s.TAU_STAR(i, k), tc = m.TAUSTAR_CK(i, k), Q = m.GRAIN_SQRT_SGD3(k);
            // Written in the negative so that a NaN shear is skipped as well.
            if (!(ts > tc)) continue;
            double rate = 0.0, r = 0.0;
            if (form == 0) {
                const double R = m.COLUMN_HEIGHT(i, 1) * m.GRAIN_INV2D(k);
                const double tp = RESISTANCE_LAW(ts, R, us, Us);
                // The reduced shear tp can lie below tc even though ts does not, and a negative
                // base to the power 1.5 would give NaN. With tp - tc = 0.04 the rate is 8 * 0.008
                // = 0.064 times Q.
                if (!(tp - tc > 0.0)) continue;
                rate = Q * 8.0 * std::pow(tp - tc, 1.5);
                r = std::sqrt(tc / ts) * gc.SLOPE_COEF;
            } else if (form == 1) {
                // For ts = 0.12 and tc = 0.03, a is 0.25 and sa 0.5, so the rate is 17 * 0.0416 *
                // 0.75 * 0.5 = 0.265 times Q.
                const double a = tc / ts, sa = a > 0.0 ? std::sqrt(a) : 0.0;
                rate = Q * 17.0 * std::pow(ts, 1.5) * (1.0 - a) * (1.0 - sa);
                r = sa * gc.SLOPE_COEF;
            } else {
                // The rate itself has no threshold term; tc acts through the test above and
                // through the slope factor r.
                rate = Q * widen(0.1f) * std::pow(ts, 2.5) / friction;
                r = std::sqrt(tc / ts) * gc.SLOPE_COEF;
            }
            // Slopes are positive uphill, so a bed rising downstream reduces qs and one rising to
            // the right pushes the load to the left. The factor r shrinks as the shear grows
            // beyond its threshold.
            const double qs = rate * (s.NEAR_BED_COS(i) - r * s.BED_SLOPE_S(i));
            const double qn = rate * (s.NEAR_BED_SIN(i) - r * s.BED_SLOPE_N(i));
            // Turns the along-flow and cross-flow parts back into x and y.
            q.QB_CLASS_X(i, k) = tx * qn - ty * qs;
            q.QB_CLASS_Y(i, k) = tx * qs + ty * qn;
        }
    }
}

// The first divergence adds to SEDIMENT_TRANSPORT_A63 without clearing it, so the caller must pass
// it as 0.
void BEDLOAD_VECTORS(const Dimensions& d, ModelArrays& m, BedloadFields& q, const GlobalConditions& gc)
{
    const I32 ns = d.NNODE_SED, ngrain = gc.NGRAIN, nlist = m.LAYER_NELEM(1);
    solver::FArray<double, 2>& DZ = m.SEDIMENT_TRANSPORT_A63;
    const solver::FArray<double, 2>& DZ_SUM = m.INIT_SCALARS_A98;
    const solver::FArray<double, 2>& ERODIBLE = m.GRAIN_STORE;
    auto wet = [&](I32 i) { return m.WET_LAYER(i, 1) == 1; };
    auto zeroRate = [&](I32 i, I32 k) { q.QB_CLASS_X(i, k) = q.QB_CLASS_Y(i, k) = 0.0; };

    // Clear the node bedload and the work.
    m.BEDLOAD_X.fill(0.0);
    m.BEDLOAD_Y.fill(0.0);
    // The extents are kept at 1 or more for a step without active triangles.
    solver::FArray<double, 2> weight(std::max(nlist, 1), std::max(ngrain, 1));
    // A class with nothing to erode carries no bedload.
    for (I32 i = 1; i <= ns; ++i) {
        for (I32 k = 1; k <= ngrain; ++k) {
            // GRAIN_STORE is minus the erodible thickness, so 0 or above means that nothing is
            // left.
            if (ERODIBLE(i, k) >= 0.0) zeroRate(i, k);
        }
    }
    // Supply boundaries scale their rates (a node listed twice twice).
    for (I32 j = 1; j <= gc.NSUPPLY_NODES; ++j) {
        const I32 i = m.SUPPLY_NODES(j);
        if (i < 1 || i > ns) continue;
        for (I32 k = 1; k <= ngrain; ++k) {
            q.QB_CLASS_X(i, k) *= m.BED_BND_RATIO(j);
            q.QB_CLASS_Y(i, k) *= m.BED_BND_RATIO(j);
        }
    }
    // At the shoreline a rate to the right of it runs along it.
    for (I32 j = 1; j <= m.LAYER_EDGE_COUNT(1); ++j) {
        const I32 i = m.LAYER_EDGE_NODE(j, 1);
        if (i < 1 || i > ns) continue;
        const double tx = m.LAYER_EDGE_COS(j, 1), ty = m.LAYER_EDGE_SIN(j, 1);
        for (I32 k = 1; k <= ngrain; ++k) {
            const double qx = q.QB_CLASS_X(i, k), qy = q.QB_CLASS_Y(i, k);
            // The cross product is negative when the rate points to the right of the edge
            // direction; only its part along the edge is kept. For direction (1, 0), a rate of (2,
            // -1) becomes (2, 0).
            if (qy * tx - qx * ty < 0.0) {
                const double s = tx * qx + ty * qy;
                q.QB_CLASS_X(i, k) = s * tx;
                q.QB_CLASS_Y(i, k) = s * ty;
            }
        }
    }
    // Class weights of every active triangle: 1 with one class, else the
    // exchange-layer fractions weighted by the corner thicknesses.
    for (I32 l = 1; l <= nlist; ++l) {
        if (ngrain == 1) {
            weight(l, 1) = 1.0;
            continue;
        }
        const I32 p[3] = {m.ELEM_LIST_NODES(l, 1), m.ELEM_LIST_NODES(l, 2), m.ELEM_LIST_NODES(l, 3)};
        const double T[3] = {m.BED_LAYER_THICK(p[0], 1), m.BED_LAYER_THICK(p[1], 1), m.BED_LAYER_THICK(p[2], 1)};
        const double sumT = T[0] + T[1] + T[2];
        if (sumT <= 0.0) continue;
        double S = 0.0;
        for (I32 k = 1; k <= ngrain; ++k) {
            double w = 0.0;
            // A thicker corner counts for more: thicknesses 0.1, 0.1 and 0.2 with fractions 0.5,
            // 0.5 and 0.25 give 0.375.
            for (int c = 0; c < 3; ++c) w += m.BED_FRACTION(p[c], k, 1) * T[c] / sumT;
            weight(l, k) = std::max(0.0, w);
            S += weight(l, k);
        }
        for (I32 k = 1; k <= ngrain; ++k) weight(l, k) = S != 0.0 ? weight(l, k) / S : 0.0;
    }
    // 6, 7. Divergence and bed change.
    divergence(m, q, weight, ns, ngrain, gc.EXNER_COEF);
    // Erosion limit: rates of the pairs that may not erode are cleared
    // and the divergence is taken once more.
    bool refused = false;
    for (I32 i = 1; i <= ns; ++i) {
        for (I32 k = 1; k <= ngrain; ++k) {
            // Both sides are negative for erosion. With 0.02 erodible, ERODIBLE is -0.02: a change
            // of -0.01 is allowed, one of -0.03 is refused. Dry nodes are refused too.
            const bool allowed = wet(i) && (q.SUPPLY_FLAG(i) == 1 || ERODIBLE(i, k) < DZ(i, k));
            if (!allowed) {
                zeroRate(i, k);
                refused = true;
            }
        }
    }
    // A cleared rate also alters the divergence at neighbouring nodes, so all changes are rebuilt
    // from 0 rather than corrected one by one. The test is not repeated, and what still exceeds
    // the store is cut at the end.
    if (refused) {
        for (I32 i = 1; i <= ns; ++i) {
            for (I32 k = 1; k <= ngrain; ++k) DZ(i, k) = 0.0;
        }
        divergence(m, q, weight, ns, ngrain, gc.EXNER_COEF);
    }
    // Node bedload for the results.
    for (I32 i = 1; i <= ns; ++i) {
        for (I32 k = 1; k <= ngrain; ++k) {
            // Summed after the limits so that the results show the rates actually used.
            m.BEDLOAD_X(i) += m.BED_FRACTION(i, k, 1) * q.QB_CLASS_X(i, k);
            m.BEDLOAD_Y(i) += m.BED_FRACTION(i, k, 1) * q.QB_CLASS_Y(i, k);
        }
    }
    // On a non-erodible bed a node changes only where sediment can come
    // from a neighbour at or above it.
    for (I32 i = 1; i <= ns; ++i) {
        if (!wet(i)) continue;
        // The test reads levels and accumulated changes but not this step's DZ, so zeroing one
        // node cannot affect the answer for the next and the node order does not matter.
        auto fed = [&](const auto& movable) {
            for (I32 s = 1; s <= m.NODE_RING_COUNT(i); ++s) {
                const I32 j = m.NODE_RING(i, s);
                if (m.BED_ELEV(j) >= m.BED_ELEV(i) && (m.FIXED_BED_TYPE(j) == 0 || movable(j))) return true;
            }
            return false;
        };
        if (ngrain == 1) {
            // A single class is judged by the total bed change against its lowest allowed value,
            // several classes by each one's own sum.
            if (m.BED_CHANGE(i) <= m.MOVABLE_DEPTH(i) &&
                !fed([&](I32 j) { return m.BED_CHANGE(j) > m.MOVABLE_DEPTH(j); })) {
                DZ(i, 1) = 0.0;
            }
        } else {
            for (I32 k = 1; k <= ngrain; ++k) {
                if (DZ_SUM(i, k) <= ERODIBLE(i, k) && !fed([&](I32 j) { return DZ_SUM(j, k) > ERODIBLE(j, k); })) {
                    DZ(i, k) = 0.0;
                }
            }
        }
    }
    // No class erodes more than it has.
    for (I32 i = 1; i <= ns; ++i) {
        if (!wet(i)) continue;
        // A change of -0.03 against a store of -0.02 becomes -0.02; deposition passes unchanged
        // while the store is not positive.
        for (I32 k = 1; k <= ngrain; ++k) DZ(i, k) = std::max(DZ(i, k), ERODIBLE(i, k));
    }
}

} // namespace layerflow
