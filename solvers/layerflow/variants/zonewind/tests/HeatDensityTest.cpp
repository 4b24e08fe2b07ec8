// The heat exchange of layerflow_zonewind (a wind speed per node) and the
// variant's form of the density and suspended-sediment updates (every
// present layer with a volume).

#include "MomentumFixture.h"

#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/HeatBudget.h"
#include "layerflow/zonewind/Heat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace layerflow;
using zwtest::Case;

TEST(ZonewindHeat, AUniformWindGivesTheBaseHeatSourcesBitForBit)
{
    zwtest::CaseInput in;
    in.mesh = lftest::meshPolygon({{0, 0}, {400, 0}, {400, 200}, {0, 200}}, 120.0);
    in.depth = [](double x, double) { return 8.0 + 0.005 * x; };
    in.density = true;
    in.icon14 = 1;
    Case c = zwtest::makeCase(in);
    ModelArrays& m = c.m();
    GlobalConditions& gc = c.gc();
    for (int n = 1; n <= c.nnode(); ++n)
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
            m.TEMPERATURE(n, k) = 14.0 + 0.01 * c.x(n) - k;
            m.DENSITY(n, k) = KNUDSEN_DENSITY(m.TEMPERATURE(n, k), 5.0);
        }
    zwtest::refreshCopies(c);
    for (int n = 1; n <= c.nnode(); ++n)
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) c.z->TEMPERATURE_PREV(n, k) = m.TEMPERATURE(n, k);
    for (int e = 1; e <= c.nelem(); ++e) c.z->ELEM_WIND_SPEED(e) = 6.5;
    gc.WIND_SPEED = 6.5;
    gc.RHO_WATER = 1000.0; // the heat capacity the density-condition reader sets
    // The constants of the density conditions, as the reader stores them.
    m.HEAT_SER_QQS(1) = 300.0 * 10000.0 * c.s->c.PER_DAY;
    m.HEAT_SER_QCL(1) = 0.4;
    m.HEAT_SER_QTMP(1) = 20.0;
    m.HEAT_SER_QSDP(1) = 0.7;
    zwtest::startupPass(c);
    ASSERT_GT(gc.SOLAR_RAD, 0.0);
    zonewind::nodeWindSpeeds(c.s->grid, m, *c.z);

    SURFACE_HEAT_EXCHANGE(m, gc, c.s->c);
    const solver::FArray<double, 1> flux = m.HEAT_FLUX_NODE;
    const solver::FArray<double, 2> force = m.HEAT_FORCE;
    const solver::FArray<double, 3> tensor = m.ELEM_TENSOR4_H;
    m.HEAT_FLUX_NODE.fill(0.0);
    m.HEAT_FORCE.fill(0.0);
    zonewind::SURFACE_HEAT_EXCHANGE(m, *c.z, gc, c.s->c);
    ASSERT_NE(flux(1), 0.0);
    ASSERT_TRUE(std::isfinite(flux(1)));
    EXPECT_EQ(std::memcmp(flux.data(), m.HEAT_FLUX_NODE.data(), flux.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(force.data(), m.HEAT_FORCE.data(), force.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(tensor.data(), m.ELEM_TENSOR4_H.data(), tensor.size() * sizeof(double)), 0);
}

TEST(ZonewindHeat, WithoutRadiationThereIsNoExchange)
{
    zwtest::CaseInput in;
    in.mesh = lftest::meshPolygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 400.0);
    in.depth = [](double, double) { return 9.0; };
    in.density = true;
    Case c = zwtest::makeCase(in);
    ModelArrays& m = c.m();
    m.HEAT_SER_QQS(1) = 0.0;
    m.HEAT_SER_QTMP(1) = 28.5;
    m.HEAT_SER_QSDP(1) = 0.7;
    c.gc().LW_COEF4 = 1.0;
    c.gc().RHO_WATER = 1000.0;
    zwtest::startupPass(c);
    // The four terms 0, as the base program's start-up leaves them: the
    // surface takes no heat from the warm air.
    EXPECT_TRUE(heatBudgetCleared(c.gc()));
    for (int n = 1; n <= c.nnode(); ++n) {
        c.z->TEMPERATURE_PREV(n, 1) = 15.0;
        c.z->DENSITY_PREV(n, 1) = KNUDSEN_DENSITY(15.0, 5.0);
    }
    zonewind::nodeWindSpeeds(c.s->grid, m, *c.z);
    m.HEAT_FORCE.fill(1.0);
    zonewind::SURFACE_HEAT_EXCHANGE(m, *c.z, c.gc(), c.s->c);
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i)
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(m.HEAT_FORCE(i, r), 0.0) << i;
}

