#include "layerflow/mixing/Density.h"

#include "layerflow/core/Constants.h"
#include "layerflow/mixing/Extents.h"

#include <algorithm>

namespace layerflow {

double KNUDSEN_DENSITY(double T, double Cl)
{
    const double sigma0 = ((widen(0.0000398f) * Cl - widen(0.00157f)) * Cl + widen(1.4708f)) * Cl - widen(0.069f);
    const double t = T - widen(3.98f);
    const double sigmaT = t * t * (T + widen(283.0f)) / ((T + widen(67.26f)) * widen(503.57f));
    const double A = (widen(4.7867f) - widen(0.098185f) * T + widen(0.0010843f) * T * T) * widen(0.001f);
    const double B = (widen(18.03f) - widen(0.8164f) * T + widen(0.01667f) * T * T) * widen(1.0e-6f);
    const double c = widen(0.1324f);
    return widen(1000.0f) - sigmaT + (sigma0 + c) * ((-A + B * (sigma0 - c)) * T + 1.0);
}

namespace {

// The largest layer count of the first nnode nodes.
std::int32_t maxNodeLayers(const solver::FArray<std::int32_t, 1>& NODE_NLAYER, std::int32_t nnode)
{
    requireTable(NODE_NLAYER, "NODE_NLAYER", nnode);
    std::int32_t top = 0;
    for (std::int32_t n = 1; n <= nnode; ++n) top = std::max(top, NODE_NLAYER(n));
    return top;
}

} // namespace

void advanceScalar(const ModelArrays& m, std::int32_t nnode, solver::FArray<double, 2>& C,
                   const solver::FArray<double, 2>& terms, bool floorAtZero)
{
    const std::int32_t top = maxNodeLayers(m.NODE_NLAYER, nnode);
    requireTable(C, "scalar", nnode, top);
    requireTable(terms, "scalar terms", nnode, top);
    requireTable(m.NODE_VOLUME, "NODE_VOLUME", nnode, top);
    requireTable(m.NODE_DT_VOLUME, "NODE_DT_VOLUME", nnode, top);
    requireTable(m.ACTIVE_LAYER, "ACTIVE_LAYER", nnode, top);
    for (std::int32_t n = 1; n <= nnode; ++n) {
        for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k) {
            if (m.NODE_VOLUME(n, k) == 0.0 || m.ACTIVE_LAYER(n, k) != 1) continue;
            const double v = C(n, k) - terms(n, k) * m.NODE_DT_VOLUME(n, k);
            C(n, k) = floorAtZero ? std::max(0.0, v) : v;
        }
    }
}

void KNUDSEN_DENSITY_FIELD(ModelArrays& m)
{
    const std::int32_t nnode = static_cast<std::int32_t>(m.DENSITY.extent(1));
    advanceScalar(m, nnode, m.CHLORINITY, m.CHLORINITY_LOSS, true);
    advanceScalar(m, nnode, m.TEMPERATURE, m.TEMPERATURE_LOSS, false);
    const std::int32_t top = maxNodeLayers(m.NODE_NLAYER, nnode);
    requireTable(m.DENSITY, "DENSITY", nnode, top);
    for (std::int32_t n = 1; n <= nnode; ++n) {
        for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k) {
            if (m.CHLORINITY(n, k) < widen(1.0e-15f)) m.CHLORINITY(n, k) = 0.0;
            m.DENSITY(n, k) = KNUDSEN_DENSITY(m.TEMPERATURE(n, k), m.CHLORINITY(n, k));
        }
    }
}

} // namespace layerflow
