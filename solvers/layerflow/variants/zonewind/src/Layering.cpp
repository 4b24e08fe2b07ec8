/*
 * Adapts the base layer routines to this variant: the flux correction works on the velocity
 * copies, and both list set-ups pass the variant's check records.
 */
#include "layerflow/zonewind/Layering.h"

#include "layerflow/hydro/Continuity.h"
#include "layerflow/hydro/LayerLists.h"
#include "layerflow/hydro/Relayering.h"

namespace layerflow::zonewind {

void CORRECT_LAYER_FLUX(ModelArrays& m, const ZonewindArrays& z, const GlobalConditions& gc)
{
    LayerFluxInputs in;
    in.U = &z.U_VEL_LAYER;
    in.V = &z.V_VEL_LAYER;
    in.clearAll = true;
    layerflow::CORRECT_LAYER_FLUX(m, gc, in);
}

void SETLY1(const Grid& grid, ModelArrays& m, const GlobalConditions& gc)
{
    layerflow::SETLY1(grid, m, gc, ListCheckRecords::Zonewind);
}

void SETLY2(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    // Flow fields are remapped first, then scalars, and only then does the base SETLY2 run.
    REMAP_FLOW_LAYERS(m, gc, c);
    remapScalarLayers(m, gc, c);
    layerflow::SETLY2(grid, m, gc, c, ListCheckRecords::Zonewind);
}

} // namespace layerflow::zonewind
