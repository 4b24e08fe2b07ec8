// The vertical passes of the scalar transport on node columns: the
// advection through the interfaces keeps the content and a uniform field,
// makes no new extremum and keeps a front sharper than the upwind value
// alone; the vertical diffusion of columns with thin layers is implicit,
// keeps the content and the bounds where the explicit update swings; the
// explicit vertical diffusion takes the interfaces' consistent matrices
// where the bounds allow, and keeps the bounds where they would not.

#include "layerflow/testsupport/Fixtures.h"
#include "layerflow/testsupport/LayeredModel.h"

#include "layerflow/mesh/Kernels.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/ScalarVolumes.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/mixing/VerticalTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace layerflow;
using Real2 = solver::FArray<double, 2>;

// Node columns without a mesh: `layers` of each node, lumped areas,
// thicknesses and the volumes the update divides by (those at the start of
// the step equal to the new ones), a vertical velocity and one scalar.
struct Columns {
    ModelArrays m;
    Real2 w, c, d, t;
    int nodes, top;

    Columns(const std::vector<int>& layers, std::mt19937& gen, double courant)
        : nodes(static_cast<int>(layers.size())), top(*std::max_element(layers.begin(), layers.end()))
    {
        m.NODE_NLAYER.allocate(nodes);
        for (auto* a : {&m.LUMPED_MASS, &m.LAYER_THICK, &m.NODE_VOLUME, &m.NODE_DT_VOLUME}) a->allocate(nodes, top);
        m.H_SURF.allocate(nodes);
        for (auto* a : {&w, &c, &d, &t}) a->allocate(nodes, top);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        const double dt = 10.0;
        for (int n = 1; n <= nodes; ++n) {
            m.NODE_NLAYER(n) = layers[std::size_t(n - 1)];
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
                m.LUMPED_MASS(n, k) = 50.0 + 50.0 * u(gen);
                m.LAYER_THICK(n, k) = 0.2 + 2.0 * u(gen);
                if (k == 1) m.H_SURF(n) = m.LAYER_THICK(n, k);
                m.NODE_VOLUME(n, k) = newVolume(m, n, k);
                m.NODE_DT_VOLUME(n, k) = dt / m.NODE_VOLUME(n, k);
            }
            // Fluxes of either sign, at most `courant` of the thinner layer
            // beside the interface per step.
            for (int k = 1; k < m.NODE_NLAYER(n); ++k) {
                const double v = std::min(newVolume(m, n, k), newVolume(m, n, k + 1));
                w(n, k) = (2.0 * u(gen) - 1.0) * courant * v / dt / m.LUMPED_MASS(n, k + 1);
            }
        }
    }

    void differences()
    {
        d.fill(0.0);
        for (int n = 1; n <= nodes; ++n)
            for (int k = 1; k < m.NODE_NLAYER(n); ++k) d(n, k) = c(n, k) - c(n, k + 1);
    }

    // The terms of the vertical advection alone.
    void advect()
    {
        differences();
        t.fill(0.0);
        verticalAdvection(m, w, nodes, {{&t, &c, &d}});
    }

    // The update: every layer moved by its rate times its terms.
    void update()
    {
        for (int n = 1; n <= nodes; ++n)
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) c(n, k) -= transportRate(m, n, k) * t(n, k);
    }
};

std::vector<int> randomLayers(std::mt19937& gen, int nodes)
{
    std::uniform_int_distribution<int> layers(1, 9);
    std::vector<int> v;
    for (int n = 0; n < nodes; ++n) v.push_back(layers(gen));
    return v;
}

