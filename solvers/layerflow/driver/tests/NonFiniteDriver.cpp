// Test driver: layerflow whose COD at node 5 of the surface layer turns
// into a NaN after the water-quality stage of step 350, as a diverging
// model would make it.
#include "layerflow/driver/Run.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/Stages.h"
#include "layerflow/driver/Variant.h"

#include <solver/Stop.h>

#include <cmath>

int main(int argc, char** argv)
{
    layerflow::Variant variant;
    variant.stages = [](layerflow::RunStages& s) {
        layerflow::insertAfter(s.step, "single substance", {"poison", [](layerflow::Run& r) {
                                                                if (r.state.step == 350) r.m.COD(5, 1) = std::nan("");
                                                            }});
    };
    return solver::runSolverMain([&] {
        return layerflow::SOLVER_MAIN(argc, argv, [&](layerflow::RunInput& in) { layerflow::RUN_SOLVER(in, variant); });
    });
}
