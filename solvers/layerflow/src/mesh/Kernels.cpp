/*
 * Adds the contributions of three-node elements to node-and-layer tables, walking a list of active
 * elements. The three batch kernels turn their scalars into tables of column pointers padded to
 * four lanes, copy blocks of element coefficients into per-thread rows and hand both to vector
 * routines. The two interface kernels also split a result between layer j and layer j + 1, with a
 * queue that delays the lower part. Accumulators are added to and not cleared here, so the caller
 * sets their starting values. The overloads for one scalar forward to the batch form, and the last
 * three sweeps are plain loops.
 */
#include "layerflow/mesh/Kernels.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace layerflow {

// Every sum at a node and layer receives its terms in ascending list
// position, exactly as a position-by-position sweep would add them, while
// the element-major tables are read as contiguous runs.

namespace {

// Scatter tables are read layer by layer in blocks of list positions;
// the interface kernels copy a block's element tables before its sweep.
constexpr std::int32_t kBlock = 512;
// Row stride of the block copies: an odd number of cache lines, so that
// the rows of one position do not all fall into the same cache set.
constexpr std::int64_t kRow = kBlock + 8;
// Positions whose queued terms are added together, one scalar after the
// other, while their slots stay in cache.
constexpr std::int32_t kRun = 32;

// Starts from 0, so an empty range or one without positive counts gives 0; the batch kernels
// return early on too small a result.
std::int32_t largestLayerCount(const std::int32_t* nl, std::int32_t nact)
{
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < nact; ++i) n = std::max(n, nl[i]);
    return n;
}

// Column j (1-based) of a (node, layer) field, indexed by 0-based node.
inline const double* layerOf(const RealArray2& f, std::int32_t j) { return f.data() + f.extent(1) * (j - 1); }
inline double* layerOf(RealArray2& f, std::int32_t j) { return f.data() + f.extent(1) * (j - 1); }

// Fields of a batch that are also one of its accumulators are copied on
// entry, so that every field is read as it was before the call.
class EntryCopies {
public:
    template <typename Terms, typename Member>
    void check(const std::vector<Terms>& scalars, std::initializer_list<Member> fields)
    {
        // Accumulators are compared by the start of their storage. Empty ones, whose data pointer
        // is null, may appear more than once.
        for (std::size_t s = 0; s < scalars.size(); ++s)
            for (std::size_t t = s + 1; t < scalars.size(); ++t)
                if (scalars[s].acc->data() && scalars[s].acc->data() == scalars[t].acc->data())
                    throw std::invalid_argument("element kernels: two scalars of a batch share an accumulator");
        // A field is checked against the accumulators of the whole batch, not just its own
        // scalar's, because the scalars advance together and one may read what another is adding
        // to.
        for (const auto& sc : scalars)
            for (Member m : fields) {
                const RealArray2* f = sc.*m;
                for (const auto& other : scalars)
                    if (other.acc->data() == f->data() && !copied(f)) {
                        copies_.emplace_back(f, *f);
                    }
            }
    }
    // Looks a field up by the address of its array object. The result may refer into copies_, so
    // this object must live until the sweep ends, and check has to run before column pointers are
    // taken.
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
    // Coefficient rows of the current block; sized by each batch kernel, with old contents left in
    // rows that the block does not use.
    std::vector<double> block;
    // Indexed by 1-based node number. Only nodes touched by the current call hold valid entries;
    // the others may keep values of an earlier call.
    std::vector<std::int32_t> lastPos;
    std::vector<double> slots;
    std::vector<std::int32_t> waiting; // list position and ready position per slot
};

Workspace& workspace()
{
    // One set per thread, so kernels on different threads do not share tables. Within a thread the
    // tables serve one kernel call at a time.
    static thread_local Workspace ws;
    return ws;
}

// Interface sweeps: the upper-layer terms of a position are added as soon
// as they are computed; its lower-layer terms wait in a ring of slots
// until the sweep has passed the last position that touches any of its
// nodes. Every sum thus gets all its upper-layer terms, in position order,
// before its lower-layer terms, again in position order.
class LowerTermQueue {
public:
    LowerTermQueue(Workspace& ws, std::int32_t nact, const std::int32_t* nl, const std::int32_t* nodes,
                   std::int64_t ne, std::size_t slotSize)
        : ws_(ws), nodes_(nodes), ne_(ne), slotSize_(slotSize)
    {
        // Only positions with two or more layers have interface terms, so only their nodes need an
        // entry.
        std::int32_t amax = 0;
        for (int k = 0; k < 3; ++k)
            for (std::int32_t i = 0; i < nact; ++i)
                if (nl[i] >= 2) amax = std::max(amax, nodes[i + k * ne]);
        if (ws.lastPos.size() < static_cast<std::size_t>(amax) + 1) ws.lastPos.resize(static_cast<std::size_t>(amax) + 1);
        std::int32_t* last = ws.lastPos.data();
        // Ascending order makes the last write win: a node used at positions 0, 3 and 7 ends with
        // 7. The entries needed are all overwritten here, which is why the table is not cleared
        // first.
        for (std::int32_t i = 0; i < nact; ++i)
            if (nl[i] >= 2)
                for (int k = 0; k < 3; ++k) last[nodes[i + k * ne]] = i;
        // The capacity starts at 1024 and only doubles, so it stays a power of two, as the index
        // masks below require. A ring enlarged by an earlier call on this thread keeps its size.
        if (ws.waiting.size() < 2 * kInitialSlots) ws.waiting.resize(2 * kInitialSlots);
        capacity_ = ws.waiting.size() / 2;
        // The slot size depends on the layers and scalars of the call, so the storage is checked
        // again even when the capacity is unchanged.
        if (ws.slots.size() < capacity_ * slotSize_) ws.slots.resize(capacity_ * slotSize_);
    }

