#include "layerflow/hydro/EdgeLists.h"

#include "layerflow/core/LoopThreads.h"
#include "layerflow/mesh/Geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;

bool isOpenCode(I32 code) { return code == 2 || code == 3; }

// Ring scan of node n in layer L: n is an edge node when its active ring
// neighbours form one arc with at least two neighbours at each end. Sets
// p (end of the arc before the inactive part) and q (start after it).
// ring[1..x] is the ring of n; `a` holds at least x + 1 entries.
bool scanEdgeNode(const ModelArrays& m, I32 n, const I32* ring, I32 x, I32 L, I32& p, I32& q, std::vector<I32>& a)
{
    if (x < 3) return false;
    const I32 code = m.NODE_CODE(n);
    const I32* active = &m.ACTIVE_LAYER(1, L) - 1;
    bool all = true;
    for (I32 k = 1; k <= x; ++k) {
        const I32 v = active[ring[k]];
        a[static_cast<std::size_t>(k)] = v;
        all = all && v == 1;
    }
    if (code == 0 && all) return false; // the whole ring active: no edge
    if (code != 0) a[1] = a[static_cast<std::size_t>(x)] = 0;
    auto candidate = [&](I32 k) -> I32 {
        const I32 v = ring[k];
        return isOpenCode(code) && isOpenCode(m.NODE_CODE(v)) ? n : v;
    };
    int c1 = 0, c2 = 0;
    I32 pk = 0, qk = 0;
    for (I32 k = 2; k <= x - 1; ++k) {
        const I32 before = a[static_cast<std::size_t>(k - 1)], here = a[static_cast<std::size_t>(k)],
                  after = a[static_cast<std::size_t>(k + 1)];
        if (here != 1) continue;
        if (before == 1 && after == 0) {
            ++c1;
            pk = k;
        }
        if (before == 0 && after == 1) {
            ++c2;
            qk = k;
        }
    }
    if (c1 != 1 || c2 != 1) return false;
    p = candidate(pk);
    q = candidate(qk);
    return p != q;
}

void recordEdge(const Grid& grid, ModelArrays& m, I32 L, I32 n, I32 p, I32 q, double halfPi)
{
    const I32 j = ++m.LAYER_EDGE_COUNT(L);
    m.LAYER_EDGE_NODE(j, L) = n;
    m.LAYER_EDGE_END1(j, L) = p;
    m.LAYER_EDGE_END2(j, L) = q;
    m.LAYER_EDGE_FLAG(n, L) = 1;
    const double theta = SAFE_ATAN2(grid.NODE_Y(q) - grid.NODE_Y(p), grid.NODE_X(q) - grid.NODE_X(p), halfPi);
    m.LAYER_EDGE_COS(j, L) = std::cos(theta);
    m.LAYER_EDGE_SIN(j, L) = std::sin(theta);
}

// Clears and rebuilds the lists of layers L1..L2 in one sweep over the nodes.
void buildLayerEdges(const Grid& grid, ModelArrays& m, I32 L1, I32 L2, double halfPi)
{
    const I32 nnode = grid.nnode();
    for (I32 L = L1; L <= L2; ++L) {
        for (I32 n = 1; n <= nnode; ++n) m.LAYER_EDGE_FLAG(n, L) = 0;
        m.LAYER_EDGE_COUNT(L) = 0;
    }
    const std::size_t width = static_cast<std::size_t>(m.NODE_RING.extent(2)) + 1;
    std::vector<I32> flags(width), ring(width);
    for (I32 n = 1; n <= nnode; ++n) {
        const I32 x = m.NODE_RING_COUNT(n);
        bool loaded = false;
        for (I32 L = L1; L <= L2; ++L) {
            if (m.ACTIVE_LAYER(n, L) != 1) continue;
            if (!loaded) {
                for (I32 k = 1; k <= x; ++k) ring[static_cast<std::size_t>(k)] = m.NODE_RING(n, k);
                loaded = true;
            }
            I32 p = 0, q = 0;
            if (scanEdgeNode(m, n, ring.data(), x, L, p, q, flags)) recordEdge(grid, m, L, n, p, q, halfPi);
        }
    }
}

