/*
 * Runs the friction and layer-geometry stages of the base solver on this variant's working copies
 * instead of the fields themselves. The friction stage reads the velocity copies and
 * LAYER_THICK_STEP; the thickness stage renews that copy below the surface layer and then forms
 * the lower-layer coefficients from it.
 */
#include "layerflow/zonewind/Coefficients.h"

#include "layerflow/hydro/Friction.h"
#include "layerflow/core/Extents.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <cstdint>

namespace layerflow::zonewind {

void COMPUTE_FRICTION(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc, const Constants& c)
{
    FrictionInputs in;
    in.U = &z.U_VEL_LAYER;
    in.V = &z.V_VEL_LAYER;
    in.thick = &z.LAYER_THICK_STEP;
    layerflow::COMPUTE_FRICTION(m, gc, c, in);
}

void ELEMENT_LAYER_THICKNESS(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc, const Constants& c)
{
    const std::int32_t nl = gc.NLAYER;
    if (nl < 2) return;
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    requireTable(z.LAYER_THICK_STEP, "LAYER_THICK_STEP", nnode, nl);
    requireTable(m.LAYER_THICK, "LAYER_THICK", nnode, nl);
    requireTable(m.PRESS_WEIGHT, "PRESS_WEIGHT", 1, nl);
    // Clearing first matters where a node has lost layers: with NLAYER = 5 and NODE_NLAYER(n) = 3,
    // layers 2 and 3 are copied and layers 4 and 5 stay 0. Layer 1 keeps its value.
    for (std::int32_t k = 2; k <= nl; ++k)
        for (std::int64_t n = 1; n <= nnode; ++n) z.LAYER_THICK_STEP(n, k) = 0.0;
    m.IFACE_FRICTION.fill(0.0);
    for (std::int64_t n = 1; n <= nnode; ++n)
        for (std::int32_t k = 2; k <= m.NODE_NLAYER(n); ++k) z.LAYER_THICK_STEP(n, k) = m.LAYER_THICK(n, k);

    const solver::FArray<double, 2>* H = &z.LAYER_THICK_STEP;
    layerThickness(m, c, 2, nl, H);
    interfaceFriction(m, gc, c, 1, nl - 1, InterfaceBase::FromStress);
    layerMassMatrices(m, 2, nl, H);
    lumpNodeVolumes(m, gc, 2, false);
    layerNodeWeights(m, 2, nl, H);
    if (gc.densityModel()) {
        layerTensor4(m, 2, nl, Tensor4Index::Second, H);
    } else {
        pressWeights(m, gc, 2, nl, false, PressLayers::Lower);
    }
    if (gc.vegetationDrag()) vegetatedHeights(m, VegetationLayers::Lower);
}

} // namespace layerflow::zonewind
