/*
 * Runs the shared sediment start-up and time step with this variant's SUS_CONC_PREV as the working
 * copy.
 */
#include "layerflow/zonewind/Sediment.h"

#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/sediment/Stage.h"

namespace layerflow::zonewind {

void sedimentStartup(Run& r, ZonewindArrays& z)
{
    layerflow::sedimentStartup(r);
    // Copied after the shared start-up, so that the copy includes what it sets.
    if (r.gc.suspendedLoad()) suspendedCopy(r.d, r.m, z.SUS_CONC_PREV, r.gc);
}

void sedimentStage(Run& r, ZonewindArrays& z)
{
    sedimentTimeStep(r.d, r.grid, r.m, r.sediment, r.gc, r.c, {&z.SUS_CONC_PREV, UpdateLayers::Present});
}

} // namespace layerflow::zonewind