TEST(VerticalAdvection, KeepsTheContentAndAUniformField)
{
    std::mt19937 gen(5);
    Columns col(randomLayers(gen, 300), gen, 0.5);
    col.c.fill(3.25);
    col.advect();
    for (double v : col.t) EXPECT_EQ(v, 0.0);
    // Any field: what a layer gives the other takes, so the column's terms
    // add up to the advective change of its content, the sum of each
    // interface's flux times its difference (whatever the interface value).
    std::normal_distribution<double> z(10.0, 3.0);
    for (double& v : col.c) v = z(gen);
    col.advect();
    for (int n = 1; n <= col.nodes; ++n) {
        double terms = 0.0, flow = 0.0;
        for (int k = 1; k <= col.m.NODE_NLAYER(n); ++k) terms += col.t(n, k);
        for (int k = 1; k < col.m.NODE_NLAYER(n); ++k) flow += col.m.LUMPED_MASS(n, k + 1) * col.w(n, k) * col.d(n, k);
        EXPECT_NEAR(terms, flow, 1e-12 * (std::fabs(flow) + 1.0)) << n;
    }
}

// Random columns, fluxes up to half the thinner layer per step: after the
// step every layer lies within the old values of the layers up to two
// away (its bounds are the old and upwind values of itself and its
// neighbours, and an upwind value lies within those of its layer's
// neighbours), so no column leaves its range.
TEST(VerticalAdvection, MakesNoNewExtremum)
{
    std::mt19937 gen(11);
    std::normal_distribution<double> z(10.0, 3.0);
    for (int round = 0; round < 20; ++round) {
        Columns col(randomLayers(gen, 200), gen, 0.5);
        for (double& v : col.c) v = z(gen);
        const Real2 old = col.c;
        col.advect();
        col.update();
        for (int n = 1; n <= col.nodes; ++n) {
            const int nl = col.m.NODE_NLAYER(n);
            for (int k = 1; k <= nl; ++k) {
                double lo = old(n, k), hi = old(n, k);
                for (int j = std::max(1, k - 2); j <= std::min(nl, k + 2); ++j)
                    lo = std::min(lo, old(n, j)), hi = std::max(hi, old(n, j));
                ASSERT_GE(col.c(n, k), lo - 1e-12 * std::fabs(lo)) << n << ", " << k;
                ASSERT_LE(col.c(n, k), hi + 1e-12 * std::fabs(hi)) << n << ", " << k;
            }
        }
    }
}

// A front carried up a column of 40 equal layers at a fifth of a layer a
// step for 50 steps (ten layers): it stays within its two values and
// spreads over fewer layers than with the upwind value alone, and its
// middle moves ten layers.
TEST(VerticalAdvection, KeepsAFrontSharperThanTheUpwindValue)
{
    std::mt19937 gen(3);
    Columns col(std::vector<int>(2, 40), gen, 0.0);
    for (int n = 1; n <= 2; ++n)
        for (int k = 1; k <= 40; ++k) {
            col.m.LUMPED_MASS(n, k) = 100.0;
            col.m.LAYER_THICK(n, k) = 1.0;
            col.m.H_SURF(n) = 1.0;
            col.m.NODE_VOLUME(n, k) = 100.0;
            col.m.NODE_DT_VOLUME(n, k) = 1.0 / 100.0;
            col.c(n, k) = k > 25 ? 1.0 : 0.0;
            if (k < 40) col.w(n, k) = 0.2; // one step of 1 s: a fifth of a layer
        }
    Real2 upwind = col.c;
    for (int step = 0; step < 50; ++step) {
        col.advect();
        col.update();
        for (int n = 1; n <= 2; ++n) {
            const Real2 before = upwind;
            for (int k = 1; k < 40; ++k) upwind(n, k) += 0.2 * (before(n, k + 1) - before(n, k));
        }
    }
    auto spread = [](const Real2& a) {
        int between = 0, filled = 0;
        for (int k = 1; k <= 40; ++k) {
            between += a(1, k) > 0.01 && a(1, k) < 0.99;
            filled += a(1, k) >= 0.5;
        }
        return std::make_pair(between, filled);
    };
    for (int k = 1; k <= 40; ++k) {
        EXPECT_GE(col.c(1, k), -1e-12);
        EXPECT_LE(col.c(1, k), 1.0 + 1e-12);
    }
    const auto limited = spread(col.c), plain = spread(upwind);
    EXPECT_EQ(limited.second, 25);
    EXPECT_LT(limited.first, plain.first / 2) << plain.first;
}

