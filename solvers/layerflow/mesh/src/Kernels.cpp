#include "layerflow/mesh/Kernels.h"
#include "layerflow/mesh/Lanes.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace layerflow {

// Every sum at a node and layer receives its terms in ascending list
// position, exactly as a position-by-position sweep would add them, and
// with the same grouping of the arithmetic, whatever the batch size.
//
// The scatter runs layer by layer and updates the sums in place. The two
// interface kernels run in two steps: the terms of a block of positions
// are computed into slots of a ring (the element tables are read once, in
// list order), and each node's sums are then formed in one go, once the
// sweep has passed the last position that touches the node, so that all
// its upper-layer terms precede its lower-layer ones. A single scalar's
// vertical exchange goes layer by layer through a work table instead.

namespace {

// Positions per block of element tables.
constexpr std::int32_t kBlock = 256;
// Row stride of the block copies: an odd number of cache lines, so that
// the rows of one position do not fall into the same cache set.
constexpr std::int64_t kRow = kBlock + 8;

std::int32_t largestLayerCount(const std::int32_t* nl, std::int32_t nact)
{
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < nact; ++i) n = std::max(n, nl[i]);
    return n;
}

// The kernels index by node, layer and list position without further
// checks; a call whose numbers do not fit its arrays is refused before
// anything is added.
void require(bool ok, const char* what)
{
    if (!ok) throw std::invalid_argument(std::string("element kernels: ") + what);
}

// Node numbers of the listed positions with at least `least` layers lie
// within 1 .. nn; the list tables hold nact positions.
void requireListFits(const IntArray1& nlayer, const IntArray2& nodes, std::int32_t nact, std::int32_t least,
                     std::int64_t nn)
{
    require(nlayer.size() >= nact && nodes.extent(1) >= nact && nodes.extent(2) >= 3,
            "fewer list entries than listed positions");
    const std::int32_t* nl = nlayer.data();
    const std::int32_t* a = nodes.data();
    const std::int64_t ne = nodes.extent(1);
    std::int32_t lo = 1, hi = 1;
    for (std::int32_t i = 0; i < nact; ++i)
        if (nl[i] >= least)
            for (int k = 0; k < 3; ++k) {
                lo = std::min(lo, a[i + k * ne]);
                hi = std::max(hi, a[i + k * ne]);
            }
    require(lo >= 1 && hi <= nn, "node number outside the node fields");
}

// Every (node, layer) array of a batch has nn nodes and lmax layers at least.
template <typename Terms, typename Member>
std::int64_t requireNodeFields(const std::vector<Terms>& scalars, std::initializer_list<Member> fields,
                               std::int32_t lmax)
{
    std::int64_t nn = scalars[0].acc->extent(1);
    for (const auto& sc : scalars) {
        nn = std::min(nn, sc.acc->extent(1));
        require(sc.acc->extent(2) >= lmax, "accumulator with fewer layers than listed");
        for (Member m : fields) {
            nn = std::min(nn, (sc.*m)->extent(1));
            require((sc.*m)->extent(2) >= lmax, "node field with fewer layers than listed");
        }
    }
    return nn;
}

// A (position, layer) or (position, 3, 3, layer) table covers nact
// positions and `layers` layers.
void requireTable(const RealArray2& t, std::int32_t nact, std::int32_t layers, const char* what)
{
    require(t.extent(1) >= nact && t.extent(2) >= layers, what);
}
void requireTable(const RealArray4& t, std::int32_t nact, std::int32_t layers, const char* what)
{
    require(t.extent(1) >= nact && t.extent(2) == 3 && t.extent(3) == 3 && t.extent(4) >= layers, what);
}

// Whether every scalar of a batch passes the same array (it is then read
// once for all lanes).
template <typename Terms, typename Member>
bool sharedArray(const std::vector<Terms>& scalars, Member m)
{
    for (const auto& sc : scalars)
        if ((sc.*m)->data() != (scalars[0].*m)->data()) return false;
    return true;
}

// Fields of a batch that are also one of its accumulators are copied on
// entry, so that every field is read as it was before the call.
class EntryCopies {
public:
    template <typename Terms, typename Member>
    void check(const std::vector<Terms>& scalars, std::initializer_list<Member> fields)
    {
        for (std::size_t s = 0; s < scalars.size(); ++s)
            for (std::size_t t = s + 1; t < scalars.size(); ++t)
                if (scalars[s].acc->data() && scalars[s].acc->data() == scalars[t].acc->data())
                    throw std::invalid_argument("element kernels: two scalars of a batch share an accumulator");
        for (const auto& sc : scalars)
            for (Member m : fields) {
                const RealArray2* f = sc.*m;
                for (const auto& other : scalars)
                    if (other.acc->data() == f->data() && !copied(f)) {
                        copies_.emplace_back(f, *f);
                    }
            }
    }
    const RealArray2& operator()(const RealArray2* f) const
    {
        for (const auto& c : copies_)
            if (c.first == f) return c.second;
        return *f;
    }

private:
    bool copied(const RealArray2* f) const
    {
        for (const auto& c : copies_)
            if (c.first == f) return true;
        return false;
    }
    std::vector<std::pair<const RealArray2*, RealArray2>> copies_;
};

// Per-thread work tables, kept between calls.
struct Workspace {
    std::vector<const double*> in[3];
    std::vector<double*> out;
    std::vector<double> block, slots, sums, formed;
    std::vector<std::int32_t> rankPos, rankN, lastRank, start, inc, slotOf;
};

Workspace& workspace()
{
    static thread_local Workspace ws;
    return ws;
}

// The positions with at least `least` layers, ranked in list order; per
// node the rank of the last such position touching it and its incidences
// (rank * 4 + corner) in rank order.
struct Incidence {
    std::int32_t count = 0;
    std::int32_t window = 0; // largest distance from a rank to the last rank of one of its nodes
    const std::int32_t* pos = nullptr;
    const std::int32_t* n = nullptr;
    const std::int32_t* last = nullptr;
    const std::int32_t* start = nullptr;
    const std::int32_t* inc = nullptr;
};

Incidence rankIncidences(Workspace& ws, std::int32_t nact, const std::int32_t* nl, const std::int32_t* nodes,
                         std::int64_t ne, std::int32_t least)
{
    std::int32_t m = 0, amax = 0;
    for (std::int32_t i = 0; i < nact; ++i)
        if (nl[i] >= least) {
            ++m;
            amax = std::max({amax, nodes[i], nodes[i + ne], nodes[i + 2 * ne]});
        }
    ws.rankPos.resize(static_cast<std::size_t>(m));
    ws.rankN.resize(static_cast<std::size_t>(m));
    ws.inc.resize(3 * static_cast<std::size_t>(m));
    if (ws.lastRank.size() < static_cast<std::size_t>(amax) + 1) ws.lastRank.resize(static_cast<std::size_t>(amax) + 1);
    ws.start.assign(static_cast<std::size_t>(amax) + 2, 0);
    std::int32_t *pos = ws.rankPos.data(), *rn = ws.rankN.data(), *last = ws.lastRank.data();
    std::int32_t *start = ws.start.data(), *inc = ws.inc.data();
    for (std::int32_t i = 0, q = 0; i < nact; ++i)
        if (nl[i] >= least) {
            pos[q] = i;
            rn[q] = nl[i];
            for (int k = 0; k < 3; ++k) {
                const std::int32_t a = nodes[i + k * ne];
                ++start[a + 1];
                last[a] = q;
            }
            ++q;
        }
    for (std::int32_t a = 1; a <= amax + 1; ++a) start[a] += start[a - 1];
    for (std::int32_t q = 0; q < m; ++q)
        for (int k = 0; k < 3; ++k) inc[start[nodes[pos[q] + k * ne]]++] = 4 * q + k;
    for (std::int32_t a = amax + 1; a >= 1; --a) start[a] = start[a - 1];
    start[0] = 0;
    Incidence r;
    r.count = m;
    for (std::int32_t q = 0; q < m; ++q) {
        const std::int32_t i = pos[q];
        const std::int32_t l = std::max({last[nodes[i]], last[nodes[i + ne]], last[nodes[i + 2 * ne]]});
        r.window = std::max(r.window, l - q);
    }
    r.pos = pos;
    r.n = rn;
    r.last = last;
    r.start = start;
    r.inc = inc;
    return r;
}

