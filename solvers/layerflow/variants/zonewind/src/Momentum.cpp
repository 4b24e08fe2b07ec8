/*
 * Builds the start-up coefficients and, in each viscosity stage, adds the explicit forces to
 * MOM_RHS_U and MOM_RHS_V. The surface layer takes its water-level slope, bed friction, wind and
 * Coriolis terms first; the slopes found there are kept in z and reused for the layers below,
 * either with density-weighted matrices or with the lumped PRESS_WEIGHT. Velocities, thicknesses
 * and densities come from the working copies, which must therefore be current. Slopes are stored
 * by list position but wind loads by triangle number, so the two indices must not be mixed.
 */
#include "layerflow/zonewind/Momentum.h"

#include "layerflow/mesh/Kernels.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/core/Extents.h"
#include "layerflow/mixing/HeatBudget.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace layerflow::zonewind {

namespace {

// A run allocated with a single layer has no LAYER_NELEM(2); the extent test turns that into a
// count of 0, so callers may ask for layer 2 without checking first.
std::int32_t listCount(const ModelArrays& m, std::int32_t k)
{
    return m.LAYER_NELEM.extent(1) >= k ? m.LAYER_NELEM(k) : 0;
}

// Positions of layer 2: a prefix of those of layer 1.
std::int32_t deepCount(const ModelArrays& m) { return std::min(listCount(m, 2), listCount(m, 1)); }

} // namespace

// Each corner's load is its matrix row sum times the triangle's stress. As the wind is constant,
// INIT_STEP_COEFFICIENTS calls this once and STRAIN_RATES reuses the result.
void elementWindLoads(ModelArrays& m, const ZonewindArrays& z)
{
    const std::int64_t nelem = z.ELEM_WIND_TAU_X.extent(1);
    requireTable(z.ELEM_WIND_TAU_Y, "ELEM_WIND_TAU_Y", nelem);
    requireTable(m.ELEM_MATRIX_ROWSUM, "ELEM_MATRIX_ROWSUM", nelem, 3);
    requireTable(m.WIND_FORCE_X, "WIND_FORCE_X", nelem, 3);
    requireTable(m.WIND_FORCE_Y, "WIND_FORCE_Y", nelem, 3);
    for (std::int64_t e = 1; e <= nelem; ++e)
        for (int r = 1; r <= 3; ++r) {
            m.WIND_FORCE_X(e, r) = m.ELEM_MATRIX_ROWSUM(e, r) * z.ELEM_WIND_TAU_X(e);
            m.WIND_FORCE_Y(e, r) = m.ELEM_MATRIX_ROWSUM(e, r) * z.ELEM_WIND_TAU_Y(e);
        }
}

void INIT_STEP_COEFFICIENTS(const Grid& grid, ModelArrays& m, ZonewindArrays& z, GlobalConditions& gc,
                            const Constants& c)
{
    const std::int32_t nlayer = static_cast<std::int32_t>(m.LAYER_NELEM.extent(1));
    const solver::FArray<double, 2>* H = &z.LAYER_THICK_STEP;
    m.LAYER_GRAV_RATIO.fill(0.0);
    // The row sums come before the wind loads, which multiply them. The thickness copy must
    // already hold the start state, since the calls below receive it as H.
    matrixRowSums(m);
    if (gc.windOn()) elementWindLoads(m, z);
    layerThickness(m, c, 1, nlayer, H);
    bottomVolumes(m);
    bedFriction(m, gc, c);
    layerMassMatrices(m, 1, nlayer, H);
    lumpNodeVolumes(m, gc, 1, false);
    layerNodeWeights(m, 1, nlayer, H);
    if (gc.densityModel()) startupHeatBudget(m, gc, c);
    if (nlayer >= 2) {
        interfaceDifferences(m, &z.U_VEL_LAYER, &z.V_VEL_LAYER);
        interfaceFriction(m, gc, c, 1, nlayer - 1);
        // The two branches prepare different weights for the lower layers: the tensor for density
        // runs, PRESS_WEIGHT for the others. EDDY_VISCOSITY chooses its force routine by the same
        // switch, so both choices must stay in step.
        if (gc.densityModel()) {
            layerTensor4(m, 1, nlayer, Tensor4Index::Second, H);
        } else {
            pressWeights(m, gc, 2, nlayer, true, PressLayers::Lower);
        }
    }
    waterQualityWeights(grid, m, gc);
    if (gc.vegetationDrag()) vegetatedHeights(m);
}

