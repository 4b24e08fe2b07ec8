#pragma once

// The open boundaries of the flow: levels imposed by the tide and by level
// series, discharge hydrographs spread over the wet cross-section, and the
// stage-discharge (H-Q) outflow. Groups are in boundary order with the
// domain on their left (SETUP_BOUNDARY_GROUPS), so (-BND_CHORD_SIN,
// BND_CHORD_COS) points into the domain; a positive discharge flows in.
//
// Level, discharge series: the value of the last interval that holds
// gc.TIME, 0 when none does (core/Series.h). An imposed level eta gives
// H_SURF = eta - Z_BOT(n, 1) when eta - HMIN >= Z_BOT(n, 1), else HMIN. On the
// re-layering step (gc.RELAYER_COUNT = gc.RELAYER_INTERVAL) the level
// boundaries also wet or dry their nodes (NODE_STEP_COUNT = 1 marks a node
// whose wet state was just decided).

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// Start-up check of the level and discharge series: times that decrease,
// or a series (its appended tail point included) that does not cover the
// run from START_TIME to END_TIME, stop the run with a message naming the
// boundary group and the series.
void checkBoundarySeries(const ModelArrays& m, const GlobalConditions& gc);

// SET_TIDE_LEVEL_BC: at every node of every tide group the level
// sum over k of AVRG_WELE + AMPLITUDE sin(TIDE_OMEGA (TIME - TIDE_PHASE_NODE));
// a tide node dried on the re-layering step loses layer 1 only.
void SET_TIDE_LEVEL_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c);

// SET_LEVEL_SERIES_BC: the level of the series TIME_EL_OUT/ELV_OUT at every
// node of its group (types 2 and 5); a node dried on the re-layering step
// loses the wet flag and velocity of every layer. A type-5 group keeps the
// volume: the water its level takes from (or gives to) the group's wet
// nodes goes to the active nodes next to the group (DISCH_INNER_NODES), one
// level change over their lumped areas, so that the basin gains what the
// group's discharge brings.
void SET_LEVEL_SERIES_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c);

// SET_DISCHARGE_BC: the discharge of the hydrograph HYDRO_TIME/HYDRO_QQ as
// velocities normal to the chord of its group, shared over the nodes by the
// weight log10(D + 1) / log10(Dmax + 1) of their depth D and over the
// layers of a node by log10(10 z / D + 1) of the height z of each layer top.
// A group without wet cross-section or depth gets velocity 0. The group's
// velocities are then scaled so that its faces carry the discharge (each
// half segment with the inward normal velocity of the node next to it),
// with the group's ends as the wall condition leaves them (along the wall):
// the ends of a mouth in a straight coast carry nothing, and the factor
// goes to every node layer of the group. A type-3 group first takes the
// mean level of the active nodes next to it (DISCH_INNER_NODES), and the
// water that this takes from (or gives to) the group's nodes goes to those
// nodes, one level change over their lumped areas, so that the level keeps
// the volume.
void SET_DISCHARGE_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c);

// SET_HQ_BC: the discharge Q that the velocities carry out across each H-Q
// group, the level sqrt(Q / H_Q_PARM_A) - H_Q_PARM_B at its wet nodes (HMIN
// for a net inflow, 0 when H_Q_PARM_A = 0), and the surface velocities
// scaled by old over new H_SURF (0 where the new H_SURF is 0).
void SET_HQ_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow
