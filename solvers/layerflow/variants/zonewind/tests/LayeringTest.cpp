// The layering of layerflow_zonewind: its vertical velocity against the
// base routine and an analytic field, volume over steps, the re-layering of
// flow and scalars (content kept, uniform fields kept, the base chain
// reproduced), and the records of the failed list checks.

#include "MomentumFixture.h"

#include "layerflow/hydro/Continuity.h"
#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/hydro/LayerLists.h"
#include "layerflow/hydro/Relayering.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/zonewind/Layering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace layerflow;

namespace {

using Field2 = solver::FArray<double, 2>;
using Field3 = solver::FArray<double, 3>;

template <typename T, int R>
bool sameBits(const solver::FArray<T, R>& a, const solver::FArray<T, R>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(T) * a.size()) == 0;
}

// A start-up state with the variant's arrays, Manning n = 0.03 and the
// start-up coefficients; density and the detailed ecosystem model (two
// phytoplankton and two zooplankton groups) switched on.
struct State {
    std::unique_ptr<lftest::Startup> s;
    std::unique_ptr<zonewind::ZonewindArrays> z = std::make_unique<zonewind::ZonewindArrays>();
    ModelArrays& m() const { return *s->m; }
    int nnode() const { return s->grid.nnode(); }
};

State makeState(lftest::StartupInput in)
{
    in.dimensions = [](Dimensions& d) {
        d.NNODE_DEN = d.NNODE;
        d.NELEM_DEN = d.NELEM;
        d.NNODE_WQ = d.NNODE_WQ10 = d.NNODE;
        d.NELEM_WQ = d.NELEM_WQ10 = d.NELEM;
        d.NPHYTO = 2;
        d.NZOO = 2;
    };
    State st;
    st.s = lftest::startUp(in);
    const char* current = nullptr;
    st.z->allocate(ArrayExtents(st.s->d, FieldRows::Full), current);
    ModelArrays& m = st.m();
    GlobalConditions& gc = st.s->gc;
    gc.ROUGH_MODE = 1;
    gc.icon(6) = 1;
    gc.icon(7) = 3;
    for (int e = 1; e <= st.s->grid.nelem(); ++e) {
        m.ELEM_MANNING(e) = 0.03;
        m.ELEM_GN2(e) = gc.GRAVITY * (0.03 * 0.03);
        for (int k = 1; k <= gc.NLAYER; ++k) m.INTER_STRESS_COEF(e, k) = 0.01;
    }
    for (int k = 1; k <= gc.NLAYER; ++k) m.DEN_INT(k) = 1000.0 + k;
    m.DENSITY.fill(1000.0);
    INIT_STEP_COEFFICIENTS(st.s->grid, m, gc, st.s->c);
    return st;
}

// The driver's copies of the velocities on the present layers and
// interfaces (0 elsewhere).
void refreshVelocityCopies(State& st)
{
    ModelArrays& m = st.m();
    zonewind::ZonewindArrays& z = *st.z;
    z.U_VEL_LAYER.fill(0.0);
    z.V_VEL_LAYER.fill(0.0);
    z.LAYER_THICK_STEP.fill(0.0);
    for (int n = 1; n <= st.nnode(); ++n)
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
            z.U_VEL_LAYER(n, k) = m.U_VEL(n, k);
            z.V_VEL_LAYER(n, k) = m.V_VEL(n, k);
            z.LAYER_THICK_STEP(n, k) = m.LAYER_THICK(n, k);
        }
}

void refreshVerticalCopy(State& st)
{
    ModelArrays& m = st.m();
    st.z->W_VEL_LAYER.fill(0.0);
    for (int n = 1; n <= st.nnode(); ++n)
        for (int k = 1; k <= m.NODE_NLAYER(n) - 1; ++k) st.z->W_VEL_LAYER(n, k) = m.W_VEL(n, k);
}

const lftest::Mesh& rectangle()
{
    static const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {400, 0}, {400, 250}, {0, 250}}, 500.0);
    return mesh;
}