// The corner test of the edge entries: list positions of the triangles
// for the shared-triangle rule, and the sector angle. The position table
// is kept between tests (one at a time), so that a step allocates nothing,
// and built again only for a new list generation (on every test when the
// lists carry none).
class CornerTest {
public:
    CornerTest(const Grid& grid, const ModelArrays& m, const Constants& c)
        : grid_(grid), m_(m), c_(c), position_(keptPositions().table)
    {
        const I32 nelem = grid.nelem();
        Kept& kept = keptPositions();
        if (m.listGeneration != 0 && kept.generation == m.listGeneration && kept.list == m.ELEM_LIST.data() &&
            position_.extent(1) == nelem)
            return;
        kept.generation = 0;
        if (position_.extent(1) == nelem)
            position_.fill(0);
        else
            position_.allocate(nelem);
        for (I32 p = 1; p <= nelem; ++p) {
            const I32 e = m.ELEM_LIST(p);
            if (e >= 1 && e <= nelem) position_(e) = p;
        }
        kept.generation = m.listGeneration;
        kept.list = m.ELEM_LIST.data();
    }

    bool isCorner(I32 j, I32 L) const
    {
        const I32 n = m_.LAYER_EDGE_NODE(j, L), p = m_.LAYER_EDGE_END1(j, L), q = m_.LAYER_EDGE_END2(j, L);
        // An entry that ends at its node itself (an end of an open-boundary
        // group) is never a corner: that end has an open code.
        if (isOpenCode(m_.NODE_CODE(p)) || isOpenCode(m_.NODE_CODE(q))) return false;
        if (shareActiveTriangle(p, q, L)) return true;
        const double a1 = direction(n, p), a2 = direction(n, q);
        const double sector = a2 <= a1 ? a1 - a2 : a1 - a2 + c_.TWO_PI;
        return sector < c_.CORNER_ANGLE;
    }

private:
    // The position table and the list it was built from.
    struct Kept {
        solver::FArray<I32, 1> table;
        std::uint64_t generation = 0;
        const I32* list = nullptr;
    };

    static Kept& keptPositions()
    {
        thread_local Kept kept;
        return kept;
    }

    double direction(I32 from, I32 to) const
    {
        double a = SAFE_ATAN2(grid_.NODE_Y(to) - grid_.NODE_Y(from), grid_.NODE_X(to) - grid_.NODE_X(from), c_.HALF_PI);
        if (a < 0.0) a += c_.TWO_PI;
        return a;
    }

    bool shareActiveTriangle(I32 p, I32 q, I32 L) const
    {
        const I32 limit = m_.LAYER_NELEM(L);
        for (I32 s = 1; s <= m_.NODE_ELEM_COUNT(p); ++s) {
            const I32 e = m_.NODE_ELEM_LIST(p, s);
            if (position_(e) < 1 || position_(e) > limit) continue;
            if (grid_.ELEM_N1(e) == q || grid_.ELEM_N2(e) == q || grid_.ELEM_N3(e) == q) return true;
        }
        return false;
    }

    const Grid& grid_;
    const ModelArrays& m_;
    const Constants& c_;
    solver::FArray<I32, 1>& position_;
};

// (u, v) along the unit tangent (cs, sn).
void alongTangent(double cs, double sn, double& u, double& v)
{
    const double w = u * cs + v * sn;
    u = cs * w;
    v = sn * w;
}