    // Room for n more positions without moving the waiting ones.
    void reserve(std::size_t n)
    {
        while (count_ + n > capacity_) grow();
    }

    // Queues 0-based position i behind the others; returns its slot.
    double* push(std::int32_t i)
    {
        if (count_ == capacity_) grow();
        const std::size_t at = (head_ + count_) & (capacity_ - 1);
        const std::int32_t* last = ws_.lastPos.data();
        ws_.waiting[2 * at] = i;
        // The position is ready once the sweep has passed the latest use of its three nodes: last
        // uses at 12, 40 and 25 give 40.
        ws_.waiting[2 * at + 1] =
            std::max(last[nodes_[i]], std::max(last[nodes_[i + ne_]], last[nodes_[i + 2 * ne_]]));
        ++count_;
        return ws_.slots.data() + at * slotSize_;
    }

    // Hands over, in order, the waiting positions whose nodes the sweep up
    // to position i has finished, as apply(count, positions, slots).
    template <typename Apply>
    void release(std::int32_t i, Apply&& apply)
    {
        // Counting stops at the first position that is not ready, even if later ones are, because
        // the lower-layer terms must leave in position order. With ready positions 40 and 12
        // waiting and i = 20, nothing is released.
        std::size_t n = 0;
        while (n < count_ && ws_.waiting[2 * ((head_ + n) & (capacity_ - 1)) + 1] <= i) ++n;
        handOver(n, apply);
    }

    template <typename Apply>
    void flush(Apply&& apply)
    {
        // Call this after the last upper-layer term has been added: ready positions are no longer
        // tested.
        handOver(count_, apply);
    }

private:
    static constexpr std::size_t kInitialSlots = 1024;

    template <typename Apply>
    void handOver(std::size_t n, Apply& apply)
    {
        std::int32_t pos[kRun];
        double* slot[kRun];
        // Passes on at most kRun positions at a time, so n = 70 goes out as 32, 32 and 6. The head
        // moves only after apply has returned, so apply reads slots that are still in the queue
        // and must not push.
        while (n > 0) {
            const std::size_t m = std::min<std::size_t>(n, kRun);
            for (std::size_t c = 0; c < m; ++c) {
                // The mask wraps the index round the ring: head 1020 plus 6 at capacity 1024 gives
                // slot 2.
                const std::size_t at = (head_ + c) & (capacity_ - 1);
                pos[c] = ws_.waiting[2 * at];
                slot[c] = ws_.slots.data() + at * slotSize_;
            }
            apply(m, pos, slot);
            head_ = (head_ + m) & (capacity_ - 1);
            count_ -= m;
            n -= m;
        }
    }

    // Unrolls the ring into storage of twice the size, oldest position first, and restarts the
    // head at 0. Slot pointers handed out before are invalid afterwards. The swap leaves the
    // larger tables in the workspace for later calls.
    void grow()
    {
        const std::size_t cap = 2 * capacity_;
        std::vector<double> slots(cap * slotSize_);
        std::vector<std::int32_t> waiting(2 * cap);
        for (std::size_t n = 0; n < count_; ++n) {
            const std::size_t from = (head_ + n) & (capacity_ - 1);
            std::copy_n(ws_.slots.data() + from * slotSize_, slotSize_, slots.data() + n * slotSize_);
            waiting[2 * n] = ws_.waiting[2 * from];
            waiting[2 * n + 1] = ws_.waiting[2 * from + 1];
        }
        ws_.slots.swap(slots);
        ws_.waiting.swap(waiting);
        capacity_ = cap;
        head_ = 0;
    }

    Workspace& ws_;
    const std::int32_t* nodes_;
    std::int64_t ne_;
    std::size_t slotSize_;
    std::size_t capacity_ = 0, head_ = 0, count_ = 0;
};

} // namespace

