/*
 * Checks how the triangles of a mesh are sorted into water layers, from the start-up split of
 * depths to the rebuilds by SETLY1 and SETLY2. Each test starts a model on a small strip, a fan or
 * a basin with seeded random depths, edits wet flags, thicknesses or velocities directly in the
 * shared arrays, runs a rebuild and reads the same arrays back. The pinch rule is worked out here
 * a second time from the neighbour rings, so that the lists are compared with an independent
 * result. The central rule is that one element list serves all layers: the triangles of layer k
 * are its first LAYER_NELEM(k) entries, deeper ones in front.
 */
#include "HydroTestSupport.h"

#include "layerflow/hydro/LayerLists.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/KeptLists.h"
#include "layerflow/testsupport/ThreadCount.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace layerflow;
using namespace hydrotest;

namespace {

using StartupPtr = std::unique_ptr<lftest::Startup>;

// Pinch nodes of layer k found from the neighbour sequence of each node
// (cyclic inside the mesh, open at the boundary): a wet node with two or
// more runs of at least two wet neighbours.
std::vector<char> pinchNodes(const lftest::Startup& s, int k)
{
    // Entry 0 of the result is unused, so that it can be indexed by the node numbers, which start
    // at 1. Nodes that are dry in layer k keep 0.
    const ModelArrays& m = *s.m;
    std::vector<char> pinch(static_cast<std::size_t>(s.grid.nnode()) + 1, 0);
    for (int n = 1; n <= s.grid.nnode(); ++n) {
        if (m.WET_LAYER(n, k) != 1) continue;
        std::vector<int> w;
        // The first and last ring entries are left out: the neighbours proper stand at positions 2
        // to count - 1, which is why a fan of 6 neighbours has a ring count of 8.
        for (int i = 2; i <= m.NODE_RING_COUNT(n) - 1; ++i) w.push_back(m.WET_LAYER(m.NODE_RING(n, i), k));
        const bool cyclic = m.NODE_CODE(n) == 0;
        const int len = static_cast<int>(w.size());
        // For an inner node the scan has to begin at a dry neighbour, otherwise a run across the
        // end of the sequence would be cut in two. With 1 1 0 1 1 0 it starts at index 2, finds
        // the run at 3 and 4, then wraps round to the run at 0 and 1: two runs.
        int runs = 0, start = 0;
        if (cyclic) {
            while (start < len && w[static_cast<std::size_t>(start)] == 1) ++start;
            // A fully wet ring has no dry neighbour to start from. Leaving here keeps the flag at
            // 0, so an inner node surrounded by water is no pinch.
            if (start == len) continue; // all wet: no run ends
        }
        int run = 0;
        for (int i = 0; i < len; ++i) {
            const int v = w[static_cast<std::size_t>((start + i) % len)];
            if (v == 1) {
                ++run;
            } else {
                // A single wet neighbour makes no run: a triangle at this node needs two adjacent
                // ones.
                runs += run >= 2;
                run = 0;
            }
        }
        // At the boundary the sequence just ends, so a run still open there is counted as it
        // stands; 1 1 0 1 1 gives two.
        runs += run >= 2 && !cyclic;
        if (cyclic && run >= 2) runs += 1; // a run that closes on the first dry neighbour
        // One run means the wet triangles round the node hang together; two or more mean that they
        // touch only at the node itself.
        pinch[static_cast<std::size_t>(n)] = runs >= 2;
    }
    return pinch;
}

// Checks the triangle list, the layer counts and ACTIVE_LAYER against the
// wet flags.
void expectConsistentLists(const lftest::Startup& s)
{
    // A failing ASSERT in this helper returns from the helper alone; the calling test goes on.
    const ModelArrays& m = *s.m;
    const int nelem = s.grid.nelem(), nl = s.NLAYER();
    // Counts how often each triangle number occurs in the list. With nelem positions, nelem
    // numbers seen exactly once leave no room for a duplicate or a gap.
    std::vector<int> seen(static_cast<std::size_t>(nelem) + 1, 0);
    for (int p = 1; p <= nelem; ++p) ++seen[static_cast<std::size_t>(m.ELEM_LIST(p))];
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), nelem) << "ELEM_LIST is a permutation";
    // The layers share one list, so a deeper layer has to be a leading part of the one above and
    // cannot hold more triangles.
    for (int k = 2; k <= nl; ++k) EXPECT_LE(m.LAYER_NELEM(k), m.LAYER_NELEM(k - 1));
    // Triangles outside the surface layer fill the tail in ascending number. The loop starts at
    // the second of them, as each is compared with the one before.
    for (int p = m.LAYER_NELEM(1) + 2; p <= nelem; ++p) EXPECT_LT(m.ELEM_LIST(p - 1), m.ELEM_LIST(p));
    for (int k = 1; k <= nl; ++k) {
        const auto pinch = pinchNodes(s, k);
        std::vector<int> active(static_cast<std::size_t>(s.grid.nnode()) + 1, 0);
        for (int p = 1; p <= nelem; ++p) {
            const bool inLayer = p <= m.LAYER_NELEM(k);
            // Position and layer count must tell the same story: with LAYER_NELEM = 6, 2 for two
            // layers, positions 1 and 2 have count 2 and positions 3 to 6 have count 1.
            ASSERT_EQ(inLayer, m.ACTIVE_ELEM_NLAYER(p) >= k) << "position " << p << " layer " << k;
            if (!inLayer) continue;
            for (int a = 1; a <= 3; ++a) {
                // ELEM_LIST_NODES is indexed by position in the list, not by triangle number, so
                // it has to follow each reordering of ELEM_LIST.
                const int n = m.ELEM_LIST_NODES(p, a);
                active[static_cast<std::size_t>(n)] = 1;
                EXPECT_EQ(m.WET_LAYER(n, m.ACTIVE_ELEM_NLAYER(p)), 1);
                // Wetness and the pinch rule are tested at the deepest layer of the triangle. In
                // the layers above, a triangle stays in the list because it is active further
                // down, even if a node there is dry or a pinch.
                if (k == m.ACTIVE_ELEM_NLAYER(p)) {
                    EXPECT_EQ(m.WET_LAYER(n, k), 1);
                    EXPECT_FALSE(pinch[static_cast<std::size_t>(n)]) << "pinch node " << n << " in layer " << k;
                }
            }
        }
        // A node is active in a layer exactly when some listed triangle of that layer uses it;
        // being wet is not enough.
        for (int n = 1; n <= s.grid.nnode(); ++n) EXPECT_EQ(m.ACTIVE_LAYER(n, k), active[static_cast<std::size_t>(n)]);
    }
}