// Ring of slots by rank, large enough that a slot is reused only after
// every node of its position has been finished.
struct Ring {
    double* data;
    const std::int32_t* at; // slot of each rank
    std::size_t size;
    double* operator()(std::int32_t q) const { return data + static_cast<std::size_t>(at[q]) * size; }
};

Ring makeRing(Workspace& ws, const Incidence& inc, std::size_t slotSize)
{
    const std::int32_t cap = std::min(inc.window + kBlock + 1, std::max(1, inc.count));
    if (ws.slots.size() < static_cast<std::size_t>(cap) * slotSize)
        ws.slots.resize(static_cast<std::size_t>(cap) * slotSize);
    ws.slotOf.resize(static_cast<std::size_t>(inc.count));
    for (std::int32_t q = 0, r = 0; q < inc.count; ++q, r = r + 1 == cap ? 0 : r + 1)
        ws.slotOf[static_cast<std::size_t>(q)] = r;
    return {ws.slots.data(), ws.slotOf.data(), slotSize};
}

// A batch keeps at most the work memory of eight plain calls, each with
// its own table of all positions: a node numbering that spreads a node's
// positions far apart (a wide ring) makes the batch run in halves.
bool ringTooWide(const Incidence& inc, std::size_t slotSize, std::size_t perPosition, std::int32_t nact)
{
    const std::size_t ring = static_cast<std::size_t>(std::min(inc.window + kBlock + 1, std::max(1, inc.count)));
    return ring * slotSize > 8 * perPosition * static_cast<std::size_t>(nact);
}

// Nodes whose last position lies in ranks [q0, q1), each once.
std::int32_t finishedNodes(const Incidence& inc, const std::int32_t* nodes, std::int64_t ne, std::int32_t q0,
                           std::int32_t q1, std::int32_t* out)
{
    std::int32_t c = 0;
    for (std::int32_t q = q0; q < q1; ++q) {
        const std::int32_t i = inc.pos[q];
        const std::int32_t a[3] = {nodes[i], nodes[i + ne], nodes[i + 2 * ne]};
        for (int k = 0; k < 3; ++k)
            if (inc.last[a[k]] == q && (k == 0 || a[k] != a[0]) && (k < 2 || a[k] != a[1])) out[c++] = a[k];
    }
    return c;
}

using lanes::gather;
using lanes::LaneType;
using lanes::larger;
using lanes::load;
using lanes::put;
using lanes::splat;

// The first `live` lanes to p[q][off].
template <int W>
LAYERFLOW_LANE_INLINE void scatter(double* const* p, std::int64_t off, typename LaneType<W>::type v, std::size_t live)
{
    if constexpr (W == 1) {
        p[0][off] = v;
    } else if constexpr (W == 2) {
        p[0][off] = v[0];
        if (live > 1) p[1][off] = v[1];
    } else {
        if (live == 4) { // lane by lane from registers
            p[0][off] = v[0];
            p[1][off] = v[1];
            p[2][off] = v[2];
            p[3][off] = v[3];
        } else {
            for (std::size_t q = 0; q < live; ++q) p[q][off] = v[q];
        }
    }
}

// Lane width for a batch: one lane for a single scalar, two for two,
// otherwise four (with an AVX2 build of the hot loops where available).
int laneWidth(std::size_t ns) { return ns == 1 ? 1 : ns == 2 ? 2 : 4; }

std::size_t paddedCount(std::size_t ns, int w) { return (ns + w - 1) / w * w; }

// Column j of every scalar's field at [(j - 1) nsPad + lane], 0-based node
// index; lanes past the batch repeat its last scalar.
template <typename Ptr, typename Get>
const std::vector<Ptr>& laneLayers(std::vector<Ptr>& t, std::size_t ns, std::size_t nsPad, std::int32_t lmax, Get&& get)
{
    t.resize(nsPad * static_cast<std::size_t>(lmax));
    for (std::int32_t j = 1; j <= lmax; ++j)
        for (std::size_t q = 0; q < nsPad; ++q) {
            auto& f = get(std::min(q, ns - 1));
            t[(j - 1) * nsPad + q] = f.data() + f.extent(1) * (j - 1);
        }
    return t;
}

// Everything the two steps of a sweep need.
struct Sweep {
    const std::int32_t* nodes;
    std::int64_t ne;
    Incidence inc;
    Ring ring;
    std::size_t ns, nsPad;
    const double* table;    // block copy of the element tables
    const double* const* f; // node fields per layer and lane
    const double* const* g; // second node field (or coefficient per position) per layer and lane
    double* const* out;     // accumulators per layer and lane
    double half;            // 0.5, or 1 when the interface value moves between layers
    bool transfer;
    bool gShared;     // one g array for the whole batch (W_VEL, EDDY_DIFF_V)
    std::int64_t nif; // interfaces per slot: largest layer count - 1
    double* sums;     // a node's sums while it is finished: layer j, lane q at (j - 1) nsPad + q
};

// Defines name##1, name##2 (portable) and name##4 (also as an AVX2 clone)
// from the template body name##T<W>.
#define KERNEL_WIDTHS(name, params, args)                                                                              \
    void name##1 params { name##T<1> args; }                                                                           \
    void name##2 params { name##T<2> args; }                                                                           \
    __attribute__((target_clones("avx2", "default"))) void name##4 params { name##T<4> args; }                         \
    void name params                                                                                                   \
    {                                                                                                                  \
        switch (laneWidth(s.ns)) {                                                                                     \
        case 1: name##1 args; break;                                                                                   \
        case 2: name##2 args; break;                                                                                   \
        default: name##4 args; break;                                                                                  \
        }                                                                                                              \
    }

// The pairs taken so far; room for three a position is made before each
// block. The tables keep their size between calls (start tells how many
// entries hold pairs).
struct PairRecord {
    ScatterExchanges* x;
    std::size_t count;

    void reserve(std::int32_t positions)
    {
        const std::size_t need = count + 3 * static_cast<std::size_t>(positions);
        if (x->exchange.size() >= need) return;
        const std::size_t size = std::max(need, 2 * x->exchange.size());
        x->pair.resize(size);
        x->exchange.resize(size);
    }
};

// Records the pairs of position i (0-based) whose exchange d is above 0:
// every pair is written, the count moves on past those kept.
LAYERFLOW_LANE_INLINE void recordPairs(PairRecord& r, std::int64_t i, const double d[3])
{
    std::int32_t* pair = r.x->pair.data();
    double* exchange = r.x->exchange.data();
    const std::int32_t code = static_cast<std::int32_t>(4 * i);
    std::size_t c = r.count;
    for (int p = 0; p < 3; ++p) {
        pair[c] = code + p;
        exchange[c] = d[p];
        c += d[p] > 0.0;
    }
    r.count = c;
}

