/*
 * Writes node results to the calculation file through the umbolib calls, one named array of values
 * per call. A solution is opened by startSolution, filled by the WRITE_RESULT functions and closed
 * by endSolution; the solution time is written by WRITE_RESULT_FLOW. The layer results are copied
 * into a work array, with 0 where the layer mask is not 1, and go out under a name from a
 * RESULT_NAME_TABLE. Each library call is preceded by clearing ier, and a nonzero ier afterwards
 * stops the run with a message.
 */
#include "layerflow/output/ResultOutput.h"

#include "layerflow/core/Constants.h"
#include "layerflow/core/Messages.h"
#include "layerflow/output/ResultNames.h"

#include <umbolib/umbolib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// The name as stored: the bytes handed over without trailing blanks.
std::string storedName(const char* name, int length)
{
    std::string s(name, static_cast<std::size_t>(std::max(length, 0)));
    // The name is cut at the first nul before blanks are stripped, so both a C string and a
    // blank-padded table entry come out clean in the error message.
    const std::size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Callers carry on without a check after this call, so stopWith must not return.
[[noreturn]] void writeFailed(const std::string& what, const GlobalConditions& gc)
{
    stopWith({" Error in writing " + what + " to the calculation file.",
              " TIME=" + solver::formatFixed(gc.TIME, 10, 2) + "  SEC"});
}

void writeLiteral(int fid, int& ier, const char* name, const std::vector<double>& v, const GlobalConditions& gc)
{
    writeNodeResult(fid, ier, name, static_cast<int>(std::strlen(name)), v.data(), gc);
}

void writeEntry(int fid, int& ier, const RESULT_NAME_TABLE& t, I32 k, const std::vector<double>& v,
                const GlobalConditions& gc)
{
    // The full width is passed because a table entry is padded with blanks and has no nul to
    // measure by.
    writeNodeResult(fid, ier, t.entry(k), kResultNameWidth, v.data(), gc);
}

// The first `count` nodes of layer k of a (node, layer) array where the mask
// is 1, 0 elsewhere (and at nodes past `count`).
void maskedLayer(std::vector<double>& out, const solver::FArray<double, 2>& a, const solver::FArray<I32, 2>& mask,
                 I32 count, I32 k)
{
    // The work array keeps its full length, so nodes past the count are written as 0 rather than
    // with values left from the previous layer.
    std::fill(out.begin(), out.end(), 0.0);
    const I32 n = std::min<I32>(count, static_cast<I32>(out.size()));
    // Nodes of one layer lie next to each other in memory, so a pointer to node 1 of layer k can
    // be stepped with a 0-based index. Node j of the model is element j - 1 here.
    const double* src = &a(1, k);
    const I32* on = &mask(1, k);
    for (I32 j = 0; j < n; ++j) out[j] = on[j] == 1 ? src[j] : 0.0;
}

// Writes layers 1..NLAYER of each listed array, one quantity after the
// other, masked by WET_LAYER over the first `count` nodes.
struct Quantity {
    const LayerNames* names;
    const solver::FArray<double, 2>* values;
};

void writeWetLayers(const Dimensions& d, const ModelArrays& m, I32 count, std::initializer_list<Quantity> list, int fid,
                    int& ier, const GlobalConditions& gc)
{
    const I32 L = d.NLAYER;
    std::vector<double> work(static_cast<std::size_t>(d.NNODE));
    RESULT_NAME_TABLE table(L);
    for (const Quantity& q : list) {
        // One table serves all quantities, so it has to be refilled before the layers of the next
        // one are written.
        table.fill(*q.names, 1, L);
        for (I32 k = 1; k <= L; ++k) {
            maskedLayer(work, *q.values, m.WET_LAYER, count, k);
            writeEntry(fid, ier, table, k, work, gc);
        }
    }
}

// Node count of a switched model, never more than its arrays hold.
I32 modelCount(I32 count, const solver::FArray<double, 2>& a)
{
    // The comparison is done in 64 bits before narrowing; the result cannot exceed count, so it
    // fits. A count of 500 with room for 400 nodes gives 400.
    return static_cast<I32>(std::min<std::int64_t>(count, a.extent(1)));
}

} // namespace

