#include "layerflow/mesh/Kernels.h"

#include <algorithm>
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
    std::vector<double> block;
    std::vector<std::int32_t> lastPos;
    std::vector<double> slots;
    std::vector<std::int32_t> waiting; // list position and ready position per slot
};

Workspace& workspace()
{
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
        std::int32_t amax = 0;
        for (int k = 0; k < 3; ++k)
            for (std::int32_t i = 0; i < nact; ++i)
                if (nl[i] >= 2) amax = std::max(amax, nodes[i + k * ne]);
        if (ws.lastPos.size() < static_cast<std::size_t>(amax) + 1) ws.lastPos.resize(static_cast<std::size_t>(amax) + 1);
        std::int32_t* last = ws.lastPos.data();
        for (std::int32_t i = 0; i < nact; ++i)
            if (nl[i] >= 2)
                for (int k = 0; k < 3; ++k) last[nodes[i + k * ne]] = i;
        if (ws.waiting.size() < 2 * kInitialSlots) ws.waiting.resize(2 * kInitialSlots);
        capacity_ = ws.waiting.size() / 2;
        if (ws.slots.size() < capacity_ * slotSize_) ws.slots.resize(capacity_ * slotSize_);
    }

    // Slot for the terms of 0-based position i, queued behind the others.
    double* push(std::int32_t i)
    {
        if (count_ == capacity_) grow();
        const std::size_t at = (head_ + count_) & (capacity_ - 1);
        const std::int32_t* last = ws_.lastPos.data();
        ws_.waiting[2 * at] = i;
        ws_.waiting[2 * at + 1] =
            std::max(last[nodes_[i]], std::max(last[nodes_[i + ne_]], last[nodes_[i + 2 * ne_]]));
        ++count_;
        return ws_.slots.data() + at * slotSize_;
    }

    // Hands over, in order, the waiting positions whose nodes the sweep up
    // to position i has finished.
    template <typename Apply>
    void release(std::int32_t i, Apply&& apply)
    {
        while (count_ > 0 && ws_.waiting[2 * head_ + 1] <= i) pop(apply);
    }

    template <typename Apply>
    void flush(Apply&& apply)
    {
        while (count_ > 0) pop(apply);
    }

private:
    static constexpr std::size_t kInitialSlots = 1024;

    template <typename Apply>
    void pop(Apply& apply)
    {
        apply(ws_.waiting[2 * head_], ws_.slots.data() + head_ * slotSize_);
        head_ = (head_ + 1) & (capacity_ - 1);
        --count_;
    }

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
    const std::size_t ns = scalars.size();
    // Per block: A(k, m) at (k + 3 m) * kRow, then the listed positions
    // of the layer and their three 0-based nodes.
    Workspace& ws = workspace();
    ws.block.resize(9 * kRow);
    double* const A = ws.block.data();
    std::int32_t at[kBlock];
    std::int64_t a1[kBlock], a2[kBlock], a3[kBlock];
    for (std::int32_t j = 1; j <= lmax; ++j) {
        const double* const rj = R.data() + nr * 9 * std::int64_t(j - 1);
        const double* const pj = P.data() + np * 9 * std::int64_t(j - 1);
        const double* const qj = Q.data() + nq * 9 * std::int64_t(j - 1);
        for (std::int32_t i0 = 0; i0 < nact; i0 += kBlock) {
            const std::int32_t nb = std::min(nact - i0, kBlock);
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
            const double* hPrev = nullptr;
            const double* gPrev = nullptr;
            for (std::size_t s = 0; s < ns; ++s) {
                const RealArray2& H = *scalars[s].H;
                const RealArray2& G = *scalars[s].G;
                const double* hj = layerOf(H, j) + i0;
                const double* gj = layerOf(G, j) + i0;
                if (hj != hPrev || gj != gPrev) { // the operator is shared by scalars with the same H and G
                    for (int km = 0; km < 9; ++km) {
                        const double* pr = rj + nr * km + i0;
                        const double* pp = pj + np * km + i0;
                        const double* pq = qj + nq * km + i0;
                        double* a = A + km * kRow;
                        for (std::int32_t b = 0; b < nb; ++b) a[b] = (pp[b] * hj[b] + pq[b] * gj[b]) + pr[b];
                    }
                    hPrev = hj;
                    gPrev = gj;
                }
                const double* c = layerOf(copies(scalars[s].C), j);
                double* out = layerOf(*scalars[s].acc, j);
                for (std::int32_t n = 0; n < nin; ++n) {
                    const std::int32_t b = at[n];
                    const double c1 = c[a1[n]], c2 = c[a2[n]], c3 = c[a3[n]];
                    const std::int64_t ak[3] = {a1[n], a2[n], a3[n]};
                    for (int k = 0; k < 3; ++k) {
                        // A(k, m) sits at km = k + 3 m.
                        double& t = out[ak[k]];
                        t = A[k * kRow + b] * c1 + (A[(k + 3) * kRow + b] * c2 + (A[(k + 6) * kRow + b] * c3 + t));
                    }
                }
            }
        }
    }
}

