/*
 * Forms the coefficient tables of a layered triangle mesh: thicknesses, mass matrices, node
 * volumes, friction, pressure ratios and vegetated heights. INIT_STEP_COEFFICIENTS runs the
 * routines in order of dependence, since later ones read what earlier ones left in ModelArrays;
 * several also take a layer range k1..k2 and another thickness table, so that a part can be formed
 * again. Some tables are indexed by position in ELEM_LIST, others by element or node number, and
 * the loops convert between them. A position has layers 1 to ACTIVE_ELEM_NLAYER, and its entries
 * for deeper layers are left as they were.
 */
#include "layerflow/mixing/StepCoefficients.h"

#include "layerflow/core/Extents.h"
#include "layerflow/mesh/Threads.h"
#include "layerflow/mixing/HeatBudget.h"

#include <solver/Pages.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace layerflow {

namespace {

// Positions of a block in the sweeps that take every layer of a block in
// turn.
constexpr std::int32_t kPositionBlock = 512;

// The triangles of layer 1 are the whole active list, so this count bounds the loops over
// positions; it is 0 while LAYER_NELEM has no entry.
std::int32_t surfaceCount(const ModelArrays& m) { return m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0; }

// The listed surface triangles, checked against the tables every formula
// reads: node thicknesses, element numbers.
ListExtent checkedList(const ModelArrays& m)
{
    const std::int32_t nact = surfaceCount(m);
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.LAYER_THICK, "LAYER_THICK", x.maxNode, x.maxLayer);
    requireTable(m.ELEM_AREA, "ELEM_AREA", x.maxElem);
    return x;
}

// The node thickness table of a formula: LAYER_THICK, or the one handed
// in, checked like it.
const solver::FArray<double, 2>& thicknessTable(const ModelArrays& m, const solver::FArray<double, 2>* thick,
                                                const ListExtent& x)
{
    if (thick == nullptr) return m.LAYER_THICK;
    requireTable(*thick, "layer thickness", x.maxNode, x.maxLayer);
    return *thick;
}

// Layers k1..k2 of position i that the triangle has.
inline std::int32_t lastLayer(const ModelArrays& m, std::int32_t i, std::int32_t k2)
{
    return std::min(k2, m.ACTIVE_ELEM_NLAYER(i));
}

// Large pages for the runs of a table by list position and layer (layer
// last) that a sweep of layers 1..layers writes: at each layer k, the
// leading positions whose triangles reach layer k + below.
template <typename T, int R>
void preferLargeLayerPages(solver::FArray<T, R>& a, const ModelArrays& m, std::int32_t layers, std::int32_t below = 0)
{
    const std::int32_t nact = surfaceCount(m);
    if (!a.allocated() || a.size() == 0 || nact < 1) return;
    // Entries between the position and layer indices: 1 for a table (position, layer), 9 for one
    // (position, 3, 3, layer). The size test above keeps the divisor from being 0.
    const std::int64_t perLayer = a.size() / (a.extent(1) * a.extent(R));
    const std::int32_t* nl = m.ACTIVE_ELEM_NLAYER.data();
    // The lead can only shrink with depth, so each scan stays within the previous one. Layer
    // counts 3, 3, 2, 1 with below = 0 give leads of 4, 3 and 2 for layers 1 to 3.
    std::int32_t lead = nact;
    for (std::int32_t k = 1; k <= std::min<std::int64_t>(layers, a.extent(R)); ++k) {
        std::int32_t i = 0;
        while (i < lead && nl[i] >= k + below) ++i;
        lead = i;
        solver::preferLargePages(a, std::min<std::int64_t>(lead, a.extent(1)), (k - 1) * perLayer, perLayer);
    }
}

// Large pages for the tables by position and layer the start-up fills.
void preferLargeStartUpPages(ModelArrays& m, std::int32_t nlayer)
{
    preferLargeLayerPages(m.LAYER_ELEM_MASS, m, nlayer);
    preferLargeLayerPages(m.ELEM_MASS_INVH, m, nlayer);
    preferLargeLayerPages(m.ELEM_NODE_THICK, m, nlayer);
    for (auto* a : {&m.ELEM_LAYER_THICK, &m.ELEM_LAYER_THICK_SUM, &m.THICK_SLOPE_X, &m.THICK_SLOPE_Y})
        preferLargeLayerPages(*a, m, nlayer);
    // Interface k lies between layers k and k + 1, so only positions that reach layer k + 1 write
    // it; hence below = 1 and one layer fewer.
    for (auto* a : {&m.IFACE_FRICTION, &m.IFACE_FRICTION_BASE}) preferLargeLayerPages(*a, m, nlayer - 1, 1);
    for (auto* a : {&m.ELEM_GRADH_XX, &m.ELEM_GRADH_YY, &m.ELEM_GRADH_XY, &m.ELEM_DIFF_MAT_X, &m.ELEM_DIFF_MAT_Y,
                    &m.ELEM_DIFF_MAT_XY})
        preferLargeLayerPages(*a, m, nlayer);
    for (auto* a : {&m.NODE_VOLUME, &m.NODE_DT_VOLUME, &m.LUMPED_MASS, &m.LUMPED_AREA})
        solver::preferLargePages(*a, a->extent(1), 0, a->extent(2));
}

} // namespace

