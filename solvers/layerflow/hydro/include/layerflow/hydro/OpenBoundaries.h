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
#include "layerflow/hydro/TransportedScalars.h"
#include "layerflow/mesh/Grid.h"

namespace layerflow {

// What the water a discharge group's level rule moves carries (the type-3
// level of SET_DISCHARGE_BC, the type-5 level of SET_LEVEL_SERIES_BC): the
// scalars of the switched-on models (transportedScalars) and the copies a
// program's transport reads them from (`copies`). A node that takes water
// mixes it into the water its scalars stand for in the transport still to
// come: after the step's level update and before that transport
// (`transportPending`: the level series of layerflow), its layer-1 volume
// at the step's start, LAYER_THICK(:, 1) until the hand-off; else its water
// as it stands (H_SURF).
struct CarriedScalars {
    TransportedScalars copies;
    bool transportPending = true;
};

// Start-up check of the level and discharge series: times that decrease,
// or a series (its appended tail point included) that does not cover the
// run from START_TIME to END_TIME, stop the run with a message naming the
// boundary group and the series; so does a discharge group of fewer than
// two nodes (no face for its water to enter across), naming its node.
void checkBoundarySeries(const ModelArrays& m, const GlobalConditions& gc);

// SET_TIDE_LEVEL_BC: at every node of every tide group the level
// sum over k of AVRG_WELE + AMPLITUDE sin(TIDE_OMEGA (TIME - TIDE_PHASE_NODE));
// a tide node dried on the re-layering step loses layer 1 only.
void SET_TIDE_LEVEL_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c);

// SET_LEVEL_SERIES_BC: the level of the series TIME_EL_OUT/ELV_OUT at every
// node of its group (types 2 and 5); a node dried on the re-layering step
// loses the wet flag and velocity of every layer. A type-5 group keeps the
// volume and every scalar's content: the water its level takes from (or
// gives to) the group's wet nodes goes to the active nodes next to the
// group (DISCH_INNER_NODES), one level change over their lumped areas, with
// its scalars (`carried`), so that the basin gains what the group's
// discharge brings (with the values it brought in, mixing/ScalarBoundary.h's
// mixInflowValues).
void SET_LEVEL_SERIES_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                         const CarriedScalars& carried = {});

// SET_DISCHARGE_BC: the discharge of the hydrograph HYDRO_TIME/HYDRO_QQ as
// velocities into the domain, shared over the nodes by the weight
// log10(D + 1) / log10(Dmax + 1) of their depth D and over the layers of a
// node by log10(10 z / D + 1) of the height z of each layer top, each node
// along the mean of the inward normals of its segments in the group (on a
// straight group the normal of its chord; round a corner of the coast each
// side across its own faces). A group without wet cross-section or depth
// gets velocity 0. The group's velocities are then scaled so that its faces
// carry the discharge: each half segment with the velocity of the node next
// to it along the segment's inward normal, and at the group's ends the half
// of the wall edge next to them, with the ends as the wall condition leaves
// them (along the wall: the ends of a mouth in a straight coast carry
// nothing) but for the two nodes of a group of two, which keep their
// segment's inward normal (WALL_TANGENT leaves it to them). The factor goes
// to every node layer of the group, and only where the faces carry at least
// 1e-3 of what they could at the group's speeds. A node that two groups
// share takes the velocity of the first condition's group, and the later
// group's factor makes up its discharge on its other nodes. A type-3 group
// first takes the mean level of the active nodes next to it
// (DISCH_INNER_NODES), and the water that this takes from (or gives to) the
// group's nodes goes to those nodes with its scalars, one level change over
// their lumped areas (in the start-up, before LUMPED_MASS is formed, the
// same row sums over the surface list), so that the level keeps the volume
// and every scalar's content.
void SET_DISCHARGE_BC(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                      const CarriedScalars& carried = {});

// SET_HQ_BC: the discharge Q that the velocities carry out across each H-Q
// group, the level sqrt(Q / H_Q_PARM_A) - H_Q_PARM_B at its wet nodes (HMIN
// for a net inflow, 0 when H_Q_PARM_A = 0), and the surface velocities
// scaled by old over new H_SURF (0 where the new H_SURF is 0).
void SET_HQ_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow
