#include "layerflow/mixing/ScalarDiffusion.h"

#include "layerflow/mesh/Kernels.h"
#include "layerflow/core/Extents.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/HorizontalCorrection.h"
#include "layerflow/mixing/ScalarVolumes.h"
#include "layerflow/mixing/Upwind.h"
#include "layerflow/mixing/WallBends.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

std::int32_t listCount(const ModelArrays& m, int k) { return m.LAYER_NELEM.extent(1) >= k ? m.LAYER_NELEM(k) : 0; }

// Steps 1 and 2: the effective horizontal diffusivities and, unless the
// vertical option is 3, the vertical diffusivity of every listed position
// and layer.
void diffusivities(ModelArrays& m, const TransportCoefficients& co, std::int32_t nact, const ListExtent& x)
{
    const RealArray2 &DX = *co.DX, &DV = *co.DV;
    RealArray2 &EX = *co.EX, &EY = *co.EY;
    const bool upwind = co.horizontal.coefficients();
    if (upwind) {
        UPWIND_DIFFUSIVITY_PAIR(nact, m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER, DX, *co.DY, m.ELEM_UPEAK, m.ELEM_VPEAK, EX,
                                EY);
    } else {
        requireTable(DX, "horizontal diffusion", x.maxElem, x.maxLayer);
        requireTable(m.EDDY_VISC_X, "EDDY_VISC_X", nact, x.maxLayer);
        requireTable(m.EDDY_VISC_Y, "EDDY_VISC_Y", nact, x.maxLayer);
        requireTable(EX, "effective diffusivity x", nact, x.maxLayer);
        requireTable(EY, "effective diffusivity y", nact, x.maxLayer);
        for (std::int32_t k = 1; k <= x.maxLayer; ++k)
            for (std::int32_t i = 1; i <= nact; ++i) {
                if (m.ACTIVE_ELEM_NLAYER(i) < k) continue;
                const std::int32_t e = m.ELEM_LIST(i);
                EX(i, k) = m.EDDY_VISC_X(i, k) * DX(e, k);
                EY(i, k) = m.EDDY_VISC_Y(i, k) * DX(e, k);
            }
    }
    if (co.vertical.richardson()) return;
    requireTable(DV, "vertical diffusion", x.maxElem, x.maxLayer);
    requireTable(m.EDDY_DIFF_V, "EDDY_DIFF_V", nact, x.maxLayer);
    if (!upwind) requireTable(m.EDY_PAR_H, "EDY_PAR_H", x.maxElem, x.maxLayer);
    for (std::int32_t k = 1; k <= x.maxLayer; ++k)
        for (std::int32_t i = 1; i <= nact; ++i) {
            if (m.ACTIVE_ELEM_NLAYER(i) < k) continue;
            const std::int32_t e = m.ELEM_LIST(i);
            double& v = m.EDDY_DIFF_V(i, k);
            if (upwind || m.EDY_PAR_H(e, k) == 0.0)
                v = EX(i, k) * DV(e, k);
            else
                v = EX(i, k) / m.EDY_PAR_H(e, k) * DV(e, k);
        }
}

// The vertical differences of one scalar: interface k of node n holds
// c(n, k) - c(n, k + 1) below its last layer and 0 from there to interface
// top - 1, so that no interface a kernel reads keeps a value from an
// earlier step or layer count.
void verticalDifferences(const ModelArrays& m, const TransportScalar& s, std::int32_t nodes, std::int32_t top)
{
    const RealArray2& c = *s.field;
    RealArray2& d = *s.diffs;
    const std::int64_t nc = c.extent(1), nd = d.extent(1);
    const std::int32_t* nl = m.NODE_NLAYER.data();
    for (std::int32_t k = 1; k < top; ++k) {
        const double* ck = c.data() + nc * (k - 1);
        const double* ck1 = ck + nc;
        double* dk = d.data() + nd * (k - 1);
        for (std::int32_t n = 0; n < nodes; ++n) dk[n] = k < nl[n] ? ck[n] - ck1[n] : 0.0;
    }
}

} // namespace

solver::FArray<double, 2> groupSlice(solver::FArray<double, 3>& a, std::int64_t g)
{
    return solver::FArray<double, 2>::view(a.data() + a.extent(1) * a.extent(2) * (g - 1), a.extent(1), a.extent(2));
}

solver::FArray<double, 2> groupSlice(const solver::FArray<double, 3>& a, std::int64_t g)
{
    // A view of a field that is only read: the callers take it as const.
    return groupSlice(const_cast<solver::FArray<double, 3>&>(a), g);
}

