/*
 * Turns the model switches into array dimensions. A part that is switched off gets the size 1, not
 * 0, so its arrays still exist with a single entry.
 */
#include "layerflow/core/Dimensions.h"

#include <algorithm>

namespace layerflow {

void applySwitchCounts(Dimensions& d, const SizingInputs& in)
{
    const bool den = in.densityModel();
    const bool wqOn = in.waterQualityModel();
    const bool wq6 = in.simpleEcosystemModel();
    const bool wq10 = in.detailedEcosystemModel();
    const bool sed = in.sedimentModel();

    d.NNODE = in.NNODE;
    d.NELEM = in.NELEM;
    d.NLAYER = in.NLAYER;
    d.NNODE_DEN = den ? in.NNODE : 1;
    d.NELEM_DEN = den ? in.NELEM : 1;
    d.NNODE_WQ = wqOn ? in.NNODE : 1;
    d.NELEM_WQ = wqOn ? in.NELEM : 1;
    d.NNODE_WQ6 = wq6 ? in.NNODE : 1;
    d.NELEM_WQ6 = wq6 ? in.NELEM : 1;
    d.NNODE_WQ10 = wq10 ? in.NNODE : 1;
    d.NELEM_WQ10 = wq10 ? in.NELEM : 1;
    // Counts above 6 are cut to 6; there is no lower bound here, unlike for the grain classes
    // below.
    d.NPHYTO = wq10 ? std::min(in.MPN_COUNT, 6) : 1;
    d.NZOO = wq10 ? std::min(in.ZPN_COUNT, 6) : 1;
    d.NNODE_SED = sed ? in.NNODE : 1;
    d.NELEM_SED = sed ? in.NELEM : 1;
    d.NGRAIN_SED = sed ? std::max(in.NGRAIN_MAX, 1) : 1;
    d.NBED_SED = sed ? 15 : 1;
    d.NINFLOW_PT = in.inflowPointsOn() ? in.NINFLOW : 1;
    // Needs both the density model and a heat series; a series alone keeps the size 1.
    d.NHEAT_SERIES = den && in.heatSeries() ? in.T_Q_SURF_NUMBER : 1;
    d.NWIND_SERIES = in.windSeries() ? in.T_WIND_NUMBER : 1;
}

std::int32_t eddyTermPositions(std::int32_t method, EddyMethods numbering, std::int32_t nelem)
{
    // Only the method that maps to ParameterA stores a value per element.
    return eddyTable(method, numbering) == EddyTable::ParameterA ? nelem : 1;
}

} // namespace layerflow
