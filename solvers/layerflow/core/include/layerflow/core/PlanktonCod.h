#pragma once

// The COD that the plankton groups of the detailed ecosystem model carry,
// in the two forms of the programs: layerflow multiplies each group's
// concentration (mg/m3) by its COD ratio, layerflow_zonewind divides by it.
// The initial fields, the result output and the detailed print listing all
// take the plankton COD from here.

#include "layerflow/core/Constants.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

enum class PlanktonCod {
    Multiply, // (C x 0.001) x ratio per group (layerflow)
    Divide    // (C / ratio) x 0.001 per group (layerflow_zonewind)
};

// The sum over the groups g = 1..count of the COD of C(n, k, g) with
// ratio(g), added in group order (0 without groups). The ratios of the
// Divide form are positive: the variant's kinetics reader refuses others.
inline double planktonCod(PlanktonCod form, const solver::FArray<double, 3>& C, const solver::FArray<double, 1>& ratio,
                          std::int64_t n, std::int64_t k, std::int64_t count)
{
    const double milli = widen(0.001f);
    double sum = 0.0;
    if (form == PlanktonCod::Divide) {
        for (std::int64_t g = 1; g <= count; ++g) sum += C(n, k, g) / ratio(g) * milli;
    } else {
        for (std::int64_t g = 1; g <= count; ++g) sum += C(n, k, g) * milli * ratio(g);
    }
    return sum;
}

} // namespace layerflow