void STRAIN_RATES(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc)
{
    const std::int32_t nact = listCount(m, 1);
    // With no triangle in the surface list nothing is added, and the slopes keep their former
    // values.
    if (nact < 1) return;
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.WATER_LEVEL, "WATER_LEVEL", x.maxNode);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);
    requireTable(z.ELEM_SLOPE_X, "ELEM_SLOPE_X", nact);
    requireTable(z.ELEM_SLOPE_Y, "ELEM_SLOPE_Y", nact);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, 1);
    requireTable(m.MOM_RHS_U, "MOM_RHS_U", x.maxNode, x.maxLayer);
    requireTable(m.MOM_RHS_V, "MOM_RHS_V", x.maxNode, x.maxLayer);
    const bool wind = gc.windOn();
    if (wind) {
        requireTable(m.WIND_FORCE_X, "WIND_FORCE_X", x.maxElem, 3);
        requireTable(m.WIND_FORCE_Y, "WIND_FORCE_Y", x.maxElem, 3);
    }

    // Slopes of the water level, and the slope force of the surface layer.
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        // The gradient is constant over a triangle. Shape derivatives -1, 1, 0 in x with corner
        // levels 1.0, 1.1, 1.0 give sx = 0.1.
        double sx = 0.0, sy = 0.0;
        for (int a = 1; a <= 3; ++a) {
            sx += m.ELEM_DNDX(e, a) * m.WATER_LEVEL(m.ELEM_LIST_NODES(i, a));
            sy += m.ELEM_DNDY(e, a) * m.WATER_LEVEL(m.ELEM_LIST_NODES(i, a));
        }
        z.ELEM_SLOPE_X(i) = sx;
        z.ELEM_SLOPE_Y(i) = sy;
    }
    for (std::int32_t i = 1; i <= nact; ++i) {
        for (int a = 1; a <= 3; ++a) {
            const std::int32_t n = m.ELEM_LIST_NODES(i, a);
            const double w = m.ELEM_NODE_THICK(i, a, 1) * gc.GRAVITY;
            // The sums hold forces with reversed sign: a level rising along x pushes the water
            // back, yet its term is added here, while the wind's push is subtracted below. A new
            // force has to follow the same convention. Nothing is cleared here; the terms add to
            // what the arrays already hold.
            m.MOM_RHS_U(n, 1) += z.ELEM_SLOPE_X(i) * w;
            m.MOM_RHS_V(n, 1) += z.ELEM_SLOPE_Y(i) * w;
        }
    }
    bedFrictionForces(m, m.QX_SPEED, m.QY_SPEED, m.MOM_RHS_U, m.MOM_RHS_V, z.ELEM_BED_LOADX, z.ELEM_BED_LOADY);
    if (wind) {
        for (std::int32_t i = 1; i <= nact; ++i) {
            const std::int32_t e = m.ELEM_LIST(i);
            for (int a = 1; a <= 3; ++a) {
                const std::int32_t n = m.ELEM_LIST_NODES(i, a);
                m.MOM_RHS_U(n, 1) -= m.WIND_FORCE_X(e, a);
                m.MOM_RHS_V(n, 1) -= m.WIND_FORCE_Y(e, a);
            }
        }
    }
    coriolisForces(m, gc, z.U_VEL_LAYER, z.V_VEL_LAYER, m.MOM_RHS_U, m.MOM_RHS_V);
}

