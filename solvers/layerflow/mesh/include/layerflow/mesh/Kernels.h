#pragma once

// Element-to-node kernels of the layered scalar equations, called every
// step. The caller passes the arrays of the scalar at hand; every kernel
// only adds to (or subtracts from) its accumulators. Node fields and
// accumulators are (node, layer); list tables are by active-list position.
//
// The batched forms take the scalars of one diffusion routine together
// (every pointer set). The accumulators of a batch must be distinct arrays;
// a field that is also an accumulator of the batch is read as it was on
// entry. The first three kernels refuse, with std::invalid_argument and
// before adding anything, a list whose node numbers, layer counts, element
// numbers or positions do not fit the arrays passed. Work tables are kept
// per thread between calls.

#include <solver/FArray.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace layerflow {

using IntArray1 = solver::FArray<std::int32_t, 1>;
using IntArray2 = solver::FArray<std::int32_t, 2>;
using RealArray1 = solver::FArray<double, 1>;
using RealArray2 = solver::FArray<double, 2>;
using RealArray3 = solver::FArray<double, 3>;
using RealArray4 = solver::FArray<double, 4>;

// SCATTER_ELEMENT_PRODUCTS: for the LAYER_NELEM(1) listed triangles and
// their layers, A = (P H + Q G) + R applied to C, added to acc.
void SCATTER_ELEMENT_PRODUCTS(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                              const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& C,
                              const RealArray2& H, const RealArray2& G, const RealArray4& R, const RealArray4& P,
                              const RealArray4& Q);

// One scalar of a batch sharing R, P and Q.
struct ScatterTerms {
    RealArray2* acc;
    const RealArray2* C;
    const RealArray2* H;
    const RealArray2* G;
};

// How the batched form below applies each triangle's operator A: as it is
// (Galerkin), or with the least symmetric exchange between two corners
// that leaves no positive entry off its diagonal (Bounded: the terms then
// move a corner only towards its neighbours' values, so that the transport
// makes no new extremum, whatever the diffusivities H and G, 0 included).
// Row and column sums, and so a uniform field and the content, are kept; an
// operator without positive entries off its diagonal is the same bit for
// bit.
enum class ScatterForm { Galerkin, Bounded };

// The exchanges the bounded form took, layer by layer: the pairs of layer j
// are p = start[j - 1] .. start[j] - 1, in list order, each two corners of
// a listed position, pair[p] = 4 (position - 1) + k for the corners (1, 2),
// (1, 3), (2, 3) at k = 0, 1, 2, and its exchange d (above 0). The tables
// may hold more entries than start counts.
struct ScatterExchanges {
    std::vector<std::int32_t> pair;
    std::vector<double> exchange;
    std::vector<std::int64_t> start;
};

// The same for several scalars at once: every element table is read once,
// and each scalar's sums come out exactly as from its own call above (in
// the Galerkin form). In the bounded form of one operator (one H and one G
// for the batch), `exchanges`, when given, receives the exchanges taken.
void SCATTER_ELEMENT_PRODUCTS(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                              const IntArray2& ELEM_LIST_NODES, const std::vector<ScatterTerms>& scalars,
                              const RealArray4& R, const RealArray4& P, const RealArray4& Q,
                              ScatterForm form = ScatterForm::Galerkin, ScatterExchanges* exchanges = nullptr);

// The same with R, P and Q formed where they are read, one block of listed
// positions in one layer at a time: formRows(j, i0, nb, rows) writes, for
// the nb positions from list index i0 (0-based) in layer j, P(k, m) of block
// index b at rows[k - 1 + 3 (m - 1)][b], Q at rows[9 + ..] and R at
// rows[18 + ..] (entries of positions with fewer than j layers are read but
// count for nothing). The sums are those of the tables holding the same
// values, bit for bit.
using ScatterRows = std::function<void(std::int32_t j, std::int32_t i0, std::int32_t nb, double* const rows[27])>;
void SCATTER_ELEMENT_PRODUCTS(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                              const IntArray2& ELEM_LIST_NODES, const std::vector<ScatterTerms>& scalars,
                              const ScatterRows& formRows, ScatterForm form = ScatterForm::Galerkin,
                              ScatterExchanges* exchanges = nullptr);

// BUILD_LAYER_ELEMENT_MATRICES: per listed triangle with two or more layers
// (the first LAYER_NELEM(2)) and interface j, half the integral of a shape
// function times F and G (through ELEM_MASS3) is added to the nodes of
// layers j and j + 1. With transfer = true (BUILD_LAYER_ELEMENT_MATRICES_B)
// there is no factor 0.5 and the value moves from layer j to layer j + 1.
void BUILD_LAYER_ELEMENT_MATRICES(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                                  const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES, RealArray2& acc,
                                  const RealArray2& F, const RealArray2& G, const RealArray4& ELEM_MASS3,
                                  bool transfer = false);

