#include "layerflow/hydro/VelocityCorrection.h"

#include "layerflow/core/Extents.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace layerflow {

namespace {

// Work arrays kept between calls: dW/dz, the potential, the stiffness
// diagonal and the two velocity corrections, per node and layer.
// With the held nodes, their flags per node and layer (cleared after each
// call).
struct CorrectionWork {
    solver::FArray<double, 2> dwdz, potential, diagonal, corrU, corrV;
    solver::FArray<std::uint8_t, 2> held;
    void size(std::int64_t nnode, std::int64_t nlayer, bool holding)
    {
        for (auto* a : {&dwdz, &potential, &diagonal, &corrU, &corrV})
            if (a->extent(1) != nnode || a->extent(2) != nlayer) a->allocate(nnode, nlayer);
        if (holding && (held.extent(1) != nnode || held.extent(2) != nlayer)) {
            held.allocate(nnode, nlayer);
            held.fill(0);
        }
    }
};

// Calls f(n, k) for every held node and layer: every node of every
// open-boundary group in layers 1..nlayer (a node may come more than
// once). The layer-edge nodes are not held: held at the pressure 0 and
// their velocities on entry, the walls of a closed basin of two layers
// feed its seiche.
template <typename F>
void forHeldNodes(const ModelArrays& m, const GlobalConditions& gc, std::int32_t nlayer, F f)
{
    for (std::int32_t g = 1; g <= gc.NBOUND; ++g)
        for (std::int32_t j = 1; j <= m.BND_NNODE(g); ++j)
            for (std::int32_t k = 1; k <= nlayer; ++k) f(m.BND_NODES(g, j), k);
}

// Checks the tables the correction reads and writes against the mesh, the
// triangle list and (with the held nodes) the boundary groups; returns the
// highest layer any node or listed triangle has.
std::int32_t checkCorrectionTables(const ModelArrays& m, const GlobalConditions& gc, const ListExtent& x, bool holding)
{
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    const std::int32_t nlayer = gc.NLAYER;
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

    if (holding) {
        requireTable(m.BND_NNODE, "BND_NNODE", gc.NBOUND);
        std::int32_t members = 0;
        for (std::int32_t g = 1; g <= gc.NBOUND; ++g) members = std::max(members, m.BND_NNODE(g));
        requireTable(m.BND_NODES, "BND_NODES", gc.NBOUND, members);
        for (const auto* a : {&m.U_VEL, &m.V_VEL, &m.DENSITY, &m.LAYER_THICK, &m.POISSON_PRESSURE})
            requireTable(*a, "node layer table", nnode, nlayer);
        forHeldNodes(m, gc, nlayer, [&](std::int32_t n, std::int32_t) {
            if (n < 1 || n > nnode)
                stopWith({" VELOCITY_CORRECTION: a boundary node" + iw(n, 12) + " is not a node of the mesh."});
        });
    }
    return top;
}

// U_VEL, V_VEL and W_VEL as they stand on entry, the velocities continuity
// took, into U_ENTRY, V_ENTRY and W_ENTRY (sized on the first call).
void keepEntryVelocities(ModelArrays& m, std::int64_t nnode, std::int32_t layers)
{
    const std::pair<const solver::FArray<double, 2>*, solver::FArray<double, 2>*> kept[] = {
        {&m.U_VEL, &m.U_ENTRY}, {&m.V_VEL, &m.V_ENTRY}, {&m.W_VEL, &m.W_ENTRY}};
    for (const auto& [from, to] : kept) {
        if (to->extent(1) != nnode || to->extent(2) != layers) to->allocate(nnode, layers);
        for (std::int32_t k = 1; k <= layers; ++k) std::copy_n(&(*from)(1, k), nnode, &(*to)(1, k));
    }
}

CorrectionWork& correctionWork()
{
    static thread_local CorrectionWork w;
    return w;
}

} // namespace

void hydrostaticPressure(const ModelArrays& m, double gravity, std::int32_t n, std::int32_t nlayer, double* P,
                         double* steps)
{
    if (nlayer < 1) return;
    const double first = m.DENSITY(n, 1) * gravity * m.LEVEL_RISE(n);
    P[0] = first;
    if (steps) steps[0] = first;
    double sum = first;
    for (std::int32_t k = 2; k <= nlayer; ++k) {
        const double step = m.DENSITY(n, k - 1) * gravity * m.LAYER_THICK(n, k - 1);
        if (steps) steps[k - 1] = step;
        P[k - 1] = sum;
        sum += step;
    }
}

