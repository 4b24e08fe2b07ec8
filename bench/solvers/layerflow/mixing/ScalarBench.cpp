// One step of scalar transport and update on a triangulated rectangle of
// 317 x 317 nodes (about 200k triangles), 10 layers, all present, velocities
// and diffusivities not 0: DEN_DIFFUSION with the update of temperature and
// chlorinity, and WQ10_DIFFUSION with WQ10_UPDATE for 6 + 6 plankton groups
// (20 scalars). Each beside its reference in the same run: the same batched
// kernel calls made directly on the same arrays plus a plain loop applying
// the update rule; and a plain triad loop for the machine's bandwidth.
// Only the arrays these routines use are allocated. The argument of the
// transport benchmarks picks the element tables: 0 the fixed matrices of
// every triangle (no entry of an operator off its diagonal positive), 1
// those of the mesh's triangles carrying a current of (0.3, 0.1) m/s, whose
// operators have such entries across the triangles' diagonals.

#include "BenchSupport.h"
#include "Rectangle.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Kernels.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/ScalarUpdate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace layerflow;

namespace {

constexpr int kSide = 317, kLayers = 10, kPhyto = 6, kZoo = 6;

// The state shared by the transport benchmarks. The constructor allocates and fills what does not
// depend on the benchmark argument; the matrices, invh and the peak velocities get their values
// only in elementTables, which therefore has to run before any kernel. Fields change during a
// benchmark and are restored with fillFields.
struct ScalarCase {
    std::unique_ptr<ModelArrays> m = std::make_unique<ModelArrays>();
    Grid grid;
    // Starting at -1, which is neither argument, makes the first elementTables call fill the
    // tables.
    int tables = -1; // the element tables in place (the benchmarks' argument)
    double allocatedMb = 0;
    // Laid out as CHL10 fields, losses, gains and differences, six views each, then the same for
    // ZPN10: 48 in all. BM_Wq10Reference finds its views by index and keeps pointers to them, so
    // neither the order nor the vector's size may change after construction.
    std::vector<solver::FArray<double, 2>> views; // plankton groups of fields, losses, gains, differences
    solver::FArray<double, 4> mass3;              // the three-index mass table of the kernel
    solver::FArray<double, 4> invh;               // ELEM_MASS_INVH by its nine entries, as the kernel takes it

