#include "layerflow/mixing/EddyViscosity.h"

#include "layerflow/mesh/Kernels.h"
#include "layerflow/mixing/Extents.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/mixing/Upwind.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

std::int32_t surfaceCount(const ModelArrays& m) { return m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0; }

// Triangles that reach layer 2 (none in a one-layer run).
std::int32_t deepCount(const ModelArrays& m)
{
    return m.LAYER_NELEM.extent(1) >= 2 ? std::min(m.LAYER_NELEM(2), surfaceCount(m)) : 0;
}

// The listed triangles, checked against the node and element tables that
// every stage reads.
ListExtent checkedList(const ModelArrays& m)
{
    const ListExtent x = listExtent(surfaceCount(m), m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER, &m.ELEM_LIST_NODES);
    requireTable(m.MOM_RHS_U, "MOM_RHS_U", x.maxNode, x.maxLayer);
    requireTable(m.MOM_RHS_V, "MOM_RHS_V", x.maxNode, x.maxLayer);
    requireTable(m.U_VEL, "U_VEL", x.maxNode, x.maxLayer);
    requireTable(m.V_VEL, "V_VEL", x.maxNode, x.maxLayer);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);
    return x;
}

// The three nodes of position i.
struct Corners {
    std::int32_t n[3];
    Corners(const ModelArrays& m, std::int32_t i)
        : n{m.ELEM_LIST_NODES(i, 1), m.ELEM_LIST_NODES(i, 2), m.ELEM_LIST_NODES(i, 3)}
    {}
    std::int32_t operator()(int r) const { return n[r - 1]; }
};

// The k-epsilon viscosity of one direction: k = 2.07 u*^2,
// eps = 0.17 k^1.5 / l, nu = C_MU k^2 / eps (0 when eps is 0).
double kEpsilonViscosity(double ustar, double length, double cmu)
{
    const double k = widen(2.07f) * (ustar * ustar);
    const double eps = std::sqrt(k) * widen(0.17f) * k / length;
    return eps == 0.0 ? 0.0 : cmu * (k * k) / eps;
}

// Zero-equation viscosity (ICON(9) = 2).
void zeroEquationViscosity(ModelArrays& m, const ListExtent& x)
{
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.ELEM_AREA_REL, "ELEM_AREA_REL", x.maxElem);
    requireTable(m.ELEM_LAYER_THICK, "ELEM_LAYER_THICK", nact, x.maxLayer);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            const double c0 = m.EDY_PAR_H(e, k);
            double nx = m.FRIC_X(i, k) * m.ELEM_AREA_REL(e) * m.ELEM_LAYER_THICK(i, k);
            double ny = m.FRIC_Y(i, k) * m.ELEM_AREA_REL(e) * m.ELEM_LAYER_THICK(i, k);
            if (c0 != 0.0) {
                nx = c0 * nx;
                ny = c0 * ny;
            }
            m.EDDY_VISC_X(i, k) = upwindDiffusivity(nx, m.ELEM_URANGE(i, k));
            m.EDDY_VISC_Y(i, k) = upwindDiffusivity(ny, m.ELEM_VRANGE(i, k));
        }
    }
}

void requireViscosityTables(const ModelArrays& m, const ListExtent& x)
{
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.EDY_PAR_H, "EDY_PAR_H", x.maxElem, x.maxLayer);
    requireTable(m.EDY_PAR_A, "EDY_PAR_A", x.maxElem, x.maxLayer);
    requireTable(m.FRIC_X, "FRIC_X", nact, x.maxLayer);
    requireTable(m.FRIC_Y, "FRIC_Y", nact, x.maxLayer);
    requireTable(m.ELEM_URANGE, "ELEM_URANGE", nact, x.maxLayer);
    requireTable(m.ELEM_VRANGE, "ELEM_VRANGE", nact, x.maxLayer);
    requireTable(m.EDDY_VISC_X, "EDDY_VISC_X", nact, x.maxLayer);
    requireTable(m.EDDY_VISC_Y, "EDDY_VISC_Y", nact, x.maxLayer);
}