namespace {

// The scalars of a batch go through the arithmetic four at a time, one per
// lane; every lane performs exactly the operations of the plain sweep.
constexpr std::size_t kLanes = 4;
// Four doubles in 32 bytes; the compiler's vector extension applies + and * to them lane by lane.
typedef double Lanes __attribute__((vector_size(32)));

// Builds the routine twice and picks one by the processor at run time. The avx2 target alone does
// not bring fused multiply-add, so the choice of clone does not by itself change the rounding.
#define KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
// Forced inlining compiles the small helpers inside each clone, for that clone's instruction set,
// instead of passing vectors through calls.
#define KERNEL_INLINE inline __attribute__((always_inline))

KERNEL_INLINE Lanes splat(double x) { return Lanes{x, x, x, x}; }

// Lane q from p[q][off].
KERNEL_INLINE Lanes gather(const double* const* p, std::int64_t off)
{
    // Reads through all four pointers, so lanes past the batch need valid pointers too; laneLayers
    // supplies them.
    return Lanes{p[0][off], p[1][off], p[2][off], p[3][off]};
}

// memcpy puts no alignment demand on the target, which may be any place in a slot.
KERNEL_INLINE void put(double* to, Lanes v) { std::memcpy(to, &v, sizeof v); }

// Rounds up to whole groups of lanes: 1 gives 4, 4 stays 4 and 5 gives 8.
std::size_t paddedCount(std::size_t ns) { return (ns + kLanes - 1) / kLanes * kLanes; }

// Column j of every scalar's field at [(j - 1) nsPad + lane], 0-based node
// index; lanes past the batch repeat its last scalar.
template <typename Ptr, typename Get>
std::vector<Ptr> laneLayers(std::size_t ns, std::int32_t lmax, Get&& get)
{
    const std::size_t nsPad = paddedCount(ns);
    std::vector<Ptr> t(nsPad * static_cast<std::size_t>(lmax));
    for (std::int32_t j = 1; j <= lmax; ++j)
        for (std::size_t q = 0; q < nsPad; ++q) {
            // Needs ns >= 1, which the callers ensure by returning on an empty batch. With 5
            // scalars, lanes 5 to 7 repeat scalar 4.
            auto& f = get(std::min(q, ns - 1));
            // The first index runs fastest, so a layer is one contiguous run: with 100 nodes,
            // layer 3 starts at offset 200. The fields must have at least lmax layers.
            t[(j - 1) * nsPad + q] = f.data() + f.extent(1) * (j - 1);
        }
    return t;
}

// One block of one layer as seen by scatterBlock. It owns nothing: the pointers lead to the
// caller's local arrays, the workspace and the lane tables, and hold for that one call.
struct ScatterBlock {
    std::int32_t i0, nin;
    const std::int32_t* at;                     // block index of the positions in the layer
    const std::int64_t *a1, *a2, *a3;           // their 0-based nodes
    const double* rows;                         // P, Q, R rows of the layer: (k + 3 m), 9 + .., 18 + .. at kRow
    const double *const *h, *const *g, *const *c; // per lane, this layer
    double* const* out;
    std::size_t ns;
};

// For every position and scalar, forms the 3 x 3 matrix A = P H + Q G + R and adds A times the
// nodal values of C to the three nodes. H and G are read at the list position, C and the
// accumulator at the node.
KERNEL_CLONES void scatterBlock(const ScatterBlock& x)
{
    for (std::int32_t n = 0; n < x.nin; ++n) {
        const std::int32_t b = x.at[n];
        const std::int64_t i = x.i0 + b;
        const double* pb = x.rows + b;
        const std::int64_t ak[3] = {x.a1[n], x.a2[n], x.a3[n]};
        for (std::size_t q0 = 0; q0 < x.ns; q0 += kLanes) {
            const Lanes H = gather(x.h + q0, i), G = gather(x.g + q0, i);
            Lanes A[9]; // A(k, m) at k + 3 m
            for (int km = 0; km < 9; ++km)
                A[km] = (splat(pb[km * kRow]) * H + splat(pb[(9 + km) * kRow]) * G) + splat(pb[(18 + km) * kRow]);
            const Lanes c1 = gather(x.c + q0, ak[0]), c2 = gather(x.c + q0, ak[1]), c3 = gather(x.c + q0, ak[2]);
            // Idle lanes are computed but not stored: with 5 scalars the second group stores one
            // lane.
            const std::size_t live = std::min(kLanes, x.ns - q0);
            double* const* out = x.out + q0;
            for (int k = 0; k < 3; ++k) {
                Lanes t = gather(out, ak[k]);
                // The brackets fix the order of the additions: the old sum takes the third node's
                // term first, then the second's, then the first's. Another grouping could change
                // the last digits of the result.
                t = A[k] * c1 + (A[k + 3] * c2 + (A[k + 6] * c3 + t));
                double r[kLanes];
                put(r, t);
                for (std::size_t q = 0; q < live; ++q) out[q][ak[k]] = r[q];
            }
        }
    }
}

} // namespace