// Turns one uniform stress into forces by corner, stored by list position although the area is
// looked up by element number.
void spreadWindStress(ModelArrays& m, double stressX, double stressY)
{
    const std::int32_t nact = surfaceCount(m);
    const ListExtent x = listExtent(m, nact, false);
    requireTable(m.ELEM_AREA3, "ELEM_AREA3", x.maxElem);
    requireTable(m.WIND_FORCE_X, "WIND_FORCE_X", nact, 3);
    requireTable(m.WIND_FORCE_Y, "WIND_FORCE_Y", nact, 3);
    for (std::int32_t i = 1; i <= nact; ++i) {
        // All three corners get the same force: a stress of 0.1 on an ELEM_AREA3 of 20 gives 2.0
        // at each.
        const double a3 = m.ELEM_AREA3(m.ELEM_LIST(i));
        for (int r = 1; r <= 3; ++r) {
            m.WIND_FORCE_X(i, r) = stressX * a3;
            m.WIND_FORCE_Y(i, r) = stressY * a3;
        }
    }
}

// Takes the three corner thicknesses of each layer and keeps both their sum and their mean, as
// layerNodeWeights scales some matrices by one and some by the other. Corners of 1, 2 and 3 give a
// sum of 6 and a mean of 2.
void layerThickness(ModelArrays& m, const Constants& c, std::int32_t k1, std::int32_t k2,
                    const solver::FArray<double, 2>* thick)
{
    const ListExtent x = checkedList(m);
    const solver::FArray<double, 2>& H = thicknessTable(m, thick, x);
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.ELEM_LAYER_THICK_SUM, "ELEM_LAYER_THICK_SUM", nact, std::min(k2, x.maxLayer));
    requireTable(m.ELEM_LAYER_THICK, "ELEM_LAYER_THICK", nact, std::min(k2, x.maxLayer));
    parallelFor(1, nact + 1, [&](std::int32_t i) {
        const std::int32_t n1 = m.ELEM_LIST_NODES(i, 1), n2 = m.ELEM_LIST_NODES(i, 2), n3 = m.ELEM_LIST_NODES(i, 3);
        // k1 is used as given, so it must be at least 1; the upper end stops at the triangle's own
        // last layer.
        for (std::int32_t k = k1; k <= lastLayer(m, i, k2); ++k) {
            const double s = H(n1, k) + H(n2, k) + H(n3, k);
            m.ELEM_LAYER_THICK_SUM(i, k) = s;
            m.ELEM_LAYER_THICK(i, k) = s * c.ONE_THIRD;
        }
    });
}

// Reads ELEM_LAYER_THICK, so layerThickness must have covered the deepest layers first. The result
// is stored by element number, not by list position.
void bottomVolumes(ModelArrays& m)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.ELEM_LAYER_THICK, "ELEM_LAYER_THICK", nact, x.maxLayer);
    requireTable(m.BOTTOM_VOLUME, "BOTTOM_VOLUME", x.maxElem);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t b = m.ACTIVE_ELEM_NLAYER(i);
        // A position without layers has no bottom layer, and index 0 would lie outside the 1-based
        // table; its BOTTOM_VOLUME keeps the earlier value.
        if (b < 1) continue;
        const std::int32_t e = m.ELEM_LIST(i);
        m.BOTTOM_VOLUME(e) = m.ELEM_LAYER_THICK(i, b) * m.ELEM_AREA(e);
    }
}

// Fills BED_FRICTION by list position. With Manning roughness it depends on the water depth and is
// formed again in either form; in the other modes the Step form refreshes the depth alone and
// leaves the friction as it is.
void bedFriction(ModelArrays& m, const GlobalConditions& gc, const Constants& c, BedFrictionForm form)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.BED_FRICTION, "BED_FRICTION", nact);
    requireTable(m.ELEM_DEPTH, "ELEM_DEPTH", nact);
    requireTable(m.COLUMN_HEIGHT, "COLUMN_HEIGHT", x.maxNode, 1);
    requireTable(m.ELEM_GN2, "ELEM_GN2", x.maxElem);
    requireTable(m.ELEM_MANNING, "ELEM_MANNING", x.maxElem);
    const bool manning = gc.manningRoughness(), coefficient = gc.coefficientRoughness();
    parallelFor(1, nact + 1, [&](std::int32_t i) {
        const std::int32_t e = m.ELEM_LIST(i);
        // The Step form fills the depth in every roughness mode, because vegetatedHeights reads
        // ELEM_DEPTH in its Surface case.
        if (manning || form == BedFrictionForm::Step) {
            m.ELEM_DEPTH(i) =
                (m.COLUMN_HEIGHT(m.ELEM_LIST_NODES(i, 1), 1) + m.COLUMN_HEIGHT(m.ELEM_LIST_NODES(i, 2), 1) +
                 m.COLUMN_HEIGHT(m.ELEM_LIST_NODES(i, 3), 1)) *
                c.ONE_THIRD;
        }
        // Manning friction is ELEM_GN2 over the cube root of the depth: a depth of 8 gives a power
        // of 0.5, so 0.04 becomes 0.02. The floor HMIN keeps the power finite when a triangle runs
        // dry.
        if (manning) {
            m.BED_FRICTION(i) = std::pow(std::max(m.ELEM_DEPTH(i), c.HMIN), -c.ONE_THIRD) * m.ELEM_GN2(e);
        } else if (form == BedFrictionForm::Step) {
            // the driver keeps the roughness of modes 3 and 4 in BED_FRICTION
        } else if (coefficient) {
            // The coefficient holds no depth, so a step has nothing to recompute for it.
            m.BED_FRICTION(i) = m.ELEM_MANNING(e);
        } else {
            m.BED_FRICTION(i) = 0.0;
        }
    });
}

