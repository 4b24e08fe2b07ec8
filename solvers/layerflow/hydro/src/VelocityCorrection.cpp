#include "layerflow/hydro/VelocityCorrection.h"

#include "layerflow/mixing/Extents.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace layerflow {

namespace {

// Work arrays kept between calls: dW/dz, the potential and the two
// velocity corrections, per node and layer.
// With the held nodes, their flags per node and layer (cleared after each
// call) and one node's hydrostatic profile.
struct CorrectionWork {
    solver::FArray<double, 2> dwdz, potential, corrU, corrV;
    solver::FArray<std::uint8_t, 2> held;
    std::vector<double> profile;
    void size(std::int64_t nnode, std::int64_t nlayer, bool holding)
    {
        for (auto* a : {&dwdz, &potential, &corrU, &corrV})
            if (a->extent(1) != nnode || a->extent(2) != nlayer) a->allocate(nnode, nlayer);
        if (holding && (held.extent(1) != nnode || held.extent(2) != nlayer)) {
            held.allocate(nnode, nlayer);
            held.fill(0);
        }
        if (holding && profile.size() < std::size_t(nlayer)) profile.resize(std::size_t(nlayer));
    }
};

// Calls f(n, k) for every held node and layer: the layer-edge nodes of each
// layer, then every node of every open-boundary group in layers 1..nlayer
// (a node may come more than once).
template <typename F>
void forHeldNodes(const ModelArrays& m, const GlobalConditions& gc, std::int32_t nlayer, F f)
{
    for (std::int32_t k = 1; k <= nlayer; ++k)
        for (std::int32_t j = 1; j <= m.LAYER_EDGE_COUNT(k); ++j) f(m.LAYER_EDGE_NODE(j, k), k);
    for (std::int32_t g = 1; g <= gc.NBOUND; ++g)
        for (std::int32_t j = 1; j <= m.BND_NNODE(g); ++j)
            for (std::int32_t k = 1; k <= nlayer; ++k) f(m.BND_NODES(g, j), k);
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

void VELOCITY_CORRECTION(ModelArrays& m, const GlobalConditions& gc, const Constants& c, CorrectionForm form)
{
    const bool holding = form == CorrectionForm::HeldNodes;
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

    if (holding) {
        requireTable(m.LAYER_EDGE_COUNT, "LAYER_EDGE_COUNT", nlayer);
        requireTable(m.BND_NNODE, "BND_NNODE", gc.NBOUND);
        std::int32_t edges = 0, members = 0;
        for (std::int32_t k = 1; k <= nlayer; ++k) edges = std::max(edges, m.LAYER_EDGE_COUNT(k));
        for (std::int32_t g = 1; g <= gc.NBOUND; ++g) members = std::max(members, m.BND_NNODE(g));
        requireTable(m.LAYER_EDGE_NODE, "LAYER_EDGE_NODE", edges, nlayer);
        requireTable(m.BND_NODES, "BND_NODES", gc.NBOUND, members);
        requireTable(m.LEVEL_RISE, "LEVEL_RISE", nnode);
        for (const auto* a : {&m.U_VEL, &m.V_VEL, &m.DENSITY, &m.LAYER_THICK, &m.POISSON_PRESSURE})
            requireTable(*a, "node layer table", nnode, nlayer);
        forHeldNodes(m, gc, nlayer, [&](std::int32_t n, std::int32_t) {
            if (n < 1 || n > nnode)
                stopWith({" VELOCITY_CORRECTION: a layer-edge or boundary node" + iw(n, 12) +
                          " is not a node of the mesh."});
        });
    }

    CorrectionWork& w = correctionWork();
    w.size(nnode, std::max(nlayer, top), holding);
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
    // Corner terms, summed into the potential in ascending list position
    // (layer by layer: each node layer still sums its terms in list order).
    const std::int32_t* list = m.ELEM_LIST.data();
    const std::int32_t* layers = m.ACTIVE_ELEM_NLAYER.data();
    const std::int64_t lstride = m.ELEM_LIST_NODES.extent(1);
    const std::int32_t* corner = m.ELEM_LIST_NODES.data();
    const std::int64_t es = m.ELEM_DNDX.extent(1);
    const double *gx = m.ELEM_DNDX.data() - 1, *gy = m.ELEM_DNDY.data() - 1, *area = m.ELEM_AREA3.data() - 1;
    const double* gm[3] = {m.ELEM_GRADMASS1.data() - 1, m.ELEM_GRADMASS2.data() - 1, m.ELEM_GRADMASS3.data() - 1};
    for (std::int32_t k = 1; k <= x.maxLayer; ++k) {
        const double *u = &m.U_VEL(1, k) - 1, *v = &m.V_VEL(1, k) - 1, *dw = &w.dwdz(1, k) - 1;
        double* pot = &w.potential(1, k) - 1;
        for (std::int32_t i = 0; i < nact; ++i) {
            if (layers[i] < k) continue;
            const std::int32_t e = list[i];
            const double a = area[e];
            for (int j = 0; j < 3; ++j) {
                const std::int32_t n = corner[i + j * lstride];
                // A layer the node lacks enters with no velocity.
                const bool present = k <= m.NODE_NLAYER(n);
                const double un = present ? u[n] : 0.0, vn = present ? v[n] : 0.0;
                const double s = un * gx[e + j * es] + vn * gy[e + j * es] + dw[n];
                const double wj = gm[j][e];
                const double cj = wj == 0.0 ? 0.0 : (s / wj) * third;
                pot[n] += cj * a;
            }
        }
    }
    auto keep = [&](std::int64_t n, std::int32_t k) { return m.LUMPED_AREA(n, k) != 0.0 && m.ACTIVE_LAYER(n, k) == 1; };
    for (std::int32_t k = 1; k <= top; ++k)
        for (std::int64_t n = 1; n <= nnode; ++n)
            if (k <= m.NODE_NLAYER(n)) w.potential(n, k) = keep(n, k) ? w.potential(n, k) / m.LUMPED_AREA(n, k) : 0.0;
    // No potential at the held nodes.
    if (holding) {
        forHeldNodes(m, gc, nlayer, [&](std::int32_t n, std::int32_t k) {
            w.potential(n, k) = 0.0;
            w.held(n, k) = 1;
        });
    }
    // The node's own slopes of the potential.
    for (std::int32_t k = 1; k <= x.maxLayer; ++k) {
        const double* pot = &w.potential(1, k) - 1;
        double *cu = &w.corrU(1, k) - 1, *cv = &w.corrV(1, k) - 1;
        for (std::int32_t i = 0; i < nact; ++i) {
            if (layers[i] < k) continue;
            const std::int32_t e = list[i];
            const double a = area[e];
            for (int j = 0; j < 3; ++j) {
                const std::int32_t n = corner[i + j * lstride];
                cu[n] += (gx[e + j * es] * a) * pot[n];
                cv[n] += (gy[e + j * es] * a) * pot[n];
            }
        }
    }
    const double dt = gc.DT;
    for (std::int32_t k = 1; k <= top; ++k) {
        for (std::int64_t n = 1; n <= nnode; ++n) {
            if (k > m.NODE_NLAYER(n)) continue;
            if (holding) {
                // A held node keeps its velocities; its pressure is set below.
                if (w.held(n, k)) continue;
                m.POISSON_PRESSURE(n, k) = m.POISSON_PRESSURE(n, k) - w.potential(n, k) / dt;
            } else {
                m.POISSON_PRESSURE(n, k) = m.POISSON_PRESSURE(n, k) - (m.DENSITY(n, k) / dt) * w.potential(n, k);
            }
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
    // The held nodes: the hydrostatic pressure, and no velocity in the
    // layers above the node's last (the values on entry elsewhere).
    double* P = w.profile.data();
    forHeldNodes(m, gc, nlayer, [&](std::int32_t n, std::int32_t k) {
        if (!w.held(n, k)) return; // already set
        w.held(n, k) = 0;
        hydrostaticPressure(m, gc.GRAVITY, n, k, P);
        m.POISSON_PRESSURE(n, k) = P[k - 1];
        if (k > m.NODE_NLAYER(n)) {
            m.U_VEL(n, k) = 0.0;
            m.V_VEL(n, k) = 0.0;
        }
    });
}

} // namespace layerflow
