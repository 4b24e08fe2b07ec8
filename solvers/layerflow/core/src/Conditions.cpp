#include "layerflow/core/Conditions.h"

#include <cmath>

namespace layerflow {

GlobalConditions& conditions()
{
    static GlobalConditions record;
    return record;
}

void resetConditions() { conditions() = GlobalConditions(); }

namespace {

// trunc((q * 1000 + 1) * c) with c the single 0.001 widened; none when the
// result is not a number or does not fit 32 bits.
std::optional<std::int32_t> roundedSteps(double q)
{
    const double c = static_cast<double>(0.001f);
    const double v = std::trunc((q * 1000.0 + 1.0) * c);
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

} // namespace

std::optional<std::int32_t> stepOfTime(double t, const GlobalConditions& gc)
{
    return roundedSteps((t - gc.START_TIME) / gc.DT);
}

std::optional<std::int32_t> stepsOfInterval(double d, const GlobalConditions& gc) { return roundedSteps(d / gc.DT); }

} // namespace layerflow