// Random depths (a dry strip in the west), random bed, the east edge an
// open boundary group.
lftest::StartupInput randomColumns(const std::vector<double>& layerDepths, unsigned seed)
{
    lftest::StartupInput in;
    in.mesh = rectangle();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> depth(0.0, 5.0), bed(-1.0, 1.0);
    std::vector<int> east;
    for (int n = 1; n <= in.mesh.nnode(); ++n) {
        const double x = in.mesh.x[static_cast<std::size_t>(n - 1)];
        in.depth.push_back(x < 60.0 ? 0.0 : depth(rng));
        in.bed.push_back(bed(rng));
        if (x == 400.0) east.push_back(n);
    }
    in.groups = {east};
    in.layerDepths = layerDepths;
    return in;
}

TEST(ZonewindLayering, LayerFluxIsTheBaseWhereComputedAndZeroElsewhereAndSetly1IsTheBase)
{
    for (const std::vector<double>& lay : {std::vector<double>{}, {1.0}, {0.8, 0.6, 0.7, 0.5}}) {
        State st = makeState(randomColumns(lay, 7));
        ModelArrays& m = st.m();
        GlobalConditions& gc = st.s->gc;
        const int nl = gc.NLAYER, nnode = st.nnode();
        SCOPED_TRACE(nl);

        // SETLY1 after a change of the surface wet flags: the variant's call
        // gives the base arrays.
        State base = makeState(randomColumns(lay, 7));
        for (State* x : {&st, &base})
            for (int n = 1; n <= nnode; ++n)
                if (std::hypot(x->s->grid.NODE_X(n) - 250.0, x->s->grid.NODE_Y(n) - 120.0) < 60.0)
                    x->m().WET_LAYER(n, 1) = 0;
        layerflow::SETLY1(base.s->grid, base.m(), base.s->gc);
        zonewind::SETLY1(st.s->grid, m, gc);
        EXPECT_TRUE(sameBits(m.ELEM_LIST, base.m().ELEM_LIST));
        EXPECT_TRUE(sameBits(m.ELEM_LIST_NODES, base.m().ELEM_LIST_NODES));
        EXPECT_TRUE(sameBits(m.ACTIVE_ELEM_NLAYER, base.m().ACTIVE_ELEM_NLAYER));
        EXPECT_TRUE(sameBits(m.LAYER_NELEM, base.m().LAYER_NELEM));
        EXPECT_TRUE(sameBits(m.ACTIVE_LAYER, base.m().ACTIVE_LAYER));
        if (nl < 2) continue;

        // Random velocities, old vertical velocities everywhere, one node
        // layer switched off (as the walls switch a corner off: its triangles
        // stay listed), a discharge group.
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> vel(-0.5, 0.5);
        for (int n = 1; n <= nnode; ++n)
            for (int k = 1; k <= nl; ++k) {
                m.U_VEL(n, k) = vel(rng);
                m.V_VEL(n, k) = vel(rng);
                m.W_VEL(n, k) = 0.25 + 1e-3 * vel(rng);
            }
        std::vector<int> deep;
        for (int n = 1; n <= nnode; ++n)
            if (m.NODE_NLAYER(n) == nl && m.ACTIVE_LAYER(n, nl) == 1 && m.NODE_CODE(n) == 0) deep.push_back(n);
        ASSERT_GE(deep.size(), 1U);
        m.ACTIVE_LAYER(deep[0], 2) = 0;
        gc.NDISCH_BC = 1;
        m.DISCH_GROUP(1) = 1;
        refreshVelocityCopies(st);
        refreshVerticalCopy(st);
        const Field2 entry = m.W_VEL;

        layerflow::CORRECT_LAYER_FLUX(m, gc);
        const Field2 baseW = m.W_VEL;
        m.W_VEL = entry;
        zonewind::CORRECT_LAYER_FLUX(m, *st.z, gc);
        int computed = 0, cleared = 0;
        for (int n = 1; n <= nnode; ++n)
            for (int c = 1; c <= nl; ++c) {
                // The discharge group's nodes take their balance up too.
                const bool computes = c <= m.NODE_NLAYER(n) - 1 && m.LUMPED_MASS(n, c + 1) != 0.0;
                if (computes) {
                    ++computed;
                    ASSERT_EQ(m.W_VEL(n, c), baseW(n, c)) << n << " " << c;
                } else {
                    ++cleared;
                    ASSERT_EQ(m.W_VEL(n, c), 0.0) << n << " " << c;
                }
            }
        EXPECT_GT(computed, nnode / 4);
        EXPECT_GT(cleared, 0);
        EXPECT_NE(m.W_VEL(deep[0], 1), entry(deep[0], 1)) << "the switched-off node layer takes its balance up";
        int kept = 0;
        for (int n = 1; n <= nnode; ++n)
            if (m.NODE_NLAYER(n) < nl) {
                EXPECT_EQ(baseW(n, nl - 1), entry(n, nl - 1)) << "the base keeps what it does not compute";
                ++kept;
            }
        EXPECT_GT(kept, 0);
        // With W_VEL cleared, the copy on the present interfaces is W_VEL
        // itself: the interface kernels see the same velocities in either.
        refreshVerticalCopy(st);
        EXPECT_TRUE(sameBits(st.z->W_VEL_LAYER, m.W_VEL));
    }
}