// Forms each layer's mass matrix by weighting the element integrals with the thickness at the
// three corners, so that the thickness varies linearly over the triangle. Where ELEM_MASS_INVH is
// held in full, the same integrals are also weighted with the inverse thicknesses. lumpNodeVolumes
// adds up these matrices, so it has to follow any change made here.
void layerMassMatrices(ModelArrays& m, std::int32_t k1, std::int32_t k2, const solver::FArray<double, 2>* thick)
{
    const ListExtent x = checkedList(m);
    const solver::FArray<double, 2>& H = thicknessTable(m, thick, x);
    const std::int32_t nact = surfaceCount(m);
    const std::int32_t kmax = std::min(k2, x.maxLayer);
    requireTable(m.ELEM_MASS3, "ELEM_MASS3", x.maxElem, 3);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, kmax);
    // The inverse form only where the scalar transport reads it.
    const bool inverse = holdsTable(m.ELEM_MASS_INVH, nact, kmax);
    const std::int32_t kfirst = std::max(k1, 1);
    // Returns before the pointers below are formed, since an empty list has no entry (1, 1) to
    // point at.
    if (nact < 1 || kfirst > kmax) return;
    // Block by block of positions, every layer of a block before the next:
    // the block's mass entries and corner thicknesses stay in cache while
    // its layers are written.
    const std::int32_t* list = m.ELEM_LIST.data();
    // From here positions count from 0, so layers[i] and corner[q][i] belong to position i + 1,
    // while the values in list and corner stay 1-based numbers.
    const std::int32_t* layers = m.ACTIVE_ELEM_NLAYER.data();
    const std::int32_t* corner[3] = {&m.ELEM_LIST_NODES(1, 1), &m.ELEM_LIST_NODES(1, 2), &m.ELEM_LIST_NODES(1, 3)};
    // ELEM_MASS3(e, r, cc, q) = area(e) * t[(cc - 1) * 3 + r - 1][q - 1].
    const double* area = m.ELEM_MASS3.measure() - 1; // by element number
    // The 27 constants are the same for every element, so they are copied out once and only the
    // area is looked up per triangle.
    double t[9][3];
    for (int cc = 1; cc <= 3; ++cc)
        for (int r = 1; r <= 3; ++r)
            for (int q = 1; q <= 3; ++q)
                t[(cc - 1) * 3 + r - 1][q - 1] = m.ELEM_MASS3.constant(ScaledTable<4>::flat(r, cc, q));
    parallelBlocks(nact, kPositionBlock, [&](std::int32_t b) {
        // With nact = 1000, block 0 takes positions 0 to 511 and block 1 takes 512 to 999. Blocks
        // write separate positions, so threads never share an entry.
        const std::int32_t i0 = b * kPositionBlock, i1 = std::min(nact, i0 + kPositionBlock);
        double h[3][kPositionBlock];
        for (std::int32_t k = kfirst; k <= kmax; ++k) {
            // Shifted by one so that a 1-based node number indexes the column directly.
            const double* Hk = &H(1, k) - 1;
            // Gathered once per layer, because all six matrix entries read them. A position
            // without layer k keeps the values of an earlier layer here, so each loop below must
            // repeat the layer test.
            for (std::int32_t i = i0; i < i1; ++i)
                if (layers[i] >= k)
                    for (int q = 0; q < 3; ++q) h[q][i - i0] = Hk[corner[q][i]];
            for (int cc = 1; cc <= 3; ++cc) {
                for (int r = 1; r <= 3; ++r) {
                    // Both tables by their six symmetric entries: the
                    // entries (r, cc) and (cc, r) are the same bit for bit.
                    if (r > cc) continue;
                    const double* tq = t[(cc - 1) * 3 + r - 1];
                    double* mass = &m.LAYER_ELEM_MASS(1, symmetricSlot(r, cc), k);
                    // Tested outside the position loops, so that a run without the inverse form
                    // does none of its divisions.
                    if (!inverse) {
                        for (std::int32_t i = i0; i < i1; ++i) {
                            if (layers[i] < k) continue;
                            const std::int32_t e = list[i], j = i - i0;
                            const double a = area[e];
                            double s = 0.0;
                            s += (a * tq[0]) * h[0][j];
                            s += (a * tq[1]) * h[1][j];
                            s += (a * tq[2]) * h[2][j];
                            mass[i] = s;
                        }
                        continue;
                    }
                    double* invh = &m.ELEM_MASS_INVH(1, symmetricSlot(r, cc), k);
                    for (std::int32_t i = i0; i < i1; ++i) {
                        if (layers[i] < k) continue;
                        const std::int32_t e = list[i], j = i - i0;
                        const double a = area[e];
                        double s = 0.0, inv = 0.0;
                        // The mass terms are added in the same order as in the branch above, so
                        // the mass matrix does not depend on whether the inverse form is held.
                        for (int q = 0; q < 3; ++q) {
                            s += (a * tq[q]) * h[q][j];
                            // A corner of zero thickness is left out of the inverse sum instead of
                            // being divided by. Weights of 1 with thicknesses 2, 0 and 4 give 0.5
                            // + 0.25 = 0.75.
                            if (h[q][j] != 0.0) inv += (a * tq[q]) / h[q][j];
                        }
                        mass[i] = s;
                        invh[i] = inv;
                    }
                }
            }
        }
    });
}

// Adds each row of the element matrix into one lumped value per corner. It has no layer in it and
// covers all elements, not just the listed ones; lumpNodeVolumes needs it done beforehand.
void matrixRowSums(ModelArrays& m)
{
    const std::int64_t nelem = m.ELEM_MATRIX.extent(1);
    requireTable(m.ELEM_MATRIX_ROWSUM, "ELEM_MATRIX_ROWSUM", nelem, 3);
    for (std::int64_t e = 1; e <= nelem; ++e)
        for (int r = 1; r <= 3; ++r)
            m.ELEM_MATRIX_ROWSUM(e, r) = m.ELEM_MATRIX(e, r, 1) + m.ELEM_MATRIX(e, r, 2) + m.ELEM_MATRIX(e, r, 3);
}

