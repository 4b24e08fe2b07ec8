/*
 * Puts the model arrays into their starting state by clearing geometry, velocity and output
 * arrays, then copying initial values over the cleared state. Density is derived from the
 * temperature and chlorinity just copied, so that step follows the copies. One water-quality model
 * is then selected, and its initial concentrations feed the combined COD, phosphorus and nitrogen
 * outputs. The extents are checked before the raw copies and the output loops, which rely on them.
 */
#include "layerflow/mixing/InitScalars.h"

#include "layerflow/core/Constants.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/core/Extents.h"

#include <algorithm>
#include <initializer_list>

namespace layerflow {

namespace {

// Clears without keeping pages: an array a run never writes again (the
// tables of models that are off) takes no memory.
template <typename T, int R>
void clear(solver::FArray<T, R>& a)
{
    a.zero();
}

// Copies the first rows of `from` into `to` (rows of the model extent,
// every layer and group); both must have the same shape.
template <int R>
void copyInit(solver::FArray<double, R>& to, const solver::FArray<double, R>& from, const char* name)
{
    // Checked for each dimension first, because the copies below work on raw pointers and take
    // their counts from `to` alone.
    for (int d = 1; d <= R; ++d) requireExtent(from, name, d, to.extent(d));
    if constexpr (R == 2) {
        // Each layer is copied separately because the two arrays may have different row counts,
        // and so different strides between layers.
        for (std::int64_t k = 1; k <= to.extent(R); ++k)
            std::copy_n(from.data() + (k - 1) * from.extent(1), to.extent(1), to.data() + (k - 1) * to.extent(1));
    } else {
        for (std::int64_t g = 1; g <= to.extent(3); ++g)
            for (std::int64_t k = 1; k <= to.extent(2); ++k) {
                // Zero-based start of column (k, g) in column-major storage. With 10 rows and 3
                // layers in `from`, g = 2 and k = 3 give (1 * 3 + 2) * 10 = 50; with 8 rows in
                // `to`, the matching offset is 40.
                const std::int64_t src = ((g - 1) * from.extent(2) + (k - 1)) * from.extent(1);
                const std::int64_t dst = ((g - 1) * to.extent(2) + (k - 1)) * to.extent(1);
                std::copy_n(from.data() + src, to.extent(1), to.data() + dst);
            }
    }
}

// The node rows of a water-quality model shared with the node x layer
// output arrays.
std::int64_t outputRows(const ModelArrays& m, const solver::FArray<double, 2>& model)
{
    // The callers write the three output arrays over the full node and layer range of `model`, so
    // each is checked against that range before the row count is handed back.
    requireTable(m.OUT_COD, "OUT_COD", model.extent(1), model.extent(2));
    requireTable(m.OUT_TP, "OUT_TP", model.extent(1), model.extent(2));
    requireTable(m.OUT_TN, "OUT_TN", model.extent(1), model.extent(2));
    return model.extent(1);
}

} // namespace

// The general clearing must stay ahead of the model switch, since the switch writes real starting
// values into some of the same arrays, such as OUT_COD and DO6.
void INIT_SCALARS(ModelArrays& m, const GlobalConditions& gc, const InitScalarsOptions& o)
{
    // The arrays are grouped by type: a braced list deduces a single pointer type, so an array of
    // another element type or rank needs a list of its own.
    for (auto* a : {&m.WET_LAYER, &m.ACTIVE_LAYER}) clear(*a);
    for (auto* a : {&m.LAYER_THICK, &m.Z_BOT, &m.COLUMN_HEIGHT, &m.U_VEL, &m.V_VEL, &m.W_VEL, &m.OUT_COD, &m.OUT_TN,
                    &m.OUT_TP, &m.LAYER_BOT_DEPTH})
        clear(*a);
    // With densityAlways set, POISSON_PRESSURE is left as it was on entry.
    if (!o.densityAlways) clear(m.POISSON_PRESSURE);
    for (auto* a : {&m.H_SURF, &m.LEVEL_RISE, &m.REF_LEVEL, &m.BOTTOM_VOLUME}) clear(*a);
    for (auto* a : {&m.LAYER_NELEM, &m.LAYER_BOT_NNODE, &m.LAYER_EDGE_COUNT}) clear(*a);
    requireExtent(m.BED_ELEV, "BED_ELEV", 1, m.INIT_ELEV.extent(1));
    std::copy_n(m.BED_ELEV.data(), m.INIT_ELEV.extent(1), m.INIT_ELEV.data());
    // For the Simple model this zero is only temporary, as its case copies DO6_INIT over it.
    if (o.densityAlways) clear(m.DO6);

    // densityAlways forces the temperature, chlorinity and density setup even when no density
    // model is active.
    if (gc.densityModel() || o.densityAlways) {
        copyInit(m.CHLORINITY, m.SAL_INT, "SAL_INT");
        copyInit(m.TEMPERATURE, m.TTT_INT, "TTT_INT");
        requireTable(m.DENSITY, "DENSITY", m.TEMPERATURE.extent(1), m.TEMPERATURE.extent(2));
        for (std::int64_t k = 1; k <= m.TEMPERATURE.extent(2); ++k)
            for (std::int64_t n = 1; n <= m.TEMPERATURE.extent(1); ++n)
                m.DENSITY(n, k) = KNUDSEN_DENSITY(m.TEMPERATURE(n, k), m.CHLORINITY(n, k));
    }

    switch (gc.qualityModel()) {
    case WaterQualityModel::Single: {
        copyInit(m.COD, m.COD_INIT, "COD_INIT");
        clear(m.COD_GAIN);
        // COD itself starts from COD_INIT, but OUT_COD starts at zero here, unlike in the other
        // two models.
        clear(m.OUT_COD);
        break;
    }
    case WaterQualityModel::Simple: {
        for (auto* a : {&m.COD_GAIN, &m.RIN6_GAIN, &m.RON6_GAIN, &m.TIN6_GAIN, &m.TON6_GAIN}) clear(*a);
        copyInit(m.COD, m.COD_INIT, "COD_INIT");
        copyInit(m.RIN6, m.RIN6_INIT, "RIN6_INIT");
        copyInit(m.RON6, m.RON6_INIT, "RON6_INIT");
        copyInit(m.TIN6, m.TIN6_INIT, "TIN6_INIT");
        copyInit(m.TON6, m.TON6_INIT, "TON6_INIT");
        copyInit(m.DO6, m.DO6_INIT, "DO6_INIT");
        const std::int64_t rows = outputRows(m, m.RIN6);
        // `rows` comes from RIN6, so COD needs its own check before it is read over that range.
        requireTable(m.COD, "COD", rows, m.RIN6.extent(2));
        for (std::int64_t k = 1; k <= m.RIN6.extent(2); ++k) {
            for (std::int64_t n = 1; n <= rows; ++n) {
                m.OUT_COD(n, k) = m.COD(n, k);
                // The totals are plain sums of the two parts: RIN6 = 0.02 and RON6 = 0.03 give
                // OUT_TP = 0.05.
                m.OUT_TP(n, k) = m.RIN6(n, k) + m.RON6(n, k);
                m.OUT_TN(n, k) = m.TIN6(n, k) + m.TON6(n, k);
            }
        }
        break;
    }
    case WaterQualityModel::Detailed: {
        for (auto* a : {&m.CHL10, &m.CHL10_GAIN}) clear(*a);
        for (auto* a : {&m.ZPN10, &m.ZPN10_GAIN}) clear(*a);
        for (auto* a : {&m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10, &m.DO10, &m.SS10, &m.RIN10_GAIN,
                        &m.RPO10_GAIN, &m.RDO10_GAIN, &m.TNI10_GAIN, &m.TNPO10_GAIN, &m.TNDO10_GAIN, &m.SS10_GAIN})
            clear(*a);
        copyInit(m.CHL10, m.CHL10_INIT, "CHL10_INIT");
        copyInit(m.ZPN10, m.ZPN10_INIT, "ZPN10_INIT");
        copyInit(m.RIN10, m.RIN10_INIT, "RIN10_INIT");
        copyInit(m.RPO10, m.RPO10_INIT, "RPO10_INIT");
        copyInit(m.RDO10, m.RDO10_INIT, "RDO10_INIT");
        copyInit(m.TNI10, m.TNI10_INIT, "TNI10_INIT");
        copyInit(m.TNPO10, m.TNPO10_INIT, "TNPO10_INIT");
        copyInit(m.TNDO10, m.TNDO10_INIT, "TNDO10_INIT");
        copyInit(m.DO10, m.DO10_INIT, "DO10_INIT");
        copyInit(m.SS10, m.SS10_INIT, "SS10_INIT");
        const std::int64_t rows = outputRows(m, m.RIN10);
        // The group counts come from the third extent of the concentration arrays, and the ratio
        // tables must hold one entry per group.
        const std::int64_t nphyto = m.CHL10.extent(3), nzoo = m.ZPN10.extent(3);
        requireTable(m.CHL_COD_RATIO, "CHL_COD_RATIO", nphyto);
        requireTable(m.ZPN_COD_RATIO, "ZPN_COD_RATIO", nzoo);
        const double* c = gc.COD10_RATIOS;
        for (std::int64_t k = 1; k <= m.RIN10.extent(2); ++k) {
            for (std::int64_t n = 1; n <= rows; ++n) {
                const double P = planktonCod(o.planktonCod, m.CHL10, m.CHL_COD_RATIO, n, k, nphyto);
                const double Z = planktonCod(o.planktonCod, m.ZPN10, m.ZPN_COD_RATIO, n, k, nzoo);
                // Four components are scaled by their ratios, while P and Z are added unscaled.
                // With c = {2, 3, 4, 5}, components 0.1, 0.2, 0.3, 0.4 and P = Z = 0.5, the result
                // is 0.2 + 0.6 + 1.2 + 2.0 + 1.0 = 5.0.
                m.OUT_COD(n, k) =
                    c[0] * m.RPO10(n, k) + c[1] * m.RDO10(n, k) + c[2] * m.TNPO10(n, k) + c[3] * m.TNDO10(n, k) + P + Z;
                m.OUT_TP(n, k) = m.RIN10(n, k) + m.RPO10(n, k) + m.RDO10(n, k);
                m.OUT_TN(n, k) = m.TNI10(n, k) + m.TNPO10(n, k) + m.TNDO10(n, k);
            }
        }
        break;
    }
    // The output arrays keep the zeros set at the top.
    case WaterQualityModel::None: break;
    }
}

} // namespace layerflow