// Goes layer by layer and, within a layer, block by block in list order. Different layers write to
// different columns, so finishing one layer before the next leaves the order of terms in each sum
// unchanged. With no active position, scalar or layer, the accumulators stay as they were.
void scatterElementProducts(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                            const IntArray2& ELEM_LIST_NODES, const std::vector<ScatterTerms>& scalars,
                            const RealArray4& R, const RealArray4& P, const RealArray4& Q)
{
    const std::int32_t nact = LAYER_NELEM(1);
    if (nact <= 0 || scalars.empty()) return;
    EntryCopies copies;
    copies.check(scalars, {&ScatterTerms::C});
    const std::int64_t ne = ELEM_LIST_NODES.extent(1);
    const std::int64_t nr = R.extent(1), np = P.extent(1), nq = Q.extent(1);
    const std::int32_t* nodes = ELEM_LIST_NODES.data();
    const std::int32_t* nl = ACTIVE_ELEM_NLAYER.data();
    const std::int32_t lmax = largestLayerCount(nl, nact);
    if (lmax < 1) return;
    const std::size_t ns = scalars.size(), nsPad = paddedCount(ns);
    const auto h = laneLayers<const double*>(ns, lmax, [&](std::size_t s) -> const RealArray2& { return *scalars[s].H; });
    const auto g = laneLayers<const double*>(ns, lmax, [&](std::size_t s) -> const RealArray2& { return *scalars[s].G; });
    const auto c = laneLayers<const double*>(ns, lmax, [&](std::size_t s) -> const RealArray2& { return copies(scalars[s].C); });
    const auto out = laneLayers<double*>(ns, lmax, [&](std::size_t s) -> RealArray2& { return *scalars[s].acc; });
    Workspace& ws = workspace();
    // Nine rows each for P, Q and R. The pointer is taken after the resize, which may move the
    // storage.
    ws.block.resize(27 * kRow);
    double* const rows = ws.block.data();
    std::int32_t at[kBlock];
    std::int64_t a1[kBlock], a2[kBlock], a3[kBlock];
    for (std::int32_t j = 1; j <= lmax; ++j) {
        // Number of table columns before layer j, in tables whose order is position, k, m, layer.
        // For k = 2, m = 3, j = 2 the column is 1 + 6 + 9 = 16, counted from 0.
        const std::int64_t lj = 9 * std::int64_t(j - 1);
        for (std::int32_t i0 = 0; i0 < nact; i0 += kBlock) {
            const std::int32_t nb = std::min(nact - i0, kBlock);
            std::int32_t nin = 0;
            for (std::int32_t b = 0; b < nb; ++b) {
                const std::int32_t i = i0 + b;
                // Drops positions that do not reach layer j, while at keeps the block index needed
                // to find their rows. Layer counts 3, 1, 2 at j = 2 give at = 0, 2 and nin = 2.
                if (nl[i] < j) continue;
                at[nin] = b;
                a1[nin] = nodes[i] - 1;
                a2[nin] = nodes[i + ne] - 1;
                a3[nin] = nodes[i + 2 * ne] - 1;
                ++nin;
            }
            if (nin == 0) continue;
            for (std::int64_t km = 0; km < 9; ++km) {
                // Whole runs are copied, including positions without this layer; their entries are
                // not read, since scatterBlock goes through at.
                std::copy_n(P.data() + np * (km + lj) + i0, nb, rows + km * kRow);
                std::copy_n(Q.data() + nq * (km + lj) + i0, nb, rows + (9 + km) * kRow);
                std::copy_n(R.data() + nr * (km + lj) + i0, nb, rows + (18 + km) * kRow);
            }
            const std::size_t lo = static_cast<std::size_t>(j - 1) * nsPad;
            // Gets the plain scalar count, not the padded one, because scatterBlock derives from
            // it which lanes to store.
            scatterBlock({i0, nin, at, a1, a2, a3, rows, &h[lo], &g[lo], &c[lo], &out[lo], ns});
        }
    }
}

// A batch of one: the entry copy of C applies here as well, and three of the four lanes are idle.
void scatterElementProducts(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                            const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& C,
                            const RealArray2& H, const RealArray2& G, const RealArray4& R, const RealArray4& P,
                            const RealArray4& Q)
{
    scatterElementProducts(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, {ScatterTerms{&acc, &C, &H, &G}}, R, P,
                           Q);
}

