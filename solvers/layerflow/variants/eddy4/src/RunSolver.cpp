#include "layerflow/eddy4/RunSolver.h"

#include "layerflow/core/Messages.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/eddy4/Viscosity.h"

#include <cstdint>
#include <string>
#include <utility>

namespace layerflow::eddy4 {

void refuseUnbuiltOptions(const GlobalConditions& gc)
{
    auto refuse = [](const std::string& what) {
        stopWith({" This build of layerflow_eddy4 does not run " + what + " yet."});
    };
    if (gc.PRSS_FRX == 1) refuse("its pressure option (\"PRSS_FRX\" = 1)");
    const std::pair<const char*, std::int32_t> vertical[] = {
        {"IDV_PARA", gc.IDV_PARA}, {"IDVP_PARA", gc.IDVP_PARA}, {"DTYPE_SUS", gc.DTYPE_SUS}};
    for (const auto& [key, option] : vertical) {
        if (option == 3) refuse(std::string("the Richardson-number vertical diffusivity (\"") + key + "\" = 3)");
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
    v.endOfStartUp = [](RunInput&, ModelArrays&) { refuseUnbuiltOptions(conditions()); };
    return v;
}

void RUN_SOLVER(RunInput& in)
{
    Eddy4Arrays e;
    const Variant v = variant(e);
    layerflow::RUN_SOLVER(in, v);
}

} // namespace layerflow::eddy4
