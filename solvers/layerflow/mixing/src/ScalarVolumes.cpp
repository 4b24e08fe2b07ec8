/*
 * Rescales node tables layer by layer with the factor newVolumeFactor forms from a node's volume
 * and its lumped mass times thickness, the thickness being H_SURF in layer 1 and LAYER_THICK below
 * it. One routine multiplies given terms by that factor in place, so a second call on the same
 * terms applies it twice; the other writes NODE_DT_VOLUME times the factor into a table of its
 * own. Both check the table sizes first, because the node loops then run over raw column pointers.
 */
#include "layerflow/mixing/ScalarVolumes.h"

#include "layerflow/core/Extents.h"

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
        // Nodes without layer k are passed on as such through the flag, so the loop needs no
        // branch of its own.
        for (std::int32_t n = 0; n < nodes; ++n)
            f[static_cast<std::size_t>(n)] = newVolumeFactor(nl[n] >= k, vol[n], area[n] * h[n]);
        for (auto* t : terms) {
            double* tk = &(*t)(1, k);
            for (std::int32_t n = 0; n < nodes; ++n) tk[n] *= f[static_cast<std::size_t>(n)];
        }
    }
}

void transportRates(const ModelArrays& m, std::int32_t nodes, std::int32_t top, solver::FArray<double, 2>& rates)
{
    if (nodes < 1 || top < 1) return;
    // Grown only when too small; a larger table keeps its size, and its entries past nodes and top
    // are not written.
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
        // A node with 2 layers gets 0 at k = 3, so no earlier rate stays there.
        for (std::int32_t n = 0; n < nodes; ++n)
            r[n] = nl[n] >= k ? dtv[n] * newVolumeFactor(true, vol[n], area[n] * h[n]) : 0.0;
    }
}

} // namespace layerflow
