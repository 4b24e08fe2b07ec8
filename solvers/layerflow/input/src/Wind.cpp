// Wind: one constant wind or a time series.
#include "layerflow/input/HydraulicConditions.h"

#include "ReaderUtil.h"
#include "layerflow/core/Conditions.h"

#include <cmath>

namespace layerflow::hydraulic {

// Reads the wind of a run into the model record and stops the run when the input is unusable.
// readWind takes its source from the conditions: a constant wind passes through readUniformWind
// into entry 1 of the speed and direction arrays, while a series is read column by column. The
// caller must have sized the wind arrays, with room for NWIND_SERIES entries in the series case.
void readUniformWind(int fid, int& ier, double& speed, double& direction)
{
    CalcAccess calc(fid, ier);
    calc.real("WIND_MAG", speed);
    calc.real("WIND_DIR", direction);
    // Speed is tested first, so if both values are NaN the message names WIND_MAG.
    for (auto [v, key] : {std::pair{speed, "WIND_MAG"}, std::pair{direction, "WIND_DIR"}}) {
        if (!std::isfinite(v)) stopWith({std::string(" Key \"") + key + "\": the wind value is not a finite number."});
    }
}

void readWind(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc)
{
    CalcAccess calc(fid, ier);
    if (gc.constantWind()) {
        double speed = 0.0, direction = 0.0;
        readUniformWind(fid, ier, speed, direction);
        a.WIND_SER_SPEED(1) = speed;
        a.WIND_SER_DIR(1) = direction;
        return;
    }
    // With neither mode chosen, the wind arrays keep what the caller put there.
    if (!gc.windSeries()) return;
    const std::int32_t L = d.NWIND_SERIES;
    if (L < 1) stopWith({" Key \"T_WIND_NUMBER\": the wind series needs at least one row."});
    // The series must fill exactly the T_WIND_NUMBER entries it is read into:
    // missing rows would read as points at time 0.
    std::int32_t rows = 0;
    calc.functionalSize("TIME_WIND", rows);
    if (rows != L) {
        stopWith({" Key \"TIME_WIND\": the wind series has" + iw(rows, 12) + " rows, " + (rows > L ? "more" : "fewer") +
                  " than T_WIND_NUMBER =" + iw(L, 12) + "."});
    }
    solver::FArray<double, 1> speed(L), direction(L);
    calc.functional("TIME_WIND", "LAY_NM02", a.WIND_SER_TIME.data(), L);
    calc.functional("TIME_WIND", "TIME_WIND_MAG", speed.data(), L);
    calc.functional("TIME_WIND", "TIME_WIND_DIR", direction.data(), L);
    // The series must cover the whole run. Equality passes at both ends: times 0 to 3600 suit a
    // run from 0 to 3600.
    if (a.WIND_SER_TIME(1) > gc.START_TIME) {
        stopWith({"「時系列の水面剪断力（風）データの開始時間" + f12(a.WIND_SER_TIME(1)) + "  が、計算開始時間" +
                  f12(gc.START_TIME) + "  より遅くなっています"});
    }
    if (gc.END_TIME > a.WIND_SER_TIME(L)) {
        stopWith({"「時系列の水面剪断力（風）データの終了時間" + f12(a.WIND_SER_TIME(L)) + "  が、計算終了時間" +
                  f12(gc.END_TIME) + "  より早くなっています"});
    }
    for (std::int32_t j = 1; j <= L; ++j) {
        a.WIND_SER_SPEED(j) = speed(j);
        a.WIND_SER_DIR(j) = direction(j);
    }
}

} // namespace layerflow::hydraulic
