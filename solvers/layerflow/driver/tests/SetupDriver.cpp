// Test driver: the main program with a solver routine that only runs the
// start-up readers of the hydraulic conditions on arrays of the prepared
// extents, so that their messages and exit codes can be checked per file.
#include "layerflow/input/HydraulicConditions.h"
#include "layerflow/driver/SolverMain.h"

#include <solver/Stop.h>

int main(int argc, char** argv)
{
    return solver::runSolverMain([&] {
        return layerflow::SOLVER_MAIN(argc, argv, [](layerflow::RunInput& in) {
            layerflow::ModelArrays arrays;
            layerflow::allocateModelArrays(arrays, in.dims, false);
            layerflow::READ_HYDRAULIC_CONDITIONS(in.dims, arrays, in.fid, in.ier, layerflow::conditions());
        });
    });
}
