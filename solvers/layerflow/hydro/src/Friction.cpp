#include "layerflow/hydro/Friction.h"

#include "layerflow/core/Extents.h"
#include "layerflow/mesh/Threads.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

std::int32_t layerCount(const ModelArrays& m, std::int32_t k)
{
    return m.LAYER_NELEM.extent(1) >= k ? m.LAYER_NELEM(k) : 0;
}

// Square roots of |QX_SPEED|, |QY_SPEED| per node and layer, kept between
// calls (sized once).
struct RootWork {
    solver::FArray<double, 2> rx, ry;
};

RootWork& rootWork(std::int64_t nnode, std::int64_t nlayer)
{
    static thread_local RootWork w;
    if (w.rx.extent(1) != nnode || w.rx.extent(2) != nlayer) {
        w.rx.allocate(nnode, nlayer);
        w.ry.allocate(nnode, nlayer);
    }
    return w;
}

// QX_SPEED, QY_SPEED at every present node layer, and their roots where the
// friction terms are kept (roots given).
void nodeFluxes(ModelArrays& m, RootWork* w, const solver::FArray<double, 2>& U, const solver::FArray<double, 2>& V)
{
    const std::int64_t nnode = m.NODE_NLAYER.extent(1), nlayer = m.U_VEL.extent(2);
    parallelLayers(std::int64_t{1}, nnode + 1, static_cast<std::int32_t>(nlayer), [&](std::int64_t n, std::int32_t k) {
        if (k > m.NODE_NLAYER(n)) return;
        m.QX_SPEED(n, k) = U(n, k) * m.NODE_SPEED(n, k);
        m.QY_SPEED(n, k) = V(n, k) * m.NODE_SPEED(n, k);
        if (!w) return;
        w->rx(n, k) = std::sqrt(std::fabs(m.QX_SPEED(n, k)));
        w->ry(n, k) = std::sqrt(std::fabs(m.QY_SPEED(n, k)));
    });
}

// FRIC_X/Y of every layer of the listed surface triangles.
void frictionFactors(ModelArrays& m, const Constants& c, std::int32_t nact, const RootWork& w)
{
    parallelFor(1, nact + 1, [&](std::int32_t i) {
        const std::int32_t nl = m.ACTIVE_ELEM_NLAYER(i);
        if (nl <= 0) return;
        const std::int32_t n1 = m.ELEM_LIST_NODES(i, 1), n2 = m.ELEM_LIST_NODES(i, 2), n3 = m.ELEM_LIST_NODES(i, 3);
        const double s = std::sqrt(m.BED_FRICTION(i)) * c.ONE_THIRD;
        for (std::int32_t k = 1; k <= nl; ++k) {
            m.FRIC_X(i, k) = s * (w.rx(n1, k) + w.rx(n2, k) + w.rx(n3, k));
            m.FRIC_Y(i, k) = s * (w.ry(n1, k) + w.ry(n2, k) + w.ry(n3, k));
        }
    });
}

// Per node and layer, the smallest and largest U and V over the node and
// its neighbours (NODE_NBRS) that are active in the layer, from the start
// values +-999999.9 (single). The one-step stencil of a triangle
// (STENCIL1_NODES: its corners and the corners of every triangle that
// shares a corner with it) is the union of its corners' NODE_NBRS, so the
// range over the stencil is the range over the three corners' values:
// min and max are exact whatever the order.
struct RangeWork {
    solver::FArray<double, 2> umin, umax, vmin, vmax;
};

RangeWork& rangeWork(std::int64_t nnode, std::int64_t nlayer)
{
    static thread_local RangeWork w;
    if (w.umin.extent(1) != nnode || w.umin.extent(2) != nlayer)
        for (auto* a : {&w.umin, &w.umax, &w.vmin, &w.vmax}) a->allocate(nnode, nlayer);
    return w;
}

