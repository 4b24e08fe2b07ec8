// Reader driver of layerflow_zonewind: its start-up (arrays, constants,
// condition readers, element wind stress), then the model record, the
// variant's own arrays and the condition fields written to the file named
// by the second argument.
#include "RunDump.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/zonewind/RunSolver.h"

#include <solver/Stop.h>

#include <memory>

int main(int argc, char** argv)
{
    namespace zw = layerflow::zonewind;
    const std::string out = argc == 3 ? argv[2] : "";
    return solver::runSolverMain([&] {
        return layerflow::SOLVER_MAIN(
            argc == 3 ? 2 : argc, argv,
            [&](layerflow::RunInput& in) {
                auto m = std::make_unique<layerflow::ModelArrays>();
                zw::ZonewindArrays z;
                layerflow::startUpRun(in, *m, layerflow::conditions(), layerflow::constants(), zw::variant(z));
                lftest::DumpWriter dump(out);
                dump.modelRecord(*m);
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) dump.array(#NAME, z.NAME);
#include "layerflow/zonewind/ZonewindArrayList.h"
#undef LF_ARRAY
                dump.conditionFields(layerflow::conditions());
            },
            zw::mainOptions());
    });
}
