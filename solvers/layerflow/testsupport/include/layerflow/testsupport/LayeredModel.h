#pragma once

// A layered model on a triangulated rectangle for the mixing, quality and
// zoned-wind tests: the mesh by the triangulation engine, its element tables
// and neighbourhood tables by the mesh stage (the node codes of a closed
// mesh), and an active list in which the triangles left of
// xSplit have three layers and the others `shallowLayers`, deep ones first.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/BoundaryNormals.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mesh/Grid.h"
#include "layerflow/mesh/MeshChecks.h"
#include "layerflow/mesh/Topology.h"
#include "layerflow/hydro/BoundaryGroups.h"
#include "layerflow/testsupport/Fixtures.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace lftest {

struct LayeredModel {
    layerflow::Grid grid;
    layerflow::Dimensions d;
    std::unique_ptr<layerflow::ModelArrays> m = std::make_unique<layerflow::ModelArrays>();
    double width = 0, height = 0;

    int nnode() const { return d.NNODE; }
    int nelem() const { return d.NELEM; }
    double x(int n) const { return grid.NODE_X(n); }
    double y(int n) const { return grid.NODE_Y(n); }

    // Sets LAYER_THICK(n, k) = h(x, y, k) at every present node layer.
    void setThickness(const std::function<double(double, double, int)>& h)
    {
        for (int n = 1; n <= nnode(); ++n)
            for (int k = 1; k <= m->NODE_NLAYER(n); ++k) m->LAYER_THICK(n, k) = h(x(n), y(n), k);
    }

    // Layers of thickness h(x, y, k) at every present node layer, with the
    // column heights and the surface layer's thickness that go with them.
    void setColumns(const std::function<double(double, double, int)>& h)
    {
        setThickness(h);
        for (int n = 1; n <= nnode(); ++n) {
            double column = 0.0;
            for (int k = 1; k <= m->NODE_NLAYER(n); ++k) column += m->LAYER_THICK(n, k);
            m->COLUMN_HEIGHT(n, 1) = column;
            m->H_SURF(n) = m->LAYER_THICK(n, 1);
        }
    }

    // The bed and interface friction of the step coefficients' tests:
    // Manning's form, g n^2 with n = 0.03, an interface stress of 0.01.
    void setStepFriction(layerflow::GlobalConditions& gc)
    {
        gc.ROUGH_MODE = 1;
        m->ELEM_GN2.fill(gc.GRAVITY * 0.0009);
        m->INTER_STRESS_COEF.fill(0.01);
    }

    // Still, wet water of fresh density in layers of thickness `thick` at
    // every present node layer: the thicknesses, column heights, surface
    // layer, wet flags and layer bottoms.
    void setStandingLayers(double thick)
    {
        setThickness([thick](double, double, int) { return thick; });
        for (int n = 1; n <= nnode(); ++n) {
            m->COLUMN_HEIGHT(n, 1) = m->NODE_NLAYER(n) * thick;
            m->H_SURF(n) = thick;
            for (int k = 1; k <= m->NODE_NLAYER(n); ++k) {
                m->WET_LAYER(n, k) = 1;
                m->LAYER_BOT_DEPTH(n, k) = (k - 1) * thick;
            }
        }
        m->DENSITY.fill(1000.0);
    }

    // Sets a node field f(n, k) = v(x, y, k) for every node and layer.
    void setField(solver::FArray<double, 2>& f, const std::function<double(double, double, int)>& v)
    {
        for (int n = 1; n <= static_cast<int>(f.extent(1)); ++n)
            for (int k = 1; k <= static_cast<int>(f.extent(2)); ++k) f(n, k) = v(x(n), y(n), k);
    }

    // Sum over the nodes of layer k of a node field.
    double layerSum(const solver::FArray<double, 2>& f, int k) const
    {
        double s = 0.0;
        for (int n = 1; n <= nnode(); ++n) s += f(n, k);
        return s;
    }

