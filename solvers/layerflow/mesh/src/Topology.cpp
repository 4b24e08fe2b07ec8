/*
 * Derives the neighbour tables of a triangle mesh: triangles at each node, ordered node rings,
 * triangle rings up to four steps, node stencils, and one- and two-step node neighbourhoods.
 * Builder serves two entry points: topologyWidths runs it without output to learn the widest rows,
 * and MESH_TOPOLOGY runs it to fill the tables. The node-to-triangle lists come first because the
 * other steps read them. Sweeps run on threads but store rows by number, so the result does not
 * depend on scheduling. TriangleRing4 builds a single four-step ring on demand from the filled
 * tables.
 */
#include "layerflow/mesh/Topology.h"

#include "layerflow/core/Extents.h"
#include "layerflow/core/Messages.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mesh/Threads.h"

#include <solver/Stop.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// A list table in compressed rows.
struct Rows {
    // Row r, counted from 1, spans start[r - 1] to start[r]; the leading 0 spares row 1 a special
    // case.
    std::vector<std::int64_t> start{0};
    std::vector<I32> items;
    const I32* begin(I32 r) const { return items.data() + start[static_cast<std::size_t>(r - 1)]; }
    const I32* end(I32 r) const { return items.data() + start[static_cast<std::size_t>(r)]; }
    I32 size(I32 r) const { return static_cast<I32>(end(r) - begin(r)); }
};

// Rows between rows of this many items are built by one thread at a time.
constexpr I32 kRowBlock = 2048;

// Marks for each thread of a sweep over n items.
struct ThreadMarks {
    std::vector<StampMarks> marks;
    // There are as many mark sets as loopThreads(items) gives, so items must be the length of the
    // sweep that calls mine; a larger team would index past the end.
    ThreadMarks(I32 items, std::size_t n) : marks(static_cast<std::size_t>(loopThreads(items)))
    {
        for (StampMarks& m : marks) m.reset(n);
    }
    StampMarks& mine() { return marks[static_cast<std::size_t>(threadNumber())]; }
};

// The largest of what every thread of a sweep saw.
struct ThreadMax {
    std::vector<I32> best;
    // Slots start at 0, so a sweep that sees nothing reports width 0.
    explicit ThreadMax(I32 items) : best(static_cast<std::size_t>(loopThreads(items)), 0) {}
    void see(I32 v)
    {
        // Each thread updates its own slot, so no lock is needed; largest is for after the sweep.
        I32& b = best[static_cast<std::size_t>(threadNumber())];
        b = std::max(b, v);
    }
    I32 largest() const { return *std::max_element(best.begin(), best.end()); }
};

