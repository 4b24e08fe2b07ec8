/*
 * Moves node-layer scalars one explicit step and derives the water density from the result.
 * advanceScalars is the common kernel: it selects the wet node layers once per block and applies
 * each scalar's loss and optional gain to them. KNUDSEN_DENSITY_FIELD runs it for chlorinity and
 * temperature, then evaluates KNUDSEN_DENSITY on the new values, so the loss tables must be
 * complete before the call. SUS_UPDATE does the same kind of step for the suspended classes in its
 * own loop, because those tables carry a class index between node and layer.
 */
#include "layerflow/mixing/Density.h"

#include "layerflow/core/Constants.h"
#include "layerflow/core/Extents.h"

#include <algorithm>

namespace layerflow {

double KNUDSEN_DENSITY(double T, double Cl)
{
    // Cubic in Cl in Horner form. For Cl = 0 it leaves -0.069, not 0.
    const double sigma0 = ((widen(0.0000398f) * Cl - widen(0.00157f)) * Cl + widen(1.4708f)) * Cl - widen(0.069f);
    const double t = T - widen(3.98f);
    // Zero at T = 3.98 and positive on both sides of it at ordinary water temperatures. The
    // denominator vanishes at T = -67.26.
    const double sigmaT = t * t * (T + widen(283.0f)) / ((T + widen(67.26f)) * widen(503.57f));
    const double A = (widen(4.7867f) - widen(0.098185f) * T + widen(0.0010843f) * T * T) * widen(0.001f);
    const double B = (widen(18.03f) - widen(0.8164f) * T + widen(0.01667f) * T * T) * widen(1.0e-6f);
    const double c = widen(0.1324f);
    // For T = 0 and Cl = 0, sigmaT is about 0.132 and the last product is -0.069 + 0.1324 =
    // 0.0634, which gives about 999.93.
    return widen(1000.0f) - sigmaT + (sigma0 + c) * ((-A + B * (sigma0 - c)) * T + 1.0);
}

namespace {

// The largest layer count of the first nnode nodes.
std::int32_t maxNodeLayers(const solver::FArray<std::int32_t, 1>& NODE_NLAYER, std::int32_t nnode)
{
    requireTable(NODE_NLAYER, "NODE_NLAYER", nnode);
    // Stays 0 for an empty node range, and the callers' layer loops then do nothing.
    std::int32_t top = 0;
    for (std::int32_t n = 1; n <= nnode; ++n) top = std::max(top, NODE_NLAYER(n));
    return top;
}

} // namespace

void advanceScalars(const ModelArrays& m, std::int32_t nnode, const std::vector<ScalarRates>& scalars,
                    UpdateLayers layers)
{
    const bool activeOnly = layers == UpdateLayers::Active;
    const std::int32_t top = maxNodeLayers(m.NODE_NLAYER, nnode);
    requireTable(m.NODE_VOLUME, "NODE_VOLUME", nnode, top);
    requireTable(m.NODE_DT_VOLUME, "NODE_DT_VOLUME", nnode, top);
    requireTable(m.ACTIVE_LAYER, "ACTIVE_LAYER", nnode, top);
    // Every table is checked before the first value changes. C and loss must not be null; a null
    // gain counts as no gain.
    for (const ScalarRates& s : scalars) {
        requireTable(*s.C, "scalar", nnode, top);
        requireTable(*s.loss, "scalar loss", nnode, top);
        if (s.gain) requireTable(*s.gain, "scalar gain", nnode, top);
    }
    // Per layer and block of nodes, the node layers that take the update
    // and their factors, then every scalar over them.
    constexpr std::int32_t kBlock = 2048;
    std::int32_t at[kBlock];
    double f[kBlock];
    const std::int64_t nv = m.NODE_VOLUME.extent(1), na = m.ACTIVE_LAYER.extent(1);
    for (std::int32_t k = 1; k <= top; ++k) {
        // Columns are offset by each table's own first extent, which need not equal nnode. The
        // node index n below starts at 0.
        const double* vol = m.NODE_VOLUME.data() + nv * (k - 1);
        const double* dtv = m.NODE_DT_VOLUME.data() + m.NODE_DT_VOLUME.extent(1) * (k - 1);
        const std::int32_t* act = m.ACTIVE_LAYER.data() + na * (k - 1);
        const std::int32_t* nl = m.NODE_NLAYER.data();
        for (std::int32_t n0 = 0; n0 < nnode; n0 += kBlock) {
            const std::int32_t n1 = std::min(nnode, n0 + kBlock);
            std::int32_t count = 0;
            for (std::int32_t n = n0; n < n1; ++n) {
                // Skipped node layers keep their old value: those below the node's last layer,
                // those without volume and, for Active, those whose flag is not exactly 1.
                if (nl[n] < k || vol[n] == 0.0 || (activeOnly && act[n] != 1)) continue;
                at[count] = n;
                f[count++] = dtv[n];
            }
            if (count == 0) continue;
            for (const ScalarRates& s : scalars) {
                double* c = s.C->data() + s.C->extent(1) * (k - 1);
                const double* loss = s.loss->data() + s.loss->extent(1) * (k - 1);
                if (s.gain) {
                    const double* gain = s.gain->data() + s.gain->extent(1) * (k - 1);
                    for (std::int32_t q = 0; q < count; ++q) {
                        const std::int32_t n = at[q];
                        // With c = 2, loss = 3, gain = 1 and factor 0.5 the new value is 1. With
                        // loss = 6 it would be -0.5, which floorAtZero turns into 0.
                        const double v = c[n] - (loss[n] - gain[n]) * f[q];
                        c[n] = s.floorAtZero && v < 0.0 ? 0.0 : v;
                    }
                } else {
                    for (std::int32_t q = 0; q < count; ++q) {
                        const std::int32_t n = at[q];
                        const double v = c[n] - loss[n] * f[q];
                        c[n] = s.floorAtZero && v < 0.0 ? 0.0 : v;
                    }
                }
            }
        }
    }
}

void advanceScalar(const ModelArrays& m, std::int32_t nnode, solver::FArray<double, 2>& C,
                   const solver::FArray<double, 2>& terms, bool floorAtZero, UpdateLayers layers)
{
    advanceScalars(m, nnode, {{&C, &terms, nullptr, floorAtZero}}, layers);
}

void KNUDSEN_DENSITY_FIELD(ModelArrays& m, UpdateLayers layers)
{
    const std::int32_t nnode = static_cast<std::int32_t>(m.DENSITY.extent(1));
    // The list is kept between calls, so that a step allocates nothing.
    thread_local std::vector<ScalarRates> s;
    // Refilled on every call because the entries point into this call's m. Only chlorinity is
    // floored, since temperature may be negative.
    s.assign(
        {{&m.CHLORINITY, &m.CHLORINITY_LOSS, nullptr, true}, {&m.TEMPERATURE, &m.TEMPERATURE_LOSS, nullptr, false}});
    advanceScalars(m, nnode, s, layers);
    const std::int32_t top = maxNodeLayers(m.NODE_NLAYER, nnode);
    requireTable(m.DENSITY, "DENSITY", nnode, top);
    // Covers every layer of every node whatever `layers` says, so density also follows values
    // changed elsewhere in inactive layers.
    for (std::int32_t n = 1; n <= nnode; ++n) {
        for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k) {
            // Clears tiny positive remnants that the floor at zero lets through, and negative
            // values in layers the update skipped.
            if (m.CHLORINITY(n, k) < widen(1.0e-15f)) m.CHLORINITY(n, k) = 0.0;
            m.DENSITY(n, k) = KNUDSEN_DENSITY(m.TEMPERATURE(n, k), m.CHLORINITY(n, k));
        }
    }
}