// Four triangles around node 1 and one apart: node 1 on a zone border,
// node 6 inside one zone, node 9 in no triangle.
TEST(ZonewindHeat, ANodeOnAZoneBorderTakesTheAreaWeightedMeanOfItsTrianglesSpeeds)
{
    Grid grid;
    const int nnode = 9, nelem = 5;
    grid.NODE_X.allocate(nnode);
    grid.NODE_Y.allocate(nnode);
    grid.ELEM_N1.allocate(nelem);
    grid.ELEM_N2.allocate(nelem);
    grid.ELEM_N3.allocate(nelem);
    const int tri[nelem][3] = {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {6, 7, 8}, {6, 8, 7}};
    const double area[nelem] = {1.0, 2.0, 3.0, 0.1, 0.7};
    const double speed[nelem] = {4.0, 0.0, 10.0, 7.3, 7.3};
    auto m = std::make_unique<ModelArrays>();
    zonewind::ZonewindArrays z;
    m->ELEM_AREA.allocate(nelem);
    z.ELEM_WIND_SPEED.allocate(nelem);
    z.NODE_WIND_SPEED.allocate(nnode);
    z.NODE_WIND_SPEED.fill(-1.0);
    for (int e = 1; e <= nelem; ++e) {
        grid.ELEM_N1(e) = tri[e - 1][0];
        grid.ELEM_N2(e) = tri[e - 1][1];
        grid.ELEM_N3(e) = tri[e - 1][2];
        m->ELEM_AREA(e) = area[e - 1];
        z.ELEM_WIND_SPEED(e) = speed[e - 1];
    }
    zonewind::nodeWindSpeeds(grid, *m, z);
    EXPECT_DOUBLE_EQ(z.NODE_WIND_SPEED(1), (1.0 * 4.0 + 3.0 * 10.0) / 6.0);
    EXPECT_DOUBLE_EQ(z.NODE_WIND_SPEED(3), (1.0 * 4.0) / 3.0);
    EXPECT_DOUBLE_EQ(z.NODE_WIND_SPEED(4), (2.0 * 0.0 + 3.0 * 10.0) / 5.0);
    EXPECT_EQ(z.NODE_WIND_SPEED(2), 4.0);
    EXPECT_EQ(z.NODE_WIND_SPEED(6), 7.3); // one speed: exactly it
    EXPECT_EQ(z.NODE_WIND_SPEED(9), 0.0);
}

// Two nodes, three layers: node 1 has all three with layer 2 present but
// not active; node 2 has two, its layer 2 without volume.
struct UpdateState {
    std::unique_ptr<ModelArrays> m = std::make_unique<ModelArrays>();
    UpdateState()
    {
        ModelArrays& s = *m;
        s.NODE_NLAYER.allocate(2);
        s.NODE_NLAYER(1) = 3;
        s.NODE_NLAYER(2) = 2;
        for (auto* a : {&s.NODE_VOLUME, &s.NODE_DT_VOLUME, &s.CHLORINITY, &s.TEMPERATURE, &s.DENSITY,
                        &s.CHLORINITY_LOSS, &s.TEMPERATURE_LOSS}) {
            a->allocate(2, 3);
            a->fill(0.0);
        }
        s.ACTIVE_LAYER.allocate(2, 3);
        s.ACTIVE_LAYER.fill(1);
        s.ACTIVE_LAYER(1, 2) = 0;
        for (int n = 1; n <= 2; ++n)
            for (int k = 1; k <= 3; ++k) {
                s.NODE_VOLUME(n, k) = 10.0;
                s.NODE_DT_VOLUME(n, k) = 0.5;
                s.CHLORINITY(n, k) = 4.0;
                s.TEMPERATURE(n, k) = 12.0;
                s.CHLORINITY_LOSS(n, k) = 2.0;
                s.TEMPERATURE_LOSS(n, k) = -4.0;
            }
        s.NODE_VOLUME(2, 2) = 0.0;
        s.CHLORINITY_LOSS(1, 3) = 20.0; // would drive chlorinity below 0
    }
};

