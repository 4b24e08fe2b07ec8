#include "ElementRows.h"
#include "PoolShares.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace layerflow {

namespace {

using namespace kinetics;

// Settling flux out of layer k of list entry i at corner r: the settling
// velocity of its triangle e times the area integral of the concentration.
inline double settlingFlux(const ModelArrays& m, const Real2& wsc, const Real2& c, std::int32_t e, const Corners& cn,
                           int r, std::int32_t k)
{
    return wsc(e, k) * massRow(m.ELEM_MATRIX, e, r, c, cn, k);
}

// Settling out of layer k - 1 of the listed triangles with two layers and
// more enters layer k at the same corner: loss(n_r, k) -= F(e, r, k - 1) for
// each settling constituent, F recomputed from the unchanged concentrations.
struct Settling {
    Real2* loss;
    const Real2* wsc;
    const Real2* c;
};

void settleIntoLayerBelow(ModelArrays& m, const GlobalConditions& gc, std::initializer_list<Settling> settling)
{
    if (gc.NLAYER < 2) return;
    const std::int32_t n2 = m.LAYER_NELEM(2);
    for (std::int32_t i = 1; i <= n2; ++i) {
        const std::int32_t kb = m.ACTIVE_ELEM_NLAYER(i);
        if (kb < 2) continue;
        const Corners cn = corners(m, i);
        const std::int32_t e = m.ELEM_LIST(i);
        for (std::int32_t k = 2; k <= kb; ++k)
            for (int r = 1; r <= 3; ++r)
                for (const Settling& q : settling)
                    (*q.loss)(cn.n[r - 1], k) -= settlingFlux(m, *q.wsc, *q.c, e, cn, r, k - 1);
    }
}

// The organic pool of one nutrient in the simple model at list entry i,
// corner r, layer k: its settling flux, decay and production.
struct OrganicTerms {
    double f, d, p;
};

struct Nutrient {
    Real2* inorganicLoss;
    Real2* organicLoss;
    const Real2* organic;
    const Real2* dcy;
    const Real2* wsc;
    const Real2* prc;
};

inline OrganicTerms organicTerms(const ModelArrays& m, const Nutrient& q, std::int32_t i, std::int32_t e,
                                 const Corners& cn, int r, std::int32_t k)
{
    const double b = layerRow(m.LAYER_ELEM_MASS, i, r, *q.organic, cn, k);
    return {settlingFlux(m, *q.wsc, *q.organic, e, cn, r, k), (*q.dcy)(e, k) * b, (*q.prc)(e, k) * b};
}

// What the simple model takes at a node layer from a pool that may not
// hold it, summed over the listed triangles as the assembly adds it: the
// production of organic phosphorus and nitrogen (taken from the inorganic
// pools, making COD and oxygen), the oxygen demand of the decaying COD
// (D_DO; D_COD, the decay of the same COD, goes with it where it draws
// oxygen) and of the bed.
struct SimpleDraws {
    std::int32_t n, k;
    double productionP = 0.0, productionN = 0.0, decayOxygen = 0.0, decayCod = 0.0, bedOxygen = 0.0;
};

// Where the step's update would take inorganic phosphorus or nitrogen, or
// oxygen, below 0 at a node layer it changes, the withdrawals from that
// pool are cut to what it holds beside its other terms, each with the terms
// tied to it: production (of each nutrient on its own) with the organic
// gain, the COD and the oxygen it makes, first; then the oxygen demand with
// the COD decay behind it. Elsewhere every term stays as formed.
void limitSimpleToPools(ModelArrays& m, const GlobalConditions& gc, const Nutrient& P, const Nutrient& N)
{
    const std::int32_t nnode = static_cast<std::int32_t>(m.RIN6.extent(1));
    const std::int32_t nlayer = static_cast<std::int32_t>(m.RIN6.extent(2));
    requireVolumes(m, nnode, nlayer);
    thread_local ShortLayers<SimpleDraws> short_;
    short_.reset(nnode, nlayer);
    for (std::int32_t k = 1; k <= nlayer; ++k) {
        for (std::int32_t n = 1; n <= nnode; ++n) {
            if (!updated(m, n, k, nlayer)) continue;
            const double f = m.NODE_DT_VOLUME(n, k);
            if (afterUpdate(m.RIN6(n, k), m.RIN6_LOSS(n, k), m.RIN6_GAIN(n, k), f) < 0.0 ||
                afterUpdate(m.TIN6(n, k), m.TIN6_LOSS(n, k), m.TIN6_GAIN(n, k), f) < 0.0 ||
                afterUpdate(m.DO6(n, k), m.DO6_LOSS(n, k), f) < 0.0)
                short_.mark(n, k);
        }
    }
    if (short_.empty()) return;

    const std::int32_t nact = m.LAYER_NELEM(1);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const Corners cn = corners(m, i);
        const std::int32_t e = m.ELEM_LIST(i), kb = m.ACTIVE_ELEM_NLAYER(i);
        for (std::int32_t k = 1; k <= kb; ++k) {
            for (int r = 1; r <= 3; ++r) {
                SimpleDraws* d = short_.at(cn.n[r - 1], k);
                if (!d) continue;
                const double bCod = layerRow(m.LAYER_ELEM_MASS, i, r, m.COD, cn, k);
                d->decayCod += m.DCY_COD(e, k) * bCod;
                d->decayOxygen += m.DCY_DO6(e, k) * bCod;
                d->productionP += organicTerms(m, P, i, e, cn, r, k).p;
                d->productionN += organicTerms(m, N, i, e, cn, r, k).p;
            }
        }
        if (kb < 1) continue;
        for (int r = 0; r < 3; ++r)
            if (SimpleDraws* d = short_.at(cn.n[r], kb)) d->bedOxygen += m.CNB_DO6(e);
    }

