// Boundary groups of kind 7 in layerflow_zonewind return the water that
// flowed out: a sequence of boundary calls with prescribed velocities on a
// triangulated basin of three layers, for the three water-quality models,
// and the other group kinds and the inflow points against the base
// routines.

#include "ScalarsFixture.h"

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/testsupport/Fixtures.h"
#include "layerflow/testsupport/Startup.h"
#include "layerflow/zonewind/Scalars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace layerflow;
using zwtest::Fields;
using zwtest::fieldsOf;
using zwtest::Real2;

// kRate is the share of the turn value that the kind 7 group hands back. It is well away from 1,
// so a missing or doubled factor shows: 80 comes back as 64, not as 80 or 51.2.
constexpr double kW = 60.0, kH = 30.0, kRate = 0.8;

// Owns both array sets through pointers, so a Case can be returned by value while references from
// m() and gc() and the pointers gathered by fieldsOf stay valid. It can be moved but not copied;
// each run needs its own makeCase.
struct Case {
    std::unique_ptr<lftest::Startup> s;
    std::unique_ptr<zonewind::ZonewindArrays> z = std::make_unique<zonewind::ZonewindArrays>();
    int model = 0;
    ModelArrays& m() const { return *s->m; }
    GlobalConditions& gc() const { return s->gc; }
};

// The interior nodes of an edge of the basin.
std::vector<int> edge(const lftest::Mesh& mesh, bool (*on)(double x, double y))
{
    std::vector<int> nodes;
    for (int n = 1; n <= mesh.nnode(); ++n) {
        // Node numbers start at 1 while the mesh coordinates start at 0, hence the n - 1.
        const double x = mesh.x[static_cast<std::size_t>(n - 1)], y = mesh.y[static_cast<std::size_t>(n - 1)];
        if (on(x, y)) nodes.push_back(n);
    }
    return nodes;
}

