#pragma once

// The grid that the main program reads and owns: the triangle node lists
// (counter-clockwise, 1-based node numbers) and the node coordinates.

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

struct Grid {
    solver::FArray<std::int32_t, 1> ELEM_N1, ELEM_N2, ELEM_N3; // corners of each triangle
    solver::FArray<double, 1> NODE_X, NODE_Y;                  // node coordinates

    std::int32_t nnode() const { return static_cast<std::int32_t>(NODE_X.size()); }
    std::int32_t nelem() const { return static_cast<std::int32_t>(ELEM_N1.size()); }
};

} // namespace layerflow
