#pragma once

// A layerflow_zonewind state for the momentum tests: the start-up state of
// a mesh (lftest::startUp) with the variant's own arrays, its working
// copies taken from the state, Manning n = 0.03, interface Manning 0.01,
// and the variant's start-up coefficient pass. Also the step harness: the
// momentum routines of one step in the driver's order and the explicit
// velocity update with the water level held.

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/hydro/Friction.h"
#include "layerflow/testsupport/Startup.h"
#include "layerflow/zonewind/Coefficients.h"
#include "layerflow/zonewind/Heat.h"
#include "layerflow/zonewind/Momentum.h"
#include "layerflow/zonewind/Wind.h"

#include <cmath>
#include <functional>
#include <memory>

namespace zwtest {

using layerflow::ModelArrays;
using layerflow::zonewind::ZonewindArrays;

struct Case {
    std::unique_ptr<lftest::Startup> s;
    std::unique_ptr<ZonewindArrays> z = std::make_unique<ZonewindArrays>();
    ModelArrays& m() const { return *s->m; }
    layerflow::GlobalConditions& gc() const { return s->gc; }
    int nnode() const { return s->grid.nnode(); }
    int nelem() const { return s->grid.nelem(); }
    double x(int n) const { return s->grid.NODE_X(n); }
    double y(int n) const { return s->grid.NODE_Y(n); }
};

struct CaseInput {
    lftest::Mesh mesh;
    std::function<double(double, double)> depth;
    std::vector<double> layerDepths{2.0, 3.0};
    bool density = false;
    std::vector<double> layerDensity{1000.0, 1000.0, 1000.0}; // DEN_INT (density model off)
    int icon14 = 0;
};

// The driver's copies: U_VEL_LAYER, V_VEL_LAYER, LAYER_THICK_STEP and
// DENSITY_PREV on the present layers (0 below), W_VEL_LAYER on the present
// interfaces.
inline void refreshCopies(Case& c)
{
    ModelArrays& m = c.m();
    ZonewindArrays& z = *c.z;
    for (auto* a : {&z.U_VEL_LAYER, &z.V_VEL_LAYER, &z.W_VEL_LAYER, &z.LAYER_THICK_STEP}) a->fill(0.0);
    for (int n = 1; n <= c.nnode(); ++n) {
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
            z.U_VEL_LAYER(n, k) = m.U_VEL(n, k);
            z.V_VEL_LAYER(n, k) = m.V_VEL(n, k);
            z.LAYER_THICK_STEP(n, k) = m.LAYER_THICK(n, k);
            if (k < m.NODE_NLAYER(n)) z.W_VEL_LAYER(n, k) = m.W_VEL(n, k);
            if (z.DENSITY_PREV.extent(1) >= n) z.DENSITY_PREV(n, k) = m.DENSITY(n, k);
        }
    }
}

// The start-up state, its copies and the variant's start-up pass.
inline Case makeCase(const CaseInput& in)
{
    Case c;
    lftest::StartupInput si;
    si.mesh = in.mesh;
    for (int n = 0; n < in.mesh.nnode(); ++n) {
        const double h = in.depth(in.mesh.x[n], in.mesh.y[n]);
        si.depth.push_back(h);
        si.bed.push_back(-h); // a flat level at 0
    }
    si.layerDepths = in.layerDepths;
    const bool density = in.density;
    si.dimensions = [density](layerflow::Dimensions& d) {
        if (!density) return;
        d.NNODE_DEN = d.NNODE;
        d.NELEM_DEN = d.NELEM;
    };
    si.beforeMesh = [density](lftest::Startup& st) { st.gc.icon(6) = density ? 1 : 0; };
    c.s = lftest::startUp(si);
    const char* current = nullptr;
    c.z->allocate(layerflow::ArrayExtents(c.s->d, layerflow::FieldRows::Full), current);
    ModelArrays& m = c.m();
    lftest::fullLayerTables(m);
    layerflow::GlobalConditions& gc = c.gc();
    gc.ROUGH_MODE = 1;
    gc.icon(6) = density ? 1 : 0;
    gc.icon(9) = 3;
    gc.icon(14) = in.icon14;
    gc.CORIOLIS = 0.0;
    for (int e = 1; e <= c.nelem(); ++e) {
        m.ELEM_MANNING(e) = 0.03;
        m.ELEM_GN2(e) = gc.GRAVITY * (0.03 * 0.03);
        for (int k = 1; k <= gc.NLAYER; ++k) m.INTER_STRESS_COEF(e, k) = 0.01;
    }
    for (int k = 1; k <= gc.NLAYER; ++k) m.DEN_INT(k) = in.layerDensity[static_cast<std::size_t>(k - 1)];
    if (density) {
        m.DENSITY.fill(1000.0);
        m.ELEM_GRAV_DENSITY.fill(gc.GRAVITY / 1000.0);
    }
    refreshCopies(c);
    return c;
}

// Zone of a triangle from its centroid.
using ZoneOf = std::function<int(double cx, double cy)>;