// The direction that carries no water out of the layer across the two
// edges of entry j at its node m (from the previous edge node p, to the
// next q): the integral of N_m h u.n over both edges, with h the layer's
// thickness and u linear along them, is u_m.G with G the normal of
// (2 h_m + h_p)(m - p) + (2 h_m + h_q)(q - m). Where the two edges are in
// line, or h_p = h_q, that is the stored tangent from p to q; at a bend
// between edges of unequal thickness it turns away from it, so that the
// velocity kept at the bend carries no flow out of the layer.
void wallTangent(const Grid& grid, const ModelArrays& m, I32 j, I32 L, double& cs, double& sn)
{
    const I32 n = m.LAYER_EDGE_NODE(j, L), p = m.LAYER_EDGE_END1(j, L), q = m.LAYER_EDGE_END2(j, L);
    const double hn = m.LAYER_THICK(n, L), hp = m.LAYER_THICK(p, L), hq = m.LAYER_THICK(q, L);
    if (hp == hq) return;
    const double ax = grid.NODE_X(n) - grid.NODE_X(p), ay = grid.NODE_Y(n) - grid.NODE_Y(p);
    const double bx = grid.NODE_X(q) - grid.NODE_X(n), by = grid.NODE_Y(q) - grid.NODE_Y(n);
    // Edges in line; also an entry that ends at its node itself, whose edge
    // to the node has no length: the stored tangent stays.
    if (ax * by - ay * bx == 0.0) return;
    const double wa = 2.0 * hn + hp, wb = 2.0 * hn + hq;
    const double tx = wa * ax + wb * bx, ty = wa * ay + wb * by;
    const double t = std::sqrt(tx * tx + ty * ty);
    if (!(t > 0.0)) return;
    cs = tx / t;
    sn = ty / t;
}

// The nodes of the discharge groups of two nodes (DISCH_GROUP): both are
// the group's ends, on the wall, and the discharge enters across them along
// the inward normal of the group's chord (SET_DISCHARGE_BC), which the wall
// condition leaves to them. Ascending.
std::vector<I32> twoNodeDischargeEnds(const ModelArrays& m, const GlobalConditions& gc)
{
    std::vector<I32> ends;
    for (I32 d = 1; d <= gc.NDISCH_BC && d <= m.DISCH_GROUP.extent(1); ++d) {
        const I32 g = m.DISCH_GROUP(d);
        if (g < 1 || g > m.BND_NNODE.extent(1) || m.BND_NNODE(g) != 2) continue;
        ends.push_back(m.BND_NODES(g, 1));
        ends.push_back(m.BND_NODES(g, 2));
    }
    std::sort(ends.begin(), ends.end());
    return ends;
}

void applyWall(const Grid& grid, ModelArrays& m, solver::FArray<double, 2>& U, solver::FArray<double, 2>& V,
               I32 firstLayer, I32 NL, bool switchOff, const Constants& c, const std::vector<I32>& chordEnds)
{
    const CornerTest corner(grid, m, c);
    // Each entry sets its own node of the layer (a layer lists a node once)
    // and reads nothing another entry writes, so the entries run on the
    // threads; one costs about as much as ten positions of a list sweep
    // (two arc tangents, a triangle scan).
    constexpr std::int64_t kEntryWeight = 10;
    std::int64_t entries = 0;
    for (I32 L = firstLayer; L <= NL; ++L) entries += std::max<I32>(0, m.LAYER_EDGE_COUNT(L));
    const int threads = loopThreads(entries * kEntryWeight);
#pragma omp parallel num_threads(threads) if (threads > 1)
    for (I32 L = firstLayer; L <= NL; ++L) {
        const I32 count = m.LAYER_EDGE_COUNT(L);
#pragma omp for schedule(static) nowait
        for (I32 j = 1; j <= count; ++j) {
            const I32 n = m.LAYER_EDGE_NODE(j, L);
            // A group end's entry ends at the node itself.
            if ((m.LAYER_EDGE_END1(j, L) == n || m.LAYER_EDGE_END2(j, L) == n) &&
                std::binary_search(chordEnds.begin(), chordEnds.end(), n))
                continue;
            if (corner.isCorner(j, L)) {
                U(n, L) = 0.0;
                V(n, L) = 0.0;
                if (switchOff) m.ACTIVE_LAYER(n, L) = 0;
                continue;
            }
            double cs = m.LAYER_EDGE_COS(j, L), sn = m.LAYER_EDGE_SIN(j, L);
            wallTangent(grid, m, j, L, cs, sn);
            alongTangent(cs, sn, U(n, L), V(n, L));
        }
    }
}

} // namespace

