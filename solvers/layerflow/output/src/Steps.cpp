/*
 * Runs the output side of a time step: it derives the output sums, checks the state for NaN and
 * infinity, then writes the result file or the listings. The water-quality model from the
 * conditions selects the branch in each stage, so a new model needs a case in every switch. The
 * derivation has to come before the check, because the check reads the derived sums of the
 * nutrient models, and the check before any writing. Listings take a layer mask from their caller,
 * one for a regular step and another for a restart.
 */
#include "layerflow/output/Steps.h"

#include "layerflow/core/Constants.h"
#include "layerflow/output/Listings.h"
#include "layerflow/output/ResultOutput.h"

#include "layerflow/core/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// Nodes 1..count of the output arrays, all layers, to 0.
void clearOutput(solver::FArray<double, 2>& a, I32 count, I32 L)
{
    for (I32 k = 1; k <= L; ++k)
        for (I32 i = 1; i <= count; ++i) a(i, k) = 0.0;
}

// The node count of a model, never past the arrays the derivation touches.
I32 clampCount(I32 count, std::initializer_list<std::int64_t> extents)
{
    // Works in 64 bits because extents are 64-bit; the result never exceeds count, so the cast
    // back fits. Count 500 with extents 500 and 1 gives 1, and a negative count gives 0, which
    // makes the callers' loops run zero times.
    std::int64_t n = count;
    for (std::int64_t e : extents) n = std::min(n, e);
    return static_cast<I32>(std::max<std::int64_t>(n, 0));
}

// The flow listing of the nodes and layers LAYER_MASK marks (with the COD
// of the single-substance model), then the listing of a nutrient model.
void printQuality(const Dimensions& d, const ModelArrays& m, const solver::FArray<I32, 2>& LAYER_MASK,
                  const GlobalConditions& gc, const Constants& c, PlanktonCod form)
{
    const WaterQualityModel wq = gc.qualityModel();
    if (wq == WaterQualityModel::Single) {
        // This listing takes no mask, so the caller's LAYER_MASK has no effect in the
        // single-substance model.
        PRINT_HYDRAULICS_COD(d, m, gc, c);
    } else {
        PRINT_HYDRAULICS(d, m, LAYER_MASK, gc);
    }
    switch (wq) {
    case WaterQualityModel::None:
    case WaterQualityModel::Single: break;
    case WaterQualityModel::Simple: PRINT_WQ_SIMPLE(d, m, gc); break;
    case WaterQualityModel::Detailed: PRINT_WQ_DETAILED(d, m, gc, form); break;
    }
}

// Layer k = 0 marks a value held per node and drops the layer from the message. Being noreturn, it
// relies on stopWith never coming back.
[[noreturn]] void nonFiniteStop(const char* name, I32 i, I32 k, double v, const GlobalConditions& gc)
{
    char value[32];
    std::snprintf(value, sizeof value, "%g", v);
    stopWith({"",
              " " + std::string(name) + " is not a finite number (" + value + ") at node" + iw(i, 8) +
                  (k > 0 ? ", layer" + iw(k, 4) : std::string()) + ", TIME =" + solver::formatFixed(gc.TIME, 12, 2) +
                  " s.",
              " CALCULATION STOP !! The run's state is no longer finite: check the case's values of " +
                  std::string(name) + " and the time step (DLETA_T)."});
}

// The first value of nodes 1..count of `a` that is not finite stops the
// run; layers 1..NODE_NLAYER(i) - shift of each node (shift 1: interfaces).
void scanLayers(const char* name, const solver::FArray<double, 2>& a, I32 count, const ModelArrays& m, I32 shift,
                const GlobalConditions& gc)
{
    // Both arrays are indexed by node, so the shorter one sets the limit.
    const I32 n = clampCount(count, {a.extent(1), m.NODE_NLAYER.extent(1)});
    const I32 L = static_cast<I32>(std::min<std::int64_t>(a.extent(2), gc.NLAYER));
    for (I32 i = 1; i <= n; ++i) {
        // A node with 5 layers is checked on 1..5 with shift 0 and on 1..4 with shift 1. With no
        // layers, top is 0 or less and the node is skipped. Entries beyond a node's own layers are
        // not examined, so leftovers there cannot stop the run.
        const I32 top = std::min(m.NODE_NLAYER(i) - shift, L);
        for (I32 k = 1; k <= top; ++k)
            if (!std::isfinite(a(i, k))) nonFiniteStop(name, i, k, a(i, k), gc);
    }
}

