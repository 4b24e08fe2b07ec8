#include "layerflow/hydro/Continuity.h"

#include "layerflow/core/Extents.h"
#include "layerflow/mesh/Threads.h"

#include <algorithm>
#include <string>
#include <vector>

namespace layerflow {

namespace {

std::int32_t layerCount(const ModelArrays& m, std::int32_t k)
{
    return m.LAYER_NELEM.extent(1) >= k ? m.LAYER_NELEM(k) : 0;
}

// Raw views of the tables the Galerkin sweeps read (the checks run first).
struct Sweep {
    const std::int32_t *list, *corner;
    std::int64_t lstride, rstride, dstride, nstride, pstride, tstride;
    const double *u, *v, *w, *gx, *gy, *nodeThick, *area, *rowsum, *dndx, *dndy;
    const ScaledTable<3>& matrix;

    // The velocity tables have the extents of U_VEL.
    explicit Sweep(const ModelArrays& m, const double* uvel = nullptr, const double* vvel = nullptr)
        : list(m.ELEM_LIST.data()), corner(m.ELEM_LIST_NODES.data()), lstride(m.ELEM_LIST_NODES.extent(1)),
          rstride(m.ELEM_MATRIX_ROWSUM.extent(1)), dstride(m.ELEM_DNDX.extent(1)), nstride(m.U_VEL.extent(1)),
          pstride(m.THICK_SLOPE_X.extent(1)), tstride(m.ELEM_NODE_THICK.extent(1)), u(uvel ? uvel : m.U_VEL.data()),
          v(vvel ? vvel : m.V_VEL.data()), w(m.W_VEL.data()), gx(m.THICK_SLOPE_X.data()), gy(m.THICK_SLOPE_Y.data()),
          nodeThick(m.ELEM_NODE_THICK.data()), area(m.ELEM_MATRIX.measure()), rowsum(m.ELEM_MATRIX_ROWSUM.data()),
          dndx(m.ELEM_DNDX.data()), dndy(m.ELEM_DNDY.data()), matrix(m.ELEM_MATRIX)
    {}
    // M(e, a, b), a and b from 0.
    double M(std::int64_t e, int a, int b) const { return area[e - 1] * matrix.constant(a + 3 * b); }
    // The row sum of row a of M(e).
    double rowSum(std::int64_t e, int a) const { return rowsum[(e - 1) + a * rstride]; }
};

// Adds the Galerkin divergence of layer k of list position i (from 1) at
// its corners: add(n, value).
template <typename Add>
inline void addDivergence(const Sweep& s, std::int64_t i, std::int64_t k, Add add)
{
    const std::int64_t e = s.list[i - 1];
    const std::int64_t col = (k - 1) * s.nstride - 1;
    const std::int32_t n[3] = {s.corner[i - 1], s.corner[i - 1 + s.lstride], s.corner[i - 1 + 2 * s.lstride]};
    const double gx = s.gx[(i - 1) + (k - 1) * s.pstride], gy = s.gy[(i - 1) + (k - 1) * s.pstride];
    double u[3], v[3], g[3];
    for (int b = 0; b < 3; ++b) {
        u[b] = s.u[col + n[b]];
        v[b] = s.v[col + n[b]];
        g[b] = gx * u[b] + gy * v[b];
    }
    double d = 0.0;
    for (int b = 0; b < 3; ++b) d += s.dndx[(e - 1) + b * s.dstride] * u[b] + s.dndy[(e - 1) + b * s.dstride] * v[b];
    const double* nt = s.nodeThick + (i - 1) + (k - 1) * 3 * s.tstride;
    for (int a = 0; a < 3; ++a)
        add(n[a], s.M(e, a, 0) * g[0] + s.M(e, a, 1) * g[1] + s.M(e, a, 2) * g[2] + nt[a * s.tstride] * d);
}

// The flow through the lower face of layer k (W_VEL(:, k)) of list position
// i at its corners, with the lumped weights (the row sums of the element
// matrix) from which CORRECT_LAYER_FLUX forms the vertical velocity: the
// balance of the layer below reaches the layer above node by node, as the
// level-gradient force of every layer takes it. sub(n, value) subtracts it.
template <typename Sub>
inline void lowerFaceFlow(const Sweep& s, std::int64_t i, std::int64_t k, Sub sub)
{
    const std::int64_t e = s.list[i - 1];
    const std::int64_t col = (k - 1) * s.nstride - 1;
    const std::int32_t n[3] = {s.corner[i - 1], s.corner[i - 1 + s.lstride], s.corner[i - 1 + 2 * s.lstride]};
    for (int a = 0; a < 3; ++a) sub(n[a], s.rowSum(e, a) * s.w[col + n[a]]);
}

// The list tables a sweep over the first nact positions reads.
ListExtent checkSweep(const ModelArrays& m, std::int32_t nact, std::int64_t nnode)
{
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.U_VEL, "U_VEL", std::max<std::int64_t>(nnode, x.maxNode), x.maxLayer);
    requireTable(m.V_VEL, "V_VEL", x.maxNode, x.maxLayer);
    requireTable(m.W_VEL, "W_VEL", x.maxNode, x.maxLayer);
    requireTable(m.ELEM_MATRIX, "ELEM_MATRIX", x.maxElem, 3);
    requireTable(m.ELEM_MATRIX_ROWSUM, "ELEM_MATRIX_ROWSUM", x.maxElem, 3);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);
    requireTable(m.THICK_SLOPE_X, "THICK_SLOPE_X", nact, x.maxLayer);
    requireTable(m.THICK_SLOPE_Y, "THICK_SLOPE_Y", nact, x.maxLayer);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, x.maxLayer);
    return x;
}