// Assembles lumped mass and volume per node in three passes: clear the layers from k1 down, add
// the triangles' shares, then divide DT by the finished volumes. It relies on matrixRowSums and on
// layer mass matrices that match the current thicknesses. With areas false, LUMPED_AREA keeps its
// earlier values.
void lumpNodeVolumes(ModelArrays& m, const GlobalConditions& gc, std::int32_t k1, bool areas)
{
    const ListExtent x = checkedList(m);
    const std::int64_t nnode = m.NODE_VOLUME.extent(1);
    const std::int64_t nlayer = m.LAYER_NELEM.extent(1);
    requireTable(m.NODE_VOLUME, "NODE_VOLUME", x.maxNode, nlayer);
    requireTable(m.NODE_DT_VOLUME, "NODE_DT_VOLUME", nnode, nlayer);
    requireTable(m.LUMPED_MASS, "LUMPED_MASS", nnode, nlayer);
    requireTable(m.LUMPED_AREA, "LUMPED_AREA", nnode, nlayer);
    requireTable(m.ELEM_AREA3, "ELEM_AREA3", x.maxElem);
    requireTable(m.ELEM_MATRIX_ROWSUM, "ELEM_MATRIX_ROWSUM", x.maxElem, 3);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", surfaceCount(m), x.maxLayer);
    const std::int32_t first = std::max<std::int32_t>(k1, 1);
    // Clears every node, listed or not, so a node without a triangle in a layer ends with volume 0
    // instead of an older one.
    for (std::int64_t l = first; l <= nlayer; ++l) {
        parallelFor(std::int64_t{1}, nnode + 1, [&](std::int64_t n) {
            if (areas) m.LUMPED_AREA(n, l) = 0.0;
            m.LUMPED_MASS(n, l) = 0.0;
            m.NODE_VOLUME(n, l) = 0.0;
        });
    }
    // Each node takes its triangles' terms in list order (mesh/Threads.h):
    // every thread adds, layer by layer, the positions with a corner at one
    // of its nodes into those nodes only.
    const CornerOwners& own = cornerOwners(m);
    eachOwner(own, [&](int t) {
        for (std::int32_t l = first; l <= nlayer; ++l) {
            // LAYER_NELEM(l) counts the leading positions that have layer l; capping it at the
            // list length keeps the lookups below inside the list.
            const std::int32_t count = std::min(m.LAYER_NELEM(l), surfaceCount(m));
            for (const std::int32_t *p = own.begin(t), *last = own.end(t, count); p < last; ++p) {
                // The owner lists hold positions from 0, the tables count from 1.
                const std::int32_t i = *p + 1;
                if (m.ACTIVE_ELEM_NLAYER(i) < l) continue; // a list out of order adds no absent layer
                const std::int32_t e = m.ELEM_LIST(i);
                for (int r = 1; r <= 3; ++r) {
                    const std::int32_t n = m.ELEM_LIST_NODES(i, r);
                    // A triangle whose corners belong to different threads is visited by each of
                    // those threads. This test lets each corner be added once, by its owner, so no
                    // two threads write the same node.
                    if (!own.owns(t, n - 1)) continue;
                    if (areas) m.LUMPED_AREA(n, l) += m.ELEM_AREA3(e);
                    m.LUMPED_MASS(n, l) += m.ELEM_MATRIX_ROWSUM(e, r);
                    // Adds the full row r from the six stored entries; for r = 2 the entry (2, 1)
                    // is read from the slot written as (1, 2).
                    m.NODE_VOLUME(n, l) += m.LAYER_ELEM_MASS(i, symmetricSlot(r, 1), l) +
                                           m.LAYER_ELEM_MASS(i, symmetricSlot(r, 2), l) +
                                           m.LAYER_ELEM_MASS(i, symmetricSlot(r, 3), l);
                }
            }
        }
    });
    // A pass of its own, because a volume is complete only once all its triangles are added.
    for (std::int64_t l = first; l <= nlayer; ++l) {
        parallelFor(std::int64_t{1}, nnode + 1, [&](std::int64_t n) {
            const double v = m.NODE_VOLUME(n, l);
            // A DT of 2 and a volume of 50 give 0.04; a node without volume gets 0 instead of an
            // infinite rate. As DT is part of the value, a new step length needs this table formed
            // again.
            m.NODE_DT_VOLUME(n, l) = v == 0.0 ? 0.0 : gc.DT / v;
        });
    }
}

