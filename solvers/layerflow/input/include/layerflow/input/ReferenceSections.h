#pragma once

// Reference sections of the variable layer interfaces (LAYER_MODE = 1 with
// two layers or more): the "LAY_LEVEL", "LAY_LEVEL_L" and "LAY_LEVEL_R"
// groups of the calculation file, turned into tables indexed by area a and
// by the rank c of a section within its area (ascending section number).
//
// The area tables are NAREA x NSEC (area index fastest); SEC_RANGE_NODES is
// NAREA x NSEC x NNODE. An area number above NAREA, or more sections in an
// area than NSEC, stops the run with a message.

#include "layerflow/core/Conditions.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// Sets NLAY_AREA (of gc) to the largest area number (at least
// 1), counts the sections of every area in AREA_NSEC, sorts them by section
// number (stable) and lists per section its level mode, level and the nodes
// of its mean-level range (ascending). Groups g = 1..NLEVEL_GROUP; groups
// whose area is below 1 are left out.
void SET_LAYER_LEVEL_GROUPS(
    std::int32_t NNODE, std::int32_t NAREA, std::int32_t NSEC, solver::FArray<std::int32_t, 1>& AREA_NSEC,
    const solver::FArray<std::int32_t, 1>& LEVEL_GROUP_NO, const solver::FArray<std::int32_t, 1>& LEVEL_SECTION_NO,
    const solver::FArray<std::int32_t, 1>& LEVEL_MODE, const solver::FArray<double, 1>& LEVEL_VALUE,
    const solver::FArray<std::int32_t, 1>& NODE_LAY_GROUP, solver::FArray<std::int32_t, 2>& SEC_LEVEL_MODE,
    solver::FArray<double, 2>& SEC_LEVEL_VALUE, solver::FArray<std::int32_t, 2>& SEC_RANGE_NNODE,
    solver::FArray<std::int32_t, 3>& SEC_RANGE_NODES, GlobalConditions& gc);

// One bank: recounts AREA_NSEC from the bank's groups, sorts them by the
// bank's section number and sets SEC_NODES(a, c) to the largest node
// marked with the section's group, or 0 when no node carries the mark.
// Runs after SET_LAYER_LEVEL_GROUPS (it reads NLAY_AREA).
void SET_SIDE_LAYER_LEVELS(std::int32_t NNODE, std::int32_t NAREA, std::int32_t NSEC,
                           solver::FArray<std::int32_t, 1>& AREA_NSEC, const solver::FArray<std::int32_t, 1>& GROUP_NO,
                           const solver::FArray<std::int32_t, 1>& SECTION_NO,
                           const solver::FArray<std::int32_t, 1>& NODE_GROUP,
                           solver::FArray<std::int32_t, 2>& SEC_NODES, const GlobalConditions& gc);

// The reference-section step of the hydraulic-conditions reader (only when
// NLAYER >= 2 and LAYER_MODE = 1): reads "LAY_AREA" into NODE_LAY_AREA, the
// "LAY_LEVEL" groups into NODE_LAY_GROUP and the tables, the two bank
// conditions, checks that they are complete and builds the area tables.
// NAREA, NSEC: extents of the area tables. fid, ier: the open calculation
// file and the error flag.
void readReferenceSections(std::int32_t NNODE, std::int32_t NAREA, std::int32_t NSEC,
                           solver::FArray<std::int32_t, 1>& AREA_NSEC, solver::FArray<std::int32_t, 2>& SEC_LEFT_NODES,
                           solver::FArray<std::int32_t, 2>& SEC_RIGHT_NODES,
                           solver::FArray<std::int32_t, 2>& SEC_RANGE_NNODE,
                           solver::FArray<std::int32_t, 3>& SEC_RANGE_NODES,
                           solver::FArray<std::int32_t, 1>& NODE_LAY_AREA,
                           solver::FArray<std::int32_t, 1>& NODE_LAY_GROUP,
                           solver::FArray<std::int32_t, 2>& SEC_LEVEL_MODE, solver::FArray<double, 2>& SEC_LEVEL_VALUE,
                           int fid, int& ier, GlobalConditions& gc);

} // namespace layerflow
