// The main program of layerflow, layerflow_zonewind or layerflow_eddy4 on
// one calculation file with the test hook `afterStep`, for the test drivers
// (header-only: their targets link the driver and both variants).
#pragma once

#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/eddy4/RunSolver.h"
#include "layerflow/zonewind/RunSolver.h"

#include <solver/Stop.h>

#include <functional>
#include <string>

namespace lftest {

// Runs PROGRAM (one of the three program names) on FILE as its main would,
// calling afterStep at the end of the start-up and after every step; the
// exit status is the program's.
inline int runHookedProgram(const std::string& program, char* argv0, char* file,
                            const std::function<void(const layerflow::Run&)>& afterStep)
{
    namespace lf = layerflow;
    char* args[] = {argv0, file};
    lf::eddy4::Eddy4Arrays e;
    lf::Variant variant = program == "layerflow_eddy4" ? lf::eddy4::variant(e) : lf::Variant{};
    variant.afterStep = afterStep;
    return solver::runSolverMain([&] {
        if (program == "layerflow_zonewind")
            return lf::SOLVER_MAIN(
                2, args, [&](lf::RunInput& in) { lf::zonewind::runSolver(in, afterStep); },
                lf::zonewind::mainOptions());
        return lf::SOLVER_MAIN(2, args, [&](lf::RunInput& in) { lf::RUN_SOLVER(in, variant); });
    });
}

} // namespace lftest