// The layered basin of the transport tests (three layers of 1.5 m), its
// lowest layer thinned to 2 cm over part of it, the vertical diffusivity
// raised so that those columns' explicit diffusion number is far above
// its limit.
class ThinLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        lftest::buildLayeredModel(lm_, 600.0, 300.0, 60.0);
        ModelArrays& m = *lm_.m;
        GlobalConditions& gc = conditions();
        gc.IDH_PARA = 0;
        gc.IDV_PARA = 1;
        lm_.setColumns([](double x, double, int k) { return k == 3 && x > 400.0 ? 0.02 : 1.5; });
        lm_.setStepFriction(gc);
        INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
        m.DEN_DIFF_H1.fill(0.5);
        m.DEN_DIFF_H2.fill(0.5);
        m.DEN_DIFF_V.fill(0.02);
        m.W_VEL.fill(0.0);
        m.ELEM_ADV_MAT.fill(0.0);
        m.ELEM_UPEAK.fill(0.0);
        m.ELEM_VPEAK.fill(0.0);
        m.HEAT_FORCE.fill(0.0);
        lm_.setField(m.CHLORINITY, [](double, double, int k) { return k == 3 ? 12.0 : 2.0; });
        m.TEMPERATURE.fill(15.0);
    }

    // The largest explicit diffusion number of a layer, from the weights.
    double largestNumber()
    {
        ModelArrays& m = *lm_.m;
        Real2 W(lm_.nnode(), 2);
        verticalDiffusionWeights(m, lm_.nnode(), 3, W);
        double largest = 0.0;
        for (int n = 1; n <= lm_.nnode(); ++n)
            for (int k = 1; k <= 3; ++k)
                largest =
                    std::max(largest, transportRate(m, n, k) * ((k > 1 ? W(n, k - 1) : 0.0) + (k < 3 ? W(n, k) : 0.0)));
        return largest;
    }

    double content(const Real2& c)
    {
        const ModelArrays& m = *lm_.m;
        double s = 0.0;
        for (int n = 1; n <= lm_.nnode(); ++n)
            for (int k = 1; k <= 3; ++k) s += newVolume(m, n, k) * c(n, k);
        return s;
    }

    lftest::LayeredModel lm_;
};

TEST_F(ThinLayers, TheColumnsThatWouldSwingDiffuseImplicitly)
{
    ModelArrays& m = *lm_.m;
    DEN_DIFFUSION(m, conditions()); // the diffusivities
    const double largest = largestNumber();
    EXPECT_GT(largest, 10.0);
    Real2 W(lm_.nnode(), 2);
    verticalDiffusionWeights(m, lm_.nnode(), 3, W);
    Real2 rates;
    transportRates(m, lm_.nnode(), 3, rates);
    std::vector<std::int32_t> columns;
    implicitDiffusionColumns(m, W, rates, lm_.nnode(), 3, columns);
    // Exactly the columns with a layer whose number is above 1: those over
    // the thin layer, and none where every layer is 1.5 m thick.
    ASSERT_FALSE(columns.empty());
    for (const std::int32_t n : columns) EXPECT_GT(lm_.x(n), 350.0) << n;
    const double before = content(m.CHLORINITY);
    for (int step = 0; step < 200; ++step) {
        m.TEMPERATURE_LOSS.fill(0.0);
        m.CHLORINITY_LOSS.fill(0.0);
        DEN_DIFFUSION(m, conditions());
        KNUDSEN_DENSITY_FIELD(m);
        for (int n = 1; n <= lm_.nnode(); ++n)
            for (int k = 1; k <= 3; ++k) {
                ASSERT_GE(m.CHLORINITY(n, k), 2.0 - 1e-9) << step << ": " << n << ", " << k;
                ASSERT_LE(m.CHLORINITY(n, k), 12.0 + 1e-9) << step << ": " << n << ", " << k;
                ASSERT_NEAR(m.TEMPERATURE(n, k), 15.0, 1e-9);
            }
    }
    EXPECT_NEAR(content(m.CHLORINITY) / before, 1.0, 1e-12);
    // The thin layer took the water above it within its first steps.
    for (const std::int32_t n : columns) EXPECT_LT(m.CHLORINITY(n, 3), 12.0 - 1.0) << n;
}

