/*
 * Builds the plot record of a run and, for a run that continues from carried state, restores that
 * state and refreshes the working copies. Which field supplies the oxygen depends on the
 * water-quality model, so plotOutputFields picks it; that call also runs DERIVE_WQ_OUTPUT on the
 * arrays, so it comes before the record is written.
 */
#include "layerflow/zonewind/RunFiles.h"

#include "layerflow/driver/RunFiles.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/output/Steps.h"
#include "layerflow/zonewind/Stages.h"

#include <algorithm>

namespace layerflow::zonewind {

using I32 = std::int32_t;

solver::FArray<double, 2> plotOutputFields(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc)
{
    solver::FArray<double, 2> oxygen = m.DO6;
    const WaterQualityModel model = gc.qualityModel();
    if (model == WaterQualityModel::None) return oxygen;
    DERIVE_WQ_OUTPUT(d, m, gc, PlanktonCod::Divide);
    if (model != WaterQualityModel::Detailed) return oxygen;
    oxygen.fill(0.0);
    // The smallest extents bound the loops, so no index leaves an array. A node with 3 layers in a
    // grid of 5 gets layers 1 to 3 from DO10 and keeps 0 in layers 4 and 5.
    const I32 nodes = static_cast<I32>(std::min({oxygen.extent(1), m.DO10.extent(1), m.NODE_NLAYER.extent(1)}));
    const I32 layers = static_cast<I32>(std::min(oxygen.extent(2), m.DO10.extent(2)));
    for (I32 i = 1; i <= nodes; ++i)
        for (I32 k = 1; k <= std::min(m.NODE_NLAYER(i), layers); ++k) oxygen(i, k) = m.DO10(i, k);
    return oxygen;
}

void writePlotRecord(Run& r)
{
    ModelArrays& m = r.m;
    const I32 nnode = r.d.NNODE, nlayer = r.d.NLAYER;
    const solver::FArray<double, 2> oxygen = plotOutputFields(r.d, m, r.gc);
    PlotRecord p(*r.plotFile);
    p.time(r.gc.TIME);
    p.flags(m.WET_LAYER, "WET_LAYER", nnode, nlayer);
    p.reals(recordedThickness(m, nnode), "LAYER_THICK", nnode, nlayer);
    p.reals(m.U_VEL, "U_VEL", nnode, nlayer);
    p.reals(m.V_VEL, "V_VEL", nnode, nlayer);
    p.reals(m.W_VEL, "W_VEL", nnode, nlayer);
    p.reals(m.TEMPERATURE, "TEMPERATURE", nnode, nlayer);
    p.reals(m.CHLORINITY, "CHLORINITY", nnode, nlayer);
    p.reals(m.OUT_COD, "OUT_COD", nnode, nlayer);
    p.reals(m.OUT_TP, "OUT_TP", nnode, nlayer);
    p.reals(m.OUT_TN, "OUT_TN", nnode, nlayer);
    p.reals(oxygen, "DO6", nnode, nlayer);
    p.reals(m.BED_ELEV, "BED_ELEV", nnode);
    p.pairs(m.BEDLOAD_X, m.BEDLOAD_Y, nnode);
    p.reals(m.SUS_LOAD, "SUS_LOAD", nnode, nlayer);
    p.finish();
}

void restartContinuation(Run& r, ZonewindArrays& z)
{
    // Without carried state the copies stay as the start-up stages left them.
    if (r.carriedState.empty()) return;
    restartRunState(r, true);
    ModelArrays& m = r.m;
    // The copies follow the restore, because they must hold the restored fields rather than the
    // start values.
    refreshPresentLayers(m.LAYER_THICK, z.LAYER_THICK_STEP, m.NODE_NLAYER);
    refreshVelocityCopies(m, z);
    refreshVerticalCopy(m, z);
    refreshQualityCopies(m, z, r.gc.qualityModel());
}

} // namespace layerflow::zonewind