namespace {

// The transport terms of every scalar of the batch, in the volumes at the
// start of the step.
void transportTerms(ModelArrays& m, const TransportCoefficients& co, const TransportBatch& batch)
{
    const std::int32_t nact = listCount(m, 1);
    const ListExtent x = listExtent(m, nact, true);
    if (nact < 1) return;
    diffusivities(m, co, nact, x);

    // The term lists are kept between calls, so that a step allocates
    // nothing. Every scalar, the advected-only ones first.
    thread_local std::vector<TransportScalar> all;
    thread_local std::vector<ScatterTerms> horizontal;
    all.assign(batch.advectedOnly.begin(), batch.advectedOnly.end());
    all.insert(all.end(), batch.vertical.begin(), batch.vertical.end());
    horizontal.clear();
    for (const TransportScalar& s : all) horizontal.push_back({s.terms, s.field, co.EX, co.EY});
    // The exchanges the bounded form takes, kept for the correction.
    thread_local ScatterExchanges exchanges;
    const bool corrected = co.horizontalTerms == HorizontalTerms::FluxCorrected;
    exchanges.start.clear();
    // The advection operators and the diffusion matrices (ELEM_KXX/KYY times
    // ELEM_LAYER_THICK_SUM) formed block by block where the kernel reads
    // them, the entries ELEM_ADV_MAT and ELEM_DIFF_MAT_X/Y would hold.
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, x.maxLayer);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, x.maxLayer);
    requireTable(m.ELEM_LAYER_THICK_SUM, "ELEM_LAYER_THICK_SUM", nact, x.maxLayer);
    requireTable(m.ELEM_KXX, "ELEM_KXX", x.maxElem, 3);
    requireTable(m.ELEM_KYY, "ELEM_KYY", x.maxElem, 3);
    const std::int32_t* list = m.ELEM_LIST.data();
    const RealArray2 *flowU = batch.flow.U ? batch.flow.U : &m.U_VEL, *flowV = batch.flow.V ? batch.flow.V : &m.V_VEL;
    requireTable(*flowU, "transport velocity x", x.maxNode, x.maxLayer);
    requireTable(*flowV, "transport velocity y", x.maxNode, x.maxLayer);
    const auto formRows = [&m, list, flowU, flowV](std::int32_t j, std::int32_t i0, std::int32_t nb,
                                                   double* const rows[27]) {
        const double* h = &m.ELEM_LAYER_THICK_SUM(1, j) + i0;
        const GradientTable &kx = m.ELEM_KXX, &ky = m.ELEM_KYY;
        const std::int64_t sx = kx.stride(), sy = ky.stride();
        // Entry (e, r, cc) = (third(e) * first(e, r)) * second(e, cc), as
        // the tables give it, each triangle's factors read once.
        const double *ax = kx.third() - 1, *ay = ky.third() - 1;
        const double *xf = kx.first() - 1, *xs = kx.second() - 1, *yf = ky.first() - 1, *ys = ky.second() - 1;
        const std::int32_t* e = list + i0;
        for (std::int32_t b = 0; b < nb; ++b) {
            const std::int64_t t = e[b];
            const double hb = h[b];
            const double x1[3] = {xf[t], xf[t + sx], xf[t + 2 * sx]}, x2[3] = {xs[t], xs[t + sx], xs[t + 2 * sx]};
            const double y1[3] = {yf[t], yf[t + sy], yf[t + 2 * sy]}, y2[3] = {ys[t], ys[t + sy], ys[t + 2 * sy]};
            for (int cc = 0; cc < 3; ++cc)
                for (int r = 0; r < 3; ++r) {
                    rows[r + 3 * cc][b] = ax[t] * x1[r] * x2[cc] * hb;
                    rows[9 + r + 3 * cc][b] = ay[t] * y1[r] * y2[cc] * hb;
                }
        }
        scalarAdvectionRows(m, j, i0, nb, rows + 18, flowU, flowV);
    };
    SCATTER_ELEMENT_PRODUCTS(m.LAYER_NELEM, m.ACTIVE_ELEM_NLAYER, m.ELEM_LIST_NODES, horizontal, formRows,
                             ScatterForm::Bounded, corrected ? &exchanges : nullptr);
    // With the water continuity lets across the walls at their bends.
    wallBendExchange(m, batch.nodes, all, *flowU, *flowV);
    if (batch.surfaceHeat && !batch.vertical.empty()) {
        const RealArray2& heat = *batch.surfaceHeat;
        RealArray2& t = *batch.vertical.front().terms;
        requireTable(heat, "HEAT_FORCE", nact, 3);
        requireTable(t, "temperature terms", x.maxNode, 1);
        for (std::int32_t i = 1; i <= nact; ++i)
            for (int r = 1; r <= 3; ++r) t(m.ELEM_LIST_NODES(i, r), 1) -= heat(i, r);
    }

    const std::int32_t nlayer = static_cast<std::int32_t>(m.LAYER_NELEM.extent(1));
    // What the update moves each node layer per unit of its terms.
    thread_local solver::FArray<double, 2> rates;
    if (nlayer < 2) {
        transportRates(m, batch.nodes, 1, rates);
        if (corrected) correctHorizontalTerms(m, exchanges, rates, batch.nodes, all);
        return;
    }

    // Interfaces the vertical kernels reach, and those of the nodes.
    const std::int32_t n2 = std::min(listCount(m, 2), nact);
    std::int32_t top = 0;
    for (std::int32_t i = 1; i <= n2; ++i) top = std::max(top, m.ACTIVE_ELEM_NLAYER(i));
    requireTable(m.NODE_NLAYER, "NODE_NLAYER", batch.nodes);
    for (std::int32_t n = 1; n <= batch.nodes; ++n) top = std::max(top, m.NODE_NLAYER(n));
    top = std::min(top, nlayer);
    const RealArray2* w = batch.flow.W ? batch.flow.W : &m.W_VEL;
    for (const TransportScalar& s : all) {
        requireTable(*s.field, "scalar", batch.nodes, top);
        requireTable(*s.diffs, "vertical differences", batch.nodes, top);
        requireTable(*s.terms, "scalar terms", batch.nodes, top);
        verticalDifferences(m, s, batch.nodes, top);
    }
    requireTable(m.LUMPED_MASS, "LUMPED_MASS", batch.nodes, top);
    requireTable(*w, "vertical velocity", batch.nodes, top);
    for (const auto* t : {&m.NODE_VOLUME, &m.NODE_DT_VOLUME, &m.LAYER_THICK})
        requireTable(*t, "node volumes", batch.nodes, top);
    requireTable(m.H_SURF, "H_SURF", batch.nodes);
    transportRates(m, batch.nodes, top, rates);

    // The vertical diffusion on the interfaces' lumped weights, explicit but
    // implicit in the columns where the explicit update would swing.
    thread_local std::vector<std::int32_t> implicit;
    implicit.clear();
    const bool diffuses = !batch.vertical.empty() && top >= 2;
    if (diffuses) {
        thread_local solver::FArray<double, 2> weights;
        if (weights.extent(1) < batch.nodes || weights.extent(2) < top - 1) weights.allocate(batch.nodes, top - 1);
        verticalDiffusionWeights(m, batch.nodes, top, weights);
        implicitDiffusionColumns(m, weights, rates, batch.nodes, top, implicit);
        implicitVerticalDiffusion(m, implicit, weights, batch.vertical);
        explicitVerticalDiffusion(m, weights, batch.nodes, top, implicit, batch.vertical);
    }
    // The vertical advection next: its bounds take every term but the
    // horizontal correction.
    verticalAdvection(m, *w, batch.nodes, all);
    // The horizontal correction last, its bounds the values after every
    // other term; with it the explicit vertical diffusion's consistent part
    // (the interfaces' matrices where the lumped weights stood).
    if (!corrected) return;
    const ConsistentVerticalDiffusion consistent{top, &implicit, batch.advectedOnly.size()};
    correctHorizontalTerms(m, exchanges, rates, batch.nodes, all, diffuses ? &consistent : nullptr);
}

} // namespace

