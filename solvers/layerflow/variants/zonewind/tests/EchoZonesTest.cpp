// The start-up echo of layerflow_zonewind on a case with three wind zones
// built by umbo_casebuilder and read through the variant's readers: the
// element table shows every element's zone wind, and the print file is
// CP932 text.

#include "ZonewindCase.h"

#include "layerflow/core/PrintFile.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/output/Echo.h"
#include "layerflow/zonewind/RunSolver.h"

#include <solver/Cp932.h>
#include <solver/Format.h>
#include <umbolib/umbolib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace lftest;

class ZonewindEcho : public ZoneCase {};

TEST_F(ZonewindEcho, ElementTableShowsTheWindOfEveryElementsZone)
{
    const std::vector<std::pair<double, double>> winds = {{3.5, 45.0}, {8.25, 180.0}, {12.0, 292.5}};
    std::string text = "integer ICON_14 2\ncomplex SURF_STRESS 1 integer SURF_CO_PARA 0\n";
    for (std::size_t i = 0; i < winds.size(); ++i) {
        const std::string s = "complex SURF_STRESS " + std::to_string(i + 2);
        text += s + " integer SURF_CO_PARA 1\n" + s + " real WIND_MAG_FRX " + std::to_string(winds[i].first) + "\n" +
                s + " real WIND_DIR_FRX " + std::to_string(winds[i].second) + "\n";
    }
    std::vector<int> cell;
    for (int e = 1; e <= nelem(); ++e) cell.push_back(1 + shareOf(e, 3));
    const std::string calc = build(caseText(text + cellAttribute("SURF_STRESS", cell)));

    layerflow::RunInput in;
    layerflow::openCalculationFile(in, calc);
    layerflow::prepareRun(in, layerflow::conditions(), layerflow::zonewind::mainOptions());
    layerflow::zonewind::ZonewindArrays z;
    const layerflow::Variant v = layerflow::zonewind::variant(z);
    layerflow::ModelArrays m;
    layerflow::startUpRun(in, m, layerflow::conditions(), layerflow::constants(), v);
    int ier = 0;
    CG_UMBO_CLOSE_F2C(&in.fid, &ier);
    in.fid = 0;

    layerflow::GlobalConditions& gc = layerflow::conditions();
    gc.icon(1) = 0; // the case runs without a print file: its echo as it would be
    gc.icon(8) = 1;
    const std::string print = path("echo.txt");
    std::FILE* f = std::fopen(print.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    layerflow::setPrintFile(f);
    layerflow::echoRunConditions(in.dims, m, {in.ELEM_N1, in.ELEM_N2, in.ELEM_N3, in.NODE_X, in.NODE_Y}, gc, v.echo);
    layerflow::setPrintFile(nullptr);
    std::fclose(f);
    layerflow::releaseModelArrays(m, v.arrays);

    std::ifstream in2(print, std::ios::binary);
    std::stringstream bytes;
    bytes << in2.rdbuf();
    const std::string e = bytes.str();
    const RunOutput decoded = run("/usr/bin/iconv", {"-f", "CP932", "-t", "UTF-8", print});
    EXPECT_EQ(decoded.status, 0) << decoded.raw;
    EXPECT_NE(e.find(toCp932("\n               風の影響を考する\n")), std::string::npos);
    // Each element's row: its number, then after the vegetation columns
    // (none here) the speed and direction of its zone.
    std::istringstream lines(e);
    int rows = 0;
    for (std::string l; std::getline(lines, l);) {
        if (l.size() < 126 || l.compare(40, 3, "  :") != 0 ||
            l.substr(0, 40).find_first_not_of(" 0123456789") != std::string::npos)
            continue;
        const int el = std::stoi(l.substr(0, 10));
        const auto [speed, dir] = winds[static_cast<std::size_t>(cell[static_cast<std::size_t>(el - 1)] - 2)];
        EXPECT_EQ(l.substr(79, 27), "  : " + std::string(20, ' ') + "  :") << l;
        EXPECT_EQ(l.substr(106, 20), solver::formatFixed(speed, 10, 3) + solver::formatFixed(dir, 10, 3)) << l;
        ++rows;
    }
    EXPECT_EQ(rows, nelem());
}

} // namespace
