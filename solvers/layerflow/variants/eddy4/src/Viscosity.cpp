#include "layerflow/eddy4/Viscosity.h"

#include "layerflow/mixing/Extents.h"
#include "layerflow/mixing/Upwind.h"

#include <cmath>

namespace layerflow::eddy4 {

namespace {

// The viscosities of both methods from the measure S(i, k) of each listed
// position and layer, which `measure` gives from the nodal velocities and
// the shape-function gradients of the triangle.
template <typename Measure>
void methodViscosity(ModelArrays& m, const Eddy4Arrays& sq, const Constants& c, Measure measure)
{
    const std::int32_t nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    const ListExtent x = listExtent(nact, m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER, &m.ELEM_LIST_NODES);
    requireTable(m.U_VEL, "U_VEL", x.maxNode, x.maxLayer);
    requireTable(m.V_VEL, "V_VEL", x.maxNode, x.maxLayer);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);
    requireTable(sq.ELEM_XSPAN_SQ, "ELEM_XSPAN_SQ", x.maxElem);
    requireTable(sq.ELEM_YSPAN_SQ, "ELEM_YSPAN_SQ", x.maxElem);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        const std::int32_t n[3] = {m.ELEM_LIST_NODES(i, 1), m.ELEM_LIST_NODES(i, 2), m.ELEM_LIST_NODES(i, 3)};
        const double dx[3] = {m.ELEM_DNDX(e, 1), m.ELEM_DNDX(e, 2), m.ELEM_DNDX(e, 3)};
        const double dy[3] = {m.ELEM_DNDY(e, 1), m.ELEM_DNDY(e, 2), m.ELEM_DNDY(e, 3)};
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            const double u[3] = {m.U_VEL(n[0], k), m.U_VEL(n[1], k), m.U_VEL(n[2], k)};
            const double v[3] = {m.V_VEL(n[0], k), m.V_VEL(n[1], k), m.V_VEL(n[2], k)};
            const double A = m.EDY_PAR_H(e, k);
            const double ax = m.ELEM_URANGE(i, k), ay = m.ELEM_VRANGE(i, k);
            if (A != 0.0) {
                const double S = measure(u, v, dx, dy, c.ONE_THIRD);
                m.EDDY_VISC_X(i, k) = upwindEnhanced(sq.ELEM_XSPAN_SQ(e) * S * A, ax, c.LANGEVIN_1, c.LANGEVIN_SPAN);
                m.EDDY_VISC_Y(i, k) = upwindEnhanced(sq.ELEM_YSPAN_SQ(e) * S * A, ay, c.LANGEVIN_1, c.LANGEVIN_SPAN);
            } else {
                m.EDDY_VISC_X(i, k) = upwindDiffusivity(m.EDDY_VISC_X(i, k), ax);
                m.EDDY_VISC_Y(i, k) = upwindDiffusivity(m.EDDY_VISC_Y(i, k), ay);
            }
        }
    }
}

} // namespace

void MIXING_LENGTH_VISCOSITY(ModelArrays& m, const Eddy4Arrays& e, const Constants& c)
{
    methodViscosity(m, e, c, [](const double* u, const double* v, const double* dx, const double* dy, double third) {
        return third * (std::fabs(v[0] * dx[0] - u[0] * dy[0]) + std::fabs(v[1] * dx[1] - u[1] * dy[1]) +
                        std::fabs(v[2] * dx[2] - u[2] * dy[2]));
    });
}

void SMAGORINSKY_VISCOSITY(ModelArrays& m, const Eddy4Arrays& e, const Constants& c)
{
    methodViscosity(m, e, c, [](const double* u, const double* v, const double* dx, const double* dy, double third) {
        const double a = third * (u[0] * dx[0] + u[1] * dx[1] + u[2] * dx[2]);
        const double b = third * (v[0] * dy[0] + v[1] * dy[1] + v[2] * dy[2]);
        const double s =
            third * (u[0] * dy[0] + v[0] * dx[0] + u[1] * dy[1] + v[1] * dx[1] + u[2] * dy[2] + v[2] * dx[2]);
        return std::sqrt(2.0 * a * a + 2.0 * b * b + s * s);
    });
}

void EDDY_PRSS_TERMS(ModelArrays& m, const GlobalConditions& gc)
{
    const std::int32_t nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    const ListExtent x = listExtent(nact, m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER, &m.ELEM_LIST_NODES);
    requireTable(m.POISSON_PRESSURE, "POISSON_PRESSURE", x.maxNode, x.maxLayer);
    requireTable(m.MOM_RHS_U, "MOM_RHS_U", x.maxNode, x.maxLayer);
    requireTable(m.MOM_RHS_V, "MOM_RHS_V", x.maxNode, x.maxLayer);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, x.maxLayer);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);
    const double g0 = gc.GRAVITY / 1000.0;
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        const std::int32_t n[3] = {m.ELEM_LIST_NODES(i, 1), m.ELEM_LIST_NODES(i, 2), m.ELEM_LIST_NODES(i, 3)};
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            double gx = 0.0, gy = 0.0;
            for (int j = 0; j < 3; ++j) {
                gx += m.ELEM_DNDX(e, j + 1) * m.POISSON_PRESSURE(n[j], k);
                gy += m.ELEM_DNDY(e, j + 1) * m.POISSON_PRESSURE(n[j], k);
            }
            for (int j = 0; j < 3; ++j) {
                const double w = m.ELEM_NODE_THICK(i, j + 1, k);
                m.MOM_RHS_U(n[j], k) += w * gx * g0;
                m.MOM_RHS_V(n[j], k) += w * gy * g0;
            }
        }
    }
}

EddyOptions eddyOptions(const Eddy4Arrays& e)
{
    EddyOptions o;
    o.pressureTerms = [](ModelArrays& m, const GlobalConditions& gc) { eddy4::EDDY_PRSS_TERMS(m, gc); };
    o.mixingLength = [&e](ModelArrays& m, const Constants& c) { MIXING_LENGTH_VISCOSITY(m, e, c); };
    o.smagorinsky = [&e](ModelArrays& m, const Constants& c) { SMAGORINSKY_VISCOSITY(m, e, c); };
    return o;
}

} // namespace layerflow::eddy4
