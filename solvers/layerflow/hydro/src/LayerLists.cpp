#include "layerflow/hydro/LayerLists.h"

#include "layerflow/core/Extents.h"
#include "layerflow/core/Messages.h"
#include "layerflow/mesh/Threads.h"

#include <solver/Format.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;
using IntArray1 = solver::FArray<I32, 1>;
using IntArray2 = solver::FArray<I32, 2>;

// Nodes per block of the node sweeps that run on the threads.
constexpr I32 kNodeBlock = 4096;

// Integer work tables kept per thread between calls, so that the layer
// routines allocate nothing once the tables have their sizes: each slot is
// handed out sized to the extents asked and cleared.
enum WorkSlot {
    kBottom,
    kPinch,
    kCount,
    kLayers,
    kNext,
    kPlaced,
    kFlags,
    kSurfacePlaced,
    kSurfacePinch,
    kTaken,
    kSlots
};

IntArray1& work1(WorkSlot slot, I32 n)
{
    static thread_local std::array<IntArray1, kSlots> tables;
    IntArray1& a = tables[slot];
    if (a.extent(1) != n) a.allocate(n);
    a.fill(0);
    return a;
}

IntArray2& work2(WorkSlot slot, I32 n1, I32 n2)
{
    static thread_local std::array<IntArray2, kSlots> tables;
    IntArray2& a = tables[slot];
    if (a.extent(1) != n1 || a.extent(2) != n2) a.allocate(n1, n2);
    a.fill(0);
    return a;
}

bool isBoundaryCode(I32 code) { return code == 1 || code == 2 || code == 3 || code == 6; }

// Runs of at least two wet entries of a ring (ring[1..x], padded at both
// ends) in the wet column `wet` (wet[v - 1] for node v); the padded ends
// count as dry at a boundary node.
int ringRuns(const I32* ring, I32 x, bool boundary, const I32* wet)
{
    if (x < 3) return 0;
    auto flag = [&](I32 i) -> I32 {
        if (boundary && (i == 1 || i == x)) return 0;
        return wet[ring[i] - 1];
    };
    if (!boundary) {
        bool all = true;
        for (I32 i = 1; i <= x && all; ++i) all = wet[ring[i] - 1] == 1;
        if (all) return 0; // a wholly wet ring has no run end
    }
    int runs = 0;
    I32 w0 = flag(1), w1 = flag(2);
    for (I32 i = 1; i <= x - 2; ++i) {
        const I32 w2 = flag(i + 2);
        if (w0 == 1 && w1 == 1 && w2 == 0) ++runs;
        w0 = w1;
        w1 = w2;
    }
    return runs;
}

