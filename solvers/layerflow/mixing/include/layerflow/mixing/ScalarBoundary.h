#pragma once

// Boundary values of the transported scalars at the "IPON_PARM" boundary
// groups and the water-quality values of the inflow points. Each routine
// runs once at start-up (after the dilution weights below) and once per
// step, last in its model's block.
//
// At group g, node position j (node n = BND_NODES(g, j)) and each layer k of
// the node, un = U_VEL(n, k) BND_NX(g, j) + 1.0e-7 + V_VEL(n, k) BND_NY(g, j)
// (>= 0: inflow, so that water at rest counts as inflow; at the groups of
// a discharge condition, inflow only where water enters, GroupInflow
// below); a layer is wet where WET_LAYER(n, k) = 1. By the group's mode
// (WQ_BND_TYPE; for density DEN_BND_TYPE 1 and 2 are modes 1 and 7):
// - 1, concentration: wet inflowing layers take the group's value per
//   layer, wet outflowing ones keep theirs, dry ones become 0; at a
//   discharge group the wet layers keep theirs whatever the flow: the
//   group's values come in with its water (mixInflowValues);
// - 2, load: the group's discharge Q sums |normal velocity| times the
//   half-segment areas of its layers; where a layer is wet and Q is not 0,
//   dissolved oxygen (and the plankton) take the group's value and every
//   constituent with a load series gets, in its gain array, L q / Q - c q
//   (L the load at TIME, q the layer's share of Q, c its concentration);
//   elsewhere dissolved oxygen becomes 0 and the gain 0;
// - 7, dilution: wet inflowing layers relax towards the initial field
//   (c := c0 within 1.0e-5 of it, else c - w (c - c0) with the weight w of
//   the group), dry ones become 0; a program may replace this branch (see
//   ReturnBranch).
// A node in two groups ends with the later group's values.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace layerflow {

// un of group g, node position j, its node n and layer k (>= 0: inflow).
double boundaryInflow(const ModelArrays& m, std::int32_t g, std::int32_t j, std::int32_t n, std::int32_t k);

// Where the boundary values of group g act at TIME. At a group of a
// discharge condition (DISCH_GROUP; IPON_IN 3 and 5) a node layer takes
// them (in the dilution and return modes) only while water enters there:
// the discharge of the condition at TIME is positive and the normal
// velocity U BND_NX + V BND_NY exceeds kEntering (1.0e-7 m/s, the size of
// un's offset) into the domain; a node layer at rest or letting water out
// is left to the transport, so that no salt leaves a basin through a group
// that gives no water. At the other groups (tide, level series) un >= 0 is
// inflow (boundaryInflow).
class GroupInflow {
public:
    static constexpr double kEntering = 1.0e-7;
    GroupInflow(const ModelArrays& m, const GlobalConditions& gc, std::int32_t g);
    // Water enters node position j (node n), layer k.
    bool enters(const ModelArrays& m, std::int32_t j, std::int32_t n, std::int32_t k) const;
    // The group is the group of a discharge condition.
    bool discharge() const { return discharge_; }

private:
    std::int32_t g_;
    bool discharge_ = false;
    double q_ = 0.0;
};

// The values of the discharge groups (IPON_IN 3 and 5) brought in with
// their water, once a step after the water level and the level rules,
// before the transport: at every node layer of a group's nodes, and of the
// wall nodes next to its ends (across whose wall edges part of a group's
// water enters where its ends' velocity crosses them), the water that
// enters in the step (what continuity brings in beyond what the
// transport's terms carry between node layers) mixes the group's
// values into the node layer's: c := c + water (v - c) / volume, the
// content and the water's value over the water they stand for once it is
// in, so that the transport takes that water in with the group's values
// and carries it on like any other (water that leaves, an intake or a
// reversed discharge, leaves with the node layer's own value). The values
// v: the density kind 1 (TMP_BND_NODE, SAL_BND_NODE of the node's group
// position; a wall node next to an end those of the end) and the
// water-quality mode 1 (the group's value per layer) of the models that
// are on. A node of two groups takes their values weighted by the lengths
// of its half segments in each, mixed once. Each scalar's content then
// changes by exactly the water given times its values, and every value
// stays between the values it had and those given. `copies`: a program's
// working copies of temperature and chlorinity that its transport reads
// (layerflow_zonewind's), mixed as the fields are. It keeps nothing
// between calls.
struct DensityCopies {
    solver::FArray<double, 2>* temperature = nullptr;
    solver::FArray<double, 2>* chlorinity = nullptr;
};
void mixInflowValues(ModelArrays& m, const GlobalConditions& gc, const DensityCopies& copies = {});

// The fields of a water-quality boundary routine in its order: WQ1 COD;
// WQ6 COD, RIN6, RON6, TIN6, TON6, DO6; WQ10 the phytoplankton groups
// 1..NPHYTO, the zooplankton groups 1..NZOO (views of CHL10, ZPN10), then
// RIN10, RPO10, RDO10, TNI10, TNPO10, TNDO10, DO10, SS10.
using BoundaryFields = std::vector<solver::FArray<double, 2>*>;

// The kind-7 branch of a program whose return groups do not relax towards
// the initial field: called for every group g of kind 7, in group order and
// in place of the relaxation, with the routine's fields.
using ReturnBranch = std::function<void(ModelArrays& m, std::int32_t g, const BoundaryFields& fields)>;

// The density dilution weights, once per run before the start-up call of
// DEN_BOUNDARY: DEN_RATE(g) := 1 - DEN_RATE(g)^(1 / (60 / DT)) for every
// group with DEN_BND_TYPE(g) = 2.
void densityDilutionWeights(ModelArrays& m, const GlobalConditions& gc);

// The water-quality dilution weights, once per run before the start-up call
// of the model's boundary routine: WQ_BND_RATE(g) := 1 - WQ_BND_RATE(g)^(1 /
// (60 DT)) for every group with WQ_BND_TYPE(g) = 7.
void qualityDilutionWeights(ModelArrays& m, const GlobalConditions& gc);

// DEN_BOUNDARY: TEMPERATURE and CHLORINITY from TMP_BND_NODE, SAL_BND_NODE
// (kind 1, per group node and layer) or towards TTT_INT, SAL_INT (kind 2).
void DEN_BOUNDARY(ModelArrays& m, const GlobalConditions& gc);

// WQ1_BOUNDARY: COD (value BC_COD, load BL_COD into COD_GAIN, target COD_INIT).
void WQ1_BOUNDARY(ModelArrays& m, const GlobalConditions& gc, const ReturnBranch& ret = {});

// WQ6_BOUNDARY: COD, RIN6, RON6, TIN6, TON6 (loads BL_COD, BL_PI6, BL_PO6,
// BL_NI6, BL_NO6), DO6 (value BC_DO6 also at load groups); then every active
// inflow point sets DO6 = INFLOW_DO6 in its node's wet layers and 0 in the
// dry ones.
void WQ6_BOUNDARY(ModelArrays& m, const GlobalConditions& gc, const ReturnBranch& ret = {});

// WQ10_BOUNDARY: the plankton groups (values also at load groups, kept where
// dry or Q = 0), RIN10, RPO10, RDO10, TNI10, TNPO10, TNDO10, SS10 (loads),
// DO10 (value also at load groups); then every active inflow point sets, in
// layer 1 of its node only, DO10 = INFLOW_DO10 and the plankton groups to
// INFLOW_CHL10, INFLOW_ZPN10 where wet, all of them 0 where dry.
void WQ10_BOUNDARY(ModelArrays& m, const GlobalConditions& gc, const ReturnBranch& ret = {});

} // namespace layerflow
