#include "ElementRows.h"

#include <algorithm>

namespace layerflow {

namespace {

using namespace kinetics;

// Settling out of layer k - 1 of the listed triangles with two layers and
// more enters layer k at the same corner: loss(n_r, k) -= F(i, r, k - 1).
void settleIntoLayerBelow(const ModelArrays& m, const GlobalConditions& gc, const std::vector<Real2*>& loss,
                          const std::vector<const Real3*>& flux)
{
    if (gc.NLAYER < 2) return;
    const std::int32_t n2 = m.LAYER_NELEM(2);
    for (std::int32_t i = 1; i <= n2; ++i) {
        const std::int32_t kb = m.ACTIVE_ELEM_NLAYER(i);
        if (kb < 2) continue;
        const Corners cn = corners(m, i);
        for (std::int32_t k = 2; k <= kb; ++k)
            for (int r = 1; r <= 3; ++r)
                for (std::size_t q = 0; q < loss.size(); ++q) (*loss[q])(cn.n[r - 1], k) -= (*flux[q])(i, r, k - 1);
    }
}

} // namespace

void WQ1_KINETICS(ModelArrays& m, const GlobalConditions& gc)
{
    const std::int32_t nnode = static_cast<std::int32_t>(m.COD.extent(1));
    const ListExtent x = checkList(m, nnode, static_cast<std::int32_t>(m.DCY_COD.extent(1)));
    const std::int32_t nact = m.LAYER_NELEM(1), nk = std::max<std::int32_t>(x.maxLayer, 1);
    requireTable(m.COD_LOSS, "COD_LOSS", nnode, x.maxLayer);
    requireTable(m.DCY_COD, "DCY_COD", x.maxElem, x.maxLayer);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, x.maxLayer);
    requireTable(m.BRG_COD, "BRG_COD", x.maxElem);

    // 1. Loads of the inflow points.
    inflowLoads(m, gc, {{&m.INFLOW_COD1, &m.COD, &m.COD_GAIN}}, true);

    // Settling flux per list entry, corner and layer.
    Real3 F(std::max<std::int32_t>(nact, 1), 3, nk);
    // 2-4. Bed release, then the element terms.
    for (std::int32_t i = 1; i <= nact; ++i) {
        const Corners cn = corners(m, i);
        const std::int32_t e = m.ELEM_LIST(i), kb = m.ACTIVE_ELEM_NLAYER(i);
        if (kb < 1) continue;
        for (int r = 0; r < 3; ++r) m.COD_LOSS(cn.n[r], kb) -= m.BRG_COD(e);
    }
    for (std::int32_t i = 1; i <= nact; ++i) {
        const Corners cn = corners(m, i);
        const std::int32_t e = m.ELEM_LIST(i), kb = m.ACTIVE_ELEM_NLAYER(i);
        for (std::int32_t k = 1; k <= kb; ++k) {
            for (int r = 1; r <= 3; ++r) {
                const double D = m.DCY_COD(e, k) * layerRow(m.LAYER_ELEM_MASS, i, r, m.COD, cn, k);
                F(i, r, k) = m.WSC_COD(e, k) * massRow(m.ELEM_MATRIX, e, r, m.COD, cn, k);
                const double P = m.PRC_COD(e, k) * m.ELEM_NODE_THICK(i, r, k);
                m.COD_LOSS(cn.n[r - 1], k) += D + F(i, r, k) - P;
            }
        }
    }
    // 5. What settles out of a layer enters the one below.
    settleIntoLayerBelow(m, gc, {&m.COD_LOSS}, {&F});
}