// Vegetation drag (ICON(15) = 1 consistent, 2 lumped).
void vegetationDrag(ModelArrays& m, std::int32_t form, const ListExtent& x)
{
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.VEG_HEIGHT, "VEG_HEIGHT", x.maxElem, x.maxLayer);
    requireTable(m.VEG_COEF, "VEG_COEF", x.maxElem);
    requireTable(m.ELEM_AREA3, "ELEM_AREA3", x.maxElem);
    requireTable(m.QX_SPEED, "QX_SPEED", x.maxNode, x.maxLayer);
    requireTable(m.QY_SPEED, "QY_SPEED", x.maxNode, x.maxLayer);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, x.maxLayer);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        const Corners n(m, i);
        const double cv = m.VEG_COEF(e);
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            if (m.VEG_HEIGHT(e, k) == 0.0) continue;
            if (form == 1) {
                const double gx[3] = {m.QX_SPEED(n(1), k) * cv, m.QX_SPEED(n(2), k) * cv, m.QX_SPEED(n(3), k) * cv};
                const double gy[3] = {m.QY_SPEED(n(1), k) * cv, m.QY_SPEED(n(2), k) * cv, m.QY_SPEED(n(3), k) * cv};
                for (int r = 1; r <= 3; ++r) {
                    double sx = 0.0, sy = 0.0;
                    for (int c = 1; c <= 3; ++c) {
                        sx += m.LAYER_ELEM_MASS(i, r, c, k) * gx[c - 1];
                        sy += m.LAYER_ELEM_MASS(i, r, c, k) * gy[c - 1];
                    }
                    m.MOM_RHS_U(n(r), k) += sx;
                    m.MOM_RHS_V(n(r), k) += sy;
                }
            } else {
                for (int r = 1; r <= 3; ++r) {
                    m.MOM_RHS_U(n(r), k) += m.QX_SPEED(n(r), k) * cv * m.ELEM_AREA3(e) * m.VEG_HEIGHT(e, k);
                    m.MOM_RHS_V(n(r), k) += m.QY_SPEED(n(r), k) * cv * m.ELEM_AREA3(e) * m.VEG_HEIGHT(e, k);
                }
            }
        }
    }
}

// The level-gradient term of layer densities constant per layer.
void uniformPressure(ModelArrays& m, const ListExtent& x)
{
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.PRESS_WEIGHT, "PRESS_WEIGHT", nact, x.maxLayer);
    requireTable(m.LEVEL_SLOPE_X, "LEVEL_SLOPE_X", nact);
    requireTable(m.LEVEL_SLOPE_Y, "LEVEL_SLOPE_Y", nact);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const Corners n(m, i);
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            for (int r = 1; r <= 3; ++r) {
                m.MOM_RHS_U(n(r), k) += m.PRESS_WEIGHT(i, r, k) * m.LEVEL_SLOPE_X(i);
                m.MOM_RHS_V(n(r), k) += m.PRESS_WEIGHT(i, r, k) * m.LEVEL_SLOPE_Y(i);
            }
        }
    }
}

} // namespace