void writeNodeResult(int fid, int& ier, const char* name, int length, const double* values, const GlobalConditions& gc)
{
    ier = 0;
    // The arguments follow the Fortran convention: everything by address, with the length of the
    // name passed by value at the end.
    CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, name, values, &ier, length);
    if (ier != 0) writeFailed("the result \"" + storedName(name, length) + "\"", gc);
}

void startSolution(int fid, int& ier, const GlobalConditions& gc)
{
    ier = 0;
    CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
    if (ier != 0) writeFailed("the start of a solution", gc);
}

void endSolution(int fid, int& ier, const GlobalConditions& gc)
{
    ier = 0;
    CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
    if (ier != 0) writeFailed("the end of a solution", gc);
}

void removeEarlierResults(int fid, int& ier, const GlobalConditions& gc)
{
    // Nothing is removed when the first result step lies beyond the last one that can be reached.
    // With RES_STEP1 = 100, RES_STEPN = 500 and NSTEP = 80 the limit is 80, so the earlier results
    // stay.
    if (gc.RES_STEP1 > std::min(gc.RES_STEPN, gc.NSTEP)) return;
    ier = 0;
    const double start = gc.TIME;
    CG_UMBO_REMOVE_SOL_AFTER_F2C(&fid, &start, &ier);
    if (ier != 0) {
        stopWith({" Error in removing the results of an earlier run from the calculation file.",
                  " TIME=" + solver::formatFixed(gc.TIME, 10, 2) + "  SEC"});
    }
}

void WRITE_RESULT_FLOW(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc)
{
    const I32 N = d.NNODE;
    const I32 L = d.NLAYER;
    const std::size_t n = static_cast<std::size_t>(N);

    // The time of the solution.
    ier = 0;
    double time = gc.TIME;
    CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &time, &ier);
    if (ier != 0) writeFailed("the solution time", gc);

    // Name tables.
    RESULT_NAME_TABLE namesX(L), namesY(L), namesW(L);
    namesX.fill(kVelocityXNames, 1, L);
    namesY.fill(kVelocityYNames, 1, L);
    // Starts at layer 2, since the set has no name for layer 1.
    namesW.fill(kVerticalVNames, 2, L);

    // Level and depth; the depth form follows the global layer count.
    std::vector<double> level(n), depth(n), work(n);
    for (I32 j = 1; j <= N; ++j) {
        level[j - 1] = m.H_SURF(j) + m.Z_BOT(j, 1);
        // With several layers, H_SURF covers just the top part of the column, and COLUMN_HEIGHT at
        // layer 2 adds the rest.
        depth[j - 1] = L == 1 ? m.H_SURF(j) : m.H_SURF(j) + m.COLUMN_HEIGHT(j, 2);
    }

    // Initial elevation, then water level and depth, 0 at dry nodes.
    writeNodeResult(fid, ier, "Initial Elevation (m)", 21, m.INIT_ELEV.data(), gc);
    for (I32 j = 1; j <= N; ++j) work[j - 1] = m.WET_LAYER(j, 1) == 1 ? level[j - 1] : 0.0;
    writeLiteral(fid, ier, "Water surface elevation (m)", work, gc);
    for (I32 j = 1; j <= N; ++j) work[j - 1] = m.WET_LAYER(j, 1) == 1 ? depth[j - 1] : 0.0;
    writeLiteral(fid, ier, "Depth (m)", work, gc);

    // Layer 1 velocities.
    maskedLayer(work, m.U_VEL, m.ACTIVE_LAYER, N, 1);
    writeEntry(fid, ier, namesX, 1, work, gc);
    maskedLayer(work, m.V_VEL, m.ACTIVE_LAYER, N, 1);
    writeEntry(fid, ier, namesY, 1, work, gc);
    // A single-layer run ends here, so it has neither "Average_V (m_s)" nor vertical velocities
    // among its results.
    if (L < 2) return;

    // Velocities of the lower layers.
    for (I32 k = 2; k <= L; ++k) {
        maskedLayer(work, m.U_VEL, m.ACTIVE_LAYER, N, k);
        writeEntry(fid, ier, namesX, k, work, gc);
        maskedLayer(work, m.V_VEL, m.ACTIVE_LAYER, N, k);
        writeEntry(fid, ier, namesY, k, work, gc);
    }

    // Depth-averaged speed.
    for (I32 j = 1; j <= N; ++j) {
        double v = 0.0;
        if (m.ACTIVE_LAYER(j, 1) == 1) {
            const double u1 = m.U_VEL(j, 1), v1 = m.V_VEL(j, 1);
            // Sums speed times thickness, to be divided by the summed thickness. Layer 1 enters
            // with its horizontal speed alone; lower layers also include the vertical velocity at
            // the interface above them.
            double s = std::sqrt(u1 * u1 + v1 * v1) * m.LAYER_THICK(j, 1);
            double h = m.LAYER_THICK(j, 1);
            // A node may have fewer layers than the model, and its sum stops at its own lowest
            // layer.
            const I32 top = std::min(m.NODE_NLAYER(j), L);
            for (I32 k = 2; k <= top; ++k) {
                // A lower layer is left out of both sums when its edge flag is set and that of
                // layer 1 is not.
                if (m.LAYER_EDGE_FLAG(j, 1) != 0 || m.LAYER_EDGE_FLAG(j, k) == 0) {
                    const double u = m.U_VEL(j, k), vv = m.V_VEL(j, k), w = m.W_VEL(j, k - 1);
                    s += std::sqrt(u * u + vv * vv + w * w) * m.LAYER_THICK(j, k);
                    h += m.LAYER_THICK(j, k);
                }
            }
            // A layer 2 m thick at 1.0 m/s over one 1 m thick at 0.4 m/s gives 2.4 / 3 = 0.8 m/s.
            // The test avoids dividing by a zero thickness.
            v = h != 0.0 ? s / h : s;
        }
        work[j - 1] = v;
    }
    writeLiteral(fid, ier, "Average_V (m_s)", work, gc);

    // Vertical velocities: layer k takes the interface above it.
    for (I32 k = 2; k <= L; ++k) {
        for (I32 j = 1; j <= N; ++j) work[j - 1] = m.ACTIVE_LAYER(j, k) == 1 ? m.W_VEL(j, k - 1) : 0.0;
        writeEntry(fid, ier, namesW, k, work, gc);
    }
}

