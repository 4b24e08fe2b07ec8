#include "layerflow/mesh/Topology.h"

#include "layerflow/core/Extents.h"
#include "layerflow/core/Messages.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/mesh/Geometry.h"

#include <solver/Stop.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// A list table in compressed rows.
struct Rows {
    std::vector<std::int64_t> start{0};
    std::vector<I32> items;
    void push(I32 v) { items.push_back(v); }
    void close() { start.push_back(static_cast<std::int64_t>(items.size())); }
    const I32* begin(I32 r) const { return items.data() + start[static_cast<std::size_t>(r - 1)]; }
    const I32* end(I32 r) const { return items.data() + start[static_cast<std::size_t>(r)]; }
    I32 size(I32 r) const { return static_cast<I32>(end(r) - begin(r)); }
};

// Membership marks that need no clearing between rows.
struct Marks {
    std::vector<std::uint32_t> stamp;
    std::uint32_t now = 0;
    explicit Marks(std::size_t n) : stamp(n + 1, 0) {}
    void next() { ++now; }
    bool test(I32 v) const { return stamp[static_cast<std::size_t>(v)] == now; }
    void set(I32 v) { stamp[static_cast<std::size_t>(v)] = now; }
};

[[noreturn]] void tooNarrow(const char* what, I32 row, I32 need, std::int64_t width)
{
    stopWith({" MESH TOPOLOGY: " + std::string(what) + "(" + iw(row, 8) + ") NEEDS " + std::to_string(need) +
              " ENTRIES, THE TABLE HOLDS " + std::to_string(width)});
}

struct Builder {
    const Grid& g;
    const solver::FArray<I32, 1>& code;
    double halfPi;
    ModelArrays* out; // nullptr: widths only
    TopologyWidths w;
    I32 nnode, nelem;
    Rows nodeElems; // triangles at each node, ascending

    // The ring directions and the two-step node stencils are kept only
    // where their tables hold every row: a run allocates them in full only
    // where something reads them.
    bool keepDirections = false, keepRingNodes = false;

    Builder(const Grid& grid, const solver::FArray<I32, 1>& nodeCode, double hp, ModelArrays* m)
        : g(grid), code(nodeCode), halfPi(hp), out(m), nnode(grid.nnode()), nelem(grid.nelem())
    {
        if (!out) return;
        const std::int64_t ringWidth = out->NODE_RING.extent(2);
        keepDirections =
            holdsTable(out->NODE_RING_SIN, nnode, ringWidth) && holdsTable(out->NODE_RING_COS, nnode, ringWidth);
        keepRingNodes = out->ELEM_RING_NODES.extent(1) >= nelem;
    }

    I32 n1(I32 e) const { return g.ELEM_N1(e); }
    I32 n2(I32 e) const { return g.ELEM_N2(e); }
    I32 n3(I32 e) const { return g.ELEM_N3(e); }

    void buildNodeElems()
    {
        std::vector<std::int64_t> count(static_cast<std::size_t>(nnode) + 2, 0);
        for (I32 e = 1; e <= nelem; ++e) {
            const I32 a = n1(e), b = n2(e), c = n3(e);
            ++count[static_cast<std::size_t>(a)];
            if (b != a) ++count[static_cast<std::size_t>(b)];
            if (c != a && c != b) ++count[static_cast<std::size_t>(c)];
        }
        nodeElems.start.assign(static_cast<std::size_t>(nnode) + 1, 0);
        for (I32 i = 1; i <= nnode; ++i) {
            nodeElems.start[static_cast<std::size_t>(i)] =
                nodeElems.start[static_cast<std::size_t>(i - 1)] + count[static_cast<std::size_t>(i)];
        }
        nodeElems.items.assign(static_cast<std::size_t>(nodeElems.start.back()), 0);
        std::vector<std::int64_t> fill(nodeElems.start.begin(), nodeElems.start.end() - 1);
        for (I32 e = 1; e <= nelem; ++e) {
            const I32 a = n1(e), b = n2(e), c = n3(e);
            nodeElems.items[static_cast<std::size_t>(fill[static_cast<std::size_t>(a - 1)]++)] = e;
            if (b != a) nodeElems.items[static_cast<std::size_t>(fill[static_cast<std::size_t>(b - 1)]++)] = e;
            if (c != a && c != b)
                nodeElems.items[static_cast<std::size_t>(fill[static_cast<std::size_t>(c - 1)]++)] = e;
        }
        for (I32 i = 1; i <= nnode; ++i) {
            const I32 n = nodeElems.size(i);
            w.NODE_ADJ_W3 = std::max(w.NODE_ADJ_W3, n);
            if (out) {
                if (n > out->NODE_ELEM_LIST.extent(2))
                    tooNarrow("NODE_ELEM_LIST NODE", i, n, out->NODE_ELEM_LIST.extent(2));
                out->NODE_ELEM_COUNT(i) = n;
                I32 k = 0;
                for (const I32* p = nodeElems.begin(i); p != nodeElems.end(i); ++p) out->NODE_ELEM_LIST(i, ++k) = *p;
            }
        }
    }