void KEPS_VISCOSITY(ModelArrays& m, const Constants& c)
{
    const ListExtent x = listExtent(surfaceCount(m), m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER);
    requireViscosityTables(m, x);
    requireTable(m.ELEM_SPAN2_X, "ELEM_SPAN2_X", x.maxElem);
    requireTable(m.ELEM_SPAN2_Y, "ELEM_SPAN2_Y", x.maxElem);
    const std::int32_t nact = surfaceCount(m);
    auto enhanced = [&](double nu, double a) {
        const double L = UPWIND_COEF(a, nu);
        return nu * (1.0 + (std::max(L, c.LANGEVIN_1) - c.LANGEVIN_1) * c.LANGEVIN_SPAN);
    };
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            const double nx = kEpsilonViscosity(m.FRIC_X(i, k), m.ELEM_SPAN2_X(e), c.C_MU);
            const double ny = kEpsilonViscosity(m.FRIC_Y(i, k), m.ELEM_SPAN2_Y(e), c.C_MU);
            const double ax = m.ELEM_URANGE(i, k), ay = m.ELEM_VRANGE(i, k);
            const double c0 = m.EDY_PAR_H(e, k);
            if (c0 == 0.0) {
                m.EDDY_VISC_X(i, k) = upwindDiffusivity(nx, ax);
                m.EDDY_VISC_Y(i, k) = upwindDiffusivity(ny, ay);
            } else {
                m.EDDY_VISC_X(i, k) = enhanced(c0 * nx, ax);
                m.EDDY_VISC_Y(i, k) = enhanced(c0 * ny, ay);
            }
        }
    }
}

void MOMENTUM_FORCING(ModelArrays& m, const GlobalConditions& gc)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.LEVEL_RISE, "LEVEL_RISE", x.maxNode);
    requireTable(m.LEVEL_SLOPE_X, "LEVEL_SLOPE_X", nact);
    requireTable(m.LEVEL_SLOPE_Y, "LEVEL_SLOPE_Y", nact);
    requireTable(m.REF_SLOPE_X, "REF_SLOPE_X", nact);
    requireTable(m.REF_SLOPE_Y, "REF_SLOPE_Y", nact);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, x.maxLayer);
    requireTable(m.ELEM_MATRIX_3D, "ELEM_MATRIX_3D", x.maxElem, 3);
    requireTable(m.QX_SPEED, "QX_SPEED", x.maxNode, x.maxLayer);
    requireTable(m.QY_SPEED, "QY_SPEED", x.maxNode, x.maxLayer);
    requireTable(m.BED_FRICTION, "BED_FRICTION", nact);
    requireTable(m.BED_FRICTION_FX, "BED_FRICTION_FX", nact, 3);
    requireTable(m.BED_FRICTION_FY, "BED_FRICTION_FY", nact, 3);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, x.maxLayer);
    const bool wind = gc.icon(14) >= 1;
    if (wind) {
        requireTable(m.WIND_FORCE_X, "WIND_FORCE_X", nact, 3);
        requireTable(m.WIND_FORCE_Y, "WIND_FORCE_Y", nact, 3);
    }
    const double f = gc.CORIOLIS;
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        const Corners n(m, i);
        double sx = 0.0, sy = 0.0;
        for (int r = 1; r <= 3; ++r) {
            sx += m.ELEM_DNDX(e, r) * m.LEVEL_RISE(n(r));
            sy += m.ELEM_DNDY(e, r) * m.LEVEL_RISE(n(r));
        }
        m.LEVEL_SLOPE_X(i) = sx;
        m.LEVEL_SLOPE_Y(i) = sy;

        const std::int32_t nl = m.ACTIVE_ELEM_NLAYER(i);
        for (std::int32_t k = 1; k <= nl; ++k) {
            for (int r = 1; r <= 3; ++r) {
                m.MOM_RHS_U(n(r), k) += m.ELEM_NODE_THICK(i, r, k) * m.REF_SLOPE_X(i);
                m.MOM_RHS_V(n(r), k) += m.ELEM_NODE_THICK(i, r, k) * m.REF_SLOPE_Y(i);
            }
        }

        if (nl >= 1) {
            const std::int32_t b = nl;
            const double fx[3] = {m.QX_SPEED(n(1), b) * m.BED_FRICTION(i), m.QX_SPEED(n(2), b) * m.BED_FRICTION(i),
                                  m.QX_SPEED(n(3), b) * m.BED_FRICTION(i)};
            const double fy[3] = {m.QY_SPEED(n(1), b) * m.BED_FRICTION(i), m.QY_SPEED(n(2), b) * m.BED_FRICTION(i),
                                  m.QY_SPEED(n(3), b) * m.BED_FRICTION(i)};
            for (int r = 1; r <= 3; ++r) {
                double tx = 0.0, ty = 0.0;
                for (int q = 1; q <= 3; ++q) {
                    tx += m.ELEM_MATRIX_3D(e, r, q) * fx[q - 1];
                    ty += m.ELEM_MATRIX_3D(e, r, q) * fy[q - 1];
                }
                m.BED_FRICTION_FX(i, r) = tx;
                m.BED_FRICTION_FY(i, r) = ty;
                m.MOM_RHS_U(n(r), b) += tx;
                m.MOM_RHS_V(n(r), b) += ty;
            }
        }

        if (wind && nl >= 1) {
            for (int r = 1; r <= 3; ++r) {
                m.MOM_RHS_U(n(r), 1) -= m.WIND_FORCE_X(i, r);
                m.MOM_RHS_V(n(r), 1) -= m.WIND_FORCE_Y(i, r);
            }
        }

        for (std::int32_t k = 1; k <= nl; ++k) {
            const double u[3] = {m.U_VEL(n(1), k), m.U_VEL(n(2), k), m.U_VEL(n(3), k)};
            const double v[3] = {m.V_VEL(n(1), k), m.V_VEL(n(2), k), m.V_VEL(n(3), k)};
            for (int r = 1; r <= 3; ++r) {
                double mu = 0.0, mv = 0.0;
                for (int c = 1; c <= 3; ++c) {
                    mu += m.LAYER_ELEM_MASS(i, r, c, k) * u[c - 1];
                    mv += m.LAYER_ELEM_MASS(i, r, c, k) * v[c - 1];
                }
                m.MOM_RHS_V(n(r), k) += f * mu;
                m.MOM_RHS_U(n(r), k) -= f * mv;
            }
        }
    }
}

