#pragma once

// The flux correction of the horizontal scalar terms. The bounded form of
// each triangle's operator (ScatterForm::Bounded of mesh/Kernels.h) is the
// Galerkin operator A = (P H + Q G) + R with, for each pair of corners a, b
// whose entries A(a, b), A(b, a) are not both at or below 0, the symmetric
// exchange d (c_a - c_b), d = max(A(a, b), A(b, a)): the low order. The
// Galerkin operator is the high order; what the exchange added is the
// antidiffusive flux g = d (c_a - c_b), which raises c_a and lowers c_b.
// Each node layer admits of the fluxes into it as much as keeps it within
// the largest and smallest value after every other term of itself and its
// neighbours in the layer (Zalesak's limiter, as the vertical advection has
// along the columns); a pair takes the smaller share its two corners
// admit. The content is kept (what one
// corner gains the other gives), a uniform field stays uniform, and no
// node layer goes beyond the values around it.

#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Kernels.h"
#include "layerflow/mixing/VerticalTransport.h"

#include <solver/FArray.h>

#include <cstdint>
#include <vector>

namespace layerflow {

// Adds to the terms of every scalar the limited antidiffusive fluxes of the
// pairs of corners whose exchanges SCATTER_ELEMENT_PRODUCTS took (`x`,
// layer by layer), the terms holding every other term of the transport on
// entry. The update moves node n's layer k by rates(n, k) times its terms
// (transportRates of ScalarVolumes.h); a node takes part in layer k where
// that rate is above 0, and its bounds are the largest and smallest value
// after the other terms of itself and of the ring neighbours (NODE_RING)
// that take part. A node that takes no part takes no flux.
//
// With `vertical`, the explicit vertical diffusion's consistent part is
// limited with them: the terms hold the vertical diffusion on the lumped
// weights of the interfaces (verticalDiffusionWeights, the low order); the
// consistent form (the interface's matrix, the mean of ELEM_MASS_INVH of
// its two layers, applied to the vertical differences, weighted by
// EDDY_DIFF_V: SUM_LAYER_NODE_WEIGHTS) is the high order. What it adds to
// the lumped form is, pair by pair of a triangle's corners a, b in the
// layer above interface l, KV D_ab (U_a - U_b) raising c_a and lowering
// c_b (U = c(., l) - c(., l + 1), the scalar's vertical differences), and
// the opposite in the layer below; those pair fluxes are admitted with the
// horizontal ones under the same bounds, so that the terms take the
// consistent form wherever the bounds allow and no node layer goes beyond
// the values around it after the low-order terms. A pair takes part at
// interface l where both corners take that interface in the explicit
// diffusion (below their last layer, not in an implicit column).
struct ConsistentVerticalDiffusion {
    std::int32_t top = 0;                                       // interfaces 1 .. top - 1
    const std::vector<std::int32_t>* implicitColumns = nullptr; // nodes diffused implicitly (ascending)
    std::size_t first = 0;                                      // s[first ..] diffuse vertically
};
void correctHorizontalTerms(const ModelArrays& m, const ScatterExchanges& x, const solver::FArray<double, 2>& rates,
                            std::int32_t nodes, const std::vector<TransportScalar>& s,
                            const ConsistentVerticalDiffusion* vertical = nullptr);

} // namespace layerflow
