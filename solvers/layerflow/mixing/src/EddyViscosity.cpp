#include "layerflow/mixing/EddyViscosity.h"

#include "layerflow/mesh/Kernels.h"
#include "layerflow/mesh/Threads.h"
#include "layerflow/core/Extents.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/mixing/Upwind.h"

#include "PositionBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace layerflow {

namespace {

std::int32_t surfaceCount(const ModelArrays& m) { return m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0; }

// Triangles that reach layer 2 (none in a one-layer run).
std::int32_t deepCount(const ModelArrays& m)
{
    return m.LAYER_NELEM.extent(1) >= 2 ? std::min(m.LAYER_NELEM(2), surfaceCount(m)) : 0;
}

// The listed triangles, checked against the node and element tables that
// every stage reads.
ListExtent checkedList(const ModelArrays& m)
{
    const ListExtent x = listExtent(m, surfaceCount(m), true);
    requireTable(m.MOM_RHS_U, "MOM_RHS_U", x.maxNode, x.maxLayer);
    requireTable(m.MOM_RHS_V, "MOM_RHS_V", x.maxNode, x.maxLayer);
    requireTable(m.U_VEL, "U_VEL", x.maxNode, x.maxLayer);
    requireTable(m.V_VEL, "V_VEL", x.maxNode, x.maxLayer);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);
    return x;
}

// Raw views of the listed triangles for the layer-by-layer sweeps: the
// tables are stored position first, so a sweep over the positions of one
// layer reads each table as a few contiguous runs.
struct ListView {
    std::int32_t nact = 0;
    const std::int32_t* nl = nullptr;   // ACTIVE_ELEM_NLAYER
    const std::int32_t* elem = nullptr; // ELEM_LIST
    const std::int32_t* n1 = nullptr;   // ELEM_LIST_NODES, three columns
    const std::int32_t* n2 = nullptr;
    const std::int32_t* n3 = nullptr;
    std::int32_t maxLayer = 0;

    explicit ListView(const ModelArrays& m, std::int32_t count, std::int32_t layers) : nact(count), maxLayer(layers)
    {
        if (nact < 1) return;
        nl = m.ACTIVE_ELEM_NLAYER.data();
        elem = m.ELEM_LIST.data();
        const std::int64_t ld = m.ELEM_LIST_NODES.extent(1);
        n1 = m.ELEM_LIST_NODES.data();
        n2 = n1 + ld;
        n3 = n2 + ld;
    }
};

// Column j.. of a table at the given trailing indices, as a pointer to its
// first row (rows are then p[row - 1]).
template <typename A, typename... I>
auto col(A& a, I... idx) -> decltype(a.data())
{
    return &a(1, idx...);
}

// Positions per block of the sweeps that take a block of positions through
// every layer before the next block: the triangle and list tables of a
// block are read from memory once, and every node layer still takes its
// terms in list order.
constexpr std::int32_t kPositions = 128;

// Runs body(t, pos, j0, j1) on every thread t for its positions pos[j] (j0
// <= j < j1) below `count`, block by block of kPositions in list order.
template <typename Body>
void ownedBlocks(const CornerOwners& own, std::int32_t count, Body body)
{
    eachOwner(own, [&](int t) {
        const std::int32_t* pos = own.begin(t);
        const std::int64_t len = own.end(t, count) - pos;
        for (std::int64_t j0 = 0; j0 < len; j0 += kPositions) body(t, pos, j0, std::min(len, j0 + kPositions));
    });
}

// A work buffer kept between calls (grown, never shrunk).
double* workBuffer(int slot, std::size_t size)
{
    static thread_local std::vector<double> buffers[3];
    std::vector<double>& b = buffers[slot];
    if (b.size() < size) b.resize(size);
    return b.data();
}

// MOM_RHS_U/V of each corner's node layer += the corner's weight (a table
// by position, corner and layer, times the layer's factor where given)
// times the position's slope, for every position of the list in every
// layer it reaches, in blocks of positions.
void scatterCornerSlopes(ModelArrays& m, const ListView& v, const solver::FArray<double, 3>& weight,
                         const double* factor, const double* sx, const double* sy)
{
    blocks::eachBlock(m, cornerOwners(m), v.nact, [&](const blocks::PositionBlock& b) {
        alignas(64) blocks::Lane lanes[5], tx[3], ty[3];
        const double* gx = b.rows(sx, lanes[3]);
        const double* gy = b.rows(sy, lanes[4]);
        for (std::int32_t k = 1; k <= b.deepest; ++k) {
            const double* w[3];
            for (int r = 0; r < 3; ++r) w[r] = b.rows(col(weight, r + 1, k), lanes[r]);
            if (factor) {
                const double f = factor[k - 1];
                for (int r = 0; r < 3; ++r)
                    for (std::int32_t j = 0; j < b.count; ++j) {
                        const double wr = w[r][j] * f;
                        tx[r][j] = wr * gx[j];
                        ty[r][j] = wr * gy[j];
                    }
            } else {
                for (int r = 0; r < 3; ++r)
                    for (std::int32_t j = 0; j < b.count; ++j) {
                        tx[r][j] = w[r][j] * gx[j];
                        ty[r][j] = w[r][j] * gy[j];
                    }
            }
            b.add(k, tx, ty, col(m.MOM_RHS_U, k), col(m.MOM_RHS_V, k));
        }
    });
}

// The k-epsilon viscosity of one direction: k = 2.07 u*^2,
// eps = 0.17 k^1.5 / l, nu = C_MU k^2 / eps (0 when eps is 0).
double kEpsilonViscosity(double ustar, double length, double cmu)
{
    const double k = widen(2.07f) * (ustar * ustar);
    const double eps = std::sqrt(k) * widen(0.17f) * k / length;
    return eps == 0.0 ? 0.0 : cmu * (k * k) / eps;
}

void requireViscosityTables(const ModelArrays& m, const ListExtent& x)
{
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.EDY_PAR_H, "EDY_PAR_H", x.maxElem, x.maxLayer);
    requireTable(m.EDY_PAR_A, "EDY_PAR_A", x.maxElem, x.maxLayer);
    requireTable(m.FRIC_X, "FRIC_X", nact, x.maxLayer);
    requireTable(m.FRIC_Y, "FRIC_Y", nact, x.maxLayer);
    requireTable(m.ELEM_URANGE, "ELEM_URANGE", nact, x.maxLayer);
    requireTable(m.ELEM_VRANGE, "ELEM_VRANGE", nact, x.maxLayer);
    requireTable(m.EDDY_VISC_X, "EDDY_VISC_X", nact, x.maxLayer);
    requireTable(m.EDDY_VISC_Y, "EDDY_VISC_Y", nact, x.maxLayer);
}

