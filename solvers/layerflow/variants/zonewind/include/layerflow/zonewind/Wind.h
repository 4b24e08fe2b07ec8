#pragma once

// The wind of layerflow_zonewind: constant in time and held per triangle,
// one wind for the whole mesh (ICON(14) = 1) or one per zone of triangles
// (ICON(14) = 2), turned into a surface stress once at start-up.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/zonewind/ZonewindArrays.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow::zonewind {

// The wind section of the hydraulic reader: with ICON(14) = 1, "WIND_MAG"
// and "WIND_DIR" go into every entry of ELEM_WIND_SPEED and ELEM_WIND_DIR
// (a speed of 0 keeps the direction); any other switch reads nothing here.
void readUniformWind(const Dimensions& d, ZonewindArrays& z, int fid, int& ier, const GlobalConditions& gc);

// The zoned wind, with ICON(14) = 2 (after the interface-shear zones):
// "SURF_STRESS" must have at least 2 groups; groups 2 .. N in order give
// "SURF_CO_PARA" (only 1 is accepted), "WIND_MAG_FRX" and "WIND_DIR_FRX";
// group 1 is never read and is the zone without wind. The cell attribute
// "SURF_STRESS" puts each triangle in a zone; the triangle takes the zone's
// speed, and its direction unless that speed is exactly 0 (then 0). A zone
// number outside 1 .. N or a value that is not a finite number stops the
// run naming the triangle or the zone.
void readWindZones(const Dimensions& d, ZonewindArrays& z, int fid, int& ier, const GlobalConditions& gc);

// WIND_STRESS_ZONES: the drag law (windStress) on each of the N triangles,
// with the angle factor PI / 180 formed once.
void WIND_STRESS_ZONES(std::int32_t N, const solver::FArray<double, 1>& ELEM_WIND_SPEED,
                       const solver::FArray<double, 1>& ELEM_WIND_DIR, solver::FArray<double, 1>& ELEM_WIND_TAU_X,
                       solver::FArray<double, 1>& ELEM_WIND_TAU_Y, const Constants& c);

// The start-up's element wind stress: with ICON(14) > 0 WIND_STRESS_ZONES
// over all NELEM triangles; otherwise both stress arrays are 0.
void elementWindStress(const Dimensions& d, ZonewindArrays& z, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow::zonewind