    ScalarCase()
    {
        resetConditions();
        GlobalConditions& gc = conditions();
        gc.DT = 1.0;
        gc.IDH_PARA = gc.IDHP_PARA = 0;
        gc.IDV_PARA = gc.IDVP_PARA = 1;
        grid = lfbench::rectangle(kSide);
        const Grid& g = grid;
        // 317 * 317 = 100489 nodes and 2 * 316 * 316 = 199712 triangles.
        const std::int32_t nn = static_cast<std::int32_t>(g.nnode()), ne = static_cast<std::int32_t>(g.nelem()),
                           nl = kLayers;
        ModelArrays& a = *m;
        a.ELEM_LIST.allocate(ne);
        a.ELEM_LIST_NODES.allocate(ne, 3);
        a.ACTIVE_ELEM_NLAYER.allocate(ne);
        a.LAYER_NELEM.allocate(nl);
        a.NODE_NLAYER.allocate(nn);
        a.ACTIVE_LAYER.allocate(nn, nl);
        for (auto* t : {&a.NODE_VOLUME, &a.NODE_DT_VOLUME, &a.W_VEL, &a.LUMPED_MASS, &a.LAYER_THICK})
            t->allocate(nn, nl);
        a.H_SURF.allocate(nn);
        for (auto* t : {&a.ELEM_UPEAK, &a.ELEM_VPEAK, &a.EDDY_VISC_X, &a.EDDY_VISC_Y, &a.EDY_PAR_H, &a.EDDY_DIFF_V,
                        &a.DEN_DIFF_H1, &a.DEN_DIFF_H2, &a.DEN_DIFF_V, &a.DEN_DIFF_EX, &a.DEN_DIFF_EY, &a.WQ_DIFF_HX,
                        &a.WQ_DIFF_HY, &a.WQ_DIFF_V, &a.WQ_DIFF_EX, &a.WQ_DIFF_EY})
            t->allocate(ne, nl);
        // Nine entries per triangle and layer make these the largest arrays here: 199712 * 9 * 10
        // doubles, about 144 MB each.
        for (auto* t : {&a.ELEM_DIFF_MAT_X, &a.ELEM_DIFF_MAT_Y, &a.ELEM_ADV_MAT, &invh}) t->allocate(ne, 3, 3, nl);
        a.ELEM_MASS_INVH.allocate(ne, 6, nl);
        mass3.allocate(ne, 3, 3, 3);
        a.HEAT_FORCE.allocate(ne, 3);
        for (auto* t : {&a.TEMPERATURE, &a.CHLORINITY, &a.DENSITY, &a.TEMPERATURE_LOSS, &a.CHLORINITY_LOSS, &a.DT_VERT,
                        &a.DCL_VERT})
            t->allocate(nn, nl);
        for (auto* t : {&a.CHL10, &a.CHL10_LOSS, &a.CHL10_GAIN, &a.CHL10_VERT}) t->allocate(nn, nl, kPhyto);
        for (auto* t : {&a.ZPN10, &a.ZPN10_LOSS, &a.ZPN10_GAIN, &a.ZPN10_VERT}) t->allocate(nn, nl, kZoo);
        for (auto* t : constituents()) t->allocate(nn, nl);
        for (auto* t : {&a.RIN10_LOSS,  &a.RPO10_LOSS,  &a.RDO10_LOSS,  &a.TNI10_LOSS, &a.TNPO10_LOSS, &a.TNDO10_LOSS,
                        &a.DO10_LOSS,   &a.SS10_LOSS,   &a.RIN10_GAIN,  &a.RPO10_GAIN, &a.RDO10_GAIN,  &a.TNI10_GAIN,
                        &a.TNPO10_GAIN, &a.TNDO10_GAIN, &a.SS10_GAIN,   &a.RIN10_VERT, &a.RPO10_VERT,  &a.RDO10_VERT,
                        &a.TNI10_VERT,  &a.TNPO10_VERT, &a.TNDO10_VERT, &a.DO10_VERT,  &a.SS10_VERT})
            t->allocate(nn, nl);
        // Taken at this point, the figure covers the model arrays allocated so far. The node rings
        // allocated further down are not in it, nor are mass3 and invh, which belong to this
        // struct and not to ModelArrays.
        allocatedMb = allocatedBytes(a) / 1048576.0;

        for (std::int32_t e = 1; e <= ne; ++e) {
            a.ELEM_LIST(e) = e;
            a.ELEM_LIST_NODES(e, 1) = g.ELEM_N1(e);
            a.ELEM_LIST_NODES(e, 2) = g.ELEM_N2(e);
            a.ELEM_LIST_NODES(e, 3) = g.ELEM_N3(e);
            a.ACTIVE_ELEM_NLAYER(e) = nl;
            for (int r = 1; r <= 3; ++r) {
                a.HEAT_FORCE(e, r) = 1e-3;
                for (int s = 1; s <= 3; ++s)
                    for (int t = 1; t <= 3; ++t) mass3(e, r, s, t) = (r == s && s == t ? 6.0 : 2.0) * 50.0 / 60.0;
            }
            for (std::int32_t k = 1; k <= nl; ++k) {
                a.EDDY_VISC_X(e, k) = a.EDDY_VISC_Y(e, k) = 0.3;
                a.EDY_PAR_H(e, k) = 0.1;
                a.DEN_DIFF_H1(e, k) = a.DEN_DIFF_H2(e, k) = a.WQ_DIFF_HX(e, k) = a.WQ_DIFF_HY(e, k) = 0.5;
                a.DEN_DIFF_V(e, k) = a.WQ_DIFF_V(e, k) = 1e-3;
            }
        }
        for (std::int32_t k = 1; k <= nl; ++k) a.LAYER_NELEM(k) = ne;
        // Each node's neighbours (entries 2 .. count - 1 of its ring; their
        // order left as the triangles give them).
        a.NODE_RING_COUNT.allocate(nn);
        // With alternating diagonals a node has at most 8 neighbours, where four diagonals meet.
        // They fill entries 2 to 9 and leave the count at 10, so the width of 10 is enough; a mesh
        // with more neighbours per node would need a wider table.
        a.NODE_RING.allocate(nn, 10);
        // The count is also the next free entry. It starts at 2 because entry 1 is not used for a
        // neighbour, and must be set for all nodes before the triangles are walked.
        for (std::int32_t n = 1; n <= nn; ++n) a.NODE_RING_COUNT(n) = 2;
        for (std::int32_t e = 1; e <= ne; ++e) {
            const std::int32_t c3[3] = {g.ELEM_N1(e), g.ELEM_N2(e), g.ELEM_N3(e)};
            for (int r = 0; r < 3; ++r)
                for (int q = 0; q < 3; ++q) {
                    const std::int32_t n = c3[r], v = c3[q];
                    bool listed = n == v;
                    // An edge inside the mesh belongs to two triangles, so its neighbour turns up
                    // twice; this search drops the second one. Starting listed at n == v keeps a
                    // node out of its own ring.
                    for (std::int32_t k = 2; k < a.NODE_RING_COUNT(n) && !listed; ++k) listed = a.NODE_RING(n, k) == v;
                    if (listed) continue;
                    a.NODE_RING(n, a.NODE_RING_COUNT(n)) = v;
                    ++a.NODE_RING_COUNT(n);
                }
        }
        // Node layers of 1 m over a lumped area of 100 m2: the volumes after
        // the level update are those at the start of the step.
        for (std::int32_t n = 1; n <= nn; ++n) {
            a.NODE_NLAYER(n) = nl;
            a.H_SURF(n) = 1.0;
            for (std::int32_t k = 1; k <= nl; ++k) {
                a.ACTIVE_LAYER(n, k) = 1;
                a.LUMPED_MASS(n, k) = 100.0;
                a.LAYER_THICK(n, k) = 1.0;
                a.NODE_VOLUME(n, k) = 100.0;
                // The time step over the volume, 1.0 / 100. It has to be changed together with DT
                // or NODE_VOLUME, because plainUpdate multiplies by it directly.
                a.NODE_DT_VOLUME(n, k) = 0.01;
                a.W_VEL(n, k) = 1e-4;
            }
        }
        fillFields();
        // Slices are taken only after the eight arrays have been allocated. The order of this list
        // sets the index layout that BM_Wq10Reference relies on.
        for (auto* arr : {&a.CHL10, &a.CHL10_LOSS, &a.CHL10_GAIN, &a.CHL10_VERT, &a.ZPN10, &a.ZPN10_LOSS, &a.ZPN10_GAIN,
                          &a.ZPN10_VERT})
            for (std::int64_t gr = 1; gr <= arr->extent(3); ++gr) views.push_back(groupSlice(*arr, gr));
    }