void SUS_UPDATE(ModelArrays& m, const GlobalConditions& gc, UpdateLayers layers)
{
    const std::int32_t nnode = static_cast<std::int32_t>(m.SUS_CONC.extent(1));
    const std::int32_t top = maxNodeLayers(m.NODE_NLAYER, nnode);
    const std::int32_t nclass = gc.NSUS_CLASS;
    // Without classes the suspended tables are not checked, so they need no particular size.
    if (nclass < 1) return;
    for (const auto* a : {&m.SUS_CONC, &m.SUS_LOSS}) {
        requireExtent(*a, a == &m.SUS_CONC ? "SUS_CONC" : "SUS_LOSS", 1, nnode);
        requireExtent(*a, a == &m.SUS_CONC ? "SUS_CONC" : "SUS_LOSS", 2, nclass);
        requireExtent(*a, a == &m.SUS_CONC ? "SUS_CONC" : "SUS_LOSS", 3, top);
    }
    requireTable(m.NODE_VOLUME, "NODE_VOLUME", nnode, top);
    requireTable(m.NODE_DT_VOLUME, "NODE_DT_VOLUME", nnode, top);
    requireTable(m.ACTIVE_LAYER, "ACTIVE_LAYER", nnode, top);
    const bool activeOnly = layers == UpdateLayers::Active;
    // Layer by layer and class by class along the nodes (contiguous columns).
    for (std::int32_t k = 1; k <= top; ++k) {
        for (std::int32_t c = 1; c <= nclass; ++c) {
            // Address of node 1 for this class and layer; the nodes follow contiguously, hence the
            // n - 1 below.
            double* conc = &m.SUS_CONC(1, c, k);
            const double* loss = &m.SUS_LOSS(1, c, k);
            for (std::int32_t n = 1; n <= nnode; ++n) {
                if (m.NODE_NLAYER(n) < k || m.NODE_VOLUME(n, k) == 0.0 || (activeOnly && m.ACTIVE_LAYER(n, k) != 1))
                    continue;
                // The floor applies to every class: 0.2 - 1 * 0.5 is stored as 0, not -0.3.
                conc[n - 1] = std::max(0.0, conc[n - 1] - loss[n - 1] * m.NODE_DT_VOLUME(n, k));
            }
        }
    }
}

} // namespace layerflow