// Runs term(i, add) for the list positions i (from 1) below `count` on
// every thread, add(n, value) adding into the thread's own nodes only.
template <typename Term>
void ownedSweep(const CornerOwners& own, std::int32_t count, Term term)
{
    eachOwner(own, [&](int t) {
        for (const std::int32_t *p = own.begin(t), *last = own.end(t, count); p < last; ++p)
            term(*p + 1, [&](std::int32_t n, auto apply) {
                if (own.owns(t, n - 1)) apply(n);
            });
    });
}

// Work storage kept between calls: it grows to the mesh once and is reused.
struct LevelWork {
    std::vector<std::int32_t> list;    // deficit nodes of the pass
    std::vector<double> deficit;       // their deficits
    std::vector<double> volume;        // their deficit volumes
    std::vector<std::int32_t> receive; // receivers of one entry
    std::vector<char> mark;            // pass-3 marks
    // The deficit nodes and deficits of each thread's share in the first pass.
    std::vector<std::vector<std::int32_t>> shareList;
    std::vector<std::vector<double>> shareDeficit;
};

LevelWork& levelWork()
{
    static thread_local LevelWork w;
    return w;
}

solver::FArray<double, 2>& layerWork(std::int64_t nnode, std::int64_t nlayer)
{
    static thread_local solver::FArray<double, 2> w;
    if (w.extent(1) != nnode || w.extent(2) != nlayer) w.allocate(nnode, nlayer);
    return w;
}

} // namespace

void CORRECT_LAYER_FLUX(ModelArrays& m, const GlobalConditions& gc, const LayerFluxInputs& in)
{
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    const std::int32_t nlayer = gc.NLAYER;
    const std::int32_t n2 = layerCount(m, 2);
    checkSweep(m, std::max(n2, 0), nnode);
    requireTable(m.LUMPED_MASS, "LUMPED_MASS", nnode, nlayer);
    requireTable(m.W_VEL, "W_VEL", nnode, nlayer);
    // A velocity table passed in is read where the sweep reads U_VEL.
    const auto sameShape = [&](const solver::FArray<double, 2>* a, const char* name) -> const double* {
        if (!a) return nullptr;
        requireTable(*a, name, m.U_VEL.extent(1), m.U_VEL.extent(2));
        if (a->extent(1) != m.U_VEL.extent(1))
            stopWith({std::string(" Table of the ") + name + " has other node rows than U_VEL."});
        return a->data();
    };
    const Sweep sweep(m, sameShape(in.U, "horizontal velocities x"), sameShape(in.V, "horizontal velocities y"));
    if (in.clearAll) m.W_VEL.fill(0.0);
    solver::FArray<double, 2>& work = layerWork(nnode, nlayer);
    work.fill(0.0);
    // Layer by layer over the list: each node layer still sums its terms in
    // list order.
    std::int32_t deepest = 0;
    for (std::int32_t i = 1; i <= n2; ++i) deepest = std::max(deepest, m.ACTIVE_ELEM_NLAYER(i));
    deepest = std::min(deepest, nlayer);
    const CornerOwners& own = cornerOwners(m);
    for (std::int32_t k = 2; k <= deepest; ++k) {
        double* wk = &work(1, k) - 1;
        ownedSweep(own, n2, [&](std::int32_t i, auto mine) {
            if (k <= m.ACTIVE_ELEM_NLAYER(i))
                addDivergence(sweep, i, k,
                              [&](std::int32_t n, double v) { mine(n, [&](std::int32_t q) { wk[q] += v; }); });
        });
    }
    // The column from the bed up: the flow through the lower face of layer
    // k is the vertical velocity just found for that face, so that every
    // layer of fixed thickness balances in the same call. Every node layer
    // with a lumped area takes its vertical velocity from its balance, a
    // corner switched off in the layer included: its balance goes to the
    // layer above.
    const std::int32_t n3 = nlayer > 2 ? layerCount(m, 3) : 0;
    for (std::int32_t k = nlayer; k >= 2; --k) {
        if (k <= deepest - 1) {
            double* wk = &work(1, k) - 1;
            ownedSweep(own, n3, [&](std::int32_t i, auto mine) {
                if (k <= m.ACTIVE_ELEM_NLAYER(i) - 1)
                    lowerFaceFlow(sweep, i, k,
                                  [&](std::int32_t n, double v) { mine(n, [&](std::int32_t q) { wk[q] -= v; }); });
            });
        }
        const std::int32_t c = k - 1;
        parallelFor(std::int64_t{1}, nnode + 1, [&](std::int64_t n) {
            if (c <= m.NODE_NLAYER(n) - 1 && m.LUMPED_MASS(n, k) != 0.0)
                m.W_VEL(n, c) = -work(n, k) / m.LUMPED_MASS(n, k);
        });
    }
}