    // Volume of layer k over the listed triangles that have it, for a
    // thickness linear over each triangle: area * mean node thickness.
    double layerVolume(int k) const
    {
        double v = 0.0;
        for (int i = 1; i <= m->LAYER_NELEM(1); ++i) {
            if (m->ACTIVE_ELEM_NLAYER(i) < k) continue;
            const int e = m->ELEM_LIST(i);
            v += m->ELEM_AREA(e) *
                 (m->LAYER_THICK(grid.ELEM_N1(e), k) + m->LAYER_THICK(grid.ELEM_N2(e), k) +
                  m->LAYER_THICK(grid.ELEM_N3(e), k)) /
                 3.0;
        }
        return v;
    }

    double area() const
    {
        double a = 0.0;
        for (int e = 1; e <= nelem(); ++e) a += m->ELEM_AREA(e);
        return a;
    }
};

// Builds the model on the given mesh (counter-clockwise triangles).
// `sizes` may set further counts (the water-quality models) before the
// arrays are allocated.
inline void buildLayeredModel(LayeredModel& lm, const Mesh& mesh, double xSplit = 1e30, int shallowLayers = 3,
                              bool density = true, const std::function<void(layerflow::Dimensions&)>& sizes = {})
{
    using namespace layerflow;
    resetGlobals();
    GlobalConditions& gc = conditions();
    const Constants& c = constants();
    gc.GRAVITY = widen(9.8f);
    gc.GRADIENT_CODE = 1;
    gc.DT = 2.0;
    gc.RHO_WATER = 1000.0;
    gc.NLAYER = 3;
    if (density) gc.icon(6) = 1;
    lm.width = *std::max_element(mesh.x.begin(), mesh.x.end()) - *std::min_element(mesh.x.begin(), mesh.x.end());
    lm.height = *std::max_element(mesh.y.begin(), mesh.y.end()) - *std::min_element(mesh.y.begin(), mesh.y.end());
    lm.grid.NODE_X.allocate(mesh.nnode());
    lm.grid.NODE_Y.allocate(mesh.nnode());
    for (int n = 1; n <= mesh.nnode(); ++n) {
        lm.grid.NODE_X(n) = mesh.x[static_cast<std::size_t>(n - 1)];
        lm.grid.NODE_Y(n) = mesh.y[static_cast<std::size_t>(n - 1)];
    }
    const int nelem = static_cast<int>(mesh.triangles.size() / 3);
    lm.grid.ELEM_N1.allocate(nelem);
    lm.grid.ELEM_N2.allocate(nelem);
    lm.grid.ELEM_N3.allocate(nelem);
    for (int e = 1; e <= nelem; ++e) {
        lm.grid.ELEM_N1(e) = mesh.triangles[static_cast<std::size_t>(3 * (e - 1))];
        lm.grid.ELEM_N2(e) = mesh.triangles[static_cast<std::size_t>(3 * (e - 1) + 1)];
        lm.grid.ELEM_N3(e) = mesh.triangles[static_cast<std::size_t>(3 * (e - 1) + 2)];
    }
    Dimensions& d = lm.d;
    d.NNODE = gc.NNODE = mesh.nnode();
    d.NELEM = gc.NELEM = nelem;
    d.NLAYER = 3;
    // The node codes of the closed mesh and the widths of its neighbourhood
    // tables.
    ModelArrays pre;
    pre.NODE_CODE.allocate(mesh.nnode());
    pre.BND_NNODE.allocate(1);
    pre.BND_NODES.allocate(1, 1);
    gc.NBOUND = 0;
    SETUP_BOUNDARY_GROUPS(lm.grid, pre, gc);
    const TopologyWidths tw = topologyWidths(lm.grid, pre.NODE_CODE, c);
    d.NODE_ELEM_W = std::max(1, tw.NODE_ELEM_W);
    d.NODE_ADJ_W2 = std::max(1, tw.NODE_ADJ_W2);
    d.NODE_ADJ_W3 = std::max(1, tw.NODE_ADJ_W3);
    d.ELEM_ADJ_W1 = std::max(1, tw.ELEM_ADJ_W1);
    d.ELEM_ADJ_W2 = std::max(1, tw.ELEM_ADJ_W2);
    d.ELEM_ADJ_W3 = std::max(1, tw.ELEM_ADJ_W3);
    d.NELEM_EDDY = nelem; // every eddy method's terms
    if (density) {
        d.NNODE_DEN = d.NNODE;
        d.NELEM_DEN = d.NELEM;
    }
    if (sizes) sizes(d);
    ModelArrays& m = *lm.m;
    allocateModelArrays(m, d, false);
    m.NODE_CODE = pre.NODE_CODE;
    ELEMENT_AREAS_GRADIENTS(lm.grid, m, gc, c);
    MESH_TOPOLOGY(lm.grid, m, c);
    FEM_CONSTANTS(femIntegrals());
    BOUNDARY_NORMALS(lm.grid, m, gc, c, femIntegrals());

    // Deep triangles (centroid left of xSplit) first in the active list.
    std::vector<int> deep, shallow;
    for (int e = 1; e <= nelem; ++e) {
        const double cx = (lm.x(lm.grid.ELEM_N1(e)) + lm.x(lm.grid.ELEM_N2(e)) + lm.x(lm.grid.ELEM_N3(e))) / 3.0;
        (cx < xSplit || shallowLayers == 3 ? deep : shallow).push_back(e);
    }
    int i = 0;
    for (const auto* list : {&deep, &shallow}) {
        for (int e : *list) {
            ++i;
            m.ELEM_LIST(i) = e;
            m.ELEM_LIST_NODES(i, 1) = lm.grid.ELEM_N1(e);
            m.ELEM_LIST_NODES(i, 2) = lm.grid.ELEM_N2(e);
            m.ELEM_LIST_NODES(i, 3) = lm.grid.ELEM_N3(e);
            m.ACTIVE_ELEM_NLAYER(i) = list == &deep ? 3 : shallowLayers;
            for (int r = 1; r <= 3; ++r) {
                const int n = m.ELEM_LIST_NODES(i, r);
                m.NODE_NLAYER(n) = std::max(m.NODE_NLAYER(n), m.ACTIVE_ELEM_NLAYER(i));
            }
        }
    }
    m.LAYER_NELEM(1) = nelem;
    m.LAYER_NELEM(2) = shallowLayers >= 2 ? nelem : static_cast<int>(deep.size());
    m.LAYER_NELEM(3) = static_cast<int>(deep.size());
    for (int n = 1; n <= d.NNODE; ++n)
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) m.ACTIVE_LAYER(n, k) = 1;
    m.LAY_DEP(1) = 2.0;
    m.LAY_DEP(2) = 3.0;
    for (int k = 1; k <= 3; ++k) m.DEN_INT(k) = 1000.0;
}

// The same on [0, w] x [0, h] with triangles of at most maxArea.
inline void buildLayeredModel(LayeredModel& lm, double w, double h, double maxArea, double xSplit = 1e30,
                              int shallowLayers = 3, bool density = true,
                              const std::function<void(layerflow::Dimensions&)>& sizes = {})
{
    buildLayeredModel(lm, meshPolygon({{0, 0}, {w, 0}, {w, h}, {0, h}}, maxArea), xSplit, shallowLayers, density,
                      sizes);
    lm.width = w;
    lm.height = h;
}

// The water-quality inflow point 1 at node 1, between its boundary
// neighbours 2 and 3 at `dprev` and `dnext` m, of outward direction
// (cos, sin).
inline void qualityInflowNode(layerflow::ModelArrays& m, double dprev, double dnext, double cos, double sin)
{
    m.WQ_INFLOW_NODE(1) = 1;
    m.WQ_INFLOW_POS(1) = 1;
    m.BND_PREV(1) = 2;
    m.BND_NEXT(1) = 3;
    m.BND_DPREV(1) = dprev;
    m.BND_DNEXT(1) = dnext;
    m.BND_COS(1) = cos;
    m.BND_SIN(1) = sin;
}

} // namespace lftest
