#include "layerflow/hydro/VelocityCorrection.h"

#include "layerflow/mixing/Extents.h"

#include <algorithm>

namespace layerflow {

namespace {

// Work arrays kept between calls: dW/dz, the potential and the two
// velocity corrections, per node and layer.
struct CorrectionWork {
    solver::FArray<double, 2> dwdz, potential, corrU, corrV;
    void size(std::int64_t nnode, std::int64_t nlayer)
    {
        for (auto* a : {&dwdz, &potential, &corrU, &corrV})
            if (a->extent(1) != nnode || a->extent(2) != nlayer) a->allocate(nnode, nlayer);
    }
};

CorrectionWork& correctionWork()
{
    static thread_local CorrectionWork w;
    return w;
}

} // namespace

void VELOCITY_CORRECTION(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    const std::int32_t nlayer = gc.NLAYER;
    const std::int32_t nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    const ListExtent x = listExtent(nact, m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER, &m.ELEM_LIST_NODES);
    std::int32_t top = x.maxLayer;
    for (std::int64_t n = 1; n <= nnode; ++n) top = std::max(top, m.NODE_NLAYER(n));
    for (const auto* a :
         {&m.U_VEL, &m.V_VEL, &m.W_VEL, &m.DENSITY, &m.LAYER_THICK, &m.POISSON_PRESSURE, &m.LUMPED_AREA})
        requireTable(*a, "node layer table", nnode, top);
    requireTable(m.ACTIVE_LAYER, "ACTIVE_LAYER", nnode, top);
    requireTable(m.SURF_RATE, "SURF_RATE", nnode);
    for (const auto* a : {&m.ELEM_AREA3, &m.ELEM_GRADMASS1, &m.ELEM_GRADMASS2, &m.ELEM_GRADMASS3})
        requireTable(*a, "triangle table", x.maxElem);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);

    CorrectionWork& w = correctionWork();
    w.size(nnode, std::max(nlayer, top));
    const double third = c.ONE_THIRD;

    // dW/dz of every present node layer, and cleared sums.
    for (std::int32_t k = 1; k <= top; ++k) {
        for (std::int64_t n = 1; n <= nnode; ++n) {
            w.potential(n, k) = 0.0;
            w.corrU(n, k) = 0.0;
            w.corrV(n, k) = 0.0;
            w.dwdz(n, k) = 0.0;
            if (k > m.NODE_NLAYER(n)) continue;
            const double upper = k == 1 ? m.SURF_RATE(n) : m.W_VEL(n, k - 1);
            const double h = m.LAYER_THICK(n, k);
            // A layer without thickness has no vertical term (no division by 0).
            w.dwdz(n, k) = h == 0.0 ? 0.0 : (upper - m.W_VEL(n, k)) / h;
        }
    }
    // Corner terms, summed into the potential in ascending list position
    // (layer by layer: each node layer still sums its terms in list order).
    const std::int32_t* list = m.ELEM_LIST.data();
    const std::int32_t* layers = m.ACTIVE_ELEM_NLAYER.data();
    const std::int64_t lstride = m.ELEM_LIST_NODES.extent(1);
    const std::int32_t* corner = m.ELEM_LIST_NODES.data();
    const std::int64_t es = m.ELEM_DNDX.extent(1);
    const double *gx = m.ELEM_DNDX.data() - 1, *gy = m.ELEM_DNDY.data() - 1, *area = m.ELEM_AREA3.data() - 1;
    const double* gm[3] = {m.ELEM_GRADMASS1.data() - 1, m.ELEM_GRADMASS2.data() - 1, m.ELEM_GRADMASS3.data() - 1};
    for (std::int32_t k = 1; k <= x.maxLayer; ++k) {
        const double *u = &m.U_VEL(1, k) - 1, *v = &m.V_VEL(1, k) - 1, *dw = &w.dwdz(1, k) - 1;
        double* pot = &w.potential(1, k) - 1;
        for (std::int32_t i = 0; i < nact; ++i) {
            if (layers[i] < k) continue;
            const std::int32_t e = list[i];
            const double a = area[e];
            for (int j = 0; j < 3; ++j) {
                const std::int32_t n = corner[i + j * lstride];
                // A layer the node lacks enters with no velocity.
                const bool present = k <= m.NODE_NLAYER(n);
                const double un = present ? u[n] : 0.0, vn = present ? v[n] : 0.0;
                const double s = un * gx[e + j * es] + vn * gy[e + j * es] + dw[n];
                const double wj = gm[j][e];
                const double cj = wj == 0.0 ? 0.0 : (s / wj) * third;
                pot[n] += cj * a;
            }
        }
    }
    auto keep = [&](std::int64_t n, std::int32_t k) { return m.LUMPED_AREA(n, k) != 0.0 && m.ACTIVE_LAYER(n, k) == 1; };
    for (std::int32_t k = 1; k <= top; ++k)
        for (std::int64_t n = 1; n <= nnode; ++n)
            if (k <= m.NODE_NLAYER(n)) w.potential(n, k) = keep(n, k) ? w.potential(n, k) / m.LUMPED_AREA(n, k) : 0.0;
    // The node's own slopes of the potential.
    for (std::int32_t k = 1; k <= x.maxLayer; ++k) {
        const double* pot = &w.potential(1, k) - 1;
        double *cu = &w.corrU(1, k) - 1, *cv = &w.corrV(1, k) - 1;
        for (std::int32_t i = 0; i < nact; ++i) {
            if (layers[i] < k) continue;
            const std::int32_t e = list[i];
            const double a = area[e];
            for (int j = 0; j < 3; ++j) {
                const std::int32_t n = corner[i + j * lstride];
                cu[n] += (gx[e + j * es] * a) * pot[n];
                cv[n] += (gy[e + j * es] * a) * pot[n];
            }
        }
    }
    const double dt = gc.DT;
    for (std::int32_t k = 1; k <= top; ++k) {
        for (std::int64_t n = 1; n <= nnode; ++n) {
            if (k > m.NODE_NLAYER(n)) continue;
            double cu = 0.0, cv = 0.0;
            if (keep(n, k)) {
                cu = w.corrU(n, k) / m.LUMPED_AREA(n, k);
                cv = w.corrV(n, k) / m.LUMPED_AREA(n, k);
            }
            m.POISSON_PRESSURE(n, k) = m.POISSON_PRESSURE(n, k) - (m.DENSITY(n, k) / dt) * w.potential(n, k);
            m.U_VEL(n, k) = m.U_VEL(n, k) + cu;
            m.V_VEL(n, k) = m.V_VEL(n, k) + cv;
        }
    }
}

} // namespace layerflow
