#pragma once

// The start-up state of a one-layer flow on a mesh for the sediment
// routines (one layer, or the layers of layerDepths; open-boundary groups): the sediment extents on (one grain class of 1 mm unless given,
// S_S = 1.65), every node wet and active at depth h, LUMPED_AREA of layer 1
// from the active triangles, a Manning coefficient n on every triangle, and
// the velocity field (u, v)(x, y) of the surface layer.

#include "layerflow/testsupport/Startup.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace sedtest {

struct FlowMesh {
    std::unique_ptr<lftest::Startup> s;
    layerflow::ModelArrays& m() { return *s->m; }
    layerflow::GlobalConditions& gc() { return s->gc; }

    FlowMesh(const lftest::Mesh& mesh, double h, double manning, int ngrain = 1, std::vector<double> layerDepths = {},
             std::vector<std::vector<int>> groups = {})
    {
        lftest::StartupInput in;
        in.mesh = mesh;
        in.groups = groups;
        in.layerDepths = layerDepths;
        in.depth.assign(static_cast<std::size_t>(mesh.nnode()), h);
        in.dimensions = [&](layerflow::Dimensions& d) {
            d.NNODE_SED = d.NNODE;
            d.NELEM_SED = d.NELEM;
            d.NGRAIN_SED = ngrain;
            d.NBED_SED = 15;
        };
        s = lftest::startUp(in);
        layerflow::GlobalConditions& g = s->gc;
        layerflow::ModelArrays& a = *s->m;
        g.icon(13) = 1;
        g.NGRAIN = ngrain;
        g.S_S = 1.65;
        g.DDM = 0.25;
        for (int k = 1; k <= ngrain; ++k) {
            a.GRAIN_DIAM(k) = 0.001 * k;
            a.GRAIN_SGD(k) = g.S_S * g.GRAVITY * a.GRAIN_DIAM(k);
            a.FALL_VELOCITY(k) = 0.1 * k;
        }
        for (std::int32_t e = 1; e <= s->d.NELEM; ++e) a.ELEM_GN2(e) = g.GRAVITY * manning * manning;
        for (std::int32_t n = 1; n <= s->d.NNODE; ++n) a.LUMPED_AREA(n, 1) = 0.0;
        for (std::int32_t l = 1; l <= a.LAYER_NELEM(1); ++l) {
            for (int c = 1; c <= 3; ++c) a.LUMPED_AREA(a.ELEM_LIST_NODES(l, c), 1) += a.ELEM_AREA3(a.ELEM_LIST(l));
        }
    }

    void velocity(const std::function<void(double, double, double&, double&)>& uv)
    {
        for (std::int32_t n = 1; n <= s->d.NNODE; ++n)
            uv(s->grid.NODE_X(n), s->grid.NODE_Y(n), m().U_VEL(n, 1), m().V_VEL(n, 1));
    }
};

} // namespace sedtest