void scanNodes(const char* name, const solver::FArray<double, 1>& a, I32 count, const GlobalConditions& gc)
{
    const I32 n = clampCount(count, {a.extent(1)});
    for (I32 i = 1; i <= n; ++i)
        if (!std::isfinite(a(i))) nonFiniteStop(name, i, 0, a(i), gc);
}

} // namespace

// The first bad value ends the run, so the order of the scans decides which array is named when
// several are bad. Arrays of a model that is switched off are not looked at.
void requireFiniteState(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc)
{
    scanNodes("H_SURF", m.H_SURF, d.NNODE, gc);
    scanLayers("U_VEL", m.U_VEL, d.NNODE, m, 0, gc);
    scanLayers("V_VEL", m.V_VEL, d.NNODE, m, 0, gc);
    scanLayers("W_VEL", m.W_VEL, d.NNODE, m, 1, gc);
    scanLayers("LAYER_THICK", m.LAYER_THICK, d.NNODE, m, 0, gc);
    if (gc.densityModel()) {
        scanLayers("DENSITY", m.DENSITY, d.NNODE_DEN, m, 0, gc);
        scanLayers("TEMPERATURE", m.TEMPERATURE, d.NNODE_DEN, m, 0, gc);
        scanLayers("CHLORINITY", m.CHLORINITY, d.NNODE_DEN, m, 0, gc);
    }
    switch (gc.qualityModel()) {
    case WaterQualityModel::None: break;
    case WaterQualityModel::Single: scanLayers("COD", m.COD, d.NNODE_WQ, m, 0, gc); break;
    case WaterQualityModel::Simple:
    case WaterQualityModel::Detailed: {
        // The output sums of the model's fields (the COD itself in the
        // simple model).
        const bool simple = gc.qualityModel() == WaterQualityModel::Simple;
        const I32 count = simple ? d.NNODE_WQ6 : d.NNODE_WQ10;
        scanLayers(simple ? "COD" : "OUT_COD", simple ? m.COD : m.OUT_COD, count, m, 0, gc);
        // A sum with a NaN or infinite term is itself not finite, so scanning the totals also
        // covers the fields added into them.
        scanLayers("OUT_TP", m.OUT_TP, count, m, 0, gc);
        scanLayers("OUT_TN", m.OUT_TN, count, m, 0, gc);
        scanLayers(simple ? "DO6" : "DO10", simple ? m.DO6 : m.DO10, count, m, 0, gc);
        if (!simple) scanLayers("SS10", m.SS10, count, m, 0, gc);
        break;
    }
    }
    if (gc.sedimentModel()) {
        // The pairs hold pointers, so the loop copies no array.
        for (auto [name, a] : {std::pair{"BED_ELEV", &m.BED_ELEV}, std::pair{"BED_CHANGE", &m.BED_CHANGE},
                               std::pair{"BEDLOAD_X", &m.BEDLOAD_X}, std::pair{"BEDLOAD_Y", &m.BEDLOAD_Y}})
            scanNodes(name, *a, d.NNODE_SED, gc);
    }
}