// SCATTER_ELEMENT_PRODUCTS over the listed positions of one block in one
// layer. Nothing waits here: each sum is updated in place, positions in
// list order, so that the tables need no slots.
struct ScatterBlock {
    std::int64_t i0;
    std::int32_t nb, nin;
    const std::int32_t* at;           // block index of the positions in the layer
    const std::int64_t *a1, *a2, *a3; // their 0-based nodes
    const double* const* rows; // P, Q, R rows (k - 1 + 3 (m - 1)), 9 + .., 18 + .. of the layer, from the block start
    const double *const *h, *const *g, *const *c; // per lane, this layer
    double* const* out;
    std::size_t ns;
    double* work;          // 12 rows of kScatterRow
    bool gShared;          // one G array for the whole batch
    bool hgShared;         // one H and one G array for the whole batch: one operator for every lane
    bool bounded;          // ScatterForm::Bounded
    PairRecord* exchanges; // the pairs' exchanges taken, or nullptr
};

constexpr std::int32_t kScatterBlock = 512;
constexpr std::int64_t kScatterRow = kScatterBlock + 8;
constexpr std::int32_t kScatterAhead = 64;

// ScatterForm::Bounded on one operator A(k, m) (the term of corner k is
// sum_m A(k, m) c_m), lane by lane: each pair of corners whose two entries
// are not both at or below 0 takes the symmetric exchange d (c_k - c_m), d
// the larger entry, which leaves no positive entry off the diagonal (the
// terms then move a corner only towards its neighbours' values); row and
// column sums stay. An operator without a positive entry off its diagonal
// is left as it is. The pairs (1, 2), (1, 3), (2, 3) in this order.
template <typename V>
LAYERFLOW_LANE_INLINE V boundPair(V& km, V& mk, V& kk, V& mm, V zero)
{
    const V d = larger(larger(km, mk), zero);
    km -= d;
    mk -= d;
    kk += d;
    mm += d;
    return d;
}

// Returns the exchanges of the pairs (1, 2), (1, 3), (2, 3) in d.
template <typename V>
LAYERFLOW_LANE_INLINE void boundOperator(V& a00, V& a01, V& a02, V& a10, V& a11, V& a12, V& a20, V& a21, V& a22, V zero,
                                         V d[3])
{
    d[0] = boundPair(a01, a10, a00, a11, zero);
    d[1] = boundPair(a02, a20, a00, a22, zero);
    d[2] = boundPair(a12, a21, a11, a22, zero);
}

// The operators of a block's positions, A(k, m) of block index b at (k + 3 m)
// kScatterRow + b, from one H and one G array, a few table rows at a time;
// in the bounded form each pair of corners (Bounded, boundOperator) row by
// row over the block.
LAYERFLOW_LANE_INLINE void blockOperators(const ScatterBlock& s)
{
    const double* h = s.h[0] + s.i0;
    const double* g = s.g[0] + s.i0;
    for (int km = 0; km < 9; ++km) {
        const double *pp = s.rows[km], *pq = s.rows[9 + km], *pr = s.rows[18 + km];
        double* a = s.work + km * kScatterRow;
        for (std::int32_t b = 0; b < s.nb; ++b) a[b] = (pp[b] * h[b] + pq[b] * g[b]) + pr[b];
    }
    if (!s.bounded) return;
    // Most blocks have no positive entry off the diagonal: nothing to do.
    bool positive = false;
    for (const int km : {3, 6, 1, 7, 2, 5}) {
        const double* a = s.work + km * kScatterRow;
        for (std::int32_t b = 0; b < s.nb; ++b) positive |= a[b] > 0.0;
    }
    if (!positive) return;
    double* const A[9] = {s.work,
                          s.work + kScatterRow,
                          s.work + 2 * kScatterRow,
                          s.work + 3 * kScatterRow,
                          s.work + 4 * kScatterRow,
                          s.work + 5 * kScatterRow,
                          s.work + 6 * kScatterRow,
                          s.work + 7 * kScatterRow,
                          s.work + 8 * kScatterRow}; // A(k, m) at A[k + 3 m]
    // The exchanges of the block's positions, when they are recorded.
    double* x = s.exchanges ? s.work + 9 * kScatterRow : nullptr;
    for (std::int32_t b = 0; b < s.nb; ++b) {
        double d[3];
        boundOperator(A[0][b], A[3][b], A[6][b], A[1][b], A[4][b], A[7][b], A[2][b], A[5][b], A[8][b], 0.0, d);
        if (x)
            for (int p = 0; p < 3; ++p) x[p * kScatterRow + b] = d[p];
    }
    if (!x) return;
    for (std::int32_t n = 0; n < s.nin; ++n) {
        const std::int32_t b = s.at[n];
        const double d[3] = {x[b], x[kScatterRow + b], x[2 * kScatterRow + b]};
        recordPairs(*s.exchanges, s.i0 + b, d);
    }
}

// A group of lanes at a time over the block, its lane pointers held
// throughout; the block's table rows stay in cache between groups. (A batch
// of one operator takes the block's operators once instead,
// scatterBlockT.)
template <int W>
LAYERFLOW_LANE_INLINE void scatterLanes(const ScatterBlock& s)
{
    using V = typename LaneType<W>::type;
    for (std::size_t q0 = 0; q0 < s.ns; q0 += W) {
        const double* const h[4] = {s.h[q0], s.h[q0 + (W > 1)], s.h[q0 + 2 * (W > 2)], s.h[q0 + 3 * (W > 3)]};
        const double* const g[4] = {s.g[q0], s.g[q0 + (W > 1)], s.g[q0 + 2 * (W > 2)], s.g[q0 + 3 * (W > 3)]};
        const double* const c[4] = {s.c[q0], s.c[q0 + (W > 1)], s.c[q0 + 2 * (W > 2)], s.c[q0 + 3 * (W > 3)]};
        double* const out[4] = {s.out[q0], s.out[q0 + (W > 1)], s.out[q0 + 2 * (W > 2)], s.out[q0 + 3 * (W > 3)]};
        const std::size_t live = std::min<std::size_t>(W, s.ns - q0);
        for (std::int32_t n = 0; n < s.nin; ++n) {
            const std::int32_t b = s.at[n];
            const std::int64_t i = s.i0 + b;
            const std::int64_t ak[3] = {s.a1[n], s.a2[n], s.a3[n]};
            // 27 table streams at once are more than the hardware foresees.
            if (q0 == 0 && b % 8 == 0 && b + kScatterAhead < s.nb) {
                for (int r = 0; r < 27; ++r) __builtin_prefetch(s.rows[r] + b + kScatterAhead);
                for (std::size_t q = 0; q < s.ns; ++q) __builtin_prefetch(s.h[q] + i + kScatterAhead);
            }
            const V c1 = gather<W>(c, ak[0]), c2 = gather<W>(c, ak[1]), c3 = gather<W>(c, ak[2]);
            const V H = gather<W>(h, i), G = s.gShared ? splat<W>(g[0][i]) : gather<W>(g, i);
            const auto entry = [&](int km) {
                return (splat<W>(s.rows[km][b]) * H + splat<W>(s.rows[9 + km][b]) * G) + splat<W>(s.rows[18 + km][b]);
            };
            // A(k, m) as akm.
            V a00 = entry(0), a10 = entry(1), a20 = entry(2), a01 = entry(3), a11 = entry(4), a21 = entry(5),
              a02 = entry(6), a12 = entry(7), a22 = entry(8);
            if (s.bounded) {
                V d[3];
                boundOperator(a00, a01, a02, a10, a11, a12, a20, a21, a22, splat<W>(0.0), d);
            }
            const V rows[3][3] = {{a00, a01, a02}, {a10, a11, a12}, {a20, a21, a22}};
            for (int k = 0; k < 3; ++k) {
                V t = gather<W>(out, ak[k]);
                t = rows[k][0] * c1 + (rows[k][1] * c2 + (rows[k][2] * c3 + t));
                scatter<W>(out, ak[k], t, live);
            }
        }
    }
}

