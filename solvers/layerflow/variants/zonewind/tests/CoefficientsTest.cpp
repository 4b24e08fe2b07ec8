// The variant forms of COMPUTE_FRICTION and ELEMENT_LAYER_THICKNESS: the
// start-up pass's tables again on an unchanged state, the base forms'
// tables on a state where the working copies equal the state, and the
// interface friction of interfaces a re-layering adds.

#include "MomentumFixture.h"

#include "layerflow/hydro/Friction.h"
#include "layerflow/zonewind/Coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace layerflow;
using zwtest::Case;

lftest::Mesh basin() { return lftest::meshPolygon({{0, 0}, {600, 0}, {600, 300}, {0, 300}}, 150.0); }

// The thickness tables both forms write, with their names.
template <typename F>
void forEachTable(ModelArrays& m, F&& f)
{
    f("ELEM_LAYER_THICK_SUM", m.ELEM_LAYER_THICK_SUM);
    f("ELEM_LAYER_THICK", m.ELEM_LAYER_THICK);
    f("THICK_SLOPE_X", m.THICK_SLOPE_X);
    f("THICK_SLOPE_Y", m.THICK_SLOPE_Y);
    f("IFACE_FRICTION", m.IFACE_FRICTION);
    f("NODE_VOLUME", m.NODE_VOLUME);
    f("NODE_DT_VOLUME", m.NODE_DT_VOLUME);
    f("LUMPED_MASS", m.LUMPED_MASS);
    f("ELEM_NODE_THICK", m.ELEM_NODE_THICK);
    f("LAYER_GRAV_RATIO", m.LAYER_GRAV_RATIO); // PRESS_WEIGHT = ELEM_NODE_THICK times these
    f("LAYER_ELEM_MASS", m.LAYER_ELEM_MASS);
    f("ELEM_MASS_INVH", m.ELEM_MASS_INVH);
    f("ELEM_GRADH_XX", m.ELEM_GRADH_XX);
    f("ELEM_GRADH_XY", m.ELEM_GRADH_XY);
    f("ELEM_DIFF_MAT_Y", m.ELEM_DIFF_MAT_Y);
    f("ELEM_TENSOR4_H", m.ELEM_TENSOR4_H);
    f("BED_FRICTION", m.BED_FRICTION);
    f("QX_SPEED", m.QX_SPEED);
    f("FRIC_X", m.FRIC_X);
}

std::vector<std::vector<double>> snapshot(ModelArrays& m)
{
    std::vector<std::vector<double>> s;
    forEachTable(m, [&](const char*, const auto& a) { s.emplace_back(a.data(), a.data() + a.size()); });
    return s;
}

void expectSameBits(ModelArrays& m, const std::vector<std::vector<double>>& want)
{
    std::size_t t = 0;
    forEachTable(m, [&](const char* name, const auto& a) {
        const std::vector<double>& w = want[t++];
        ASSERT_EQ(w.size(), a.size()) << name;
        for (std::size_t i = 0; i < w.size(); ++i)
            ASSERT_EQ(std::memcmp(&w[i], a.data() + i, sizeof(double)), 0) << name << " entry " << i;
    });
}

// A moving three-layer basin: velocities in every layer, every node with
// every layer.
Case movingBasin(bool density)
{
    zwtest::CaseInput in;
    in.mesh = basin();
    in.depth = [](double x, double y) { return 9.0 + 0.004 * x + 0.002 * y; };
    in.density = density;
    Case c = zwtest::makeCase(in);
    ModelArrays& m = c.m();
    for (int n = 1; n <= c.nnode(); ++n)
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
            m.U_VEL(n, k) = 0.3 + 0.001 * c.x(n) - 0.05 * k;
            m.V_VEL(n, k) = -0.1 + 0.002 * c.y(n);
            m.NODE_SPEED(n, k) = std::hypot(m.U_VEL(n, k), m.V_VEL(n, k));
        }
    zwtest::refreshCopies(c);
    return c;
}

class VariantForms : public ::testing::TestWithParam<bool> {};

TEST_P(VariantForms, OnAnUnchangedStateReproduceTheStartupTablesBitForBit)
{
    Case c = movingBasin(GetParam());
    ModelArrays& m = c.m();
    zwtest::startupPass(c);
    // The friction products as the step forms them, into the start-up state.
    zonewind::COMPUTE_FRICTION(m, *c.z, c.gc(), c.s->c);
    zwtest::startupPass(c);
    const auto want = snapshot(m);
    zonewind::COMPUTE_FRICTION(m, *c.z, c.gc(), c.s->c);
    zonewind::ELEMENT_LAYER_THICKNESS(m, *c.z, c.gc(), c.s->c);
    expectSameBits(m, want);
}