// Zero-equation viscosity (ICON(9) = 2).
void zeroEquationViscosity(ModelArrays& m, const ListExtent& x)
{
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.ELEM_AREA_REL, "ELEM_AREA_REL", x.maxElem);
    requireTable(m.ELEM_LAYER_THICK, "ELEM_LAYER_THICK", nact, x.maxLayer);
    const ListView v(m, nact, x.maxLayer);
    const double* rel = m.ELEM_AREA_REL.data();
    parallelLayers(0, nact, v.maxLayer, [&](std::int32_t i, std::int32_t k) {
        if (v.nl[i] < k) return;
        const std::int32_t e = v.elem[i] - 1;
        const double h = m.ELEM_LAYER_THICK(i + 1, k), c0 = m.EDY_PAR_H(e + 1, k);
        double nx = m.FRIC_X(i + 1, k) * rel[e] * h;
        double ny = m.FRIC_Y(i + 1, k) * rel[e] * h;
        if (c0 != 0.0) {
            nx = c0 * nx;
            ny = c0 * ny;
        }
        m.EDDY_VISC_X(i + 1, k) = upwindDiffusivity(nx, m.ELEM_URANGE(i + 1, k));
        m.EDDY_VISC_Y(i + 1, k) = upwindDiffusivity(ny, m.ELEM_VRANGE(i + 1, k));
    });
}

// EDDY_VISCOSITY_A31 := min(EDDY_VISC_X, EDDY_VISC_Y) of every listed
// position and layer.
void viscosityMinimum(ModelArrays& m, const ListExtent& x)
{
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.EDDY_VISC_X, "EDDY_VISC_X", nact, x.maxLayer);
    requireTable(m.EDDY_VISC_Y, "EDDY_VISC_Y", nact, x.maxLayer);
    requireTable(m.EDDY_VISCOSITY_A31, "EDDY_VISCOSITY_A31", nact, x.maxLayer);
    const ListView v(m, nact, x.maxLayer);
    parallelLayers(0, nact, v.maxLayer, [&](std::int32_t i, std::int32_t k) {
        if (v.nl[i] >= k) m.EDDY_VISCOSITY_A31(i + 1, k) = std::min(m.EDDY_VISC_X(i + 1, k), m.EDDY_VISC_Y(i + 1, k));
    });
}

} // namespace

void vegetationDrag(ModelArrays& m, std::int32_t form, solver::FArray<double, 2>* loadX,
                    solver::FArray<double, 2>* loadY)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.VEG_HEIGHT, "VEG_HEIGHT", x.maxElem, x.maxLayer);
    requireTable(m.VEG_COEF, "VEG_COEF", x.maxElem);
    requireTable(m.ELEM_AREA3, "ELEM_AREA3", x.maxElem);
    requireTable(m.QX_SPEED, "QX_SPEED", x.maxNode, x.maxLayer);
    requireTable(m.QY_SPEED, "QY_SPEED", x.maxNode, x.maxLayer);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, x.maxLayer);
    const ListView v(m, nact, x.maxLayer);
    const bool keep = loadX != nullptr && loadY != nullptr;
    if (keep) {
        // The loads of the bottom layer: 0 where it holds no vegetation.
        requireTable(*loadX, "vegetation loads x", nact, 3);
        requireTable(*loadY, "vegetation loads y", nact, 3);
        for (std::int32_t i = 1; i <= nact; ++i) {
            if (v.nl[i - 1] < 1 || m.VEG_HEIGHT(m.ELEM_LIST(i), v.nl[i - 1]) != 0.0) continue;
            for (int r = 1; r <= 3; ++r) (*loadX)(i, r) = (*loadY)(i, r) = 0.0;
        }
    }
    const double *cv = m.VEG_COEF.data(), *a3 = m.ELEM_AREA3.data();
    for (std::int32_t k = 1; k <= v.maxLayer; ++k) {
        const double *veg = col(m.VEG_HEIGHT, k), *qx = col(m.QX_SPEED, k), *qy = col(m.QY_SPEED, k);
        double *ru = col(m.MOM_RHS_U, k), *rv = col(m.MOM_RHS_V, k);
        const double* M[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) M[r][c] = col(m.LAYER_ELEM_MASS, symmetricSlot(r + 1, c + 1), k);
        for (std::int32_t i = 0; i < nact; ++i) {
            if (v.nl[i] < k) continue;
            const std::int32_t e = v.elem[i] - 1;
            if (veg[e] == 0.0) continue;
            const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
            if (form == 1) {
                const double gx[3] = {qx[n[0]] * cv[e], qx[n[1]] * cv[e], qx[n[2]] * cv[e]};
                const double gy[3] = {qy[n[0]] * cv[e], qy[n[1]] * cv[e], qy[n[2]] * cv[e]};
                for (int r = 0; r < 3; ++r) {
                    double sx = 0.0, sy = 0.0;
                    for (int c = 0; c < 3; ++c) {
                        sx += M[r][c][i] * gx[c];
                        sy += M[r][c][i] * gy[c];
                    }
                    ru[n[r]] += sx;
                    rv[n[r]] += sy;
                    if (keep && k == v.nl[i]) {
                        (*loadX)(i + 1, r + 1) = sx;
                        (*loadY)(i + 1, r + 1) = sy;
                    }
                }
            } else {
                for (int r = 0; r < 3; ++r) {
                    const double fx = qx[n[r]] * cv[e] * a3[e] * veg[e];
                    const double fy = qy[n[r]] * cv[e] * a3[e] * veg[e];
                    ru[n[r]] += fx;
                    rv[n[r]] += fy;
                    if (keep && k == v.nl[i]) {
                        (*loadX)(i + 1, r + 1) = fx;
                        (*loadY)(i + 1, r + 1) = fy;
                    }
                }
            }
        }
    }
}

namespace {

// The level-gradient term of layer densities constant per layer.
void uniformPressure(ModelArrays& m, const ListExtent& x)
{
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.ELEM_NODE_THICK, "PRESS_WEIGHT", nact, x.maxLayer);
    requireTable(m.LAYER_GRAV_RATIO, "LAYER_GRAV_RATIO", x.maxLayer);
    requireTable(m.LEVEL_SLOPE_X, "LEVEL_SLOPE_X", nact);
    requireTable(m.LEVEL_SLOPE_Y, "LEVEL_SLOPE_Y", nact);
    // PRESS_WEIGHT = ELEM_NODE_THICK * LAYER_GRAV_RATIO, formed here.
    scatterCornerSlopes(m, ListView(m, nact, x.maxLayer), m.PRESS_WEIGHT.table(), m.PRESS_WEIGHT.factor().data(),
                        m.LEVEL_SLOPE_X.data(), m.LEVEL_SLOPE_Y.data());
}

} // namespace

