/*
 * Gathers pointers to the concentration arrays that the active models use; they point into the
 * ModelArrays passed in, which must outlive the result.
 */
#include "layerflow/hydro/TransportedScalars.h"

namespace layerflow {

TransportedScalars transportedScalars(ModelArrays& m, const GlobalConditions& gc, SuspendedSolids solids)
{
    TransportedScalars s;
    // This assignment replaces the whole list, so it has to precede the push_back calls below.
    if (gc.densityModel()) s.fields = {&m.CHLORINITY, &m.TEMPERATURE};
    switch (gc.qualityModel()) {
    case WaterQualityModel::None: break;
    case WaterQualityModel::Single: s.fields.push_back(&m.COD); break;
    case WaterQualityModel::Simple:
        for (auto* f : {&m.COD, &m.TIN6, &m.TON6, &m.RIN6, &m.RON6, &m.DO6}) s.fields.push_back(f);
        break;
    case WaterQualityModel::Detailed:
        s.groups = {&m.CHL10, &m.ZPN10};
        for (auto* f : {&m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10, &m.DO10}) s.fields.push_back(f);
        // SS10 joins only when the caller asks for it as Carried.
        if (solids == SuspendedSolids::Carried) s.fields.push_back(&m.SS10);
        break;
    }
    if (gc.suspendedLoad()) s.sediment = &m.SUS_CONC;
    return s;
}

} // namespace layerflow
