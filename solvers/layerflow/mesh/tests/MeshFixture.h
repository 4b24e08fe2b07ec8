/*
 * Gives the tests a Grid with node and element numbers counted from 1, along with matching node
 * codes and table dimensions. In buildCgalMesh the node number travels as the vertex info, so the
 * Grid arrays, the handle list and the triangulation agree on which node is which. boundaryCodes
 * and meshDims read a finished Grid, so they come after buildCgalMesh or makeGrid.
 */
#pragma once

// Test meshes: a CGAL Delaunay triangulation of a jittered point grid on a
// rectangle, and small hand-made meshes.

#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <map>
#include <random>
#include <vector>

namespace lftest {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb>;
using Delaunay = CGAL::Delaunay_triangulation_2<K, Tds>;

struct CgalMesh {
    Delaunay dt;
    layerflow::Grid grid;
    // These handles point into dt of the same object; in a copied CgalMesh they would still refer
    // to the source's triangulation.
    std::vector<Delaunay::Vertex_handle> handle; // by node number - 1
    double width = 0, height = 0;
};

// n x n points on [0, w] x [0, h]; interior points jittered.
inline void buildCgalMesh(CgalMesh& m, int n, double w, double h, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::vector<std::pair<K::Point_2, int>> pts;
    // n must be at least 2, or the spacing divides by zero.
    const double dx = w / (n - 1), dy = h / (n - 1);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double x = i * dx, y = j * dy;
            // The rim stays unjittered, so the hull is the full rectangle and the areas sum to w *
            // h. Inside, shifts of at most 0.3 of a spacing leave neighbours at least 0.4 apart,
            // so no two points merge.
            if (i > 0 && i < n - 1 && j > 0 && j < n - 1) {
                x += jitter(rng) * dx;
                y += jitter(rng) * dy;
            }
            pts.emplace_back(K::Point_2(x, y), static_cast<int>(pts.size()) + 1);
        }
    m.dt.insert(pts.begin(), pts.end());
    m.width = w;
    m.height = h;
    const int nnode = static_cast<int>(pts.size());
    m.grid.NODE_X.allocate(nnode);
    m.grid.NODE_Y.allocate(nnode);
    m.handle.assign(static_cast<std::size_t>(nnode), {});
    // The triangulation need not keep its vertices in the order of pts, so info() picks the slot,
    // not a running counter.
    for (auto v = m.dt.finite_vertices_begin(); v != m.dt.finite_vertices_end(); ++v) {
        m.grid.NODE_X(v->info()) = v->point().x();
        m.grid.NODE_Y(v->info()) = v->point().y();
        m.handle[static_cast<std::size_t>(v->info() - 1)] = v;
    }
    const int nelem = static_cast<int>(m.dt.number_of_faces());
    m.grid.ELEM_N1.allocate(nelem);
    m.grid.ELEM_N2.allocate(nelem);
    m.grid.ELEM_N3.allocate(nelem);
    int e = 0;
    for (auto f = m.dt.finite_faces_begin(); f != m.dt.finite_faces_end(); ++f) {
        ++e; // CGAL faces are counter-clockwise
        m.grid.ELEM_N1(e) = f->vertex(0)->info();
        m.grid.ELEM_N2(e) = f->vertex(1)->info();
        m.grid.ELEM_N3(e) = f->vertex(2)->info();
    }
}

// Node codes: 1 on an edge of only one triangle, else 0.
inline void boundaryCodes(const layerflow::Grid& g, solver::FArray<std::int32_t, 1>& code)
{
    std::map<std::pair<int, int>, int> edges;
    for (int e = 1; e <= g.nelem(); ++e) {
        const int n[3] = {g.ELEM_N1(e), g.ELEM_N2(e), g.ELEM_N3(e)};
        for (int k = 0; k < 3; ++k) {
            const int a = n[k], b = n[(k + 1) % 3];
            // Sorting the pair makes 2-5 and 5-2 one key; two counter-clockwise neighbours run
            // along their shared edge in opposite directions.
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    // Only the 1s are written below; the other nodes rely on allocate leaving 0.
    code.allocate(g.nnode());
    for (const auto& kv : edges) {
        if (kv.second == 1) {
            code(kv.first.first) = 1;
            code(kv.first.second) = 1;
        }
    }
}

// A grid from explicit lists.
inline layerflow::Grid makeGrid(const std::vector<std::pair<double, double>>& xy,
                                const std::vector<std::array<int, 3>>& tri)
{
    layerflow::Grid g;
    g.NODE_X.allocate(xy.size());
    g.NODE_Y.allocate(xy.size());
    for (std::size_t i = 0; i < xy.size(); ++i) {
        // The arrays count from 1 and the vectors from 0. Node numbers inside tri are already
        // 1-based and go in unchanged.
        g.NODE_X(i + 1) = xy[i].first;
        g.NODE_Y(i + 1) = xy[i].second;
    }
    g.ELEM_N1.allocate(tri.size());
    g.ELEM_N2.allocate(tri.size());
    g.ELEM_N3.allocate(tri.size());
    for (std::size_t e = 0; e < tri.size(); ++e) {
        g.ELEM_N1(e + 1) = tri[e][0];
        g.ELEM_N2(e + 1) = tri[e][1];
        g.ELEM_N3(e + 1) = tri[e][2];
    }
    return g;
}

// Dimensions of a flow-only run on grid g with the given table widths.
inline layerflow::Dimensions meshDims(const layerflow::Grid& g, int nlayer = 1, int width = 20, int nbound = 0,
                                      int bndMax = 1)
{
    layerflow::Dimensions d;
    d.NNODE = g.nnode();
    d.NELEM = g.nelem();
    d.NLAYER = nlayer;
    d.NBOUND = nbound;
    d.NBND_NODE_MAX = bndMax;
    // The other widths scale with this one: 20 gives 80 for NODE_ADJ_W2 and 240 for ELEM_ADJ_W3.
    d.NODE_ELEM_W = width;
    d.NODE_ADJ_W2 = 4 * width;
    d.NODE_ADJ_W3 = width;
    d.ELEM_ADJ_W1 = 2 * width;
    d.ELEM_ADJ_W2 = 4 * width;
    d.ELEM_ADJ_W3 = 12 * width;
    return d;
}

} // namespace lftest