// Group 1: the left edge, kind 7 with IPON_RATE 0.8; group 2: the right
// edge, concentrations; group 3: the bottom edge, loads of 1 to 3 g/s over
// 0..100 s; one inflow point on the top edge, active over 0..100 s. The
// fields hold values that differ by field, node and layer.
Case makeCase(int model)
{
    Case c;
    c.model = model;
    lftest::StartupInput si;
    si.mesh = lftest::meshPolygon({{0, 0}, {kW, 0}, {kW, kH}, {0, kH}}, 40.0);
    // The strict bounds drop the corners, so no node belongs to two groups. Otherwise the result
    // at a corner would depend on the order in which the groups are treated.
    si.groups = {edge(si.mesh, [](double x, double y) { return x == 0.0 && y > 0.0 && y < kH; }),
                 edge(si.mesh, [](double x, double y) { return x == kW && y > 0.0 && y < kH; }),
                 edge(si.mesh, [](double x, double y) { return y == 0.0 && x > 0.0 && x < kW; })};
    for (int n = 0; n < si.mesh.nnode(); ++n) {
        // One depth everywhere gives every node the same three layers, which the fixed loops over
        // k = 1..3 in this file rely on.
        si.depth.push_back(6.0);
        si.bed.push_back(-6.0);
    }
    si.layerDepths = {2.0, 3.0};
    si.dimensions = [model](Dimensions& d) {
        zwtest::qualitySizes(d, model);
        d.NSERIES = 3;
        d.NINFLOW_PT = 1;
    };
    c.s = lftest::startUp(si);
    const char* current = nullptr;
    c.z->allocate(ArrayExtents(c.s->d, FieldRows::Full), current);
    ModelArrays& m = c.m();
    GlobalConditions& gc = c.gc();
    gc.icon(7) = model;
    // Halfway between the series rows at 0 and 100, so the loads 1 and 3 read linearly give 2,
    // which neither row holds by itself.
    gc.TIME = 50.0;
    for (int n = 1; n <= c.s->d.NNODE; ++n)
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
            m.WET_LAYER(n, k) = 1;
            m.ACTIVE_LAYER(n, k) = 1;
        }
    m.WQ_BND_TYPE(1) = 7;
    m.WQ_BND_RATE(1) = kRate;
    m.WQ_BND_TYPE(2) = 1;
    m.WQ_BND_TYPE(3) = 2;
    m.WQ_BND_NPT(3) = 2;
    m.WQ_BND_TIME(3, 1) = 0.0;
    m.WQ_BND_TIME(3, 2) = 100.0;
    // The counter gives the fourteen arrays the values 21 to 34 in list order, so a concentration
    // taken from the wrong array is visible. The two fills after the loop continue with 40 and 41.
    int v = 0;
    for (Real2* a : {&m.BC_COD, &m.BC_PI6, &m.BC_PO6, &m.BC_NI6, &m.BC_NO6, &m.BC_DO6, &m.BC_IP10, &m.BC_NOP10,
                     &m.BC_DOP10, &m.BC_IN10, &m.BC_NON10, &m.BC_PON10, &m.BC_DO10, &m.BC_SS10})
        a->fill(20.0 + ++v);
    m.BC_CHL10.fill(40.0);
    m.BC_ZPN10.fill(41.0);
    for (Real2* a : {&m.BL_COD, &m.BL_PI6, &m.BL_PO6, &m.BL_NI6, &m.BL_NO6, &m.BL_IP10, &m.BL_POP10, &m.BL_NOP10,
                     &m.BL_IN10, &m.BL_DON10, &m.BL_NON10, &m.BL_SS10}) {
        (*a)(3, 1) = 1.0;
        (*a)(3, 2) = 3.0;
    }
    const std::vector<int> top = edge(si.mesh, [](double x, double y) { return y == kH && x > 0.0 && x < kW; });
    gc.NINFLOW_WQ = 1;
    // A node from the middle of the top edge, which shares no node with groups 1 to 3, so the
    // inflow point acts apart from them.
    m.WQ_INFLOW_NODE(1) = top[top.size() / 2];
    m.INFLOW_WQ_NROW(1) = 2;
    m.INFLOW_WQ_TIME(1, 1) = 0.0;
    m.INFLOW_WQ_TIME(1, 2) = 100.0;
    m.INFLOW_DO6(1) = 9.0;
    m.INFLOW_DO10(1) = 9.5;
    m.INFLOW_CHL10.fill(30.0);
    m.INFLOW_ZPN10.fill(31.0);
    Fields f = fieldsOf(m, model);
    // For example the second field (s = 1) at node 5, layer 3 starts at 1 + 1 + 0.05 + 0.3 = 2.35.
    for (std::size_t s = 0; s < f.c.size(); ++s)
        for (int n = 1; n <= c.s->d.NNODE; ++n)
            for (int k = 1; k <= 3; ++k) (*f.c[s])(n, k) = 1.0 + static_cast<double>(s) + 0.01 * n + 0.1 * k;
    return c;
}

// Flow of speed s along the normal of every node of group 1 (s > 0 inflow),
// inflow of 0.2 at group 2 and a flow along the bottom edge.
void flow(Case& c, double s)
{
    ModelArrays& m = c.m();
    for (int g = 1; g <= 3; ++g)
        for (int i = 1; i <= m.BND_NNODE(g); ++i) {
            const int n = m.BND_NODES(g, i);
            // Only group 1 follows s; the other two keep their speeds, so a sequence of calls
            // turns the flow at the return group alone. Positive speed along the stored normal is
            // inflow.
            const double speed = g == 1 ? s : g == 2 ? 0.2 : 0.3;
            for (int k = 1; k <= 3; ++k) {
                // The bottom edge runs along x, so the extra 0.1 * k is a tangential part that
                // differs by layer and leaves the normal speed at 0.3.
                m.U_VEL(n, k) = speed * m.BND_NX(g, i) + (g == 3 ? 0.1 * k : 0.0);
                m.V_VEL(n, k) = speed * m.BND_NY(g, i);
            }
        }
}

// Needs setupReturnState once beforehand, because the return group's state lives in z and carries
// over from one call to the next. A model outside 1..3 calls nothing.
void variantBoundary(Case& c)
{
    if (c.model == 1) zonewind::WQ1_BOUNDARY(c.m(), *c.z, c.gc());
    if (c.model == 2) zonewind::WQ6_BOUNDARY(c.m(), *c.z, c.gc());
    if (c.model == 3) zonewind::WQ10_BOUNDARY(c.m(), *c.z, c.gc());
}

