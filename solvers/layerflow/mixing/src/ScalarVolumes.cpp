#include "layerflow/mixing/ScalarVolumes.h"

#include "layerflow/core/Extents.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/WallBends.h"

#include <algorithm>

namespace layerflow {

void transportIntoNewVolumes(const ModelArrays& m, std::int32_t nodes,
                             const std::vector<solver::FArray<double, 2>*>& terms)
{
    if (nodes < 1 || terms.empty()) return;
    requireTable(m.NODE_NLAYER, "NODE_NLAYER", nodes);
    std::int32_t top = 0;
    for (std::int32_t n = 1; n <= nodes; ++n) top = std::max(top, m.NODE_NLAYER(n));
    if (top < 1) return;
    requireTable(m.NODE_VOLUME, "NODE_VOLUME", nodes, top);
    requireTable(m.LUMPED_MASS, "LUMPED_MASS", nodes, top);
    requireTable(m.LAYER_THICK, "LAYER_THICK", nodes, top);
    requireTable(m.H_SURF, "H_SURF", nodes);
    for (const auto* t : terms) requireTable(*t, "transport terms", nodes, top);
    // The factors of one layer, kept between calls.
    thread_local std::vector<double> f;
    f.resize(static_cast<std::size_t>(nodes));
    const std::int32_t* nl = m.NODE_NLAYER.data();
    for (std::int32_t k = 1; k <= top; ++k) {
        const double* vol = &m.NODE_VOLUME(1, k);
        const double* area = &m.LUMPED_MASS(1, k);
        const double* h = k == 1 ? m.H_SURF.data() : &m.LAYER_THICK(1, k);
        for (std::int32_t n = 0; n < nodes; ++n)
            f[static_cast<std::size_t>(n)] = newVolumeFactor(nl[n] >= k, vol[n], area[n] * h[n]);
        for (auto* t : terms) {
            double* tk = &(*t)(1, k);
            for (std::int32_t n = 0; n < nodes; ++n) tk[n] *= f[static_cast<std::size_t>(n)];
        }
    }
}

void enteringWater(const ModelArrays& m, double dt, const std::vector<std::int32_t>& nodes,
                   std::vector<EnteringWater>& out)
{
    using I32 = std::int32_t;
    out.clear();
    if (nodes.empty()) return;
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    // first[n]: where node n's layers start in `out` (-1: not asked for).
    thread_local std::vector<std::int64_t> first;
    first.assign(static_cast<std::size_t>(nnode) + 1, -1);
    I32 top = 0;
    for (const I32 n : nodes) {
        requireTable(m.NODE_NLAYER, "entering water node", n);
        if (first[static_cast<std::size_t>(n)] >= 0) continue;
        first[static_cast<std::size_t>(n)] = static_cast<std::int64_t>(out.size());
        for (I32 k = 1; k <= m.NODE_NLAYER(n); ++k) out.push_back({n, k, 0.0, 0.0});
        top = std::max(top, m.NODE_NLAYER(n));
    }
    if (top < 1) return;
    for (const auto* t : {&m.LUMPED_MASS, &m.LAYER_THICK, &m.W_VEL}) requireTable(*t, "node layers", nnode, top);
    requireTable(m.H_SURF, "H_SURF", nnode);
    requireTable(m.CONT_RHS, "CONT_RHS", nnode);
    auto at = [&](I32 n, I32 k) -> EnteringWater* {
        const std::int64_t f = first[static_cast<std::size_t>(n)];
        return f >= 0 && k <= m.NODE_NLAYER(n) ? &out[static_cast<std::size_t>(f + k - 1)] : nullptr;
    };
    // The column sums gather in `volume` first. The horizontal advection:
    // the operators of the listed positions at a node asked for, in every
    // layer the transport scatters them (ScatterForm::Bounded adds
    // exchanges between corners, whose columns sum to 0, as do those of the
    // diffusion).
    const I32 nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.NODE_NLAYER, "NODE_NLAYER", x.maxNode);
    double entries[9][1];
    double* A[9];
    for (int rc = 0; rc < 9; ++rc) A[rc] = entries[rc];
    for (I32 p = 1; p <= nact; ++p) {
        const I32 corner[3] = {m.ELEM_LIST_NODES(p, 1), m.ELEM_LIST_NODES(p, 2), m.ELEM_LIST_NODES(p, 3)};
        if (std::all_of(corner, corner + 3, [&](I32 n) { return first[static_cast<std::size_t>(n)] < 0; })) continue;
        for (I32 k = 1; k <= m.ACTIVE_ELEM_NLAYER(p); ++k) {
            scalarAdvectionRows(m, k, p - 1, 1, A);
            for (int c = 0; c < 3; ++c)
                if (EnteringWater* e = at(corner[c], k)) e->volume += A[3 * c][0] + A[1 + 3 * c][0] + A[2 + 3 * c][0];
        }
    }
    // The vertical advection (two or more layers): the flux f = LUMPED_MASS(n,
    // k + 1) W_VEL(n, k) through interface k adds f to the column of layer
    // k and takes it from that of layer k + 1.
    if (m.LAYER_NELEM.extent(1) >= 2)
        for (EnteringWater& e : out) {
            const I32 n = e.node, k = e.layer, nl = m.NODE_NLAYER(n);
            if (k < nl) e.volume += m.LUMPED_MASS(n, k + 1) * m.W_VEL(n, k);
            if (k > 1) e.volume -= m.LUMPED_MASS(n, k) * m.W_VEL(n, k - 1);
        }
    // The flows at the walls' bends: each of the bend's three node layers
    // has the column sum -out.
    thread_local std::vector<BendFlows> flows;
    for (I32 k = 1; k <= x.maxLayer && nact >= 1; ++k) {
        wallBendFlows(m, k, flows);
        for (const BendFlows& f : flows)
            for (int j = 0; j < 3; ++j)
                if (EnteringWater* e = at(f.nodes[j], k)) e->volume -= f.out[j];
    }
    for (EnteringWater& e : out) {
        const double carried = dt * e.volume;
        e.water = -carried - (e.layer == 1 ? dt * m.CONT_RHS(e.node) : 0.0);
        e.volume = newVolume(m, e.node, e.layer) - carried;
    }
}

void transportRates(const ModelArrays& m, std::int32_t nodes, std::int32_t top, solver::FArray<double, 2>& rates)
{
    if (nodes < 1 || top < 1) return;
    if (rates.extent(1) < nodes || rates.extent(2) < top) rates.allocate(nodes, top);
    requireTable(m.NODE_NLAYER, "NODE_NLAYER", nodes);
    for (const auto* t : {&m.NODE_VOLUME, &m.NODE_DT_VOLUME, &m.LUMPED_MASS, &m.LAYER_THICK})
        requireTable(*t, "node volumes", nodes, top);
    requireTable(m.H_SURF, "H_SURF", nodes);
    const std::int32_t* nl = m.NODE_NLAYER.data();
    for (std::int32_t k = 1; k <= top; ++k) {
        const double *dtv = &m.NODE_DT_VOLUME(1, k), *vol = &m.NODE_VOLUME(1, k), *area = &m.LUMPED_MASS(1, k);
        const double* h = k == 1 ? m.H_SURF.data() : &m.LAYER_THICK(1, k);
        double* r = &rates(1, k);
        for (std::int32_t n = 0; n < nodes; ++n)
            r[n] = nl[n] >= k ? dtv[n] * newVolumeFactor(true, vol[n], area[n] * h[n]) : 0.0;
    }
}

} // namespace layerflow
