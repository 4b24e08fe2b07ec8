/*
 * Sums volume, energy, scalar content and surface heat over the node columns of a model state, and
 * finds the range of a scalar in its wet layers. Each node stands for the area in its first
 * LUMPED_MASS entry. Only BudgetProbe keeps state, the water levels of its last call, so one probe
 * should follow one run in step order.
 */
#include "layerflow/testsupport/FlowBudget.h"

#include <algorithm>

namespace lftest {

FlowBudget BudgetProbe::operator()(const layerflow::ModelArrays& m)
{
    const std::int64_t nnode = m.H_SURF.extent(1);
    const std::int64_t nlayer = m.LAYER_THICK.extent(2);
    FlowBudget b;
    double area = 0.0, levelSum = 0.0;
    std::vector<double> level(static_cast<std::size_t>(nnode));
    for (std::int64_t n = 1; n <= nnode; ++n) {
        const double a = m.LUMPED_MASS(n, 1);
        const double eta = m.Z_BOT(n, 1) + m.H_SURF(n);
        level[static_cast<std::size_t>(n - 1)] = eta;
        area += a;
        levelSum += a * eta;
        b.volume += a * (eta - m.BED_ELEV(n));
        for (std::int64_t k = 1; k <= nlayer && k <= m.NODE_NLAYER(n); ++k) {
            // The top layer's thickness changes with the water level and is taken from H_SURF; the
            // layers below use LAYER_THICK.
            const double h = k == 1 ? m.H_SURF(n) : m.LAYER_THICK(n, k);
            const double u = m.U_VEL(n, k), v = m.V_VEL(n, k);
            b.kinetic += 0.5 * a * h * (u * u + v * v);
        }
    }
    // On the first call, or when the node count changes, the current levels stand in for the
    // previous ones, and the product below becomes a plain square.
    if (previousLevel_.size() != level.size()) previousLevel_ = level;
    const double mean = area > 0.0 ? levelSum / area : 0.0;
    for (std::int64_t n = 1; n <= nnode; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        // Uses the levels of two successive calls, both measured from the current mean. With
        // gravity 9.8, area 10 and offsets 0.2 now and 0.1 before, the node adds 0.98; offsets of
        // opposite sign add a negative amount.
        b.potential += 0.5 * gravity_ * m.LUMPED_MASS(n, 1) * (level[i] - mean) * (previousLevel_[i] - mean);
    }
    previousLevel_ = level;
    return b;
}

double scalarContent(const layerflow::ModelArrays& m, const solver::FArray<double, 2>& c)
{
    const std::int64_t nnode = m.H_SURF.extent(1);
    if (c.extent(1) < nnode) return 0.0;
    const std::int64_t nlayer = std::min(c.extent(2), m.LAYER_THICK.extent(2));
    double s = 0.0;
    for (std::int64_t n = 1; n <= nnode; ++n)
        for (std::int64_t k = 1; k <= nlayer && k <= m.NODE_NLAYER(n); ++k)
            s += m.LUMPED_MASS(n, 1) * (k == 1 ? m.H_SURF(n) : m.LAYER_THICK(n, k)) * c(n, k);
    return s;
}

double surfaceHeatInput(const layerflow::ModelArrays& m, const layerflow::GlobalConditions& gc)
{
    if (!gc.densityModel() || m.LAYER_NELEM.extent(1) < 1) return 0.0;
    const std::int64_t nact = std::min<std::int64_t>(m.LAYER_NELEM(1), m.HEAT_FORCE.extent(1));
    double s = 0.0;
    for (std::int64_t i = 1; i <= nact; ++i)
        for (std::int64_t r = 1; r <= 3; ++r) s += m.HEAT_FORCE(i, r);
    return gc.DT * s;
}

ScalarRange scalarRange(const layerflow::ModelArrays& m, const solver::FArray<double, 2>& c)
{
    const std::int64_t nnode = m.H_SURF.extent(1);
    ScalarRange r;
    if (c.extent(1) < nnode) return r;
    const std::int64_t nlayer = std::min(c.extent(2), m.WET_LAYER.extent(2));
    bool seen = false;
    for (std::int64_t n = 1; n <= nnode; ++n)
        for (std::int64_t k = 1; k <= nlayer && k <= m.NODE_NLAYER(n); ++k) {
            // If no layer is wet, the range keeps its default values.
            if (m.WET_LAYER(n, k) != 1) continue;
            const double v = c(n, k);
            r.low = seen ? std::min(r.low, v) : v;
            r.high = seen ? std::max(r.high, v) : v;
            seen = true;
        }
    return r;
}

} // namespace lftest