void baseBoundary(Case& c)
{
    if (c.model == 1) WQ1_BOUNDARY(c.m(), c.gc());
    if (c.model == 2) WQ6_BOUNDARY(c.m(), c.gc());
    if (c.model == 3) WQ10_BOUNDARY(c.m(), c.gc());
}

// The values the transport leaves at the nodes of group 1 before call t.
void transport(Case& c, int t)
{
    ModelArrays& m = c.m();
    Fields f = fieldsOf(m, c.model);
    // The value ignores the layer and grows by 10 per call, so a field tells which call it came
    // from: t = 3, first field, position 2 gives 80.02.
    for (std::size_t s = 0; s < f.c.size(); ++s)
        for (int i = 1; i <= m.BND_NNODE(1); ++i)
            for (int k = 1; k <= 3; ++k)
                (*f.c[s])(m.BND_NODES(1, i), k) = 50.0 + 10.0 * t + static_cast<double>(s) + 0.01 * i;
}

// Takes one state through rest, inflow, outflow, turn, later inflow, outflow and a second turn.
// From the second call on, transport overwrites group 1 before the boundary call, so an expected
// older value can only come from what z remembers.
TEST(ReturnGroups, ReturnTheValueAtTheTurnOfTheFlow)
{
    for (int model : {1, 2, 3}) {
        SCOPED_TRACE("model " + std::to_string(model));
        Case c = makeCase(model);
        ModelArrays& m = c.m();
        const int nn = m.BND_NNODE(1);
        ASSERT_GE(nn, 3);
        // Only the middle layer of the second node is dry. Its layers 1 and 3 must still follow
        // the group, and position 1 stays wet for the direction checks below.
        const int dry = m.BND_NODES(1, 2);
        m.WET_LAYER(dry, 2) = 0;
        Fields f = fieldsOf(m, model);
        ASSERT_EQ(f.c.size(), model == 1 ? 1u : model == 2 ? 6u : 12u);
        // Taken before any boundary call, since these are the values expected back until water has
        // first flowed out.
        std::vector<std::vector<double>> initial(f.c.size());
        for (std::size_t s = 0; s < f.c.size(); ++s)
            for (int i = 1; i <= nn; ++i)
                for (int k = 1; k <= 3; ++k) initial[s].push_back((*f.c[s])(m.BND_NODES(1, i), k));

        // expect(t, value): every field at every wet node layer of group 1.
        auto expectAll = [&](const char* what, const std::function<double(std::size_t s, int i, int k)>& value) {
            for (std::size_t s = 0; s < f.c.size(); ++s)
                for (int i = 1; i <= nn; ++i)
                    for (int k = 1; k <= 3; ++k) {
                        const int n = m.BND_NODES(1, i);
                        const double want = n == dry && k == 2 ? 0.0 : value(s, i, k);
                        // Exact equality: a held value must come back unchanged over several
                        // calls, not merely close to it.
                        ASSERT_EQ((*f.c[s])(n, k), want)
                            << what << " " << f.names[s] << " position " << i << " layer " << k;
                    }
        };
        auto atStart = [&](std::size_t s, int i, int k) {
            // Matches the push order above, layers within positions: position 2, layer 3 is entry
            // 5.
            return initial[s][static_cast<std::size_t>(3 * (i - 1) + k - 1)];
        };
        auto moved = [](int t) {
            // Repeats the expression of transport term by term, in the same order, so that
            // rounding agrees with the exact comparison.
            return [t](std::size_t s, int i, int) { return 50.0 + 10.0 * t + static_cast<double>(s) + 0.01 * i; };
        };

        zonewind::setupReturnState(m, *c.z, c.gc());
        flow(c, 0.0); // water at rest counts as inflow
        variantBoundary(c);
        expectAll("start-up", atStart);
        transport(c, 1);
        flow(c, 0.5);
        variantBoundary(c);
        // The 60s written by transport must be replaced by the start values, without kRate,
        // because no outflow has happened yet.
        expectAll("inflow since the start", atStart);
        transport(c, 2);
        flow(c, -0.5);
        variantBoundary(c);
        // Outflow leaves the transported values alone; only the stored direction changes, to -1.
        expectAll("outflow", moved(2));
        EXPECT_EQ(c.z->BND_FLOW_DIR(1, 1, 1), -1);
        transport(c, 3);
        flow(c, 0.5);
        variantBoundary(c);
        // The turn takes the value present at this call, not the one of the last outflow call:
        // position 1 of the first field gives 0.8 * 80.01 = 64.008, where call 2 would have given
        // 56.008.
        expectAll("the turn", [&](std::size_t s, int i, int k) { return kRate * moved(3)(s, i, k); });
        EXPECT_EQ(c.z->BND_FLOW_DIR(1, 1, 1), 1);
        transport(c, 4);
        flow(c, 0.0);
        variantBoundary(c);
        // Rest counts as inflow, so this is no new turn: the value of call 3 is held and kRate is
        // not applied a second time.
        expectAll("later inflow", [&](std::size_t s, int i, int k) { return kRate * moved(3)(s, i, k); });
        transport(c, 5);
        flow(c, -0.5);
        variantBoundary(c);
        transport(c, 6);
        flow(c, 0.5);
        variantBoundary(c);
        // A second outflow must release the held value: the first field at position 1 now gives
        // 0.8 * 110.01 = 88.008, no longer 64.008.
        expectAll("the next turn", [&](std::size_t s, int i, int k) { return kRate * moved(6)(s, i, k); });
    }
}

