// The scalar fields of layerflow_zonewind: the update of every present
// layer, its initial fields, and the boundary groups that return the water
// that flowed out, against the base routines on the same state.

#include "ScalarsFixture.h"

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/mixing/InitScalars.h"
#include "layerflow/mixing/ScalarBoundary.h"
#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/quality/Zooplankton.h"
#include "layerflow/testsupport/Fixtures.h"
#include "layerflow/testsupport/Startup.h"
#include "layerflow/zonewind/Scalars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace layerflow;
using zwtest::Fields;
using zwtest::fieldsOf;
using zwtest::qualitySizes;

void update(ModelArrays& m, int model, UpdateLayers layers)
{
    if (model == 1) WQ1_UPDATE(m, layers);
    if (model == 2) WQ6_UPDATE(m, layers);
    if (model == 3) WQ10_UPDATE(m, layers);
}

// Four nodes of two layers: node 1 layer 1 present but not active, node 2
// layer 1 without volume, node 3 layer 1 losing more than it holds, node 4
// layer 1 with a loss that is not a number; every layer 2 an ordinary loss.
TEST(ZonewindUpdate, EveryPresentLayerWithAVolume)
{
    for (int model : {1, 2, 3}) {
        SCOPED_TRACE("model " + std::to_string(model));
        Dimensions d;
        d.NNODE = 4;
        d.NELEM = 1;
        d.NLAYER = 2;
        qualitySizes(d, model);
        auto make = [&] {
            auto m = std::make_unique<ModelArrays>();
            allocateModelArrays(*m, d, false, {FieldRows::Full, nullptr});
            m->NODE_NLAYER.fill(2);
            m->ACTIVE_LAYER.fill(1);
            m->ACTIVE_LAYER(1, 1) = 0;
            m->NODE_VOLUME.fill(4.0);
            m->NODE_DT_VOLUME.fill(0.5);
            m->NODE_VOLUME(2, 1) = 0.0;
            Fields f = fieldsOf(*m, model);
            for (std::size_t s = 0; s < f.c.size(); ++s) {
                f.c[s]->fill(3.0 + static_cast<double>(s));
                f.loss[s]->fill(1.0);
                (*f.loss[s])(3, 1) = 100.0;
                (*f.loss[s])(4, 1) = std::numeric_limits<double>::quiet_NaN();
            }
            return m;
        };
        auto base = make(), variant = make();
        update(*base, model, UpdateLayers::Active);
        update(*variant, model, UpdateLayers::Present);
        Fields b = fieldsOf(*base, model), v = fieldsOf(*variant, model);
        for (std::size_t s = 0; s < v.c.size(); ++s) {
            SCOPED_TRACE(v.names[s]);
            const double c0 = 3.0 + static_cast<double>(s);
            EXPECT_EQ((*b.c[s])(1, 1), c0);           // the base keeps an inactive layer
            EXPECT_EQ((*v.c[s])(1, 1), c0 - 0.5);     // the variant updates it
            EXPECT_EQ((*v.c[s])(2, 1), c0);           // no volume: kept
            EXPECT_EQ((*v.c[s])(3, 1), 0.0);          // overdrawn: exactly 0
            EXPECT_TRUE(std::isnan((*v.c[s])(4, 1))); // not a number stays so
            for (int n = 1; n <= 4; ++n) EXPECT_EQ((*v.c[s])(n, 2), c0 - 0.5);
        }

        // With every layer active both updates give the same arrays.
        auto again = make(), other = make();
        again->ACTIVE_LAYER.fill(1);
        other->ACTIVE_LAYER.fill(1);
        update(*again, model, UpdateLayers::Active);
        update(*other, model, UpdateLayers::Present);
        Fields a = fieldsOf(*again, model), o = fieldsOf(*other, model);
        for (std::size_t s = 0; s < a.c.size(); ++s)
            for (int n = 1; n <= 4; ++n)
                for (int k = 1; k <= 2; ++k) {
                    const double x = (*a.c[s])(n, k), y = (*o.c[s])(n, k);
                    EXPECT_TRUE(x == y || (std::isnan(x) && std::isnan(y))) << a.names[s] << " " << n << " " << k;
                }
    }
}