namespace {

// Positions of a block that have two or more layers, with their slots.
struct QueuedBlock {
    // Number of queued positions; it is 0 when the block has none with two layers, and then pos,
    // at and slot hold nothing valid.
    std::int32_t count;
    const std::int32_t* pos; // 0-based list position
    const std::int32_t* at;  // block index
    // Slots inside the queue's storage, valid until the queue next grows or releases them.
    double* const* slot;
};

struct InterfaceInput {
    const std::int32_t* nl;
    const std::int32_t* nodes;
    std::int64_t ne;
    const double* mass; // mass(e, k, l, m) of block index b at (k + 3 l + 9 m) kRow + b
    const double* const* f; // per layer and lane
    const double* const* g;
    std::size_t nsPad;
    // Factor on the finished value: 1 for a transfer between layers, 0.5 when the value is shared
    // by both.
    double half;
};

// Slot of a position: V(k, j) of lane q at ((j - 1) 3 + k - 1) nsPad + q.
KERNEL_CLONES void interfaceValues(const QueuedBlock& blk, const InterfaceInput& x)
{
    // For each interface j, contracts the 27 element coefficients first with F over m, then with G
    // over l, both taken from the upper layer j. The result goes only to the slot; the caller adds
    // it to layers j and j + 1.
    const std::size_t nsPad = x.nsPad;
    for (std::int32_t c = 0; c < blk.count; ++c) {
        const std::int32_t i = blk.pos[c];
        const double* mb = x.mass + blk.at[c];
        double mk[27];
        // Brings the coefficients of one element together, as they lie kRow apart in the block.
        for (int q = 0; q < 27; ++q) mk[q] = mb[q * kRow];
        const std::int64_t a0 = x.nodes[i] - 1, a1 = x.nodes[i + x.ne] - 1, a2 = x.nodes[i + 2 * x.ne] - 1;
        double* v = blk.slot[c];
        for (std::int32_t j = 1; j <= x.nl[i] - 1; ++j) {
            const double* const* f = x.f + (j - 1) * nsPad;
            const double* const* g = x.g + (j - 1) * nsPad;
            // Runs over the padded lanes, for which the slot has room; the callers read only the
            // lanes of real scalars.
            for (std::size_t q0 = 0; q0 < nsPad; q0 += kLanes) {
                const Lanes f0 = gather(f + q0, a0), f1 = gather(f + q0, a1), f2 = gather(f + q0, a2);
                const Lanes g0 = gather(g + q0, a0), g1 = gather(g + q0, a1), g2 = gather(g + q0, a2);
                for (int k = 0; k < 3; ++k) {
                    Lanes K[3];
                    for (int l = 0; l < 3; ++l) {
                        Lanes t = splat(0.0);
                        t += splat(mk[k + 3 * l]) * f0;
                        t += splat(mk[k + 3 * l + 9]) * f1;
                        t += splat(mk[k + 3 * l + 18]) * f2;
                        K[l] = t;
                    }
                    // Rows of a slot are nsPad wide: interface 2 and k = 1 (from 0) with nsPad = 4
                    // start at (3 + 1) 4 = 16.
                    put(v + ((j - 1) * 3 + k) * nsPad + q0, splat(x.half) * (K[0] * g0 + K[1] * g1 + K[2] * g2));
                }
            }
        }
    }
}

struct ExchangeInput {
    const std::int32_t* nl;
    const std::int32_t* nodes;
    std::int64_t ne;
    const double* d; // D(i, k, m, j) of block index b at (k + 3 m + 9 (j - 1)) kRow + b
    const double* const* u; // per layer and lane
    const double* const* kv;
    std::size_t nsPad;
};

// Slot of a position: A(k, j) KV(i, j) of lane q at ((j - 1) 6 + k - 1) nsPad + q,
// B(k, j + 1) KV(i, j) at ((j - 1) 6 + 3 + k - 1) nsPad + q.
KERNEL_CLONES void exchangeValues(const QueuedBlock& blk, const ExchangeInput& x)
{
    // Both products use U and KV of the upper layer j; only the coefficients differ, with A taking
    // D of layer j and B taking D of layer j + 1. A is meant for the sum of layer j, B for that of
    // layer j + 1.
    const std::size_t nsPad = x.nsPad;
    for (std::int32_t c = 0; c < blk.count; ++c) {
        const std::int32_t i = blk.pos[c];
        const double* db = x.d + blk.at[c];
        const std::int64_t a0 = x.nodes[i] - 1, a1 = x.nodes[i + x.ne] - 1, a2 = x.nodes[i + 2 * x.ne] - 1;
        double* v = blk.slot[c];
        for (std::int32_t j = 1; j <= x.nl[i] - 1; ++j) {
            const double* const* u = x.u + (j - 1) * nsPad;
            const double* const* kvj = x.kv + (j - 1) * nsPad;
            const double* dj = db + 9 * (j - 1) * kRow; // layer j
            // Stays inside the copied rows, because j ends at the position's layer count minus 1.
            const double* dl = db + 9 * j * kRow;       // layer j + 1
            for (std::size_t q0 = 0; q0 < nsPad; q0 += kLanes) {
                const Lanes u0 = gather(u + q0, a0), u1 = gather(u + q0, a1), u2 = gather(u + q0, a2);
                // KV is read at the list position, unlike U, which is read at the nodes.
                const Lanes kv = gather(kvj + q0, i);
                for (int k = 0; k < 3; ++k) {
                    const Lanes A = splat(dj[k * kRow]) * u0 + splat(dj[(k + 3) * kRow]) * u1 + splat(dj[(k + 6) * kRow]) * u2;
                    const Lanes B = splat(dl[k * kRow]) * u0 + splat(dl[(k + 3) * kRow]) * u1 + splat(dl[(k + 6) * kRow]) * u2;
                    put(v + ((j - 1) * 6 + k) * nsPad + q0, A * kv);
                    put(v + ((j - 1) * 6 + 3 + k) * nsPad + q0, B * kv);
                }
            }
        }
    }
}

// Queues the block's positions with two or more layers.
QueuedBlock queueBlock(LowerTermQueue& queue, const std::int32_t* nl, std::int32_t i0, std::int32_t nb,
                       std::int32_t* pos, std::int32_t* at, double** slot)
{
    // Counts before pushing, so that the queue grows at most once and before the first slot is
    // handed out. Growth between two pushes would leave the earlier entries of slot pointing to
    // old storage.
    std::int32_t m = 0;
    for (std::int32_t b = 0; b < nb; ++b) m += nl[i0 + b] >= 2;
    queue.reserve(static_cast<std::size_t>(m));
    std::int32_t c = 0;
    for (std::int32_t b = 0; b < nb; ++b) {
        if (nl[i0 + b] < 2) continue;
        pos[c] = i0 + b;
        at[c] = b;
        slot[c] = queue.push(i0 + b);
        ++c;
    }
    return {c, pos, at, slot};
}

} // namespace