TEST(ZonewindLayering, VerticalVelocityOfAUniformlySpreadingFlow)
{
    // Four layers of 1, 1.5, 2 and 2.5 m; u = a x, v = b y in every layer.
    // Layer j spreads at (a + b) h_j, which leaves through its top face; the
    // flow of the layers below reaches interface k after one call each.
    const double a = 3e-4, b = -1e-4;
    const std::vector<double> h = {1.0, 1.5, 2.0, 2.5};
    lftest::StartupInput in;
    in.mesh = rectangle();
    in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 7.0);
    in.layerDepths = {1.0, 1.5, 2.0};
    State st = makeState(in);
    ModelArrays& m = st.m();
    FIND_SHORE_NODES(st.s->grid, m, st.s->gc, st.s->c);
    LAYER_SHORE_NODES(st.s->grid, m, st.s->gc, st.s->c);
    for (int n = 1; n <= st.nnode(); ++n)
        for (int k = 1; k <= 4; ++k) {
            ASSERT_EQ(m.ACTIVE_LAYER(n, k), 1);
            m.U_VEL(n, k) = a * st.s->grid.NODE_X(n);
            m.V_VEL(n, k) = b * st.s->grid.NODE_Y(n);
        }
    refreshVelocityCopies(st);
    for (int call = 1; call <= 3; ++call) {
        zonewind::CORRECT_LAYER_FLUX(m, *st.z, st.s->gc);
        refreshVerticalCopy(st);
    }
    for (int n = 1; n <= st.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) {
            double below = 0.0;
            for (int j = k + 1; j <= 4; ++j) below += h[static_cast<std::size_t>(j - 1)];
            const double want = -(a + b) * below;
            EXPECT_NEAR(m.W_VEL(n, k), want, 1e-12 * std::fabs(want)) << n << " " << k;
        }
}