    const double* tau = gc.TOC6_RATIOS;
    for (const SimpleDraws& d : short_.entries()) {
        const std::int32_t n = d.n, k = d.k;
        const double f = m.NODE_DT_VOLUME(n, k);
        // Production of each nutrient within its inorganic pool.
        for (const auto& [nut, made, codRatio, oxygenRatio, pool, gain] :
             {std::tuple{&P, d.productionP, tau[0], tau[2], &m.RIN6, &m.RIN6_GAIN},
              std::tuple{&N, d.productionN, tau[1], tau[3], &m.TIN6, &m.TIN6_GAIN}}) {
            Real2& inorganic = *nut->inorganicLoss;
            const double left = afterUpdate((*pool)(n, k), inorganic(n, k), (*gain)(n, k), f);
            const double cut = (1.0 - keptShare(left, f, made)) * made;
            if (cut == 0.0) continue;
            inorganic(n, k) -= cut;
            (*nut->organicLoss)(n, k) += cut;
            m.COD_LOSS(n, k) += codRatio * cut;
            m.DO6_LOSS(n, k) += oxygenRatio * cut;
        }
        // The oxygen demand within what the water holds then.
        const double demand = d.decayOxygen + d.bedOxygen;
        const double cut = 1.0 - keptShare(afterUpdate(m.DO6(n, k), m.DO6_LOSS(n, k), f), f, demand);
        if (cut == 0.0) continue;
        m.DO6_LOSS(n, k) -= cut * demand;
        if (d.decayOxygen > 0.0) m.COD_LOSS(n, k) -= cut * d.decayCod;
    }
}

} // namespace

void WQ1_KINETICS(ModelArrays& m, const GlobalConditions& gc)
{
    const std::int32_t nnode = static_cast<std::int32_t>(m.COD.extent(1));
    const ListExtent x = checkList(m, nnode, static_cast<std::int32_t>(m.DCY_COD.extent(1)));
    const std::int32_t nact = m.LAYER_NELEM(1);
    requireTable(m.COD_LOSS, "COD_LOSS", nnode, x.maxLayer);
    requireTable(m.DCY_COD, "DCY_COD", x.maxElem, x.maxLayer);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, x.maxLayer);
    requireTable(m.BRG_COD, "BRG_COD", x.maxElem);

    // Loads of the inflow points.
    inflowLoads(m, gc, {{&m.INFLOW_COD1, &m.COD, &m.COD_GAIN}}, true);

    // Bed release, then the element terms.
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
                const double F = settlingFlux(m, m.WSC_COD, m.COD, e, cn, r, k);
                const double P = m.PRC_COD(e, k) * m.ELEM_NODE_THICK(i, r, k);
                m.COD_LOSS(cn.n[r - 1], k) += D + F - P;
            }
        }
    }
    // What settles out of a layer enters the one below.
    settleIntoLayerBelow(m, gc, {{&m.COD_LOSS, &m.WSC_COD, &m.COD}});
}