void ASSEMBLE_CONTINUITY(ModelArrays& m, const GlobalConditions& gc)
{
    const std::int64_t nnode = m.CONT_RHS.extent(1);
    const std::int32_t n1 = layerCount(m, 1);
    const ListExtent x = checkSweep(m, n1, nnode);
    requireTable(m.CONT_RHS, "CONT_RHS", x.maxNode);
    if (n1 < 1) return;
    const Sweep sweep(m);
    double* rhs = m.CONT_RHS.data() - 1;
    const CornerOwners& own = cornerOwners(m);
    const std::int32_t n2 = gc.NLAYER >= 2 ? layerCount(m, 2) : 0;
    // Each node takes the divergence of the surface layer in list order,
    // then the flow through its lower face.
    ownedSweep(own, n1, [&](std::int32_t i, auto mine) {
        addDivergence(sweep, i, 1, [&](std::int32_t n, double v) { mine(n, [&](std::int32_t q) { rhs[q] += v; }); });
    });
    ownedSweep(own, n2, [&](std::int32_t i, auto mine) {
        lowerFaceFlow(sweep, i, 1, [&](std::int32_t n, double v) { mine(n, [&](std::int32_t q) { rhs[q] -= v; }); });
    });
}

void UPDATE_WATER_LEVEL(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const std::int64_t nnode = m.H_SURF.extent(1);
    const double dt = gc.DT;
    const double floor = c.HSURF_MIN, wet = c.HMIN_WET;
    requireTable(m.ACTIVE_LAYER, "ACTIVE_LAYER", nnode, 1);
    requireTable(m.LUMPED_MASS, "LUMPED_MASS", nnode, 1);
    requireTable(m.CONT_RHS, "CONT_RHS", nnode);
    requireTable(m.CONT_RHS_EXTRA, "CONT_RHS_EXTRA", nnode);
    requireTable(m.SURF_RATE, "SURF_RATE", nnode);
    LevelWork& w = levelWork();
    w.list.clear();
    w.deficit.clear();

    // Pass 0: the explicit update; SURF_RATE holds the entry level until the
    // rate. Long node lists on every thread, each a fixed share of the
    // nodes; the deficit nodes of the shares, in node order, are joined in
    // share order.
    auto explicitUpdate = [&](std::int64_t n, std::vector<std::int32_t>& list, std::vector<double>& deficit) {
        const double area = m.LUMPED_MASS(n, 1);
        if (m.ACTIVE_LAYER(n, 1) == 1 && area != 0.0) {
            m.SURF_RATE(n) = m.H_SURF(n);
            const double h = m.H_SURF(n) - (m.CONT_RHS(n) + m.CONT_RHS_EXTRA(n)) * (dt / area);
            if (h >= floor) {
                m.H_SURF(n) = h;
            } else {
                m.H_SURF(n) = floor;
                list.push_back(static_cast<std::int32_t>(n));
                deficit.push_back(floor - h);
            }
        } else {
            m.SURF_RATE(n) = 0.0;
        }
    };
    const int threads = loopThreads(nnode);
    if (threads > 1) {
        w.shareList.resize(static_cast<std::size_t>(threads));
        w.shareDeficit.resize(static_cast<std::size_t>(threads));
        for (int t = 0; t < threads; ++t) {
            w.shareList[static_cast<std::size_t>(t)].clear();
            w.shareDeficit[static_cast<std::size_t>(t)].clear();
        }
#pragma omp parallel num_threads(threads)
        {
            const std::size_t t = static_cast<std::size_t>(threadNumber());
            const ThreadShare share = threadShare(nnode);
            for (std::int64_t n = share.lo + 1; n <= share.hi; ++n)
                explicitUpdate(n, w.shareList[t], w.shareDeficit[t]);
        }
        for (int t = 0; t < threads; ++t) {
            const auto& list = w.shareList[static_cast<std::size_t>(t)];
            const auto& deficit = w.shareDeficit[static_cast<std::size_t>(t)];
            w.list.insert(w.list.end(), list.begin(), list.end());
            w.deficit.insert(w.deficit.end(), deficit.begin(), deficit.end());
        }
    } else {
        for (std::int64_t n = 1; n <= nnode; ++n) explicitUpdate(n, w.list, w.deficit);
    }

    if (!w.list.empty()) {
        auto fullyActive = [&](std::int32_t e) {
            return m.ACTIVE_LAYER(grid.ELEM_N1(e), 1) == 1 && m.ACTIVE_LAYER(grid.ELEM_N2(e), 1) == 1 &&
                   m.ACTIVE_LAYER(grid.ELEM_N3(e), 1) == 1;
        };
        auto activeArea = [&](std::int32_t n) {
            double a = 0.0;
            for (std::int32_t j = 1; j <= m.NODE_ELEM_COUNT(n); ++j) {
                const std::int32_t e = m.NODE_ELEM_LIST(n, j);
                if (fullyActive(e)) a += m.ELEM_AREA3(e);
            }
            return a;
        };
        // Spreads the deficit volumes of the current list over the two-step
        // neighbourhoods; a deficit whose receivers have no active area is skipped.
        auto spread = [&](bool needActive) {
            w.volume.resize(w.list.size());
            for (std::size_t q = 0; q < w.list.size(); ++q) w.volume[q] = w.deficit[q] * activeArea(w.list[q]);
            for (std::size_t q = 0; q < w.list.size(); ++q) {
                const std::int32_t i = w.list[q];
                w.receive.clear();
                double s = 0.0;
                for (std::int32_t r = 1; r <= m.NODE_RING2_COUNT(i); ++r) {
                    const std::int32_t j = m.NODE_RING2_LIST(i, r);
                    if (m.H_SURF(j) > wet && (!needActive || m.ACTIVE_LAYER(j, 1) == 1)) {
                        w.receive.push_back(j);
                        s += activeArea(j);
                    }
                }
                if (w.receive.empty() || !(s > 0.0)) continue;
                const double delta = w.volume[q] / s;
                for (std::int32_t j : w.receive) m.H_SURF(j) -= delta;
            }
        };
        // Raises every active node below the floor to it and lists its deficit.
        auto rescan = [&]() {
            w.list.clear();
            w.deficit.clear();
            for (std::int64_t n = 1; n <= nnode; ++n) {
                if (m.ACTIVE_LAYER(n, 1) == 1 && m.H_SURF(n) < floor) {
                    w.list.push_back(static_cast<std::int32_t>(n));
                    w.deficit.push_back(floor - m.H_SURF(n));
                    m.H_SURF(n) = floor;
                }
            }
        };
        spread(true);
        rescan();
        if (!w.list.empty()) {
            spread(false);
            rescan();
        }
        if (!w.list.empty()) {
            double vol = 0.0;
            for (std::size_t q = 0; q < w.list.size(); ++q) vol += w.deficit[q] * activeArea(w.list[q]);
            w.mark.assign(static_cast<std::size_t>(nnode) + 1, 0);
            for (std::int64_t n = 1; n <= nnode; ++n)
                w.mark[static_cast<std::size_t>(n)] = m.H_SURF(n) > wet && m.ACTIVE_LAYER(n, 1) == 1;
            double s = 0.0;
            std::int64_t counted = 0;
            for (std::int64_t n = 1; n <= nnode; ++n) {
                if (!w.mark[static_cast<std::size_t>(n)]) continue;
                for (std::int32_t j = 1; j <= m.NODE_ELEM_COUNT(n); ++j) {
                    const std::int32_t e = m.NODE_ELEM_LIST(n, j);
                    if (fullyActive(e) && m.H_SURF(grid.ELEM_N1(e)) > wet && m.H_SURF(grid.ELEM_N2(e)) > wet &&
                        m.H_SURF(grid.ELEM_N3(e)) > wet) {
                        s += m.ELEM_AREA3(e);
                        ++counted;
                    }
                }
            }
            if (counted > 0) {
                const double delta = vol / s;
                for (std::int64_t n = 1; n <= nnode; ++n)
                    if (w.mark[static_cast<std::size_t>(n)]) m.H_SURF(n) = std::max(floor, m.H_SURF(n) - delta);
            }
        }
    }

    parallelFor(std::int64_t{1}, nnode + 1, [&](std::int64_t n) {
        if (m.ACTIVE_LAYER(n, 1) == 1 && m.LUMPED_MASS(n, 1) != 0.0)
            m.SURF_RATE(n) = (m.H_SURF(n) - m.SURF_RATE(n)) / dt;
    });
}

} // namespace layerflow