// Where every column's explicit update holds, the implicit pass is not
// taken.
TEST_F(ThinLayers, NoColumnIsImplicitWhereTheExplicitUpdateHolds)
{
    ModelArrays& m = *lm_.m;
    m.DEN_DIFF_V.fill(1e-6);
    DEN_DIFFUSION(m, conditions());
    EXPECT_LT(largestNumber(), 1.0);
    Real2 W(lm_.nnode(), 2);
    verticalDiffusionWeights(m, lm_.nnode(), 3, W);
    Real2 rates;
    transportRates(m, lm_.nnode(), 3, rates);
    std::vector<std::int32_t> columns = {7};
    implicitDiffusionColumns(m, W, rates, lm_.nnode(), 3, columns);
    EXPECT_TRUE(columns.empty());
}

// A basin of 15 x 6 nodes 40 m apart (right triangles), three layers of
// 1.5 m, at rest; the density model with a small horizontal diffusivity and
// a large vertical one (1e-2 m2/s), 10-s steps. On right triangles the
// horizontal terms have no pair of corners to bound, so that the flux
// correction holds the vertical diffusion's consistent part alone.
class ConsistentVertical : public ::testing::Test {
protected:
    static constexpr int kNx = 15, kNy = 6;
    static constexpr double kDx = 40.0;

    void SetUp() override
    {
        lftest::buildLayeredModel(lm_, lftest::gridMesh(kNx, kNy, kDx, kDx));
        ModelArrays& m = *lm_.m;
        GlobalConditions& gc = conditions();
        gc.DT = 10.0;
        gc.IDH_PARA = 0;
        gc.IDV_PARA = 1;
        lm_.setColumns([](double, double, int) { return 1.5; });
        lm_.setStepFriction(gc);
        INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
        m.DEN_DIFF_H1.fill(1e-3);
        m.DEN_DIFF_H2.fill(1e-3);
        m.DEN_DIFF_V.fill(10.0);
        m.W_VEL.fill(0.0);
        m.ELEM_ADV_MAT.fill(0.0);
        m.ELEM_UPEAK.fill(0.0);
        m.ELEM_VPEAK.fill(0.0);
        m.HEAT_FORCE.fill(0.0);
        m.TEMPERATURE.fill(15.0);
    }

    // The chlorinity terms of one transport step with the given horizontal
    // terms (the bounded form alone: the vertical diffusion on the lumped
    // weights only).
    Real2 terms(HorizontalTerms form)
    {
        ModelArrays& m = *lm_.m;
        const GlobalConditions& gc = conditions();
        TransportBatch b;
        b.vertical = {{&m.TEMPERATURE_LOSS, &m.TEMPERATURE, &m.DT_VERT},
                      {&m.CHLORINITY_LOSS, &m.CHLORINITY, &m.DCL_VERT}};
        b.nodes = lm_.nnode();
        b.surfaceHeat = &m.HEAT_FORCE;
        TransportCoefficients co{gc.densityHorizontal(), gc.densityVertical(), &m.DEN_DIFF_H1, &m.DEN_DIFF_H2,
                                 &m.DEN_DIFF_V,          &m.DEN_DIFF_EX,       &m.DEN_DIFF_EY};
        co.horizontalTerms = form;
        m.TEMPERATURE_LOSS.fill(0.0);
        m.CHLORINITY_LOSS.fill(0.0);
        diffuseScalars(m, co, b);
        return m.CHLORINITY_LOSS;
    }