void WQ6_KINETICS(ModelArrays& m, const GlobalConditions& gc)
{
    const std::int32_t nnode = static_cast<std::int32_t>(m.RIN6.extent(1));
    const ListExtent x = checkList(m, nnode, static_cast<std::int32_t>(m.PRC_RIN6.extent(1)));
    const std::int32_t nact = m.LAYER_NELEM(1);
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

    // Loads of the inflow points (none for oxygen).
    inflowLoads(m, gc,
                {{&m.INFLOW_COD6, &m.COD, &m.COD_GAIN},
                 {&m.INFLOW_PI6, &m.RIN6, &m.RIN6_GAIN},
                 {&m.INFLOW_PO6, &m.RON6, &m.RON6_GAIN},
                 {&m.INFLOW_TNI6, &m.TIN6, &m.TIN6_GAIN},
                 {&m.INFLOW_TNO6, &m.TON6, &m.TON6_GAIN}},
                false);

    // The element terms depend only on the concentrations, which the
    // call does not change: they are formed where they are added (5, 6).
    const Nutrient P{&m.RIN6_LOSS, &m.RON6_LOSS, &m.RON6, &m.DCY_RIN6, &m.WSC_RIN6, &m.PRC_RIN6};
    const Nutrient N{&m.TIN6_LOSS, &m.TON6_LOSS, &m.TON6, &m.DCY_TNT6, &m.WSC_TNT6, &m.PRC_TNT6};

    // Reaeration of the wet surface layers.
    auto reaeration = [&](std::int32_t n) {
        return m.WET_LAYER(n, 1) == 1
                   ? gc.PADM_DO * (DO_SATURATION(m.TEMPERATURE(n, 1), m.CHLORINITY(n, 1)) - m.DO6(n, 1))
                   : 0.0;
    };

    // Bed and surface terms.
    for (std::int32_t i = 1; i <= nact; ++i) {
        const Corners cn = corners(m, i);
        const std::int32_t e = m.ELEM_LIST(i), kb = m.ACTIVE_ELEM_NLAYER(i);
        if (kb < 1) continue;
        for (int r = 0; r < 3; ++r) {
            const std::int32_t n = cn.n[r];
            m.RIN6_LOSS(n, kb) -= m.BRG_RIN6(e);
            m.TIN6_LOSS(n, kb) -= m.BRG_TNT6(e);
            m.COD_LOSS(n, kb) -= m.BRG_COD(e);
            m.DO6_LOSS(n, 1) -= reaeration(n) * m.ELEM_AREA3(e);
            m.DO6_LOSS(n, kb) += m.CNB_DO6(e);
        }
    }

    // Assembly.
    const double* tau = gc.TOC6_RATIOS;
    for (std::int32_t i = 1; i <= nact; ++i) {
        const Corners cn = corners(m, i);
        const std::int32_t e = m.ELEM_LIST(i), kb = m.ACTIVE_ELEM_NLAYER(i);
        for (std::int32_t k = 1; k <= kb; ++k) {
            for (int r = 1; r <= 3; ++r) {
                const std::int32_t n = cn.n[r - 1];
                const double bCod = layerRow(m.LAYER_ELEM_MASS, i, r, m.COD, cn, k);
                const double fCod = settlingFlux(m, m.WSC_COD, m.COD, e, cn, r, k);
                const double dCod = m.DCY_COD(e, k) * bCod, dDo = m.DCY_DO6(e, k) * bCod;
                const OrganicTerms p = organicTerms(m, P, i, e, cn, r, k), q = organicTerms(m, N, i, e, cn, r, k);
                m.COD_LOSS(n, k) += dCod + fCod - tau[0] * p.p - tau[1] * q.p;
                for (const auto& [nut, t] : {std::pair{&P, p}, std::pair{&N, q}}) {
                    (*nut->inorganicLoss)(n, k) += -t.d + t.p;
                    (*nut->organicLoss)(n, k) += t.d - t.p + t.f;
                }
                m.DO6_LOSS(n, k) += dDo - tau[2] * p.p - tau[3] * q.p;
            }
        }
    }

    // Settling into the layer below.
    settleIntoLayerBelow(
        m, gc,
        {{&m.COD_LOSS, &m.WSC_COD, &m.COD}, {P.organicLoss, P.wsc, P.organic}, {N.organicLoss, N.wsc, N.organic}});

    // No withdrawal beyond what a pool holds.
    limitSimpleToPools(m, gc, P, N);
}

} // namespace layerflow