// One scalar of a batch sharing ELEM_MASS3.
struct InterfaceTerms {
    RealArray2* acc;
    const RealArray2* F;
    const RealArray2* G;
};

// The same for several scalars at once, each with its own result as from
// its own call above.
void BUILD_LAYER_ELEMENT_MATRICES(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                                  const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES,
                                  const std::vector<InterfaceTerms>& scalars, const RealArray4& ELEM_MASS3,
                                  bool transfer = false);

// BUILD_LAYER_ELEMENT_MATRICES_B: the transfer form of the two above.
inline void BUILD_LAYER_ELEMENT_MATRICES_B(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                                           const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES,
                                           RealArray2& acc, const RealArray2& F, const RealArray2& G,
                                           const RealArray4& ELEM_MASS3)
{
    BUILD_LAYER_ELEMENT_MATRICES(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST, ELEM_LIST_NODES, acc, F, G, ELEM_MASS3,
                                 true);
}
inline void BUILD_LAYER_ELEMENT_MATRICES_B(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                                           const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES,
                                           const std::vector<InterfaceTerms>& scalars, const RealArray4& ELEM_MASS3)
{
    BUILD_LAYER_ELEMENT_MATRICES(LAYER_NELEM, ACTIVE_ELEM_NLAYER, ELEM_LIST, ELEM_LIST_NODES, scalars, ELEM_MASS3,
                                 true);
}

// SUM_LAYER_NODE_WEIGHTS: per listed triangle with two or more layers and
// interface j, the interface's matrix (the mean of D of layers j and j + 1)
// applied to U(:, j) weighted by KV(i, j) is added to layer j and
// subtracted from layer j + 1: what one layer gives the other takes.
void SUM_LAYER_NODE_WEIGHTS(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                            const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& U,
                            const RealArray2& KV, const RealArray4& D);

// One scalar of a batch sharing D.
struct ExchangeTerms {
    RealArray2* acc;
    const RealArray2* U;
    const RealArray2* KV;
};

// The same for several scalars at once, each with its own result as from
// its own call above.
void SUM_LAYER_NODE_WEIGHTS(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                            const IntArray2& ELEM_LIST_NODES, const std::vector<ExchangeTerms>& scalars,
                            const RealArray4& D);

// SCATTER_LUMPED_LAYERS: acc2(ak, j) += S2(i) E(i, k, j), then
// acc1(ak, j) += E(i, k, j) S1(i), over nact positions and their layers
// firstLayer.. (layerflow_zonewind: 2, its layer 1 takes the slope force
// elsewhere; positions with fewer layers add nothing). E is any table by
// position, corner and layer (a RealArray3, or PRESS_WEIGHT formed where
// read).
template <typename Table>
void SCATTER_LUMPED_LAYERS(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray2& ELEM_LIST_NODES,
                           RealArray2& acc1, RealArray2& acc2, const RealArray1& S1, const RealArray1& S2,
                           const Table& E, std::int32_t firstLayer = 1)
{
    for (std::int32_t i = 1; i <= nact; ++i)
        for (std::int32_t j = firstLayer; j <= ACTIVE_ELEM_NLAYER(i); ++j)
            for (int k = 1; k <= 3; ++k) {
                const std::int32_t a = ELEM_LIST_NODES(i, k);
                const double e = E(i, k, j);
                acc2(a, j) += S2(i) * e;
                acc1(a, j) += e * S1(i);
            }
}

// SCATTER_ELEMENT_PRODUCTS_B: where W(e, j) is not 0, X1 and X2 at the
// corners times S2(e) S1(e) W(e, j) go to acc1 and acc2; L1 and L2 keep the
// terms of the last layer (0 when that layer is switched off).
void SCATTER_ELEMENT_PRODUCTS_B(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray1& ELEM_LIST,
                                const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2,
                                const RealArray1& S1, const RealArray1& S2, const RealArray2& W, const RealArray2& X1,
                                const RealArray2& X2, RealArray2& L1, RealArray2& L2);

// SCATTER_ELEMENT_PRODUCTS_C: as B, with the terms M X1 S(e) and M X2 S(e).
void SCATTER_ELEMENT_PRODUCTS_C(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray1& ELEM_LIST,
                                const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2,
                                const RealArray2& X1, const RealArray2& X2, const RealArray1& S, const RealArray2& W,
                                const RealArray4& M, RealArray2& L1, RealArray2& L2);

} // namespace layerflow
