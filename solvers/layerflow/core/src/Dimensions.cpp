#include "layerflow/core/Dimensions.h"

#include <algorithm>

namespace layerflow {

void applySwitchCounts(Dimensions& d, const SizingInputs& in)
{
    auto icon = [&](int i) { return in.ICON[i - 1]; };
    const bool den = icon(6) == 1;
    const int wq = icon(7);
    const bool wqOn = wq == 1 || wq == 2 || wq == 3;
    const bool sed = icon(13) == 1;

    d.NNODE = in.NNODE;
    d.NELEM = in.NELEM;
    d.NLAYER = in.NLAYER;
    d.NNODE_DEN = den ? in.NNODE : 1;
    d.NELEM_DEN = den ? in.NELEM : 1;
    d.NNODE_WQ = wqOn ? in.NNODE : 1;
    d.NELEM_WQ = wqOn ? in.NELEM : 1;
    d.NNODE_WQ6 = wq == 2 ? in.NNODE : 1;
    d.NELEM_WQ6 = wq == 2 ? in.NELEM : 1;
    d.NNODE_WQ10 = wq == 3 ? in.NNODE : 1;
    d.NELEM_WQ10 = wq == 3 ? in.NELEM : 1;
    d.NPHYTO = wq == 3 ? std::min(in.MPN_COUNT, 6) : 1;
    d.NZOO = wq == 3 ? std::min(in.ZPN_COUNT, 6) : 1;
    d.NNODE_SED = sed ? in.NNODE : 1;
    d.NELEM_SED = sed ? in.NELEM : 1;
    d.NGRAIN_SED = sed ? std::max(in.NGRAIN_MAX, 1) : 1;
    d.NBED_SED = sed ? 15 : 1;
    d.NINFLOW_PT = icon(10) == 1 ? in.NINFLOW : 1;
    d.NHEAT_SERIES = den && in.HEAT_SERIES_MODE == 1 ? in.T_Q_SURF_NUMBER : 1;
    d.NWIND_SERIES = icon(14) == 2 ? in.T_WIND_NUMBER : 1;
}

} // namespace layerflow
