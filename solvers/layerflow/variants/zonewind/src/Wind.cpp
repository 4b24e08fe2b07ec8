/*
 * Gives every triangle a wind speed and direction, then turns them into the two surface stress
 * components. The values come either from one uniform condition or from zones numbered from 1;
 * each reader returns at once, leaving the arrays untouched, unless its own wind mode is chosen.
 * The stress is formed from what the readers stored, so they must run first. With the wind off the
 * stress is set to zero and speed and direction are not read.
 */
#include "layerflow/zonewind/Wind.h"

#include "layerflow/core/CalcAccess.h"
#include "layerflow/core/Messages.h"
#include "layerflow/core/Wind.h"
#include "layerflow/input/AttributeZones.h"
#include "layerflow/input/HydraulicConditions.h"

#include <cmath>
#include <string>

namespace layerflow::zonewind {

void readUniformWind(const Dimensions& d, ZonewindArrays& z, int fid, int& ier, const GlobalConditions& gc)
{
    if (!gc.constantWind()) return;
    double speed = 0.0, direction = 0.0;
    hydraulic::readUniformWind(fid, ier, speed, direction);
    requireExtent(z.ELEM_WIND_SPEED, "ELEM_WIND_SPEED", 1, d.NELEM);
    requireExtent(z.ELEM_WIND_DIR, "ELEM_WIND_DIR", 1, d.NELEM);
    for (std::int32_t e = 1; e <= d.NELEM; ++e) {
        z.ELEM_WIND_SPEED(e) = speed;
        z.ELEM_WIND_DIR(e) = direction;
    }
}

void readWindZones(const Dimensions& d, ZonewindArrays& z, int fid, int& ier, const GlobalConditions& gc)
{
    if (!gc.windSeries()) return;
    CalcAccess calc(fid, ier);
    const char* key = "SURF_STRESS";
    std::int32_t NWIND_ZONE = 0;
    calc.complexCount(key, NWIND_ZONE);
    // The count includes group 1, which has no condition of its own, so at least one real zone
    // means a count of 2.
    if (NWIND_ZONE < 2) stopText("水面せん断力を設定してください");

    solver::FArray<double, 1> ZONE_WIND_SPEED(NWIND_ZONE), ZONE_WIND_DIR(NWIND_ZONE);
    // Triangles of zone 1 stay calm; the loop below starts at 2 and would leave these entries
    // unset.
    ZONE_WIND_SPEED(1) = 0.0;
    ZONE_WIND_DIR(1) = 0.0;
    for (std::int32_t g = 2; g <= NWIND_ZONE; ++g) {
        std::int32_t para = 0;
        calc.complexInteger(key, g, "SURF_CO_PARA", para);
        if (para != 1) {
            stopWith({"「オブジェクトブラウザー：地理情報」の水面せん断力",
                      "第" + iw(g, 3) + " グループの水面せん断力（風向・風速）を設定してください"});
        }
        calc.complexReal(key, g, "WIND_MAG_FRX", ZONE_WIND_SPEED(g));
        calc.complexReal(key, g, "WIND_DIR_FRX", ZONE_WIND_DIR(g));
        for (auto [v, item] :
             {std::pair{ZONE_WIND_SPEED(g), "WIND_MAG_FRX"}, std::pair{ZONE_WIND_DIR(g), "WIND_DIR_FRX"}}) {
            if (!std::isfinite(v)) {
                stopWith({std::string(" Condition \"SURF_STRESS\" zone") + iw(g, 4) + ": \"" + item +
                          "\" is not a finite number."});
            }
        }
    }

    const solver::FArray<std::int32_t, 1> ELEM_ZONE = cellZones(calc, key, d.NELEM, NWIND_ZONE);
    requireExtent(z.ELEM_WIND_SPEED, "ELEM_WIND_SPEED", 1, d.NELEM);
    requireExtent(z.ELEM_WIND_DIR, "ELEM_WIND_DIR", 1, d.NELEM);
    for (std::int32_t e = 1; e <= d.NELEM; ++e) {
        const std::int32_t zone = ELEM_ZONE(e);
        z.ELEM_WIND_SPEED(e) = ZONE_WIND_SPEED(zone);
        // A calm zone stores direction 0 whatever was entered: speed 0 with direction 270 becomes
        // 0 and 0.
        z.ELEM_WIND_DIR(e) = ZONE_WIND_SPEED(zone) == 0.0 ? 0.0 : ZONE_WIND_DIR(zone);
    }
}

void WIND_STRESS_ZONES(std::int32_t N, const solver::FArray<double, 1>& ELEM_WIND_SPEED,
                       const solver::FArray<double, 1>& ELEM_WIND_DIR, solver::FArray<double, 1>& ELEM_WIND_TAU_X,
                       solver::FArray<double, 1>& ELEM_WIND_TAU_Y, const Constants& c)
{
    // Factor from degrees to radians: a direction of 90 gives PI / 2.
    const double angle = c.PI / 180.0;
    for (std::int32_t e = 1; e <= N; ++e) {
        const WindStress s = windStress(ELEM_WIND_SPEED(e), ELEM_WIND_DIR(e), angle);
        ELEM_WIND_TAU_X(e) = s.x;
        ELEM_WIND_TAU_Y(e) = s.y;
    }
}

void elementWindStress(const Dimensions& d, ZonewindArrays& z, const GlobalConditions& gc, const Constants& c)
{
    if (gc.windOn()) {
        WIND_STRESS_ZONES(d.NELEM, z.ELEM_WIND_SPEED, z.ELEM_WIND_DIR, z.ELEM_WIND_TAU_X, z.ELEM_WIND_TAU_Y, c);
        return;
    }
    // Zeros are written so that code reading the stress needs no test for wind.
    z.ELEM_WIND_TAU_X.fill(0.0);
    z.ELEM_WIND_TAU_Y.fill(0.0);
}

} // namespace layerflow::zonewind