void LAYER_EDGE_DIRECTIONS(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const I32 NL = gc.NLAYER;
    buildLayerEdges(grid, m, 1, NL, c.HALF_PI);
    if (NL < 2) return;
    const CornerTest corner(grid, m, c);
    for (I32 L = 2; L <= NL; ++L)
        for (I32 j = 1; j <= m.LAYER_EDGE_COUNT(L); ++j)
            if (corner.isCorner(j, L)) m.ACTIVE_LAYER(m.LAYER_EDGE_NODE(j, L), L) = 0;
}

void LAYER_SHORE_NODES(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    buildLayerEdges(grid, m, 2, gc.NLAYER, c.HALF_PI);
}

void FIND_SHORE_NODES(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    buildLayerEdges(grid, m, 1, 1, c.HALF_PI);
    const I32 cap = gc.NODE_STEP_CAP;
    // The least speed and the half step of the rounding: the solver's
    // single-precision 0.05.
    const double least = widen(0.05f), half = widen(0.05f);
    for (I32 j = 1; j <= m.LAYER_EDGE_COUNT(1); ++j) {
        const I32 n = m.LAYER_EDGE_NODE(j, 1);
        const I32 x = m.NODE_RING_COUNT(n);
        I32 t = cap;
        for (I32 k = 2; k <= x - 1; ++k) {
            const I32 v = m.NODE_RING(n, k);
            if (m.ACTIVE_LAYER(v, 1) != 1 || m.LAYER_EDGE_FLAG(v, 1) != 0) continue;
            const double s = std::max(least, std::sqrt(m.U_VEL(v, 1) * m.U_VEL(v, 1) + m.V_VEL(v, 1) * m.V_VEL(v, 1)));
            const double steps = m.NODE_RING_DIST(n, k) / s / gc.DT;
            const double ten = std::trunc(steps / 10.0 + half);
            // A crossing slower than the cap cannot lower it.
            if (ten * 10.0 < static_cast<double>(t)) t = static_cast<I32>(ten) * 10;
        }
        if (t > 0) m.NODE_STEP_LIMIT(n) = std::min(t, cap);
    }
}

I32 edgeEntry(const ModelArrays& m, I32 n, I32 L)
{
    if (m.LAYER_EDGE_FLAG.extent(1) < n || m.LAYER_EDGE_FLAG.extent(2) < L || m.LAYER_EDGE_FLAG(n, L) != 1) return 0;
    I32 lo = 1, hi = m.LAYER_EDGE_COUNT(L);
    while (lo <= hi) {
        const I32 mid = lo + (hi - lo) / 2;
        const I32 at = m.LAYER_EDGE_NODE(mid, L);
        if (at == n) return mid;
        if (at < n)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

bool endsAtItsNode(const ModelArrays& m, I32 j, I32 L)
{
    const I32 n = m.LAYER_EDGE_NODE(j, L);
    return m.LAYER_EDGE_END1(j, L) == n || m.LAYER_EDGE_END2(j, L) == n;
}

bool alongGroupEndWall(const ModelArrays& m, I32 n, I32 L, double& u, double& v)
{
    const I32 j = edgeEntry(m, n, L);
    if (j == 0 || !endsAtItsNode(m, j, L)) return false;
    alongTangent(m.LAYER_EDGE_COS(j, L), m.LAYER_EDGE_SIN(j, L), u, v);
    return true;
}

void WALL_TANGENT(const Grid& grid, ModelArrays& m, solver::FArray<double, 2>& U, solver::FArray<double, 2>& V,
                  const GlobalConditions& gc, const Constants& c)
{
    applyWall(grid, m, U, V, 1, gc.NLAYER, false, c, twoNodeDischargeEnds(m, gc));
}

void WALL_TANGENT_LOWER(const Grid& grid, ModelArrays& m, solver::FArray<double, 2>& U, solver::FArray<double, 2>& V,
                        const GlobalConditions& gc, const Constants& c)
{
    applyWall(grid, m, U, V, 2, gc.NLAYER, true, c, twoNodeDischargeEnds(m, gc));
}

} // namespace layerflow