TEST(ZonewindLayering, StepsKeepTheSurfaceVolumeAndLayerTwoExchangesOnlyWithLayerOne)
{
    // The flow part of the variant's step with prescribed velocities on an
    // equilateral basin: walls, the copies, continuity, level update, then
    // the vertical velocity and its copy; every fourth step the re-layering
    // pass with surface-following targets.
    const double tri = std::sqrt(3.0) * 150.0;
    const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {300, 0}, {150, tri}}, 250.0);
    for (const std::vector<double>& lay : {std::vector<double>{}, {2.0}, {1.5, 1.5, 1.5}}) {
        zwtest::CaseInput ci;
        ci.mesh = mesh;
        ci.depth = [](double x, double y) { return 6.0 + 0.004 * x + 0.002 * y; };
        ci.layerDepths = lay;
        ci.density = true;
        ci.layerDensity.assign(lay.size() + 1, 1000.0);
        zwtest::Case c = zwtest::makeCase(ci);
        zwtest::startupPass(c);
        ModelArrays& m = c.m();
        GlobalConditions& gc = c.gc();
        const Grid& grid = c.s->grid;
        const int nl = gc.NLAYER, nnode = c.nnode();
        SCOPED_TRACE(nl);
        m.TEMPERATURE.fill(15.0);
        m.CHLORINITY.fill(5.0);
        FIND_SHORE_NODES(grid, m, gc, c.s->c);
        LAYER_SHORE_NODES(grid, m, gc, c.s->c);
        gc.DT = 2.0;
        const auto volume = [&] {
            double v = 0.0;
            for (int n = 1; n <= nnode; ++n) v += m.LUMPED_MASS(n, 1) * m.H_SURF(n);
            return v;
        };
        const auto refreshW = [&] {
            c.z->W_VEL_LAYER.fill(0.0);
            for (int n = 1; n <= nnode; ++n)
                for (int k = 1; k <= m.NODE_NLAYER(n) - 1; ++k) c.z->W_VEL_LAYER(n, k) = m.W_VEL(n, k);
        };
        const double v0 = volume();
        int passes = 0;
        for (int step = 1; step <= 12; ++step) {
            for (int n = 1; n <= nnode; ++n) {
                c.z->LAYER_THICK_STEP(n, 1) = m.H_SURF(n);
                m.COLUMN_HEIGHT(n, 1) = nl >= 2 ? m.H_SURF(n) + m.COLUMN_HEIGHT(n, 2) : m.H_SURF(n);
                const double x = c.x(n), y = c.y(n);
                for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
                    m.U_VEL(n, k) = 0.2 * std::sin(x / 50.0 + step) * (1.0 + 0.1 * k) + 0.001 * y;
                    m.V_VEL(n, k) = 0.15 * std::cos(y / 40.0 - k) - 0.0007 * x;
                }
            }
            zonewind::COMPUTE_FRICTION(m, *c.z, gc, c.s->c);
            m.CONT_RHS.fill(0.0);
            WALL_TANGENT(grid, m, m.U_VEL, m.V_VEL, gc, c.s->c);
            zwtest::refreshCopies(c);
            ASSEMBLE_CONTINUITY(m, gc);
            UPDATE_WATER_LEVEL(grid, m, gc, c.s->c);
            if (nl >= 2) {
                zonewind::CORRECT_LAYER_FLUX(m, *c.z, gc);
                refreshW();
            }
            for (int n = 1; n <= nnode; ++n) {
                m.LAYER_THICK(n, 1) = m.H_SURF(n);
                m.CONT_RHS_EXTRA(n) = 0.0;
            }
            // Once a pass has rebuilt the lists, the sharp corners of the
            // basin take no part in the lower layers and their divergence
            // there is dropped (as in layerflow): the balance holds until then.
            if (passes == 0) {
                EXPECT_NEAR(volume(), v0, 1e-12 * v0) << "step " << step;
            }
            if (nl >= 2 && passes == 0) {
                double net = 0.0, gross = 0.0;
                for (int n = 1; n <= nnode; ++n) {
                    net += m.LUMPED_MASS(n, 2) * m.W_VEL(n, 1);
                    gross += std::fabs(m.LUMPED_MASS(n, 2) * m.W_VEL(n, 1));
                }
                ASSERT_GT(gross, 0.0);
                EXPECT_NEAR(net, 0.0, 1e-13 * gross) << "step " << step;
            }
            if (nl < 2 || step % 4 != 0) continue;

            // The re-layering pass: every column keeps its depth and the
            // uniform scalars stay uniform.
            std::vector<double> depth0(static_cast<std::size_t>(nnode) + 1, 0.0);
            for (int n = 1; n <= nnode; ++n) {
                for (int k = 1; k <= m.NODE_NLAYER(n); ++k) depth0[static_cast<std::size_t>(n)] += m.LAYER_THICK(n, k);
                m.WATER_LEVEL(n) = m.Z_BOT(n, 1) + m.H_SURF(n);
                m.TARGET_LEVEL(n) = m.WATER_LEVEL(n) - m.LAY_DEP(1);
            }
            zonewind::SETLY2(grid, m, gc, c.s->c);
            zonewind::ELEMENT_LAYER_THICKNESS(m, *c.z, gc, c.s->c);
            LAYER_SHORE_NODES(grid, m, gc, c.s->c);
            WALL_TANGENT_LOWER(grid, m, m.U_VEL, m.V_VEL, gc, c.s->c);
            zwtest::refreshCopies(c);
            zonewind::CORRECT_LAYER_FLUX(m, *c.z, gc);
            refreshW();
            zonewind::SETLY1(grid, m, gc);
            FIND_SHORE_NODES(grid, m, gc, c.s->c);
            WALL_TANGENT(grid, m, m.U_VEL, m.V_VEL, gc, c.s->c);
            ++passes;
            double moved = 0.0;
            for (int n = 1; n <= nnode; ++n) {
                double depth = 0.0;
                for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
                    depth += m.LAYER_THICK(n, k);
                    ASSERT_NEAR(m.TEMPERATURE(n, k), 15.0, 1e-12);
                    ASSERT_NEAR(m.CHLORINITY(n, k), 5.0, 1e-12);
                }
                EXPECT_NEAR(depth, depth0[static_cast<std::size_t>(n)], 1e-12) << n;
                moved += std::fabs(m.REMAP_NODE_WORK(n));
                EXPECT_EQ(m.H_SURF(n), m.LAYER_THICK(n, 1));
            }
            EXPECT_GT(moved, 0.0) << "the interfaces move";
        }
        double rate = 0.0;
        for (int n = 1; n <= nnode; ++n) rate += std::fabs(m.SURF_RATE(n));
        EXPECT_GT(rate, 0.0) << "the levels move";
        EXPECT_EQ(passes, nl >= 2 ? 3 : 0);
    }
}