void scatterElementProducts(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                            const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& C,
                            const RealArray2& H, const RealArray2& G, const RealArray4& R, const RealArray4& P,
                            const RealArray4& Q)
{
    scatterElementProducts(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, {ScatterTerms{&acc, &C, &H, &G}}, R, P,
                           Q);
}

void buildLayerElementMatrices(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                               const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES,
                               const std::vector<InterfaceTerms>& scalars, const RealArray4& ELEM_MASS3,
                               bool transfer)
{
    if (LAYER_NELEM.size() < 2 || scalars.empty()) return;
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
    const double half = transfer ? 1.0 : 0.5;
    const std::size_t ns = scalars.size();
    struct Scalar {
        double* acc;
        std::int64_t na;
        const double* f;
        std::int64_t nf;
        const double* g;
        std::int64_t ng;
    };
    std::vector<Scalar> sc(ns);
    for (std::size_t s = 0; s < ns; ++s) {
        const RealArray2& F = copies(scalars[s].F);
        const RealArray2& G = copies(scalars[s].G);
        sc[s] = {scalars[s].acc->data(), scalars[s].acc->extent(1), F.data(), F.extent(1), G.data(), G.extent(1)};
    }
    // Slot of a position: V(k, j) of scalar s at 3 ((lmax - 1) s + j - 1) + k - 1.
    const std::int64_t nif = lmax - 1;
    Workspace& ws = workspace();
    LowerTermQueue queue(ws, nact, nl, nodes, ne, static_cast<std::size_t>(3 * nif * std::int64_t(ns)));
    auto lower = [&](std::int32_t i, const double* v) {
        const std::int32_t n = nl[i];
        const std::int64_t a[3] = {nodes[i] - 1, nodes[i + ne] - 1, nodes[i + 2 * ne] - 1};
        for (std::size_t s = 0; s < ns; ++s) {
            const double* vs = v + 3 * nif * std::int64_t(s);
            for (std::int32_t j = 2; j <= n; ++j, vs += 3) {
                double* out = sc[s].acc + sc[s].na * (j - 1);
                for (int k = 0; k < 3; ++k) out[a[k]] += vs[k];
            }
        }
    };
    ws.block.resize(27 * kRow);
    double* const mb = ws.block.data(); // mass(e, k, l, m) of block position b at (k + 3 l + 9 m) kRow + b
    for (std::int32_t i0 = 0; i0 < nact; i0 += kBlock) {
        const std::int32_t nb = std::min(nact - i0, kBlock);
        for (int q = 0; q < 27; ++q)
            for (std::int32_t b = 0; b < nb; ++b)
                if (nl[i0 + b] >= 2) mb[q * kRow + b] = mass[(el[i0 + b] - 1) + nem * q];
        for (std::int32_t b = 0; b < nb; ++b) {
            const std::int32_t i = i0 + b;
            const std::int32_t n = nl[i];
            if (n < 2) continue;
            double mk[27];
            for (int q = 0; q < 27; ++q) mk[q] = mb[q * kRow + b];
            const std::int64_t a0 = nodes[i] - 1, a1 = nodes[i + ne] - 1, a2 = nodes[i + 2 * ne] - 1;
            double* const v = queue.push(i);
            for (std::size_t s = 0; s < ns; ++s) {
                double* vs = v + 3 * nif * std::int64_t(s);
                const Scalar& x = sc[s];
                for (std::int32_t j = 1; j <= n - 1; ++j, vs += 3) {
                    const double* fj = x.f + x.nf * (j - 1);
                    const double* gj = x.g + x.ng * (j - 1);
                    const double f0 = fj[a0], f1 = fj[a1], f2 = fj[a2];
                    const double g0 = gj[a0], g1 = gj[a1], g2 = gj[a2];
                    for (int k = 0; k < 3; ++k) {
                        double K[3];
                        for (int l = 0; l < 3; ++l) {
                            double t = 0.0;
                            t += mk[k + 3 * l] * f0;
                            t += mk[k + 3 * l + 9] * f1;
                            t += mk[k + 3 * l + 18] * f2;
                            K[l] = t;
                        }
                        vs[k] = half * (K[0] * g0 + K[1] * g1 + K[2] * g2);
                    }
                }
            }
            // Upper-layer terms at once.
            const std::int64_t a[3] = {a0, a1, a2};
            for (std::size_t s = 0; s < ns; ++s) {
                const double* vs = v + 3 * nif * std::int64_t(s);
                for (std::int32_t j = 1; j <= n - 1; ++j, vs += 3) {
                    double* out = sc[s].acc + sc[s].na * (j - 1);
                    for (int k = 0; k < 3; ++k) {
                        double& t = out[a[k]];
                        if (transfer) t -= vs[k];
                        else t += vs[k];
                    }
                }
            }
            queue.release(i, lower);
        }
    }
    queue.flush(lower);
}

