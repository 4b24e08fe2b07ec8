#include "layerflow/mixing/EddyViscosity.h"

#include "layerflow/mesh/Kernels.h"
#include "layerflow/mesh/Threads.h"
#include "layerflow/core/Extents.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/mixing/Upwind.h"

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
    const CornerOwners& own = cornerOwners(m);
    ownedBlocks(own, v.nact, [&](int t, const std::int32_t* pos, std::int64_t j0, std::int64_t j1) {
        for (std::int32_t k = 1; k <= v.maxLayer; ++k) {
            double *ru = col(m.MOM_RHS_U, k), *rv = col(m.MOM_RHS_V, k);
            const double* w[3] = {col(weight, 1, k), col(weight, 2, k), col(weight, 3, k)};
            const double f = factor ? factor[k - 1] : 1.0;
            for (std::int64_t j = j0; j < j1; ++j) {
                const std::int32_t i = pos[j];
                if (v.nl[i] < k) continue;
                const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
                for (int r = 0; r < 3; ++r) {
                    if (!own.owns(t, n[r])) continue;
                    const double wr = factor ? w[r][i] * f : w[r][i];
                    ru[n[r]] += wr * sx[i];
                    rv[n[r]] += wr * sy[i];
                }
            }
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
            for (int c = 0; c < 3; ++c) M[r][c] = col(m.LAYER_ELEM_MASS, r + 1, c + 1, k);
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
    const ListView v(m, nact, x.maxLayer);
    const double f = gc.CORIOLIS;
    const CornerOwners& own = cornerOwners(m);
    ownedBlocks(own, nact, [&](int t, const std::int32_t* pos, std::int64_t j0, std::int64_t j1) {
        for (std::int32_t k = 1; k <= v.maxLayer; ++k) {
            double *ru = col(accX, k), *rv = col(accY, k);
            const double *u = col(U, k), *vv = col(V, k);
            const double* M[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) M[r][c] = col(m.LAYER_ELEM_MASS, r + 1, c + 1, k);
            for (std::int64_t j = j0; j < j1; ++j) {
                const std::int32_t i = pos[j];
                if (v.nl[i] < k) continue;
                const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
                const double uu[3] = {u[n[0]], u[n[1]], u[n[2]]};
                const double vn[3] = {vv[n[0]], vv[n[1]], vv[n[2]]};
                for (int r = 0; r < 3; ++r) {
                    if (!own.owns(t, n[r])) continue;
                    const double mu = M[r][0][i] * uu[0] + M[r][1][i] * uu[1] + M[r][2][i] * uu[2];
                    const double mv = M[r][0][i] * vn[0] + M[r][1][i] * vn[1] + M[r][2][i] * vn[2];
                    rv[n[r]] += f * mu;
                    ru[n[r]] -= f * mv;
                }
            }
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
    requireTable(m.ELEM_TENSOR4_H, "ELEM_TENSOR4_H", nact, x.maxLayer);
    requireTable(m.DEN_PRESS_SUM, "DEN_PRESS_SUM", nact, x.maxLayer);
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
    const std::size_t na = static_cast<std::size_t>(nact);
    double* w1 = workBuffer(0, 9 * na); // (g/1000) sums over the last index, (a, b) runs of nact

    // Surface part: the level change weighted by the surface density; and
    // the layer's own density down to its middle: half its thickness times
    // its own density gradient.
    for (std::int32_t k = 1; k <= v.maxLayer; ++k) {
        for (int b = 0; b < 3; ++b) {
            for (int a = 0; a < 3; ++a) {
                const double* t1 = col(m.ELEM_TENSOR4_H, a + 1, b + 1, 1, k);
                const double* t2 = col(m.ELEM_TENSOR4_H, a + 1, b + 1, 2, k);
                const double* t3 = col(m.ELEM_TENSOR4_H, a + 1, b + 1, 3, k);
                double* w = w1 + (a + 3 * b) * na;
                for (std::size_t i = 0; i < na; ++i) w[i] = g0 * (t1[i] + t2[i] + t3[i]);
            }
        }
        const double *rho = col(m.DENSITY, k), *hk = col(m.LAYER_THICK, k);
        double *gxk = col(m.DEN_GRAD_X, k), *gyk = col(m.DEN_GRAD_Y, k);
        const double *gx1 = col(m.DEN_GRAD_X, 1), *gy1 = col(m.DEN_GRAD_Y, 1);
        double* ps[3] = {col(m.DEN_PRESS_SUM, 1, k), col(m.DEN_PRESS_SUM, 2, k), col(m.DEN_PRESS_SUM, 3, k)};
        double *ru = col(m.MOM_RHS_U, k), *rv = col(m.MOM_RHS_V, k);
        for (std::int32_t i = 0; i < nact; ++i) {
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
                    const double w = w1[(r + 3 * b) * na + static_cast<std::size_t>(i)];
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

    // Internal part: the density gradients of the layers above, each by its
    // nominal thickness, summed layer by layer from the top.
    if (ndeep < 1) return;
    const std::size_t nd = static_cast<std::size_t>(ndeep);
    double* acc = workBuffer(1, 6 * nd);
    for (std::int32_t k = 2; k <= v.maxLayer; ++k) {
        std::fill(acc, acc + 6 * nd, 0.0);
        const double* ps[3] = {col(m.DEN_PRESS_SUM, 1, k), col(m.DEN_PRESS_SUM, 2, k), col(m.DEN_PRESS_SUM, 3, k)};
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
        double *ru = col(m.MOM_RHS_U, k), *rv = col(m.MOM_RHS_V, k);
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
    const ListView v(m, ndeep, x.maxLayer);
    // ELEM_MATRIX(e, r, q) = area(e) * M[r][q].
    const double* area = m.ELEM_MATRIX.measure();
    double M[3][3];
    for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q) M[r][q] = m.ELEM_MATRIX.constant(r + 3 * q);
    // The stress of the interface above layer k, kept from the previous
    // layer, so that each accumulator takes, position by position, the
    // interface above it and then the one below.
    // Each thread keeps the stresses of its positions in slots of its own.
    const CornerOwners& own = cornerOwners(m);
    double* above = workBuffer(1, 6 * own.entries());
    ownedBlocks(own, ndeep, [&](int th, const std::int32_t* pos, std::int64_t j0, std::int64_t j1) {
        double* slots = above + 6 * own.slot(pos);
        for (std::int32_t k = 1; k <= v.maxLayer; ++k) {
            double *ru = col(m.MOM_RHS_U, k), *rv = col(m.MOM_RHS_V, k);
            const bool below = k <= v.maxLayer - 1;
            const double* f = below ? col(m.IFACE_FRICTION, k) : nullptr;
            const double* sm = below ? col(m.SHEAR_MAG, k) : nullptr;
            const double *du = below ? col(m.DU_IFACE, k) : nullptr, *dv = below ? col(m.DV_IFACE, k) : nullptr;
            for (std::int64_t j = j0; j < j1; ++j) {
                const std::int32_t i = pos[j];
                const std::int32_t layers = v.nl[i];
                if (layers < 2 || layers < k) continue;
                const std::int32_t e = v.elem[i] - 1;
                const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
                const bool mine[3] = {own.owns(th, n[0]), own.owns(th, n[1]), own.owns(th, n[2])};
                double* t = slots + 6 * static_cast<std::size_t>(j);
                if (k >= 2) {
                    for (int r = 0; r < 3; ++r) {
                        if (!mine[r]) continue;
                        ru[n[r]] -= t[r];
                        rv[n[r]] -= t[3 + r];
                    }
                }
                if (k <= layers - 1) {
                    for (int r = 0; r < 3; ++r) {
                        if (!mine[r]) continue;
                        double tx = 0.0, ty = 0.0;
                        for (int q = 0; q < 3; ++q) {
                            const double w = (area[e] * M[r][q]) * f[i] * sm[n[q]];
                            tx += w * du[n[q]];
                            ty += w * dv[n[q]];
                        }
                        t[r] = tx;
                        t[3 + r] = ty;
                        ru[n[r]] += tx;
                        rv[n[r]] += ty;
                    }
                }
            }
        }
    });
}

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
    // The terms of one position: (u, v) of corner k at interface j in
    // out[6 (j - 1) + 2 k], corners of other threads left out.
    const std::size_t slotSize = 6 * static_cast<std::size_t>(x.maxLayer - 1);
    auto terms = [&](int t, std::int32_t i, double* out) {
        const std::int32_t e = v.elem[i] - 1;
        const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
        const bool mine[3] = {own.owns(t, n[0]), own.owns(t, n[1]), own.owns(t, n[2])};
        double mk[27];
        for (int r = 0; r < 27; ++r) mk[r] = area[e] * mass[r];
        for (std::int32_t j = 1; j <= v.nl[i] - 1; ++j) {
            const double *w = col(W, j), *du = col(m.DU_IFACE, j), *dv = col(m.DV_IFACE, j);
            const double f[3] = {w[n[0]], w[n[1]], w[n[2]]};
            for (int k = 0; k < 3; ++k) {
                if (!mine[k]) continue;
                double K[3];
                for (int l = 0; l < 3; ++l) {
                    double s = 0.0;
                    s += mk[k + 3 * l] * f[0];
                    s += mk[k + 3 * l + 9] * f[1];
                    s += mk[k + 3 * l + 18] * f[2];
                    K[l] = s;
                }
                double* o = out + 6 * (j - 1) + 2 * k;
                o[0] = 0.5 * (K[0] * du[n[0]] + K[1] * du[n[1]] + K[2] * du[n[2]]);
                o[1] = 0.5 * (K[0] * dv[n[0]] + K[1] * dv[n[1]] + K[2] * dv[n[2]]);
            }
        }
    };
    // Adds a position's terms into the layer above each interface (below =
    // 0) or the one below it (below = 1).
    auto add = [&](int t, std::int32_t i, const double* in, int below) {
        const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
        for (std::int32_t j = 1; j <= v.nl[i] - 1; ++j) {
            double *ru = col(m.MOM_RHS_U, j + below), *rv = col(m.MOM_RHS_V, j + below);
            for (int k = 0; k < 3; ++k) {
                if (!own.owns(t, n[k])) continue;
                ru[n[k]] += in[6 * (j - 1) + 2 * k];
                rv[n[k]] += in[6 * (j - 1) + 2 * k + 1];
            }
        }
    };
    // Every node takes all its terms into the layers above the interfaces
    // before any into those below. Each thread runs that second sweep
    // window(t) entries behind the first and keeps the terms in between in
    // a ring (a few hundred positions on a mesh in grid order).
    eachOwner(own, [&](int t) {
        const std::int32_t* p = own.begin(t);
        const std::int32_t len = static_cast<std::int32_t>(own.end(t, ndeep) - p);
        const std::int32_t slots = std::min(len, own.window(t) + 1);
        double* ring = workBuffer(2, static_cast<std::size_t>(std::max(slots, 1)) * slotSize);
        auto slot = [&](std::int32_t j) { return ring + static_cast<std::size_t>(j % slots) * slotSize; };
        std::int32_t ahead = 0;
        for (std::int32_t j = 0; j < len; ++j) {
            for (const std::int32_t to = std::min(len, j + slots); ahead < to; ++ahead) {
                if (v.nl[p[ahead]] < 2) continue;
                terms(t, p[ahead], slot(ahead));
                add(t, p[ahead], slot(ahead), 0);
            }
            if (v.nl[p[j]] >= 2) add(t, p[j], slot(j), 1);
        }
    });
}

namespace {

// The advection operator of one listed triangle in one layer: adv[r][c] =
// sum over m of M(r, m) (dN_c/dx u_m + dN_c/dy v_m), M the thickness-weighted
// mass matrix (rows of LAYER_ELEM_MASS), u and v at the corners.
inline void advectionOperator(const double* const M[3][3], std::int32_t i, const double* const dndx[3],
                              const double* const dndy[3], std::int32_t e, const double uu[3], const double vn[3],
                              double adv[3][3])
{
    for (int c = 0; c < 3; ++c) {
        const double dx = dndx[c][e], dy = dndy[c][e];
        const double q[3] = {dx * uu[0] + dy * vn[0], dx * uu[1] + dy * vn[1], dx * uu[2] + dy * vn[2]};
        for (int r = 0; r < 3; ++r) adv[r][c] = M[r][0][i] * q[0] + M[r][1][i] * q[1] + M[r][2][i] * q[2];
    }
}

} // namespace

void scalarAdvectionMatrices(ModelArrays& m)
{
    const ListExtent x = checkedList(m);
    const std::int32_t nact = surfaceCount(m);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, x.maxLayer);
    // The table holds every position only with a scalar transported.
    if (nact < 1 || !holdsTable(m.ELEM_ADV_MAT, nact, x.maxLayer)) return;
    const ListView v(m, nact, x.maxLayer);
    const double* dndx[3] = {col(m.ELEM_DNDX, 1), col(m.ELEM_DNDX, 2), col(m.ELEM_DNDX, 3)};
    const double* dndy[3] = {col(m.ELEM_DNDY, 1), col(m.ELEM_DNDY, 2), col(m.ELEM_DNDY, 3)};
    constexpr std::int32_t kBlock = 512;
    parallelBlocks(nact, kBlock, [&](std::int32_t b) {
        const std::int32_t i0 = b * kBlock, i1 = std::min(nact, i0 + kBlock);
        for (std::int32_t k = 1; k <= v.maxLayer; ++k) {
            const double *u = col(m.U_VEL, k), *vv = col(m.V_VEL, k);
            const double* M[3][3];
            double* A[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    M[r][c] = col(m.LAYER_ELEM_MASS, r + 1, c + 1, k);
                    A[r][c] = col(m.ELEM_ADV_MAT, r + 1, c + 1, k);
                }
            for (std::int32_t i = i0; i < i1; ++i) {
                if (v.nl[i] < k) continue;
                const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
                const double uu[3] = {u[n[0]], u[n[1]], u[n[2]]};
                const double vn[3] = {vv[n[0]], vv[n[1]], vv[n[2]]};
                double adv[3][3];
                advectionOperator(M, i, dndx, dndy, v.elem[i] - 1, uu, vn, adv);
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) A[r][c][i] = adv[r][c];
            }
        }
    });
}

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
    const ListView v(m, nact, x.maxLayer);
    const double* dndx[3] = {col(m.ELEM_DNDX, 1), col(m.ELEM_DNDX, 2), col(m.ELEM_DNDX, 3)};
    const double* dndy[3] = {col(m.ELEM_DNDY, 1), col(m.ELEM_DNDY, 2), col(m.ELEM_DNDY, 3)};
    // The diffusion matrices of the layer, ELEM_DIFF_MAT_X/Y = ELEM_KXX/KYY
    // times the sum of the node thicknesses, formed here by the same
    // product from the triangle's matrices.
    const GradientTable &KX = m.ELEM_KXX, &KY = m.ELEM_KYY;
    // Blocks of positions, each through every layer (see kPositions).
    const CornerOwners& own = cornerOwners(m);
    ownedBlocks(own, nact, [&](int t, const std::int32_t* pos, std::int64_t j0, std::int64_t j1) {
        for (std::int32_t k = 1; k <= v.maxLayer; ++k) {
            const double *u = col(U, k), *vv = col(V, k);
            const double *exk = col(m.EDDY_VISC_X, k), *eyk = col(m.EDDY_VISC_Y, k);
            const double* hs = col(m.ELEM_LAYER_THICK_SUM, k);
            double *ru = col(m.MOM_RHS_U, k), *rv = col(m.MOM_RHS_V, k);
            const double* M[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) M[r][c] = col(m.LAYER_ELEM_MASS, r + 1, c + 1, k);
            for (std::int64_t j = j0; j < j1; ++j) {
                const std::int32_t i = pos[j];
                if (v.nl[i] < k) continue;
                const std::int32_t e = v.elem[i] - 1;
                const std::int32_t n[3] = {v.n1[i] - 1, v.n2[i] - 1, v.n3[i] - 1};
                const double uu[3] = {u[n[0]], u[n[1]], u[n[2]]};
                const double vn[3] = {vv[n[0]], vv[n[1]], vv[n[2]]};
                double adv[3][3];
                advectionOperator(M, i, dndx, dndy, e, uu, vn, adv);
                const double ex = exk[i], ey = eyk[i], h = hs[i];
                for (int r = 0; r < 3; ++r) {
                    if (!own.owns(t, n[r])) continue;
                    double au = 0.0, av = 0.0, xu = 0.0, xv = 0.0, yu = 0.0, yv = 0.0;
                    for (int c = 0; c < 3; ++c) {
                        const double px = KX(e + 1, r + 1, c + 1) * h, py = KY(e + 1, r + 1, c + 1) * h;
                        au += adv[r][c] * uu[c];
                        av += adv[r][c] * vn[c];
                        xu += px * uu[c];
                        xv += px * vn[c];
                        yu += py * uu[c];
                        yv += py * vn[c];
                    }
                    ru[n[r]] += au + ex * xu + ey * yu;
                    rv[n[r]] += av + ex * xv + ey * yv;
                }
            }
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
