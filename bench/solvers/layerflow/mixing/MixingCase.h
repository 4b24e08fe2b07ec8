/*
 * Builds a complete synthetic model and hands out one shared instance of it. The constructor
 * writes the global conditions and constants first, then makes the mesh, sizes the arrays,
 * computes the geometry, fills the element, layer and node fields from smooth formulas, and
 * derives the step coefficients last. Keep that order, since later stages are given the
 * conditions, mesh and arrays set up by earlier ones. The conditions are global and describe the
 * case built last; a reference from sharedCase dangles once another size is requested.
 */
#pragma once

// The case of the mixing benchmarks: a flowing, stratified model on a
// triangulated rectangle of n x n nodes with nlayer layers, its start-up
// coefficients in place; one case is kept and rebuilt when the size changes.

#include "Rectangle.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/BoundaryNormals.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mesh/Kernels.h"
#include "layerflow/mesh/MeshChecks.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <cmath>
#include <memory>

namespace lfbench {

using namespace layerflow;

// A flowing, stratified model with the start-up coefficients in place.
struct Case {
    Grid grid;
    std::unique_ptr<ModelArrays> m = std::make_unique<ModelArrays>();
    double modelMb = 0;

    Case(int n, int nlayer)
    {
        resetConditions();
        setConstantsBlock(constants());
        GlobalConditions& gc = conditions();
        const Constants& c = constants();
        gc.GRAVITY = widen(9.8f);
        gc.GRADIENT_CODE = 1;
        gc.DT = 1.0;
        gc.RHO_WATER = 1000.0;
        gc.CORIOLIS = 8e-5;
        gc.ROUGH_MODE = 1;
        gc.icon(6) = 1;
        gc.icon(9) = 1;
        gc.icon(14) = 1;
        gc.WIND_STRESS_X = 0.05;
        gc.WIND_SPEED = 4.0;
        grid = rectangle(n);
        Dimensions d;
        d.NNODE = d.NNODE_DEN = grid.nnode();
        d.NELEM = d.NELEM_DEN = grid.nelem();
        d.NLAYER = gc.NLAYER = nlayer;
        d.NODE_ELEM_W = d.NODE_ADJ_W2 = d.NODE_ADJ_W3 = d.ELEM_ADJ_W1 = d.ELEM_ADJ_W2 = d.ELEM_ADJ_W3 = 1;
        allocateModelArrays(*m, d, false);
        modelMb = allocatedBytes(*m) / 1048576.0;
        ModelArrays& a = *m;
        ELEMENT_AREAS_GRADIENTS(grid, a, gc, c);
        FEM_CONSTANTS(femIntegrals());
        BOUNDARY_NORMALS(grid, a, gc, c, femIntegrals());
        for (std::int32_t e = 1; e <= d.NELEM; ++e) {
            a.ELEM_LIST(e) = e;
            a.ELEM_LIST_NODES(e, 1) = grid.ELEM_N1(e);
            a.ELEM_LIST_NODES(e, 2) = grid.ELEM_N2(e);
            a.ELEM_LIST_NODES(e, 3) = grid.ELEM_N3(e);
            a.ACTIVE_ELEM_NLAYER(e) = nlayer;
            a.ELEM_MANNING(e) = 0.025;
            // Gravity times the square of the 0.025 set above, about 9.8 * 0.000625 = 0.006125.
            // Changing one without the other makes the two arrays disagree.
            a.ELEM_GN2(e) = gc.GRAVITY * 0.025 * 0.025;
        }
        for (std::int32_t k = 1; k <= nlayer; ++k) {
            a.LAYER_NELEM(k) = d.NELEM;
            a.DEN_INT(k) = 1000.0;
            a.LAY_DEP(k) = 1.0;
        }
        for (std::int32_t nd = 1; nd <= d.NNODE; ++nd) {
            const double x = grid.NODE_X(nd), y = grid.NODE_Y(nd);
            a.NODE_NLAYER(nd) = nlayer;
            a.COLUMN_HEIGHT(nd, 1) = nlayer;
            a.LEVEL_RISE(nd) = 1e-4 * x;
            for (std::int32_t k = 1; k <= nlayer; ++k) {
                a.ACTIVE_LAYER(nd, k) = 1;
                a.LAYER_THICK(nd, k) = 1.0 + 1e-4 * y;
                a.U_VEL(nd, k) = 0.5 + 0.01 * std::sin(1e-3 * x * k);
                a.V_VEL(nd, k) = 0.1 * std::cos(1e-3 * y);
                a.W_VEL(nd, k) = 1e-4;
                a.TEMPERATURE(nd, k) = 20.0 - 0.5 * k + 1e-4 * x;
                a.CHLORINITY(nd, k) = 10.0 + 0.2 * k;
                // Density is derived from the two values just set, so it has to follow them. At x
                // = 0, layer 1 has 19.5 and 10.2 and layer 10 has 15.0 and 12.0, which gives the
                // stratification.
                a.DENSITY(nd, k) = KNUDSEN_DENSITY(a.TEMPERATURE(nd, k), a.CHLORINITY(nd, k));
                const double speed = std::hypot(a.U_VEL(nd, k), a.V_VEL(nd, k));
                a.NODE_SPEED(nd, k) = speed;
                a.QX_SPEED(nd, k) = a.U_VEL(nd, k) * speed;
                a.QY_SPEED(nd, k) = a.V_VEL(nd, k) * speed;
            }
        }
        for (std::int32_t e = 1; e <= d.NELEM; ++e)
            for (std::int32_t k = 1; k <= nlayer; ++k) {
                a.FRIC_X(e, k) = a.FRIC_Y(e, k) = 0.02;
                a.ELEM_URANGE(e, k) = a.ELEM_VRANGE(e, k) = 0.05;
                a.DEN_DIFF_EX(e, k) = a.DEN_DIFF_EY(e, k) = 0.1;
            }
        a.HEAT_SER_QQS(1) = 0.04;
        a.HEAT_SER_QCL(1) = 0.5;
        a.HEAT_SER_QTMP(1) = 18.0;
        a.HEAT_SER_QSDP(1) = 0.6;
        INIT_STEP_COEFFICIENTS(grid, a, gc, c);
    }
};

inline Case& sharedCase(int n, int nlayer)
{
    static std::unique_ptr<Case> c;
    static int cn = 0, cl = 0;
    if (!c || cn != n || cl != nlayer) {
        // The old case is freed before the new one is built, so the two models are never in memory
        // together. If the constructor throws, c stays empty and the next call builds again,
        // whatever cn and cl hold.
        c.reset();
        c = std::make_unique<Case>(n, nlayer);
        cn = n;
        cl = nlayer;
    }
    return *c;
}

} // namespace lfbench
