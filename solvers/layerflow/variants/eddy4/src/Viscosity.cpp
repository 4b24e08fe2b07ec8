#include "layerflow/eddy4/Viscosity.h"

#include "layerflow/core/Extents.h"
#include "layerflow/mixing/Upwind.h"

#include <cmath>

namespace layerflow::eddy4 {

namespace {

// The viscosities of both methods from the measure S(i, k) of each listed
// position and layer, which `measure` gives from the nodal velocities and
// the shape-function gradients of the triangle.
// EDDY_VISC_X/Y are kept by list position, and with A = 0 a triangle
// carries its own previous value. A position that the re-layering pass
// gave to another triangle holds the values of the one before: its rows
// are cleared, the start value of a triangle.
void followListChanges(ModelArrays& m, Eddy4Arrays& own, std::int32_t nact)
{
    requireTable(own.VISC_LIST_ELEM, "VISC_LIST_ELEM", nact);
    const std::int64_t nlayer = m.EDDY_VISC_X.extent(2);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        if (own.VISC_LIST_ELEM(i) == e) continue;
        own.VISC_LIST_ELEM(i) = e;
        for (std::int64_t k = 1; k <= nlayer; ++k) m.EDDY_VISC_X(i, k) = m.EDDY_VISC_Y(i, k) = 0.0;
    }
}

template <typename Measure>
void methodViscosity(ModelArrays& m, Eddy4Arrays& sq, const Constants& c, Measure measure)
{
    const std::int32_t nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.U_VEL, "U_VEL", x.maxNode, x.maxLayer);
    requireTable(m.V_VEL, "V_VEL", x.maxNode, x.maxLayer);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);
    requireTable(sq.ELEM_XSPAN_SQ, "ELEM_XSPAN_SQ", x.maxElem);
    requireTable(sq.ELEM_YSPAN_SQ, "ELEM_YSPAN_SQ", x.maxElem);
    requireTable(m.EDDY_VISC_X, "EDDY_VISC_X", nact, x.maxLayer);
    requireTable(m.EDDY_VISC_Y, "EDDY_VISC_Y", nact, x.maxLayer);
    followListChanges(m, sq, nact);
    // Layer by layer, so that every table is read as contiguous columns.
    const std::int64_t ldn = m.ELEM_LIST_NODES.extent(1), lde = m.ELEM_DNDX.extent(1);
    const std::int32_t* nodes = m.ELEM_LIST_NODES.data();
    const std::int32_t* list = m.ELEM_LIST.data();
    const std::int32_t* layers = m.ACTIVE_ELEM_NLAYER.data();
    const double *dndx = m.ELEM_DNDX.data(), *dndy = m.ELEM_DNDY.data();
    const double *sqx = sq.ELEM_XSPAN_SQ.data(), *sqy = sq.ELEM_YSPAN_SQ.data();
    for (std::int32_t k = 1; k <= x.maxLayer; ++k) {
        const double *U = &m.U_VEL(1, k) - 1, *V = &m.V_VEL(1, k) - 1, *A = &m.EDY_PAR_H(1, k) - 1;
        const double *ax = &m.ELEM_URANGE(1, k), *ay = &m.ELEM_VRANGE(1, k);
        double *ex = &m.EDDY_VISC_X(1, k), *ey = &m.EDDY_VISC_Y(1, k);
        for (std::int32_t i = 0; i < nact; ++i) {
            if (layers[i] < k) continue;
            const std::int32_t e = list[i] - 1;
            const std::int32_t n[3] = {nodes[i], nodes[i + ldn], nodes[i + 2 * ldn]};
            const double a = A[e + 1];
            if (a != 0.0) {
                const double u[3] = {U[n[0]], U[n[1]], U[n[2]]};
                const double v[3] = {V[n[0]], V[n[1]], V[n[2]]};
                const double dx[3] = {dndx[e], dndx[e + lde], dndx[e + 2 * lde]};
                const double dy[3] = {dndy[e], dndy[e + lde], dndy[e + 2 * lde]};
                const double S = measure(u, v, dx, dy, c.ONE_THIRD);
                ex[i] = upwindEnhanced(sqx[e] * S * a, ax[i], c.LANGEVIN_1, c.LANGEVIN_SPAN);
                ey[i] = upwindEnhanced(sqy[e] * S * a, ay[i], c.LANGEVIN_1, c.LANGEVIN_SPAN);
            } else {
                ex[i] = upwindDiffusivity(ex[i], ax[i]);
                ey[i] = upwindDiffusivity(ey[i], ay[i]);
            }
        }
    }
}

} // namespace

void MIXING_LENGTH_VISCOSITY(ModelArrays& m, Eddy4Arrays& e, const Constants& c)
{
    methodViscosity(m, e, c, [](const double* u, const double* v, const double* dx, const double* dy, double third) {
        return third * (std::fabs(v[0] * dx[0] - u[0] * dy[0]) + std::fabs(v[1] * dx[1] - u[1] * dy[1]) +
                        std::fabs(v[2] * dx[2] - u[2] * dy[2]));
    });
}

void SMAGORINSKY_VISCOSITY(ModelArrays& m, Eddy4Arrays& e, const Constants& c)
{
    methodViscosity(m, e, c, [](const double* u, const double* v, const double* dx, const double* dy, double third) {
        const double a = third * (u[0] * dx[0] + u[1] * dx[1] + u[2] * dx[2]);
        const double b = third * (v[0] * dy[0] + v[1] * dy[1] + v[2] * dy[2]);
        const double s =
            third * (u[0] * dy[0] + v[0] * dx[0] + u[1] * dy[1] + v[1] * dx[1] + u[2] * dy[2] + v[2] * dx[2]);
        return std::sqrt(2.0 * a * a + 2.0 * b * b + s * s);
    });
}

EddyOptions eddyOptions(Eddy4Arrays& e)
{
    EddyOptions o;
    o.mixingLength = [&e](ModelArrays& m, const Constants& c) { MIXING_LENGTH_VISCOSITY(m, e, c); };
    o.smagorinsky = [&e](ModelArrays& m, const Constants& c) { SMAGORINSKY_VISCOSITY(m, e, c); };
    o.viscosityMinimum = true;
    return o;
}

} // namespace layerflow::eddy4
