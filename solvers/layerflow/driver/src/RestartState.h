#pragma once

// What ties a restart file's run state to its mesh, case and program, and
// the checks of the integer tables a restart file gives before the start-up
// uses them as indices and counts (RestartFiles.cpp).

#include "layerflow/driver/Run.h"

#include <cstdint>
#include <string>

namespace layerflow {

// The record that follows the run state's tag in the files of this
// version: its name in 32 blank-padded bytes, then these 48 bytes.
struct RunStateTie {
    std::int32_t nnode = 0;
    std::int32_t nelem = 0;
    std::int32_t nlayer = 0;
    std::int32_t layerMode = 0;  // LAY_FRX
    std::uint64_t nodes = 0;     // sum of the node coordinates
    std::uint64_t triangles = 0; // sum of the triangle table
    std::uint64_t layers = 0;    // sum of the layer depths LAY_DEP
    std::uint64_t program = 0;   // sum of the names of the program's own run-state arrays
};
static_assert(sizeof(RunStateTie) == 48, "the tie record holds 48 bytes");

// The tie of this run.
RunStateTie runStateTie(const Run& r);

// What differs between the tie of a file and that of this run ("" when
// nothing does), as the end of a sentence: "another mesh (...)".
std::string tieMismatch(const RunStateTie& file, const RunStateTie& run);

// The first value of the flow state (NODE_NLAYER, WET_LAYER) and, when
// `runState`, of the integer tables of the run state that the model now
// holds which is out of its range or disagrees with the other lists ("" when
// none): node, triangle and layer numbers, counts within their tables,
// the triangle list a permutation of the triangles with their own corners,
// the layer counts of its positions as LAYER_NELEM gives them, the edge and
// bottom-node lists without repeats and their flags as the lists give them.
std::string restartStateFault(const Run& r, bool runState);

} // namespace layerflow