std::string freeLine(const solver::FormatValues& v)
{
    std::string s = solver::formatFree(v);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Levels, heights and depths of every layer face from LAYER_THICK; the wet
// flags of layers kWetFrom..NL; the bottom-layer node lists. With
// setNodeLayers the bottom layer found is also stored in NODE_NLAYER.
void installLevels(ModelArrays& m, I32 nnode, I32 NL, double hmin, I32 kWetFrom, bool setNodeLayers)
{
    // Bottom layer: 1 when layer 2 is exactly 0, else the deepest layer of
    // at least HMIN below the surface layer (none when there is no such).
    IntArray1& bottom = work1(kBottom, nnode);
    // Every node on its own, block by block of nodes on the threads, each
    // block through its layers in the order of the recurrences.
    parallelBlocks(nnode, kNodeBlock, [&](I32 b) {
        const I32 n0 = b * kNodeBlock + 1, n1 = std::min(nnode, n0 + kNodeBlock - 1);
        for (I32 n = n0; n <= n1; ++n) m.Z_BOT(n, NL) = m.BED_ELEV(n);
        for (I32 k = NL; k >= 2; --k)
            for (I32 n = n0; n <= n1; ++n) {
                const double t = m.LAYER_THICK(n, k);
                m.Z_BOT(n, k - 1) = t > 0.0 ? m.Z_BOT(n, k) + t : m.Z_BOT(n, k);
            }
        for (I32 n = n0; n <= n1; ++n) m.COLUMN_HEIGHT(n, NL) = m.LAYER_THICK(n, NL);
        for (I32 k = NL - 1; k >= 1; --k)
            for (I32 n = n0; n <= n1; ++n) {
                const double t = m.LAYER_THICK(n, k);
                m.COLUMN_HEIGHT(n, k) = t > 0.0 ? m.COLUMN_HEIGHT(n, k + 1) + t : m.COLUMN_HEIGHT(n, k + 1);
            }
        for (I32 n = n0; n <= n1; ++n) m.LAYER_BOT_DEPTH(n, 1) = 0.0;
        for (I32 k = 2; k <= NL; ++k)
            for (I32 n = n0; n <= n1; ++n) {
                const double t = m.LAYER_THICK(n, k);
                m.LAYER_BOT_DEPTH(n, k) = t > 0.0 ? m.LAYER_BOT_DEPTH(n, k - 1) + t : m.LAYER_BOT_DEPTH(n, k - 1);
            }
        for (I32 k = kWetFrom; k <= NL; ++k)
            for (I32 n = n0; n <= n1; ++n) m.WET_LAYER(n, k) = m.LAYER_THICK(n, k) >= hmin ? 1 : 0;
        for (I32 k = 2; k <= NL; ++k)
            for (I32 n = n0; n <= n1; ++n)
                if (m.LAYER_THICK(n, k) >= hmin) bottom(n) = k;
    });
    for (I32 k = 1; k <= NL; ++k) m.LAYER_BOT_NNODE(k) = 0;
    for (I32 n = 1; n <= nnode; ++n) {
        const I32 b = NL == 1 || m.LAYER_THICK(n, 2) == 0.0 ? 1 : bottom(n);
        if (b == 0) continue;
        if (setNodeLayers) m.NODE_NLAYER(n) = b;
        m.LAYER_BOT_NODES(++m.LAYER_BOT_NNODE(b), b) = n;
    }
}

// pinch(n, k) = 1 for the pinch nodes of layers 1..NL.
void pinchNodes(const ModelArrays& m, I32 nnode, I32 NL, IntArray2& pinch)
{
    // Every node on its own, block by block on the threads.
    parallelBlocks(nnode, kNodeBlock, [&](I32 b) {
        std::vector<I32> ring(static_cast<std::size_t>(m.NODE_RING.extent(2)) + 1);
        const I32 n0 = b * kNodeBlock + 1, n1 = std::min(nnode, n0 + kNodeBlock - 1);
        for (I32 n = n0; n <= n1; ++n) {
            const I32 x = m.NODE_RING_COUNT(n);
            for (I32 i = 1; i <= x; ++i) ring[static_cast<std::size_t>(i)] = m.NODE_RING(n, i);
            const bool boundary = isBoundaryCode(m.NODE_CODE(n));
            for (I32 k = 1; k <= NL; ++k)
                if (m.WET_LAYER(n, k) == 1 && ringRuns(ring.data(), x, boundary, &m.WET_LAYER(1, k)) >= 2)
                    pinch(n, k) = 1;
        }
    });
}

// Appends every triangle not flagged in `placed`, ascending, from position
// `next` with layer count 0; returns the number of positions filled.
I32 appendInactiveTail(const Grid& grid, ModelArrays& m, const IntArray1& placed, I32 next)
{
    const I32 nelem = grid.nelem();
    I32 q = next - 1;
    for (I32 j = 1; j <= nelem; ++j) {
        if (placed(j)) continue;
        if (++q > nelem) return q; // more entries than triangles: a list with a gap
        m.ELEM_LIST(q) = j;
        m.ELEM_LIST_NODES(q, 1) = grid.ELEM_N1(j);
        m.ELEM_LIST_NODES(q, 2) = grid.ELEM_N2(j);
        m.ELEM_LIST_NODES(q, 3) = grid.ELEM_N3(j);
        m.ACTIVE_ELEM_NLAYER(q) = 0;
    }
    return q;
}

// The whole triangle list from WET_LAYER: pinch nodes, usable corners,
// the layer count of every triangle, the list deepest first, ACTIVE_LAYER
// and the inactive tail. `routine` names the list check that stops the run.
void buildElementLists(const Grid& grid, ModelArrays& m, I32 NL, const char* routine, ListCheckRecords records)
{
    const I32 nnode = grid.nnode(), nelem = grid.nelem();
    IntArray2& pinch = work2(kPinch, nnode, NL);
    pinchNodes(m, nnode, NL, pinch);

    // A triangle's layer count is its deepest layer in which its three
    // corners are wet and none is a pinch node (its corners are then usable
    // in that layer).
    IntArray1& count = work1(kCount, NL);
    IntArray1& layers = work1(kLayers, nelem);
    parallelFor(I32{1}, nelem + 1, [&](I32 e) {
        const I32 a = grid.ELEM_N1(e), b = grid.ELEM_N2(e), c = grid.ELEM_N3(e);
        for (I32 k = NL; k >= 1; --k) {
            if (m.WET_LAYER(a, k) * m.WET_LAYER(b, k) * m.WET_LAYER(c, k) == 1 &&
                pinch(a, k) + pinch(b, k) + pinch(c, k) == 0) {
                layers(e) = k;
                break;
            }
        }
    });
    for (I32 e = 1; e <= nelem; ++e)
        if (layers(e) > 0) ++count(layers(e));
    IntArray1& next = work1(kNext, NL);
    m.LAYER_NELEM(NL) = count(NL);
    next(NL) = 1;
    for (I32 k = NL - 1; k >= 1; --k) {
        m.LAYER_NELEM(k) = m.LAYER_NELEM(k + 1) + count(k);
        next(k) = m.LAYER_NELEM(k + 1) + 1;
    }
    IntArray1& placed = work1(kPlaced, nelem);
    for (I32 e = 1; e <= nelem; ++e) {
        const I32 k = layers(e);
        if (k == 0) continue;
        placed(e) = 1;
        const I32 p = next(k)++;
        m.ELEM_LIST(p) = e;
        m.ELEM_LIST_NODES(p, 1) = grid.ELEM_N1(e);
        m.ELEM_LIST_NODES(p, 2) = grid.ELEM_N2(e);
        m.ELEM_LIST_NODES(p, 3) = grid.ELEM_N3(e);
        m.ACTIVE_ELEM_NLAYER(p) = k;
    }
    IntArray1& flags = work1(kFlags, nelem);
    for (I32 k = 1; k <= NL; ++k)
        if (count(k) > 0) checkLayerListDistinct(&m.ELEM_LIST(next(k) - count(k)), count(k), k, flags, records);
    parallelLayers(I32{1}, nnode + 1, NL, [&](I32 n, I32 k) { m.ACTIVE_LAYER(n, k) = 0; });
    for (I32 p = 1; p <= m.LAYER_NELEM(1); ++p)
        for (I32 k = 1; k <= m.ACTIVE_ELEM_NLAYER(p); ++k)
            for (int a = 1; a <= 3; ++a) m.ACTIVE_LAYER(m.ELEM_LIST_NODES(p, a), k) = 1;

    if (m.LAYER_NELEM(1) < nelem) {
        const I32 filled = appendInactiveTail(grid, m, placed, m.LAYER_NELEM(1) + 1);
        if (filled != nelem) stopWith({freeLine(solver::FormatValues{routine, filled, nelem})});
    }
}

// Half the trapezoid face of every open-boundary segment in every layer,
// on both of its nodes.
void boundaryAreas(ModelArrays& m, const GlobalConditions& gc, I32 NL)
{
    for (I32 g = 1; g <= gc.NBOUND; ++g) {
        const I32 nb = m.BND_NNODE(g);
        for (I32 j = 1; j <= nb - 1; ++j) {
            const I32 a = m.BND_NODES(g, j), b = m.BND_NODES(g, j + 1);
            for (I32 k = 1; k <= NL; ++k) {
                const double area = 0.25 * m.BND_SEG_LEN(g, j) * (m.LAYER_THICK(a, k) + m.LAYER_THICK(b, k));
                m.BND_AREA_NEXT(g, j, k) = area;
                m.BND_AREA_PREV(g, j + 1, k) = area;
            }
        }
    }
}

} // namespace

