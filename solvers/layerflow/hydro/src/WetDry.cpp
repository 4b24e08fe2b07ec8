#include "layerflow/hydro/WetDry.h"

#include "layerflow/core/Extents.h"
#include "layerflow/hydro/TransportedScalars.h"
#include "layerflow/mesh/Topology.h"

#include <algorithm>
#include <vector>

namespace layerflow {

namespace {

using Field2 = solver::FArray<double, 2>;
using Field3 = solver::FArray<double, 3>;

// Marks of the nodes that change within the pass.
constexpr std::int32_t BECOMES_WET = -3;
constexpr std::int32_t BECOMES_DRY = 4;

// The scalars the pass carries: those of the switched-on models, the
// suspended solids of the detailed model left to the transport.
using Scalars = TransportedScalars;

Scalars scalarsOf(ModelArrays& m, const GlobalConditions& gc)
{
    return transportedScalars(m, gc, SuspendedSolids::Left);
}

// Work storage kept between passes.
struct WetDryWork {
    std::vector<std::int32_t> wetNodes, dryNodes, wetElems, dryElems, receive;
    std::vector<double> wetVolume, dryVolume, rateWet, rateDry;
    std::vector<char> flag;
    TriangleRing4 ring4; // the four-step rings of the changed triangles
};

WetDryWork& wetDryWork()
{
    static thread_local WetDryWork w;
    return w;
}

// Whether some triangle around node n has both other corners flagged by
// `flagged(v)`; the ring of an interior node is closed.
template <typename Flag>
bool pairAround(const ModelArrays& m, std::int32_t n, std::vector<char>& f, Flag flagged)
{
    const std::int32_t x = m.NODE_RING_COUNT(n);
    f.assign(static_cast<std::size_t>(std::max(x, 0)) + 2, 0);
    for (std::int32_t k = 2; k <= x - 1; ++k) f[static_cast<std::size_t>(k)] = flagged(m.NODE_RING(n, k));
    if (m.NODE_CODE(n) == 0 && x >= 2) {
        f[1] = f[static_cast<std::size_t>(x - 1)];
        f[static_cast<std::size_t>(x)] = f[2];
    }
    if (x - 1 < 2) return false;
    for (std::int32_t i = 1; i <= x - 2; ++i)
        if (f[static_cast<std::size_t>(i)] && f[static_cast<std::size_t>(i + 1)]) return true;
    return false;
}

void clearLayer(ModelArrays& m, const Scalars& s, std::int32_t n, std::int32_t k)
{
    m.WET_LAYER(n, k) = 0;
    m.U_VEL(n, k) = 0.0;
    m.V_VEL(n, k) = 0.0;
    m.LAYER_THICK(n, k) = 0.0;
    for (Field2* f : s.fields) (*f)(n, k) = 0.0;
    for (Field3* f : s.groups)
        for (std::int64_t g = 1; g <= f->extent(3); ++g) (*f)(n, k, g) = 0.0;
    if (s.sediment)
        for (std::int64_t g = 1; g <= s.sediment->extent(2); ++g) (*s.sediment)(n, g, k) = 0.0;
}

// The lumped area of triangle e: the row sums of its element matrix, the
// weights the level update divides the exchange by.
double lumpedArea(const ModelArrays& m, std::int32_t e)
{
    return m.ELEM_MATRIX_ROWSUM(e, 1) + m.ELEM_MATRIX_ROWSUM(e, 2) + m.ELEM_MATRIX_ROWSUM(e, 3);
}

// Spreads the volume of each changed triangle over its receivers' rates,
// the triangles of its four-step ring (the RING4_ELEMS row, formed here).
template <typename Receives>
void spreadVolumes(const Grid& grid, const ModelArrays& m, const std::vector<std::int32_t>& elems,
                   const std::vector<double>& volume, std::vector<double>& rate, double dt, Receives receives,
                   std::vector<std::int32_t>& receive, TriangleRing4& ring4)
{
    for (std::size_t q = 0; q < elems.size(); ++q) {
        const std::int32_t e = elems[q];
        receive.clear();
        double s = 0.0;
        for (const std::int32_t f : ring4.of(grid, m, e)) {
            if (receives(f)) {
                receive.push_back(f);
                s += lumpedArea(m, f);
            }
        }
        if (receive.empty() || !(s > 0.0)) continue;
        for (std::int32_t f : receive) rate[static_cast<std::size_t>(f)] += volume[q] / s / dt;
    }
}

// Checks the tables the pass reads and writes against the mesh and the
// layers; returns the scalar fields the pass carries along.
Scalars checkWetDryTables(const Grid& grid, ModelArrays& m, const GlobalConditions& gc)
{
    const std::int32_t nnode = grid.nnode(), nelem = grid.nelem(), nl = gc.NLAYER;
    requireTable(m.WET_LAYER, "WET_LAYER", nnode, nl);
    requireTable(m.NODE_RING, "NODE_RING", nnode);
    requireTable(m.NODE_ELEM_LIST, "NODE_ELEM_LIST", nnode);
    requireTable(m.CONT_RHS_EXTRA, "CONT_RHS_EXTRA", nnode);
    requireTable(m.ELEM_MATRIX_ROWSUM, "ELEM_MATRIX_ROWSUM", nelem, 3);
    for (std::int32_t n = 1; n <= nnode; ++n)
        if (m.NODE_RING_COUNT(n) > m.NODE_RING.extent(2))
            requireExtent(m.NODE_RING, "NODE_RING", 2, m.NODE_RING_COUNT(n));
    for (std::int32_t n = 1; n <= nnode; ++n)
        if (m.NODE_ELEM_COUNT(n) > m.NODE_ELEM_LIST.extent(2))
            requireExtent(m.NODE_ELEM_LIST, "NODE_ELEM_LIST", 2, m.NODE_ELEM_COUNT(n));
    const Scalars s = scalarsOf(m, gc);
    for (Field2* f : s.fields) requireTable(*f, "scalar field", nnode, nl);
    // (node, layer, group) and (node, class, layer) fields: only their node
    // and layer extents are asked for.
    for (Field3* f : s.groups) {
        requireExtent(*f, "scalar group field", 1, nnode);
        requireExtent(*f, "scalar group field", 2, nl);
    }
    if (s.sediment) {
        requireExtent(*s.sediment, "SUS_CONC", 1, nnode);
        requireExtent(*s.sediment, "SUS_CONC", 3, nl);
    }
    return s;
}

} // namespace

void WET_DRY_UPDATE(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const std::int32_t nnode = grid.nnode(), nelem = grid.nelem(), nl = gc.NLAYER;
    const Scalars s = checkWetDryTables(grid, m, gc);
    WetDryWork& w = wetDryWork();
    w.wetNodes.clear();
    w.dryNodes.clear();

    // Wetting: two free wet neighbours of a triangle stand HMIN_WET above the bed.
    for (std::int32_t n = 1; n <= nnode; ++n) {
        if (m.WET_LAYER(n, 1) != 0 || m.NODE_STEP_COUNT(n) != 0) continue;
        const double bed = m.BED_ELEV(n);
        if (pairAround(m, n, w.flag, [&](std::int32_t v) {
                return m.WET_LAYER(v, 1) == 1 && m.NODE_STEP_COUNT(v) == 0 &&
                       m.Z_BOT(v, 1) - c.HMIN_WET + m.H_SURF(v) >= bed;
            })) {
            w.wetNodes.push_back(n);
            m.H_SURF(n) = c.HMIN;
        }
    }
    // The new wet nodes' surface layer: still water, mean scalars of the wet neighbours.
    for (std::int32_t n : w.wetNodes) {
        m.H_SURF(n) = c.HMIN;
        m.U_VEL(n, 1) = 0.0;
        m.V_VEL(n, 1) = 0.0;
        auto mean = [&](auto value) {
            double sum = 0.0;
            int count = 0;
            for (std::int32_t k = 2; k <= m.NODE_RING_COUNT(n) - 1; ++k) {
                const std::int32_t v = m.NODE_RING(n, k);
                if (m.WET_LAYER(v, 1) == 1) {
                    sum += value(v);
                    ++count;
                }
            }
            return count > 0 ? sum / count : 0.0;
        };
        for (Field2* f : s.fields) (*f)(n, 1) = mean([&](std::int32_t v) { return (*f)(v, 1); });
        for (Field3* f : s.groups)
            for (std::int64_t g = 1; g <= f->extent(3); ++g)
                (*f)(n, 1, g) = mean([&](std::int32_t v) { return (*f)(v, 1, g); });
        if (s.sediment)
            for (std::int64_t g = 1; g <= s.sediment->extent(2); ++g)
                (*s.sediment)(n, g, 1) = mean([&](std::int32_t v) { return (*s.sediment)(v, g, 1); });
    }
    for (std::int32_t n : w.wetNodes) m.WET_LAYER(n, 1) = BECOMES_WET;

    // Drying: no pair of wet neighbours stands more than HMIN above the bed.
    for (std::int32_t n = 1; n <= nnode; ++n) {
        if (m.WET_LAYER(n, 1) != 1 || m.NODE_STEP_COUNT(n) != 0) continue;
        const double bed = m.BED_ELEV(n);
        if (!pairAround(m, n, w.flag, [&](std::int32_t v) {
                return m.WET_LAYER(v, 1) == 1 && m.Z_BOT(v, 1) - c.HMIN + m.H_SURF(v) > bed;
            }))
            w.dryNodes.push_back(n);
    }
    for (std::int32_t n : w.dryNodes) m.WET_LAYER(n, 1) = BECOMES_DRY;

    const bool changed = !w.wetNodes.empty() || !w.dryNodes.empty();
    // Triangles that turn wet or dry, with their volumes.
    w.wetElems.clear();
    w.dryElems.clear();
    w.wetVolume.clear();
    w.dryVolume.clear();
    if (changed) {
        for (std::int32_t e = 1; e <= nelem; ++e) {
            const std::int32_t n[3] = {grid.ELEM_N1(e), grid.ELEM_N2(e), grid.ELEM_N3(e)};
            const std::int32_t f[3] = {m.WET_LAYER(n[0], 1), m.WET_LAYER(n[1], 1), m.WET_LAYER(n[2], 1)};
            if (f[0] == 0 || f[1] == 0 || f[2] == 0) continue;
            const bool anyWet = f[0] == BECOMES_WET || f[1] == BECOMES_WET || f[2] == BECOMES_WET;
            const bool anyDry = f[0] == BECOMES_DRY || f[1] == BECOMES_DRY || f[2] == BECOMES_DRY;
            const double v = m.H_SURF(n[0]) * m.ELEM_MATRIX_ROWSUM(e, 1) + m.H_SURF(n[1]) * m.ELEM_MATRIX_ROWSUM(e, 2) +
                             m.H_SURF(n[2]) * m.ELEM_MATRIX_ROWSUM(e, 3);
            if (anyWet && !anyDry) {
                w.wetElems.push_back(e);
                w.wetVolume.push_back(v);
            } else if (anyDry && f[0] > 0 && f[1] > 0 && f[2] > 0) {
                w.dryElems.push_back(e);
                w.dryVolume.push_back(v);
            }
        }
    }
    // Node state.
    for (std::int32_t n = 1; n <= nnode; ++n) {
        const std::int32_t f = m.WET_LAYER(n, 1);
        if (f == BECOMES_WET) {
            m.WET_LAYER(n, 1) = 1;
            m.NODE_STEP_COUNT(n) = 1;
            m.NODE_NLAYER(n) = 1;
            for (std::int32_t k = 2; k <= nl; ++k) clearLayer(m, s, n, k);
            // The new surface layer is HMIN thick in LAYER_THICK as in H_SURF,
            // so that the next step's wall directions and continuity take the
            // same thickness.
            m.LAYER_THICK(n, 1) = c.HMIN;
        } else if (f == BECOMES_DRY) {
            m.NODE_STEP_COUNT(n) = 1;
            m.NODE_NLAYER(n) = 1;
            m.H_SURF(n) = 0.0;
            for (std::int32_t k = 1; k <= nl; ++k) clearLayer(m, s, n, k);
        }
    }
    // Volume exchange with the triangles around.
    for (std::int32_t n = 1; n <= nnode; ++n) m.CONT_RHS_EXTRA(n) = 0.0;
    if (!changed) return;
    w.rateWet.assign(static_cast<std::size_t>(nelem) + 1, 0.0);
    w.rateDry.assign(static_cast<std::size_t>(nelem) + 1, 0.0);
    auto corners = [&](std::int32_t e, auto test) {
        return test(grid.ELEM_N1(e)) && test(grid.ELEM_N2(e)) && test(grid.ELEM_N3(e));
    };
    spreadVolumes(
        grid, m, w.wetElems, w.wetVolume, w.rateWet, gc.DT,
        [&](std::int32_t f) { return corners(f, [&](std::int32_t q) { return m.H_SURF(q) > c.HMIN_WET; }); }, w.receive,
        w.ring4);
    // The water of a triangle that turns dry goes to the active triangles
    // around it that stay wet: a corner that turns dry in this pass leaves
    // the surface list, and the next level update would skip the share
    // given to it.
    spreadVolumes(
        grid, m, w.dryElems, w.dryVolume, w.rateDry, gc.DT,
        [&](std::int32_t f) {
            return corners(f, [&](std::int32_t q) { return m.ACTIVE_LAYER(q, 1) == 1 && m.WET_LAYER(q, 1) == 1; });
        },
        w.receive, w.ring4);
    // Volumes and rates take the lumped weights of the level update, so
    // that it moves exactly the volume the changed triangles gain or lose.
    for (std::int32_t e = 1; e <= nelem; ++e) {
        const double rw = w.rateWet[static_cast<std::size_t>(e)], rd = w.rateDry[static_cast<std::size_t>(e)];
        if (rw == 0.0 && rd == 0.0) continue;
        m.CONT_RHS_EXTRA(grid.ELEM_N1(e)) += (rw - rd) * m.ELEM_MATRIX_ROWSUM(e, 1);
        m.CONT_RHS_EXTRA(grid.ELEM_N2(e)) += (rw - rd) * m.ELEM_MATRIX_ROWSUM(e, 2);
        m.CONT_RHS_EXTRA(grid.ELEM_N3(e)) += (rw - rd) * m.ELEM_MATRIX_ROWSUM(e, 3);
    }
}

} // namespace layerflow
