// Start-up driver of the eddy4 tests: the main program with a solver
// routine that runs a program's start-up (arrays, constants, condition
// readers, mesh checks and geometry, initial layers) and writes the model
// record, the condition fields and, for layerflow_eddy4, its own arrays to
// the file named by the second argument. Built twice: for layerflow_eddy4
// and, with EDDY4_DUMP_BASE, for layerflow.
#include "RunDump.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/eddy4/RunSolver.h"

#include <solver/Stop.h>

#include <memory>

int main(int argc, char** argv)
{
    namespace lf = layerflow;
    const std::string out = argc == 3 ? argv[2] : "";
    return solver::runSolverMain([&] {
        return lf::SOLVER_MAIN(argc == 3 ? 2 : argc, argv, [&](lf::RunInput& in) {
            auto m = std::make_unique<lf::ModelArrays>();
            lf::eddy4::Eddy4Arrays e;
#ifdef EDDY4_DUMP_BASE
            const lf::Variant v;
#else
            const lf::Variant v = lf::eddy4::variant(e);
#endif
            lf::startUpRun(in, *m, lf::conditions(), lf::constants(), v);
            lf::Grid grid;
            grid.ELEM_N1 = in.ELEM_N1;
            grid.ELEM_N2 = in.ELEM_N2;
            grid.ELEM_N3 = in.ELEM_N3;
            grid.NODE_X = in.NODE_X;
            grid.NODE_Y = in.NODE_Y;
            lf::Run run{grid,   in.dims,        *m,      lf::conditions(), lf::constants(), v, in.fid,
                        in.ier, lf::RunState{}, nullptr, nullptr};
            lf::startUpMesh(run);
            lftest::DumpWriter dump(out);
            dump.modelRecord(*m);
            dump.conditionFields(lf::conditions());
            if (e.ELEM_XSPAN_SQ.size() > 0) {
                dump.array("ELEM_XSPAN_SQ", e.ELEM_XSPAN_SQ);
                dump.array("ELEM_YSPAN_SQ", e.ELEM_YSPAN_SQ);
                dump.array("PRESSURE_STEP", e.PRESSURE_STEP);
            }
        });
    });
}