void checkLayerListDistinct(const I32* elems, I32 count, I32 layer, IntArray1& flags, ListCheckRecords records)
{
    I32 distinct = 0;
    for (I32 q = 0; q < count; ++q) {
        I32& f = flags(elems[q]);
        distinct += f == 0;
        f = 1;
    }
    for (I32 q = 0; q < count; ++q) flags(elems[q]) = 0;
    if (distinct == count) return;
    const char* text = records == ListCheckRecords::Zonewind ? " IEL1(L) .NE. IEL0(L)" : "IEL1(L) .NE. IEL0(L)";
    stopWith({freeLine(solver::FormatValues{text, layer, count, distinct})});
}

int wetRunCount(const ModelArrays& m, I32 n, I32 k)
{
    const I32 x = m.NODE_RING_COUNT(n);
    std::vector<I32> ring(static_cast<std::size_t>(std::max<I32>(x, 0)) + 1);
    for (I32 i = 1; i <= x; ++i) ring[static_cast<std::size_t>(i)] = m.NODE_RING(n, i);
    return ringRuns(ring.data(), x, isBoundaryCode(m.NODE_CODE(n)), &m.WET_LAYER(1, k));
}

void INIT_LAYER_LEVELS(const Grid& grid, ModelArrays& m, GlobalConditions& gc, const Constants& c)
{
    const ListRebuild rebuilt(m);
    const I32 nnode = grid.nnode();
    const I32 nelem = grid.nelem();
    const I32 NL = gc.NLAYER;
    parallelLayers(I32{1}, nnode + 1, NL, [&](I32 n, I32 k) {
        m.WET_LAYER(n, k) = 0;
        m.LAYER_THICK(n, k) = 0.0;
        m.COLUMN_HEIGHT(n, k) = 0.0;
        m.LAYER_BOT_DEPTH(n, k) = 0.0;
    });
    parallelFor(I32{1}, nnode + 1, [&](I32 n) { m.NODE_NLAYER(n) = 1; });
    parallelFor(I32{1}, nelem + 1, [&](I32 p) { m.ACTIVE_ELEM_NLAYER(p) = 0; });

    gc.LAYER_REF = widen(0.2f) * m.LAY_DEP(1);
    solver::FArray<double, 1> cum(NL);
    if (NL >= 2) {
        cum(1) = m.LAY_DEP(1);
        for (I32 k = 2; k <= NL - 1; ++k) cum(k) = cum(k - 1) + m.LAY_DEP(k);
    }
    parallelFor(I32{1}, nnode + 1, [&](I32 n) {
        const double d = m.DEPTH_INIT(n);
        if (NL == 1 || d <= m.LAY_DEP(1)) {
            m.LAYER_THICK(n, 1) = d;
            return;
        }
        m.LAYER_THICK(n, 1) = m.LAY_DEP(1);
        for (I32 k = 2; k <= NL - 1; ++k) {
            const double t = d <= cum(k) ? d - cum(k - 1) : m.LAY_DEP(k);
            m.LAYER_THICK(n, k) = t >= c.HMIN ? t : 0.0;
        }
        if (d > cum(NL - 1)) m.LAYER_THICK(n, NL) = d - cum(NL - 1);
    });
    parallelFor(I32{1}, nnode + 1, [&](I32 n) { m.H_SURF(n) = m.LAYER_THICK(n, 1); });
    installLevels(m, nnode, NL, c.HMIN, 1, true);
    parallelFor(I32{1}, nnode + 1, [&](I32 n) {
        m.REF_LEVEL(n) = m.Z_BOT(n, 1) + m.LAYER_THICK(n, 1);
        m.LEVEL_RISE(n) = 0.0;
    });

    buildElementLists(grid, m, NL, "INIT_LAYER_LEVELS", ListCheckRecords::Base);
    boundaryAreas(m, gc, NL);

    parallelFor(I32{1}, m.LAYER_NELEM(1) + 1, [&](I32 p) {
        const I32 e = m.ELEM_LIST(p);
        double sx = 0.0, sy = 0.0;
        for (int j = 1; j <= 3; ++j) {
            const double level = m.REF_LEVEL(m.ELEM_LIST_NODES(p, j));
            sx += m.ELEM_DNDX(e, j) * level;
            sy += m.ELEM_DNDY(e, j) * level;
        }
        m.REF_SLOPE_X(p) = gc.GRAVITY * sx;
        m.REF_SLOPE_Y(p) = gc.GRAVITY * sy;
    });
}

