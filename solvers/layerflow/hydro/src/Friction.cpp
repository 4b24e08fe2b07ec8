#include "layerflow/hydro/Friction.h"

#include "layerflow/mixing/Extents.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

std::int32_t layerCount(const ModelArrays& m, std::int32_t k)
{
    return m.LAYER_NELEM.extent(1) >= k ? m.LAYER_NELEM(k) : 0;
}

// QX_SPEED, QY_SPEED at every present node layer.
void nodeFluxes(ModelArrays& m)
{
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    for (std::int64_t n = 1; n <= nnode; ++n) {
        for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k) {
            m.QX_SPEED(n, k) = m.U_VEL(n, k) * m.NODE_SPEED(n, k);
            m.QY_SPEED(n, k) = m.V_VEL(n, k) * m.NODE_SPEED(n, k);
        }
    }
}

// FRIC_X/Y of every layer of the listed surface triangles.
void frictionFactors(ModelArrays& m, const Constants& c, std::int32_t nact)
{
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t nl = m.ACTIVE_ELEM_NLAYER(i);
        if (nl <= 0) continue;
        const std::int32_t n1 = m.ELEM_LIST_NODES(i, 1), n2 = m.ELEM_LIST_NODES(i, 2), n3 = m.ELEM_LIST_NODES(i, 3);
        const double s = std::sqrt(m.BED_FRICTION(i)) * c.ONE_THIRD;
        for (std::int32_t k = 1; k <= nl; ++k) {
            m.FRIC_X(i, k) = s * (std::sqrt(std::fabs(m.QX_SPEED(n1, k))) + std::sqrt(std::fabs(m.QX_SPEED(n2, k))) +
                                  std::sqrt(std::fabs(m.QX_SPEED(n3, k))));
            m.FRIC_Y(i, k) = s * (std::sqrt(std::fabs(m.QY_SPEED(n1, k))) + std::sqrt(std::fabs(m.QY_SPEED(n2, k))) +
                                  std::sqrt(std::fabs(m.QY_SPEED(n3, k))));
        }
    }
}

// ELEM_URANGE/VRANGE and ELEM_UPEAK/VPEAK of every layer of the listed
// surface triangles.
void velocityRanges(ModelArrays& m, std::int32_t nact)
{
    const double start = widen(999999.9f);
    const std::int32_t* stencil = m.STENCIL1_NODES.data();
    const std::int64_t sstride = m.STENCIL1_NODES.extent(1);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        const std::int32_t nl = m.ACTIVE_ELEM_NLAYER(i);
        const std::int32_t count = m.STENCIL1_NNODE(e);
        const std::int32_t n[3] = {m.ELEM_LIST_NODES(i, 1), m.ELEM_LIST_NODES(i, 2), m.ELEM_LIST_NODES(i, 3)};
        const double sx = m.ELEM_SPAN_X(e), sy = m.ELEM_SPAN_Y(e);
        for (std::int32_t k = 1; k <= nl; ++k) {
            double umin = start, umax = -start, vmin = start, vmax = -start;
            for (std::int32_t j = 0; j < count; ++j) {
                const std::int32_t q = stencil[(e - 1) + j * sstride];
                if (m.ACTIVE_LAYER(q, k) != 1) continue;
                const double u = m.U_VEL(q, k), v = m.V_VEL(q, k);
                umin = std::min(umin, u);
                umax = std::max(umax, u);
                vmin = std::min(vmin, v);
                vmax = std::max(vmax, v);
            }
            m.ELEM_URANGE(i, k) = std::fabs(umax - umin) * sx;
            m.ELEM_VRANGE(i, k) = std::fabs(vmax - vmin) * sy;
            double up = 0.0, vp = 0.0;
            for (int b = 0; b < 3; ++b) {
                up = std::max(up, std::fabs(m.U_VEL(n[b], k)));
                vp = std::max(vp, std::fabs(m.V_VEL(n[b], k)));
            }
            m.ELEM_UPEAK(i, k) = up * sx;
            m.ELEM_VPEAK(i, k) = vp * sy;
        }
    }
}