    // Ordered neighbour ring of every node.
    void buildRings()
    {
        struct Cand {
            I32 node;
            double angle;
        };
        std::vector<Cand> raw, list, doubled;
        Marks seen(static_cast<std::size_t>(nnode));
        std::vector<std::pair<I32, I32>> wedges;
        const auto& X = g.NODE_X;
        const auto& Y = g.NODE_Y;
        for (I32 i = 1; i <= nnode; ++i) {
            const bool boundary = code(i) != 0;
            raw.clear();
            auto add = [&](I32 j) { raw.push_back({j, SAFE_ATAN2(Y(j) - Y(i), X(j) - X(i), halfPi)}); };
            for (const I32* p = nodeElems.begin(i); p != nodeElems.end(i); ++p) {
                const I32 e = *p, a = n1(e), b = n2(e), c = n3(e);
                if (!boundary) {
                    if (a == i)
                        add(b);
                    else if (b == i)
                        add(c);
                    else if (c == i)
                        add(a);
                } else {
                    if (a == i) {
                        add(b);
                        add(c);
                    }
                    if (b == i) {
                        add(c);
                        add(a);
                    }
                    if (c == i) {
                        add(a);
                        add(b);
                    }
                }
            }
            seen.next();
            list.clear();
            for (const Cand& k : raw) {
                if (seen.test(k.node)) continue;
                seen.set(k.node);
                list.push_back(k);
            }
            std::stable_sort(list.begin(), list.end(), [](const Cand& a, const Cand& b) { return a.angle < b.angle; });
            const I32 c = static_cast<I32>(list.size());
            if (boundary && c >= 3) {
                wedges.clear();
                for (const I32* p = nodeElems.begin(i); p != nodeElems.end(i); ++p) {
                    const I32 e = *p, a = n1(e), b = n2(e), cc = n3(e);
                    if (a == i) wedges.emplace_back(b, cc);
                    if (b == i) wedges.emplace_back(cc, a);
                    if (cc == i) wedges.emplace_back(a, b);
                }
                doubled = list;
                doubled.insert(doubled.end(), list.begin(), list.end());
                for (I32 j = 1; j <= 2 * c - 1; ++j) {
                    const std::pair<I32, I32> step(doubled[static_cast<std::size_t>(j - 1)].node,
                                                   doubled[static_cast<std::size_t>(j)].node);
                    if (std::find(wedges.begin(), wedges.end(), step) == wedges.end()) {
                        list.assign(doubled.begin() + j, doubled.begin() + j + c);
                        break;
                    }
                }
            }
            const I32 entries = c == 0 ? 0 : c + 2;
            w.NODE_ELEM_W = std::max(w.NODE_ELEM_W, entries);
            if (!out) continue;
            if (entries > out->NODE_RING.extent(2)) tooNarrow("NODE_RING NODE", i, entries, out->NODE_RING.extent(2));
            out->NODE_RING_COUNT(i) = entries;
            out->NODE_RING_REACH(i) = 0.0;
            if (c == 0) continue;
            for (I32 k = 0; k < c; ++k) out->NODE_RING(i, k + 2) = list[static_cast<std::size_t>(k)].node;
            if (boundary) {
                out->NODE_RING(i, 1) = out->NODE_RING(i, 2);
                out->NODE_RING(i, c + 2) = out->NODE_RING(i, c + 1);
            } else {
                out->NODE_RING(i, 1) = out->NODE_RING(i, c + 1);
                out->NODE_RING(i, c + 2) = out->NODE_RING(i, 2);
            }
            for (I32 k = 1; k <= c + 2; ++k) {
                const I32 j = out->NODE_RING(i, k);
                const double dx = X(i) - X(j), dy = Y(i) - Y(j);
                const double d = std::sqrt(dx * dx + dy * dy);
                out->NODE_RING_DIST(i, k) = d;
                out->NODE_RING_REACH(i) = std::max(out->NODE_RING_REACH(i), d);
                if (!keepDirections) continue;
                const double phi = SAFE_ATAN2(dy, dx, halfPi);
                out->NODE_RING_SIN(i, k) = std::sin(phi);
                out->NODE_RING_COS(i, k) = std::cos(phi);
            }
        }
    }

