/*
 * Builds the layerflow_eddy4 run by describing its differences in a Variant and passing that to
 * the base RUN_SOLVER. The Variant carries the array options, the output choices and a function
 * that edits the base's stage lists by stage name. The start-up functions defined here run later,
 * as stages inserted into those lists, and work on the model record of the Run they receive. One
 * Eddy4Arrays record is shared by reference among the stages and the viscosity options, so it has
 * to outlive the run.
 */
#include "layerflow/eddy4/RunSolver.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/PlanktonCod.h"
#include "layerflow/driver/Run.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/eddy4/Viscosity.h"
#include "layerflow/hydro/VelocityCorrection.h"
#include "layerflow/core/Extents.h"
#include "layerflow/mixing/Richardson.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace layerflow::eddy4 {

void pressureStartValues(ModelArrays& m, Eddy4Arrays& e, const GlobalConditions& gc)
{
    if (!gc.poissonPressure()) return;
    const std::int32_t nnode = static_cast<std::int32_t>(m.LEVEL_RISE.extent(1)), nlayer = gc.NLAYER;
    // Every table is checked against the node and layer counts before the first node is computed,
    // so a wrong extent is met before PRESSURE_STEP is partly written.
    for (const auto* a : {&m.DENSITY, &m.LAYER_THICK, &e.PRESSURE_STEP})
        requireTable(*a, "node layer table", nnode, nlayer);
    std::vector<double> P(static_cast<std::size_t>(nlayer)), steps(static_cast<std::size_t>(nlayer));
    for (std::int32_t n = 1; n <= nnode; ++n) {
        // P is a work buffer that is not read here; only steps is kept. Both buffers count from 0
        // and are reused for each node, so PRESSURE_STEP(n, 3) comes from steps[2].
        hydrostaticPressure(m, gc.GRAVITY, n, nlayer, P.data(), steps.data());
        for (std::int32_t k = 1; k <= nlayer; ++k) e.PRESSURE_STEP(n, k) = steps[std::size_t(k - 1)];
    }
}

namespace {

// The rows of the model's constituents.
std::int64_t qualityNodes(const ModelArrays& m, WaterQualityModel model)
{
    // Detailed and None both leave the switch and take the extent of RIN10. The caller returns
    // early on None, so in practice that is the count of the detailed model.
    switch (model) {
    case WaterQualityModel::Single: return m.COD.extent(1);
    case WaterQualityModel::Simple: return m.RIN6.extent(1);
    case WaterQualityModel::Detailed:
    case WaterQualityModel::None: break;
    }
    return m.RIN10.extent(1);
}

} // namespace