// Overwrites the OUT_ arrays from the current fields; without a quality model they stay untouched.
void DERIVE_WQ_OUTPUT(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc, PlanktonCod form)
{
    const I32 L = d.NLAYER;
    switch (gc.qualityModel()) {
    case WaterQualityModel::Single: {
        const I32 N = clampCount(d.NNODE_WQ, {m.OUT_COD.extent(1), m.COD.extent(1), m.NODE_NLAYER.extent(1)});
        // The fill below stops at each node's own layer count, so without clearing, the layers
        // beyond it would keep older values.
        clearOutput(m.OUT_COD, N, L);
        for (I32 i = 1; i <= N; ++i)
            for (I32 k = 1; k <= std::min(m.NODE_NLAYER(i), L); ++k) m.OUT_COD(i, k) = m.COD(i, k);
        break;
    }
    case WaterQualityModel::Simple: {
        const I32 N =
            clampCount(d.NNODE_WQ6, {m.OUT_COD.extent(1), m.COD.extent(1), m.RIN6.extent(1), m.NODE_NLAYER.extent(1)});
        clearOutput(m.OUT_COD, N, L);
        clearOutput(m.OUT_TP, N, L);
        clearOutput(m.OUT_TN, N, L);
        for (I32 i = 1; i <= N; ++i) {
            for (I32 k = 1; k <= std::min(m.NODE_NLAYER(i), L); ++k) {
                m.OUT_COD(i, k) = m.COD(i, k);
                m.OUT_TP(i, k) = m.RIN6(i, k) + m.RON6(i, k);
                m.OUT_TN(i, k) = m.TIN6(i, k) + m.TON6(i, k);
            }
        }
        break;
    }
    case WaterQualityModel::Detailed: {
        const I32 N = clampCount(d.NNODE_WQ10, {m.OUT_COD.extent(1), m.RIN10.extent(1), m.NODE_NLAYER.extent(1)});
        // A group needs both a concentration and a ratio, so the count is held to the smaller of
        // the two extents.
        const I32 nphyto = clampCount(d.NPHYTO, {m.CHL10.extent(3), m.CHL_COD_RATIO.extent(1)});
        const I32 nzoo = clampCount(d.NZOO, {m.ZPN10.extent(3), m.ZPN_COD_RATIO.extent(1)});
        const double* c = gc.COD10_RATIOS;
        clearOutput(m.OUT_COD, N, L);
        clearOutput(m.OUT_TP, N, L);
        clearOutput(m.OUT_TN, N, L);
        for (I32 i = 1; i <= N; ++i) {
            for (I32 k = 1; k <= std::min(m.NODE_NLAYER(i), L); ++k) {
                const double P = planktonCod(form, m.CHL10, m.CHL_COD_RATIO, i, k, nphyto);
                const double Z = planktonCod(form, m.ZPN10, m.ZPN_COD_RATIO, i, k, nzoo);
                // The four ratios go by position with these four fields. Ratios 2, 2, 1, 1 and
                // fields 0.1, 0.2, 0.3, 0.4 give 0.2 + 0.4 + 0.3 + 0.4 = 1.3; with P = 1 and Z =
                // 0.5, OUT_COD is 2.8.
                const double X =
                    c[0] * m.RPO10(i, k) + c[1] * m.RDO10(i, k) + c[2] * m.TNPO10(i, k) + c[3] * m.TNDO10(i, k);
                // The parentheses fix the order of addition; regrouping can change the last digits
                // of the result.
                m.OUT_COD(i, k) = Z + (P + X);
                m.OUT_TP(i, k) = m.RIN10(i, k) + m.RPO10(i, k) + m.RDO10(i, k);
                m.OUT_TN(i, k) = m.TNI10(i, k) + m.TNPO10(i, k) + m.TNDO10(i, k);
            }
        }
        break;
    }
    case WaterQualityModel::None: break;
    }
}

void resultStep(const Dimensions& d, ModelArrays& m, int fid, int& ier, const GlobalConditions& gc, PlanktonCod form)
{
    const WaterQualityModel wq = gc.qualityModel();
    DERIVE_WQ_OUTPUT(d, m, gc, form);
    // Stops before startSolution, so a step with a non-finite value adds nothing to the result
    // file.
    requireFiniteState(d, m, gc);
    // The writers below belong between startSolution and endSolution; a new field group goes
    // inside this pair.
    startSolution(fid, ier, gc);
    WRITE_RESULT_FLOW(d, m, fid, ier, gc);
    if (gc.densityModel()) WRITE_RESULT_DENSITY(d, m, fid, ier, gc);
    switch (wq) {
    case WaterQualityModel::None: break;
    case WaterQualityModel::Single: WRITE_RESULT_WQ1(d, m, fid, ier, gc); break;
    case WaterQualityModel::Simple: WRITE_RESULT_WQ6(d, m, fid, ier, gc); break;
    case WaterQualityModel::Detailed: WRITE_RESULT_WQ10(d, m, fid, ier, gc); break;
    }
    if (gc.sedimentModel()) WRITE_RESULT_SEDIMENT(d, m, fid, ier, gc);
    endSolution(fid, ier, gc);
}

void printStep(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, const Constants& c,
               PlanktonCod form)
{
    printQuality(d, m, m.ACTIVE_LAYER, gc, c, form);
    if (gc.sedimentModel()) PRINT_BEDLOAD(d, m, gc);
}

} // namespace layerflow

namespace layerflow {

void restartListing(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                    PlanktonCod form)
{
    // Tested before the heading, so nothing is written with the print file off; printStep makes no
    // such test itself.
    if (!gc.printFileOn()) return;
    writePrintRecord(R"L(/ / / 10X "Input from RESTART FILE ")L");
    // Uses WET_LAYER where printStep uses ACTIVE_LAYER, so the two listings can cover different
    // nodes and layers.
    printQuality(d, m, m.WET_LAYER, gc, c, form);
}

} // namespace layerflow
