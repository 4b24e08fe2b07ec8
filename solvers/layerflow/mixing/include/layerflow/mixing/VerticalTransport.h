#pragma once

// The vertical part of the scalar transport, node column by node column:
// the advection through the layer interfaces on continuity's fluxes,
// bounded and conservative, and the vertical diffusion where its explicit
// update would not hold (thin layers): an implicit update of the column.
// The terms follow the update's form (a positive term lowers the scalar;
// the update moves node n's layer k by transportRate(m, n, k) times its
// terms, ScalarVolumes.h).

#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>
#include <vector>

namespace layerflow {

// A scalar of the transport: its terms (added to), its field and its
// vertical differences (written by the transport: c(n, k) - c(n, k + 1)
// below each node's last layer, 0 at the other interfaces it reaches).
struct TransportScalar {
    solver::FArray<double, 2>* terms;
    const solver::FArray<double, 2>* field;
    solver::FArray<double, 2>* diffs;
};

// The lumped weights of the vertical diffusion: W(n, j), for the first
// `nodes` nodes and the interfaces j = 1 .. top - 1, the sum over the listed
// triangles with layer j + 1 (the first LAYER_NELEM(2) positions) of
// EDDY_DIFF_V(i, j) times the row of the triangle's corner at n in the
// interface's matrix, the mean of ELEM_MASS_INVH of layers j and j + 1 (the
// interface matrix of SUM_LAYER_NODE_WEIGHTS, lumped). W is written on
// those interfaces.
void verticalDiffusionWeights(const ModelArrays& m, std::int32_t nodes, std::int32_t top, solver::FArray<double, 2>& W);

// The vertical diffusion number of an interface of weight w between two
// layers of rates ru and rl (DT over each layer's volume): w (ru + rl). The
// explicit update of a column of two layers is stable while it is at most 2.
inline double interfaceDiffusionNumber(double w, double ru, double rl) { return w * (ru + rl); }

// The nodes (of the first `nodes`) whose vertical diffusion the explicit
// update would not keep a weighted mean of the old values of the layer and
// its neighbours: a layer k with transportRate(m, n, k) (W(n, k - 1) +
// W(n, k)) above 1 (a column of two layers: the interface's diffusion
// number above 1; every column is stable while each layer's number is at
// most 1), in ascending order in `columns` (emptied first); W the weights
// of verticalDiffusionWeights, `rates` those of transportRates.
void implicitDiffusionColumns(const ModelArrays& m, const solver::FArray<double, 2>& W,
                              const solver::FArray<double, 2>& rates, std::int32_t nodes, std::int32_t top,
                              std::vector<std::int32_t>& columns);

// The explicit vertical diffusion of every scalar of the first `nodes`
// nodes but the given columns (ascending): at each interface k of node n
// above its last layer, layer k gives W(n, k) times the scalar's vertical
// difference (c(n, k) - c(n, k + 1)) to layer k + 1, which takes it: each
// node layer moves only towards the layers above and below it, and what
// one layer gives the other takes.
void explicitVerticalDiffusion(const ModelArrays& m, const solver::FArray<double, 2>& W, std::int32_t nodes,
                               std::int32_t top, const std::vector<std::int32_t>& columns,
                               const std::vector<TransportScalar>& s);

// The implicit (backward) vertical diffusion of the columns: each column's
// lumped diffusion (weights W, the layers' transportRate) solved with the
// column's other terms, which the scalar's terms hold on entry; the terms
// then move every layer to that solution. The column keeps its content and
// its values stay within those of the column after its other terms.
void implicitVerticalDiffusion(const ModelArrays& m, const std::vector<std::int32_t>& columns,
                               const solver::FArray<double, 2>& W, const std::vector<TransportScalar>& s);

// The vertical advection of every scalar of the first `nodes` nodes, added
// to its terms, which hold every other term of the transport on entry. The
// flow through interface k of node n is the flux from which
// CORRECT_LAYER_FLUX formed the vertical velocity w (LUMPED_MASS(n, k + 1)
// times w(n, k), upwards when positive). What leaves one layer enters the
// other with the same interface value, so the content is kept and a
// uniform field stays uniform. The interface value is the upwind layer's,
// corrected towards the third-order upwind-biased value (the mean of the
// two layers next to the surface and the bed) as far as no layer of the
// column then goes beyond the values of itself and its neighbours, old and
// after every term with the upwind value (Zalesak's limiter): no new
// extremum where those terms make none.
void verticalAdvection(const ModelArrays& m, const solver::FArray<double, 2>& w, std::int32_t nodes,
                       const std::vector<TransportScalar>& s);

} // namespace layerflow