// Everything but the return group: the base routines' arrays bit for bit.
TEST(ReturnGroups, OtherGroupsAndInflowPointsAsTheBase)
{
    for (int model : {1, 2, 3}) {
        SCOPED_TRACE("model " + std::to_string(model));
        Case base = makeCase(model), variant = makeCase(model);
        zonewind::setupReturnState(variant.m(), *variant.z, variant.gc());
        // A dry top layer in the load group, set in both cases, so the comparison covers dry node
        // layers too.
        for (Case* c : {&base, &variant}) c->m().WET_LAYER(c->m().BND_NODES(3, 2), 1) = 0;
        // The speeds include an outflow and a turn at group 1, so the other groups are compared
        // while the return group is at work.
        for (double s : {0.0, 0.4, -0.4, 0.4}) {
            for (Case* c : {&base, &variant}) flow(*c, s);
            baseBoundary(base);
            variantBoundary(variant);
        }
        ModelArrays &b = base.m(), &v = variant.m();
        // Indexed by node number, so entry 0 stays unused. Group 1 is left out because the two
        // routines are meant to differ there.
        std::vector<bool> returning(static_cast<std::size_t>(base.s->d.NNODE) + 1, false);
        for (int i = 1; i <= b.BND_NNODE(1); ++i) returning[static_cast<std::size_t>(b.BND_NODES(1, i))] = true;
        Fields fb = fieldsOf(b, model), fv = fieldsOf(v, model);
        // Guards against a comparison that passes because every node was skipped.
        int checked = 0;
        for (std::size_t s = 0; s < fb.c.size(); ++s)
            for (int n = 1; n <= base.s->d.NNODE; ++n) {
                if (returning[static_cast<std::size_t>(n)]) continue;
                for (int k = 1; k <= 3; ++k) {
                    ASSERT_EQ((*fb.c[s])(n, k), (*fv.c[s])(n, k)) << fb.names[s] << " node " << n << " layer " << k;
                    ++checked;
                }
            }
        EXPECT_GT(checked, 0);
        for (auto gains : {std::pair{&b.COD_GAIN, &v.COD_GAIN}, std::pair{&b.RIN6_GAIN, &v.RIN6_GAIN},
                           std::pair{&b.TON6_GAIN, &v.TON6_GAIN}, std::pair{&b.RIN10_GAIN, &v.RIN10_GAIN},
                           std::pair{&b.TNDO10_GAIN, &v.TNDO10_GAIN}, std::pair{&b.SS10_GAIN, &v.SS10_GAIN}}) {
            ASSERT_EQ(gains.first->size(), gains.second->size());
            for (std::int64_t i = 0; i < gains.first->size(); ++i)
                ASSERT_EQ(gains.first->data()[i], gains.second->data()[i]);
        }
        // The load group wrote its gains.
        const int n = b.BND_NODES(3, 3);
        if (model == 1) {
            EXPECT_NE(v.COD_GAIN(n, 1), 0.0);
        }
        if (model == 3) {
            EXPECT_NE(v.SS10_GAIN(n, 1), 0.0);
        }
    }
}

} // namespace