// Forms what depends on both shape and thickness in each layer: the element matrix times the
// corner thicknesses, the thickness slopes, and up to six gradient matrices scaled by thickness.
// ELEM_LAYER_THICK and its sum are read, not formed, so layerThickness must have run for the same
// layers and the same thickness table.
void layerNodeWeights(ModelArrays& m, std::int32_t k1, std::int32_t k2, const solver::FArray<double, 2>* thick)
{
    const ListExtent x = checkedList(m);
    const solver::FArray<double, 2>& H = thicknessTable(m, thick, x);
    const std::int32_t nact = surfaceCount(m);
    const std::int32_t kmax = std::min(k2, x.maxLayer);
    requireTable(m.ELEM_MATRIX, "ELEM_MATRIX", x.maxElem, 3);
    requireTable(m.ELEM_KXX, "ELEM_KXX", x.maxElem, 3);
    requireTable(m.ELEM_KYY, "ELEM_KYY", x.maxElem, 3);
    requireTable(m.ELEM_KXY, "ELEM_KXY", x.maxElem, 3);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);
    requireTable(m.ELEM_LAYER_THICK, "ELEM_LAYER_THICK", nact, kmax);
    requireTable(m.ELEM_LAYER_THICK_SUM, "ELEM_LAYER_THICK_SUM", nact, kmax);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, kmax);
    requireTable(m.THICK_SLOPE_X, "THICK_SLOPE_X", nact, kmax);
    requireTable(m.THICK_SLOPE_Y, "THICK_SLOPE_Y", nact, kmax);
    const std::int32_t kfirst = std::max(k1, 1);
    if (nact < 1 || kfirst > kmax) return;
    const std::int32_t* list = m.ELEM_LIST.data();
    const std::int32_t* layers = m.ACTIVE_ELEM_NLAYER.data();
    // The six weighted matrices, each over its nine entries. Those that no
    // routine of the run reads are filled only where a table holds every
    // position (the run keeps one entry; the diffusion matrices are full
    // with a scalar transported).
    struct Weighted {
        const GradientTable* k;
        solver::FArray<double, 4>* out;
        const solver::FArray<double, 2>* h;
    };
    // The GRADH matrices are weighted by the mean thickness and the DIFF_MAT ones by the sum of
    // the three corners, so the latter come out three times as large for the same gradient table.
    const Weighted all[6] = {{&m.ELEM_KXX, &m.ELEM_GRADH_XX, &m.ELEM_LAYER_THICK},
                             {&m.ELEM_KYY, &m.ELEM_GRADH_YY, &m.ELEM_LAYER_THICK},
                             {&m.ELEM_KXY, &m.ELEM_GRADH_XY, &m.ELEM_LAYER_THICK},
                             {&m.ELEM_KXX, &m.ELEM_DIFF_MAT_X, &m.ELEM_LAYER_THICK_SUM},
                             {&m.ELEM_KYY, &m.ELEM_DIFF_MAT_Y, &m.ELEM_LAYER_THICK_SUM},
                             {&m.ELEM_KXY, &m.ELEM_DIFF_MAT_XY, &m.ELEM_LAYER_THICK_SUM}};
    // Holds pointers into the array above, chosen once so that the block loops skip tables that
    // are not kept in full.
    std::vector<const Weighted*> held;
    for (const Weighted& t : all)
        if (holdsTable(*t.out, nact, kmax)) held.push_back(&t);
    // Block by block of positions, every layer of a block before the next:
    // the block's element matrices stay in cache while its layers are
    // written.
    parallelBlocks(nact, kPositionBlock, [&](std::int32_t b) {
        const std::int32_t i0 = b * kPositionBlock, i1 = std::min(nact, i0 + kPositionBlock);
        for (std::int32_t k = kfirst; k <= kmax; ++k) {
            for (std::int32_t i = i0; i < i1; ++i) {
                if (layers[i] < k) continue;
                const std::int32_t e = list[i];
                const std::int32_t n[3] = {m.ELEM_LIST_NODES(i + 1, 1), m.ELEM_LIST_NODES(i + 1, 2),
                                           m.ELEM_LIST_NODES(i + 1, 3)};
                const double h[3] = {H(n[0], k), H(n[1], k), H(n[2], k)};
                double sx = 0.0, sy = 0.0;
                for (int r = 1; r <= 3; ++r) {
                    m.ELEM_NODE_THICK(i + 1, r, k) =
                        m.ELEM_MATRIX(e, r, 1) * h[0] + m.ELEM_MATRIX(e, r, 2) * h[1] + m.ELEM_MATRIX(e, r, 3) * h[2];
                    // The slope is constant over the triangle: derivatives of -0.1, 0.1 and 0 with
                    // thicknesses 2, 3 and 2 give -0.2 + 0.3 = 0.1.
                    sx += m.ELEM_DNDX(e, r) * h[r - 1];
                    sy += m.ELEM_DNDY(e, r) * h[r - 1];
                }
                m.THICK_SLOPE_X(i + 1, k) = sx;
                m.THICK_SLOPE_Y(i + 1, k) = sy;
            }
            for (const Weighted* t : held) {
                // This column is indexed by position, like the output, while the gradient table is
                // looked up by element number through the list.
                const double* h = &(*t->h)(1, k);
                for (int cc = 1; cc <= 3; ++cc)
                    for (int r = 1; r <= 3; ++r) {
                        const GradientTable& kk = *t->k;
                        double* out = &(*t->out)(1, r, cc, k);
                        for (std::int32_t i = i0; i < i1; ++i)
                            if (layers[i] >= k) out[i] = kk(list[i], r, cc) * h[i];
                    }
            }
        }
    });
}

// Stores the velocity of each layer minus that of the layer below it, under the index of the upper
// one: 0.5 over 0.3 gives 0.2. Without tables handed in, it reads U_VEL and V_VEL.
void interfaceDifferences(ModelArrays& m, const solver::FArray<double, 2>* Uin, const solver::FArray<double, 2>* Vin)
{
    const solver::FArray<double, 2>& U = Uin ? *Uin : m.U_VEL;
    const solver::FArray<double, 2>& V = Vin ? *Vin : m.V_VEL;
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    std::int32_t top = 0;
    for (std::int64_t n = 1; n <= nnode; ++n) top = std::max(top, m.NODE_NLAYER(n));
    requireTable(U, "U_VEL", nnode, top);
    requireTable(V, "V_VEL", nnode, top);
    requireTable(m.DU_IFACE, "DU_IFACE", nnode, top);
    requireTable(m.DV_IFACE, "DV_IFACE", nnode, top);
    parallelLayers(std::int64_t{1}, nnode + 1, top - 1, [&](std::int64_t n, std::int32_t k) {
        // A node with 3 layers has interfaces 1 and 2 only. Deeper entries keep their old values,
        // so readers must apply the same limit.
        if (k > m.NODE_NLAYER(n) - 1) return;
        m.DU_IFACE(n, k) = U(n, k) - U(n, k + 1);
        m.DV_IFACE(n, k) = V(n, k) - V(n, k + 1);
    });
}

