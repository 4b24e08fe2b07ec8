#include "layerflow/core/Conditions.h"

#include <cmath>
#include <limits>

namespace layerflow {

GlobalConditions& conditions()
{
    static GlobalConditions record;
    return record;
}

void resetConditions() { conditions() = GlobalConditions(); }

namespace {

// trunc((q * 1000 + 1) * c) with c the single 0.001 widened; a result that
// is not a number or does not fit 32 bits gives 0.
std::int32_t roundedSteps(double q)
{
    const double c = static_cast<double>(0.001f);
    const double v = (q * 1000.0 + 1.0) * c;
    if (!(std::fabs(v) < 2147483648.0)) return 0;
    return static_cast<std::int32_t>(std::trunc(v));
}

} // namespace

std::int32_t stepOfTime(double t, const GlobalConditions& gc) { return roundedSteps((t - gc.START_TIME) / gc.DT); }

std::int32_t stepsOfInterval(double d, const GlobalConditions& gc) { return roundedSteps(d / gc.DT); }

} // namespace layerflow