// Adds the pressure terms of a density run: first the water-level slope on layers 2 and deeper,
// then the density gradients on all layers. It needs ELEM_SLOPE_X and ELEM_SLOPE_Y from
// STRAIN_RATES of the same step, which has already added the slope force of layer 1.
void EDDY_DENSITY_TERMS(ModelArrays& m, ZonewindArrays& z)
{
    const std::int32_t nact = listCount(m, 1), ndeep = deepCount(m);
    if (nact < 1) return;
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.MOM_RHS_U, "MOM_RHS_U", x.maxNode, x.maxLayer);
    requireTable(m.MOM_RHS_V, "MOM_RHS_V", x.maxNode, x.maxLayer);
    requireTable(z.LAYER_THICK_STEP, "LAYER_THICK_STEP", x.maxNode, x.maxLayer);
    requireTable(z.DENSITY_PREV, "DENSITY_PREV", x.maxNode, x.maxLayer);
    requireTable(z.ELEM_SLOPE_X, "ELEM_SLOPE_X", ndeep);
    requireTable(z.ELEM_SLOPE_Y, "ELEM_SLOPE_Y", ndeep);
    requireTable(m.ELEM_GRAV_DENSITY, "ELEM_GRAV_DENSITY", nact, x.maxLayer);
    requireTable(m.ELEM_MASS4, "ELEM_MASS4", x.maxElem, 3);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);

    // The positions run in blocks: per block the density gradients and the
    // node thicknesses of every layer, then layer by layer the entries of
    // ELEM_TENSOR4_H, formed from LAYER_THICK_STEP, and the matrices D from
    // them. Each force sum of layer k still takes its terms position by
    // position in list order. The work holds a few values per position and
    // layer of one block and is kept between calls.
    constexpr std::int32_t kBlock = 256;
    static_assert(kBlock <= kTensor4Block, "a block of positions fits the tensor's block");
    const std::int32_t nlayer = std::max(x.maxLayer, 1);
    static thread_local std::vector<double> work;
    // Per position, each layer takes two gradients and three corner thicknesses, hence 5, and the
    // tensor of one layer takes 10. Four layers need 256 * (4 * 5 + 10) = 7680 values. The buffer
    // grows but never shrinks, and each thread has its own.
    const std::size_t need = static_cast<std::size_t>(kBlock) * (static_cast<std::size_t>(nlayer) * 5 + 10);
    if (work.size() < need) work.resize(need);
    const std::size_t B = kBlock;
    double* gxb = work.data();        // (position, layer) gradients, x
    double* gyb = gxb + B * nlayer;   // y
    double* hb = gyb + B * nlayer;    // (position, corner, layer) thicknesses
    double* t4 = hb + 3 * B * nlayer; // ELEM_TENSOR4_H of one layer, ten slots
    const std::int32_t* nl = m.ACTIVE_ELEM_NLAYER.data();
    const std::int32_t* list = m.ELEM_LIST.data();
    const std::int64_t ld = m.ELEM_LIST_NODES.extent(1);
    const std::int32_t* nodes[3] = {m.ELEM_LIST_NODES.data(), m.ELEM_LIST_NODES.data() + ld,
                                    m.ELEM_LIST_NODES.data() + 2 * ld};
    // The pointer is set one before the first row, so that node, triangle and position numbers
    // counted from 1 index it directly.
    const auto col = [](auto& a, auto... idx) { return &a(1, idx...) - 1; }; // 1-based rows
    const double* dndx[3] = {col(m.ELEM_DNDX, 1), col(m.ELEM_DNDX, 2), col(m.ELEM_DNDX, 3)};
    const double* dndy[3] = {col(m.ELEM_DNDY, 1), col(m.ELEM_DNDY, 2), col(m.ELEM_DNDY, 3)};

    // D(a, b) of layer k for the positions i0..i1: the block's entries by
    // offset p = i - i0, ELEM_GRAV_DENSITY by 1-based row i.
    struct Tensor {
        // These pointers look into t4 and own nothing. The next call of tensor overwrites t4, so
        // only one Tensor is valid at a time.
        const double* t[3][3][3];
        const double* g;
    };
    const auto tensor = [&](std::int32_t k, std::int32_t i0, std::int32_t i1) {
        tensor4Block(m, z.LAYER_THICK_STEP, k, i0 - 1, i1 - i0 + 1, Tensor4Index::Second, t4, B);
        Tensor T{};
        // The tensor is symmetric in its three indices, so the 27 combinations share ten slots;
        // tensor4Slot counts them from 1.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                for (int c = 0; c < 3; ++c)
                    T.t[a][b][c] = t4 + static_cast<std::size_t>(tensor4Slot(a + 1, b + 1, c + 1) - 1) * B;
        T.g = col(m.ELEM_GRAV_DENSITY, k);
        return T;
    };
    // D(a, b) is the triangle's ELEM_GRAV_DENSITY times the tensor summed over its third index.
    // Here p counts from 0 within the block, while i is the position in the whole list.
    const auto densityMass = [](const Tensor& T, std::int32_t i, std::size_t p, double D[3][3]) {
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) D[a][b] = T.g[i] * (T.t[a][b][0][p] + T.t[a][b][1][p] + T.t[a][b][2][p]);
    };

    // Slope force of layers 2..K, weighted with the surface density.
    const double* rho1 = col(z.DENSITY_PREV, 1);
    const double *slx = z.ELEM_SLOPE_X.data() - 1, *sly = z.ELEM_SLOPE_Y.data() - 1;
    for (std::int32_t k = 2; k <= x.maxLayer; ++k) {
        double *ru = col(m.MOM_RHS_U, k), *rv = col(m.MOM_RHS_V, k);
        for (std::int32_t i0 = 1; i0 <= ndeep; i0 += kBlock) {
            // The last block may be short: 300 positions run as 1..256 and 257..300.
            const std::int32_t i1 = std::min(ndeep, i0 + kBlock - 1);
            const Tensor T = tensor(k, i0, i1);
            for (std::int32_t i = i0; i <= i1; ++i) {
                // Positions in the list can have fewer layers than k; they get no force there.
                if (nl[i - 1] < k) continue;
                const std::int32_t n[3] = {nodes[0][i - 1], nodes[1][i - 1], nodes[2][i - 1]};
                const double rho[3] = {rho1[n[0]], rho1[n[1]], rho1[n[2]]};
                double D[3][3];
                densityMass(T, i, static_cast<std::size_t>(i - i0), D);
                for (int a = 0; a < 3; ++a) {
                    const double w = D[a][0] * rho[0] + D[a][1] * rho[1] + D[a][2] * rho[2];
                    ru[n[a]] += w * slx[i];
                    rv[n[a]] += w * sly[i];
                }
            }
        }
    }

    // Baroclinic sums, the pressure at the middle of layer k: the gradients
    // of layers 1..k - 1, each times D of layer k applied to that layer's
    // node thicknesses, and half that of layer k itself.
    for (std::int32_t i0 = 1; i0 <= nact; i0 += kBlock) {
        const std::int32_t i1 = std::min(nact, i0 + kBlock - 1);
        // Work stops at the deepest triangle of the block, so shallow blocks skip the layers they
        // lack.
        std::int32_t kmax = 0;
        for (std::int32_t i = i0; i <= i1; ++i) kmax = std::max(kmax, nl[i - 1]);
        for (std::int32_t j = 1; j <= kmax; ++j) {
            const double *rho = col(z.DENSITY_PREV, j), *h = col(z.LAYER_THICK_STEP, j);
            double *gx = gxb + B * (j - 1), *gy = gyb + B * (j - 1);
            double* hj = hb + 3 * B * (j - 1);
            for (std::int32_t i = i0; i <= i1; ++i) {
                // Skipped entries keep values from an earlier block or call. They are never read,
                // because the force loop below skips the same positions and takes only j <= k.
                if (nl[i - 1] < j) continue;
                const std::size_t p = static_cast<std::size_t>(i - i0);
                const std::int32_t e = list[i - 1];
                double sx = 0.0, sy = 0.0;
                for (int a = 0; a < 3; ++a) {
                    const std::int32_t n = nodes[a][i - 1];
                    sx += dndx[a][e] * rho[n];
                    sy += dndy[a][e] * rho[n];
                    // Corner a of position p lies at B * a + p, which is why the force loop reads
                    // hj[0], hj[B] and hj[2 * B].
                    hj[B * a + p] = h[n];
                }
                gx[p] = sx;
                gy[p] = sy;
            }
        }
        for (std::int32_t k = 1; k <= kmax; ++k) {
            const Tensor T = tensor(k, i0, i1);
            double *ru = col(m.MOM_RHS_U, k), *rv = col(m.MOM_RHS_V, k);
            for (std::int32_t i = i0; i <= i1; ++i) {
                if (nl[i - 1] < k) continue;
                const std::size_t p = static_cast<std::size_t>(i - i0);
                double D[3][3];
                densityMass(T, i, p, D);
                for (int a = 0; a < 3; ++a) {
                    double fx = 0.0, fy = 0.0;
                    // For k = 3 the factors are 1, 1 and 0.5: with layers 2 m thick, the gradients
                    // act over 2 + 2 + 1 = 5 m, the depth of the middle of layer 3. The cost per
                    // triangle grows with the square of its layer count.
                    for (std::int32_t j = 1; j <= k; ++j) {
                        const double* hj = hb + 3 * B * (j - 1) + p;
                        const double w =
                            (j == k ? 0.5 : 1.0) * (D[a][0] * hj[0] + D[a][1] * hj[B] + D[a][2] * hj[2 * B]);
                        fx += gxb[B * (j - 1) + p] * w;
                        fy += gyb[B * (j - 1) + p] * w;
                    }
                    const std::int32_t n = nodes[a][i - 1];
                    ru[n] += fx;
                    rv[n] += fy;
                }
            }
        }
    }
}

