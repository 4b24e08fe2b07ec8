#pragma once

// A run's start-up state without the driver: a mesh, its open-boundary
// groups and initial depths put through SETUP_BOUNDARY_GROUPS, the mesh
// geometry and adjacency passes and INIT_LAYER_LEVELS, in a model record
// of its own (with its own conditions and constants).

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"
#include "layerflow/testsupport/Fixtures.h"

#include <functional>
#include <memory>
#include <vector>

namespace lftest {

struct Startup;

struct StartupInput {
    Mesh mesh;
    std::vector<std::vector<int>> groups; // open-boundary groups: node numbers in any order
    std::vector<double> depth;            // initial depth of node n at n - 1
    std::vector<double> bed;              // bed elevation of node n at n - 1; empty: 0
    std::vector<double> layerDepths;      // LAY_DEP(1 .. NLAYER - 1); NLAYER = size + 1
    // Allocate only the arrays of the mesh tables and the layer structure
    // (no element matrices, no element-layer coefficients), for large meshes.
    bool lean = false;
    // Layer-level groups and sections per group that the section tables hold.
    std::int32_t sectionGroups = 1;
    std::int32_t sectionsPerGroup = 1;
    // Further counts (series lengths, inflow points, ...) set on the
    // dimensions before the arrays are allocated.
    std::function<void(layerflow::Dimensions&)> dimensions;
    // Run after the arrays are allocated and before the mesh passes, as the
    // condition readers run before them: boundary conditions, for instance.
    std::function<void(Startup&)> beforeMesh;
};

struct Startup {
    layerflow::Grid grid;
    layerflow::Dimensions d;
    std::unique_ptr<layerflow::ModelArrays> m = std::make_unique<layerflow::ModelArrays>();
    layerflow::GlobalConditions gc;
    layerflow::Constants c;
    std::int32_t NLAYER() const { return gc.NLAYER; }
};

// The grid of a mesh.
layerflow::Grid gridOf(const Mesh& mesh);

// Builds the start-up state. The conditions hold NNODE, NELEM, NLAYER,
// NBOUND, GRAVITY, DT = 1 and NODE_STEP_CAP = 100.
std::unique_ptr<Startup> startUp(const StartupInput& in);

// Allocates in full (every list position and layer, zero-filled) the layer
// tables that a run keeps at one position when nothing reads them
// (ELEM_GRADH_XX/YY/XY, ELEM_DIFF_MAT_XY) or when no scalar is transported
// (ELEM_MASS_INVH, ELEM_ADV_MAT, ELEM_DIFF_MAT_X/Y), so that a test sees the
// formulas fill them.
void fullLayerTables(layerflow::ModelArrays& m);

} // namespace lftest