void KEPS_VISCOSITY(ModelArrays& m, const Constants& c)
{
    const ListExtent x = listExtent(m, surfaceCount(m), false);
    requireViscosityTables(m, x);
    requireTable(m.ELEM_SPAN2_X, "ELEM_SPAN2_X", x.maxElem);
    requireTable(m.ELEM_SPAN2_Y, "ELEM_SPAN2_Y", x.maxElem);
    const std::int32_t nact = surfaceCount(m);
    const ListView v(m, nact, x.maxLayer);
    auto enhanced = [&](double nu, double a) { return upwindEnhanced(nu, a, c.LANGEVIN_1, c.LANGEVIN_SPAN); };
    const double *lx = m.ELEM_SPAN2_X.data(), *ly = m.ELEM_SPAN2_Y.data();
    for (std::int32_t k = 1; k <= v.maxLayer; ++k) {
        const double *c0 = col(m.EDY_PAR_H, k), *fx = col(m.FRIC_X, k), *fy = col(m.FRIC_Y, k);
        const double *ax = col(m.ELEM_URANGE, k), *ay = col(m.ELEM_VRANGE, k);
        double *ex = col(m.EDDY_VISC_X, k), *ey = col(m.EDDY_VISC_Y, k);
        parallelFor(0, nact, [&](std::int32_t i) {
            if (v.nl[i] < k) return;
            const std::int32_t e = v.elem[i] - 1;
            const double nx = kEpsilonViscosity(fx[i], lx[e], c.C_MU);
            const double ny = kEpsilonViscosity(fy[i], ly[e], c.C_MU);
            if (c0[e] == 0.0) {
                ex[i] = upwindDiffusivity(nx, ax[i]);
                ey[i] = upwindDiffusivity(ny, ay[i]);
            } else {
                ex[i] = enhanced(c0[e] * nx, ax[i]);
                ey[i] = enhanced(c0[e] * ny, ay[i]);
            }
        });
    }
}

void MOMENTUM_FORCING(ModelArrays& m, const GlobalConditions& gc)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.LEVEL_RISE, "LEVEL_RISE", x.maxNode);
    requireTable(m.LEVEL_SLOPE_X, "LEVEL_SLOPE_X", nact);
    requireTable(m.LEVEL_SLOPE_Y, "LEVEL_SLOPE_Y", nact);
    requireTable(m.REF_SLOPE_X, "REF_SLOPE_X", nact);
    requireTable(m.REF_SLOPE_Y, "REF_SLOPE_Y", nact);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, x.maxLayer);
    requireTable(m.ELEM_MATRIX_3D, "ELEM_MATRIX_3D", x.maxElem, 3);
    requireTable(m.QX_SPEED, "QX_SPEED", x.maxNode, x.maxLayer);
    requireTable(m.QY_SPEED, "QY_SPEED", x.maxNode, x.maxLayer);
    requireTable(m.BED_FRICTION, "BED_FRICTION", nact);
    requireTable(m.BED_FRICTION_FX, "BED_FRICTION_FX", nact, 3);
    requireTable(m.BED_FRICTION_FY, "BED_FRICTION_FY", nact, 3);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, x.maxLayer);
    const bool wind = gc.windOn();
    if (wind) {
        requireTable(m.WIND_FORCE_X, "WIND_FORCE_X", nact, 3);
        requireTable(m.WIND_FORCE_Y, "WIND_FORCE_Y", nact, 3);
    }
    if (nact < 1) return;
    const ListView v(m, nact, x.maxLayer);
    const double* dndx[3] = {col(m.ELEM_DNDX, 1), col(m.ELEM_DNDX, 2), col(m.ELEM_DNDX, 3)};
    const double* dndy[3] = {col(m.ELEM_DNDY, 1), col(m.ELEM_DNDY, 2), col(m.ELEM_DNDY, 3)};
    const double* rise = m.LEVEL_RISE.data();
    double *slx = m.LEVEL_SLOPE_X.data(), *sly = m.LEVEL_SLOPE_Y.data();
    parallelFor(0, nact, [&](std::int32_t i) {
        const std::int32_t e = v.elem[i] - 1;
        const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
        double sx = 0.0, sy = 0.0;
        for (int r = 0; r < 3; ++r) {
            sx += dndx[r][e] * rise[n[r]];
            sy += dndy[r][e] * rise[n[r]];
        }
        slx[i] = sx;
        sly[i] = sy;
    });

    // The initial-slope force of every layer, then the bed friction, the
    // wind (surface layer) and Coriolis, each a sweep over the positions.
    scatterCornerSlopes(m, v, m.ELEM_NODE_THICK, nullptr, m.REF_SLOPE_X.data(), m.REF_SLOPE_Y.data());
    bedFrictionForces(m, m.QX_SPEED, m.QY_SPEED, m.MOM_RHS_U, m.MOM_RHS_V, m.BED_FRICTION_FX, m.BED_FRICTION_FY);
    if (wind) {
        double *ru = col(m.MOM_RHS_U, 1), *rv = col(m.MOM_RHS_V, 1);
        const CornerOwners& own = cornerOwners(m);
        eachOwner(own, [&](int t) {
            for (const std::int32_t *p = own.begin(t), *last = own.end(t, nact); p < last; ++p) {
                const std::int32_t i = *p;
                if (v.nl[i] < 1) continue;
                const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
                for (int r = 0; r < 3; ++r) {
                    if (!own.owns(t, n[r])) continue;
                    ru[n[r]] -= m.WIND_FORCE_X(i + 1, r + 1);
                    rv[n[r]] -= m.WIND_FORCE_Y(i + 1, r + 1);
                }
            }
        });
    }
    coriolisForces(m, gc, m.U_VEL, m.V_VEL, m.MOM_RHS_U, m.MOM_RHS_V);
}

void bedFrictionForces(ModelArrays& m, const solver::FArray<double, 2>& QX, const solver::FArray<double, 2>& QY,
                       solver::FArray<double, 2>& accX, solver::FArray<double, 2>& accY,
                       solver::FArray<double, 2>& loadX, solver::FArray<double, 2>& loadY)
{
    const std::int32_t nact = surfaceCount(m);
    const ListExtent x = listExtent(m, nact, true);
    requireTable(QX, "QX_SPEED", x.maxNode, x.maxLayer);
    requireTable(QY, "QY_SPEED", x.maxNode, x.maxLayer);
    requireTable(accX, "x momentum forces", x.maxNode, x.maxLayer);
    requireTable(accY, "y momentum forces", x.maxNode, x.maxLayer);
    requireTable(loadX, "x bed loads", nact, 3);
    requireTable(loadY, "y bed loads", nact, 3);
    requireTable(m.BED_FRICTION, "BED_FRICTION", nact);
    requireTable(m.ELEM_MATRIX_3D, "ELEM_MATRIX_3D", x.maxElem, 3);
    if (nact < 1) return;
    const ListView v(m, nact, x.maxLayer);
    const double* bf = m.BED_FRICTION.data();
    // ELEM_MATRIX_3D(e, r, q) = bedArea(e) * bed[r][q].
    const double* bedArea = m.ELEM_MATRIX_3D.measure();
    double bed[3][3];
    for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q) bed[r][q] = m.ELEM_MATRIX_3D.constant(r + 3 * q);
    const CornerOwners& own = cornerOwners(m);
    eachOwner(own, [&](int t) {
        for (const std::int32_t *p = own.begin(t), *last = own.end(t, nact); p < last; ++p) {
            const std::int32_t i = *p;
            const std::int32_t b = v.nl[i];
            if (b < 1) continue;
            const std::int32_t e = v.elem[i] - 1;
            const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
            const double *qx = col(QX, b), *qy = col(QY, b);
            double *ru = col(accX, b), *rv = col(accY, b);
            const double fx[3] = {qx[n[0]] * bf[i], qx[n[1]] * bf[i], qx[n[2]] * bf[i]};
            const double fy[3] = {qy[n[0]] * bf[i], qy[n[1]] * bf[i], qy[n[2]] * bf[i]};
            const bool lead = own.leads(t, i);
            const double a = bedArea[e];
            for (int r = 0; r < 3; ++r) {
                double tx = 0.0, ty = 0.0;
                for (int q = 0; q < 3; ++q) {
                    tx += (a * bed[r][q]) * fx[q];
                    ty += (a * bed[r][q]) * fy[q];
                }
                if (lead) {
                    loadX(i + 1, r + 1) = tx;
                    loadY(i + 1, r + 1) = ty;
                }
                if (!own.owns(t, n[r])) continue;
                ru[n[r]] += tx;
                rv[n[r]] += ty;
            }
        }
    });
}