    // The element tables of `which` (the benchmarks' argument).
    void elementTables(int which)
    {
        // The library may call a benchmark function several times with one argument while it
        // settles the iteration count; those repeats return here. A change between 0 and 1
        // rewrites the tables completely.
        if (which == tables) return;
        tables = which;
        ModelArrays& a = *m;
        const std::int32_t ne = static_cast<std::int32_t>(grid.nelem());
        const double u = 0.3, v = 0.1;
        for (std::int32_t e = 1; e <= ne; ++e) {
            const std::int32_t n[3] = {grid.ELEM_N1(e), grid.ELEM_N2(e), grid.ELEM_N3(e)};
            double b[3], c[3];
            double area2 = 0.0;
            for (int r = 0; r < 3; ++r) {
                // The other two corners in cyclic order: r = 0 takes corners 1 and 2, r = 1 takes
                // 2 and 0, r = 2 takes 0 and 1. The signs of b and c depend on this order.
                const std::int32_t j = n[(r + 1) % 3], l = n[(r + 2) % 3];
                b[r] = grid.NODE_Y(j) - grid.NODE_Y(l);
                c[r] = grid.NODE_X(l) - grid.NODE_X(j);
                // The sum is twice the signed area, positive because rectangle lists corners
                // counterclockwise. For corners (0,0), (10,0), (10,10) b is -10, 10, 0, so the sum
                // is 0 + 100 + 0 = 100 and the area 50.
                area2 += grid.NODE_X(n[r]) * b[r];
            }
            const double area = 0.5 * area2;
            for (int r = 0; r < 3; ++r) {
                // Only after area2 is complete can b and c be scaled into the x and y gradients of
                // the shape functions. In the same triangle b becomes -0.1, 0.1, 0 and c becomes
                // 0, -0.1, 0.1.
                b[r] /= area2;
                c[r] /= area2;
            }
            for (std::int32_t k = 1; k <= kLayers; ++k) {
                for (int r = 1; r <= 3; ++r)
                    for (int q = 1; q <= 3; ++q) {
                        // Each row adds up to 1 - 0.5 - 0.5 = 0, so the two fixed diffusion
                        // matrices give nothing for a uniform field.
                        const double d = r == q ? 1.0 : -0.5;
                        if (which == 0) {
                            a.ELEM_DIFF_MAT_X(e, r, q, k) = 0.5 * d;
                            a.ELEM_DIFF_MAT_Y(e, r, q, k) = 0.4 * d;
                            // Depends on the column: q = 2 is zero, q = 1 negative and q = 3
                            // positive, with 0.1 in size on the diagonal and 0.05 off it.
                            a.ELEM_ADV_MAT(e, r, q, k) = 0.1 * (q - 2) * (r == q ? 1.0 : 0.5);
                        } else {
                            // Layers of 1 m: the integrals of the shape
                            // functions' gradients and of N_r u.grad N_q.
                            a.ELEM_DIFF_MAT_X(e, r, q, k) = area * b[r - 1] * b[q - 1];
                            a.ELEM_DIFF_MAT_Y(e, r, q, k) = area * c[r - 1] * c[q - 1];
                            // The gradients of the three shape functions cancel, so each row sums
                            // to zero and a uniform field is not changed by the current. For the
                            // triangle with area 50 and gradients b = -0.1, 0.1, 0 and c = 0,
                            // -0.1, 0.1, a row is -0.5, 0.333, 0.167.
                            a.ELEM_ADV_MAT(e, r, q, k) = area / 3.0 * (u * b[q - 1] + v * c[q - 1]);
                        }
                        // The mass matrix of a linear triangle of area 50: 8.33 on the diagonal
                        // and 4.17 elsewhere, so a row sums to a third of the area. The 50 is
                        // written in and holds only for the 10 m lattice.
                        invh(e, r, q, k) = (r == q ? 2.0 : 1.0) * 50.0 / 12.0;
                        // Nine entries go into six slots, so an off-diagonal slot is written
                        // twice. That works only because invh is symmetric, and both kernels'
                        // tables then hold the same values.
                        a.ELEM_MASS_INVH(e, symmetricSlot(r, q), k) = invh(e, r, q, k);
                    }
                // The fixed tables vary a little by layer, 5.1, 5.2, 5.0 and so on, while the
                // current gives 3.0 and 1.0 in every layer.
                a.ELEM_UPEAK(e, k) = which == 0 ? 5.0 + 0.1 * (k % 3) : u * 10.0;
                a.ELEM_VPEAK(e, k) = which == 0 ? 1.0 : v * 10.0;
            }
        }
    }