// Forms the friction between layers k and k + 1 per list position. With Manning interfaces the
// stress coefficient goes into a base that is kept, and the thickness power is applied on top, so
// a change in thickness alone needs no new base.
void interfaceFriction(ModelArrays& m, const GlobalConditions& gc, const Constants& c, std::int32_t k1, std::int32_t k2,
                       InterfaceBase base)
{
    const ListExtent x = checkedList(m);
    // An interface needs two layers, so only the leading positions counted for layer 2 are
    // visited.
    const std::int32_t n2 = m.LAYER_NELEM.extent(1) >= 2 ? std::min(m.LAYER_NELEM(2), surfaceCount(m)) : 0;
    const std::int32_t kmax = std::min(k2, x.maxLayer - 1);
    requireTable(m.INTER_STRESS_COEF, "INTER_STRESS_COEF", x.maxElem, kmax);
    requireTable(m.ELEM_LAYER_THICK, "ELEM_LAYER_THICK", n2, kmax);
    requireTable(m.IFACE_FRICTION, "IFACE_FRICTION", n2, kmax);
    requireTable(m.IFACE_FRICTION_BASE, "IFACE_FRICTION_BASE", n2, kmax);
    parallelFor(1, n2 + 1, [&](std::int32_t i) {
        const std::int32_t e = m.ELEM_LIST(i);
        for (std::int32_t k = k1; k <= std::min(k2, m.ACTIVE_ELEM_NLAYER(i) - 1); ++k) {
            const double r = m.INTER_STRESS_COEF(e, k);
            if (gc.manningInterfaces()) {
                // For another value of base, IFACE_FRICTION_BASE must already hold its values. A
                // GRAVITY of 9.8 and r = 0.02 give 0.00392.
                if (base == InterfaceBase::FromStress) m.IFACE_FRICTION_BASE(i, k) = gc.GRAVITY * (r * r);
                // The thickness is that of the upper layer k, floored at HMIN to keep the power
                // finite. A thickness of 8 halves the base.
                m.IFACE_FRICTION(i, k) =
                    m.IFACE_FRICTION_BASE(i, k) * std::pow(std::max(m.ELEM_LAYER_THICK(i, k), c.HMIN), -c.ONE_THIRD);
            } else {
                // Here the coefficient is the friction itself, with no thickness in it.
                m.IFACE_FRICTION(i, k) = r;
            }
        }
    });
}

// Contracts the four-corner element integrals with the corner thicknesses for nb positions from
// i0, which counts from 0. The result goes to out as ten runs, one per corner triple, ld entries
// apart, so ld must be at least nb. No position is tested for having layer k; the caller has to
// leave out those that do not.
void tensor4Block(const ModelArrays& m, const solver::FArray<double, 2>& H, std::int32_t k, std::int32_t i0,
                  std::int32_t nb, Tensor4Index index, double* out, std::size_t ld)
{
    if (nb < 1) return;
    // The buffers below have a fixed size, so a larger block would write past them.
    if (nb > kTensor4Block) throw std::invalid_argument("tensor4Block: more positions than a block holds");
    // ELEM_MASS4 is the area times the element integral; every table is
    // read as contiguous runs of the block's positions.
    double ar[kTensor4Block], h1[kTensor4Block], h2[kTensor4Block], h3[kTensor4Block];
    const double* area = m.ELEM_MASS4.measure();
    const std::int32_t* list = m.ELEM_LIST.data() + i0;
    const std::int64_t ldn = m.ELEM_LIST_NODES.extent(1);
    const std::int32_t* nodes = m.ELEM_LIST_NODES.data() + i0;
    const double* hk = &H(1, k) - 1; // 1-based node rows
    // Gathers area and corner thicknesses into contiguous runs. The columns of ELEM_LIST_NODES lie
    // ldn apart, so corners 2 and 3 are read at p + ldn and p + 2 * ldn.
    for (std::int32_t p = 0; p < nb; ++p) {
        ar[p] = area[list[p] - 1];
        h1[p] = hk[nodes[p]];
        h2[p] = hk[nodes[p + ldn]];
        h3[p] = hk[nodes[p + 2 * ldn]];
    }
    const bool second = index == Tensor4Index::Second;
    auto integral = [&](int a, int b, int c, int d) { return m.ELEM_MASS4.constant(ScaledTable<5>::flat(a, b, c, d)); };
    // One slot per corner triple a <= b <= cc (the entry of every order of
    // the three corners is the same, bit for bit).
    for (int a = 1; a <= 3; ++a)
        for (int b = a; b <= 3; ++b)
            for (int cc = b; cc <= 3; ++cc) {
                // The index argument selects which place of the integral is summed against the
                // thickness: the second or the last.
                const double t1 = second ? integral(a, 1, b, cc) : integral(a, b, cc, 1);
                const double t2 = second ? integral(a, 2, b, cc) : integral(a, b, cc, 2);
                const double t3 = second ? integral(a, 3, b, cc) : integral(a, b, cc, 3);
                // The slots count from 1, the runs in out from 0.
                double* o = out + static_cast<std::size_t>(tensor4Slot(a, b, cc) - 1) * ld;
                for (std::int32_t p = 0; p < nb; ++p)
                    o[p] = (ar[p] * t1) * h1[p] + (ar[p] * t2) * h2[p] + (ar[p] * t3) * h3[p];
            }
}