namespace {

// The Coriolis terms of one layer for the positions of a block: ty = f
// (M U)(r), tx = -f (M V)(r) (added, as subtracted from the x terms).
__attribute__((target_clones("avx2", "default"))) void coriolisLanes(std::int32_t n, double f, const blocks::Lane* uu,
                                                                     const blocks::Lane* vn, const double* const* M,
                                                                     blocks::Lane* tx, blocks::Lane* ty)
{
#pragma omp simd
    for (std::int32_t j = 0; j < n; ++j)
        for (int r = 0; r < 3; ++r) {
            const double mu = M[r][j] * uu[0][j] + M[r + 3][j] * uu[1][j] + M[r + 6][j] * uu[2][j];
            const double mv = M[r][j] * vn[0][j] + M[r + 3][j] * vn[1][j] + M[r + 6][j] * vn[2][j];
            ty[r][j] = f * mu;
            tx[r][j] = -(f * mv);
        }
}

} // namespace

void coriolisForces(ModelArrays& m, const GlobalConditions& gc, const solver::FArray<double, 2>& U,
                    const solver::FArray<double, 2>& V, solver::FArray<double, 2>& accX,
                    solver::FArray<double, 2>& accY)
{
    const std::int32_t nact = surfaceCount(m);
    const ListExtent x = listExtent(m, nact, true);
    requireTable(U, "U_VEL", x.maxNode, x.maxLayer);
    requireTable(V, "V_VEL", x.maxNode, x.maxLayer);
    requireTable(accX, "x momentum forces", x.maxNode, x.maxLayer);
    requireTable(accY, "y momentum forces", x.maxNode, x.maxLayer);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, x.maxLayer);
    if (nact < 1) return;
    const double f = gc.CORIOLIS;
    blocks::eachBlock(m, cornerOwners(m), nact, [&](const blocks::PositionBlock& b) {
        alignas(64) blocks::Lane uu[3], vn[3], lanes[9], tx[3], ty[3];
        const double* M[9];
        for (std::int32_t k = 1; k <= b.deepest; ++k) {
            b.gatherCorners(col(U, k), uu);
            b.gatherCorners(col(V, k), vn);
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    M[r + 3 * c] = b.rows(col(m.LAYER_ELEM_MASS, symmetricSlot(r + 1, c + 1), k), lanes[r + 3 * c]);
            coriolisLanes(b.count, f, uu, vn, M, tx, ty);
            b.add(k, tx, ty, col(accX, k), col(accY, k));
        }
    });
}

void EDDY_PRSS_TERMS(ModelArrays& m, const GlobalConditions&)
{
    const std::int32_t nact = surfaceCount(m);
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.POISSON_PRESSURE, "POISSON_PRESSURE", x.maxNode, x.maxLayer);
    requireTable(m.MOM_RHS_U, "MOM_RHS_U", x.maxNode, x.maxLayer);
    requireTable(m.MOM_RHS_V, "MOM_RHS_V", x.maxNode, x.maxLayer);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, x.maxLayer);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);
    // The pressure in pascals over the reference density of the g/1000
    // factors: an acceleration.
    const double perRho0 = 1.0 / 1000.0;
    // Additions into a node and layer come from that layer only, so taking
    // the layers outermost keeps the order of every sum (positions
    // ascending, corners 1 to 3).
    const std::int64_t ldn = m.ELEM_LIST_NODES.extent(1), lde = m.ELEM_DNDX.extent(1);
    const std::int64_t ldw = m.ELEM_NODE_THICK.extent(1);
    const std::int32_t* nodes = m.ELEM_LIST_NODES.data();
    const std::int32_t* list = m.ELEM_LIST.data();
    const std::int32_t* layers = m.ACTIVE_ELEM_NLAYER.data();
    const double *dndx = m.ELEM_DNDX.data(), *dndy = m.ELEM_DNDY.data();
    for (std::int32_t k = 1; k <= x.maxLayer; ++k) {
        const double* p = &m.POISSON_PRESSURE(1, k) - 1;
        const double* w = &m.ELEM_NODE_THICK(1, 1, k);
        double *ru = &m.MOM_RHS_U(1, k) - 1, *rv = &m.MOM_RHS_V(1, k) - 1;
        for (std::int32_t i = 0; i < nact; ++i) {
            if (layers[i] < k) continue;
            const std::int32_t e = list[i] - 1;
            const std::int32_t n[3] = {nodes[i], nodes[i + ldn], nodes[i + 2 * ldn]};
            double gx = 0.0, gy = 0.0;
            for (int j = 0; j < 3; ++j) {
                gx += dndx[e + j * lde] * p[n[j]];
                gy += dndy[e + j * lde] * p[n[j]];
            }
            for (int j = 0; j < 3; ++j) {
                const double t = w[i + j * ldw];
                ru[n[j]] += t * gx * perRho0;
                rv[n[j]] += t * gy * perRho0;
            }
        }
    }
}