void EDDY_PRSS_TERMS(ModelArrays& m, const GlobalConditions& gc)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m), ndeep = deepCount(m);
    requireTable(m.POISSON_PRESSURE, "POISSON_PRESSURE", x.maxNode, x.maxLayer);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, x.maxLayer);
    const double g0 = gc.GRAVITY / 1000.0;
    // The node weights of the pressure gradient of position i and layer k.
    auto weights = [&](std::int32_t i, std::int32_t k, const Corners& n, double ax[3], double ay[3]) {
        const std::int32_t e = m.ELEM_LIST(i);
        double px = 0.0, py = 0.0;
        for (int r = 1; r <= 3; ++r) {
            px += m.ELEM_DNDX(e, r) * m.POISSON_PRESSURE(n(r), k);
            py += m.ELEM_DNDY(e, r) * m.POISSON_PRESSURE(n(r), k);
        }
        for (int r = 1; r <= 3; ++r) {
            ax[r - 1] = m.ELEM_NODE_THICK(i, r, k) * px;
            ay[r - 1] = m.ELEM_NODE_THICK(i, r, k) * py;
        }
    };
    for (std::int32_t i = ndeep + 1; i <= nact; ++i) {
        if (m.ACTIVE_ELEM_NLAYER(i) < 1) continue;
        const Corners n(m, i);
        double ax[3], ay[3];
        weights(i, 1, n, ax, ay);
        for (int r = 1; r <= 3; ++r) {
            m.MOM_RHS_U(n(r), 1) += ax[r - 1] * g0;
            m.MOM_RHS_V(n(r), 1) += ay[r - 1] * g0;
        }
    }
    for (std::int32_t i = 1; i <= ndeep; ++i) {
        const std::int32_t nl = m.ACTIVE_ELEM_NLAYER(i);
        if (nl < 2) continue;
        const Corners n(m, i);
        double sx[3] = {0.0, 0.0, 0.0}, sy[3] = {0.0, 0.0, 0.0};
        for (std::int32_t k = 1; k <= nl; ++k) {
            double ax[3], ay[3];
            weights(i, k, n, ax, ay);
            for (int r = 1; r <= 3; ++r) {
                sx[r - 1] += ax[r - 1];
                sy[r - 1] += ay[r - 1];
            }
            if (k == 1) continue;
            for (int r = 1; r <= 3; ++r) {
                m.MOM_RHS_U(n(r), k) += g0 * sx[r - 1];
                m.MOM_RHS_V(n(r), k) += g0 * sy[r - 1];
            }
        }
    }
}