void buildLayerElementMatrices(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                               const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES, RealArray2& acc,
                               const RealArray2& F, const RealArray2& G, const RealArray4& ELEM_MASS3, bool transfer)
{
    buildLayerElementMatrices(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST, ELEM_LIST_NODES,
                              {InterfaceTerms{&acc, &F, &G}}, ELEM_MASS3, transfer);
}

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
    const std::size_t ns = scalars.size();
    struct Scalar {
        double* acc;
        std::int64_t na;
        const double* u;
        std::int64_t nu;
        const double* kv;
        std::int64_t nkv;
    };
    std::vector<Scalar> sc(ns);
    for (std::size_t s = 0; s < ns; ++s) {
        const RealArray2& U = copies(scalars[s].U);
        const RealArray2& KV = copies(scalars[s].KV);
        sc[s] = {scalars[s].acc->data(), scalars[s].acc->extent(1), U.data(), U.extent(1), KV.data(), KV.extent(1)};
    }
    // Slot of a position: for scalar s and interface j, A(k, j) KV(i, j) at
    // 6 ((lmax - 1) s + j - 1) + k - 1 and B(k, j + 1) KV(i, j) 3 further.
    const std::int64_t nif = lmax - 1;
    Workspace& ws = workspace();
    LowerTermQueue queue(ws, nact, nl, nodes, ne, static_cast<std::size_t>(6 * nif * std::int64_t(ns)));
    auto lower = [&](std::int32_t i, const double* v) {
        const std::int32_t n = nl[i];
        const std::int64_t a[3] = {nodes[i] - 1, nodes[i + ne] - 1, nodes[i + 2 * ne] - 1};
        for (std::size_t s = 0; s < ns; ++s) {
            const double* vs = v + 6 * nif * std::int64_t(s);
            for (std::int32_t j = 1; j <= n - 1; ++j, vs += 6) {
                double* out = sc[s].acc + sc[s].na * j;
                for (int k = 0; k < 3; ++k) {
                    double& t = out[a[k]];
                    t = t - vs[3 + k];
                }
            }
        }
    };
    // D(i, k, m, j) of block position b at (k + 3 m + 9 (j - 1)) kRow + b.
    ws.block.resize(static_cast<std::size_t>(9 * lmax * kRow));
    double* const db = ws.block.data();
    for (std::int32_t i0 = 0; i0 < nact; i0 += kBlock) {
        const std::int32_t nb = std::min(nact - i0, kBlock);
        const std::int32_t lb = largestLayerCount(nl + i0, nb);
        for (std::int32_t q = 0; q < 9 * lb; ++q) std::copy_n(dp + nd * q + i0, nb, db + q * kRow);
        for (std::int32_t b = 0; b < nb; ++b) {
            const std::int32_t i = i0 + b;
            const std::int32_t n = nl[i];
            if (n < 2) continue;
            const std::int64_t a0 = nodes[i] - 1, a1 = nodes[i + ne] - 1, a2 = nodes[i + 2 * ne] - 1;
            double* const v = queue.push(i);
            for (std::size_t s = 0; s < ns; ++s) {
                double* vs = v + 6 * nif * std::int64_t(s);
                const Scalar& x = sc[s];
                for (std::int32_t j = 1; j <= n - 1; ++j, vs += 6) {
                    const double* uj = x.u + x.nu * (j - 1);
                    const double u0 = uj[a0], u1 = uj[a1], u2 = uj[a2];
                    const double kv = x.kv[i + x.nkv * (j - 1)];
                    const double* dj = db + 9 * (j - 1) * kRow + b; // layer j
                    const double* dl = db + 9 * j * kRow + b;       // layer j + 1
                    for (int k = 0; k < 3; ++k) {
                        const double A = dj[k * kRow] * u0 + dj[(k + 3) * kRow] * u1 + dj[(k + 6) * kRow] * u2;
                        const double B = dl[k * kRow] * u0 + dl[(k + 3) * kRow] * u1 + dl[(k + 6) * kRow] * u2;
                        vs[k] = A * kv;
                        vs[3 + k] = B * kv;
                    }
                }
            }
            const std::int64_t a[3] = {a0, a1, a2};
            for (std::size_t s = 0; s < ns; ++s) {
                const double* vs = v + 6 * nif * std::int64_t(s);
                for (std::int32_t j = 1; j <= n - 1; ++j, vs += 6) {
                    double* out = sc[s].acc + sc[s].na * (j - 1);
                    for (int k = 0; k < 3; ++k) {
                        double& t = out[a[k]];
                        t = vs[k] + t;
                    }
                }
            }
            queue.release(i, lower);
        }
    }
    queue.flush(lower);
}

