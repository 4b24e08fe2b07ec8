/*
 * Stops the run with a message naming the key when the layer-interface mode or the pressure option
 * cannot be used.
 */
#include "layerflow/driver/StartUpChecks.h"

#include "layerflow/core/Messages.h"

namespace layerflow {

void checkLayerMode(const GlobalConditions& gc)
{
    if (!gc.knownLayerMode()) {
        stopWith({" Key \"LAY_FRX\": the layer-interface mode is" + iw(gc.LAYER_MODE, 12) + "; it must be 0, 1 or 2."});
    }
}

void checkPressureOption(const GlobalConditions& gc)
{
    // With the option on, one open boundary group is enough to stop, as are inflow points with
    // NBOUND = 0.
    if (!gc.poissonPressure() || (gc.NBOUND == 0 && !gc.inflowPointsOn())) return;
    stopWith({" Key \"PRSS_FRX\": the pressure option (1) runs closed basins only;",
              " this case has" + iw(gc.NBOUND, 4) + " open boundary groups and inflow points " +
                  (gc.inflowPointsOn() ? "on" : "off") + "."});
}

} // namespace layerflow