// ---- Re-layering ----

// The scalar fields the re-layering carries: temperature, chlorinity and
// the ten fields of the detailed ecosystem model, every group a column set
// of its own. `col(n, k)` of field f.
struct ScalarView {
    const char* name;
    std::function<double&(int n, int k)> at;
};

std::vector<ScalarView> scalarViews(ModelArrays& m)
{
    std::vector<ScalarView> v;
    auto add2 = [&](const char* name, Field2& f) {
        v.push_back({name, [&f](int n, int k) -> double& { return f(n, k); }});
    };
    auto add3 = [&](const char* name, Field3& f) {
        for (int g = 1; g <= f.extent(3); ++g)
            v.push_back({name, [&f, g](int n, int k) -> double& { return f(n, k, g); }});
    };
    add2("TEMPERATURE", m.TEMPERATURE);
    add2("CHLORINITY", m.CHLORINITY);
    add3("CHL10", m.CHL10);
    add3("ZPN10", m.ZPN10);
    add2("RIN10", m.RIN10);
    add2("RPO10", m.RPO10);
    add2("RDO10", m.RDO10);
    add2("TNI10", m.TNI10);
    add2("TNPO10", m.TNPO10);
    add2("TNDO10", m.TNDO10);
    add2("DO10", m.DO10);
    add2("SS10", m.SS10);
    add2("U_VEL", m.U_VEL);
    add2("V_VEL", m.V_VEL);
    return v;
}

// One column case: the node's layer count and bottom thickness at start-up
// (standard thickness 1 m for every layer above) and the move of the
// surface level; the target follows the surface at one standard thickness.
struct ColumnCase {
    const char* name;
    int layers;
    double bottom;
    double rise;
    int layersAfter;
};

const ColumnCase kColumnCases[] = {
    {"bottom layer grows", 3, 0.4, 0.3, 3},     {"bottom layer capped at its standard thickness", 3, 0.9, 0.12, 3},
    {"bottom layer split", 3, 0.6, 0.8, 4},     {"last layer grows past its standard thickness", 5, 0.8, 0.7, 5},
    {"bottom layer thins", 3, 0.8, -0.3, 3},    {"bottom layer merged", 3, 0.3, -0.28, 2},
    {"bottom layer vanishes", 3, 0.3, -0.5, 2}, {"second layer merged into the surface layer", 2, 0.3, -0.28, 1},
    {"second layer opened", 1, 0.9, 0.7, 2},    {"target at the interface", 3, 0.5, 0.0, 3},
};
constexpr int kCaseCount = static_cast<int>(sizeof kColumnCases / sizeof kColumnCases[0]);