void qualityStartSums(ModelArrays& m, const GlobalConditions& gc)
{
    const WaterQualityModel model = gc.qualityModel();
    if (model == WaterQualityModel::None) return;
    const std::int32_t nlayer = gc.NLAYER;
    // One table of the active model sets the node count, and the others are checked against it
    // before the loops index them.
    const std::int64_t nnode = qualityNodes(m, model);
    requireTable(m.WET_LAYER, "WET_LAYER", nnode, nlayer);
    requireTable(m.OUT_COD, "OUT_COD", nnode, nlayer);
    if (gc.nutrientModel()) {
        requireTable(m.OUT_TP, "OUT_TP", nnode, nlayer);
        requireTable(m.OUT_TN, "OUT_TN", nnode, nlayer);
    }
    std::int64_t nphyto = 0, nzoo = 0;
    switch (model) {
    case WaterQualityModel::None: break;
    case WaterQualityModel::Single: requireTable(m.COD, "COD", nnode, nlayer); break;
    case WaterQualityModel::Simple:
        for (const auto* a : {&m.COD, &m.RIN6, &m.RON6, &m.TIN6, &m.TON6})
            requireTable(*a, "quality table", nnode, nlayer);
        break;
    case WaterQualityModel::Detailed:
        for (const auto* a : {&m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10})
            requireTable(*a, "quality table", nnode, nlayer);
        // The smaller of the group extent and the number of ratios limits the plankton sum: 3
        // groups with 2 ratios give nphyto = 2. The third extent therefore needs no check of its
        // own below.
        nphyto = std::min(m.CHL10.extent(3), m.CHL_COD_RATIO.extent(1));
        nzoo = std::min(m.ZPN10.extent(3), m.ZPN_COD_RATIO.extent(1));
        for (const auto* a : {&m.CHL10, &m.ZPN10}) {
            requireExtent(*a, "plankton table", 1, nnode);
            requireExtent(*a, "plankton table", 2, nlayer);
        }
        break;
    }
    const double* r = gc.COD10_RATIOS;
    // The node index runs innermost because the tables are stored by columns, so each layer is
    // read contiguously.
    for (std::int32_t k = 1; k <= nlayer; ++k) {
        for (std::int64_t i = 1; i <= nnode; ++i) {
            // Any value other than 1 counts as not wet. The sums are set to 0 here instead of
            // being skipped, so no earlier value stays in the output.
            if (m.WET_LAYER(i, k) != 1) {
                m.OUT_COD(i, k) = 0.0;
                // None has already returned, so this means the simple or the detailed model. The
                // single-substance model must leave OUT_TP and OUT_TN alone.
                if (model != WaterQualityModel::Single) m.OUT_TP(i, k) = m.OUT_TN(i, k) = 0.0;
                continue;
            }
            switch (model) {
            case WaterQualityModel::None: break;
            case WaterQualityModel::Single: m.OUT_COD(i, k) = m.COD(i, k); break;
            case WaterQualityModel::Simple:
                m.OUT_COD(i, k) = m.COD(i, k);
                m.OUT_TP(i, k) = m.RIN6(i, k) + m.RON6(i, k);
                m.OUT_TN(i, k) = m.TIN6(i, k) + m.TON6(i, k);
                break;
            case WaterQualityModel::Detailed: {
                const double c = planktonCod(PlanktonCod::Multiply, m.CHL10, m.CHL_COD_RATIO, i, k, nphyto);
                const double z = planktonCod(PlanktonCod::Multiply, m.ZPN10, m.ZPN_COD_RATIO, i, k, nzoo);
                // The terms are added from left to right, and regrouping them can change the last
                // bits of the result. With c = 1, z = 0.5, r[0] = 2 and RPO10 = 0.25 the running
                // sum goes 1, 1.5, 2.
                m.OUT_COD(i, k) =
                    c + z + r[0] * m.RPO10(i, k) + r[1] * m.RDO10(i, k) + r[2] * m.TNPO10(i, k) + r[3] * m.TNDO10(i, k);
                m.OUT_TP(i, k) = m.RIN10(i, k) + m.RPO10(i, k) + m.RDO10(i, k);
                m.OUT_TN(i, k) = m.TNI10(i, k) + m.TNPO10(i, k) + m.TNDO10(i, k);
                break;
            }
            }
        }
    }
}

// The returned Variant points into e through the array options, the squares and the captured
// references; copying it does not copy the arrays.
Variant variant(Eddy4Arrays& e)
{
    Variant v;
    v.arrays = arrayOptions(e);
    v.eddyMethods = EddyMethods::Five;
    v.extentOutput = ExtentOutput::SpanAndSquare;
    v.extentSquares = {&e.ELEM_XSPAN_SQ, &e.ELEM_YSPAN_SQ};
    v.stages = [&e](RunStages& s) {
        // The start-up output sums after the density field, the hydrostatic
        // pressure steps before the start-up coefficients.
        insertAfter(s.state, "density field", {"quality sums", [](Run& r) { qualityStartSums(r.m, r.gc); }});
        insertBefore(s.state, "start-up coefficients",
                     {"pressure steps", [&e](Run& r) { pressureStartValues(r.m, e, r.gc); }});
        // The options are built once, when the stage list is edited, and stored in the stage;
        // every step then uses the same ones, which still refer to e.
        replaceStage(s.step, "eddy viscosity",
                     [options = eddyOptions(e)](Run& r) { EDDY_VISCOSITY(r.m, r.gc, r.c, options); });
        // The pressure correction on held nodes, without the flow boundaries
        // again after it.
        replaceStage(s.step, "pressure correction",
                     [](Run& r) { VELOCITY_CORRECTION(r.m, r.gc, r.c, CorrectionForm::HeldNodes); });
        replaceStage(s.step, "richardson", [](Run& r) { RICHARDSON_KZ(r.m, r.gc, r.c, RichardsonShear::Vector); });
    };
    // The triangle of each list position goes with the viscosities that the
    // mixing-length and Smagorinsky methods carry with A = 0.
    v.runState = {"VISC_LIST_ELEM"};
    return v;
}

void RUN_SOLVER(RunInput& in)
{
    // Declared before v, so e is destroyed after it and stays alive until the base run has
    // returned.
    Eddy4Arrays e;
    const Variant v = variant(e);
    layerflow::RUN_SOLVER(in, v);
}

} // namespace layerflow::eddy4
