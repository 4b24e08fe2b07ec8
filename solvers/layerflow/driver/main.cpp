// layerflow: the layered finite-element flow solver.
#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/hydro/VelocityCorrection.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/InitScalars.h"
#include "layerflow/mixing/Richardson.h"

#include <solver/Stop.h>

int main(int argc, char** argv)
{
    // The base program runs the base form of every replaceable routine.
    layerflow::Variant variant;
    variant.initScalars = [](layerflow::ModelArrays& m, const layerflow::GlobalConditions& gc) {
        layerflow::INIT_SCALARS(m, gc);
    };
    variant.elementAreasGradients = [&variant](const layerflow::Grid& grid, layerflow::ModelArrays& m,
                                               const layerflow::GlobalConditions& gc, const layerflow::Constants& c) {
        layerflow::ELEMENT_AREAS_GRADIENTS(grid, m, gc, c, variant.extentOutput);
    };
    variant.eddyViscosity = [](layerflow::ModelArrays& m, const layerflow::GlobalConditions& gc,
                               const layerflow::Constants& c) { layerflow::EDDY_VISCOSITY(m, gc, c); };
    variant.velocityCorrection = [](layerflow::ModelArrays& m, const layerflow::GlobalConditions& gc,
                                    const layerflow::Constants& c) { layerflow::VELOCITY_CORRECTION(m, gc, c); };
    variant.richardsonKz = [](layerflow::ModelArrays& m, const layerflow::GlobalConditions& gc,
                              const layerflow::Constants& c) { layerflow::RICHARDSON_KZ(m, gc, c); };
    return solver::runSolverMain([&] {
        return layerflow::SOLVER_MAIN(argc, argv, [&](layerflow::RunInput& in) { layerflow::RUN_SOLVER(in, variant); });
    });
}