lftest::StartupInput randomBasin(const std::vector<double>& layerDepths, unsigned seed)
{
    // The fixed seed makes the basin repeatable. Dry nodes draw no depth, so moving the 150 m
    // limit shifts the random values of the nodes that follow.
    lftest::StartupInput in;
    in.mesh = basinMesh();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> depth(0.0, 4.0), bed(-2.0, 2.0);
    for (int n = 0; n < in.mesh.nnode(); ++n) {
        const bool dry = in.mesh.x[static_cast<std::size_t>(n)] < 150.0;
        in.depth.push_back(dry ? 0.0 : depth(rng));
        in.bed.push_back(bed(rng));
    }
    in.layerDepths = layerDepths;
    return in;
}

TEST(LayerLists, RandomDepthsGiveConsistentLayersAndLists)
{
    // The number of layers is one more than the number of given depths, the last layer taking the
    // rest: these cases have 1, 2 and 5 layers.
    for (const std::vector<double>& lay : {std::vector<double>{}, {1.0}, {0.8, 0.6, 0.7, 0.5}}) {
        const lftest::StartupInput in = randomBasin(lay, 11);
        const StartupPtr s = lftest::startUp(in);
        const ModelArrays& m = *s->m;
        const int nl = s->NLAYER();
        SCOPED_TRACE(nl);
        for (int n = 1; n <= s->grid.nnode(); ++n) {
            double kept = 0.0;
            for (int k = 1; k <= nl; ++k) kept += std::max(0.0, m.LAYER_THICK(n, k));
            const double d = in.depth[static_cast<std::size_t>(n - 1)];
            // The water level must equal the bed plus the thickness really kept, not the input
            // depth, since a small remainder may have been dropped.
            EXPECT_NEAR(m.Z_BOT(n, 1) + m.H_SURF(n), in.bed[static_cast<std::size_t>(n - 1)] + kept, 1e-12);
            EXPECT_LE(kept, d + 1e-12);
            EXPECT_LT(d - kept, s->c.HMIN); // at most one remainder below HMIN is dropped
            EXPECT_DOUBLE_EQ(m.REF_LEVEL(n), m.Z_BOT(n, 1) + m.H_SURF(n));
        }
        // The dry western strip keeps some triangles out of the surface layer, so both the listed
        // part and the tail are exercised.
        EXPECT_GT(m.LAYER_NELEM(1), 0);
        EXPECT_LT(m.LAYER_NELEM(1), s->grid.nelem());
        expectConsistentLists(*s);
        // The expected value starts from 0.2f as well: it differs from the double 0.2 by about
        // 3e-9, far more than the few last digits EXPECT_DOUBLE_EQ allows.
        EXPECT_DOUBLE_EQ(s->gc.LAYER_REF, nl >= 2 ? widen(0.2f) * lay[0] : widen(0.2f) * m.LAY_DEP(1));

        if (nl < 2) continue;
        // SETLY2 on the state just built installs the same layering.
        ModelArrays& w = *s->m;
        const auto list = w.ELEM_LIST, nelemk = w.LAYER_NELEM, nlay = w.ACTIVE_ELEM_NLAYER;
        const auto active = w.ACTIVE_LAYER;
        // SETLY2 takes its layering from the REMAP arrays. Given the present layers, it has to
        // arrive at the same lists in the same order.
        w.REMAP_THICK = w.LAYER_THICK;
        w.REMAP_NLAYER = w.NODE_NLAYER;
        SETLY2(s->grid, w, s->gc, s->c);
        EXPECT_TRUE(std::equal(list.begin(), list.end(), w.ELEM_LIST.begin()));
        EXPECT_TRUE(std::equal(nelemk.begin(), nelemk.end(), w.LAYER_NELEM.begin()));
        EXPECT_TRUE(std::equal(nlay.begin(), nlay.end(), w.ACTIVE_ELEM_NLAYER.begin()));
        EXPECT_TRUE(std::equal(active.begin(), active.end(), w.ACTIVE_LAYER.begin()));
    }
}