void EDDY_VISCOSITY(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc, const Constants& c)
{
    eddyViscosityMethod(m, gc, c);
    // This has to run before the layered branch, as both force routines there read the slopes it
    // stores.
    STRAIN_RATES(m, z, gc);
    if (gc.vegetationDrag()) vegetationDrag(m, gc.vegetationForm(), &z.ELEM_VEG_LOADX, &z.ELEM_VEG_LOADY);
    if (m.LAYER_NELEM.extent(1) >= 2) {
        VERTICAL_SHEAR(m, &z.U_VEL_LAYER, &z.V_VEL_LAYER);
        const std::int32_t nact = listCount(m, 1);
        const ListExtent x = listExtent(m, nact, true);
        verticalExchange(m, &z.W_VEL_LAYER);
        if (gc.densityModel()) {
            EDDY_DENSITY_TERMS(m, z);
        } else {
            // Without a density model the same slopes drive layers 2 and deeper through
            // PRESS_WEIGHT; the final argument 2 is the first layer, since layer 1 already has its
            // slope force.
            const std::int32_t ndeep = deepCount(m);
            requireTable(z.ELEM_SLOPE_X, "ELEM_SLOPE_X", ndeep);
            requireTable(z.ELEM_SLOPE_Y, "ELEM_SLOPE_Y", ndeep);
            requireTable(m.PRESS_WEIGHT, "PRESS_WEIGHT", ndeep, x.maxLayer);
            SCATTER_LUMPED_LAYERS(ndeep, m.ACTIVE_ELEM_NLAYER, m.ELEM_LIST_NODES, m.MOM_RHS_U, m.MOM_RHS_V,
                                  z.ELEM_SLOPE_X, z.ELEM_SLOPE_Y, m.PRESS_WEIGHT, 2);
        }
    }
    // These terms are added for single-layer runs as well, after the slope and pressure forces.
    EDDY_ELEMENT_TERMS(m, &z.U_VEL_LAYER, &z.V_VEL_LAYER);
}

} // namespace layerflow::zonewind
