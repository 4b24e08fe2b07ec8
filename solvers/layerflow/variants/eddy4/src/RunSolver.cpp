#include "layerflow/eddy4/RunSolver.h"

#include "layerflow/core/Messages.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/eddy4/Viscosity.h"
#include "layerflow/hydro/VelocityCorrection.h"
#include "layerflow/mixing/Extents.h"
#include "layerflow/mixing/InitScalars.h"
#include "layerflow/mixing/Richardson.h"

#include <cstdint>
#include <vector>

namespace layerflow::eddy4 {

void pressureStartValues(ModelArrays& m, Eddy4Arrays& e, const GlobalConditions& gc)
{
    if (gc.PRSS_FRX != 1) return;
    const std::int32_t nnode = static_cast<std::int32_t>(m.LEVEL_RISE.extent(1)), nlayer = gc.NLAYER;
    for (const auto* a : {&m.DENSITY, &m.LAYER_THICK, &m.POISSON_PRESSURE, &e.PRESSURE_STEP})
        requireTable(*a, "node layer table", nnode, nlayer);
    std::vector<double> P(static_cast<std::size_t>(nlayer)), steps(static_cast<std::size_t>(nlayer));
    for (std::int32_t n = 1; n <= nnode; ++n) {
        hydrostaticPressure(m, gc.GRAVITY, n, nlayer, P.data(), steps.data());
        for (std::int32_t k = 1; k <= nlayer; ++k) {
            m.POISSON_PRESSURE(n, k) = P[std::size_t(k - 1)];
            e.PRESSURE_STEP(n, k) = steps[std::size_t(k - 1)];
        }
    }
}

Variant variant(Eddy4Arrays& e)
{
    Variant v;
    v.arrays = arrayOptions(e);
    v.eddyMethods = EddyMethods::Five;
    v.extentOutput = ExtentOutput::SpanAndSquare;
    v.extentSquares = {&e.ELEM_XSPAN_SQ, &e.ELEM_YSPAN_SQ};
    v.eddyViscosity = [options = eddyOptions(e)](ModelArrays& m, const GlobalConditions& gc, const Constants& c) {
        EDDY_VISCOSITY(m, gc, c, options);
    };
    v.initScalars = [](ModelArrays& m, const GlobalConditions& gc) {
        InitScalarsOptions o;
        o.pressureFromDensity = false;
        INIT_SCALARS(m, gc, o);
    };
    v.velocityCorrection = [](ModelArrays& m, const GlobalConditions& gc, const Constants& c) {
        VELOCITY_CORRECTION(m, gc, c, CorrectionForm::HeldNodes);
    };
    v.boundariesAfterCorrection = false;
    v.richardsonKz = [](ModelArrays& m, const GlobalConditions& gc, const Constants& c) {
        RICHARDSON_KZ(m, gc, c, RichardsonShear::Vector);
    };
    v.beforeStartupCoefficients = [&e](ModelArrays& m, const GlobalConditions& gc, const Constants&) {
        pressureStartValues(m, e, gc);
    };
    return v;
}

void RUN_SOLVER(RunInput& in)
{
    Eddy4Arrays e;
    const Variant v = variant(e);
    layerflow::RUN_SOLVER(in, v);
}

} // namespace layerflow::eddy4