void EDDY_DENSITY_TERMS(ModelArrays& m, const GlobalConditions& gc)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m), ndeep = deepCount(m);
    requireTable(m.DENSITY, "DENSITY", x.maxNode, x.maxLayer);
    requireTable(m.LEVEL_RISE, "LEVEL_RISE", x.maxNode);
    requireTable(m.LEVEL_SLOPE_X, "LEVEL_SLOPE_X", nact);
    requireTable(m.LEVEL_SLOPE_Y, "LEVEL_SLOPE_Y", nact);
    requireTable(m.ELEM_TENSOR4_H, "ELEM_TENSOR4_H", nact, x.maxLayer);
    requireTable(m.DEN_PRESS_SUM, "DEN_PRESS_SUM", nact, x.maxLayer);
    requireTable(m.DEN_GRAD_X, "DEN_GRAD_X", nact, x.maxLayer);
    requireTable(m.DEN_GRAD_Y, "DEN_GRAD_Y", nact, x.maxLayer);
    requireTable(m.LAY_DEP, "LAY_DEP", x.maxLayer - 1);
    const double g0 = gc.GRAVITY / 1000.0;

    // Surface part: the level change weighted by the surface density.
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        const Corners n(m, i);
        const double rho1[3] = {m.DENSITY(n(1), 1), m.DENSITY(n(2), 1), m.DENSITY(n(3), 1)};
        const double dz[3] = {m.LEVEL_RISE(n(1)), m.LEVEL_RISE(n(2)), m.LEVEL_RISE(n(3))};
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            double w1[3][3];
            for (int b = 1; b <= 3; ++b)
                for (int a = 1; a <= 3; ++a)
                    w1[a - 1][b - 1] = g0 * (m.ELEM_TENSOR4_H(i, a, b, 1, k) + m.ELEM_TENSOR4_H(i, a, b, 2, k) +
                                             m.ELEM_TENSOR4_H(i, a, b, 3, k));
            double gx = 0.0, gy = 0.0;
            for (int r = 1; r <= 3; ++r) {
                gx += m.ELEM_DNDX(e, r) * m.DENSITY(n(r), k);
                gy += m.ELEM_DNDY(e, r) * m.DENSITY(n(r), k);
            }
            m.DEN_GRAD_X(i, k) = gx;
            m.DEN_GRAD_Y(i, k) = gy;
            for (int r = 1; r <= 3; ++r) {
                double w2 = 0.0, w3 = 0.0, s = 0.0;
                for (int b = 1; b <= 3; ++b) {
                    w2 += w1[r - 1][b - 1] * rho1[b - 1];
                    w3 += w1[r - 1][b - 1] * dz[b - 1];
                    s += w1[r - 1][b - 1];
                }
                m.DEN_PRESS_SUM(i, r, k) = s;
                m.MOM_RHS_U(n(r), k) += w2 * m.LEVEL_SLOPE_X(i) + w3 * m.DEN_GRAD_X(i, 1);
                m.MOM_RHS_V(n(r), k) += w2 * m.LEVEL_SLOPE_Y(i) + w3 * m.DEN_GRAD_Y(i, 1);
            }
        }
    }

    // Internal part: the density gradients of the layers above, each by its
    // nominal thickness.
    for (std::int32_t i = 1; i <= ndeep; ++i) {
        const std::int32_t nl = m.ACTIVE_ELEM_NLAYER(i);
        if (nl < 2) continue;
        const Corners n(m, i);
        for (std::int32_t k = 2; k <= nl; ++k) {
            for (int r = 1; r <= 3; ++r) {
                const double s = m.DEN_PRESS_SUM(i, r, k);
                double tx = 0.0, ty = 0.0;
                for (std::int32_t q = 1; q <= k - 1; ++q) {
                    tx += m.LAY_DEP(q) * s * m.DEN_GRAD_X(i, q);
                    ty += m.LAY_DEP(q) * s * m.DEN_GRAD_Y(i, q);
                }
                m.MOM_RHS_U(n(r), k) += tx;
                m.MOM_RHS_V(n(r), k) += ty;
            }
        }
    }
}