TEST(ZonewindDensityUpdate, PresentInactiveLayersMoveLayersWithoutVolumeStayChlorinityClipsAtZero)
{
    UpdateState base, variant;
    KNUDSEN_DENSITY_FIELD(*base.m);
    KNUDSEN_DENSITY_FIELD(*variant.m, UpdateLayers::Present);
    const ModelArrays &b = *base.m, &v = *variant.m;
    // Layer 2 of node 1: present, not active.
    EXPECT_EQ(b.CHLORINITY(1, 2), 4.0);
    EXPECT_EQ(b.TEMPERATURE(1, 2), 12.0);
    EXPECT_EQ(v.CHLORINITY(1, 2), 3.0);
    EXPECT_EQ(v.TEMPERATURE(1, 2), 14.0);
    EXPECT_EQ(v.DENSITY(1, 2), KNUDSEN_DENSITY(14.0, 3.0));
    // Layer 2 of node 2: no volume, kept, but given its density.
    EXPECT_EQ(v.CHLORINITY(2, 2), 4.0);
    EXPECT_EQ(v.TEMPERATURE(2, 2), 12.0);
    EXPECT_EQ(v.DENSITY(2, 2), KNUDSEN_DENSITY(12.0, 4.0));
    // Clipped at 0, fresh water's density.
    EXPECT_EQ(v.CHLORINITY(1, 3), 0.0);
    EXPECT_EQ(v.DENSITY(1, 3), KNUDSEN_DENSITY(14.0, 0.0));
    // Below node 2's layers nothing is touched.
    EXPECT_EQ(v.CHLORINITY(2, 3), 4.0);
    EXPECT_EQ(v.DENSITY(2, 3), 0.0);
}

TEST(ZonewindSedimentUpdate, EveryPresentLayerWithAVolumeLosesItsRateClippedAtZero)
{
    for (const UpdateLayers form : {UpdateLayers::Active, UpdateLayers::Present}) {
        UpdateState st;
        ModelArrays& m = *st.m;
        GlobalConditions gc;
        gc.NSUS_CLASS = 2;
        m.SUS_CONC.allocate(2, 3, 3);
        m.SUS_LOSS.allocate(2, 3, 3);
        m.SUS_CONC.fill(1.0);
        m.SUS_LOSS.fill(1.0);
        m.SUS_LOSS(1, 2, 1) = 5.0;  // more than the concentration
        m.SUS_LOSS(1, 1, 1) = -2.0; // a gain
        SUS_UPDATE(m, gc, form);
        EXPECT_EQ(m.SUS_CONC(1, 1, 1), 2.0);
        EXPECT_EQ(m.SUS_CONC(1, 2, 1), 0.0);
        EXPECT_EQ(m.SUS_CONC(1, 3, 1), 1.0);                                       // class above NSUS_CLASS
        EXPECT_EQ(m.SUS_CONC(1, 1, 2), form == UpdateLayers::Present ? 0.5 : 1.0); // present, not active
        EXPECT_EQ(m.SUS_CONC(2, 1, 2), 1.0);                                       // no volume
        EXPECT_EQ(m.SUS_CONC(2, 1, 3), 1.0);                                       // below the node's layers
        gc.NSUS_CLASS = 0;
        SUS_UPDATE(m, gc, form);
        EXPECT_EQ(m.SUS_CONC(1, 1, 1), 2.0);
    }
}

} // namespace