// Fills ELEM_TENSOR4_H through tensor4Block and a buffer kept per thread, and does nothing where
// the table is not held for all positions and layers.
void layerTensor4(ModelArrays& m, std::int32_t k1, std::int32_t k2, Tensor4Index index,
                  const solver::FArray<double, 2>* thick)
{
    const ListExtent x = checkedList(m);
    const solver::FArray<double, 2>& H = thicknessTable(m, thick, x);
    const std::int32_t nact = surfaceCount(m);
    const std::int32_t kmax = std::min(k2, x.maxLayer);
    requireTable(m.ELEM_MASS4, "ELEM_MASS4", x.maxElem, 3);
    if (nact < 1 || !holdsTable(m.ELEM_TENSOR4_H, nact, kmax)) return;
    // Layer by layer, block by block, as the density terms form them.
    static thread_local std::vector<double> tbuf;
    tbuf.resize(10 * static_cast<std::size_t>(kTensor4Block));
    const std::int32_t* nl = m.ACTIVE_ELEM_NLAYER.data();
    const std::int64_t ld = m.ELEM_TENSOR4_H.extent(1);
    for (std::int32_t k = std::max(k1, 1); k <= kmax; ++k)
        for (std::int32_t i0 = 0; i0 < nact; i0 += kTensor4Block) {
            // The last block is shorter when nact is not a multiple of the block size.
            const std::int32_t nb = std::min(kTensor4Block, nact - i0);
            tensor4Block(m, H, k, i0, nb, index, tbuf.data(), kTensor4Block);
            double* out = &m.ELEM_TENSOR4_H(1, 1, k) + i0;
            // The buffer also holds values for triangles without layer k, so only positions that
            // reach it are copied. Its runs lie kTensor4Block apart, those of the table ld apart.
            for (int s = 0; s < 10; ++s)
                for (std::int32_t p = 0; p < nb; ++p)
                    if (nl[i0 + p] >= k) out[s * ld + p] = tbuf[static_cast<std::size_t>(s * kTensor4Block + p)];
        }
}

// Refreshes the ratio of gravity times the first layer's reference density to each layer's own.
// Densities of 1000 and 1025 with a GRAVITY of 9.8 give 9.8 in layer 1 and about 9.56 in layer 2.
// PressLayers::Lower sets layer 1 to 0, and with refreshRatios false the stored ratios stay.
void pressWeights(ModelArrays& m, const GlobalConditions& gc, std::int32_t k1, std::int32_t k2, bool refreshRatios,
                  PressLayers layers)
{
    const bool lower = layers == PressLayers::Lower;
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m);
    const std::int64_t nlayer = m.LAYER_GRAV_RATIO.extent(1);
    const std::int32_t kmax = std::min(k2, x.maxLayer);
    requireTable(m.DEN_INT, "DEN_INT", nlayer);
    requireTable(m.LAYER_GRAV_RATIO, "LAYER_GRAV_RATIO", kmax);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, kmax);
    for (std::int64_t k = 1; refreshRatios && k <= nlayer; ++k) {
        // A layer without a reference density has no pressure weight (no division by 0).
        m.LAYER_GRAV_RATIO(k) =
            m.DEN_INT(k) == 0.0 || (lower && k == 1) ? 0.0 : gc.GRAVITY * m.DEN_INT(1) / m.DEN_INT(k);
    }
    // The weights ELEM_NODE_THICK * LAYER_GRAV_RATIO themselves are formed
    // where they are read.
}

// Finds how much of each layer is filled with vegetation that stands on the bed up to VEG_TOP. The
// Surface case works from the total depth and sets layer 1 alone; the others walk up from the
// bottom layer. ELEM_LAYER_THICK must be current, and so must ELEM_DEPTH in the Surface case.
void vegetatedHeights(ModelArrays& m, VegetationLayers layers)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.VEG_TOP, "VEG_TOP", x.maxElem);
    requireTable(m.VEG_HEIGHT, "VEG_HEIGHT", x.maxElem, x.maxLayer);
    requireTable(m.ELEM_LAYER_THICK, "ELEM_LAYER_THICK", nact, x.maxLayer);
    if (layers == VegetationLayers::Surface) {
        requireTable(m.ELEM_DEPTH, "ELEM_DEPTH", nact);
        for (std::int32_t i = 1; i <= nact; ++i) {
            const std::int32_t e = m.ELEM_LIST(i);
            // With a depth of 3 and a surface layer of 1, a top at 2.5 leaves 1 - 0.5 = 0.5
            // vegetated, and a top at 1.5 leaves 0.
            const double h = m.ELEM_LAYER_THICK(i, 1), depth = m.ELEM_DEPTH(i), v = m.VEG_TOP(e);
            // A vegetation top below the surface layer leaves it unvegetated (not a negative height).
            m.VEG_HEIGHT(e, 1) = depth < v ? h : std::max(0.0, h - (depth - v));
        }
        return;
    }
    const std::int32_t count =
        layers == VegetationLayers::Lower ? std::min(m.LAYER_NELEM.extent(1) >= 2 ? m.LAYER_NELEM(2) : 0, nact) : nact;
    // The Lower case ends its walk at layer 2 and skips triangles with a single layer.
    const std::int32_t top = layers == VegetationLayers::Lower ? 2 : 1;
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        const std::int32_t nl = m.ACTIVE_ELEM_NLAYER(i);
        if (nl < top) continue;
        // Clears the whole column first, because the walk stops at the vegetation top and would
        // leave old heights above it. In the Lower case this also sets layer 1 to 0.
        for (std::int32_t k = 1; k <= nl; ++k) m.VEG_HEIGHT(e, k) = 0.0;
        const double v = m.VEG_TOP(e);
        if (v == 0.0) continue;
        double below = 0.0;
        // Three layers of 1 with a top at 1.5 give 1 in layer 3, 0.5 in layer 2 and 0 in layer 1.
        // With a top at 4 each layer is filled, and the height never exceeds the layer.
        for (std::int32_t k = nl; k >= top; --k) {
            const double h = m.ELEM_LAYER_THICK(i, k);
            if (k == 1 || v < below + h) {
                // The top of the vegetation lies in this layer, or above the surface.
                m.VEG_HEIGHT(e, k) = v >= below + h ? h : v - below;
                break;
            }
            // Fully covered, so the walk goes on with the bed distance raised by this layer.
            m.VEG_HEIGHT(e, k) = h;
            below += h;
        }
    }
}