void VELOCITY_CORRECTION(ModelArrays& m, const GlobalConditions& gc, const Constants&, CorrectionForm form)
{
    const bool holding = form == CorrectionForm::HeldNodes;
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    const std::int32_t nlayer = gc.NLAYER;
    const std::int32_t nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    const ListExtent x = listExtent(m, nact, true);
    const std::int32_t top = checkCorrectionTables(m, gc, x, holding);

    CorrectionWork& w = correctionWork();
    w.size(nnode, std::max(nlayer, top), holding);
    keepEntryVelocities(m, nnode, top);

    // dW/dz of every present node layer, and cleared sums.
    for (std::int32_t k = 1; k <= top; ++k) {
        for (std::int64_t n = 1; n <= nnode; ++n) {
            w.potential(n, k) = 0.0;
            w.diagonal(n, k) = 0.0;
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
    // The divergence of each triangle in the layer (the horizontal
    // divergence of its linear velocities plus the mean dW/dz of its
    // corners) times its third of the area, summed into its corners in
    // ascending list position (layer by layer: each node layer still sums
    // its terms in list order), and beside it the corner's entry of the
    // stiffness diagonal, area |grad N_j|^2 = 36 ELEM_AREA3 ELEM_GRADMASSj.
    const std::int32_t* list = m.ELEM_LIST.data();
    const std::int32_t* layers = m.ACTIVE_ELEM_NLAYER.data();
    const std::int64_t lstride = m.ELEM_LIST_NODES.extent(1);
    const std::int32_t* corner = m.ELEM_LIST_NODES.data();
    const std::int64_t es = m.ELEM_DNDX.extent(1);
    const double *gx = m.ELEM_DNDX.data() - 1, *gy = m.ELEM_DNDY.data() - 1, *area = m.ELEM_AREA3.data() - 1;
    const double* gm[3] = {m.ELEM_GRADMASS1.data() - 1, m.ELEM_GRADMASS2.data() - 1, m.ELEM_GRADMASS3.data() - 1};
    for (std::int32_t k = 1; k <= x.maxLayer; ++k) {
        const double *u = &m.U_VEL(1, k) - 1, *v = &m.V_VEL(1, k) - 1, *dw = &w.dwdz(1, k) - 1;
        double *pot = &w.potential(1, k) - 1, *diag = &w.diagonal(1, k) - 1;
        for (std::int32_t i = 0; i < nact; ++i) {
            if (layers[i] < k) continue;
            const std::int32_t e = list[i];
            const double a = area[e];
            std::int32_t n[3];
            // dU/dx and dV/dy summed apart, so that a uniform flow gives 0
            // wherever the slopes of the corners cancel.
            double dudx = 0.0, dvdy = 0.0, vertical = 0.0;
            for (int j = 0; j < 3; ++j) {
                n[j] = corner[i + j * lstride];
                // A layer the node lacks enters with no velocity.
                const bool present = k <= m.NODE_NLAYER(n[j]);
                const double un = present ? u[n[j]] : 0.0, vn = present ? v[n[j]] : 0.0;
                dudx += un * gx[e + j * es];
                dvdy += vn * gy[e + j * es];
                vertical += dw[n[j]];
            }
            const double divergence = dudx + dvdy + vertical / 3.0;
            for (int j = 0; j < 3; ++j) {
                pot[n[j]] += divergence * a;
                diag[n[j]] += 36.0 * a * gm[j][e];
            }
        }
    }
    // The potential of each node layer: one Jacobi sweep of the Poisson
    // equation from 0, its share of the divergence over its stiffness
    // diagonal; 0 where the node lacks the layer, the layer is off at the
    // node or has no area there.
    auto keep = [&](std::int64_t n, std::int32_t k) {
        return k <= m.NODE_NLAYER(n) && m.LUMPED_AREA(n, k) != 0.0 && m.ACTIVE_LAYER(n, k) == 1;
    };
    for (std::int32_t k = 1; k <= top; ++k)
        for (std::int64_t n = 1; n <= nnode; ++n)
            w.potential(n, k) = keep(n, k) && w.diagonal(n, k) > 0.0 ? w.potential(n, k) / w.diagonal(n, k) : 0.0;
    // No potential at the held nodes.
    if (holding) {
        forHeldNodes(m, gc, nlayer, [&](std::int32_t n, std::int32_t k) {
            w.potential(n, k) = 0.0;
            w.held(n, k) = 1;
        });
    }
    // The gradient of the potential over each triangle, area-weighted into
    // its corners.
    for (std::int32_t k = 1; k <= x.maxLayer; ++k) {
        const double* pot = &w.potential(1, k) - 1;
        double *cu = &w.corrU(1, k) - 1, *cv = &w.corrV(1, k) - 1;
        for (std::int32_t i = 0; i < nact; ++i) {
            if (layers[i] < k) continue;
            const std::int32_t e = list[i];
            const double a = area[e];
            std::int32_t n[3];
            double px = 0.0, py = 0.0;
            for (int j = 0; j < 3; ++j) {
                n[j] = corner[i + j * lstride];
                px += gx[e + j * es] * pot[n[j]];
                py += gy[e + j * es] * pot[n[j]];
            }
            for (int j = 0; j < 3; ++j) {
                cu[n[j]] += px * a;
                cv[n[j]] += py * a;
            }
        }
    }
    const double dt = gc.DT;
    for (std::int32_t k = 1; k <= top; ++k) {
        for (std::int64_t n = 1; n <= nnode; ++n) {
            if (k > m.NODE_NLAYER(n)) continue;
            // A held node keeps its velocities; its pressure is set below.
            if (holding && w.held(n, k)) continue;
            m.POISSON_PRESSURE(n, k) = m.POISSON_PRESSURE(n, k) - (m.DENSITY(n, k) / dt) * w.potential(n, k);
            double cu = 0.0, cv = 0.0;
            if (keep(n, k)) {
                cu = w.corrU(n, k) / m.LUMPED_AREA(n, k);
                cv = w.corrV(n, k) / m.LUMPED_AREA(n, k);
            }
            m.U_VEL(n, k) = m.U_VEL(n, k) + cu;
            m.V_VEL(n, k) = m.V_VEL(n, k) + cv;
        }
    }
    if (!holding) return;
    // The held nodes: no pressure beyond the hydrostatic one, and no
    // velocity in the layers above the node's last (the values on entry
    // elsewhere).
    forHeldNodes(m, gc, nlayer, [&](std::int32_t n, std::int32_t k) {
        if (!w.held(n, k)) return; // already set
        w.held(n, k) = 0;
        m.POISSON_PRESSURE(n, k) = 0.0;
        if (k > m.NODE_NLAYER(n)) {
            m.U_VEL(n, k) = 0.0;
            m.V_VEL(n, k) = 0.0;
        }
    });
}

} // namespace layerflow
