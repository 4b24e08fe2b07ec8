#pragma once

// Boundary directions and element matrices, built once at start.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"
#include "layerflow/mesh/MeshChecks.h"

namespace layerflow {

// BOUNDARY_NORMALS: per boundary group the chord direction
// (BND_CHORD_COS/SIN) and the unit normal at each node (BND_NX/NY, to the
// left of the direction of travel); per discharge group (DISCH_GROUP) the
// nodes just inside it (DISCH_INNER_NODES/NNODE); per triangle
// ELEM_GRADMASS1..3, and it binds the element matrices ELEM_MATRIX,
// ELEM_MATRIX_3D, ELEM_MASS3, ELEM_MASS4 (the element integrals of `fem`
// times the areas) and ELEM_KXX, ELEM_KYY, ELEM_KXY (the third of the area
// times the gradients), which are formed where they are read. Cosines and
// sines below 1e-15 in size are stored as 0.
void BOUNDARY_NORMALS(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                      const FemIntegrals& fem);

} // namespace layerflow