// The tables the per-step sweeps of this file read, checked once.
void checkStepTables(const ModelArrays& m, std::int32_t nact)
{
    const ListExtent x = listExtent(nact, m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER, &m.ELEM_LIST_NODES);
    for (const auto* a : {&m.U_VEL, &m.V_VEL, &m.NODE_SPEED, &m.QX_SPEED, &m.QY_SPEED})
        requireTable(*a, "node layer table", m.NODE_NLAYER.extent(1), x.maxLayer);
    for (const auto* a : {&m.FRIC_X, &m.FRIC_Y, &m.ELEM_URANGE, &m.ELEM_VRANGE, &m.ELEM_UPEAK, &m.ELEM_VPEAK})
        requireTable(*a, "position layer table", nact, x.maxLayer);
    requireTable(m.BED_FRICTION, "BED_FRICTION", nact);
    requireTable(m.ACTIVE_LAYER, "ACTIVE_LAYER", m.NODE_NLAYER.extent(1), x.maxLayer);
    requireTable(m.STENCIL1_NNODE, "STENCIL1_NNODE", x.maxElem);
    requireTable(m.STENCIL1_NODES, "STENCIL1_NODES", x.maxElem);
    requireTable(m.ELEM_SPAN_X, "ELEM_SPAN_X", x.maxElem);
    requireTable(m.ELEM_SPAN_Y, "ELEM_SPAN_Y", x.maxElem);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        if (m.STENCIL1_NNODE(e) < 0 || m.STENCIL1_NNODE(e) > m.STENCIL1_NODES.extent(2))
            requireExtent(m.STENCIL1_NODES, "STENCIL1_NODES", 2, m.STENCIL1_NNODE(e));
    }
}

} // namespace

void COMPUTE_FRICTION(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const std::int32_t nact = layerCount(m, 1);
    requireTable(m.NODE_SPEED, "NODE_SPEED", m.NODE_NLAYER.extent(1));
    checkStepTables(m, nact);
    // The node fluxes run whatever the active count; with no surface
    // triangle there is no layer-2 triangle either.
    nodeFluxes(m);
    if (nact < 1) return;
    layerThickness(m, c, 1, 1);
    bedFriction(m, gc, c, BedFrictionForm::Step);
    frictionFactors(m, c, nact);
    if (gc.NLAYER >= 2 && gc.LAY_FRC_PARA == 0) interfaceFriction(m, gc, c, 1, 1, InterfaceBase::Stored);
    layerMassMatrices(m, 1, 1);
    layerNodeWeights(m, 1, 1);
    velocityRanges(m, nact);
    if (gc.icon(15) == 1 || gc.icon(15) == 2) vegetatedHeights(m, VegetationLayers::Surface);
}

void ELEMENT_LAYER_THICKNESS(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const std::int32_t nl = gc.NLAYER;
    m.PRESS_WEIGHT.fill(0.0);
    m.IFACE_FRICTION.fill(0.0);
    if (nl >= 2) {
        layerThickness(m, c, 2, nl);
        interfaceFriction(m, gc, c, 1, nl - 1, InterfaceBase::Stored);
        layerMassMatrices(m, 2, nl);
        lumpNodeVolumes(m, gc, 2, gc.PRSS_FRX == 1);
        layerNodeWeights(m, 2, nl);
    }
    if (gc.icon(6) == 1) {
        if (nl >= 2) layerTensor4(m, 2, nl, Tensor4Index::Second);
    } else {
        pressWeights(m, gc, 1, nl, false);
    }
    if (gc.icon(15) == 1 || gc.icon(15) == 2) vegetatedHeights(m, VegetationLayers::Lower);
}

} // namespace layerflow
