// Whole runs of layerflow_eddy4 on a case built by umbo_casebuilder, every
// output read back with VTK's CGNS reader: a closed basin stays at rest with
// the zero-equation, direct-input, mixing-length and Smagorinsky methods.
#include "OutputFixture.h"

#include "layerflow/testsupport/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using namespace lftest;

const std::string kEddy4 = KELPA_BINARY_DIR "/bin/layerflow_eddy4";

class Eddy4Runs : public CaseTest {};

// A closed basin of 7 x 7 nodes 20 m apart with an uneven bed 4.5 to 7.5 m
// deep, the water at rest at level 0, in two layers; 2000 one-second steps
// (20 re-layering passes), results every 500 s.
std::string basinText(const Mesh& mesh, int icon9)
{
    std::ostringstream s;
    s << "string TITLE \"basin at rest\"\ninteger LYER_NUMBER 2\ninteger ICON_01 1\ninteger ICON_02 1\n"
         "integer ICON_09 "
      << icon9 << R"(
real ROUGH_CONST_MN 0.025
real START_TIME 0
real DLETA_T 1
real END_TIME 2000
real UMBO_STR_TIME 0
real UMBO_DLT_TIME 500
real LATITUDE 35
functional LAY_DEP LAY_NM2 DEP_INT
  1 2.0
  2 1.0
end
functional LAY_MNG LAY_NM4 FRIC_MNG
  1 0.01
end
functional LAY_ROU LAY_NM1 DEN_INT
  1 1000
  2 1000
end
functional EDY_PAR_H LAY_PA EDY_PAR_A
  1 0.5
  2 0.5
end
functional EDY_CO_H LAY_CH EDY_CO_DI
  1 0.01
  2 0.01
end
mesh basin.node basin.ele
)";
    std::ostringstream bed, depth;
    for (int n = 0; n < mesh.nnode(); ++n) {
        const double z = -6.0 + 1.5 * std::sin(mesh.x[std::size_t(n)] / 40.0) * std::cos(mesh.y[std::size_t(n)] / 50.0);
        bed << z << "\n";
        depth << -z << "\n";
    }
    s << "node-attribute real Elevation\n" << bed.str() << "node-attribute real DEPTH_00\n" << depth.str();
    return s.str();
}

TEST_F(Eddy4Runs, ClosedBasinStaysAtRest)
{
    const Mesh mesh = gridMesh(7, 7, 20.0, 20.0);
    writeTriangleFiles((dir_ / "basin").string(), mesh);

    const std::vector<std::string> names = {"Water surface elevation (m)", "Velocity(1st_lay) (m_s)_X",
                                            "Velocity(1st_lay) (m_s)_Y",   "Velocity(2nd_lay) (m_s)_X",
                                            "Velocity(2nd_lay) (m_s)_Y",   "Vertical_V(2nd_lay) (m_s)"};
    for (int icon9 : {2, 5, 3, 4}) {
        SCOPED_TRACE(icon9);
        const std::string name = "basin_" + std::to_string(icon9);
        writeText(dir_ / (name + ".txt"), basinText(mesh, icon9));
        const std::string calc = path(name + ".cgn");
        std::string out;
        ASSERT_EQ(runCommand(shellQuote(UMBO_CASEBUILDER) + " --force " +
                                 shellQuote((dir_ / (name + ".txt")).string()) + " " + shellQuote(calc),
                             &out),
                  0)
            << out;
        ASSERT_EQ(
            runCommand("cd " + shellQuote(dir_.string()) + " && " + shellQuote(kEddy4) + " " + shellQuote(calc), &out),
            0)
            << out.substr(0, 4000);
        const VtkView v = readWithVtk(calc, 4, names);
        if (!v.ran) GTEST_SKIP() << "no Python with VTK";
        ASSERT_EQ(v.exitCode, 0) << v.output.substr(0, 2000);
        for (double t : {500.0, 1000.0, 1500.0, 2000.0}) {
            for (const std::string& n : names) {
                const auto it = v.values.find({t, n});
                ASSERT_NE(it, v.values.end()) << t << " " << n;
                ASSERT_EQ(it->second.size(), std::size_t(mesh.nnode())) << n;
                for (std::size_t i = 0; i < it->second.size(); ++i) {
                    if (n.rfind("Water", 0) == 0) {
                        EXPECT_NEAR(it->second[i], 0.0, 1e-9) << t << " " << i;
                    } else {
                        EXPECT_LT(std::fabs(it->second[i]), 1e-9) << t << " " << n << " " << i;
                    }
                }
            }
        }
    }
}

} // namespace