// Adds one value per interface and node to both adjoining layers. With transfer, the upper layer
// loses what the lower gains; without it, both gain half. A raw value of 6 gives -6 and +6, or +3
// and +3.
void buildLayerElementMatrices(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                               const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES,
                               const std::vector<InterfaceTerms>& scalars, const RealArray4& ELEM_MASS3,
                               bool transfer)
{
    // The size is tested first because entry 2 is read next; a single-layer model has no interface
    // and leaves here.
    if (LAYER_NELEM.size() < 2 || scalars.empty()) return;
    // Only the first LAYER_NELEM(2) list positions are visited. Those among them with fewer than
    // two layers are skipped, but one with two layers beyond this count would be left out.
    const std::int32_t nact = LAYER_NELEM(2);
    if (nact <= 0) return;
    const std::int32_t* nl = ACTIVE_ELEM_NLAYER.data();
    const std::int32_t lmax = largestLayerCount(nl, nact);
    if (lmax < 2) return;
    EntryCopies copies;
    copies.check(scalars, {&InterfaceTerms::F, &InterfaceTerms::G});
    const std::int64_t ne = ELEM_LIST_NODES.extent(1);
    const std::int64_t nem = ELEM_MASS3.extent(1);
    const double* mass = ELEM_MASS3.data();
    const std::int32_t* nodes = ELEM_LIST_NODES.data();
    const std::int32_t* el = ELEM_LIST.data();
    const std::size_t ns = scalars.size(), nsPad = paddedCount(ns);
    const auto f = laneLayers<const double*>(ns, lmax, [&](std::size_t s) -> const RealArray2& { return copies(scalars[s].F); });
    const auto g = laneLayers<const double*>(ns, lmax, [&](std::size_t s) -> const RealArray2& { return copies(scalars[s].G); });
    const auto out = laneLayers<double*>(ns, lmax, [&](std::size_t s) -> RealArray2& { return *scalars[s].acc; });
    Workspace& ws = workspace();
    // A slot holds three nodes for each of the lmax - 1 possible interfaces: 4 layers and 5
    // scalars need 3 x 3 x 8 = 72 doubles.
    LowerTermQueue queue(ws, nact, nl, nodes, ne, 3 * static_cast<std::size_t>(lmax - 1) * nsPad);
    auto node3 = [&](std::int32_t i, std::int64_t* a) {
        a[0] = nodes[i] - 1;
        a[1] = nodes[i + ne] - 1;
        a[2] = nodes[i + 2 * ne] - 1;
    };
    // Adds released values to the layer below their interface. The scalar loop is outermost, so
    // one scalar's columns are worked on at a time; inside it the positions keep their order.
    auto lower = [&](std::size_t n, const std::int32_t* p, double* const* v) {
        for (std::size_t s = 0; s < ns; ++s)
            for (std::size_t c = 0; c < n; ++c) {
                const std::int32_t i = p[c];
                std::int64_t a[3];
                node3(i, a);
                for (std::int32_t j = 2; j <= nl[i]; ++j) {
                    double* o = out[(j - 1) * nsPad + s];
                    // Layer j takes the value of the interface above it, number j - 1, hence the
                    // offset j - 2. The sign is plus in both modes.
                    const double* vj = v[c] + (j - 2) * 3 * nsPad + s;
                    for (int k = 0; k < 3; ++k) o[a[k]] += vj[k * nsPad];
                }
            }
    };
    ws.block.resize(27 * kRow);
    double* const mb = ws.block.data();
    std::int32_t pos[kBlock], at[kBlock];
    double* slot[kBlock];
    const InterfaceInput in{nl, nodes, ne, mb, f.data(), g.data(), nsPad, transfer ? 1.0 : 0.5};
    for (std::int32_t i0 = 0; i0 < nact; i0 += kBlock) {
        const std::int32_t nb = std::min(nact - i0, kBlock);
        // ELEM_MASS3 is indexed by element number, not list position, so its entries are picked
        // one by one through ELEM_LIST.
        for (int q = 0; q < 27; ++q)
            for (std::int32_t b = 0; b < nb; ++b)
                if (nl[i0 + b] >= 2) mb[q * kRow + b] = mass[(el[i0 + b] - 1) + nem * q];
        // Slots must exist before interfaceValues can write to them, and they stay in place until
        // this block's upper-layer terms are added.
        const QueuedBlock blk = queueBlock(queue, nl, i0, nb, pos, at, slot);
        interfaceValues(blk, in);
        // Upper-layer terms of the block, one scalar after the other.
        for (std::int32_t c0 = 0; c0 < blk.count; c0 += kRun)
            for (std::size_t s = 0; s < ns; ++s)
                for (std::int32_t c = c0; c < std::min(blk.count, c0 + kRun); ++c) {
                const std::int32_t i = pos[c];
                std::int64_t a[3];
                node3(i, a);
                for (std::int32_t j = 1; j <= nl[i] - 1; ++j) {
                    double* o = out[(j - 1) * nsPad + s];
                    const double* vj = slot[c] + (j - 1) * 3 * nsPad + s;
                    for (int k = 0; k < 3; ++k) {
                        // The minus sign makes it a transfer: lower later adds the same amount to
                        // layer j + 1.
                        if (transfer) o[a[k]] -= vj[k * nsPad];
                        else o[a[k]] += vj[k * nsPad];
                    }
                }
            }
        // Comes after the block's upper-layer terms, since a position may leave only when its
        // nodes have received all of theirs. The last queued position is enough as the mark: any
        // later ones in the block have no interface. The test guards pos against index -1.
        if (blk.count > 0) queue.release(pos[blk.count - 1], lower);
    }
    // Empties the queue after the last block; without it, the lower-layer terms still waiting
    // would be lost.
    queue.flush(lower);
}