void WQ6_KINETICS(ModelArrays& m, const GlobalConditions& gc)
{
    const std::int32_t nnode = static_cast<std::int32_t>(m.RIN6.extent(1));
    const ListExtent x = checkList(m, nnode, static_cast<std::int32_t>(m.PRC_RIN6.extent(1)));
    const std::int32_t nact = m.LAYER_NELEM(1), nk = std::max<std::int32_t>(x.maxLayer, 1);
    for (Real2* a : {&m.COD, &m.COD_LOSS, &m.RIN6_LOSS, &m.RON6_LOSS, &m.TIN6_LOSS, &m.TON6_LOSS, &m.DO6_LOSS})
        requireTable(*a, "simple-model rate array", nnode, x.maxLayer);
    requireTable(m.DCY_COD, "DCY_COD", x.maxElem, x.maxLayer);
    requireTable(m.PRC_RIN6, "PRC_RIN6", x.maxElem, x.maxLayer);
    requireTable(m.BRG_COD, "BRG_COD", x.maxElem);
    // The reaeration reads the surface temperature and chlorinity of every
    // node: without the density model these fields have no such rows.
    requireTable(m.TEMPERATURE, "TEMPERATURE", nnode, 1);
    requireTable(m.CHLORINITY, "CHLORINITY", nnode, 1);
    requireTable(m.DO6, "DO6", nnode, 1);
    requireTable(m.WET_LAYER, "WET_LAYER", nnode, 1);

    // 1. Loads of the inflow points (none for oxygen).
    inflowLoads(m, gc,
                {{&m.INFLOW_COD6, &m.COD, &m.COD_GAIN},
                 {&m.INFLOW_PI6, &m.RIN6, &m.RIN6_GAIN},
                 {&m.INFLOW_PO6, &m.RON6, &m.RON6_GAIN},
                 {&m.INFLOW_TNI6, &m.TIN6, &m.TIN6_GAIN},
                 {&m.INFLOW_TNO6, &m.TON6, &m.TON6_GAIN}},
                false);

    // 2. Element terms per list entry, corner and layer.
    const std::int32_t na = std::max<std::int32_t>(nact, 1);
    Real3 fCod(na, 3, nk), fOp(na, 3, nk), fOn(na, 3, nk);
    Real3 dCod(na, 3, nk), dOp(na, 3, nk), dOn(na, 3, nk), dDo(na, 3, nk), pP(na, 3, nk), pN(na, 3, nk);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const Corners cn = corners(m, i);
        const std::int32_t e = m.ELEM_LIST(i), kb = m.ACTIVE_ELEM_NLAYER(i);
        for (std::int32_t k = 1; k <= kb; ++k) {
            for (int r = 1; r <= 3; ++r) {
                fCod(i, r, k) = m.WSC_COD(e, k) * massRow(m.ELEM_MATRIX, e, r, m.COD, cn, k);
                fOp(i, r, k) = m.WSC_RIN6(e, k) * massRow(m.ELEM_MATRIX, e, r, m.RON6, cn, k);
                fOn(i, r, k) = m.WSC_TNT6(e, k) * massRow(m.ELEM_MATRIX, e, r, m.TON6, cn, k);
                const double bCod = layerRow(m.LAYER_ELEM_MASS, i, r, m.COD, cn, k);
                const double bOp = layerRow(m.LAYER_ELEM_MASS, i, r, m.RON6, cn, k);
                const double bOn = layerRow(m.LAYER_ELEM_MASS, i, r, m.TON6, cn, k);
                dCod(i, r, k) = m.DCY_COD(e, k) * bCod;
                dOp(i, r, k) = m.DCY_RIN6(e, k) * bOp;
                dOn(i, r, k) = m.DCY_TNT6(e, k) * bOn;
                dDo(i, r, k) = m.DCY_DO6(e, k) * bCod;
                pP(i, r, k) = m.PRC_RIN6(e, k) * bOp;
                pN(i, r, k) = m.PRC_TNT6(e, k) * bOn;
            }
        }
    }

    // 3. Reaeration of the wet surface layers.
    solver::FArray<double, 1> G(std::max<std::int32_t>(nnode, 1));
    for (std::int32_t n = 1; n <= nnode; ++n)
        G(n) = m.WET_LAYER(n, 1) == 1
                   ? gc.PADM_DO * (DO_SATURATION(m.TEMPERATURE(n, 1), m.CHLORINITY(n, 1)) - m.DO6(n, 1))
                   : 0.0;

    // 4. Bed and surface terms.
    for (std::int32_t i = 1; i <= nact; ++i) {
        const Corners cn = corners(m, i);
        const std::int32_t e = m.ELEM_LIST(i), kb = m.ACTIVE_ELEM_NLAYER(i);
        if (kb < 1) continue;
        for (int r = 0; r < 3; ++r) {
            const std::int32_t n = cn.n[r];
            m.RIN6_LOSS(n, kb) -= m.BRG_RIN6(e);
            m.TIN6_LOSS(n, kb) -= m.BRG_TNT6(e);
            m.COD_LOSS(n, kb) -= m.BRG_COD(e);
            m.DO6_LOSS(n, 1) -= G(n) * m.ELEM_AREA3(e);
            m.DO6_LOSS(n, kb) += m.CNB_DO6(e);
        }
    }

    // 5. Assembly.
    const double* tau = gc.TOC6_RATIOS;
    for (std::int32_t i = 1; i <= nact; ++i) {
        const Corners cn = corners(m, i);
        const std::int32_t kb = m.ACTIVE_ELEM_NLAYER(i);
        for (std::int32_t k = 1; k <= kb; ++k) {
            for (int r = 1; r <= 3; ++r) {
                const std::int32_t n = cn.n[r - 1];
                m.COD_LOSS(n, k) += dCod(i, r, k) + fCod(i, r, k) - tau[0] * pP(i, r, k) - tau[1] * pN(i, r, k);
                m.RIN6_LOSS(n, k) += -dOp(i, r, k) + pP(i, r, k);
                m.RON6_LOSS(n, k) += dOp(i, r, k) - pP(i, r, k) + fOp(i, r, k);
                m.TIN6_LOSS(n, k) += -dOn(i, r, k) + pN(i, r, k);
                m.TON6_LOSS(n, k) += dOn(i, r, k) - pN(i, r, k) + fOn(i, r, k);
                m.DO6_LOSS(n, k) += dDo(i, r, k) - tau[2] * pP(i, r, k) - tau[3] * pN(i, r, k);
            }
        }
    }

    // 6. Settling into the layer below.
    settleIntoLayerBelow(m, gc, {&m.COD_LOSS, &m.RON6_LOSS, &m.TON6_LOSS}, {&fCod, &fOp, &fOn});
}

} // namespace layerflow
