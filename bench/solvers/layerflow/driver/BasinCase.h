#pragma once

// A square basin as a calculation file, built by umbo_casebuilder as a user
// would build it: side x side nodes 10 m apart, 12 m deep in 10 layers of
// 1 m, its surface tilted by 2 cm, Manning roughness, no output, `steps`
// steps of 0.5 s; no models, or the density model alone (`density`: 15 °C
// and chlorinity 10 in every layer, no heat input, no wind, as the bundled
// estuary sets it). The benchmarks of the whole program run on it.

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/Fixtures.h"
#include "layerflow/testsupport/ProgramRun.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace lfbench {

namespace fs = std::filesystem;

// Writes the basin's mesh and case description into `dir` and builds
// "basin.cgn" there; returns its path.
inline fs::path writeBasinCase(const fs::path& dir, int side, int steps, bool density = false)
{
    fs::create_directories(dir);
    const lftest::Mesh mesh = lftest::gridMesh(side, side, 10.0, 10.0);
    lftest::writeTriangleFiles((dir / "basin").string(), mesh);
    const double length = 10.0 * (side - 1);
    std::ostringstream s;
    s.precision(17);
    s << "string TITLE \"basin\"\ninteger LYER_NUMBER 10\ninteger ICON_01 1\ninteger ICON_02 1\n"
         "real ROUGH_CONST_MN 0.03\nreal START_TIME 0\nreal DLETA_T 0.5\nreal END_TIME "
      << 0.5 * steps << "\nreal UMBO_STR_TIME 1e8\nreal UMBO_DLT_TIME 1e8\nreal LATITUDE 35\ninteger LAY_FRX 0\n";
    const char* tables[][3] = {{"LAY_DEP LAY_NM2 DEP_INT", "1", ""},
                               {"LAY_MNG LAY_NM4 FRIC_MNG", "0.01", ""},
                               {"LAY_ROU LAY_NM1 DEN_INT", "1000", ""}};
    for (const auto& t : tables) {
        s << "functional " << t[0] << "\n";
        for (int k = 1; k <= 10; ++k) s << "  " << k << " " << t[1] << "\n";
        s << "end\n";
    }
    if (density) {
        s << "integer ICON_06 1\ninteger ICON_14 1\nreal WIND_MAG 0\nreal WIND_DIR 0\ninteger DEN_INT_P 0\n"
             "integer IDH_PARA 0\ninteger IDV_PARA 1\nreal DEN_RAT_V 0.00001\nreal QQS_SURF 0\nreal QCL_SURF 50\n"
             "real QTMP_SURF 18\nreal QSDP_SURF 70\nfunctional LAY_TTT LAY_NM11 TTT_INT SAL_INT\n";
        for (int k = 1; k <= 10; ++k) s << "  " << k << " 15 10\n";
        s << "end\nfunctional IDH_DEN_H LAY_DEN_H DEN_CO_DH\n";
        for (int k = 1; k <= 10; ++k) s << "  " << k << " 1\n";
        s << "end\n";
    }
    s << "mesh basin.node basin.ele\nnode-attribute real Elevation\n";
    for (int n = 0; n < mesh.nnode(); ++n) s << "-12\n";
    s << "node-attribute real DEPTH_00\n";
    for (double x : mesh.x) s << 12.0 + 0.02 * x / length << "\n";
    lftest::writeText(dir / "case.txt", s.str());
    const lftest::RunResult built =
        lftest::run(LFBENCH_CASEBUILDER, {"--force", "case.txt", "basin.cgn"}, dir.string());
    if (built.status != 0) throw std::runtime_error("umbo_casebuilder failed: " + built.output);
    return dir / "basin.cgn";
}

// A folder of this process's own under the system's temporary folder.
inline fs::path benchFolder(const std::string& name)
{
    return fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
}

} // namespace lfbench