// Gives every triangle the speed and direction of its zone (zone z at
// z - 1) and forms the element stress with the switch of the conditions.
inline void setZonedWind(Case& c, const ZoneOf& zone, const std::vector<double>& speed, const std::vector<double>& dir)
{
    for (int e = 1; e <= c.nelem(); ++e) {
        const auto& g = c.s->grid;
        const double cx = (c.x(g.ELEM_N1(e)) + c.x(g.ELEM_N2(e)) + c.x(g.ELEM_N3(e))) / 3.0;
        const double cy = (c.y(g.ELEM_N1(e)) + c.y(g.ELEM_N2(e)) + c.y(g.ELEM_N3(e))) / 3.0;
        const auto zi = static_cast<std::size_t>(zone(cx, cy) - 1);
        c.z->ELEM_WIND_SPEED(e) = speed[zi];
        c.z->ELEM_WIND_DIR(e) = speed[zi] == 0.0 ? 0.0 : dir[zi];
    }
    layerflow::zonewind::elementWindStress(c.s->d, *c.z, c.gc(), c.s->c);
}

inline void startupPass(Case& c)
{
    layerflow::zonewind::INIT_STEP_COEFFICIENTS(c.s->grid, c.m(), *c.z, c.gc(), c.s->c);
}

// The momentum stages of one step in the driver's order: the cleared force
// sums, COMPUTE_FRICTION, SURFACE_HEAT_EXCHANGE (density model on) and
// EDDY_VISCOSITY.
inline void momentumStages(Case& c)
{
    ModelArrays& m = c.m();
    m.MOM_RHS_U.fill(0.0);
    m.MOM_RHS_V.fill(0.0);
    layerflow::zonewind::COMPUTE_FRICTION(m, *c.z, c.gc(), c.s->c);
    if (c.gc().icon(6) == 1) layerflow::zonewind::SURFACE_HEAT_EXCHANGE(m, *c.z, c.gc(), c.s->c);
    layerflow::zonewind::EDDY_VISCOSITY(m, *c.z, c.gc(), c.s->c);
}

// One step from the current state: the momentum stages, then
// U -= MOM_RHS_U * DT / NODE_VOLUME (and V) at every present node layer
// with a volume; the water level is held.
inline void step(Case& c)
{
    momentumStages(c);
    ModelArrays& m = c.m();
    for (int n = 1; n <= c.nnode(); ++n)
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
            m.U_VEL(n, k) -= m.MOM_RHS_U(n, k) * m.NODE_DT_VOLUME(n, k);
            m.V_VEL(n, k) -= m.MOM_RHS_V(n, k) * m.NODE_DT_VOLUME(n, k);
        }
}

// The integral of the product of the shape functions idx over a triangle
// of unit area, 2 a! b! c! / (a + b + c + 2)! for the multiplicities a, b,
// c of the three nodes, rounded to single precision as the solver keeps
// its integral tables.
inline double shapeIntegral(std::initializer_list<int> idx)
{
    int mult[3] = {0, 0, 0};
    for (int i : idx) ++mult[i - 1];
    const auto fact = [](int n) {
        double f = 1.0;
        for (int i = 2; i <= n; ++i) f *= i;
        return f;
    };
    const double v = 2.0 * fact(mult[0]) * fact(mult[1]) * fact(mult[2]) / fact(mult[0] + mult[1] + mult[2] + 2);
    return static_cast<double>(static_cast<float>(v));
}

// Over the listed triangles that have layer k, with h the node values of
// `field` in layer k and the area A: the sum of A * integral of h, from the
// two-index integrals (sum_ab I(a, b) h_b) or the four-index ones
// (sum_anbc I(a, n, b, c) h_n).
inline double layerIntegral(const Case& c, const solver::FArray<double, 2>& field, int k, int order = 2)
{
    const ModelArrays& m = c.m();
    double v = 0.0;
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
        if (m.ACTIVE_ELEM_NLAYER(i) < k) continue;
        const int e = m.ELEM_LIST(i);
        double h[3];
        for (int a = 1; a <= 3; ++a) h[a - 1] = field(m.ELEM_LIST_NODES(i, a), k);
        double s = 0.0;
        for (int a = 1; a <= 3; ++a)
            for (int b = 1; b <= 3; ++b) {
                if (order == 2) {
                    s += shapeIntegral({a, b}) * h[b - 1];
                    continue;
                }
                for (int n = 1; n <= 3; ++n)
                    for (int cc = 1; cc <= 3; ++cc) s += shapeIntegral({a, n, b, cc}) * h[n - 1];
            }
        v += m.ELEM_AREA(e) * s;
    }
    return v;
}

// Layer k's volume from its nodal thicknesses.
inline double layerVolume(const Case& c, int k) { return layerIntegral(c, c.z->LAYER_THICK_STEP, k); }

inline double layerSum(const solver::FArray<double, 2>& f, int nnode, int k)
{
    double s = 0.0;
    for (int n = 1; n <= nnode; ++n) s += f(n, k);
    return s;
}

} // namespace zwtest