    // Triangle rings within one to four steps, and the node stencils.
    void buildTriangleRings()
    {
        Rows ring1;
        Marks mark(static_cast<std::size_t>(nelem));
        std::vector<I32> row;
        for (I32 e = 1; e <= nelem; ++e) {
            row.clear();
            mark.next();
            mark.set(e);
            for (I32 v : {n1(e), n2(e), n3(e)}) {
                for (const I32* p = nodeElems.begin(v); p != nodeElems.end(v); ++p) {
                    if (!mark.test(*p)) {
                        mark.set(*p);
                        row.push_back(*p);
                    }
                }
            }
            std::sort(row.begin(), row.end());
            for (I32 f : row) ring1.push(f);
            ring1.close();
        }

        Marks nodeMark(static_cast<std::size_t>(nnode));
        Marks nodeDone(static_cast<std::size_t>(nnode));
        std::vector<I32> ring; // the growing ring of e
        for (I32 e = 1; e <= nelem; ++e) {
            ring.assign(ring1.begin(e), ring1.end(e));
            mark.next();
            mark.set(e);
            for (I32 f : ring) mark.set(f);
            // Expansions that cannot add anything are skipped, which keeps
            // the order: entries expanded in an earlier step, and triangles
            // whose nodes all had their triangles listed already.
            nodeDone.next();
            for (I32 v : {n1(e), n2(e), n3(e)}) nodeDone.set(v);
            std::size_t from = 0;
            std::size_t ring2End = 0;
            for (int step = 2; step <= 4; ++step) {
                const std::size_t to = ring.size();
                for (std::size_t q = from; q < to; ++q) {
                    const I32 f = ring[q];
                    const I32 fa = n1(f), fb = n2(f), fc = n3(f);
                    if (nodeDone.test(fa) && nodeDone.test(fb) && nodeDone.test(fc)) continue;
                    nodeDone.set(fa);
                    nodeDone.set(fb);
                    nodeDone.set(fc);
                    for (const I32* p = ring1.begin(f); p != ring1.end(f); ++p) {
                        if (!mark.test(*p)) {
                            mark.set(*p);
                            ring.push_back(*p);
                        }
                    }
                }
                from = to;
                if (step == 2) ring2End = ring.size();
            }
            const I32 n4 = static_cast<I32>(ring.size());
            w.ELEM_ADJ_W3 = std::max(w.ELEM_ADJ_W3, n4);
            if (out) {
                if (n4 > out->RING4_ELEMS.extent(2))
                    tooNarrow("RING4_ELEMS TRIANGLE", e, n4, out->RING4_ELEMS.extent(2));
                out->RING4_NELEM(e) = n4;
                for (I32 k = 0; k < n4; ++k) out->RING4_ELEMS(e, k + 1) = ring[static_cast<std::size_t>(k)];
            }
            stencil(e, ring.data(), ring1.size(e), nodeMark, true);
            stencil(e, ring.data(), static_cast<I32>(ring2End), nodeMark, false);
        }
    }