void SETLY1(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, ListCheckRecords records)
{
    const ListRebuild rebuilt(m);
    const I32 nnode = grid.nnode();
    const I32 nelem = grid.nelem();
    const I32 K = gc.NLAYER >= 2 ? m.LAYER_NELEM(2) : 0;

    IntArray1& placed = work1(kSurfacePlaced, nelem);
    IntArray2& pinch = work2(kSurfacePinch, nnode, 1);
    for (I32 n = 1; n <= nnode; ++n) m.ACTIVE_LAYER(n, 1) = 0;
    for (I32 p = 1; p <= K; ++p) {
        placed(m.ELEM_LIST(p)) = 1;
        for (int a = 1; a <= 3; ++a) m.ACTIVE_LAYER(m.ELEM_LIST_NODES(p, a), 1) = 1;
    }
    pinchNodes(m, nnode, 1, pinch);

    // Candidates keep their order from the list on entry; each triangle is
    // taken once, the first time it comes.
    IntArray2& taken = work2(kTaken, std::max<I32>(nelem, 1), 4);
    I32 ntaken = 0;
    for (I32 p = K + 1; p <= nelem; ++p) {
        const I32 a = m.ELEM_LIST_NODES(p, 1), b = m.ELEM_LIST_NODES(p, 2), c = m.ELEM_LIST_NODES(p, 3);
        if (m.WET_LAYER(a, 1) * m.WET_LAYER(b, 1) * m.WET_LAYER(c, 1) != 1 ||
            pinch(a, 1) + pinch(b, 1) + pinch(c, 1) != 0)
            continue;
        const I32 e = m.ELEM_LIST(p);
        if (placed(e)) continue;
        placed(e) = 1;
        ++ntaken;
        taken(ntaken, 1) = e;
        taken(ntaken, 2) = a;
        taken(ntaken, 3) = b;
        taken(ntaken, 4) = c;
    }
    const I32 M = K + ntaken;
    m.LAYER_NELEM(1) = M;
    for (I32 t = 1; t <= ntaken; ++t) {
        const I32 p = K + t;
        m.ELEM_LIST(p) = taken(t, 1);
        for (int a = 1; a <= 3; ++a) {
            m.ELEM_LIST_NODES(p, a) = taken(t, a + 1);
            m.ACTIVE_LAYER(taken(t, a + 1), 1) = 1;
        }
        m.ACTIVE_ELEM_NLAYER(p) = 1;
    }
    if (M < nelem) {
        const I32 filled = appendInactiveTail(grid, m, placed, M + 1);
        if (filled != nelem) {
            if (records == ListCheckRecords::Zonewind)
                stopWith({freeLine(solver::FormatValues{"SETLY1", filled, nelem})});
            stopWith({freeLine(solver::FormatValues{"SETLY1", M, filled, nelem})}, " DO NOT CONVERGE !! ");
        }
    }
}

