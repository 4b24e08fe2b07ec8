/*
 * Turns the wind series into one basin-wide speed and stress, kept in the global conditions and
 * then handed to the nodes. At start-up the first row of the series supplies the values; later
 * they are interpolated at the current time. The interpolation relies on times that do not
 * decrease, which the condition check enforces by stopping the run.
 */
#include "layerflow/hydro/WindForcing.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/Series.h"
#include "layerflow/core/Wind.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <cstdint>

namespace layerflow {

void WIND_STRESS_COEF(double W, double D, double& TAUX, double& TAUY, const Constants& c)
{
    const WindStress s = windStress(W, D, c.DEG2RAD);
    TAUX = s.x;
    TAUY = s.y;
}

void checkWindConditions(const ModelArrays& m, const GlobalConditions& gc)
{
    if (gc.windSeries()) {
        const auto n = static_cast<std::int32_t>(m.WIND_SER_TIME.extent(1));
        if (const std::int32_t p = firstDecrease(m.WIND_SER_TIME, n)) {
            stopWith({" Wind series \"TIME_WIND\": the time of row" + iw(p, 8) + " lies before that of row" +
                      iw(p - 1, 8) + "."});
        }
    }
}

void startupWindStress(const ModelArrays& m, GlobalConditions& gc, const Constants& c)
{
    // Cleared before the early return, so that a run without wind holds zeros.
    gc.WIND_SPEED = gc.WIND_STRESS_X = gc.WIND_STRESS_Y = 0.0;
    if (!gc.windOn()) return;
    requireExtent(m.WIND_SER_SPEED, "WIND_SER_SPEED", 1, 1);
    requireExtent(m.WIND_SER_DIR, "WIND_SER_DIR", 1, 1);
    gc.WIND_SPEED = m.WIND_SER_SPEED(1);
    WIND_STRESS_COEF(m.WIND_SER_SPEED(1), m.WIND_SER_DIR(1), gc.WIND_STRESS_X, gc.WIND_STRESS_Y, c);
}

void WIND_STRESS_NODES(ModelArrays& m, GlobalConditions& gc, const Constants& c)
{
    const auto n = static_cast<std::int32_t>(m.WIND_SER_TIME.extent(1));
    requireExtent(m.WIND_SER_SPEED, "WIND_SER_SPEED", 1, n);
    requireExtent(m.WIND_SER_DIR, "WIND_SER_DIR", 1, n);
    // If the series yields no point for this time, both stay zero and still pass through the
    // stress formula, replacing the stored values.
    double W = 0.0, D = 0.0;
    const SeriesPoint p = seriesPoint(m.WIND_SER_TIME, n, gc.TIME, SeriesPick::First);
    if (p.found) {
        // The found index is the upper row of the interval, so k is the lower one and f the
        // fraction of the way from k to k + 1.
        const std::int32_t k = p.i - 1;
        const double f = p.f;
        W = m.WIND_SER_SPEED(k) + (m.WIND_SER_SPEED(k + 1) - m.WIND_SER_SPEED(k)) * f;
        // The direction turns along the shorter arc between the two points.
        double to = m.WIND_SER_DIR(k + 1);
        // From 350 to 10 degrees the turn is -340, so the target becomes 370 and halfway gives
        // 360, not 180. The result may thus leave the range of the series' own directions.
        const double turn = to - m.WIND_SER_DIR(k);
        if (turn > 180.0)
            to -= 360.0;
        else if (turn < -180.0)
            to += 360.0;
        D = m.WIND_SER_DIR(k) + f * (to - m.WIND_SER_DIR(k));
    }
    gc.WIND_SPEED = W;
    WIND_STRESS_COEF(W, D, gc.WIND_STRESS_X, gc.WIND_STRESS_Y, c);
    spreadWindStress(m, gc.WIND_STRESS_X, gc.WIND_STRESS_Y);
}

void refreshWindForces(ModelArrays& m, const GlobalConditions& gc)
{
    // Uses the stress already stored; the series is not read again.
    if (gc.windOn()) spreadWindStress(m, gc.WIND_STRESS_X, gc.WIND_STRESS_Y);
}

} // namespace layerflow