    void stencil(I32 e, const I32* tris, I32 ntri, Marks& nodeMark, bool first)
    {
        nodeMark.next();
        I32 n = 0;
        solver::FArray<I32, 2>* table = !out            ? nullptr
                                        : first         ? &out->STENCIL1_NODES
                                        : keepRingNodes ? &out->ELEM_RING_NODES
                                                        : nullptr;
        auto put = [&](I32 v) {
            ++n;
            if (table) {
                if (n > table->extent(2))
                    tooNarrow(first ? "STENCIL1_NODES TRIANGLE" : "ELEM_RING_NODES TRIANGLE", e, n, table->extent(2));
                (*table)(e, n) = v;
            }
        };
        for (I32 v : {n1(e), n2(e), n3(e)}) {
            nodeMark.set(v);
            put(v);
        }
        for (I32 q = 0; q < ntri; ++q) {
            const I32 f = tris[q];
            for (I32 v : {n1(f), n2(f), n3(f)}) {
                if (!nodeMark.test(v)) {
                    nodeMark.set(v);
                    put(v);
                }
            }
        }
        if (first) {
            w.ELEM_ADJ_W1 = std::max(w.ELEM_ADJ_W1, n);
            if (out) out->STENCIL1_NNODE(e) = n;
        } else {
            w.ELEM_ADJ_W2 = std::max(w.ELEM_ADJ_W2, n);
            if (out) out->ELEM_RING_COUNT(e) = n;
        }
    }

    // Closed one- and two-step node neighbourhoods.
    void buildNeighbourhoods()
    {
        Rows nbr1;
        Marks mark(static_cast<std::size_t>(nnode));
        std::vector<I32> row;
        for (I32 i = 1; i <= nnode; ++i) {
            row.clear();
            mark.next();
            mark.set(i);
            row.push_back(i);
            auto add = [&](I32 v) {
                if (!mark.test(v)) {
                    mark.set(v);
                    row.push_back(v);
                }
            };
            for (const I32* p = nodeElems.begin(i); p != nodeElems.end(i); ++p) {
                const I32 e = *p, a = n1(e), b = n2(e), c = n3(e);
                if (a == i) {
                    add(b);
                    add(c);
                }
                if (b == i) {
                    add(a);
                    add(c);
                }
                if (c == i) {
                    add(a);
                    add(b);
                }
            }
            for (I32 v : row) nbr1.push(v);
            nbr1.close();
            const I32 n = static_cast<I32>(row.size());
            w.NODE_ELEM_W = std::max(w.NODE_ELEM_W, n);
            if (out) {
                if (n > out->NODE_NBRS.extent(2)) tooNarrow("NODE_NBRS NODE", i, n, out->NODE_NBRS.extent(2));
                out->NODE_NNBR(i) = n;
                for (I32 k = 0; k < n; ++k) out->NODE_NBRS(i, k + 1) = row[static_cast<std::size_t>(k)];
            }
        }
        for (I32 i = 1; i <= nnode; ++i) {
            row.assign(nbr1.begin(i), nbr1.end(i));
            mark.next();
            for (I32 v : row) mark.set(v);
            // Entry 1 is i itself, whose neighbours are listed already.
            for (const I32* p = nbr1.begin(i) + 1; p < nbr1.end(i); ++p) {
                for (const I32* q = nbr1.begin(*p); q != nbr1.end(*p); ++q) {
                    if (!mark.test(*q)) {
                        mark.set(*q);
                        row.push_back(*q);
                    }
                }
            }
            const I32 n = static_cast<I32>(row.size());
            w.NODE_ADJ_W2 = std::max(w.NODE_ADJ_W2, n);
            if (out) {
                if (n > out->NODE_RING2_LIST.extent(2))
                    tooNarrow("NODE_RING2_LIST NODE", i, n, out->NODE_RING2_LIST.extent(2));
                out->NODE_RING2_COUNT(i) = n;
                for (I32 k = 0; k < n; ++k) out->NODE_RING2_LIST(i, k + 1) = row[static_cast<std::size_t>(k)];
            }
        }
    }

    void run()
    {
        buildNodeElems();
        buildRings();
        buildTriangleRings();
        buildNeighbourhoods();
    }
};

} // namespace

TopologyWidths topologyWidths(const Grid& grid, const solver::FArray<std::int32_t, 1>& NODE_CODE, const Constants& c)
{
    Builder b(grid, NODE_CODE, c.HALF_PI, nullptr);
    b.run();
    return b.w;
}

void MESH_TOPOLOGY(const Grid& grid, ModelArrays& m, const Constants& c)
{
    Builder b(grid, m.NODE_CODE, c.HALF_PI, &m);
    b.run();
}

} // namespace layerflow