void SETLY2(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c, ListCheckRecords records)
{
    const ListRebuild rebuilt(m);
    const I32 nnode = grid.nnode();
    const I32 NL = gc.NLAYER;
    for (I32 n = 1; n <= nnode; ++n) {
        m.H_SURF(n) = m.REMAP_THICK(n, 1);
        m.NODE_NLAYER(n) = m.REMAP_NLAYER(n);
        for (I32 k = 1; k <= NL; ++k) m.LAYER_THICK(n, k) = m.REMAP_THICK(n, k);
    }
    installLevels(m, nnode, NL, c.HMIN, 2, false);
    buildElementLists(grid, m, NL, "SETLY2", records);
    boundaryAreas(m, gc, NL);

    for (I32 n = 1; n <= nnode; ++n) {
        const I32 L = m.NODE_NLAYER(n);
        if (L < 2 || L > NL || m.ACTIVE_LAYER(n, L) != 0) continue;
        if (m.U_VEL(n, L) == 0.0 || m.V_VEL(n, L) == 0.0) continue;
        const double above = m.LAYER_THICK(n, L - 1);
        if (!(above > 0.0)) continue; // no layer above to take the momentum
        const double w = m.LAYER_THICK(n, L) / above;
        m.U_VEL(n, L - 1) += m.U_VEL(n, L) * w;
        m.V_VEL(n, L - 1) += m.V_VEL(n, L) * w;
        m.U_VEL(n, L) = 0.0;
        m.V_VEL(n, L) = 0.0;
    }
}

} // namespace layerflow