// A strip of three squares: bottom nodes 1..4, top nodes 5..8.
Mesh stripMesh()
{
    Mesh m;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) {
            m.x.push_back(i);
            m.y.push_back(j);
        }
    // Each square is cut along the diagonal from lower left to upper right, counter-clockwise:
    // square 1 gives (1, 2, 6) and (1, 6, 5), square 3 gives (3, 4, 8) and (3, 8, 7).
    for (int i = 1; i <= 3; ++i) m.triangles.insert(m.triangles.end(), {i, i + 1, i + 5, i, i + 5, i + 4});
    return m;
}

TEST(LayerLists, DepthSplitTable)
{
    const struct {
        std::vector<double> lay;
        double depth;
        std::vector<double> thick;
        int nlayer;
        int list; // bottom-layer list the node enters, 0 for none
    } cases[] = {
        {{1.0, 1.0}, 0.0, {0, 0, 0}, 1, 1},         // dry: no water in any layer
        {{1.0, 1.0}, 0.7, {0.7, 0, 0}, 1, 1},       // within the surface layer
        {{1.0, 1.0}, 1.0, {1.0, 0, 0}, 1, 1},       // exactly the surface layer
        {{1.0, 1.0}, 1.02, {1.0, 0, 0}, 1, 1},      // a middle remainder under HMIN is dropped
        {{1.0}, 1.02, {1.0, 0.02}, 1, 0},           // a thin bottom layer is kept, not wet, in no list
        {{1.0, 1.0}, 1.5, {1.0, 0.5, 0}, 2, 2},     // ends in the middle layer
        {{1.0, 1.0}, 2.03, {1.0, 1.0, 0.03}, 2, 2}, // the bottom keeps any remainder
        {{1.0, 1.0}, 3.5, {1.0, 1.0, 1.5}, 3, 3},   // the bottom layer takes the rest
    };
    // All eight nodes get the same depth, so node 1 stands for the rest. A depth of 1.5 under
    // layers of 1.0 and 1.0 fills the first, leaves 0.5 in the second and nothing in the third.
    for (const auto& c : cases) {
        lftest::StartupInput in;
        in.mesh = stripMesh();
        in.depth.assign(8, c.depth);
        in.bed.assign(8, -10.0);
        in.layerDepths = c.lay;
        const StartupPtr s = lftest::startUp(in);
        const ModelArrays& m = *s->m;
        SCOPED_TRACE(c.depth);
        for (int k = 1; k <= s->NLAYER(); ++k) {
            EXPECT_NEAR(m.LAYER_THICK(1, k), c.thick[static_cast<std::size_t>(k - 1)], 1e-12) << k;
            EXPECT_EQ(m.WET_LAYER(1, k), m.LAYER_THICK(1, k) >= s->c.HMIN ? 1 : 0);
        }
        EXPECT_EQ(m.NODE_NLAYER(1), c.nlayer);
        int listed = 0;
        // Looks for node 1 in the bottom list of every layer; listed stays 0 if it is in none, and
        // the deepest hit wins if there are several.
        for (int k = 1; k <= s->NLAYER(); ++k)
            for (int j = 1; j <= m.LAYER_BOT_NNODE(k); ++j)
                if (m.LAYER_BOT_NODES(j, k) == 1) listed = k;
        EXPECT_EQ(listed, c.list);
        // The lowest layer rests on the bed whatever the depth, even where it holds no water.
        EXPECT_DOUBLE_EQ(m.Z_BOT(1, s->NLAYER()), -10.0);
    }
}