template <int W>
LAYERFLOW_LANE_INLINE void scatterBlockT(const ScatterBlock& s)
{
    if constexpr (W == 1) {
        // One scalar: the operators of the block first, then the sums.
        blockOperators(s);
        const double* c = s.c[0];
        double* out = s.out[0];
        for (std::int32_t n = 0; n < s.nin; ++n) {
            const double* A = s.work + s.at[n];
            const std::int64_t ak[3] = {s.a1[n], s.a2[n], s.a3[n]};
            const double c1 = c[ak[0]], c2 = c[ak[1]], c3 = c[ak[2]];
            for (int k = 0; k < 3; ++k) {
                double& t = out[ak[k]];
                t = A[k * kScatterRow] * c1 + (A[(k + 3) * kScatterRow] * c2 + (A[(k + 6) * kScatterRow] * c3 + t));
            }
        }
    } else if (s.hgShared) {
        // One operator for every lane: the block's operators once, then the
        // sums of each group of lanes from them.
        using V = typename LaneType<W>::type;
        blockOperators(s);
        for (std::size_t q0 = 0; q0 < s.ns; q0 += W) {
            const double* const c[4] = {s.c[q0], s.c[q0 + (W > 1)], s.c[q0 + 2 * (W > 2)], s.c[q0 + 3 * (W > 3)]};
            double* const out[4] = {s.out[q0], s.out[q0 + (W > 1)], s.out[q0 + 2 * (W > 2)], s.out[q0 + 3 * (W > 3)]};
            const std::size_t live = std::min<std::size_t>(W, s.ns - q0);
            for (std::int32_t n = 0; n < s.nin; ++n) {
                const double* A = s.work + s.at[n];
                const std::int64_t ak[3] = {s.a1[n], s.a2[n], s.a3[n]};
                const V c1 = gather<W>(c, ak[0]), c2 = gather<W>(c, ak[1]), c3 = gather<W>(c, ak[2]);
                for (int k = 0; k < 3; ++k) {
                    V t = gather<W>(out, ak[k]);
                    t = splat<W>(A[k * kScatterRow]) * c1 +
                        (splat<W>(A[(k + 3) * kScatterRow]) * c2 + (splat<W>(A[(k + 6) * kScatterRow]) * c3 + t));
                    scatter<W>(out, ak[k], t, live);
                }
            }
        }
    } else {
        scatterLanes<W>(s);
    }
}

KERNEL_WIDTHS(scatterBlock, (const ScatterBlock& s), (s))

// BUILD_LAYER_ELEMENT_MATRICES. Slot of a rank: V(k, j) of lane q at
// ((k - 1) nif + j - 1) nsPad + q, so that a corner's values are one run.
// table: ELEM_MASS3(e, k, l, m) of block index b at (k - 1 + 3 (l - 1) +
// 9 (m - 1)) kRow + b.
template <int W>
LAYERFLOW_LANE_INLINE void interfaceValuesT(const Sweep& s, std::int32_t q0, std::int32_t q1)
{
    using V = typename LaneType<W>::type;
    for (std::int32_t q = q0; q < q1; ++q) {
        const std::int64_t i = s.inc.pos[q];
        const double* mb = s.table + (q - q0);
        double mk[27];
        for (int r = 0; r < 27; ++r) mk[r] = mb[r * kRow];
        const std::int64_t a0 = s.nodes[i] - 1, a1 = s.nodes[i + s.ne] - 1, a2 = s.nodes[i + 2 * s.ne] - 1;
        double* v = s.ring(q);
        for (std::int32_t j = 1; j <= s.inc.n[q] - 1; ++j) {
            const double* const* f = s.f + (j - 1) * s.nsPad;
            const double* const* g = s.g + (j - 1) * s.nsPad;
            for (std::size_t q0l = 0; q0l < s.nsPad; q0l += W) {
                const V f0 = gather<W>(f + q0l, a0), f1 = gather<W>(f + q0l, a1), f2 = gather<W>(f + q0l, a2);
                V g0, g1, g2;
                if (s.gShared) {
                    g0 = splat<W>(g[0][a0]);
                    g1 = splat<W>(g[0][a1]);
                    g2 = splat<W>(g[0][a2]);
                } else {
                    g0 = gather<W>(g + q0l, a0);
                    g1 = gather<W>(g + q0l, a1);
                    g2 = gather<W>(g + q0l, a2);
                }
                for (int k = 0; k < 3; ++k) {
                    V K[3];
                    for (int l = 0; l < 3; ++l) {
                        V t = splat<W>(0.0);
                        t += splat<W>(mk[k + 3 * l]) * f0;
                        t += splat<W>(mk[k + 3 * l + 9]) * f1;
                        t += splat<W>(mk[k + 3 * l + 18]) * f2;
                        K[l] = t;
                    }
                    put<W>(v + (k * s.nif + j - 1) * s.nsPad + q0l,
                           splat<W>(s.half) * (K[0] * g0 + K[1] * g1 + K[2] * g2));
                }
            }
        }
    }
}
KERNEL_WIDTHS(interfaceValues, (const Sweep& s, std::int32_t q0, std::int32_t q1), (s, q0, q1))

// The current sums of node a over the layers its positions reach, into
// s.sums; returns that layer count.
template <int W>
LAYERFLOW_LANE_INLINE std::int32_t loadNodeSums(const Sweep& s, std::int32_t a)
{
    const std::size_t nsPad = s.nsPad;
    std::int32_t na = 0;
    for (std::int32_t e = s.inc.start[a]; e < s.inc.start[a + 1]; ++e) na = std::max(na, s.inc.n[s.inc.inc[e] >> 2]);
    for (std::int32_t j = 1; j <= na; ++j)
        for (std::size_t q0 = 0; q0 < nsPad; q0 += W)
            put<W>(s.sums + (j - 1) * nsPad + q0, gather<W>(s.out + (j - 1) * nsPad + q0, a - 1));
    return na;
}

// Writes s.sums back as the sums of node a.
template <int W>
LAYERFLOW_LANE_INLINE void storeNodeSums(const Sweep& s, std::int32_t a, std::int32_t na)
{
    const std::size_t nsPad = s.nsPad;
    for (std::int32_t j = 1; j <= na; ++j)
        for (std::size_t q0 = 0; q0 < s.ns; q0 += W)
            scatter<W>(s.out + (j - 1) * nsPad + q0, a - 1, load<W>(s.sums + (j - 1) * nsPad + q0),
                       std::min<std::size_t>(W, s.ns - q0));
}

