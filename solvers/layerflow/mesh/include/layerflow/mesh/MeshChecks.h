#pragma once

// Start-up mesh checks and the element integral tables.

#include "layerflow/core/Conditions.h"
#include "layerflow/mesh/Grid.h"

#include <solver/FArray.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace layerflow {

// Pairs (i, j), j < i, of nodes at exactly the same position, ordered by i,
// then j. Coordinates that are not numbers never match.
std::vector<std::pair<std::int32_t, std::int32_t>> findSamePositionNodes(const solver::FArray<double, 1>& NODE_X,
                                                                         const solver::FArray<double, 1>& NODE_Y);

// CHECK_NODE_CODES: reports every pair of nodes at the same position on the
// print file (the run goes on), counts NCODE1 and NCODE2 into gc, and stops
// the run on a node code other than 0 to 3.
void CHECK_NODE_CODES(const solver::FArray<double, 1>& NODE_X, const solver::FArray<double, 1>& NODE_Y,
                      const solver::FArray<std::int32_t, 1>& NODE_CODE, GlobalConditions& gc);

// The first pair (i, k), k < i, of triangles made of the same three nodes in
// the same cyclic order (smallest i, then smallest k); (0, 0) when none.
std::pair<std::int32_t, std::int32_t> findSameElements(const Grid& grid);

// CHECK_SAME_ELEMENTS: writes the message of the first such pair to the
// print file and stops the run.
void CHECK_SAME_ELEMENTS(const Grid& grid);

// FEM_INTEGRALS: (1/A) times the integral over a triangle of products of
// two, three and four linear shape functions, as single-precision values
// widened; indices 1..3.
struct FemIntegrals {
    double m2[9];
    double m3[27];
    double m4[81];
    double M2(int i, int j) const { return m2[(i - 1) + 3 * (j - 1)]; }
    double M3(int i, int j, int k) const { return m3[(i - 1) + 3 * (j - 1) + 9 * (k - 1)]; }
    double M4(int i, int j, int k, int l) const { return m4[(i - 1) + 3 * (j - 1) + 9 * (k - 1) + 27 * (l - 1)]; }
};

// FEM_CONSTANTS: fills the tables.
void FEM_CONSTANTS(FemIntegrals& t);

// The tables of this process (filled by FEM_CONSTANTS at start-up).
FemIntegrals& femIntegrals();

} // namespace layerflow
