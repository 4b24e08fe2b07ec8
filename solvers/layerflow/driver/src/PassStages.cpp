#include "layerflow/driver/PassStages.h"

#include "StageLists.h"

#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/StepStages.h"
#include "layerflow/hydro/Continuity.h"
#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/hydro/Friction.h"
#include "layerflow/hydro/LayerLists.h"
#include "layerflow/hydro/Relayering.h"
#include "layerflow/hydro/SurfaceTarget.h"
#include "layerflow/hydro/WetDry.h"
#include "layerflow/hydro/WindForcing.h"

namespace layerflow {

namespace {

using I32 = std::int32_t;

// sums(:, 1) = 0 at every node, then each triangle e of the surface list adds
// value(e, j) at its corner j, in list order.
template <class Value>
void surfaceCornerSums(const ModelArrays& m, I32 nnode, solver::FArray<double, 2>& sums, const Value& value)
{
    for (I32 i = 1; i <= nnode; ++i) sums(i, 1) = 0.0;
    for (I32 k = 1; k <= m.LAYER_NELEM(1); ++k) {
        const I32 e = m.ELEM_LIST(k);
        for (int j = 1; j <= 3; ++j) sums(m.ELEM_LIST_NODES(k, j), 1) += value(e, j);
    }
}

// The surface-layer lumped weights over the current surface list
// (LUMPED_MASS(:, 1)).
void surfaceLumpedWeights(Run& r)
{
    const ModelArrays& m = r.m;
    surfaceCornerSums(r.m, r.d.NNODE, r.m.LUMPED_MASS, [&m](I32 e, int j) { return m.ELEM_MATRIX_ROWSUM(e, j); });
}

// The surface-layer lumped areas of the pressure correction over the current
// surface list (LUMPED_AREA(:, 1)).
void surfaceLumpedAreas(Run& r)
{
    const ModelArrays& m = r.m;
    surfaceCornerSums(r.m, r.d.NNODE, r.m.LUMPED_AREA, [&m](I32 e, int) { return m.ELEM_AREA3(e); });
}

// The roughness of roughness modes 3 and 4 by position of the surface list
// (kept in BED_FRICTION, which the friction stage leaves alone for them).
void activeRoughness(Run& r)
{
    ModelArrays& m = r.m;
    for (I32 k = 1; k <= m.LAYER_NELEM(1); ++k) m.BED_FRICTION(k) = m.ELEM_MANNING(m.ELEM_LIST(k));
}

} // namespace

StageList basePassStages()
{
    return {
        {"wet/dry", [](Run& r) { WET_DRY_UPDATE(r.grid, r.m, r.gc, r.c); }},
        // The interfaces' targets: the sections' levels of the level groups,
        // or the smoothed surface that the layers follow.
        {"layer targets", [](Run& r) { SET_LAYER_TARGETS(r.m, r.gc); }, sectionLayers},
        {"surface targets", [](Run& r) { SMOOTH_NODE_VALUES(r.m, r.gc); }, surfaceLayers},
        {"flow remap",
         [](Run& r) {
             REMAP_FLOW_LAYERS(r.m, r.gc, r.c);
             // The scalar remaps onto the layering that REMAP_FLOW_LAYERS
             // recorded.
             remapScalarLayers(r.m, r.gc, r.c);
         },
         relayered},
        {"interface levels", [](Run& r) { SETLY2(r.grid, r.m, r.gc, r.c); }, relayered},
        {"level refresh", [](Run& r) { refreshWaterLevel(r.m, r.d.NNODE); }, relayered},
        {"layer thickness", [](Run& r) { ELEMENT_LAYER_THICKNESS(r.m, r.gc, r.c); }, relayered},
        {"lower walls",
         [](Run& r) {
             LAYER_SHORE_NODES(r.grid, r.m, r.gc, r.c);
             WALL_TANGENT_LOWER(r.grid, r.m, r.m.U_VEL, r.m.V_VEL, r.gc, r.c);
             clearInactiveVelocities(r.m, r.d.NNODE, r.d.NLAYER);
         },
         relayered},
        {"layer flux", [](Run& r) { CORRECT_LAYER_FLUX(r.m, r.gc); }, relayered},
        {"layer lists", [](Run& r) { SETLY1(r.grid, r.m, r.gc); }},
        {"walls",
         [](Run& r) {
             FIND_SHORE_NODES(r.grid, r.m, r.gc, r.c);
             WALL_TANGENT(r.grid, r.m, r.m.U_VEL, r.m.V_VEL, r.gc, r.c);
         }},
        // The arrays kept by position of the surface list follow the final
        // list.
        {"reference slopes", [](Run& r) { referenceSlopes(r.m, r.gc); }},
        {"roughness", activeRoughness, [](const Run& r) { return r.gc.coefficientRoughness(); }},
        {"wind forces", [](Run& r) { refreshWindForces(r.m, r.gc); }},
        {"lumped weights", surfaceLumpedWeights},
        {"lumped areas", surfaceLumpedAreas, pressureOption},
        {"inactive velocities", [](Run& r) { clearInactiveVelocities(r.m, r.d.NNODE, r.d.NLAYER); }},
        {"density", [](Run& r) { passDensity(r); }, densityOn},
        {"dry quality", passWaterQualityDryLayers, qualityOn},
        {"water level", [](Run& r) { refreshWaterLevel(r.m, r.d.NNODE); }},
        {"counter", [](Run& r) { r.gc.RELAYER_COUNT = 0; }},
    };
}

void clearInactiveVelocities(ModelArrays& m, I32 nnode, I32 nlayer)
{
    for (I32 k = 1; k <= nlayer; ++k) {
        for (I32 i = 1; i <= nnode; ++i) {
            if (m.ACTIVE_LAYER(i, k) == 0) {
                m.U_VEL(i, k) = 0.0;
                m.V_VEL(i, k) = 0.0;
            }
        }
    }
}

void referenceSlopes(ModelArrays& m, const GlobalConditions& gc)
{
    for (I32 k = 1; k <= m.LAYER_NELEM(1); ++k) {
        const I32 e = m.ELEM_LIST(k);
        double sx = 0.0, sy = 0.0;
        for (int j = 1; j <= 3; ++j) {
            const double level = m.REF_LEVEL(m.ELEM_LIST_NODES(k, j));
            sx += level * m.ELEM_DNDX(e, j);
            sy += level * m.ELEM_DNDY(e, j);
        }
        m.REF_SLOPE_X(k) = gc.GRAVITY * sx;
        m.REF_SLOPE_Y(k) = gc.GRAVITY * sy;
    }
}

} // namespace layerflow