void nodeRanges(const ModelArrays& m, RangeWork& w, std::int32_t nlayer)
{
    const double start = widen(999999.9f);
    const std::int64_t nnode = m.NODE_NNBR.extent(1), nstride = m.U_VEL.extent(1), astride = m.ACTIVE_LAYER.extent(1);
    const std::int64_t bstride = m.NODE_NBRS.extent(1);
    const std::int32_t* nbrs = m.NODE_NBRS.data();
    parallelLayers(std::int64_t{1}, nnode + 1, nlayer, [&](std::int64_t n, std::int32_t k) {
        const double* u = m.U_VEL.data() + (k - 1) * nstride - 1;
        const double* v = m.V_VEL.data() + (k - 1) * nstride - 1;
        const std::int32_t* act = m.ACTIVE_LAYER.data() + (k - 1) * astride - 1;
        double umin = start, umax = -start, vmin = start, vmax = -start;
        for (std::int32_t j = 0; j < m.NODE_NNBR(n); ++j) {
            const std::int32_t q = nbrs[(n - 1) + j * bstride];
            if (act[q] != 1) continue;
            umin = std::min(umin, u[q]);
            umax = std::max(umax, u[q]);
            vmin = std::min(vmin, v[q]);
            vmax = std::max(vmax, v[q]);
        }
        w.umin(n, k) = umin;
        w.umax(n, k) = umax;
        w.vmin(n, k) = vmin;
        w.vmax(n, k) = vmax;
    });
}

// ELEM_UPEAK/VPEAK, and ELEM_URANGE/VRANGE where they are kept (`ranges`),
// of every layer of the listed surface triangles.
void velocityRanges(ModelArrays& m, std::int32_t nact, std::int32_t nlayer, bool ranges)
{
    RangeWork* w = ranges ? &rangeWork(m.U_VEL.extent(1), nlayer) : nullptr;
    if (w) nodeRanges(m, *w, nlayer);
    const std::int64_t nstride = m.U_VEL.extent(1);
    const std::int32_t *list = m.ELEM_LIST.data(), *layers = m.ACTIVE_ELEM_NLAYER.data();
    const std::int64_t ldn = m.ELEM_LIST_NODES.extent(1);
    const std::int32_t* nodes = m.ELEM_LIST_NODES.data();
    const double *spanX = m.ELEM_SPAN_X.data(), *spanY = m.ELEM_SPAN_Y.data();
    // Blocks of positions, each layer by layer, so that a block reads and
    // writes a few columns of each table at a time.
    constexpr std::int32_t kBlock = 256;
    parallelBlocks(nact, kBlock, [&](std::int32_t b) {
        const std::int32_t i0 = b * kBlock, i1 = std::min(nact, i0 + kBlock);
        for (std::int32_t k = 1; k <= nlayer; ++k) {
            const double *u = m.U_VEL.data() + (k - 1) * nstride - 1, *v = m.V_VEL.data() + (k - 1) * nstride - 1;
            double *up = &m.ELEM_UPEAK(1, k), *vp = &m.ELEM_VPEAK(1, k);
            for (std::int32_t i = i0; i < i1; ++i) {
                if (layers[i] < k) continue;
                const std::int32_t e = list[i] - 1;
                const std::int32_t n[3] = {nodes[i], nodes[i + ldn], nodes[i + 2 * ldn]};
                const double sx = spanX[e], sy = spanY[e];
                double uPeak = 0.0, vPeak = 0.0;
                for (int c = 0; c < 3; ++c) {
                    uPeak = std::max(uPeak, std::fabs(u[n[c]]));
                    vPeak = std::max(vPeak, std::fabs(v[n[c]]));
                }
                up[i] = uPeak * sx;
                vp[i] = vPeak * sy;
            }
            if (!w) continue;
            const double *umin = &w->umin(1, k) - 1, *umax = &w->umax(1, k) - 1;
            const double *vmin = &w->vmin(1, k) - 1, *vmax = &w->vmax(1, k) - 1;
            double *ur = &m.ELEM_URANGE(1, k), *vr = &m.ELEM_VRANGE(1, k);
            for (std::int32_t i = i0; i < i1; ++i) {
                if (layers[i] < k) continue;
                const std::int32_t e = list[i] - 1;
                const std::int32_t n[3] = {nodes[i], nodes[i + ldn], nodes[i + 2 * ldn]};
                ur[i] = std::fabs(std::max({umax[n[0]], umax[n[1]], umax[n[2]]}) -
                                  std::min({umin[n[0]], umin[n[1]], umin[n[2]]})) *
                        spanX[e];
                vr[i] = std::fabs(std::max({vmax[n[0]], vmax[n[1]], vmax[n[2]]}) -
                                  std::min({vmin[n[0]], vmin[n[1]], vmin[n[2]]})) *
                        spanY[e];
            }
        }
    });
}

// Whether the friction terms and velocity ranges of the eddy methods are
// kept: their tables hold every listed position and layer (NELEM_EDDY).
bool eddyTermsKept(const ModelArrays& m, std::int32_t nact, std::int32_t layers)
{
    for (const auto* a : {&m.FRIC_X, &m.FRIC_Y, &m.ELEM_URANGE, &m.ELEM_VRANGE})
        if (!holdsTable(*a, nact, layers)) return false;
    return true;
}

// The tables the per-step sweeps of this file read, checked once.
ListExtent checkStepTables(const ModelArrays& m, std::int32_t nact)
{
    const ListExtent x = listExtent(m, nact, true);
    for (const auto* a : {&m.U_VEL, &m.V_VEL, &m.NODE_SPEED, &m.QX_SPEED, &m.QY_SPEED})
        requireTable(*a, "node layer table", m.NODE_NLAYER.extent(1), x.maxLayer);
    for (const auto* a : {&m.ELEM_UPEAK, &m.ELEM_VPEAK}) requireTable(*a, "position layer table", nact, x.maxLayer);
    requireTable(m.BED_FRICTION, "BED_FRICTION", nact);
    requireTable(m.ACTIVE_LAYER, "ACTIVE_LAYER", m.NODE_NLAYER.extent(1), x.maxLayer);
    requireTable(m.ELEM_SPAN_X, "ELEM_SPAN_X", x.maxElem);
    requireTable(m.ELEM_SPAN_Y, "ELEM_SPAN_Y", x.maxElem);
    requireTable(m.NODE_NNBR, "NODE_NNBR", x.maxNode);
    requireTable(m.NODE_NBRS, "NODE_NBRS", m.NODE_NNBR.extent(1));
    for (std::int64_t n = 1; n <= m.NODE_NNBR.extent(1); ++n)
        if (m.NODE_NNBR(n) > m.NODE_NBRS.extent(2)) requireExtent(m.NODE_NBRS, "NODE_NBRS", 2, m.NODE_NNBR(n));
    return x;
}

} // namespace

void COMPUTE_FRICTION(ModelArrays& m, const GlobalConditions& gc, const Constants& c, const FrictionInputs& in)
{
    const std::int32_t nact = layerCount(m, 1);
    requireTable(m.NODE_SPEED, "NODE_SPEED", m.NODE_NLAYER.extent(1));
    const ListExtent x = checkStepTables(m, nact);
    const solver::FArray<double, 2>& U = in.U ? *in.U : m.U_VEL;
    const solver::FArray<double, 2>& V = in.V ? *in.V : m.V_VEL;
    std::int32_t top = 0;
    for (std::int64_t n = 1; n <= m.NODE_NLAYER.extent(1); ++n) top = std::max(top, m.NODE_NLAYER(n));
    requireTable(U, "U_VEL", m.NODE_NLAYER.extent(1), top);
    requireTable(V, "V_VEL", m.NODE_NLAYER.extent(1), top);
    // The node fluxes run whatever the active count; with no surface
    // triangle there is no layer-2 triangle either. The friction terms and
    // velocity ranges only where an eddy method reads them.
    const bool eddyTerms = eddyTermsKept(m, nact, x.maxLayer);
    RootWork* roots = eddyTerms ? &rootWork(m.U_VEL.extent(1), m.U_VEL.extent(2)) : nullptr;
    nodeFluxes(m, roots, U, V);
    if (nact < 1) return;
    layerThickness(m, c, 1, 1, in.thick);
    bedFriction(m, gc, c, BedFrictionForm::Step);
    if (roots) frictionFactors(m, c, nact, *roots);
    if (gc.NLAYER >= 2 && gc.manningInterfaces()) interfaceFriction(m, gc, c, 1, 1, InterfaceBase::Stored);
    layerMassMatrices(m, 1, 1, in.thick);
    layerNodeWeights(m, 1, 1, in.thick);
    velocityRanges(m, nact, x.maxLayer, eddyTerms);
    if (gc.vegetationDrag()) vegetatedHeights(m, VegetationLayers::Surface);
}

void ELEMENT_LAYER_THICKNESS(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const std::int32_t nl = gc.NLAYER;
    parallelFill(m.IFACE_FRICTION, 0.0);
    if (nl >= 2) {
        layerThickness(m, c, 2, nl);
        interfaceFriction(m, gc, c, 1, nl - 1, InterfaceBase::Stored);
        layerMassMatrices(m, 2, nl);
        lumpNodeVolumes(m, gc, 2, gc.poissonPressure());
        layerNodeWeights(m, 2, nl);
    }
    if (gc.densityModel()) {
        if (nl >= 2) layerTensor4(m, 2, nl, Tensor4Index::Second);
    } else {
        pressWeights(m, gc, 1, nl, false);
    }
    if (gc.vegetationDrag()) vegetatedHeights(m, VegetationLayers::Lower);
}

} // namespace layerflow