namespace {

// Each triangle's bed rates times its ELEM_AREA3.
void areaWeightedRates(ModelArrays& m, std::initializer_list<solver::FArray<double, 1>*> rates)
{
    // The rates are scaled in place, so a second call on the same values would apply the area
    // twice.
    for (solver::FArray<double, 1>* r : rates) {
        const std::int64_t nelem = std::min(r->extent(1), m.ELEM_AREA3.extent(1));
        for (std::int64_t e = 1; e <= nelem; ++e) (*r)(e) *= m.ELEM_AREA3(e);
    }
}

} // namespace

// Prepares the bed exchange of the chosen water quality model. The Single and Simple cases
// overwrite their rates with area-weighted ones and must run once per set of rates; the Detailed
// case writes a table of its own and can be repeated.
void waterQualityWeights(const Grid& grid, ModelArrays& m, const GlobalConditions& gc)
{
    switch (gc.qualityModel()) {
    case WaterQualityModel::None: break;
    case WaterQualityModel::Single: areaWeightedRates(m, {&m.BRG_COD}); break;
    case WaterQualityModel::Simple: areaWeightedRates(m, {&m.BRG_COD, &m.BRG_RIN6, &m.BRG_TNT6, &m.CNB_DO6}); break;
    case WaterQualityModel::Detailed: {
        const std::int32_t nelem = grid.nelem();
        requireTable(m.WQ10_BED_WEIGHT, "WQ10_BED_WEIGHT", nelem, 3);
        requireTable(m.ELEM_MATRIX, "ELEM_MATRIX", nelem, 3);
        requireTable(grid.ELEM_N2, "ELEM_N2", nelem);
        requireTable(grid.ELEM_N3, "ELEM_N3", nelem);
        for (std::int32_t e = 1; e <= nelem; ++e) {
            const std::int32_t n[3] = {grid.ELEM_N1(e), grid.ELEM_N2(e), grid.ELEM_N3(e)};
            // The node numbers come from the grid, so each is checked against the table before it
            // is used as an index.
            for (int q = 0; q < 3; ++q) requireTable(m.BED_DO_NODE, "BED_DO_NODE", n[q]);
            for (int r = 1; r <= 3; ++r) {
                // Row r of the element matrix times the corner values spreads the nodal bed values
                // over the triangle's corners.
                m.WQ10_BED_WEIGHT(e, r) = m.ELEM_MATRIX(e, r, 1) * m.BED_DO_NODE(n[0]) +
                                          m.ELEM_MATRIX(e, r, 2) * m.BED_DO_NODE(n[1]) +
                                          m.ELEM_MATRIX(e, r, 3) * m.BED_DO_NODE(n[2]);
            }
        }
        break;
    }
    }
}

// Fills all tables once for the first step, from the thicknesses, velocities and conditions
// already held in m and gc.
void INIT_STEP_COEFFICIENTS(const Grid& grid, ModelArrays& m, GlobalConditions& gc, const Constants& c)
{
    const std::int32_t nlayer = static_cast<std::int32_t>(m.LAYER_NELEM.extent(1));
    // Comes ahead of the routines that fill these tables, as memory pages are usually assigned at
    // the first write.
    preferLargeStartUpPages(m, nlayer);
    if (gc.windOn()) spreadWindStress(m, gc.WIND_STRESS_X, gc.WIND_STRESS_Y);
    // Precedes the bottom volumes, node weights, interface friction and vegetated heights, which
    // all read its result.
    layerThickness(m, c, 1, nlayer);
    bottomVolumes(m);
    bedFriction(m, gc, c);
    // This and the row sums both feed lumpNodeVolumes, so neither may move below it.
    layerMassMatrices(m, 1, nlayer);
    matrixRowSums(m);
    lumpNodeVolumes(m, gc);
    layerNodeWeights(m, 1, nlayer);
    if (gc.densityModel()) startupHeatBudget(m, gc, c);
    // A single layer has no interface, and nlayer - 1 would be 0.
    if (nlayer >= 2) {
        interfaceDifferences(m);
        interfaceFriction(m, gc, c, 1, nlayer - 1);
    }
    if (gc.densityModel()) layerTensor4(m, 1, nlayer);
    pressWeights(m, gc, 1, nlayer);
    waterQualityWeights(grid, m, gc);
    if (gc.vegetationDrag()) vegetatedHeights(m);
}

} // namespace layerflow