    // The position in this list is what ties a constituent to its loss, gain and difference arrays
    // in BM_Wq10Reference; reorder the lists together.
    std::vector<solver::FArray<double, 2>*> constituents()
    {
        ModelArrays& a = *m;
        return {&a.RIN10, &a.RPO10, &a.RDO10, &a.TNI10, &a.TNPO10, &a.TNDO10, &a.DO10, &a.SS10};
    }

    // Smooth fields, refilled before each benchmark.
    void fillFields()
    {
        ModelArrays& a = *m;
        const std::int64_t nn = a.TEMPERATURE.extent(1);
        // Walks the raw storage, taking the node index as the fastest one. q % nn is then the
        // node, adding less than 0.001, and q / nn the column, adding 0.01 each: chlorinity in
        // layer 3 starts at 10.02. In the grouped arrays the columns run on, so the second group
        // starts 0.1 above the first.
        auto fill = [&](double* p, std::int64_t count, double base) {
            for (std::int64_t q = 0; q < count; ++q)
                p[q] = base + 1e-3 * static_cast<double>(q % nn) / nn + 1e-2 * static_cast<double>(q / nn);
        };
        fill(a.TEMPERATURE.data(), a.TEMPERATURE.size(), 20.0);
        fill(a.CHLORINITY.data(), a.CHLORINITY.size(), 10.0);
        fill(a.CHL10.data(), a.CHL10.size(), 5.0);
        fill(a.ZPN10.data(), a.ZPN10.size(), 2.0);
        for (auto* t : constituents()) fill(t->data(), t->size(), 3.0);
    }
};

// Built on the first call, which the benchmarks make before their timed loop, and kept until the
// program ends. Whatever one benchmark leaves in the arrays is seen by the next unless it is
// refilled.
ScalarCase& sharedCase()
{
    static ScalarCase c;
    return c;
}

void report(benchmark::State& state, const ScalarCase& c, double before, double nominalGb)
{
    state.counters["alloc_MB"] = c.allocatedMb;
    state.counters["peak_MB"] = bench::peakMegabytes();
    state.counters["growth_MB"] = bench::peakMegabytes() - before;
    // The counter holds bytes, and kIsRate divides them by the measured time. A nominal 1.0 at 20
    // ms per step shows as 50 GB/s.
    state.counters["GBps"] =
        benchmark::Counter(nominalGb * 1e9 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The plain update loop: every scalar by itself, layer by layer over the
// nodes that have the layer (along the columns).
void plainUpdate(const ModelArrays& a, solver::FArray<double, 2>& c, const solver::FArray<double, 2>& loss,
                 const solver::FArray<double, 2>* gain, bool floor)
{
    const std::int64_t nn = c.extent(1);
    for (std::int32_t k = 1; k <= kLayers; ++k)
        for (std::int64_t n = 1; n <= nn; ++n) {
            // Nodes without the layer, with zero volume or with an inactive layer keep their old
            // value.
            if (a.NODE_NLAYER(n) < k || a.NODE_VOLUME(n, k) == 0.0 || a.ACTIVE_LAYER(n, k) != 1) continue;
            // A null gain counts as zero. With a value of 10, a loss of 2, a gain of 0.5 and the
            // factor 0.01, the result is 10 - 1.5 * 0.01 = 9.985.
            const double v = c(n, k) - (loss(n, k) - (gain ? (*gain)(n, k) : 0.0)) * a.NODE_DT_VOLUME(n, k);
            // With floor set, a negative result is cut to 0. Temperature is updated without it,
            // since it may go below zero.
            c(n, k) = floor && v < 0.0 ? 0.0 : v;
        }
}

// Fixed figures, not measured ones. Transport and reference of one kind share a figure, so the
// ratio of their GBps values is simply the inverse ratio of their times.
constexpr double kDensityGb = 1.0, kQualityGb = 2.2; // nominal traffic of one step

// Times one density step `body` on the shared case: both losses cleared
// before each run, the nominal traffic of a density step reported.
template <typename Body>
void timeDensityStep(benchmark::State& state, Body body)
{
    // Fetching the case, switching tables and refilling fields all come before the loop and stay
    // out of the timing.
    ScalarCase& c = sharedCase();
    c.elementTables(static_cast<int>(state.range(0)));
    c.fillFields();
    ModelArrays& a = *c.m;
    const double before = bench::peakMegabytes();
    // Only the losses are reset per iteration. The fields are not refilled, so an update in the
    // body carries on from the result of the iteration before.
    for (auto _ : state) {
        a.TEMPERATURE_LOSS.fill(0.0);
        a.CHLORINITY_LOSS.fill(0.0);
        body(a);
        benchmark::ClobberMemory();
    }
    report(state, c, before, kDensityGb);
}

void BM_DensityTransport(benchmark::State& state)
{
    timeDensityStep(state, [](ModelArrays& a) {
        DEN_DIFFUSION(a, conditions());
        // The same choices as the plainUpdate calls of the reference: no gains, true for
        // chlorinity and false for temperature. They have to match for the two timings to be
        // comparable.
        advanceScalars(a, static_cast<std::int32_t>(a.TEMPERATURE.extent(1)),
                       {{&a.CHLORINITY, &a.CHLORINITY_LOSS, nullptr, true},
                        {&a.TEMPERATURE, &a.TEMPERATURE_LOSS, nullptr, false}});
    });
}

void BM_DensityTransportKnudsen(benchmark::State& state)
{
    timeDensityStep(state, [](ModelArrays& a) {
        DEN_DIFFUSION(a, conditions());
        KNUDSEN_DENSITY_FIELD(a);
    });
}

// The kernels are called one after another on the same two loss arrays, and the plain updates come
// last because they read the finished losses.
void BM_DensityReference(benchmark::State& state)
{
    timeDensityStep(state, [](ModelArrays& a) {
        SCATTER_ELEMENT_PRODUCTS(a.LAYER_NELEM, a.ACTIVE_ELEM_NLAYER, a.ELEM_LIST_NODES,
                                 {{&a.TEMPERATURE_LOSS, &a.TEMPERATURE, &a.DEN_DIFF_EX, &a.DEN_DIFF_EY},
                                  {&a.CHLORINITY_LOSS, &a.CHLORINITY, &a.DEN_DIFF_EX, &a.DEN_DIFF_EY}},
                                 a.ELEM_ADV_MAT, a.ELEM_DIFF_MAT_X, a.ELEM_DIFF_MAT_Y);
        // mass3 and invh are members of ScalarCase, which the body is not given, so they are
        // fetched through sharedCase(). By then it only returns the existing object.
        BUILD_LAYER_ELEMENT_MATRICES(
            a.LAYER_NELEM, a.ACTIVE_ELEM_NLAYER, a.ELEM_LIST, a.ELEM_LIST_NODES,
            {{&a.TEMPERATURE_LOSS, &a.DT_VERT, &a.W_VEL}, {&a.CHLORINITY_LOSS, &a.DCL_VERT, &a.W_VEL}},
            sharedCase().mass3);
        SUM_LAYER_NODE_WEIGHTS(
            a.LAYER_NELEM, a.ACTIVE_ELEM_NLAYER, a.ELEM_LIST_NODES,
            {{&a.TEMPERATURE_LOSS, &a.DT_VERT, &a.EDDY_DIFF_V}, {&a.CHLORINITY_LOSS, &a.DCL_VERT, &a.EDDY_DIFF_V}},
            sharedCase().invh);
        plainUpdate(a, a.CHLORINITY, a.CHLORINITY_LOSS, nullptr, true);
        plainUpdate(a, a.TEMPERATURE, a.TEMPERATURE_LOSS, nullptr, false);
    });
}

void BM_Wq10Transport(benchmark::State& state)
{
    ScalarCase& c = sharedCase();
    c.elementTables(static_cast<int>(state.range(0)));
    c.fillFields();
    ModelArrays& a = *c.m;
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        // Part of the timed step, here and in the reference alike, so both carry the cost of
        // clearing.
        clearLosses(a, WaterQualityModel::Detailed);
        WQ10_DIFFUSION(a, conditions());
        WQ10_UPDATE(a);
        benchmark::ClobberMemory();
    }
    report(state, c, before, kQualityGb);
}

void BM_Wq10Reference(benchmark::State& state)
{
    ScalarCase& c = sharedCase();
    c.elementTables(static_cast<int>(state.range(0)));
    c.fillFields();
    ModelArrays& a = *c.m;
    using R2 = solver::FArray<double, 2>;
    // Views in the order field, loss, gain, differences per group (CHL10
    // groups, then ZPN10 groups), as the case made them.
    std::vector<R2*> field, loss, gain, diffs;
    const std::size_t groups = kPhyto + kZoo;
    for (std::size_t q = 0; q < groups; ++q) {
        // kind is where the plankton kind starts in views, g the group within it and count the
        // distance between its four blocks. For q = 7 they are 24, 1 and 6, so the field is view
        // 25, the loss 31, the gain 37 and the differences 43.
        const std::size_t kind = q < kPhyto ? 0 : 4 * kPhyto, g = q < kPhyto ? q : q - kPhyto,
                          count = q < kPhyto ? kPhyto : kZoo;
        field.push_back(&c.views[kind + g]);
        loss.push_back(&c.views[kind + count + g]);
        gain.push_back(&c.views[kind + 2 * count + g]);
        diffs.push_back(&c.views[kind + 3 * count + g]);
    }
    const std::vector<R2*> cs = c.constituents();
    const std::vector<R2*> cl = {&a.RIN10_LOSS,  &a.RPO10_LOSS,  &a.RDO10_LOSS, &a.TNI10_LOSS,
                                 &a.TNPO10_LOSS, &a.TNDO10_LOSS, &a.DO10_LOSS,  &a.SS10_LOSS};
    // DO10 has no gain array; the null in seventh place keeps the lists aligned, and plainUpdate
    // reads it as no gain.
    const std::vector<R2*> cg = {&a.RIN10_GAIN,  &a.RPO10_GAIN,  &a.RDO10_GAIN, &a.TNI10_GAIN,
                                 &a.TNPO10_GAIN, &a.TNDO10_GAIN, nullptr,       &a.SS10_GAIN};
    const std::vector<R2*> cd = {&a.RIN10_VERT,  &a.RPO10_VERT,  &a.RDO10_VERT, &a.TNI10_VERT,
                                 &a.TNPO10_VERT, &a.TNDO10_VERT, &a.DO10_VERT,  &a.SS10_VERT};
    std::vector<ScatterTerms> scatter;
    std::vector<InterfaceTerms> advection;
    std::vector<ExchangeTerms> exchange;
    // Plankton groups get scatter and interface terms but no exchange term. The constituents below
    // get all three, so the lists end with 20, 20 and 8 entries.
    for (std::size_t q = 0; q < groups; ++q) {
        scatter.push_back({loss[q], field[q], &a.WQ_DIFF_EX, &a.WQ_DIFF_EY});
        advection.push_back({loss[q], diffs[q], &a.W_VEL});
    }
    for (std::size_t q = 0; q < cs.size(); ++q) {
        scatter.push_back({cl[q], cs[q], &a.WQ_DIFF_EX, &a.WQ_DIFF_EY});
        advection.push_back({cl[q], cd[q], &a.W_VEL});
        exchange.push_back({cl[q], cd[q], &a.EDDY_DIFF_V});
    }
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        clearLosses(a, WaterQualityModel::Detailed);
        SCATTER_ELEMENT_PRODUCTS(a.LAYER_NELEM, a.ACTIVE_ELEM_NLAYER, a.ELEM_LIST_NODES, scatter, a.ELEM_ADV_MAT,
                                 a.ELEM_DIFF_MAT_X, a.ELEM_DIFF_MAT_Y);
        BUILD_LAYER_ELEMENT_MATRICES(a.LAYER_NELEM, a.ACTIVE_ELEM_NLAYER, a.ELEM_LIST, a.ELEM_LIST_NODES, advection,
                                     c.mass3);
        SUM_LAYER_NODE_WEIGHTS(a.LAYER_NELEM, a.ACTIVE_ELEM_NLAYER, a.ELEM_LIST_NODES, exchange, c.invh);
        // The updates follow all three kernels, as each scalar's loss is complete only then. All
        // 20 scalars are floored at zero.
        for (std::size_t q = 0; q < groups; ++q) plainUpdate(a, *field[q], *loss[q], gain[q], true);
        for (std::size_t q = 0; q < cs.size(); ++q) plainUpdate(a, *cs[q], *cl[q], cg[q], true);
        benchmark::ClobberMemory();
    }
    report(state, c, before, kQualityGb);
}

// a = b + s c over three arrays of the size of the 20 detailed-model fields.
void BM_Triad(benchmark::State& state)
{
    // 317 * 317 * 10 * 20 = 20097800 doubles, about 161 MB per array and 482 MB for the three. The
    // 8 stands for the entries of constituents() and has to follow that list.
    const std::size_t n = std::size_t(kSide) * kSide * kLayers * (kPhyto + kZoo + 8);
    std::vector<double> x(n, 1.0), y(n, 2.0), z(n, 0.0);
    for (auto _ : state) {
        // The restricted pointers promise that the arrays do not overlap, which lets the compiler
        // vectorise the loop without overlap checks.
        double* __restrict zp = z.data();
        const double* __restrict xp = x.data(), * __restrict yp = y.data();
        for (std::size_t q = 0; q < n; ++q) zp[q] = xp[q] + 0.5 * yp[q];
        benchmark::ClobberMemory();
    }
    // 24 bytes per element are two doubles read and one written; a cache line fetched only to be
    // overwritten is not counted.
    state.counters["GBps"] = benchmark::Counter(24.0 * static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// Initialising this constant runs the registration before main. It only records the functions, so
// the shared case is not built until a benchmark runs.
const bool registered = [] {
    for (auto [name, fn] :
         {std::pair<const char*, void (*)(benchmark::State&)>{"BM_DensityTransport", BM_DensityTransport},
          {"BM_DensityReference", BM_DensityReference},
          {"BM_DensityTransportKnudsen", BM_DensityTransportKnudsen},
          {"BM_Wq10Transport", BM_Wq10Transport},
          {"BM_Wq10Reference", BM_Wq10Reference},
          {"BM_Triad", BM_Triad}}) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, fn);
        // The triad reads no argument. The others call state.range(0) and so need one; each runs
        // with both sets of element tables.
        if (fn != BM_Triad) b->Arg(0)->Arg(1);
        // Wall time is reported and is also the divisor of the GBps counters.
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    return true;
}();

} // namespace