void EDDY_DENSITY_TERMS(ModelArrays& m, const GlobalConditions& gc)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m), ndeep = deepCount(m);
    requireTable(m.DENSITY, "DENSITY", x.maxNode, x.maxLayer);
    requireTable(m.LEVEL_RISE, "LEVEL_RISE", x.maxNode);
    requireTable(m.LEVEL_SLOPE_X, "LEVEL_SLOPE_X", nact);
    requireTable(m.LEVEL_SLOPE_Y, "LEVEL_SLOPE_Y", nact);
    requireTable(m.ELEM_MASS4, "ELEM_MASS4", x.maxElem, 3);
    requireTable(m.DEN_GRAD_X, "DEN_GRAD_X", nact, x.maxLayer);
    requireTable(m.DEN_GRAD_Y, "DEN_GRAD_Y", nact, x.maxLayer);
    requireTable(m.LAY_DEP, "LAY_DEP", x.maxLayer - 1);
    requireTable(m.LAYER_THICK, "LAYER_THICK", x.maxNode, x.maxLayer);
    if (nact < 1) return;
    const ListView v(m, nact, x.maxLayer);
    const double g0 = gc.GRAVITY / 1000.0;
    const double* dndx[3] = {col(m.ELEM_DNDX, 1), col(m.ELEM_DNDX, 2), col(m.ELEM_DNDX, 3)};
    const double* dndy[3] = {col(m.ELEM_DNDY, 1), col(m.ELEM_DNDY, 2), col(m.ELEM_DNDY, 3)};
    const double *rise = m.LEVEL_RISE.data(), *rho1 = col(m.DENSITY, 1);
    const double *slx = m.LEVEL_SLOPE_X.data(), *sly = m.LEVEL_SLOPE_Y.data();
    const std::size_t na = static_cast<std::size_t>(nact), nd = static_cast<std::size_t>(std::max(ndeep, 0));
    constexpr std::size_t B = kTensor4Block;
    // ELEM_TENSOR4_H of a block (ten slots) and its (g/1000) sums over the
    // last index ((a, b) runs of the block); DEN_PRESS_SUM of one layer by
    // position (corner runs of nact); the internal sums of a layer.
    double* t4 = workBuffer(0, 19 * B);
    double* w1 = t4 + 10 * B;
    double* psum = workBuffer(2, 3 * na);
    double* acc = workBuffer(1, 6 * nd);

    for (std::int32_t k = 1; k <= v.maxLayer; ++k) {
        // Surface part: the level change weighted by the surface density;
        // and the layer's own density down to its middle: half its
        // thickness times its own density gradient.
        const double *rho = col(m.DENSITY, k), *hk = col(m.LAYER_THICK, k);
        double *gxk = col(m.DEN_GRAD_X, k), *gyk = col(m.DEN_GRAD_Y, k);
        const double *gx1 = col(m.DEN_GRAD_X, 1), *gy1 = col(m.DEN_GRAD_Y, 1);
        double* ps[3] = {psum, psum + na, psum + 2 * na};
        double *ru = col(m.MOM_RHS_U, k), *rv = col(m.MOM_RHS_V, k);
        for (std::int32_t i0 = 0; i0 < nact; i0 += kTensor4Block) {
            const std::int32_t nb = std::min(kTensor4Block, nact - i0);
            tensor4Block(m, m.LAYER_THICK, k, i0, nb, Tensor4Index::Last, t4, B);
            for (int b = 0; b < 3; ++b) {
                for (int a = 0; a < 3; ++a) {
                    const double* t1 = t4 + (tensor4Slot(a + 1, b + 1, 1) - 1) * B;
                    const double* t2 = t4 + (tensor4Slot(a + 1, b + 1, 2) - 1) * B;
                    const double* t3 = t4 + (tensor4Slot(a + 1, b + 1, 3) - 1) * B;
                    double* w = w1 + (a + 3 * b) * B;
                    for (std::int32_t p = 0; p < nb; ++p) w[p] = g0 * (t1[p] + t2[p] + t3[p]);
                }
            }
            for (std::int32_t p = 0; p < nb; ++p) {
                const std::int32_t i = i0 + p;
                if (v.nl[i] < k) continue;
                const std::int32_t e = v.elem[i] - 1;
                const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
                double gx = 0.0, gy = 0.0;
                for (int r = 0; r < 3; ++r) {
                    gx += dndx[r][e] * rho[n[r]];
                    gy += dndy[r][e] * rho[n[r]];
                }
                gxk[i] = gx;
                gyk[i] = gy;
                const double r1[3] = {rho1[n[0]], rho1[n[1]], rho1[n[2]]};
                const double dz[3] = {rise[n[0]], rise[n[1]], rise[n[2]]};
                const double h[3] = {hk[n[0]], hk[n[1]], hk[n[2]]};
                for (int r = 0; r < 3; ++r) {
                    double w2 = 0.0, w3 = 0.0, s = 0.0, own = 0.0;
                    for (int b = 0; b < 3; ++b) {
                        const double w = w1[(r + 3 * b) * B + static_cast<std::size_t>(p)];
                        w2 += w * r1[b];
                        w3 += w * dz[b];
                        own += w * h[b];
                        s += w;
                    }
                    ps[r][i] = s;
                    own *= 0.5;
                    ru[n[r]] += w2 * slx[i] + w3 * gx1[i] + own * gx;
                    rv[n[r]] += w2 * sly[i] + w3 * gy1[i] + own * gy;
                }
            }
        }
        if (k < 2 || ndeep < 1) continue;

        // Internal part: the density gradients of the layers above, each by
        // its nominal thickness, summed layer by layer from the top.
        std::fill(acc, acc + 6 * nd, 0.0);
        for (std::int32_t q = 1; q <= k - 1; ++q) {
            const double dz = m.LAY_DEP(q);
            const double *gx = col(m.DEN_GRAD_X, q), *gy = col(m.DEN_GRAD_Y, q);
            for (int r = 0; r < 3; ++r) {
                double *ax = acc + r * nd, *ay = acc + (3 + r) * nd;
                for (std::size_t i = 0; i < nd; ++i) {
                    ax[i] += dz * ps[r][i] * gx[i];
                    ay[i] += dz * ps[r][i] * gy[i];
                }
            }
        }
        for (std::int32_t i = 0; i < ndeep; ++i) {
            if (v.nl[i] < k) continue;
            const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
            for (int r = 0; r < 3; ++r) {
                ru[n[r]] += acc[r * nd + static_cast<std::size_t>(i)];
                rv[n[r]] += acc[(3 + r) * nd + static_cast<std::size_t>(i)];
            }
        }
    }
}

namespace {

// The shear stress of the interface below a layer at the corners of a
// block's positions: sum over q of area M(r, q) f sm(q) du(q) (dv likewise).
__attribute__((target_clones("avx2", "default"))) void
shearLanes(std::int32_t n, const double* M, const blocks::Lane& area, const double* f, const blocks::Lane* sm,
           const blocks::Lane* du, const blocks::Lane* dv, blocks::Lane* tx, blocks::Lane* ty)
{
#pragma omp simd
    for (std::int32_t j = 0; j < n; ++j)
        for (int r = 0; r < 3; ++r) {
            double x = 0.0, y = 0.0;
            for (int q = 0; q < 3; ++q) {
                const double w = (area[j] * M[r + 3 * q]) * f[j] * sm[q][j];
                x += w * du[q][j];
                y += w * dv[q][j];
            }
            tx[r][j] = x;
            ty[r][j] = y;
        }
}

} // namespace