// A fan of triangles around node 1 at the origin: `count` neighbours at
// equal angle steps over `sweep` degrees (a closed fan for 360).
Mesh fanMesh(int count, double sweep)
{
    Mesh m;
    m.x.push_back(0);
    m.y.push_back(0);
    const bool closed = sweep >= 360.0;
    // A closed fan has as many steps as neighbours, an open one has one fewer: 6 over 360 degrees
    // gives 60, 5 over 180 gives 45.
    const double step = sweep / (closed ? count : count - 1);
    for (int i = 0; i < count; ++i) {
        m.x.push_back(std::cos(i * step * lftest::kPi / 180));
        m.y.push_back(std::sin(i * step * lftest::kPi / 180));
    }
    // The neighbours are nodes 2 to count + 1. The last triangle of a closed fan joins node count
    // + 1 back to node 2.
    for (int i = 2; i <= count; ++i) m.triangles.insert(m.triangles.end(), {1, i, i + 1});
    if (closed) m.triangles.insert(m.triangles.end(), {1, count + 1, 2});
    return m;
}

TEST(LayerLists, PinchRuleOnRingPatterns)
{
    const struct {
        int count;
        double sweep;
        std::vector<int> wet; // ring neighbours in ring order
        // The last pattern shows the open end: in a closed ring its two outer wet neighbours would
        // join into a run of two, but at the boundary they stay single and count as none.
        int runs;
    } cases[] = {
        {6, 360, {1, 1, 0, 1, 1, 0}, 2}, {6, 360, {0, 1, 1, 0, 0, 1}, 1}, {6, 360, {1, 1, 1, 1, 1, 1}, 0},
        {5, 180, {1, 1, 0, 1, 1}, 2},    {5, 180, {1, 0, 0, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        lftest::StartupInput in;
        in.mesh = fanMesh(c.count, c.sweep);
        in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 1.0);
        const StartupPtr s = lftest::startUp(in);
        ModelArrays& m = *s->m;
        ASSERT_EQ(m.NODE_RING_COUNT(1), c.count + 2);
        // Flags are overwritten after start-up, while node 1 itself stays wet. Neighbour i sits at
        // ring position i + 2, which relies on the ring count asserted above.
        for (int i = 0; i < c.count; ++i) m.WET_LAYER(m.NODE_RING(1, i + 2), 1) = c.wet[static_cast<std::size_t>(i)];
        EXPECT_EQ(wetRunCount(m, 1, 1), c.runs) << c.count << " " << c.sweep;
        // Every triangle has node 1 as a corner: a pinch leaves layer 1 empty.
        SETLY1(s->grid, m, s->gc);
        if (c.runs >= 2) {
            EXPECT_EQ(m.LAYER_NELEM(1), 0);
        }
        expectConsistentLists(*s);
    }
}

TEST(LayerLists, SurfaceRefreshKeepsDeeperTrianglesAndCandidateOrder)
{
    const StartupPtr s = lftest::startUp(randomBasin({1.0}, 5));
    ModelArrays& m = *s->m;
    // The first K positions are the triangles that reach layer 2. A refresh of the surface must
    // leave them in place, so K also marks where the candidates begin.
    const int K = m.LAYER_NELEM(2), nelem = s->grid.nelem();
    ASSERT_GT(K, 0);
    const auto before = m.ELEM_LIST;
    // Dry a disc of the surface layer and wet the dry strip.
    for (int n = 1; n <= s->grid.nnode(); ++n) {
        const double x = s->grid.NODE_X(n), y = s->grid.NODE_Y(n);
        if ((x - 700) * (x - 700) + (y - 250) * (y - 250) < 150 * 150) m.WET_LAYER(n, 1) = 0;
        if (x < 100) m.WET_LAYER(n, 1) = 1;
    }
    // Has to follow the edits above, as the pinches depend on the new flags.
    const auto pinch = pinchNodes(*s, 1);
    // The deeper triangles are expected unchanged, even those whose surface nodes the disc has
    // dried. Candidates then follow in their present list order, which need not be ascending by
    // number.
    std::vector<int> expected(before.begin(), before.begin() + K);
    for (int p = K + 1; p <= nelem; ++p) {
        bool ok = true;
        for (int a = 1; a <= 3; ++a) {
            const int n = m.ELEM_LIST_NODES(p, a);
            ok = ok && m.WET_LAYER(n, 1) == 1 && !pinch[static_cast<std::size_t>(n)];
        }
        if (ok) expected.push_back(m.ELEM_LIST(p));
    }
    SETLY1(s->grid, m, s->gc);
    ASSERT_EQ(m.LAYER_NELEM(1), static_cast<int>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), m.ELEM_LIST.begin()));
    for (int p = K + 1; p <= m.LAYER_NELEM(1); ++p) EXPECT_EQ(m.ACTIVE_ELEM_NLAYER(p), 1);
    for (int p = m.LAYER_NELEM(1) + 1; p <= nelem; ++p) EXPECT_EQ(m.ACTIVE_ELEM_NLAYER(p), 0);
    expectConsistentLists(*s);
}