// Rows 1..n built block by block on the threads: fill(i, row) appends the
// items of row i to row (cleared before).
template <typename Fill>
Rows buildRows(I32 n, Fill fill)
{
    // Rounds up: 5000 rows make (5000 + 2047) / 2048 = 3 blocks, the last holding rows 4097 to
    // 5000.
    const I32 blocks = (n + kRowBlock - 1) / kRowBlock;
    std::vector<std::vector<I32>> items(static_cast<std::size_t>(std::max(blocks, 0)));
    Rows r;
    r.start.assign(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);
    parallelBlocks(n, kRowBlock, [&](I32 b) {
        std::vector<I32> row;
        std::vector<I32>& out = items[static_cast<std::size_t>(b)];
        for (I32 i = b * kRowBlock + 1, last = std::min(n, (b + 1) * kRowBlock); i <= last; ++i) {
            row.clear();
            fill(i, row);
            // Holds the row's size for now; the running sum after the sweep turns sizes into
            // offsets. Blocks write disjoint entries, so no lock is needed.
            r.start[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(row.size());
            out.insert(out.end(), row.begin(), row.end());
        }
    });
    for (std::size_t i = 1; i < r.start.size(); ++i) r.start[i] += r.start[i - 1];
    r.items.resize(static_cast<std::size_t>(r.start.back()));
    parallelBlocks(n, kRowBlock, [&](I32 b) {
        const std::vector<I32>& from = items[static_cast<std::size_t>(b)];
        // start[b * kRowBlock] is where the block's first row, b * kRowBlock + 1, begins, so the
        // blocks join in row order whichever thread built them.
        std::copy(from.begin(), from.end(), r.items.begin() + r.start[static_cast<std::size_t>(b) * kRowBlock]);
    });
    return r;
}

[[noreturn]] void tooNarrow(const char* what, I32 row, I32 need, std::int64_t width)
{
    stopWith({" MESH TOPOLOGY: " + std::string(what) + "(" + iw(row, 8) + ") NEEDS " + std::to_string(need) +
              " ENTRIES, THE TABLE HOLDS " + std::to_string(width)});
}

// The first row of `count` rows (1..count) whose size does not fit `width`
// stops the run naming it.
template <typename Size>
void checkRows(const char* what, I32 count, std::int64_t width, Size size)
{
    // Goes through the rows in ascending order, so the row named is the lowest one that fails.
    for (I32 i = 1; i <= count; ++i)
        if (size(i) > width) tooNarrow(what, i, size(i), width);
}

// The ring of triangle e within four steps, in the order of RING4_ELEMS:
// the sorted one-step ring of e, then, step by step, the one-step rings of
// the entries the step before found, in their order, each triangle once.
// An entry whose corners all had their triangles listed already adds
// nothing and is passed over (which keeps the order). ring2End: the end of
// the first two steps.
template <typename Corners, typename Ring1>
void ringOfFour(I32 e, const Corners& corners, const Ring1& ring1, StampMarks& mark, StampMarks& nodeDone,
                std::vector<I32>& ring, std::size_t& ring2End)
{
    {
        const std::pair<const I32*, const I32*> r = ring1(e);
        // Copied at once, because ring1 may return pointers into a buffer that its next call
        // reuses, as in TriangleRing4::of.
        ring.assign(r.first, r.second);
    }
    mark.next();
    mark.set(e);
    for (I32 f : ring) mark.set(f);
    nodeDone.next();
    // The corners of e count as done because the one-step ring already lists their triangles.
    for (I32 v : corners(e)) nodeDone.set(v);
    std::size_t from = 0;
    ring2End = 0;
    // In a long strip where triangle k has nodes k, k + 1 and k + 2, e = 10 starts with 8, 9, 11,
    // 12. Step 2 adds 6 and 7 from triangle 8, nothing from 9, 13 from 11 and 14 from 12, so
    // ring2End is 8.
    for (int step = 2; step <= 4; ++step) {
        const std::size_t to = ring.size();
        for (std::size_t q = from; q < to; ++q) {
            // Taken by value, since push_back below can move the ring's storage.
            const I32 f = ring[q];
            const std::array<I32, 3> c = corners(f);
            if (nodeDone.test(c[0]) && nodeDone.test(c[1]) && nodeDone.test(c[2])) continue;
            for (I32 v : c) nodeDone.set(v);
            const std::pair<const I32*, const I32*> r = ring1(f);
            for (const I32* p = r.first; p != r.second; ++p) {
                if (!mark.test(*p)) {
                    mark.set(*p);
                    ring.push_back(*p);
                }
            }
        }
        from = to;
        if (step == 2) ring2End = ring.size();
    }
}

// Holds the state shared by the steps of one run. The widths in w only grow, through max, so two
// steps can raise the same one.
struct Builder {
    const Grid& g;
    const solver::FArray<I32, 1>& code;
    double halfPi;
    ModelArrays* out; // nullptr: widths only
    TopologyWidths w;
    I32 nnode, nelem;
    Rows nodeElems; // triangles at each node, ascending

    // The ring directions, the four-step rings and the node stencils are
    // kept only where their tables hold every triangle: a run allocates them
    // in full only where something reads them.
    bool keepDirections = false, keepRing4 = false, keepStencil1 = false, keepRingNodes = false;

    Builder(const Grid& grid, const solver::FArray<I32, 1>& nodeCode, double hp, ModelArrays* m)
        : g(grid), code(nodeCode), halfPi(hp), out(m), nnode(grid.nnode()), nelem(grid.nelem())
    {
        // Without output the keep flags stay false and only w is of use afterwards.
        if (!out) return;
        const std::int64_t ringWidth = out->NODE_RING.extent(2);
        keepDirections =
            holdsTable(out->NODE_RING_SIN, nnode, ringWidth) && holdsTable(out->NODE_RING_COS, nnode, ringWidth);
        // (a row that does not fit them is left out)
        keepRing4 = out->RING4_ELEMS.extent(1) >= nelem;
        keepStencil1 = out->STENCIL1_NODES.extent(1) >= nelem;
        keepRingNodes = out->ELEM_RING_NODES.extent(1) >= nelem;
    }

    I32 n1(I32 e) const { return g.ELEM_N1(e); }
    I32 n2(I32 e) const { return g.ELEM_N2(e); }
    I32 n3(I32 e) const { return g.ELEM_N3(e); }
    std::array<I32, 3> corners(I32 e) const { return {n1(e), n2(e), n3(e)}; }

    // Counts, then offsets, then fill, as in a counting sort by node. Triangles are visited in
    // ascending number, so each row comes out ascending. A triangle that names a node twice is
    // listed there once.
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
        for (I32 i = 1; i <= nnode; ++i) w.NODE_ADJ_W3 = std::max(w.NODE_ADJ_W3, nodeElems.size(i));
        if (!out) return;
        // The copy below has no width test of its own, so the check has to come first.
        checkRows("NODE_ELEM_LIST NODE", nnode, out->NODE_ELEM_LIST.extent(2),
                  [&](I32 i) { return nodeElems.size(i); });
        parallelFor(1, nnode + 1, [&](I32 i) {
            out->NODE_ELEM_COUNT(i) = nodeElems.size(i);
            I32 k = 0;
            for (const I32* p = nodeElems.begin(i); p != nodeElems.end(i); ++p) out->NODE_ELEM_LIST(i, ++k) = *p;
        });
    }

    struct Cand {
        I32 node;
        double angle;
    };
    // Work of one thread of the ring sweep.
    struct RingWork {
        std::vector<Cand> raw, list, doubled;
        std::vector<std::pair<I32, I32>> wedges;
    };

    // The ordered neighbour ring of node i into k.list.
    void ringOf(I32 i, RingWork& k, StampMarks& seen) const
    {
        const bool boundary = code(i) != 0;
        const auto& X = g.NODE_X;
        const auto& Y = g.NODE_Y;
        k.raw.clear();
        auto add = [&](I32 j) { k.raw.push_back({j, SAFE_ATAN2(Y(j) - Y(i), X(j) - X(i), halfPi)}); };
        for (const I32* p = nodeElems.begin(i); p != nodeElems.end(i); ++p) {
            const I32 e = *p, a = n1(e), b = n2(e), c = n3(e);
            // Around an interior node the triangles close a circle, so with one common orientation
            // the node after i in each triangle yields each neighbour once. A boundary fan is open
            // and would lose its last neighbour that way, so both other corners are taken.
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
        k.list.clear();
        for (const Cand& q : k.raw) {
            // Two triangles sharing an edge at i bring the same neighbour twice; the first entry
            // is kept.
            if (seen.test(q.node)) continue;
            seen.set(q.node);
            k.list.push_back(q);
        }
        std::stable_sort(k.list.begin(), k.list.end(), [](const Cand& a, const Cand& b) { return a.angle < b.angle; });
        const I32 c = static_cast<I32>(k.list.size());
        // Interior rings are finished after the sort. A boundary ring of fewer than three
        // neighbours stays in angle order.
        if (!boundary || c < 3) return;
        // A wedge is the step from one neighbour to the next across a triangle, in the triangle's
        // own node order. The search below compares it with steps of rising angle, so it relies on
        // triangles that run anticlockwise.
        k.wedges.clear();
        for (const I32* p = nodeElems.begin(i); p != nodeElems.end(i); ++p) {
            const I32 e = *p, a = n1(e), b = n2(e), cc = n3(e);
            if (a == i) k.wedges.emplace_back(b, cc);
            if (b == i) k.wedges.emplace_back(cc, a);
            if (cc == i) k.wedges.emplace_back(a, b);
        }
        k.doubled = k.list;
        k.doubled.insert(k.doubled.end(), k.list.begin(), k.list.end());
        // Sorting by angle can leave the open side of the fan in the middle. With neighbours A, B,
        // C, D by angle and triangles spanning A-B, C-D and D-A, the first step without a triangle
        // is B to C, so the ring becomes C, D, A, B.
        for (I32 j = 1; j <= 2 * c - 1; ++j) {
            const std::pair<I32, I32> step(k.doubled[static_cast<std::size_t>(j - 1)].node,
                                           k.doubled[static_cast<std::size_t>(j)].node);
            if (std::find(k.wedges.begin(), k.wedges.end(), step) == k.wedges.end()) {
                // Steps repeat after c of them, so the first miss has j <= c and the range stays
                // inside the doubled list. With no miss the angle order stands.
                k.list.assign(k.doubled.begin() + j, k.doubled.begin() + j + c);
                break;
            }
        }
    }

    // Writes the ring of node i (k.list, which fits the table).
    void putRing(I32 i, const RingWork& k)
    {
        const I32 c = static_cast<I32>(k.list.size());
        const auto& X = g.NODE_X;
        const auto& Y = g.NODE_Y;
        // Neighbours sit at entries 2 to c + 1, with one extra entry at either end. For P, Q, R an
        // interior node stores R P Q R P and a boundary node P P Q R R, both with count 5.
        out->NODE_RING_COUNT(i) = c == 0 ? 0 : c + 2;
        out->NODE_RING_REACH(i) = 0.0;
        if (c == 0) return;
        for (I32 q = 0; q < c; ++q) out->NODE_RING(i, q + 2) = k.list[static_cast<std::size_t>(q)].node;
        if (code(i) != 0) {
            out->NODE_RING(i, 1) = out->NODE_RING(i, 2);
            out->NODE_RING(i, c + 2) = out->NODE_RING(i, c + 1);
        } else {
            out->NODE_RING(i, 1) = out->NODE_RING(i, c + 1);
            out->NODE_RING(i, c + 2) = out->NODE_RING(i, 2);
        }
        for (I32 q = 1; q <= c + 2; ++q) {
            const I32 j = out->NODE_RING(i, q);
            // Points from the neighbour to node i, the reverse of the direction sorted by in
            // ringOf.
            const double dx = X(i) - X(j), dy = Y(i) - Y(j);
            const double d = std::sqrt(dx * dx + dy * dy);
            out->NODE_RING_DIST(i, q) = d;
            out->NODE_RING_REACH(i) = std::max(out->NODE_RING_REACH(i), d);
            if (!keepDirections) continue;
            const double phi = SAFE_ATAN2(dy, dx, halfPi);
            out->NODE_RING_SIN(i, q) = std::sin(phi);
            out->NODE_RING_COS(i, q) = std::cos(phi);
        }
    }

    // Ordered neighbour ring of every node.
    void buildRings()
    {
        ThreadMarks seen(nnode, static_cast<std::size_t>(nnode));
        ThreadMax widest(nnode);
        std::vector<I32> entries(static_cast<std::size_t>(nnode) + 1, 0);
        const std::int64_t width = out ? out->NODE_RING.extent(2) : 0;
        parallelBlocks(nnode, kRowBlock, [&](I32 b) {
            RingWork k;
            StampMarks& marks = seen.mine();
            for (I32 i = b * kRowBlock + 1, last = std::min(nnode, (b + 1) * kRowBlock); i <= last; ++i) {
                ringOf(i, k, marks);
                const I32 c = static_cast<I32>(k.list.size());
                const I32 n = c == 0 ? 0 : c + 2;
                // Kept for the check after the sweep, since a row that is too wide is skipped
                // here, not written.
                entries[static_cast<std::size_t>(i)] = n;
                widest.see(n);
                if (out && n <= width) putRing(i, k);
            }
        });
        w.NODE_ELEM_W = std::max(w.NODE_ELEM_W, widest.largest());
        if (out) checkRows("NODE_RING NODE", nnode, width, [&](I32 i) { return entries[static_cast<std::size_t>(i)]; });
    }

    // The nodes of triangle e and of the first ntri triangles of tris, each
    // once, in that order: into table (when given and it fits) and counted.
    I32 stencil(I32 e, const I32* tris, I32 ntri, StampMarks& nodeMark, solver::FArray<I32, 2>* table) const
    {
        nodeMark.next();
        I32 n = 0;
        const std::int64_t width = table ? table->extent(2) : 0;
        auto put = [&](I32 v) {
            // The count runs on past the width, so the caller learns the size needed while only
            // entries that fit are written.
            ++n;
            if (table && n <= width) (*table)(e, n) = v;
        };
        // The corners go in without a test, so they take entries 1 to 3 and the count starts at 3.
        for (I32 v : corners(e)) {
            nodeMark.set(v);
            put(v);
        }
        for (I32 q = 0; q < ntri; ++q)
            for (I32 v : corners(tris[q])) {
                if (!nodeMark.test(v)) {
                    nodeMark.set(v);
                    put(v);
                }
            }
        return n;
    }

    // Triangle rings within one to four steps, and the node stencils.
    void buildTriangleRings()
    {
        ThreadMarks mark(nelem, static_cast<std::size_t>(nelem));
        const Rows ring1 = buildRows(nelem, [&](I32 e, std::vector<I32>& row) {
            StampMarks& mk = mark.mine();
            mk.next();
            // Marking e first keeps it out of its own ring.
            mk.set(e);
            for (I32 v : corners(e)) {
                for (const I32* p = nodeElems.begin(v); p != nodeElems.end(v); ++p) {
                    if (!mk.test(*p)) {
                        mk.set(*p);
                        row.push_back(*p);
                    }
                }
            }
            // Corners are visited in turn, so the row is not yet in order. TriangleRing4::of sorts
            // the same way, which is what makes its rings match these.
            std::sort(row.begin(), row.end());
        });

        ThreadMarks nodeDone(nelem, static_cast<std::size_t>(nnode)), nodeMark(nelem, static_cast<std::size_t>(nnode));
        ThreadMax widest4(nelem), widest1(nelem), widest2(nelem);
        auto ring1Of = [&](I32 f) { return std::make_pair(ring1.begin(f), ring1.end(f)); };
        auto cornersOf = [&](I32 f) { return corners(f); };
        solver::FArray<I32, 2>* s1 = out && keepStencil1 ? &out->STENCIL1_NODES : nullptr;
        solver::FArray<I32, 2>* s2 = out && keepRingNodes ? &out->ELEM_RING_NODES : nullptr;
        // Width 0 when the table is not kept, so no list is written, while RING4_NELEM still gets
        // the count.
        const std::int64_t width4 = out && keepRing4 ? out->RING4_ELEMS.extent(2) : 0;
        parallelBlocks(nelem, kRowBlock, [&](I32 b) {
            std::vector<I32> ring;
            std::size_t ring2End = 0;
            StampMarks &mk = mark.mine(), &done = nodeDone.mine(), &nm = nodeMark.mine();
            for (I32 e = b * kRowBlock + 1, last = std::min(nelem, (b + 1) * kRowBlock); e <= last; ++e) {
                ringOfFour(e, cornersOf, ring1Of, mk, done, ring, ring2End);
                const I32 n4 = static_cast<I32>(ring.size());
                // ring begins with the one-step ring of e, so its first ring1.size(e) entries give
                // the one-step stencil and its first ring2End entries the two-step one.
                const I32 c1 = stencil(e, ring.data(), ring1.size(e), nm, s1);
                const I32 c2 = stencil(e, ring.data(), static_cast<I32>(ring2End), nm, s2);
                widest4.see(n4);
                widest1.see(c1);
                widest2.see(c2);
                if (!out) continue;
                out->RING4_NELEM(e) = n4;
                out->STENCIL1_NNODE(e) = c1;
                out->ELEM_RING_COUNT(e) = c2;
                if (n4 <= width4)
                    for (I32 k = 0; k < n4; ++k) out->RING4_ELEMS(e, k + 1) = ring[static_cast<std::size_t>(k)];
            }
        });
        // The numbers do not follow the steps: W3 counts triangles within four steps, W1 and W2
        // count the nodes of the one- and two-step stencils.
        w.ELEM_ADJ_W3 = std::max(w.ELEM_ADJ_W3, widest4.largest());
        w.ELEM_ADJ_W1 = std::max(w.ELEM_ADJ_W1, widest1.largest());
        w.ELEM_ADJ_W2 = std::max(w.ELEM_ADJ_W2, widest2.largest());
        if (!out) return;
        // The two-step stencils the density model reads: the first triangle
        // whose row does not fit stops the run. The four-step rings and the
        // one-step stencils, which no routine of a run reads, are kept only
        // where their tables hold every row.
        if (!s2) return;
        // The message gives the table width plus one, the first entry without a place, not the
        // full count of the row.
        for (I32 e = 1; e <= nelem; ++e)
            if (out->ELEM_RING_COUNT(e) > s2->extent(2))
                tooNarrow("ELEM_RING_NODES TRIANGLE", e, 1 + static_cast<I32>(s2->extent(2)), s2->extent(2));
    }

    // Closed one- and two-step node neighbourhoods.
    void buildNeighbourhoods()
    {
        ThreadMarks mark(nnode, static_cast<std::size_t>(nnode));
        const Rows nbr1 = buildRows(nnode, [&](I32 i, std::vector<I32>& row) {
            StampMarks& mk = mark.mine();
            mk.next();
            mk.set(i);
            // Node i is entry 1 of its own row, and the two-step sweep skips that entry by
            // position. A node in no triangle keeps a row of one.
            row.push_back(i);
            auto add = [&](I32 v) {
                if (!mk.test(v)) {
                    mk.set(v);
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
        });
        // buildRings has raised the same width already; the larger of the two stays.
        for (I32 i = 1; i <= nnode; ++i) w.NODE_ELEM_W = std::max(w.NODE_ELEM_W, nbr1.size(i));
        if (out) {
            checkRows("NODE_NBRS NODE", nnode, out->NODE_NBRS.extent(2), [&](I32 i) { return nbr1.size(i); });
            parallelFor(1, nnode + 1, [&](I32 i) {
                out->NODE_NNBR(i) = nbr1.size(i);
                I32 k = 0;
                for (const I32* p = nbr1.begin(i); p != nbr1.end(i); ++p) out->NODE_NBRS(i, ++k) = *p;
            });
        }
        ThreadMax widest(nnode);
        std::vector<I32> counts(static_cast<std::size_t>(nnode) + 1, 0);
        const std::int64_t width = out ? out->NODE_RING2_LIST.extent(2) : 0;
        parallelBlocks(nnode, kRowBlock, [&](I32 b) {
            std::vector<I32> row;
            StampMarks& mk = mark.mine();
            for (I32 i = b * kRowBlock + 1, last = std::min(nnode, (b + 1) * kRowBlock); i <= last; ++i) {
                // The two-step row starts as a copy of the one-step row, so nearer nodes come
                // first.
                row.assign(nbr1.begin(i), nbr1.end(i));
                mk.next();
                for (I32 v : row) mk.set(v);
                // Entry 1 is i itself, whose neighbours are listed already.
                for (const I32* p = nbr1.begin(i) + 1; p < nbr1.end(i); ++p) {
                    for (const I32* q = nbr1.begin(*p); q != nbr1.end(*p); ++q) {
                        if (!mk.test(*q)) {
                            mk.set(*q);
                            row.push_back(*q);
                        }
                    }
                }
                const I32 n = static_cast<I32>(row.size());
                counts[static_cast<std::size_t>(i)] = n;
                widest.see(n);
                // A row that is too wide does not stop the sweep; its count is kept, and checkRows
                // names the lowest such row afterwards.
                if (!out || n > width) continue;
                out->NODE_RING2_COUNT(i) = n;
                for (I32 k = 0; k < n; ++k) out->NODE_RING2_LIST(i, k + 1) = row[static_cast<std::size_t>(k)];
            }
        });
        w.NODE_ADJ_W2 = std::max(w.NODE_ADJ_W2, widest.largest());
        if (out)
            checkRows("NODE_RING2_LIST NODE", nnode, width, [&](I32 i) { return counts[static_cast<std::size_t>(i)]; });
    }

    void run()
    {
        // Must run first, since the other three steps read nodeElems; those three do not read one
        // another's results.
        buildNodeElems();
        buildRings();
        buildTriangleRings();
        buildNeighbourhoods();
    }
};

} // namespace

// Writes no tables. The widths fit a later filling run only if it uses the same node codes,
// because boundary nodes gather their neighbours differently and can need wider rings.
TopologyWidths topologyWidths(const Grid& grid, const solver::FArray<std::int32_t, 1>& NODE_CODE, const Constants& c)
{
    Builder b(grid, NODE_CODE, c.HALF_PI, nullptr);
    b.run();
    return b.w;
}

// The table extents in m must be set before this call: they decide which optional tables are
// filled and which rows fit.
void MESH_TOPOLOGY(const Grid& grid, ModelArrays& m, const Constants& c)
{
    Builder b(grid, m.NODE_CODE, c.HALF_PI, &m);
    b.run();
}

// Gives the order RING4_ELEMS would hold, without reading that table. NODE_ELEM_COUNT and
// NODE_ELEM_LIST must be filled for this grid. The returned list is overwritten by the next call
// on the same object, so concurrent callers need an object each.
const std::vector<std::int32_t>& TriangleRing4::of(const Grid& grid, const ModelArrays& m, std::int32_t e)
{
    const std::int32_t nelem = grid.nelem(), nnode = grid.nnode();
    if (mark_.stamp.size() < static_cast<std::size_t>(nelem) + 1) mark_.reset(static_cast<std::size_t>(nelem));
    if (nodeDone_.stamp.size() < static_cast<std::size_t>(nnode) + 1) nodeDone_.reset(static_cast<std::size_t>(nnode));
    auto corners = [&](I32 f) { return std::array<I32, 3>{grid.ELEM_N1(f), grid.ELEM_N2(f), grid.ELEM_N3(f)}; };
    // The one-step ring of f: the triangles at its corners but f, ascending.
    auto ring1 = [&](I32 f) {
        row_.clear();
        for (I32 v : corners(f))
            for (I32 k = 1; k <= m.NODE_ELEM_COUNT(v); ++k) {
                const I32 t = m.NODE_ELEM_LIST(v, k);
                if (t != f) row_.push_back(t);
            }
        std::sort(row_.begin(), row_.end());
        // A triangle sharing an edge with f turns up at two corners; sorting brings the copies
        // together so that unique can drop them.
        row_.erase(std::unique(row_.begin(), row_.end()), row_.end());
        // These pointers last only until the next ring1 call, which refills row_.
        return std::make_pair(static_cast<const I32*>(row_.data()), static_cast<const I32*>(row_.data() + row_.size()));
    };
    std::size_t ring2End = 0;
    ringOfFour(e, corners, ring1, mark_, nodeDone_, ring_, ring2End);
    return ring_;
}

} // namespace layerflow