const ColumnCase& caseOf(int n) { return kColumnCases[(n - 1) % kCaseCount]; }

// Five layers of 1 m; node n gets case (n - 1) mod the case count; fields
// random on the present layers (uniform: one value per field).
State relayerState(bool uniform)
{
    lftest::StartupInput in;
    in.mesh = rectangle();
    for (int n = 1; n <= in.mesh.nnode(); ++n) {
        const ColumnCase& cc = caseOf(n);
        in.depth.push_back((cc.layers - 1) * 1.0 + cc.bottom);
        in.bed.push_back(-0.01 * n);
    }
    in.layerDepths = {1.0, 1.0, 1.0, 1.0};
    State st = makeState(in);
    ModelArrays& m = st.m();
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> value(0.5, 2.0);
    int f = 0;
    for (const ScalarView& v : scalarViews(m)) {
        const double same = 1.0 + 0.25 * f++;
        for (int n = 1; n <= st.nnode(); ++n)
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) v.at(n, k) = uniform ? same : value(rng);
    }
    for (int n = 1; n <= st.nnode(); ++n) {
        const ColumnCase& cc = caseOf(n);
        EXPECT_EQ(m.NODE_NLAYER(n), cc.layers) << cc.name;
        m.H_SURF(n) += cc.rise;
        m.WATER_LEVEL(n) = m.Z_BOT(n, 1) + m.H_SURF(n);
        m.TARGET_LEVEL(n) = cc.layers == 1 ? m.WATER_LEVEL(n) - m.LAY_DEP(1) : m.Z_BOT(n, 1) + cc.rise;
    }
    return st;
}