void VERTICAL_SHEAR(ModelArrays& m, const solver::FArray<double, 2>* U, const solver::FArray<double, 2>* V)
{
    interfaceDifferences(m, U, V);
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    std::int32_t top = 0;
    for (std::int64_t n = 1; n <= nnode; ++n) top = std::max(top, m.NODE_NLAYER(n));
    requireTable(m.SHEAR_MAG, "SHEAR_MAG", nnode, top);
    const std::int32_t* nl = m.NODE_NLAYER.data();
    parallelLayers(std::int64_t{0}, nnode, top - 1, [&](std::int64_t n, std::int32_t k) {
        if (nl[n] - 1 < k) return;
        const double du = m.DU_IFACE(n + 1, k), dv = m.DV_IFACE(n + 1, k);
        m.SHEAR_MAG(n + 1, k) = (du == 0.0 && dv == 0.0) ? 0.0 : std::sqrt(du * du + dv * dv);
    });

    const ListExtent x = checkedList(m);
    const std::int32_t ndeep = deepCount(m);
    requireTable(m.ELEM_MATRIX, "ELEM_MATRIX", x.maxElem, 3);
    requireTable(m.IFACE_FRICTION, "IFACE_FRICTION", ndeep, x.maxLayer - 1);
    requireTable(m.SHEAR_MAG, "SHEAR_MAG", x.maxNode, x.maxLayer);
    requireTable(m.DU_IFACE, "DU_IFACE", x.maxNode, x.maxLayer);
    requireTable(m.DV_IFACE, "DV_IFACE", x.maxNode, x.maxLayer);
    if (ndeep < 1) return;
    // ELEM_MATRIX(e, r, q) = area(e) * M[r][q].
    const double* area = m.ELEM_MATRIX.measure();
    double M[9];
    for (int q = 0; q < 9; ++q) M[q] = m.ELEM_MATRIX.constant(q);
    const std::int32_t layers = x.maxLayer;
    // The stress of the interface above layer k, kept from the previous
    // layer, so that each accumulator takes, position by position, the
    // interface above it and then the one below.
    blocks::eachBlock(m, cornerOwners(m), ndeep, [&](const blocks::PositionBlock& b) {
        alignas(64) blocks::Lane a, lanes, sm[3], du[3], dv[3], tx[3], ty[3], ax[3], ay[3];
        b.gatherElements(area, a);
        for (std::int32_t k = 1; k <= std::min(layers, b.deepest); ++k) {
            const bool below = k <= layers - 1;
            if (below) {
                b.gatherCorners(col(m.SHEAR_MAG, k), sm);
                b.gatherCorners(col(m.DU_IFACE, k), du);
                b.gatherCorners(col(m.DV_IFACE, k), dv);
                shearLanes(b.count, M, a, b.rows(col(m.IFACE_FRICTION, k), lanes), sm, du, dv, tx, ty);
            }
            double *ru = col(m.MOM_RHS_U, k), *rv = col(m.MOM_RHS_V, k);
            for (std::int32_t j = 0; j < b.count; ++j) {
                const std::int32_t count = b.layers[j];
                if (count < 2 || count < k) continue;
                const std::uint8_t mine = b.mine[j];
                if (k >= 2) {
                    for (int r = 0; r < 3; ++r) {
                        if (!(mine >> r & 1)) continue;
                        ru[b.node[r][j]] -= ax[r][j];
                        rv[b.node[r][j]] -= ay[r][j];
                    }
                }
                if (k <= count - 1) {
                    for (int r = 0; r < 3; ++r) {
                        ax[r][j] = tx[r][j];
                        ay[r][j] = ty[r][j];
                        if (!(mine >> r & 1)) continue;
                        ru[b.node[r][j]] += tx[r][j];
                        rv[b.node[r][j]] += ty[r][j];
                    }
                }
            }
        }
    });
}

namespace {

// The vertical exchange terms of one interface at the corners of a block's
// positions: out[2 k] and out[2 k + 1] = half of (K du) and (K dv) at corner
// k, K(l) = sum over q of mk(k + 3 l + 9 q) f(q).
__attribute__((target_clones("avx2", "default"))) void exchangeLanes(std::int32_t n, const blocks::Lane* mk,
                                                                     const blocks::Lane* f, const blocks::Lane* du,
                                                                     const blocks::Lane* dv, blocks::Lane* out)
{
#pragma omp simd
    for (std::int32_t j = 0; j < n; ++j)
        for (int k = 0; k < 3; ++k) {
            double K[3];
            for (int l = 0; l < 3; ++l) {
                double s = 0.0;
                s += mk[k + 3 * l][j] * f[0][j];
                s += mk[k + 3 * l + 9][j] * f[1][j];
                s += mk[k + 3 * l + 18][j] * f[2][j];
                K[l] = s;
            }
            out[2 * k][j] = 0.5 * (K[0] * du[0][j] + K[1] * du[1][j] + K[2] * du[2][j]);
            out[2 * k + 1][j] = 0.5 * (K[0] * dv[0][j] + K[1] * dv[1][j] + K[2] * dv[2][j]);
        }
}

} // namespace

void verticalExchange(ModelArrays& m, const solver::FArray<double, 2>* Win)
{
    const solver::FArray<double, 2>& W = Win ? *Win : m.W_VEL;
    const ListExtent x = checkedList(m);
    const std::int32_t ndeep = deepCount(m);
    requireTable(W, "W_VEL", x.maxNode, x.maxLayer);
    requireTable(m.DU_IFACE, "DU_IFACE", x.maxNode, x.maxLayer);
    requireTable(m.DV_IFACE, "DV_IFACE", x.maxNode, x.maxLayer);
    requireTable(m.ELEM_MASS3, "ELEM_MASS3", x.maxElem, 3);
    if (ndeep < 1 || x.maxLayer < 2) return;
    const ListView v(m, ndeep, x.maxLayer);
    // ELEM_MASS3(e, k + 1, l + 1, q + 1) = area(e) * mass[k + 3 l + 9 q].
    const double* area = m.ELEM_MASS3.measure();
    double mass[27];
    for (int r = 0; r < 27; ++r) mass[r] = m.ELEM_MASS3.constant(r);
    const CornerOwners& own = cornerOwners(m);
    const std::int32_t nif = x.maxLayer - 1;
    // The accumulators of every layer.
    std::vector<double*> ru(static_cast<std::size_t>(x.maxLayer) + 1), rv(ru.size());
    for (std::int32_t k = 1; k <= x.maxLayer; ++k) {
        ru[static_cast<std::size_t>(k)] = col(m.MOM_RHS_U, k);
        rv[static_cast<std::size_t>(k)] = col(m.MOM_RHS_V, k);
    }
    // A block of positions with its terms: (u, v) of corner c at interface
    // k in terms[6 (k - 1) + 2 c] and the next lane (all corners; those of
    // other threads are not added).
    struct TermBlock {
        blocks::PositionBlock b;
        std::vector<double> store; // lanes of kPositions
        blocks::Lane* terms() { return reinterpret_cast<blocks::Lane*>(store.data()); }
        const blocks::Lane* terms() const { return reinterpret_cast<const blocks::Lane*>(store.data()); }
    };
    // Adds the terms of lane q of a block into the layer above each
    // interface (below = 0) or the one below it (below = 1).
    auto add = [&](const TermBlock& tb, std::int32_t q, int below) {
        const blocks::PositionBlock& b = tb.b;
        const std::uint8_t mine = b.mine[q];
        for (std::int32_t k = 1; k <= b.layers[q] - 1; ++k) {
            double *u = ru[static_cast<std::size_t>(k + below)], *w = rv[static_cast<std::size_t>(k + below)];
            const blocks::Lane* t = tb.terms() + 6 * (k - 1);
            for (int c = 0; c < 3; ++c) {
                if (!(mine >> c & 1)) continue;
                u[b.node[c][q]] += t[2 * c][q];
                w[b.node[c][q]] += t[2 * c + 1][q];
            }
        }
    };
    // Every node takes all its terms into the layers above the interfaces
    // before any into those below. Each thread runs that second sweep
    // window(t) entries behind the first and keeps the blocks of terms in
    // between in a ring (a few hundred positions on a mesh in grid order);
    // the first sweep forms the terms of a block of positions at a time.
    eachOwner(own, [&](int t) {
        const std::int32_t* p = own.begin(t);
        const std::int32_t len = static_cast<std::int32_t>(own.end(t, ndeep) - p);
        constexpr std::int32_t B = blocks::kPositions;
        const std::int32_t window = own.window(t);
        const std::size_t count = static_cast<std::size_t>((window + B) / B + 2);
        static thread_local std::vector<TermBlock> ring;
        if (ring.size() < count) ring.resize(count);
        const std::size_t lanes = 6 * static_cast<std::size_t>(nif) * blocks::kPositions;
        for (TermBlock& tb : ring)
            if (tb.store.size() < lanes) tb.store.resize(lanes);
        alignas(64) blocks::Lane a, mk[27], f[3], du[3], dv[3];
        std::int32_t ahead = 0;
        for (std::int32_t j = 0; j < len; ++j) {
            const std::int32_t need = std::min(len, j + window + 1);
            while (ahead < need) {
                TermBlock& tb = ring[static_cast<std::size_t>(ahead / B) % count];
                blocks::PositionBlock& b = tb.b;
                b.fill(m, own, t, p, ahead, std::min(len, ahead + B));
                b.gatherElements(area, a);
                for (int r = 0; r < 27; ++r)
                    for (std::int32_t q = 0; q < b.count; ++q) mk[r][q] = a[q] * mass[r];
                for (std::int32_t k = 1; k <= b.deepest - 1; ++k) {
                    b.gatherCorners(col(W, k), f);
                    b.gatherCorners(col(m.DU_IFACE, k), du);
                    b.gatherCorners(col(m.DV_IFACE, k), dv);
                    exchangeLanes(b.count, mk, f, du, dv, tb.terms() + 6 * (k - 1));
                }
                for (std::int32_t q = 0; q < b.count; ++q)
                    if (b.layers[q] >= 2) add(tb, q, 0);
                ahead += b.count;
            }
            const TermBlock& tb = ring[static_cast<std::size_t>(j / B) % count];
            if (tb.b.layers[j % B] >= 2) add(tb, j % B, 1);
        }
    });
}