void diffuseScalars(ModelArrays& m, const TransportCoefficients& co, const TransportBatch& batch)
{
    transportTerms(m, co, batch);
    thread_local std::vector<RealArray2*> terms;
    terms.clear();
    for (const auto* list : {&batch.advectedOnly, &batch.vertical})
        for (const TransportScalar& s : *list) terms.push_back(s.terms);
    transportIntoNewVolumes(m, batch.nodes, terms);
}

FlowVelocities continuityVelocities(const ModelArrays& m, const GlobalConditions& gc)
{
    if (!gc.poissonPressure()) return {&m.U_VEL, &m.V_VEL, &m.W_VEL};
    return {&m.U_ENTRY, &m.V_ENTRY, &m.W_ENTRY};
}

namespace {

TransportCoefficients densityCoefficients(ModelArrays& m, const GlobalConditions& gc)
{
    return {gc.densityHorizontal(), gc.densityVertical(), &m.DEN_DIFF_H1, &m.DEN_DIFF_H2,
            &m.DEN_DIFF_V,          &m.DEN_DIFF_EX,       &m.DEN_DIFF_EY};
}

TransportCoefficients qualityCoefficients(ModelArrays& m, const GlobalConditions& gc)
{
    return {gc.qualityHorizontal(), gc.qualityVertical(), &m.WQ_DIFF_HX, &m.WQ_DIFF_HY,
            &m.WQ_DIFF_V,           &m.WQ_DIFF_EX,        &m.WQ_DIFF_EY};
}

std::int32_t rows(const RealArray2& a) { return static_cast<std::int32_t>(a.extent(1)); }

} // namespace