    // What the consistent vertical diffusion (SUM_LAYER_NODE_WEIGHTS) adds to
    // the lumped one, on the differences and diffusivities of the last step.
    Real2 consistentPart()
    {
        ModelArrays& m = *lm_.m;
        Real2 consistent(lm_.nnode(), 3), lumped(lm_.nnode(), 3), W(lm_.nnode(), 2);
        consistent.fill(0.0);
        lumped.fill(0.0);
        // The kernel takes the matrices by their nine entries.
        const auto& invh = m.ELEM_MASS_INVH;
        solver::FArray<double, 4> full(invh.extent(1), 3, 3, invh.extent(3));
        for (std::int64_t k = 1; k <= invh.extent(3); ++k)
            for (int c = 1; c <= 3; ++c)
                for (int r = 1; r <= 3; ++r)
                    for (std::int64_t i = 1; i <= invh.extent(1); ++i)
                        full(i, r, c, k) = invh(i, symmetricSlot(r, c), k);
        SUM_LAYER_NODE_WEIGHTS(m.LAYER_NELEM, m.ACTIVE_ELEM_NLAYER, m.ELEM_LIST_NODES, consistent, m.DCL_VERT,
                               m.EDDY_DIFF_V, full);
        verticalDiffusionWeights(m, lm_.nnode(), 3, W);
        explicitVerticalDiffusion(m, W, lm_.nnode(), 3, {}, {{&lumped, &m.CHLORINITY, &m.DCL_VERT}});
        for (int n = 1; n <= lm_.nnode(); ++n)
            for (int k = 1; k <= 3; ++k) consistent(n, k) -= lumped(n, k);
        return consistent;
    }

    double content(const Real2& c)
    {
        const ModelArrays& m = *lm_.m;
        double s = 0.0;
        for (int n = 1; n <= lm_.nnode(); ++n)
            for (int k = 1; k <= 3; ++k) s += newVolume(m, n, k) * c(n, k);
        return s;
    }

    lftest::LayeredModel lm_;
};

// Chlorinity 5 + x / 400 m in the top layer, and differences across the
// interfaces that grow along x (1 + x / 200 m and 2 + x / 100 m), in layers
// of 1.5 m and of 1, 1.5 and 2.5 m; and the same with a slope along y in
// every layer (the walls along x then hold no extremum). Away from the node
// layers that are an extremum of their ring (the basin's two ends; with
// the slope along y two corners) and from their ring neighbours (whose
// pairs with them the limiter cuts), walls included, the terms are the
// lumped ones plus all of the consistent part (the consistent form of the
// vertical diffusion, within round-off).
TEST_F(ConsistentVertical, TakesTheConsistentFormWhereTheBoundsAllow)
{
    ModelArrays& m = *lm_.m;
    for (const bool uneven : {false, true})
        for (const double alongY : {0.0, 1.0}) {
            SCOPED_TRACE(std::string(uneven ? "uneven" : "even") + " layers, slope along y " + std::to_string(alongY));
            lm_.setColumns([&](double, double, int k) { return uneven ? (k == 1 ? 1.0 : k == 2 ? 1.5 : 2.5) : 1.5; });
            lm_.setStepFriction(conditions());
            INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
            lm_.setField(m.CHLORINITY, [&](double x, double y, int k) {
                const double top = 5.0 + x / 400.0 + alongY * y / 300.0;
                return k == 1   ? top
                       : k == 2 ? top + 1.0 + x / 200.0 + alongY * y / 250.0
                                : top + 3.0 + x / 200.0 + x / 100.0 + alongY * y / 150.0;
            });
            const Real2 lumped = terms(HorizontalTerms::Bounded);
            const Real2 part = consistentPart();
            const Real2 corrected = terms(HorizontalTerms::FluxCorrected);
            // Node layers that are an extremum of their ring's values.
            const auto extremum = [&](int n, int k) {
                double hi = -1e300, lo = 1e300;
                for (int r = 2; r <= m.NODE_RING_COUNT(n) - 1; ++r) {
                    hi = std::max(hi, m.CHLORINITY(m.NODE_RING(n, r), k));
                    lo = std::min(lo, m.CHLORINITY(m.NODE_RING(n, r), k));
                }
                return m.CHLORINITY(n, k) >= hi || m.CHLORINITY(n, k) <= lo;
            };
            double largest = 0.0, off = 0.0, offWall = 0.0, lumpedLargest = 0.0, sum = 0.0, sumAbs = 0.0;
            int walls = 0;
            for (int n = 1; n <= lm_.nnode(); ++n)
                for (int k = 1; k <= 3; ++k) {
                    sum += corrected(n, k) - lumped(n, k);
                    sumAbs += std::fabs(corrected(n, k) - lumped(n, k));
                    bool near = extremum(n, k);
                    for (int r = 2; r <= m.NODE_RING_COUNT(n) - 1; ++r) near = near || extremum(m.NODE_RING(n, r), k);
                    if (near) continue;
                    largest = std::max(largest, std::fabs(part(n, k)));
                    lumpedLargest = std::max(lumpedLargest, std::fabs(lumped(n, k)));
                    const double d = std::fabs(corrected(n, k) - lumped(n, k) - part(n, k));
                    double& worst = m.NODE_CODE(n) != 0 ? offWall : off;
                    worst = std::max(worst, d);
                    walls += m.NODE_CODE(n) != 0 ? 1 : 0;
                }
            // The consistent part is no round-off here, and the correction
            // takes it all (to the round-off of the terms: a share of 0.999
            // would be off by 1e-3 of the part), at the walls too (with the
            // slope along y); what it moves stays in the layer (the content
            // is kept).
            EXPECT_GT(largest, 1e-3 * lumpedLargest);
            EXPECT_LE(off, 1e-9 * lumpedLargest) << largest;
            EXPECT_LE(offWall, 1e-9 * lumpedLargest) << largest;
            if (alongY > 0.0) {
                EXPECT_GT(walls, 2 * kNx);
            }
            EXPECT_LE(std::fabs(sum), 1e-12 * sumAbs);
        }
}