TEST(ZonewindRelayering, FlowAndScalarsMoveWithTheInterfacesAsTheBaseChainMovesThem)
{
    for (const bool uniform : {false, true}) {
        SCOPED_TRACE(uniform ? "uniform fields" : "random fields");
        State st = relayerState(uniform);
        ModelArrays& m = st.m();
        const int nnode = st.nnode(), nl = st.s->gc.NLAYER;
        ASSERT_EQ(m.LAY_DEP(nl), 0.0) << "the last standard thickness is not read from the conditions";
        ModelArrays old = m;
        const ModelArrays& before = old;

        zonewind::SETLY2(st.s->grid, m, st.s->gc, st.s->c);

        const std::vector<ScalarView> now = scalarViews(m), was = scalarViews(old);
        for (int n = 1; n <= nnode; ++n) {
            const ColumnCase& cc = caseOf(n);
            SCOPED_TRACE(cc.name);
            const int L = m.NODE_NLAYER(n), L0 = before.NODE_NLAYER(n);
            ASSERT_EQ(L, cc.layersAfter) << n;
            EXPECT_EQ(m.H_SURF(n), m.LAYER_THICK(n, 1));
            double depth = 0.0, depth0 = before.H_SURF(n);
            for (int k = 1; k <= L; ++k) depth += m.LAYER_THICK(n, k);
            for (int k = 2; k <= L0; ++k) depth0 += before.LAYER_THICK(n, k);
            EXPECT_NEAR(depth, depth0, 1e-12) << n;
            for (std::size_t f = 0; f < now.size(); ++f) {
                // The velocity of a bottom layer without triangles of its own
                // moves up (as in the base); the scalars stay.
                const bool scalar = f + 2 < now.size();
                double content = 0.0, content0 = 0.0, scale = 0.0;
                for (int k = 1; k <= L; ++k) content += m.LAYER_THICK(n, k) * now[f].at(n, k);
                for (int k = 1; k <= L0; ++k) {
                    const double hk = k == 1 ? before.H_SURF(n) : before.LAYER_THICK(n, k);
                    content0 += hk * was[f].at(n, k);
                    scale += std::fabs(hk * was[f].at(n, k));
                }
                EXPECT_NEAR(content, content0, 1e-12 * scale) << now[f].name << " node " << n;
                if (uniform && scalar) {
                    for (int k = 1; k <= L; ++k)
                        EXPECT_NEAR(now[f].at(n, k), was[f].at(n, 1), 1e-12) << now[f].name << " layer " << k;
                }
                if (scalar && cc.layers == 3 && cc.layersAfter == 4) {
                    // The split layer and the new one below it carry the
                    // bottom layer mixed with the slice from above.
                    const double b = before.LAYER_THICK(n, 3), s = cc.rise;
                    const double mixed = (was[f].at(n, 3) * b + was[f].at(n, 2) * s) / (b + s);
                    EXPECT_NEAR(now[f].at(n, 3), mixed, 1e-12 * std::fabs(mixed)) << now[f].name;
                    EXPECT_EQ(now[f].at(n, 4), now[f].at(n, 3)) << now[f].name;
                    EXPECT_NE(now[f].at(n, 4), 0.0);
                }
                if (scalar && cc.layers == nl) {
                    // The last layer mixes over its grown thickness.
                    const double b = before.LAYER_THICK(n, nl), s = cc.rise;
                    const double mixed = (was[f].at(n, nl) * b + was[f].at(n, nl - 1) * s) / (b + s);
                    EXPECT_NEAR(now[f].at(n, nl), mixed, 1e-12 * std::fabs(mixed)) << now[f].name;
                }
                if (cc.layers == 1 && cc.layersAfter == 2) {
                    EXPECT_EQ(now[f].at(n, 2), was[f].at(n, 1)) << now[f].name;
                }
            }
        }

        // The base chain on the same state: the flow remap, the scalar
        // remaps, then the installation.
        ModelArrays& b = old;
        const GlobalConditions& gc = st.s->gc;
        REMAP_FLOW_LAYERS(b, gc, st.s->c);
        REMAP_DENSITY_LAYERS(b, b.TEMPERATURE, b.CHLORINITY, gc, st.s->c);
        REMAP_WQ10_LAYERS(b, b.CHL10, b.ZPN10, b.RIN10, b.RPO10, b.RDO10, b.TNI10, b.TNPO10, b.TNDO10, b.DO10, b.SS10,
                          gc, st.s->c);
        layerflow::SETLY2(st.s->grid, b, gc, st.s->c);
        const std::vector<ScalarView> base = scalarViews(b);
        for (std::size_t f = 0; f < now.size(); ++f)
            for (int n = 1; n <= nnode; ++n)
                for (int k = 1; k <= nl; ++k) ASSERT_EQ(now[f].at(n, k), base[f].at(n, k)) << now[f].name;
        EXPECT_TRUE(sameBits(m.CHL10, b.CHL10) && sameBits(m.ZPN10, b.ZPN10) && sameBits(m.SS10, b.SS10));
        EXPECT_TRUE(sameBits(m.H_SURF, b.H_SURF) && sameBits(m.LAYER_THICK, b.LAYER_THICK) &&
                    sameBits(m.Z_BOT, b.Z_BOT));
        EXPECT_TRUE(sameBits(m.NODE_NLAYER, b.NODE_NLAYER) && sameBits(m.WET_LAYER, b.WET_LAYER) &&
                    sameBits(m.ACTIVE_LAYER, b.ACTIVE_LAYER));
        EXPECT_TRUE(sameBits(m.ELEM_LIST, b.ELEM_LIST) && sameBits(m.ELEM_LIST_NODES, b.ELEM_LIST_NODES) &&
                    sameBits(m.ACTIVE_ELEM_NLAYER, b.ACTIVE_ELEM_NLAYER) && sameBits(m.LAYER_NELEM, b.LAYER_NELEM));
        EXPECT_TRUE(sameBits(m.REMAP_NLAYER, b.REMAP_NLAYER) && sameBits(m.REMAP_THICK, b.REMAP_THICK) &&
                    sameBits(m.REMAP_NODE_WORK, b.REMAP_NODE_WORK));
    }
}

