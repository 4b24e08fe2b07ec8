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
    auto weight = [&](std::int32_t e, int j) {
        return j == 1 ? m.ELEM_GRADMASS1(e) : j == 2 ? m.ELEM_GRADMASS2(e) : m.ELEM_GRADMASS3(e);
    };
    // Corner terms, summed into the potential in ascending list position.
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        const double a = m.ELEM_AREA3(e);
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            for (int j = 1; j <= 3; ++j) {
                const std::int32_t n = m.ELEM_LIST_NODES(i, j);
                // A layer the node lacks enters with no velocity.
                const bool present = k <= m.NODE_NLAYER(n);
                const double u = present ? m.U_VEL(n, k) : 0.0, v = present ? m.V_VEL(n, k) : 0.0;
                const double s = u * m.ELEM_DNDX(e, j) + v * m.ELEM_DNDY(e, j) + w.dwdz(n, k);
                const double wj = weight(e, j);
                const double cj = wj == 0.0 ? 0.0 : (s / wj) * third;
                w.potential(n, k) += cj * a;
            }
        }
    }
    auto keep = [&](std::int64_t n, std::int32_t k) { return m.LUMPED_AREA(n, k) != 0.0 && m.ACTIVE_LAYER(n, k) == 1; };
    for (std::int64_t n = 1; n <= nnode; ++n)
        for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k)
            w.potential(n, k) = keep(n, k) ? w.potential(n, k) / m.LUMPED_AREA(n, k) : 0.0;
    // The node's own slopes of the potential.
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        const double a = m.ELEM_AREA3(e);
        for (std::int32_t k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            for (int j = 1; j <= 3; ++j) {
                const std::int32_t n = m.ELEM_LIST_NODES(i, j);
                w.corrU(n, k) += (m.ELEM_DNDX(e, j) * a) * w.potential(n, k);
                w.corrV(n, k) += (m.ELEM_DNDY(e, j) * a) * w.potential(n, k);
            }
        }
    }
    const double dt = gc.DT;
    for (std::int64_t n = 1; n <= nnode; ++n) {
        for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k) {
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