void buildLayerElementMatrices(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                               const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES, RealArray2& acc,
                               const RealArray2& F, const RealArray2& G, const RealArray4& ELEM_MASS3, bool transfer)
{
    buildLayerElementMatrices(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST, ELEM_LIST_NODES,
                              {InterfaceTerms{&acc, &F, &G}}, ELEM_MASS3, transfer);
}

// For each interface j, adds the A part of exchangeValues to layer j and subtracts the B part from
// layer j + 1. The control flow is that of buildLayerElementMatrices, but upper and lower values
// differ and both are kept in the slot.
void sumLayerNodeWeights(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                         const IntArray2& ELEM_LIST_NODES, const std::vector<ExchangeTerms>& scalars,
                         const RealArray4& D)
{
    if (LAYER_NELEM.size() < 2 || scalars.empty()) return;
    const std::int32_t nact = LAYER_NELEM(2);
    if (nact <= 0) return;
    const std::int32_t* nl = ACTIVE_ELEM_NLAYER.data();
    const std::int32_t lmax = largestLayerCount(nl, nact);
    if (lmax < 2) return;
    EntryCopies copies;
    copies.check(scalars, {&ExchangeTerms::U, &ExchangeTerms::KV});
    const std::int64_t ne = ELEM_LIST_NODES.extent(1);
    const std::int64_t nd = D.extent(1);
    const double* dp = D.data();
    const std::int32_t* nodes = ELEM_LIST_NODES.data();
    const std::size_t ns = scalars.size(), nsPad = paddedCount(ns);
    const auto u = laneLayers<const double*>(ns, lmax, [&](std::size_t s) -> const RealArray2& { return copies(scalars[s].U); });
    const auto kv = laneLayers<const double*>(ns, lmax, [&](std::size_t s) -> const RealArray2& { return copies(scalars[s].KV); });
    const auto out = laneLayers<double*>(ns, lmax, [&](std::size_t s) -> RealArray2& { return *scalars[s].acc; });
    Workspace& ws = workspace();
    // Six values per interface: three nodes for the upper layer, then three for the lower.
    LowerTermQueue queue(ws, nact, nl, nodes, ne, 6 * static_cast<std::size_t>(lmax - 1) * nsPad);
    auto node3 = [&](std::int32_t i, std::int64_t* a) {
        a[0] = nodes[i] - 1;
        a[1] = nodes[i + ne] - 1;
        a[2] = nodes[i + 2 * ne] - 1;
    };
    auto lower = [&](std::size_t n, const std::int32_t* p, double* const* v) {
        for (std::size_t s = 0; s < ns; ++s)
            for (std::size_t c = 0; c < n; ++c) {
                const std::int32_t i = p[c];
                std::int64_t a[3];
                node3(i, a);
                for (std::int32_t j = 1; j <= nl[i] - 1; ++j) {
                    // The pointer table counts layers from 0, so index j is layer j + 1, the lower
                    // side of interface j.
                    double* o = out[j * nsPad + s];
                    // Skips the three upper values of the interface: for j = 1 and nsPad = 4 the
                    // lower ones start at 12.
                    const double* vj = v[c] + ((j - 1) * 6 + 3) * nsPad + s;
                    for (int k = 0; k < 3; ++k) {
                        double& t = o[a[k]];
                        t = t - vj[k * nsPad];
                    }
                }
            }
    };
    // Nine coefficient rows per layer, enough for the deepest position in the list.
    ws.block.resize(static_cast<std::size_t>(9 * lmax * kRow));
    double* const db = ws.block.data();
    std::int32_t pos[kBlock], at[kBlock];
    double* slot[kBlock];
    const ExchangeInput in{nl, nodes, ne, db, u.data(), kv.data(), nsPad};
    for (std::int32_t i0 = 0; i0 < nact; i0 += kBlock) {
        const std::int32_t nb = std::min(nact - i0, kBlock);
        // Copies only as many layers as this block reaches. Rows beyond that may still hold an
        // earlier block's values, but no position here reads them.
        const std::int32_t lb = largestLayerCount(nl + i0, nb);
        // D is ordered by list position, so whole runs can be copied, unlike the element-numbered
        // ELEM_MASS3.
        for (std::int32_t q = 0; q < 9 * lb; ++q) std::copy_n(dp + nd * q + i0, nb, db + q * kRow);
        const QueuedBlock blk = queueBlock(queue, nl, i0, nb, pos, at, slot);
        exchangeValues(blk, in);
        for (std::int32_t c0 = 0; c0 < blk.count; c0 += kRun)
            for (std::size_t s = 0; s < ns; ++s)
                for (std::int32_t c = c0; c < std::min(blk.count, c0 + kRun); ++c) {
                const std::int32_t i = pos[c];
                std::int64_t a[3];
                node3(i, a);
                for (std::int32_t j = 1; j <= nl[i] - 1; ++j) {
                    double* o = out[(j - 1) * nsPad + s];
                    const double* vj = slot[c] + (j - 1) * 6 * nsPad + s;
                    for (int k = 0; k < 3; ++k) {
                        double& t = o[a[k]];
                        t = vj[k * nsPad] + t;
                    }
                }
            }
        // Same order as in buildLayerElementMatrices: upper terms first, then the release up to
        // the last queued position.
        if (blk.count > 0) queue.release(pos[blk.count - 1], lower);
    }
    queue.flush(lower);
}