void sumLayerNodeWeights(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                         const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& U, const RealArray2& KV,
                         const RealArray4& D)
{
    sumLayerNodeWeights(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST_NODES, {ExchangeTerms{&acc, &U, &KV}}, D);
}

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
    return !(w == 0.0); // a NaN counts as not 0
}

} // namespace

void scatterElementProductsB(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray1& ELEM_LIST,
                             const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2,
                             const RealArray1& S1, const RealArray1& S2, const RealArray2& W, const RealArray2& X1,
                             const RealArray2& X2, RealArray2& L1, RealArray2& L2)
{
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = ELEM_LIST(i), nl = ACTIVE_ELEM_NLAYER(i);
        double t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0};
        for (std::int32_t j = 1; j <= nl; ++j) {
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
                t1[k - 1] = s1;
                t2[k - 1] = s2;
                const std::int32_t a = ELEM_LIST_NODES(i, k);
                acc1(a, j) += s1;
                acc2(a, j) += s2;
            }
        }
        const bool last = nl >= 1 && switchedOn(W(e, nl));
        for (int k = 1; k <= 3; ++k) {
            L1(i, k) = last ? t1[k - 1] : 0.0;
            L2(i, k) = last ? t2[k - 1] : 0.0;
        }
    }
}

} // namespace layerflow