// A node's sums: all upper-layer terms in order, then all lower-layer
// ones, reading each incident corner's values as one run.
template <int W>
LAYERFLOW_LANE_INLINE void interfaceFinishT(const Sweep& s, const std::int32_t* list, std::int32_t count)
{
    using V = typename LaneType<W>::type;
    const std::size_t nsPad = s.nsPad;
    for (std::int32_t c = 0; c < count; ++c) {
        const std::int32_t a = list[c];
        const std::int32_t e0 = s.inc.start[a], e1 = s.inc.start[a + 1];
        const std::int32_t na = loadNodeSums<W>(s, a);
        for (std::int32_t e = e0; e < e1; ++e) {
            const std::int32_t q = s.inc.inc[e] >> 2, k = s.inc.inc[e] & 3;
            const double* v = s.ring(q) + k * s.nif * nsPad;
            const std::size_t run = static_cast<std::size_t>(s.inc.n[q] - 1) * nsPad;
            for (std::size_t r = 0; r < run; r += W) {
                V t = load<W>(s.sums + r);
                if (s.transfer)
                    t -= load<W>(v + r);
                else
                    t += load<W>(v + r);
                put<W>(s.sums + r, t);
            }
        }
        for (std::int32_t e = e0; e < e1; ++e) {
            const std::int32_t q = s.inc.inc[e] >> 2, k = s.inc.inc[e] & 3;
            const double* v = s.ring(q) + k * s.nif * nsPad;
            const std::size_t run = static_cast<std::size_t>(s.inc.n[q] - 1) * nsPad;
            for (std::size_t r = 0; r < run; r += W)
                put<W>(s.sums + nsPad + r, load<W>(s.sums + nsPad + r) + load<W>(v + r));
        }
        storeNodeSums<W>(s, a, na);
    }
}
KERNEL_WIDTHS(interfaceFinish, (const Sweep& s, const std::int32_t* list, std::int32_t count), (s, list, count))

// SUM_LAYER_NODE_WEIGHTS. Slot of a rank: A(k, j) KV(i, j) of lane q at
// (2 ((k - 1) nif + j - 1)) nsPad + q, the same value (the lower layer's
// term) one nsPad further. table: D(i, k, m, j) of block index b at (k - 1 + 3 (m - 1) +
// 9 (j - 1)) kRow + b.
template <int W>
LAYERFLOW_LANE_INLINE void exchangeValuesT(const Sweep& s, std::int32_t q0, std::int32_t q1)
{
    using V = typename LaneType<W>::type;
    for (std::int32_t q = q0; q < q1; ++q) {
        const std::int64_t i = s.inc.pos[q];
        const double* db = s.table + (q - q0);
        const std::int64_t a0 = s.nodes[i] - 1, a1 = s.nodes[i + s.ne] - 1, a2 = s.nodes[i + 2 * s.ne] - 1;
        double* v = s.ring(q);
        for (std::int32_t j = 1; j <= s.inc.n[q] - 1; ++j) {
            const double* const* u = s.f + (j - 1) * s.nsPad;
            const double* const* kvj = s.g + (j - 1) * s.nsPad;
            const double* dj = db + 9 * (j - 1) * kRow; // layer j
            const double* dl = db + 9 * j * kRow;       // layer j + 1
            // The interface's matrix: the mean of the two layers'.
            double dm[9];
            for (int r = 0; r < 9; ++r) dm[r] = 0.5 * (dj[r * kRow] + dl[r * kRow]);
            for (std::size_t q0l = 0; q0l < s.nsPad; q0l += W) {
                const V u0 = gather<W>(u + q0l, a0), u1 = gather<W>(u + q0l, a1), u2 = gather<W>(u + q0l, a2);
                const V kv = s.gShared ? splat<W>(kvj[0][i]) : gather<W>(kvj + q0l, i);
                for (int k = 0; k < 3; ++k) {
                    const V A = (splat<W>(dm[k]) * u0 + splat<W>(dm[k + 3]) * u1 + splat<W>(dm[k + 6]) * u2) * kv;
                    put<W>(v + 2 * (k * s.nif + j - 1) * s.nsPad + q0l, A);
                    put<W>(v + (2 * (k * s.nif + j - 1) + 1) * s.nsPad + q0l, A);
                }
            }
        }
    }
}
KERNEL_WIDTHS(exchangeValues, (const Sweep& s, std::int32_t q0, std::int32_t q1), (s, q0, q1))

template <int W>
LAYERFLOW_LANE_INLINE void exchangeFinishT(const Sweep& s, const std::int32_t* list, std::int32_t count)
{
    const std::size_t nsPad = s.nsPad;
    for (std::int32_t c = 0; c < count; ++c) {
        const std::int32_t a = list[c];
        const std::int32_t e0 = s.inc.start[a], e1 = s.inc.start[a + 1];
        const std::int32_t na = loadNodeSums<W>(s, a);
        // Upper layer: acc = A KV + acc.
        for (std::int32_t e = e0; e < e1; ++e) {
            const std::int32_t q = s.inc.inc[e] >> 2, k = s.inc.inc[e] & 3;
            const double* v = s.ring(q) + 2 * k * s.nif * nsPad;
            for (std::int32_t j = 1; j <= s.inc.n[q] - 1; ++j, v += 2 * nsPad)
                for (std::size_t q0 = 0; q0 < nsPad; q0 += W) {
                    double* t = s.sums + (j - 1) * nsPad + q0;
                    put<W>(t, load<W>(v + q0) + load<W>(t));
                }
        }
        // Lower layer: acc = acc - B KV.
        for (std::int32_t e = e0; e < e1; ++e) {
            const std::int32_t q = s.inc.inc[e] >> 2, k = s.inc.inc[e] & 3;
            const double* v = s.ring(q) + 2 * k * s.nif * nsPad + nsPad;
            for (std::int32_t j = 1; j <= s.inc.n[q] - 1; ++j, v += 2 * nsPad)
                for (std::size_t q0 = 0; q0 < nsPad; q0 += W) {
                    double* t = s.sums + j * nsPad + q0;
                    put<W>(t, load<W>(t) - load<W>(v + q0));
                }
        }
        storeNodeSums<W>(s, a, na);
    }
}
KERNEL_WIDTHS(exchangeFinish, (const Sweep& s, const std::int32_t* list, std::int32_t count), (s, list, count))

// Runs the two steps block by block: copy(q0, q1) fills s.table for the
// ranks of the block, values() fills their slots, finish() forms the sums
// of the nodes the block completes.
template <typename Copy, typename Values, typename Finish>
void runSweep(Sweep& s, Copy&& copy, Values&& values, Finish&& finish)
{
    std::int32_t done[3 * kBlock];
    for (std::int32_t q0 = 0; q0 < s.inc.count; q0 += kBlock) {
        const std::int32_t q1 = std::min(s.inc.count, q0 + kBlock);
        copy(q0, q1);
        values(s, q0, q1);
        finish(s, done, finishedNodes(s.inc, s.nodes, s.ne, q0, q1, done));
    }
}

} // namespace

