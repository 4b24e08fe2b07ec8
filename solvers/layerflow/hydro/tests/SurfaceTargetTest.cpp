#include "layerflow/hydro/SurfaceTarget.h"
#include "layerflow/testsupport/Startup.h"

#include <gtest/gtest.h>

using namespace layerflow;

namespace {

// A 9 x 9 regular grid 10 m apart, bed -5 m, two layers (LAY_DEP(1) = 1.5).
std::unique_ptr<lftest::Startup> pond()
{
    lftest::StartupInput in;
    in.mesh = lftest::gridMesh(9, 9, 10.0, 10.0);
    in.bed.assign(static_cast<std::size_t>(in.mesh.nnode()), -5.0);
    in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 5.0);
    in.layerDepths = {1.5};
    return lftest::startUp(in);
}

TEST(SurfaceTarget, LinearLevelGivesTheLevelLessTheSurfaceLayerInside)
{
    const auto s = pond();
    ModelArrays& m = *s->m;
    const int nnode = s->grid.nnode();
    for (int n = 1; n <= nnode; ++n) {
        m.WET_LAYER(n, 1) = 1;
        m.WATER_LEVEL(n) = 0.3 + 0.002 * s->grid.NODE_X(n) - 0.0035 * s->grid.NODE_Y(n);
    }
    SMOOTH_NODE_VALUES(m, s->gc);
    int inside = 0;
    for (int n = 1; n <= nnode; ++n) {
        const int i = (n - 1) % 9, j = (n - 1) / 9;
        EXPECT_GE(m.TARGET_LEVEL(n), m.BED_ELEV(n));
        // Two rings away from the edge the neighbourhood is symmetric.
        if (i < 2 || i > 6 || j < 2 || j > 6) continue;
        ++inside;
        EXPECT_NEAR(m.TARGET_LEVEL(n), m.WATER_LEVEL(n) - 1.5, 1e-12) << n;
    }
    EXPECT_EQ(inside, 25);
}

TEST(SurfaceTarget, DryNodesTakeTheirBedAndNoTargetLiesBelowIt)
{
    const auto s = pond();
    ModelArrays& m = *s->m;
    const int nnode = s->grid.nnode();
    for (int n = 1; n <= nnode; ++n) {
        const int i = (n - 1) % 9;
        m.BED_ELEV(n) = -5.0 + 0.5 * i;                   // rising to -1 in the east
        m.WET_LAYER(n, 1) = i <= 6 ? 1 : 0;               // the two east columns dry
        m.WATER_LEVEL(n) = i <= 6 ? -0.2 : m.BED_ELEV(n); // still water over the wet part
    }
    const int lone = 41; // the centre, alone: its neighbours dried
    for (int k = 2; k <= m.NODE_RING2_COUNT(lone); ++k) m.WET_LAYER(m.NODE_RING2_LIST(lone, k), 1) = 0;
    m.WATER_LEVEL(lone) = 0.7;
    SMOOTH_NODE_VALUES(m, s->gc);
    for (int n = 1; n <= nnode; ++n) {
        EXPECT_GE(m.TARGET_LEVEL(n), m.BED_ELEV(n)) << n;
        if (m.WET_LAYER(n, 1) != 1) {
            EXPECT_EQ(m.TARGET_LEVEL(n), m.BED_ELEV(n)) << n;
        } else if (n != lone) {
            // Wet neighbours at one level: the level less 1.5 m, or the bed.
            EXPECT_EQ(m.TARGET_LEVEL(n), std::max(m.BED_ELEV(n), -0.2 - 1.5)) << n;
        }
    }
    EXPECT_EQ(m.TARGET_LEVEL(lone), std::max(m.BED_ELEV(lone), 0.7 - 1.5));
}

} // namespace
