/*
 * Sets TARGET_LEVEL, the height sought for the underside of the surface layer, to a smoothed water
 * level less LAY_DEP(1) at wet nodes and to the bed at dry ones.
 */
#include "layerflow/hydro/SurfaceTarget.h"

#include "layerflow/core/Messages.h"

#include <algorithm>
#include <cstdint>

namespace layerflow {

void SMOOTH_NODE_VALUES(ModelArrays& m, const GlobalConditions& gc)
{
    using I32 = std::int32_t;
    const I32 nnode = gc.NNODE;
    requireExtent(m.WET_LAYER, "WET_LAYER", 1, nnode);
    requireExtent(m.BED_ELEV, "BED_ELEV", 1, nnode);
    requireExtent(m.WATER_LEVEL, "WATER_LEVEL", 1, nnode);
    requireExtent(m.TARGET_LEVEL, "TARGET_LEVEL", 1, nnode);
    requireExtent(m.NODE_RING2_COUNT, "NODE_RING2_COUNT", 1, nnode);
    requireExtent(m.LAY_DEP, "LAY_DEP", 1, 1);
    const double offset = m.LAY_DEP(1);
    for (I32 i = 1; i <= nnode; ++i) {
        if (m.WET_LAYER(i, 1) != 1) {
            m.TARGET_LEVEL(i) = m.BED_ELEV(i);
            continue;
        }
        const I32 count = m.NODE_RING2_COUNT(i);
        requireExtent(m.NODE_RING2_LIST, "NODE_RING2_LIST", 2, count);
        double sum = 0.0;
        I32 wet = 0;
        for (I32 k = 2; k <= count; ++k) {
            const I32 p = m.NODE_RING2_LIST(i, k);
            if (m.WET_LAYER(p, 1) != 1) continue;
            sum += m.WATER_LEVEL(p);
            ++wet;
        }
        // The node's own level weighs as much as all its wet neighbours together: 10.0 with
        // neighbours at 10.2 and 10.4 gives 10.15. Without wet neighbours its own level stands,
        // which also avoids dividing by zero.
        const double a = count < 2 || wet == 0 ? m.WATER_LEVEL(i) : (sum / wet + m.WATER_LEVEL(i)) * 0.5;
        m.TARGET_LEVEL(i) = std::max(m.BED_ELEV(i), a - offset);
    }
}

} // namespace layerflow