namespace {

// The frame of both forms of the batched SCATTER_ELEMENT_PRODUCTS: rowsOf(j,
// i0, nb, rows) points rows[0..26] at the P, Q and R rows of the block of nb
// positions from list index i0 in layer j.
template <typename RowsOf>
void scatterProducts(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                     const IntArray2& ELEM_LIST_NODES, const std::vector<ScatterTerms>& scalars, ScatterForm form,
                     ScatterExchanges* exchanges, const std::function<void(std::int32_t)>& requireRows, RowsOf&& rowsOf)
{
    const std::int32_t nact = LAYER_NELEM(1);
    if (nact <= 0 || scalars.empty()) return;
    require(ACTIVE_ELEM_NLAYER.size() >= nact, "fewer layer counts than listed positions");
    const std::int32_t* nl = ACTIVE_ELEM_NLAYER.data();
    const std::int32_t lmax = largestLayerCount(nl, nact);
    if (lmax < 1) return;
    const std::int64_t nn = requireNodeFields(scalars, {&ScatterTerms::C}, lmax);
    requireListFits(ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, nact, 1, nn);
    requireRows(lmax);
    for (const auto& sc : scalars) {
        requireTable(*sc.H, nact, lmax, "weight table H smaller than the list");
        requireTable(*sc.G, nact, lmax, "weight table G smaller than the list");
    }
    EntryCopies copies;
    copies.check(scalars, {&ScatterTerms::C});
    const std::size_t ns = scalars.size(), nsPad = paddedCount(ns, laneWidth(ns));
    Workspace& ws = workspace();
    const auto& c =
        laneLayers(ws.in[0], ns, nsPad, lmax, [&](std::size_t s) -> const RealArray2& { return copies(scalars[s].C); });
    const auto& h =
        laneLayers(ws.in[1], ns, nsPad, lmax, [&](std::size_t s) -> const RealArray2& { return *scalars[s].H; });
    const auto& g =
        laneLayers(ws.in[2], ns, nsPad, lmax, [&](std::size_t s) -> const RealArray2& { return *scalars[s].G; });
    const auto& out =
        laneLayers(ws.out, ns, nsPad, lmax, [&](std::size_t s) -> RealArray2& { return *scalars[s].acc; });
    const std::int64_t ne = ELEM_LIST_NODES.extent(1);
    const std::int32_t* nodes = ELEM_LIST_NODES.data();
    const double* rows[27];
    ws.block.resize(12 * kScatterRow); // 9 rows of the operators, 3 of the exchanges
    double* const work = ws.block.data();
    std::int32_t at[kScatterBlock];
    std::int64_t a1[kScatterBlock], a2[kScatterBlock], a3[kScatterBlock];
    const bool gShared = sharedArray(scalars, &ScatterTerms::G),
               hgShared = gShared && sharedArray(scalars, &ScatterTerms::H);
    PairRecord record{exchanges, 0};
    if (exchanges) {
        require(form == ScatterForm::Bounded && hgShared, "the exchanges need the bounded form of one operator");
        exchanges->start.assign(1, 0);
    }
    // Layer by layer: every sum of a layer gets its terms in list order.
    for (std::int32_t j = 1; j <= lmax; ++j) {
        const std::size_t lo = static_cast<std::size_t>(j - 1) * nsPad;
        for (std::int32_t i0 = 0; i0 < nact; i0 += kScatterBlock) {
            const std::int32_t nb = std::min(nact - i0, kScatterBlock);
            std::int32_t nin = 0;
            for (std::int32_t b = 0; b < nb; ++b) {
                const std::int32_t i = i0 + b;
                if (nl[i] < j) continue;
                at[nin] = b;
                a1[nin] = nodes[i] - 1;
                a2[nin] = nodes[i + ne] - 1;
                a3[nin] = nodes[i + 2 * ne] - 1;
                ++nin;
            }
            if (nin == 0) continue;
            rowsOf(j, i0, nb, rows);
            if (exchanges) record.reserve(nin);
            scatterBlock({i0, nb, nin, at, a1, a2, a3, rows, &h[lo], &g[lo], &c[lo], &out[lo], ns, work, gShared,
                          hgShared, form == ScatterForm::Bounded, exchanges ? &record : nullptr});
        }
        if (exchanges) exchanges->start.push_back(static_cast<std::int64_t>(record.count));
    }
}

} // namespace

void SCATTER_ELEMENT_PRODUCTS(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                              const IntArray2& ELEM_LIST_NODES, const std::vector<ScatterTerms>& scalars,
                              const RealArray4& R, const RealArray4& P, const RealArray4& Q, ScatterForm form,
                              ScatterExchanges* exchanges)
{
    const std::int64_t nr = R.extent(1), np = P.extent(1), nq = Q.extent(1);
    scatterProducts(
        LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, scalars, form, exchanges,
        [&](std::int32_t lmax) {
            for (const RealArray4* t : {&R, &P, &Q})
                requireTable(*t, LAYER_NELEM(1), lmax, "matrix table smaller than the list");
        },
        [&](std::int32_t j, std::int32_t i0, std::int32_t, const double* rows[27]) {
            const std::int64_t lj = 9 * std::int64_t(j - 1);
            for (std::int64_t km = 0; km < 9; ++km) {
                rows[km] = P.data() + np * (km + lj) + i0;
                rows[9 + km] = Q.data() + nq * (km + lj) + i0;
                rows[18 + km] = R.data() + nr * (km + lj) + i0;
            }
        });
}

void SCATTER_ELEMENT_PRODUCTS(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                              const IntArray2& ELEM_LIST_NODES, const std::vector<ScatterTerms>& scalars,
                              const ScatterRows& formRows, ScatterForm form, ScatterExchanges* exchanges)
{
    // Rows kScatterRow apart, as the operators' rows: 27 rows a power of two
    // apart would share the cache's sets.
    std::vector<double>& buffer = workspace().formed;
    buffer.resize(27 * static_cast<std::size_t>(kScatterRow));
    double* formed[27];
    for (int r = 0; r < 27; ++r) formed[r] = buffer.data() + r * kScatterRow;
    scatterProducts(
        LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, scalars, form, exchanges, [](std::int32_t) {},
        [&](std::int32_t j, std::int32_t i0, std::int32_t nb, const double* rows[27]) {
            formRows(j, i0, nb, formed);
            for (int r = 0; r < 27; ++r) rows[r] = formed[r];
        });
}

void SCATTER_ELEMENT_PRODUCTS(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                              const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& C,
                              const RealArray2& H, const RealArray2& G, const RealArray4& R, const RealArray4& P,
                              const RealArray4& Q)
{
    SCATTER_ELEMENT_PRODUCTS(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, {ScatterTerms{&acc, &C, &H, &G}}, R, P,
                             Q);
}

// A sweep over the interfaces of a batch: per layer and lane, the two node
// fields named by f and g and the accumulators; the ring has slotSize values
// per rank. The block table must be sized before.
template <typename Terms>
Sweep interfaceSweep(Workspace& ws, const IntArray2& nodes, const Incidence& inc, const std::vector<Terms>& scalars,
                     const EntryCopies& copies, const RealArray2* Terms::*f, const RealArray2* Terms::*g,
                     std::int32_t lmax, std::size_t slotSize)
{
    const std::size_t ns = scalars.size(), nsPad = paddedCount(ns, laneWidth(ns));
    const auto& fl = laneLayers(ws.in[0], ns, nsPad, lmax,
                                [&](std::size_t q) -> const RealArray2& { return copies(scalars[q].*f); });
    const auto& gl = laneLayers(ws.in[1], ns, nsPad, lmax,
                                [&](std::size_t q) -> const RealArray2& { return copies(scalars[q].*g); });
    const auto& out =
        laneLayers(ws.out, ns, nsPad, lmax, [&](std::size_t q) -> RealArray2& { return *scalars[q].acc; });
    Sweep s{nodes.data(),
            nodes.extent(1),
            inc,
            {},
            ns,
            nsPad,
            ws.block.data(),
            fl.data(),
            gl.data(),
            out.data(),
            0.0,
            false,
            sharedArray(scalars, g),
            lmax - 1,
            nullptr};
    s.ring = makeRing(ws, s.inc, slotSize);
    ws.sums.resize(static_cast<std::size_t>(lmax) * nsPad);
    s.sums = ws.sums.data();
    return s;
}