TEST(LayerLists, ListThatIsNoPermutationStops)
{
    const StartupPtr s = lftest::startUp(randomBasin({1.0}, 5));
    ModelArrays& m = *s->m;
    ASSERT_GT(m.LAYER_NELEM(2), 1);
    // One triangle now stands twice and another is missing. Both positions lie in the leading part
    // that SETLY1 keeps, hence the check for at least two triangles in layer 2.
    m.ELEM_LIST(2) = m.ELEM_LIST(1);
    const std::string out = lftest::expectFatalStop([&] { SETLY1(s->grid, m, s->gc); });
    EXPECT_TRUE(lftest::holds(out, " SETLY1"));
    EXPECT_TRUE(lftest::holds(out, " DO NOT CONVERGE !! "));
}

TEST(LayerLists, StrandedBottomLayerMovesItsMomentumUp)
{
    const struct {
        double u, v, upU, upV, lowU, lowV;
    } cases[] = {
        {0.2, 0.1, 0.1 + 0.1, 0.3 + 0.05, 0.0, 0.0}, // moved: thickness ratio 0.5
        {0.2, 0.0, 0.1, 0.3, 0.2, 0.0},              // one component exactly 0: kept
    };
    for (const auto& c : cases) {
        lftest::StartupInput in;
        in.mesh = stripMesh();
        in.depth.assign(8, 2.0);
        in.layerDepths = {1.0, 1.0};
        const StartupPtr s = lftest::startUp(in);
        ModelArrays& m = *s->m;
        for (int n = 1; n <= 8; ++n) {
            m.REMAP_NLAYER(n) = 2;
            m.REMAP_THICK(n, 1) = 1.0;
            m.REMAP_THICK(n, 2) = 1.0;
            m.REMAP_THICK(n, 3) = 0.0;
        }
        // Every triangle at node 2 has a corner without water in layer 3, so that layer gets no
        // triangle and the water of node 2 there is stranded. Its velocity is added to layer 2
        // weighted by thickness: 0.1 + 0.2 * 0.5 / 1.0 = 0.2.
        m.REMAP_NLAYER(2) = 3;
        m.REMAP_THICK(2, 3) = 0.5; // wet in layer 3, with no neighbour wet there
        m.U_VEL(2, 2) = 0.1;
        m.V_VEL(2, 2) = 0.3;
        m.U_VEL(2, 3) = c.u;
        m.V_VEL(2, 3) = c.v;
        SETLY2(s->grid, m, s->gc, s->c);
        EXPECT_EQ(m.ACTIVE_LAYER(2, 3), 0);
        EXPECT_EQ(m.LAYER_NELEM(3), 0);
        EXPECT_NEAR(m.U_VEL(2, 2), c.upU, 1e-15);
        EXPECT_NEAR(m.V_VEL(2, 2), c.upV, 1e-15);
        EXPECT_EQ(m.U_VEL(2, 3), c.lowU);
        EXPECT_EQ(m.V_VEL(2, 3), c.lowV);
        // The stranded water itself stays in the column: the underside of layer 1 still lies on
        // 1.0 + 0.5 of layers 2 and 3.
        EXPECT_DOUBLE_EQ(m.Z_BOT(2, 1), 1.5);
        expectConsistentLists(*s);
    }
}