void WRITE_RESULT_DENSITY(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc)
{
    // One count serves all three arrays, so the smallest of them sets it.
    const I32 count = std::min({modelCount(d.NNODE_DEN, m.DENSITY), modelCount(d.NNODE_DEN, m.TEMPERATURE),
                                modelCount(d.NNODE_DEN, m.CHLORINITY)});
    writeWetLayers(d, m, count, {{&kDensityNames, &m.DENSITY}, {&kTemperatureNames, &m.TEMPERATURE}}, fid, ier, gc);
    // Salinity from chlorinity (Knudsen).
    const double a = widen(1.805f), b = widen(0.03f);
    // Starts at zero, and each layer rewrites the same first count nodes, so nodes past them stay
    // 0.
    std::vector<double> work(static_cast<std::size_t>(d.NNODE));
    RESULT_NAME_TABLE table(d.NLAYER);
    table.fill(kSalinityNames, 1, d.NLAYER);
    for (I32 k = 1; k <= d.NLAYER; ++k) {
        const double* cl = &m.CHLORINITY(1, k);
        const I32* wet = &m.WET_LAYER(1, k);
        // Chlorinity 19 gives 1.805 * 19 + 0.03, about 34.3. Dry nodes get 0, not the offset of
        // 0.03.
        for (I32 j = 0; j < count; ++j) work[j] = wet[j] == 1 ? a * cl[j] + b : 0.0;
        writeEntry(fid, ier, table, k, work, gc);
    }
}

void WRITE_RESULT_WQ1(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc)
{
    writeWetLayers(d, m, std::min(d.NNODE_WQ, d.NNODE), {{&kCodNames, &m.OUT_COD}}, fid, ier, gc);
}

void WRITE_RESULT_WQ6(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc)
{
    const I32 count = std::min(d.NNODE, modelCount(d.NNODE_WQ6, m.DO6));
    writeWetLayers(d, m, count,
                   {{&kCodNames, &m.OUT_COD},
                    {&kNitrogenNames, &m.OUT_TN},
                    {&kPhosphorusNames, &m.OUT_TP},
                    {&kDissolvedOxygenNames, &m.DO6}},
                   fid, ier, gc);
}