void VERTICAL_SHEAR(ModelArrays& m)
{
    interfaceDifferences(m);
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    std::int32_t top = 0;
    for (std::int64_t n = 1; n <= nnode; ++n) top = std::max(top, m.NODE_NLAYER(n));
    requireTable(m.SHEAR_MAG, "SHEAR_MAG", nnode, top);
    for (std::int64_t n = 1; n <= nnode; ++n) {
        for (std::int32_t k = 1; k <= m.NODE_NLAYER(n) - 1; ++k) {
            const double du = m.DU_IFACE(n, k), dv = m.DV_IFACE(n, k);
            m.SHEAR_MAG(n, k) = (du == 0.0 && dv == 0.0) ? 0.0 : std::sqrt(du * du + dv * dv);
        }
    }

    const ListExtent x = checkedList(m);
    const std::int32_t ndeep = deepCount(m);
    requireTable(m.ELEM_MATRIX, "ELEM_MATRIX", x.maxElem, 3);
    requireTable(m.IFACE_FRICTION, "IFACE_FRICTION", ndeep, x.maxLayer - 1);
    requireTable(m.SHEAR_MAG, "SHEAR_MAG", x.maxNode, x.maxLayer);
    requireTable(m.DU_IFACE, "DU_IFACE", x.maxNode, x.maxLayer);
    requireTable(m.DV_IFACE, "DV_IFACE", x.maxNode, x.maxLayer);
    for (std::int32_t i = 1; i <= ndeep; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        const Corners n(m, i);
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i) - 1; ++k) {
            const double f = m.IFACE_FRICTION(i, k);
            for (int r = 1; r <= 3; ++r) {
                double tx = 0.0, ty = 0.0;
                for (int q = 1; q <= 3; ++q) {
                    const double w = m.ELEM_MATRIX(e, r, q) * f * m.SHEAR_MAG(n(q), k);
                    tx += w * m.DU_IFACE(n(q), k);
                    ty += w * m.DV_IFACE(n(q), k);
                }
                m.MOM_RHS_U(n(r), k) += tx;
                m.MOM_RHS_U(n(r), k + 1) -= tx;
                m.MOM_RHS_V(n(r), k) += ty;
                m.MOM_RHS_V(n(r), k + 1) -= ty;
            }
        }
    }
}