void DEN_DIFFUSION(ModelArrays& m, const GlobalConditions& gc) { DEN_DIFFUSION(m, gc, m.TEMPERATURE, m.CHLORINITY); }

// The batches of the routines below are kept between calls, so that a step
// allocates nothing; each call sets every member its routine uses.

void DEN_DIFFUSION(ModelArrays& m, const GlobalConditions& gc, const RealArray2& temperature,
                   const RealArray2& chlorinity)
{
    thread_local TransportBatch b;
    b.vertical = {{&m.TEMPERATURE_LOSS, &temperature, &m.DT_VERT}, {&m.CHLORINITY_LOSS, &chlorinity, &m.DCL_VERT}};
    b.nodes = std::min(rows(m.DT_VERT), rows(m.DCL_VERT));
    b.surfaceHeat = &m.HEAT_FORCE;
    b.flow = continuityVelocities(m, gc);
    diffuseScalars(m, densityCoefficients(m, gc), b);
}

void WQ1_DIFFUSION(ModelArrays& m, const GlobalConditions& gc)
{
    thread_local TransportBatch b;
    b.vertical = {{&m.COD_LOSS, &m.COD, &m.COD_VERT}};
    b.nodes = rows(m.COD_VERT);
    b.flow = continuityVelocities(m, gc);
    diffuseScalars(m, qualityCoefficients(m, gc), b);
}

void WQ6_DIFFUSION(ModelArrays& m, const GlobalConditions& gc)
{
    thread_local TransportBatch b;
    b.vertical = {{&m.COD_LOSS, &m.COD, &m.COD_VERT},    {&m.RIN6_LOSS, &m.RIN6, &m.RIN6_VERT},
                  {&m.RON6_LOSS, &m.RON6, &m.RON6_VERT}, {&m.TIN6_LOSS, &m.TIN6, &m.TIN6_VERT},
                  {&m.TON6_LOSS, &m.TON6, &m.TON6_VERT}, {&m.DO6_LOSS, &m.DO6, &m.DO6_VERT}};
    b.nodes = rows(m.RIN6_VERT);
    for (const TransportScalar& s : b.vertical) b.nodes = std::min(b.nodes, rows(*s.diffs));
    b.flow = continuityVelocities(m, gc);
    diffuseScalars(m, qualityCoefficients(m, gc), b);
}

void WQ10_DIFFUSION(ModelArrays& m, const GlobalConditions& gc)
{
    // Views of every plankton group of the fields, terms and differences;
    // reserved up front so that the batch's pointers stay put.
    const std::int64_t nphyto = m.CHL10.extent(3), nzoo = m.ZPN10.extent(3);
    thread_local std::vector<RealArray2> views;
    thread_local TransportBatch b;
    b.advectedOnly.clear();
    views.clear();
    views.reserve(static_cast<std::size_t>(3 * (nphyto + nzoo)));
    auto groups = [&](RealArray3& terms, const RealArray3& field, RealArray3& diffs, std::int64_t count) {
        requireExtent(terms, "plankton terms", 3, count);
        requireExtent(diffs, "plankton differences", 3, count);
        for (std::int64_t g = 1; g <= count; ++g) {
            views.push_back(groupSlice(terms, g));
            RealArray2* t = &views.back();
            views.push_back(groupSlice(field, g));
            const RealArray2* f = &views.back();
            views.push_back(groupSlice(diffs, g));
            b.advectedOnly.push_back({t, f, &views.back()});
        }
    };
    groups(m.CHL10_LOSS, m.CHL10, m.CHL10_VERT, nphyto);
    groups(m.ZPN10_LOSS, m.ZPN10, m.ZPN10_VERT, nzoo);
    b.vertical = {{&m.RIN10_LOSS, &m.RIN10, &m.RIN10_VERT},    {&m.RPO10_LOSS, &m.RPO10, &m.RPO10_VERT},
                  {&m.RDO10_LOSS, &m.RDO10, &m.RDO10_VERT},    {&m.TNI10_LOSS, &m.TNI10, &m.TNI10_VERT},
                  {&m.TNPO10_LOSS, &m.TNPO10, &m.TNPO10_VERT}, {&m.TNDO10_LOSS, &m.TNDO10, &m.TNDO10_VERT},
                  {&m.DO10_LOSS, &m.DO10, &m.DO10_VERT},       {&m.SS10_LOSS, &m.SS10, &m.SS10_VERT}};
    b.nodes = rows(m.RIN10_VERT);
    for (const auto* list : {&b.advectedOnly, &b.vertical})
        for (const TransportScalar& s : *list) b.nodes = std::min(b.nodes, rows(*s.diffs));
    b.flow = continuityVelocities(m, gc);
    diffuseScalars(m, qualityCoefficients(m, gc), b);
    // No view outlives the call.
    b.advectedOnly.clear();
    views.clear();
}

} // namespace layerflow
