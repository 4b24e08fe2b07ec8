// The start-up echo of the bundled channel example, built with
// umbo_casebuilder and read through the main program's preparation, the
// condition readers and the mesh routines as a run's start-up reads it:
// its counts, times, steps and layer thicknesses are those the test reads
// from the case file and the mesh files itself.

#include "ListingFixture.h"

#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/hydro/BoundaryGroups.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mesh/MeshChecks.h"
#include "layerflow/output/Echo.h"

#include <umbolib/umbolib.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace layerflow;
using lftest::ListingRun;
using lftest::Listings;

const std::string kExample = std::string(KELPA_SOURCE_DIR) + "/examples/layerflow-channel";

// The values of the case file's scalar keys, the rows of its LAY_DEP
// functional.
struct CaseText {
    std::map<std::string, double> values;
    std::vector<double> layerDepths;
};

CaseText readCase(const std::string& file)
{
    CaseText c;
    std::ifstream in(file);
    std::string line;
    bool layDep = false;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind, key;
        s >> kind;
        if (layDep) {
            if (kind == "end") {
                layDep = false;
                continue;
            }
            double depth = 0.0;
            s >> depth;
            c.layerDepths.push_back(depth);
            continue;
        }
        if (kind == "integer" || kind == "real") {
            double v = 0.0;
            s >> key >> v;
            c.values[key] = v;
        }
        if (kind == "functional") {
            s >> key;
            layDep = key == "LAY_DEP";
        }
    }
    return c;
}

// Node and triangle counts of the mesh files, and the nodes on edges that
// only one triangle uses (the land boundary of a mesh without open
// boundaries).
struct MeshCounts {
    int nodes = 0, elements = 0, boundaryNodes = 0;
};

MeshCounts readMesh(const std::string& node, const std::string& ele)
{
    MeshCounts c;
    std::ifstream nodes(node);
    nodes >> c.nodes;
    std::ifstream tri(ele);
    int corners = 0, attributes = 0;
    tri >> c.elements >> corners >> attributes;
    std::map<std::pair<int, int>, int> edges;
    for (int e = 0; e < c.elements; ++e) {
        int id = 0, n[3] = {};
        tri >> id >> n[0] >> n[1] >> n[2];
        for (int k = 0; k < 3; ++k) ++edges[std::minmax(n[k], n[(k + 1) % 3])];
    }
    std::set<int> boundary;
    for (const auto& [edge, uses] : edges) {
        if (uses == 1) boundary.insert(edge.first), boundary.insert(edge.second);
    }
    c.boundaryNodes = static_cast<int>(boundary.size());
    return c;
}

std::string cp(const std::string& utf8) { return solver::toCp932(utf8); }

std::string fixed(double v, int w, int d) { return solver::formatFixed(v, w, d); }

TEST_F(Listings, EchoOfTheChannelExample)
{
    for (const char* f : {"case.txt", "channel.node", "channel.ele"}) {
        lftest::fs::copy_file(kExample + "/" + f, dir_ / f, lftest::fs::copy_options::overwrite_existing);
    }
    const std::string calc = path("channel.cgn");
    std::string out;
    ASSERT_EQ(lftest::runCommand(lftest::shellQuote(UMBO_CASEBUILDER) + " --force " +
                                     lftest::shellQuote(path("case.txt")) + " " + lftest::shellQuote(calc),
                                 &out),
              0)
        << out;
    const CaseText text = readCase(path("case.txt"));
    const MeshCounts mesh = readMesh(path("channel.node"), path("channel.ele"));

    // The start-up: the main program's preparation, the readers, the
    // boundary groups and node codes, the element geometry, the node check.
    RunInput in;
    openCalculationFile(in, calc);
    prepareRun(in, conditions());
    ModelArrays m;
    startUpRun(in, m, conditions(), constants());
    const Grid grid{in.ELEM_N1, in.ELEM_N2, in.ELEM_N3, in.NODE_X, in.NODE_Y};
    GlobalConditions& gc = conditions();
    SETUP_BOUNDARY_GROUPS(grid, m, gc);
    ELEMENT_AREAS_GRADIENTS(grid, m, gc, constants());
    CHECK_NODE_CODES(in.NODE_X, in.NODE_Y, m.NODE_CODE, gc);
    int ier = 0;
    CG_UMBO_CLOSE_F2C(&in.fid, &ier);
    in.fid = 0;

    // The example runs without a print file; its echo as it would be.
    gc.icon(1) = 0;
    const ListingRun echo = capture("channel", [&] {
        echoRunConditions(in.dims, m, {in.ELEM_N1, in.ELEM_N2, in.ELEM_N3, in.NODE_X, in.NODE_Y}, conditions());
    });
    const std::string& e = echo.bytes;
    const auto count = [](const char* label, int v) { return cp(label) + solver::formatInteger(v, 5) + "\n"; };
    const int layers = static_cast<int>(text.values.at("LYER_NUMBER"));
    EXPECT_NE(e.find(count("層数　　　　　     = ", layers)), std::string::npos);
    EXPECT_NE(e.find(count("総要素数　　　     = ", mesh.elements)), std::string::npos);
    EXPECT_NE(e.find(count("総節点数　　       = ", mesh.nodes)), std::string::npos);
    EXPECT_NE(e.find(count("総陸境界節点数     = ", mesh.boundaryNodes)), std::string::npos);
    EXPECT_NE(e.find(count("開境界線数　　　   = ", 0)), std::string::npos);
    EXPECT_NE(e.find(count("総開境界節点数　   = ", 0)), std::string::npos);
    const double start = text.values.at("START_TIME"), dt = text.values.at("DLETA_T");
    const int steps = static_cast<int>((text.values.at("END_TIME") - start) / dt);
    EXPECT_NE(e.find(cp("計算開始時間      = ") + fixed(start, 15, 3) + "\n"), std::string::npos);
    EXPECT_NE(e.find(cp("タイムステップ    = ") + fixed(dt, 15, 3) + "\n"), std::string::npos);
    EXPECT_NE(e.find(cp("計算ステップ数　  = ") + solver::formatInteger(steps, 15) + "\n"), std::string::npos);
    // The thicknesses of the layers above the lowest.
    std::string thick = cp("各層の厚さ　　：　");
    for (int k = 0; k < layers - 1; ++k) thick += fixed(text.layerDepths.at(static_cast<std::size_t>(k)), 10, 3);
    EXPECT_NE(e.find("          " + thick + "\n"), std::string::npos);
    // One row per node and per element in the settings tables.
    int nodeRows = 0, elementRows = 0;
    for (const lftest::Record& r : echo.records) {
        nodeRows += r.layout == "2I10 2F15.3 2F10.3 2I10";
        elementRows += r.layout.rfind("4I10", 0) == 0;
    }
    EXPECT_EQ(nodeRows, mesh.nodes);
    EXPECT_EQ(elementRows, mesh.elements);
    expectIconvClean({echo});
}

} // namespace