void EDDY_ELEMENT_TERMS(ModelArrays& m)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, x.maxLayer);
    requireTable(m.ELEM_ADV_MAT, "ELEM_ADV_MAT", nact, x.maxLayer);
    requireTable(m.ELEM_DIFF_MAT_X, "ELEM_DIFF_MAT_X", nact, x.maxLayer);
    requireTable(m.ELEM_DIFF_MAT_Y, "ELEM_DIFF_MAT_Y", nact, x.maxLayer);
    requireTable(m.EDDY_VISC_X, "EDDY_VISC_X", nact, x.maxLayer);
    requireTable(m.EDDY_VISC_Y, "EDDY_VISC_Y", nact, x.maxLayer);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        const Corners n(m, i);
        const double dx[3] = {m.ELEM_DNDX(e, 1), m.ELEM_DNDX(e, 2), m.ELEM_DNDX(e, 3)};
        const double dy[3] = {m.ELEM_DNDY(e, 1), m.ELEM_DNDY(e, 2), m.ELEM_DNDY(e, 3)};
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            const double u[3] = {m.U_VEL(n(1), k), m.U_VEL(n(2), k), m.U_VEL(n(3), k)};
            const double v[3] = {m.V_VEL(n(1), k), m.V_VEL(n(2), k), m.V_VEL(n(3), k)};
            double M[3][3];
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) M[r][c] = m.LAYER_ELEM_MASS(i, r + 1, c + 1, k);
            double adv[3][3];
            for (int c = 0; c < 3; ++c) {
                const double q[3] = {dx[c] * u[0] + dy[c] * v[0], dx[c] * u[1] + dy[c] * v[1],
                                     dx[c] * u[2] + dy[c] * v[2]};
                for (int r = 0; r < 3; ++r) {
                    adv[r][c] = M[r][0] * q[0] + M[r][1] * q[1] + M[r][2] * q[2];
                    m.ELEM_ADV_MAT(i, r + 1, c + 1, k) = adv[r][c];
                }
            }
            const double ex = m.EDDY_VISC_X(i, k), ey = m.EDDY_VISC_Y(i, k);
            for (int r = 0; r < 3; ++r) {
                double au = 0.0, av = 0.0, xu = 0.0, xv = 0.0, yu = 0.0, yv = 0.0;
                for (int c = 0; c < 3; ++c) {
                    const double px = m.ELEM_DIFF_MAT_X(i, r + 1, c + 1, k), py = m.ELEM_DIFF_MAT_Y(i, r + 1, c + 1, k);
                    au += adv[r][c] * u[c];
                    av += adv[r][c] * v[c];
                    xu += px * u[c];
                    xv += px * v[c];
                    yu += py * u[c];
                    yv += py * v[c];
                }
                m.MOM_RHS_U(n(r + 1), k) += au + ex * xu + ey * yu;
                m.MOM_RHS_V(n(r + 1), k) += av + ex * xv + ey * yv;
            }
        }
    }
}

void EDDY_VISCOSITY(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const std::int32_t nact = surfaceCount(m);
    const ListExtent x = listExtent(nact, m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER);
    const std::int32_t method = gc.icon(9);
    if (method == 1) {
        KEPS_VISCOSITY(m, c);
    } else if (method == 2) {
        requireViscosityTables(m, x);
        zeroEquationViscosity(m, x);
    } else {
        UPWIND_DIFFUSIVITY_PAIR(nact, m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER, m.EDY_PAR_H, m.EDY_PAR_A, m.ELEM_UPEAK,
                                m.ELEM_VPEAK, m.EDDY_VISC_X, m.EDDY_VISC_Y);
    }

    MOMENTUM_FORCING(m, gc);
    const std::int32_t veg = gc.icon(15);
    if (veg == 1 || veg == 2) vegetationDrag(m, veg, checkedList(m));
    if (gc.PRSS_FRX == 1) {
        EDDY_PRSS_TERMS(m, gc);
    } else if (gc.icon(6) == 1) {
        EDDY_DENSITY_TERMS(m, gc);
    } else {
        uniformPressure(m, checkedList(m));
    }
    if (m.LAYER_NELEM.extent(1) >= 2) {
        VERTICAL_SHEAR(m);
        const ListExtent xn = checkedList(m);
        requireTable(m.W_VEL, "W_VEL", xn.maxNode, xn.maxLayer);
        requireTable(m.ELEM_MASS3, "ELEM_MASS3", xn.maxElem, 3);
        BUILD_LAYER_ELEMENT_MATRICES(
            m.LAYER_NELEM, m.ACTIVE_ELEM_NLAYER, m.ELEM_LIST, m.ELEM_LIST_NODES,
            {InterfaceTerms{&m.MOM_RHS_U, &m.W_VEL, &m.DU_IFACE}, InterfaceTerms{&m.MOM_RHS_V, &m.W_VEL, &m.DV_IFACE}},
            m.ELEM_MASS3);
    }
    EDDY_ELEMENT_TERMS(m);
}

} // namespace layerflow