// Chlorinity 2 everywhere but one column in the middle of the basin, 12
// below its top layer: the consistent form takes from the neighbours'
// second layers what the column's difference gives them, below the 2 they
// hold (the lumped weights move a node layer only towards the layers above
// and below it). With the correction the chlorinity stays within 2 and 12
// to 1e-12 of the range in every step, and the content is kept.
TEST_F(ConsistentVertical, KeepsTheBoundsWhereTheConsistentFormWouldNot)
{
    ModelArrays& m = *lm_.m;
    const double mx = 7 * kDx, my = 3 * kDx;
    lm_.setField(m.CHLORINITY,
                 [&](double x, double y, int k) { return std::hypot(x - mx, y - my) < 1.0 && k > 1 ? 12.0 : 2.0; });
    // One step with the whole consistent form: a neighbour below 2.
    const Real2 lumped = terms(HorizontalTerms::Bounded);
    const Real2 part = consistentPart();
    double lowest = 2.0;
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k)
            lowest = std::min(lowest, m.CHLORINITY(n, k) - transportRate(m, n, k) * (lumped(n, k) + part(n, k)));
    EXPECT_LT(lowest, 2.0 - 1e-3);
    const double before = content(m.CHLORINITY);
    double below = 0.0, above = 0.0;
    for (int step = 0; step < 50; ++step) {
        terms(HorizontalTerms::FluxCorrected);
        KNUDSEN_DENSITY_FIELD(m);
        for (int n = 1; n <= lm_.nnode(); ++n)
            for (int k = 1; k <= 3; ++k) {
                below = std::max(below, (2.0 - m.CHLORINITY(n, k)) / 10.0);
                above = std::max(above, (m.CHLORINITY(n, k) - 12.0) / 10.0);
            }
    }
    std::printf("the consistent form alone: %.3g below 2; corrected: %.3g below, %.3g above the range\n", lowest, below,
                above);
    EXPECT_LE(below, 1e-12);
    EXPECT_LE(above, 1e-12);
    EXPECT_NEAR(content(m.CHLORINITY) / before, 1.0, 1e-12);
    // The column has given its neighbours salt.
    EXPECT_LT(m.CHLORINITY(7 * 1 + 3 * kNx + 1, 2), 12.0 - 1e-3);
}

} // namespace