// The initial fields without the density model, and the plankton COD of
// the detailed model divided by the group ratio.
TEST(ZonewindInitScalars, DensityFromTheInitialFieldsAndPlanktonCodByDivision)
{
    lftest::resetGlobals();
    GlobalConditions& gc = conditions();
    gc.icon(6) = 0;
    gc.icon(7) = 3;
    Dimensions d;
    d.NNODE = 3;
    d.NELEM = 1;
    d.NLAYER = 2;
    d.NNODE_WQ = d.NNODE_WQ10 = 3;
    d.NPHYTO = 1;
    d.NZOO = 0;
    zonewind::ZonewindArrays z;
    const ArrayOptions options = zonewind::arrayOptions(z);
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, d, false, options);
    ASSERT_EQ(m->TEMPERATURE.extent(1), 3);
    const double T[3] = {20.0, 20.0, widen(3.98f)}, Cl[3] = {0.0, 19.0, 0.0}, rho[3] = {998.29, 1024.27, 1000.06};
    for (int n = 1; n <= 3; ++n)
        for (int k = 1; k <= 2; ++k) {
            m->TTT_INT(n, k) = T[n - 1];
            m->SAL_INT(n, k) = Cl[n - 1];
            m->CHL10_INIT(n, k, 1) = 10.0;
        }
    m->CHL_COD_RATIO(1) = 2.0;
    m->DO6.fill(7.0);
    m->POISSON_PRESSURE.fill(-1.0);
    for (auto* a : {&z.U_VEL_LAYER, &z.TEMPERATURE_PREV, &z.RIN10_PREV, &z.DO10_PREV, &z.COD_PREV}) a->fill(5.0);
    z.CHL10_PREV.fill(5.0);
    z.ZPN10_PREV.fill(5.0);
    zonewind::INIT_SCALARS(*m, z, gc);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(m->TEMPERATURE(n, k), T[n - 1]);
            EXPECT_EQ(m->CHLORINITY(n, k), Cl[n - 1]);
            EXPECT_EQ(m->DENSITY(n, k), KNUDSEN_DENSITY(T[n - 1], Cl[n - 1]));
            EXPECT_NEAR(m->DENSITY(n, k), rho[n - 1], 0.005);
            EXPECT_EQ(m->OUT_COD(n, k), 10.0 / 2.0 * widen(0.001f)); // 0.001 in single precision
            EXPECT_NEAR(m->OUT_COD(n, k), 0.005, 1e-9);
            EXPECT_EQ(m->DO6(n, k), 0.0);
            EXPECT_EQ(m->POISSON_PRESSURE(n, k), -1.0); // the variant keeps no Poisson copy
        }
    }
    for (auto* a : {&z.U_VEL_LAYER, &z.TEMPERATURE_PREV, &z.RIN10_PREV, &z.DO10_PREV, &z.COD_PREV})
        for (std::int64_t i = 0; i < a->size(); ++i) EXPECT_EQ(a->data()[i], 0.0);
    for (std::int64_t i = 0; i < z.CHL10_PREV.size(); ++i) EXPECT_EQ(z.CHL10_PREV.data()[i], 0.0);

    // The base form multiplies: 10 x 0.001 x 2.
    INIT_SCALARS(*m, gc);
    EXPECT_EQ(m->OUT_COD(1, 1), 10.0 * widen(0.001f) * 2.0);
    lftest::resetGlobals();
}

// With one phytoplankton group and RTCL10_CHL = 1 the transfer equals the
// grazing, and the two forms of the zooplankton net rate agree.
TEST(ZooplanktonNet, OwnGrazingEqualsTheTransferOfOneGroupOfRatioOne)
{
    struct Case {
        double graze, Ea, Eg, death;
    };
    for (const Case& c :
         {Case{2.5e-6, 0.7, 0.3, 1.0e-7}, Case{-4.0e-5, 0.8, 0.25, 3.0e-6}, Case{1.0e-3, 0.9, 0.6, 0.0}}) {
        const double excretion = (c.Ea - c.Eg) * c.graze, egestion = (1.0 - c.Ea) * c.graze;
        const double own = zooplanktonNet(ZooplanktonGain::OwnGrazing, 0.0, c.graze, excretion, egestion, c.death);
        const double transfer =
            zooplanktonNet(ZooplanktonGain::Transfer, c.graze / 1.0, c.graze, excretion, egestion, c.death);
        EXPECT_NEAR(own, transfer, 1e-15 * std::fabs(transfer));
        EXPECT_NEAR(own, c.Eg * c.graze - c.death, 1e-14 * std::fabs(c.graze));
    }
    // Two phytoplankton groups: the base form gains the grazing twice.
    EXPECT_EQ(zooplanktonNet(ZooplanktonGain::Transfer, 2.0, 1.0, 0.25, 0.5, 0.0), 1.25);
    EXPECT_EQ(zooplanktonNet(ZooplanktonGain::OwnGrazing, 2.0, 1.0, 0.25, 0.5, 0.0), 0.25);
}

} // namespace
