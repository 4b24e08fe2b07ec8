/*
 * Computes vertical diffusivity from the balance of density stratification and velocity shear,
 * first at the interfaces between node layers and then averaged onto the active triangles.
 * RICHARDSON_KZ picks the speed-based or the vector-based formula and needs current thicknesses,
 * velocities or speeds, and densities.
 */
#include "layerflow/mixing/Richardson.h"

#include "layerflow/core/Extents.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

// Heavier water below makes x exceed 1 and damps the background value by x^-1.5. For densities 999
// over 1001, speeds 0.3 and 0.2, dz = 1 and gravity 9.8, x is about 7.53 and the result about
// 4.8e-6.
double richardsonDiffusivity(double rhoUpper, double rhoLower, double speedUpper, double speedLower, double dz,
                             double gravity)
{
    if (dz == 0.0) return 0.0;
    const double background = widen(1.0e-4f);
    const double s = (speedUpper - speedLower) / dz;
    const double rho = (rhoUpper + rhoLower) * 0.5;
    const double x = 1.0 - widen(3.33f) * ((rhoUpper - rhoLower) * gravity / dz) / (rho * (s * s));
    // Without shear, a stable density step makes x infinite and the result 0. Equal densities give
    // NaN, which fails this test and yields the background value.
    if (x > 1.0) {
        const double p = 1.0 / std::sqrt(x);
        return p * p * p * background;
    }
    return background;
}

// Uses the magnitude of the velocity difference, so direction counts: 0.2 against -0.2 along one
// axis is a difference of 0.4, where equal speeds would show none.
double richardsonVectorDiffusivity(double rhoUpper, double rhoLower, double du, double dv, double dz, double gravity)
{
    if (dz == 0.0) return 0.0;
    const double background = widen(1.0e-4f);
    const double sx = du / dz, sy = dv / dz;
    const double rho = (rhoUpper + rhoLower) * 0.5;
    const double x = 1.0 - widen(3.33f) * ((rhoUpper - rhoLower) * gravity / dz) / (rho * (sx * sx + sy * sy));
    if (x > 1.0) {
        const double r = 1.0 / std::sqrt(x);
        return background * r * r * r;
    }
    return background;
}

void RICHARDSON_KZ(ModelArrays& m, const GlobalConditions& gc, const Constants& c, RichardsonShear shear)
{
    const bool vector = shear == RichardsonShear::Vector;
    const std::int32_t nnode = static_cast<std::int32_t>(m.NODE_NLAYER.extent(1));
    const std::int32_t nlayer = static_cast<std::int32_t>(m.KZ_NODE.extent(2));
    requireTable(m.KZ_NODE, "KZ_NODE", nnode);
    std::int32_t top = 0;
    for (std::int32_t n = 1; n <= nnode; ++n) top = std::max(top, m.NODE_NLAYER(n));
    requireTable(m.KZ_NODE, "KZ_NODE", nnode, top);
    requireTable(m.LAYER_THICK, "LAYER_THICK", nnode, top);
    if (vector) {
        requireTable(m.U_VEL, "U_VEL", nnode, top);
        requireTable(m.V_VEL, "V_VEL", nnode, top);
    } else {
        requireTable(m.NODE_SPEED, "NODE_SPEED", nnode, top);
    }
    // A DENSITY table with fewer rows than there are nodes means uniform density, and it is then
    // never read.
    const bool uniform = m.DENSITY.extent(1) < nnode;
    if (!uniform) requireTable(m.DENSITY, "DENSITY", nnode, top);

    // Clearing first leaves zero at and below each node's last layer: a node with 3 layers gets
    // values only at k = 1 and 2.
    for (std::int32_t k = 1; k <= nlayer; ++k)
        for (std::int32_t n = 1; n <= nnode; ++n) m.KZ_NODE(n, k) = 0.0;
    for (std::int32_t n = 1; n <= nnode; ++n) {
        for (std::int32_t k = 1; k <= m.NODE_NLAYER(n) - 1; ++k) {
            // Distance between the two layer centres: thicknesses 2 and 4 give 3.
            const double dz = (m.LAYER_THICK(n, k) + m.LAYER_THICK(n, k + 1)) * 0.5;
            const double ru = uniform ? 0.0 : m.DENSITY(n, k);
            const double rl = uniform ? 0.0 : m.DENSITY(n, k + 1);
            // Zero thickness falls through to the formulas, which return 0.
            if (uniform && dz != 0.0) {
                m.KZ_NODE(n, k) = widen(1.0e-4f);
            } else if (vector) {
                m.KZ_NODE(n, k) = richardsonVectorDiffusivity(ru, rl, m.U_VEL(n, k) - m.U_VEL(n, k + 1),
                                                              m.V_VEL(n, k) - m.V_VEL(n, k + 1), dz, gc.GRAVITY);
            } else {
                m.KZ_NODE(n, k) =
                    richardsonDiffusivity(ru, rl, m.NODE_SPEED(n, k), m.NODE_SPEED(n, k + 1), dz, gc.GRAVITY);
            }
        }
    }

    const std::int32_t nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.KZ_NODE, "KZ_NODE", x.maxNode, x.maxLayer);
    requireTable(m.EDDY_DIFF_V, "EDDY_DIFF_V", nact, x.maxLayer);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t n1 = m.ELEM_LIST_NODES(i, 1), n2 = m.ELEM_LIST_NODES(i, 2), n3 = m.ELEM_LIST_NODES(i, 3);
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            // Rows follow the list position i, not the triangle number. A corner with no interface
            // at k contributes zero, so 1e-4, 1e-4 and 0 average to about 6.7e-5.
            m.EDDY_DIFF_V(i, k) = (m.KZ_NODE(n1, k) + m.KZ_NODE(n2, k) + m.KZ_NODE(n3, k)) * c.ONE_THIRD;
        }
    }
}

} // namespace layerflow