namespace {

// The advection operator of one listed triangle in one layer: adv[r][c] =
// sum over m of M(r, m) (dN_c/dx u_m + dN_c/dy v_m), M the thickness-weighted
// mass matrix (rows of LAYER_ELEM_MASS), u and v at the corners. Each
// column m of M is shifted by a third of what its sum lacks of w_m, the
// integral of N_m h continuity takes (ELEM_NODE_THICK): the triple products
// of LAYER_ELEM_MASS sum to the pair products of continuity only to the
// rounding of their single-precision constants (1e-8), and the operator's
// column sums are continuity's divergence only with continuity's weights.
inline void advectionOperator(const double* const M[3][3], std::int32_t i, const double* const w[3],
                              const double* const dndx[3], const double* const dndy[3], std::int32_t e,
                              const double uu[3], const double vn[3], double adv[3][3])
{
    double shift[3];
    for (int mm = 0; mm < 3; ++mm) shift[mm] = (w[mm][i] - (M[0][mm][i] + M[1][mm][i] + M[2][mm][i])) / 3.0;
    for (int c = 0; c < 3; ++c) {
        const double dx = dndx[c][e], dy = dndy[c][e];
        const double q[3] = {dx * uu[0] + dy * vn[0], dx * uu[1] + dy * vn[1], dx * uu[2] + dy * vn[2]};
        for (int r = 0; r < 3; ++r)
            adv[r][c] =
                (M[r][0][i] + shift[0]) * q[0] + (M[r][1][i] + shift[1]) * q[1] + (M[r][2][i] + shift[2]) * q[2];
    }
}

} // namespace

void scalarAdvectionMatrices(ModelArrays& m, const solver::FArray<double, 2>* U, const solver::FArray<double, 2>* V)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, x.maxLayer);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, x.maxLayer);
    // The table holds every position only with a scalar transported.
    if (nact < 1 || !holdsTable(m.ELEM_ADV_MAT, nact, x.maxLayer)) return;
    // Each block of positions in each layer as the transport forms it.
    constexpr std::int32_t kBlock = 512;
    parallelBlocks(nact, kBlock, [&](std::int32_t b) {
        const std::int32_t i0 = b * kBlock, nb = std::min(nact, i0 + kBlock) - i0;
        for (std::int32_t k = 1; k <= x.maxLayer; ++k) {
            double* A[9];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) A[r + 3 * c] = col(m.ELEM_ADV_MAT, r + 1, c + 1, k) + i0;
            scalarAdvectionRows(m, k, i0, nb, A, U, V);
        }
    });
}

void scalarAdvectionRows(const ModelArrays& m, std::int32_t k, std::int32_t i0, std::int32_t nb, double* const A[9],
                         const solver::FArray<double, 2>* U, const solver::FArray<double, 2>* V)
{
    const std::int32_t nact = surfaceCount(m);
    const ListView v(m, nact, k);
    const double* dndx[3] = {col(m.ELEM_DNDX, 1), col(m.ELEM_DNDX, 2), col(m.ELEM_DNDX, 3)};
    const double* dndy[3] = {col(m.ELEM_DNDY, 1), col(m.ELEM_DNDY, 2), col(m.ELEM_DNDY, 3)};
    const double *u = col(U ? *U : m.U_VEL, k), *vv = col(V ? *V : m.V_VEL, k);
    const double* M[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) M[r][c] = col(m.LAYER_ELEM_MASS, symmetricSlot(r + 1, c + 1), k);
    const double* w[3] = {col(m.ELEM_NODE_THICK, 1, k), col(m.ELEM_NODE_THICK, 2, k), col(m.ELEM_NODE_THICK, 3, k)};
    for (std::int32_t b = 0; b < nb; ++b) {
        const std::int32_t i = i0 + b;
        if (v.nl[i] < k) {
            for (int rc = 0; rc < 9; ++rc) A[rc][b] = 0.0;
            continue;
        }
        const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
        const double uu[3] = {u[n[0]], u[n[1]], u[n[2]]};
        const double vn[3] = {vv[n[0]], vv[n[1]], vv[n[2]]};
        double adv[3][3];
        advectionOperator(M, i, w, dndx, dndy, v.elem[i] - 1, uu, vn, adv);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) A[r + 3 * c][b] = adv[r][c];
    }
}