TEST(LayerLists, EveryRebuildRenewsWhatIsKeptForTheLists)
{
    // Each rebuild keeps the surface count of the strip and changes its
    // list: the extents and the threads' shares kept for the list before
    // must not be those of the sweep after.
    const struct {
        const char* writer;
        double depth, depth1; // initial depths: of the nodes, then of nodes 1 and 5
        std::function<void(lftest::Startup&, ModelArrays&)> rebuild;
    } cases[] = {
        {"INIT_LAYER_LEVELS", 2.0, 2.0,
         [](lftest::Startup& s, ModelArrays& m) {
             for (int n : {3, 4, 7, 8}) m.DEPTH_INIT(n) = 2.5; // the third square reaches layer 3
             INIT_LAYER_LEVELS(s.grid, m, s.gc, s.c);
         }},
        {"SETLY2", 2.0, 2.0,
         [](lftest::Startup& s, ModelArrays& m) {
             for (int n = 1; n <= 8; ++n) {
                 m.REMAP_NLAYER(n) = n == 3 || n == 4 || n == 7 || n == 8 ? 3 : 2;
                 m.REMAP_THICK(n, 1) = m.REMAP_THICK(n, 2) = 1.0;
                 m.REMAP_THICK(n, 3) = m.REMAP_NLAYER(n) == 3 ? 0.5 : 0.0;
             }
             SETLY2(s.grid, m, s.gc, s.c);
         }},
        {"SETLY1", 0.8, 0.0, // one layer
         [](lftest::Startup& s, ModelArrays& m) {
             // The first square wets, the third dries.
             for (int n : {1, 5}) m.WET_LAYER(n, 1) = 1;
             for (int n : {4, 8}) m.WET_LAYER(n, 1) = 0;
             SETLY1(s.grid, m, s.gc);
         }},
    };
    const lftest::OnThreads threads(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        lftest::StartupInput in;
        in.mesh = stripMesh();
        in.depth.assign(8, c.depth);
        // Entries 0 and 4 are nodes 1 and 5, the left edge of the strip.
        in.depth[0] = in.depth[4] = c.depth1;
        in.layerDepths = {1.0, 1.0};
        const StartupPtr s = lftest::startUp(in);
        ModelArrays& m = *s->m;
        listsRebuilt(m); // as after any earlier rebuild
        const std::int32_t surface = m.LAYER_NELEM(1);
        const lftest::KeptLists old = lftest::keptLists(m);
        c.rebuild(*s, m);
        // An unchanged count is the hard case: kept data that were checked against the count alone
        // would pass as current.
        ASSERT_EQ(m.LAYER_NELEM(1), surface);
        const lftest::KeptLists kept = lftest::keptLists(m), fresh = lftest::freshLists(m);
        EXPECT_TRUE(kept == fresh);
        // Proves that the rebuild really changed the extents; otherwise data left over from the
        // old list would equal the fresh ones and the comparison above would show nothing.
        EXPECT_TRUE(old.extent.maxElem != fresh.extent.maxElem || old.extent.maxLayer != fresh.extent.maxLayer ||
                    old.extent.maxNode != fresh.extent.maxNode);
        EXPECT_NE(old.shares, fresh.shares);
    }
}

} // namespace
