/*
 * Sets up the shared solver for this variant and starts it. The options and callbacks go into a
 * Variant, whose editStages callback replaces stages of the shared run, and layerflow::RUN_SOLVER
 * then drives everything. The callbacks share one ZonewindArrays, created anew for each run.
 */
#include "layerflow/zonewind/RunSolver.h"

#include "layerflow/driver/RunFiles.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/zonewind/RunFiles.h"
#include "layerflow/zonewind/Scalars.h"
#include "layerflow/zonewind/Stages.h"
#include "layerflow/zonewind/Wind.h"

#include <solver/FloatingPoint.h>

namespace layerflow::zonewind {

MainOptions mainOptions()
{
    MainOptions o;
    o.meteoSeries = false;
    o.simpleModelNeedsDensity = false; // TEMPERATURE and CHLORINITY have every node
    return o;
}

Variant variant(ZonewindArrays& z)
{
    Variant v;
    v.arrays = arrayOptions(z);
    // The two readers hold in, z and gc by reference, so all three must still exist when the
    // driver calls them.
    v.hydraulicStages = [&z](RunInput& in, ModelArrays&, const GlobalConditions& gc, HydraulicStages& stages) {
        stages.pressureOption = false;
        stages.wind = [&in, &z, &gc] { readUniformWind(in.dims, z, in.fid, in.ier, gc); };
        stages.windZones = [&in, &z, &gc] { readWindZones(in.dims, z, in.fid, in.ier, gc); };
    };
    v.density.dilution = false;
    v.density.checkUnreadHeatSeries = true;
    v.wqInitial.defaultVerticalRatio = solver::single(1.0e-3f);
    v.wqKinetics = codBasedKinetics(z.COD6_PRC);
    // The plot output, the initial scalars and the start-up output name the same choice
    // themselves, so a change here has to be made there too.
    v.planktonCod = PlanktonCod::Divide;
    v.echo.heldWind = true;
    v.echo.COD6_PRC = &z.COD6_PRC;
    v.echo.ELEM_WIND_SPEED = &z.ELEM_WIND_SPEED;
    v.echo.ELEM_WIND_DIR = &z.ELEM_WIND_DIR;
    v.stages = [&z](RunStages& s) { editStages(s, z); };
    // The stress is formed once, after the wind has been read: editStages removes the wind stages
    // from both the start-up and the step.
    v.endOfStartUp = [&z](RunInput& in, ModelArrays&, const GlobalConditions& gc, const Constants& c) {
        elementWindStress(in.dims, z, gc, c);
    };
    v.writePlotRecord = zonewind::writePlotRecord;
    v.timeCheckAtZero = false;
    // The return state of the boundary groups of kind 7, which each step
    // takes from the last.
    v.runState = {"BND_FLOW_DIR",     "BND_RETURN_COD",    "BND_RETURN_RIN6",   "BND_RETURN_RON6",  "BND_RETURN_TIN6",
                  "BND_RETURN_TON6",  "BND_RETURN_DO6",    "BND_RETURN_RIN10",  "BND_RETURN_RPO10", "BND_RETURN_RDO10",
                  "BND_RETURN_TNI10", "BND_RETURN_TNPO10", "BND_RETURN_TNDO10", "BND_RETURN_DO10",  "BND_RETURN_SS10",
                  "BND_RETURN_CHL10", "BND_RETURN_ZPN10"};
    return v;
}

void RUN_SOLVER(RunInput& in) { runSolver(in, {}); }

void runSolver(RunInput& in, const std::function<void(const Run&)>& afterStep)
{
    // The Variant keeps references and pointers into z, so z is declared first and outlives it.
    ZonewindArrays z;
    Variant v = variant(z);
    v.afterStep = afterStep;
    layerflow::RUN_SOLVER(in, v);
}

} // namespace layerflow::zonewind