void BUILD_LAYER_ELEMENT_MATRICES(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                                  const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES,
                                  const std::vector<InterfaceTerms>& scalars, const RealArray4& ELEM_MASS3,
                                  bool transfer)
{
    if (LAYER_NELEM.size() < 2 || scalars.empty()) return;
    const std::int32_t nact = LAYER_NELEM(2);
    if (nact <= 0) return;
    require(ACTIVE_ELEM_NLAYER.size() >= nact, "fewer layer counts than listed positions");
    const std::int32_t* nl = ACTIVE_ELEM_NLAYER.data();
    const std::int32_t lmax = largestLayerCount(nl, nact);
    if (lmax < 2) return;
    const std::int64_t nn = requireNodeFields(scalars, {&InterfaceTerms::F, &InterfaceTerms::G}, lmax);
    requireListFits(ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, nact, 2, nn);
    require(ELEM_LIST.size() >= nact, "fewer element numbers than listed positions");
    require(ELEM_MASS3.extent(2) == 3 && ELEM_MASS3.extent(3) == 3 && ELEM_MASS3.extent(4) == 3,
            "mass table is not element x 3 x 3 x 3");
    for (std::int32_t i = 0; i < nact; ++i)
        if (nl[i] >= 2)
            require(ELEM_LIST.data()[i] >= 1 && ELEM_LIST.data()[i] <= ELEM_MASS3.extent(1),
                    "element number outside the mass table");
    EntryCopies copies;
    copies.check(scalars, {&InterfaceTerms::F, &InterfaceTerms::G});
    const std::size_t ns = scalars.size(), nsPad = paddedCount(ns, laneWidth(ns));
    Workspace& ws = workspace();
    const Incidence inc = rankIncidences(ws, nact, nl, ELEM_LIST_NODES.data(), ELEM_LIST_NODES.extent(1), 2);
    const std::size_t nif = static_cast<std::size_t>(lmax - 1);
    if (ns > 1 && ringTooWide(inc, 3 * nif * nsPad, 3 * nif, nact)) {
        std::vector<InterfaceTerms> half[2];
        for (std::size_t q = 0; q < ns; ++q)
            half[q >= ns / 2].push_back({scalars[q].acc, &copies(scalars[q].F), &copies(scalars[q].G)});
        for (const auto& h : half)
            BUILD_LAYER_ELEMENT_MATRICES(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST, ELEM_LIST_NODES, h, ELEM_MASS3,
                                         transfer);
        return;
    }
    ws.block.resize(27 * kRow);
    Sweep s = interfaceSweep(ws, ELEM_LIST_NODES, inc, scalars, copies, &InterfaceTerms::F, &InterfaceTerms::G, lmax,
                             3 * nif * nsPad);
    s.half = transfer ? 1.0 : 0.5;
    s.transfer = transfer;
    const std::int64_t nem = ELEM_MASS3.extent(1);
    const double* mass = ELEM_MASS3.data();
    const std::int32_t* el = ELEM_LIST.data();
    double* const mb = ws.block.data();
    auto copy = [&](std::int32_t q0, std::int32_t q1) {
        const std::int32_t q2 = std::min(s.inc.count, q1 + kBlock);
        const std::int32_t e0 = el[s.inc.pos[q0]];
        bool run = true; // consecutive element numbers
        for (std::int32_t q = q0; q < q1 && run; ++q) run = el[s.inc.pos[q]] == e0 + (q - q0);
        for (std::int64_t r = 0; r < 27; ++r) {
            if (run)
                std::copy_n(mass + (e0 - 1) + nem * r, q1 - q0, mb + r * kRow);
            else
                for (std::int32_t q = q0; q < q1; ++q) mb[r * kRow + (q - q0)] = mass[(el[s.inc.pos[q]] - 1) + nem * r];
            for (std::int32_t q = q1; q < q2; q += 8) __builtin_prefetch(mass + (el[s.inc.pos[q]] - 1) + nem * r);
        }
    };
    runSweep(s, copy, interfaceValues, interfaceFinish);
}

void BUILD_LAYER_ELEMENT_MATRICES(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                                  const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES, RealArray2& acc,
                                  const RealArray2& F, const RealArray2& G, const RealArray4& ELEM_MASS3, bool transfer)
{
    BUILD_LAYER_ELEMENT_MATRICES(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST, ELEM_LIST_NODES,
                                 {InterfaceTerms{&acc, &F, &G}}, ELEM_MASS3, transfer);
}

namespace {

// One scalar: layer by layer, A and B of every position into a work table,
// then all upper terms, then all lower terms. Each sweep then touches one
// layer of the accumulator at a time, which a single scalar gains more
// from than from the per-node sums of a batch.
void exchangeOneScalar(std::int32_t nact, std::int32_t lmax, const std::int32_t* nl, const std::int32_t* nodes,
                       std::int64_t ne, RealArray2& acc, const RealArray2& U, const RealArray2& KV, const RealArray4& D,
                       std::vector<double>& work)
{
    const std::int64_t nv = nact, nd = D.extent(1), nu = U.extent(1), na = acc.extent(1), nkv = KV.extent(1);
    const double *dp = D.data(), *up = U.data(), *kvp = KV.data();
    double* out = acc.data();
    // A(i, k, j) at i + nv (k + 3 j) (0-based i, k, j): the mean of the
    // matrices of layers j and j + 1 on the interface's values, which both
    // layers take.
    work.resize(static_cast<std::size_t>(3 * nv * lmax));
    double* const A = work.data();
    for (std::int32_t j = 0; j < lmax - 1; ++j) {
        const double* uj = up + nu * j;
        for (std::int32_t i = 0; i < nact; ++i) {
            const std::int32_t n = nl[i];
            if (n < 2 || j > n - 2) continue;
            const std::int64_t a1 = nodes[i] - 1, a2 = nodes[i + ne] - 1, a3 = nodes[i + 2 * ne] - 1;
            for (int k = 0; k < 3; ++k) {
                const double d1 = 0.5 * (dp[i + nd * (k + 9 * j)] + dp[i + nd * (k + 9 * (j + 1))]),
                             d2 = 0.5 * (dp[i + nd * (k + 3 + 9 * j)] + dp[i + nd * (k + 3 + 9 * (j + 1))]),
                             d3 = 0.5 * (dp[i + nd * (k + 6 + 9 * j)] + dp[i + nd * (k + 6 + 9 * (j + 1))]);
                A[i + nv * (k + 3 * j)] = d1 * uj[a1] + d2 * uj[a2] + d3 * uj[a3];
            }
        }
    }
    for (std::int32_t j = 0; j < lmax - 1; ++j) {
        double* oj = out + na * j;
        for (std::int32_t i = 0; i < nact; ++i) {
            if (nl[i] < 2 || j > nl[i] - 2) continue;
            for (int k = 0; k < 3; ++k) {
                double& t = oj[nodes[i + k * ne] - 1];
                t = A[i + nv * (k + 3 * j)] * kvp[i + nkv * j] + t;
            }
        }
    }
    for (std::int32_t j = 0; j < lmax - 1; ++j) {
        double* ol = out + na * (j + 1);
        for (std::int32_t i = 0; i < nact; ++i) {
            if (nl[i] < 2 || j > nl[i] - 2) continue;
            for (int k = 0; k < 3; ++k) {
                double& t = ol[nodes[i + k * ne] - 1];
                t = t - A[i + nv * (k + 3 * j)] * kvp[i + nkv * j];
            }
        }
    }
}

} // namespace