void WRITE_RESULT_WQ10(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc)
{
    // The node count is held to the smaller of the oxygen and suspended solid arrays, because the
    // same count is used for every quantity in the list.
    const I32 count = std::min({d.NNODE, modelCount(d.NNODE_WQ10, m.DO10), modelCount(d.NNODE_WQ10, m.SS10)});
    writeWetLayers(d, m, count,
                   {{&kCodNames, &m.OUT_COD},
                    {&kNitrogenNames, &m.OUT_TN},
                    {&kPhosphorusNames, &m.OUT_TP},
                    {&kDissolvedOxygenNames, &m.DO10},
                    {&kSuspendedSolidNames, &m.SS10}},
                   fid, ier, gc);
}

void WRITE_RESULT_SEDIMENT(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc)
{
    const I32 N = d.NNODE;
    const I32 L = d.NLAYER;
    const I32 count = static_cast<I32>(std::min<std::int64_t>(d.NNODE_SED, m.VEL_BOTTOM_X.extent(1)));
    // The fraction sum below indexes GRAIN_DIAM up to this number, so it is held to the size of
    // that array.
    const I32 grains = static_cast<I32>(std::min<std::int64_t>(gc.NGRAIN, m.GRAIN_DIAM.extent(1)));
    std::vector<double> work(static_cast<std::size_t>(N));

    // Clears the work array, fills the first count nodes from value(j) with j counted from 1, and
    // writes it. The callable runs before node returns, so it may capture loop variables by
    // reference.
    const auto node = [&](const char* name, const auto& value) {
        std::fill(work.begin(), work.end(), 0.0);
        for (I32 j = 1; j <= count; ++j) work[j - 1] = value(j);
        writeLiteral(fid, ier, name, work, gc);
    };
    node("Vel(bottom) (m_s)_X", [&](I32 j) { return m.VEL_BOTTOM_X(j); });
    node("Vel(bottom) (m_s)_Y", [&](I32 j) { return m.VEL_BOTTOM_Y(j); });
    node("Friction velocity (m_s)", [&](I32 j) { return m.USTAR(j); });
    // Written straight from the model array, so it is not cut to count like its neighbours.
    writeNodeResult(fid, ier, "Elevation (m)", 13, m.BED_ELEV.data(), gc);
    node("Elevation change (m)", [&](I32 j) { return m.BED_CHANGE(j); });
    // The name carries a factor of 1000 mm**2/s: a stored 0.002 is written as 2.
    node("Bedload (*e+03 mm**2_s)_X", [&](I32 j) { return 1000.0 * m.BEDLOAD_X(j); });
    node("Bedload (*e+03 mm**2_s)_Y", [&](I32 j) { return 1000.0 * m.BEDLOAD_Y(j); });
    const char* central[3] = {"Central g_d(Ex-L) (mm)", "Central g_d(Tr-L) (mm)", "Central g_d(Sb-L) (mm)"};
    for (I32 b = 1; b <= 3; ++b) {
        node(central[b - 1], [&](I32 j) {
            double s = 0.0;
            // A bed with fewer than three layers still gets all three results, with 0 for the
            // layers it lacks.
            if (b > m.BED_FRACTION.extent(3)) return s;
            // Mean diameter weighted by fraction, turned from m into mm: fractions 0.25 and 0.75
            // of 0.002 and 0.004 give 0.5 + 3.0 = 3.5. The sum is not divided by the total
            // fraction, so the fractions must add up to 1 for a true mean.
            for (I32 i = 1; i <= grains; ++i) s += 1000.0 * m.BED_FRACTION(j, i, b) * m.GRAIN_DIAM(i);
            return s;
        });
    }
    if (!gc.suspendedLoad()) return;
    node("El_change(Suspended) (m)", [&](I32 j) { return m.SUS_BED_CHANGE(j); });
    RESULT_NAME_TABLE names(L);
    names.fill(kSuspendedLoadNames, 1, L);
    for (I32 k = 1; k <= L; ++k) {
        // Every node is assigned, so no clearing is needed between layers. The name carries the
        // factor *e+06: a stored 0.00002 is written as 20.
        for (I32 j = 1; j <= N; ++j) work[j - 1] = j <= count ? 1000000.0 * m.SUS_LOAD(j, k) : 0.0;
        writeEntry(fid, ier, names, k, work, gc);
    }
}

} // namespace layerflow