TEST_P(VariantForms, WithCopiesEqualToTheStateEqualTheBaseFormsBitForBit)
{
    Case base = movingBasin(GetParam());
    Case variant = movingBasin(GetParam());
    for (Case* c : {&base, &variant}) zwtest::startupPass(*c);
    layerflow::COMPUTE_FRICTION(base.m(), base.gc(), base.s->c);
    layerflow::ELEMENT_LAYER_THICKNESS(base.m(), base.gc(), base.s->c);
    zonewind::COMPUTE_FRICTION(variant.m(), *variant.z, variant.gc(), variant.s->c);
    zonewind::ELEMENT_LAYER_THICKNESS(variant.m(), *variant.z, variant.gc(), variant.s->c);
    // The variant's layer 1 has no pressure weights (its slope force comes
    // from STRAIN_RATES); the base leaves them 0 there too with
    // LAYER_GRAV_RATIO(1) = 0 from the variant's start-up.
    expectSameBits(variant.m(), snapshot(base.m()));
}

INSTANTIATE_TEST_SUITE_P(DensityModel, VariantForms, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "On" : "Off"; });

// Start-up with a shallow half (two layers), then a re-layering that gives
// every triangle three layers: every interface of option 0 takes
// g n^2 / h^(1/3) of its layer, none is left without friction.
TEST(ZonewindRelayering, InterfacesAddedByARelayeringTakeTheirFriction)
{
    zwtest::CaseInput shallow;
    shallow.mesh = basin();
    shallow.depth = [](double x, double) { return x < 300.0 ? 4.0 : 9.0; };
    Case c = zwtest::makeCase(shallow);
    zwtest::startupPass(c);
    ModelArrays& m = c.m();
    const int before = m.LAYER_NELEM(3);

    zwtest::CaseInput deep = shallow;
    deep.depth = [](double, double) { return 9.0; };
    Case d = zwtest::makeCase(deep);
    ModelArrays& n = d.m();
    ASSERT_GT(n.LAYER_NELEM(3), before);
    m.ELEM_LIST = n.ELEM_LIST;
    m.ELEM_LIST_NODES = n.ELEM_LIST_NODES;
    m.ACTIVE_ELEM_NLAYER = n.ACTIVE_ELEM_NLAYER;
    m.LAYER_NELEM = n.LAYER_NELEM;
    m.NODE_NLAYER = n.NODE_NLAYER;
    m.LAYER_THICK = n.LAYER_THICK;
    m.ACTIVE_LAYER = n.ACTIVE_LAYER;
    zonewind::ELEMENT_LAYER_THICKNESS(m, *c.z, c.gc(), c.s->c);

    const double g = c.gc().GRAVITY, third = c.s->c.ONE_THIRD;
    int checked = 0;
    for (int i = 1; i <= m.LAYER_NELEM(2); ++i)
        for (int k = 1; k <= m.ACTIVE_ELEM_NLAYER(i) - 1; ++k) {
            double h = 0.0;
            for (int a = 1; a <= 3; ++a) h += c.z->LAYER_THICK_STEP(m.ELEM_LIST_NODES(i, a), k);
            if (k == 1) h = m.ELEM_LAYER_THICK_SUM(i, 1); // the surface layer as the last step left it
            const double want = g * (0.01 * 0.01) * std::pow(h * third, -third);
            ASSERT_NE(m.IFACE_FRICTION(i, k), 0.0) << "position " << i << " interface " << k;
            ASSERT_NEAR(m.IFACE_FRICTION(i, k), want, 1e-14 * want) << "position " << i << " interface " << k;
            ++checked;
        }
    EXPECT_EQ(checked, m.LAYER_NELEM(2) + m.LAYER_NELEM(3));
    // Layers below a node's count read 0 in the working copy.
    for (int p = 1; p <= c.nnode(); ++p)
        for (int k = m.NODE_NLAYER(p) + 1; k <= c.gc().NLAYER; ++k) EXPECT_EQ(c.z->LAYER_THICK_STEP(p, k), 0.0);
}

} // namespace