TEST(ZonewindRelayering, UniformFieldsStayUniformOverPassesThatSplitMergeAndEmptyLayers)
{
    // Three layers of 1 m under a level that rises by 2 m and falls back,
    // twice and a half; columns of one, two and three layers at the start
    // (0 in the layers they do not have).
    lftest::StartupInput in;
    in.mesh = rectangle();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> depth(0.6, 3.6);
    for (int n = 1; n <= in.mesh.nnode(); ++n) {
        const double d = depth(rng);
        in.depth.push_back(d);
        in.bed.push_back(-d);
    }
    in.layerDepths = {1.0, 1.0};
    State st = makeState(in);
    ModelArrays& m = st.m();
    const int nnode = st.nnode();
    std::vector<double> value;
    for (const ScalarView& v : scalarViews(m)) {
        value.push_back(2.0 + 0.5 * static_cast<double>(value.size()));
        for (int n = 1; n <= nnode; ++n)
            for (int k = 1; k <= 3; ++k) v.at(n, k) = k <= m.NODE_NLAYER(n) ? value.back() : 0.0;
    }
    const double pi = std::acos(-1.0);
    const auto level = [&](int p) { return 1.0 - std::cos(2.0 * pi * p / 8.0); };
    int deeper = 0, shallower = 0;
    for (int p = 1; p <= 20; ++p) {
        for (int n = 1; n <= nnode; ++n) {
            if (m.WET_LAYER(n, 1) == 1) m.H_SURF(n) += level(p) - level(p - 1);
            m.WATER_LEVEL(n) = m.Z_BOT(n, 1) + m.H_SURF(n);
            m.TARGET_LEVEL(n) = m.WATER_LEVEL(n) - m.LAY_DEP(1);
        }
        const solver::FArray<std::int32_t, 1> layers = m.NODE_NLAYER;
        zonewind::SETLY2(st.s->grid, m, st.s->gc, st.s->c);
        zonewind::SETLY1(st.s->grid, m, st.s->gc);
        const std::vector<ScalarView> now = scalarViews(m);
        for (int n = 1; n <= nnode; ++n) {
            deeper += m.NODE_NLAYER(n) > layers(n);
            shallower += m.NODE_NLAYER(n) < layers(n);
            for (std::size_t f = 0; f + 2 < now.size(); ++f) // the velocities are not uniform
                for (int k = 1; k <= m.NODE_NLAYER(n); ++k)
                    ASSERT_NEAR(now[f].at(n, k), value[f], 1e-12) << now[f].name << " pass " << p << " node " << n;
        }
    }
    EXPECT_GT(deeper, nnode) << "layers were opened";
    EXPECT_GT(shallower, nnode) << "layers were merged or emptied";
}

// ---- Records of the failed list checks ----

TEST(ZonewindLayering, ListWithATriangleTwiceStopsWithTheSetly1Record)
{
    State st = makeState(randomColumns({1.0}, 5));
    ModelArrays& m = st.m();
    ASSERT_GT(m.LAYER_NELEM(2), 1);
    m.ELEM_LIST(2) = m.ELEM_LIST(1);
    const int nelem = st.s->grid.nelem();
    const std::string out = lftest::expectFatalStop([&] { zonewind::SETLY1(st.s->grid, m, st.s->gc); });
    char want[80];
    std::snprintf(want, sizeof want, " SETLY1%12d%12d\n", nelem + 1, nelem);
    EXPECT_EQ(out, want);
}

TEST(ZonewindLayering, LayerListWithATriangleTwiceStopsWithItsRecord)
{
    const struct {
        ListCheckRecords records;
        const char* want;
    } cases[] = {
        {ListCheckRecords::Zonewind, "  IEL1(L) .NE. IEL0(L)           2           4           3\n"},
        {ListCheckRecords::Base, " IEL1(L) .NE. IEL0(L)           2           4           3\n"},
    };
    for (const auto& c : cases) {
        const std::int32_t list[] = {4, 7, 4, 9};
        solver::FArray<std::int32_t, 1> flags(10);
        const std::string out = lftest::expectFatalStop([&] { checkLayerListDistinct(list, 4, 2, flags, c.records); });
        EXPECT_EQ(out, c.want);
    }
    // A list of distinct triangles passes and leaves the flags clear.
    const std::int32_t list[] = {4, 7, 9};
    solver::FArray<std::int32_t, 1> flags(10);
    checkLayerListDistinct(list, 3, 2, flags, ListCheckRecords::Zonewind);
    for (int e = 1; e <= 10; ++e) EXPECT_EQ(flags(e), 0);
}

} // namespace