void sumLayerNodeWeights(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                         const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& U, const RealArray2& KV,
                         const RealArray4& D)
{
    sumLayerNodeWeights(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, {ExchangeTerms{&acc, &U, &KV}}, D);
}

// S1, S2 and E are indexed by list position, the accumulators by node and layer. The position loop
// is outermost, so the terms of a sum arrive in list order.
void scatterLumpedLayers(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray2& ELEM_LIST_NODES,
                         RealArray2& acc1, RealArray2& acc2, const RealArray1& S1, const RealArray1& S2,
                         const RealArray3& E)
{
    for (std::int32_t i = 1; i <= nact; ++i)
        for (std::int32_t j = 1; j <= ACTIVE_ELEM_NLAYER(i); ++j)
            for (int k = 1; k <= 3; ++k) {
                const std::int32_t a = ELEM_LIST_NODES(i, k);
                acc2(a, j) += S2(i) * E(i, k, j);
                acc1(a, j) += E(i, k, j) * S1(i);
            }
}

namespace {

bool switchedOn(double w)
{
    // Negative zero compares equal to 0.0 and so counts as off.
    return !(w == 0.0); // a NaN counts as not 0
}

} // namespace

// S1, S2 and W are read by element number, X1 and X2 by node, while L1 and L2 are written by list
// position. Besides the sums, the last-layer terms are kept in L1 and L2. X1 and X2 are read as
// they stand, without entry copies.
void scatterElementProductsB(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray1& ELEM_LIST,
                             const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2,
                             const RealArray1& S1, const RealArray1& S2, const RealArray2& W, const RealArray2& X1,
                             const RealArray2& X2, RealArray2& L1, RealArray2& L2)
{
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = ELEM_LIST(i), nl = ACTIVE_ELEM_NLAYER(i);
        double t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0};
        for (std::int32_t j = 1; j <= nl; ++j) {
            // A layer switched off adds nothing and leaves t1 and t2 as the layer before it set
            // them.
            if (!switchedOn(W(e, j))) continue;
            const double w = S1(e) * W(e, j);
            for (int k = 1; k <= 3; ++k) {
                const std::int32_t a = ELEM_LIST_NODES(i, k);
                t1[k - 1] = X1(a, j) * S2(e) * w;
                t2[k - 1] = X2(a, j) * S2(e) * w;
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

// Like scatterElementProductsB, but the three nodes are coupled through the 3 x 3 matrix M of the
// position and layer, scaled by S of the element. W only switches a layer on or off here; its
// value does not enter the product.
void scatterElementProductsC(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray1& ELEM_LIST,
                             const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2,
                             const RealArray2& X1, const RealArray2& X2, const RealArray1& S, const RealArray2& W,
                             const RealArray4& M, RealArray2& L1, RealArray2& L2)
{
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = ELEM_LIST(i), nl = ACTIVE_ELEM_NLAYER(i);
        double t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0};
        for (std::int32_t j = 1; j <= nl; ++j) {
            if (!switchedOn(W(e, j))) continue;
            for (int k = 1; k <= 3; ++k) {
                double s1 = 0.0, s2 = 0.0;
                for (int m = 1; m <= 3; ++m) {
                    const std::int32_t am = ELEM_LIST_NODES(i, m);
                    s1 += M(i, k, m, j) * X1(am, j) * S(e);
                    s2 += M(i, k, m, j) * X2(am, j) * S(e);
                }
                // Kept for the last-layer tables and overwritten by the next layer that is on.
                t1[k - 1] = s1;
                t2[k - 1] = s2;
                const std::int32_t a = ELEM_LIST_NODES(i, k);
                acc1(a, j) += s1;
                acc2(a, j) += s2;
            }
        }
        // As in scatterElementProductsB, values left over from a higher layer are replaced by 0
        // when layer nl is off.
        const bool last = nl >= 1 && switchedOn(W(e, nl));
        for (int k = 1; k <= 3; ++k) {
            L1(i, k) = last ? t1[k - 1] : 0.0;
            L2(i, k) = last ? t2[k - 1] : 0.0;
        }
    }
}

} // namespace layerflow