namespace {

using blocks::Lane;

// The element terms of one layer for the positions of a block, lane by
// lane: the advection operator (as advectionOperator forms it) and the
// diffusion matrices KX/KY * h applied to the corner velocities.
// M: the rows of LAYER_ELEM_MASS at r + 3 c; a3: ELEM_AREA3, so that
// ELEM_KXX = a3 dx[r] dx[c] (ELEM_KYY likewise with dy).
__attribute__((target_clones("avx2", "default"))) void
elementTermLanes(std::int32_t n, const Lane& a3, const Lane* uu, const Lane* vn, const double* const* M, const Lane* dx,
                 const Lane* dy, const double* ex, const double* ey, const double* h, Lane* tu, Lane* tv)
{
#pragma omp simd
    for (std::int32_t j = 0; j < n; ++j) {
        double adv[3][3];
        for (int c = 0; c < 3; ++c) {
            const double qx = dx[c][j], qy = dy[c][j];
            const double q[3] = {qx * uu[0][j] + qy * vn[0][j], qx * uu[1][j] + qy * vn[1][j],
                                 qx * uu[2][j] + qy * vn[2][j]};
            for (int r = 0; r < 3; ++r) adv[r][c] = M[r][j] * q[0] + M[r + 3][j] * q[1] + M[r + 6][j] * q[2];
        }
        for (int r = 0; r < 3; ++r) {
            double au = 0.0, av = 0.0, xu = 0.0, xv = 0.0, yu = 0.0, yv = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double px = a3[j] * dx[r][j] * dx[c][j] * h[j], py = a3[j] * dy[r][j] * dy[c][j] * h[j];
                au += adv[r][c] * uu[c][j];
                av += adv[r][c] * vn[c][j];
                xu += px * uu[c][j];
                xv += px * vn[c][j];
                yu += py * uu[c][j];
                yv += py * vn[c][j];
            }
            tu[r][j] = au + ex[j] * xu + ey[j] * yu;
            tv[r][j] = av + ex[j] * xv + ey[j] * yv;
        }
    }
}

} // namespace

void EDDY_ELEMENT_TERMS(ModelArrays& m, const solver::FArray<double, 2>* Uin, const solver::FArray<double, 2>* Vin)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m);
    const solver::FArray<double, 2>& U = Uin ? *Uin : m.U_VEL;
    const solver::FArray<double, 2>& V = Vin ? *Vin : m.V_VEL;
    requireTable(U, "U_VEL", x.maxNode, x.maxLayer);
    requireTable(V, "V_VEL", x.maxNode, x.maxLayer);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, x.maxLayer);
    requireTable(m.ELEM_KXX, "ELEM_KXX", x.maxElem, 3);
    requireTable(m.ELEM_KYY, "ELEM_KYY", x.maxElem, 3);
    requireTable(m.ELEM_LAYER_THICK_SUM, "ELEM_LAYER_THICK_SUM", nact, x.maxLayer);
    requireTable(m.EDDY_VISC_X, "EDDY_VISC_X", nact, x.maxLayer);
    requireTable(m.EDDY_VISC_Y, "EDDY_VISC_Y", nact, x.maxLayer);
    if (nact < 1) return;
    // The diffusion matrices of the layer, ELEM_DIFF_MAT_X/Y = ELEM_KXX/KYY
    // times the sum of the node thicknesses, formed here by the same
    // product from the triangle's matrices.
    const double* a3 = m.ELEM_KXX.third();
    const double* dndx[3] = {col(m.ELEM_DNDX, 1), col(m.ELEM_DNDX, 2), col(m.ELEM_DNDX, 3)};
    const double* dndy[3] = {col(m.ELEM_DNDY, 1), col(m.ELEM_DNDY, 2), col(m.ELEM_DNDY, 3)};
    // Blocks of positions, each through every layer.
    blocks::eachBlock(m, cornerOwners(m), nact, [&](const blocks::PositionBlock& b) {
        const std::int32_t n = b.count;
        alignas(64) Lane third, dx[3], dy[3], uu[3], vn[3], lanes[12], tu[3], tv[3];
        const double* M[9];
        b.gatherElements(a3, third);
        for (int c = 0; c < 3; ++c) {
            b.gatherElements(dndx[c], dx[c]);
            b.gatherElements(dndy[c], dy[c]);
        }
        for (std::int32_t k = 1; k <= b.deepest; ++k) {
            b.gatherCorners(col(U, k), uu);
            b.gatherCorners(col(V, k), vn);
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    M[r + 3 * c] = b.rows(col(m.LAYER_ELEM_MASS, symmetricSlot(r + 1, c + 1), k), lanes[r + 3 * c]);
            const double* ex = b.rows(col(m.EDDY_VISC_X, k), lanes[9]);
            const double* ey = b.rows(col(m.EDDY_VISC_Y, k), lanes[10]);
            const double* h = b.rows(col(m.ELEM_LAYER_THICK_SUM, k), lanes[11]);
            elementTermLanes(n, third, uu, vn, M, dx, dy, ex, ey, h, tu, tv);
            b.add(k, tu, tv, col(m.MOM_RHS_U, k), col(m.MOM_RHS_V, k));
        }
    });
}

void eddyViscosityMethod(ModelArrays& m, const GlobalConditions& gc, const Constants& c, const EddyOptions& options)
{
    const std::int32_t nact = surfaceCount(m);
    const ListExtent x = listExtent(m, nact, false);
    const std::int32_t method = gc.eddyMethod();
    if (method == 1) {
        KEPS_VISCOSITY(m, c);
    } else if (method == 2) {
        requireViscosityTables(m, x);
        zeroEquationViscosity(m, x);
    } else if (method == 3 && options.mixingLength) {
        requireViscosityTables(m, x);
        options.mixingLength(m, c);
    } else if (method == 4 && options.smagorinsky) {
        requireViscosityTables(m, x);
        options.smagorinsky(m, c);
    } else {
        UPWIND_DIFFUSIVITY_PAIR(nact, m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER, m.EDY_PAR_H, m.EDY_PAR_A, m.ELEM_UPEAK,
                                m.ELEM_VPEAK, m.EDDY_VISC_X, m.EDDY_VISC_Y);
    }
    if (options.viscosityMinimum) viscosityMinimum(m, x);
}

void EDDY_VISCOSITY(ModelArrays& m, const GlobalConditions& gc, const Constants& c, const EddyOptions& options)
{
    eddyViscosityMethod(m, gc, c, options);
    MOMENTUM_FORCING(m, gc);
    if (gc.vegetationDrag()) vegetationDrag(m, gc.vegetationForm(), &m.EDDY_VISCOSITY_A63, &m.EDDY_VISCOSITY_A64);
    // The level and density form; with the pressure option the gradient of
    // its pressure, the part beyond the hydrostatic one, as well.
    if (gc.densityModel()) {
        EDDY_DENSITY_TERMS(m, gc);
    } else {
        uniformPressure(m, checkedList(m));
    }
    if (gc.poissonPressure()) EDDY_PRSS_TERMS(m, gc);
    if (m.LAYER_NELEM.extent(1) >= 2) {
        VERTICAL_SHEAR(m);
        verticalExchange(m);
    }
    EDDY_ELEMENT_TERMS(m);
}

} // namespace layerflow
