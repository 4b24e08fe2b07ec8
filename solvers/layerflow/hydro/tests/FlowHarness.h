#pragma once

// A start-up state with its start-up coefficients, and one flow step run in
// the driver's order with prescribed velocities (no momentum stage):
// COMPUTE_FRICTION, the cleared CONT_RHS, WALL_TANGENT (when asked),
// CORRECT_LAYER_FLUX (two or more layers), ASSEMBLE_CONTINUITY,
// UPDATE_WATER_LEVEL, the copy of H_SURF into LAYER_THICK(:, 1) and the
// cleared CONT_RHS_EXTRA.

#include "layerflow/hydro/Continuity.h"
#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/hydro/Friction.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/testsupport/Startup.h"

#include <cmath>
#include <functional>
#include <memory>

namespace flowtest {

using layerflow::ModelArrays;
using Field = std::function<double(double x, double y, int k)>;

// The start-up state of a mesh with depth(x, y) and the given standard
// layer thicknesses, Manning n = 0.03 everywhere, interface stress 0.01,
// then the start-up coefficient pass; open-boundary groups where given.
inline std::unique_ptr<lftest::Startup> flowCase(const lftest::Mesh& mesh,
                                                 const std::function<double(double, double)>& depth,
                                                 std::vector<double> layerDepths, int icon6 = 0,
                                                 std::vector<std::vector<int>> groups = {})
{
    lftest::StartupInput in;
    in.mesh = mesh;
    in.groups = std::move(groups);
    for (int n = 0; n < mesh.nnode(); ++n) in.depth.push_back(depth(mesh.x[n], mesh.y[n]));
    in.layerDepths = std::move(layerDepths);
    auto s = lftest::startUp(in);
    ModelArrays& m = *s->m;
    s->gc.ROUGH_MODE = 1;
    s->gc.icon(6) = icon6;
    for (int e = 1; e <= s->grid.nelem(); ++e) {
        m.ELEM_MANNING(e) = 0.03;
        m.ELEM_GN2(e) = s->gc.GRAVITY * (0.03 * 0.03);
        for (int k = 1; k <= s->NLAYER(); ++k) m.INTER_STRESS_COEF(e, k) = 0.01;
    }
    for (int k = 1; k <= s->NLAYER(); ++k) m.DEN_INT(k) = 1000.0 + k;
    lftest::fullLayerTables(m);
    layerflow::INIT_STEP_COEFFICIENTS(s->grid, m, s->gc, s->c);
    return s;
}

// Sets U, V (and NODE_SPEED) at every present node layer.
inline void setVelocity(lftest::Startup& s, const Field& u, const Field& v)
{
    ModelArrays& m = *s.m;
    for (int n = 1; n <= s.grid.nnode(); ++n) {
        const double x = s.grid.NODE_X(n), y = s.grid.NODE_Y(n);
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
            m.U_VEL(n, k) = u(x, y, k);
            m.V_VEL(n, k) = v(x, y, k);
            const double sp = std::sqrt(m.U_VEL(n, k) * m.U_VEL(n, k) + m.V_VEL(n, k) * m.V_VEL(n, k));
            m.NODE_SPEED(n, k) = m.ACTIVE_LAYER(n, k) == 1 ? sp : 0.0;
        }
    }
}

// Lumped volume of the surface layer: sum of LUMPED_MASS(n, 1) * H_SURF(n).
inline double surfaceVolume(const lftest::Startup& s)
{
    double v = 0.0;
    for (int n = 1; n <= s.grid.nnode(); ++n) v += s.m->LUMPED_MASS(n, 1) * s.m->H_SURF(n);
    return v;
}

struct StepReport {
    // Volume the level update made or lost beyond the explicit balance:
    // lumped volume after the update less (before - DT * sum of the
    // explicit changes). Positive: water added by the HSURF_MIN floor
    // for a deficit that found no receiver.
    double unplacedVolume = 0.0;
};

// UPDATE_WATER_LEVEL with the volume account of the harness.
inline StepReport levelUpdate(lftest::Startup& s)
{
    ModelArrays& m = *s.m;
    double before = 0.0, explicitChange = 0.0;
    for (int n = 1; n <= s.grid.nnode(); ++n) {
        before += m.LUMPED_MASS(n, 1) * m.H_SURF(n);
        if (m.ACTIVE_LAYER(n, 1) == 1 && m.LUMPED_MASS(n, 1) != 0.0)
            explicitChange -= (m.CONT_RHS(n) + m.CONT_RHS_EXTRA(n)) * s.gc.DT;
    }
    layerflow::UPDATE_WATER_LEVEL(s.grid, m, s.gc, s.c);
    StepReport r;
    r.unplacedVolume = surfaceVolume(s) - (before + explicitChange);
    return r;
}

// One step in the driver's order; `walls` applies WALL_TANGENT to the
// prescribed velocities first.
inline StepReport flowStep(lftest::Startup& s, bool walls)
{
    using namespace layerflow;
    ModelArrays& m = *s.m;
    const int nnode = s.grid.nnode();
    for (int n = 1; n <= nnode; ++n)
        m.COLUMN_HEIGHT(n, 1) = s.NLAYER() >= 2 ? m.H_SURF(n) + m.COLUMN_HEIGHT(n, 2) : m.H_SURF(n);
    COMPUTE_FRICTION(m, s.gc, s.c);
    m.CONT_RHS.fill(0.0);
    if (walls) WALL_TANGENT(s.grid, m, m.U_VEL, m.V_VEL, s.gc, s.c);
    if (s.NLAYER() >= 2) CORRECT_LAYER_FLUX(m, s.gc);
    ASSEMBLE_CONTINUITY(m, s.gc);
    const StepReport r = levelUpdate(s);
    for (int n = 1; n <= nnode; ++n) {
        m.LAYER_THICK(n, 1) = m.H_SURF(n);
        m.CONT_RHS_EXTRA(n) = 0.0;
    }
    return r;
}

} // namespace flowtest