void SUM_LAYER_NODE_WEIGHTS(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                            const IntArray2& ELEM_LIST_NODES, const std::vector<ExchangeTerms>& scalars,
                            const RealArray4& D)
{
    if (LAYER_NELEM.size() < 2 || scalars.empty()) return;
    const std::int32_t nact = LAYER_NELEM(2);
    if (nact <= 0) return;
    require(ACTIVE_ELEM_NLAYER.size() >= nact, "fewer layer counts than listed positions");
    const std::int32_t* nl = ACTIVE_ELEM_NLAYER.data();
    const std::int32_t lmax = largestLayerCount(nl, nact);
    if (lmax < 2) return;
    const std::int64_t nn = requireNodeFields(scalars, {&ExchangeTerms::U}, lmax);
    requireListFits(ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, nact, 2, nn);
    requireTable(D, nact, lmax, "matrix table smaller than the list");
    for (const auto& sc : scalars) requireTable(*sc.KV, nact, lmax - 1, "interface coefficient smaller than the list");
    EntryCopies copies;
    copies.check(scalars, {&ExchangeTerms::U, &ExchangeTerms::KV});
    if (scalars.size() == 1) {
        exchangeOneScalar(nact, lmax, nl, ELEM_LIST_NODES.data(), ELEM_LIST_NODES.extent(1), *scalars[0].acc,
                          copies(scalars[0].U), copies(scalars[0].KV), D, workspace().block);
        return;
    }
    const std::size_t ns = scalars.size(), nsPad = paddedCount(ns, laneWidth(ns));
    Workspace& ws = workspace();
    const Incidence inc = rankIncidences(ws, nact, nl, ELEM_LIST_NODES.data(), ELEM_LIST_NODES.extent(1), 2);
    const std::size_t nif = static_cast<std::size_t>(lmax - 1);
    if (ringTooWide(inc, 6 * nif * nsPad, 6 * nif, nact)) {
        std::vector<ExchangeTerms> half[2];
        for (std::size_t q = 0; q < ns; ++q)
            half[q >= ns / 2].push_back({scalars[q].acc, &copies(scalars[q].U), &copies(scalars[q].KV)});
        for (const auto& h : half) SUM_LAYER_NODE_WEIGHTS(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, h, D);
        return;
    }
    ws.block.resize(static_cast<std::size_t>(9 * lmax * kRow));
    Sweep s = interfaceSweep(ws, ELEM_LIST_NODES, inc, scalars, copies, &ExchangeTerms::U, &ExchangeTerms::KV, lmax,
                             6 * nif * nsPad);
    const std::int64_t nd = D.extent(1);
    const double* dp = D.data();
    double* const db = ws.block.data();
    auto copy = [&](std::int32_t q0, std::int32_t q1) {
        std::int32_t lb = 0;
        for (std::int32_t q = q0; q < q1; ++q) lb = std::max(lb, s.inc.n[q]);
        // The next block's rows are requested meanwhile: short runs of many
        // rows are more than the hardware foresees.
        const std::int32_t q2 = std::min(s.inc.count, q1 + kBlock);
        const bool run = s.inc.pos[q1 - 1] - s.inc.pos[q0] == q1 - 1 - q0; // consecutive positions
        for (std::int64_t r = 0; r < 9 * lb; ++r) {
            if (run)
                std::copy_n(dp + s.inc.pos[q0] + nd * r, q1 - q0, db + r * kRow);
            else
                for (std::int32_t q = q0; q < q1; ++q) db[r * kRow + (q - q0)] = dp[s.inc.pos[q] + nd * r];
            for (std::int32_t q = q1; q < q2; q += 8) __builtin_prefetch(dp + s.inc.pos[q] + nd * r);
        }
    };
    runSweep(s, copy, exchangeValues, exchangeFinish);
}

void SUM_LAYER_NODE_WEIGHTS(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                            const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& U,
                            const RealArray2& KV, const RealArray4& D)
{
    SUM_LAYER_NODE_WEIGHTS(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, {ExchangeTerms{&acc, &U, &KV}}, D);
}

namespace {

bool switchedOn(double w)
{
    return !(w == 0.0); // a NaN counts as not 0
}

// The frame shared by SCATTER_ELEMENT_PRODUCTS_B and _C: for the layers of
// position i switched on by W, terms(i, e, j, k, t1, t2) gives corner k's two
// terms, which go to acc1 and acc2; L1 and L2 keep those of the last layer.
template <typename Terms>
void scatterSwitchedLayers(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray1& ELEM_LIST,
                           const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2, const RealArray2& W,
                           RealArray2& L1, RealArray2& L2, Terms&& terms)
{
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = ELEM_LIST(i), nl = ACTIVE_ELEM_NLAYER(i);
        double t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0};
        for (std::int32_t j = 1; j <= nl; ++j) {
            if (!switchedOn(W(e, j))) continue;
            for (int k = 1; k <= 3; ++k) {
                terms(i, e, j, k, t1[k - 1], t2[k - 1]);
                const std::int32_t a = ELEM_LIST_NODES(i, k);
                acc1(a, j) += t1[k - 1];
                acc2(a, j) += t2[k - 1];
            }
        }
        // No layer (nl <= 0): the last-layer tables get 0.
        const bool last = nl >= 1 && switchedOn(W(e, nl));
        for (int k = 1; k <= 3; ++k) {
            L1(i, k) = last ? t1[k - 1] : 0.0;
            L2(i, k) = last ? t2[k - 1] : 0.0;
        }
    }
}

} // namespace

void SCATTER_ELEMENT_PRODUCTS_B(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray1& ELEM_LIST,
                                const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2,
                                const RealArray1& S1, const RealArray1& S2, const RealArray2& W, const RealArray2& X1,
                                const RealArray2& X2, RealArray2& L1, RealArray2& L2)
{
    scatterSwitchedLayers(nact, ACTIVE_ELEM_NLAYER, ELEM_LIST, ELEM_LIST_NODES, acc1, acc2, W, L1, L2,
                          [&](std::int32_t i, std::int32_t e, std::int32_t j, int k, double& t1, double& t2) {
                              const double w = S1(e) * W(e, j);
                              const std::int32_t a = ELEM_LIST_NODES(i, k);
                              t1 = X1(a, j) * S2(e) * w;
                              t2 = X2(a, j) * S2(e) * w;
                          });
}

void SCATTER_ELEMENT_PRODUCTS_C(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray1& ELEM_LIST,
                                const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2,
                                const RealArray2& X1, const RealArray2& X2, const RealArray1& S, const RealArray2& W,
                                const RealArray4& M, RealArray2& L1, RealArray2& L2)
{
    scatterSwitchedLayers(nact, ACTIVE_ELEM_NLAYER, ELEM_LIST, ELEM_LIST_NODES, acc1, acc2, W, L1, L2,
                          [&](std::int32_t i, std::int32_t e, std::int32_t j, int k, double& t1, double& t2) {
                              double s1 = 0.0, s2 = 0.0;
                              for (int m = 1; m <= 3; ++m) {
                                  const std::int32_t am = ELEM_LIST_NODES(i, m);
                                  s1 += M(i, k, m, j) * X1(am, j) * S(e);
                                  s2 += M(i, k, m, j) * X2(am, j) * S(e);
                              }
                              t1 = s1;
                              t2 = s2;
                          });
}

} // namespace layerflow
