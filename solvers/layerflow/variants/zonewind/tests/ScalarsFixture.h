#pragma once

// What the scalar tests of layerflow_zonewind share: the fields of each
// water-quality model in the order of its boundary routine, and the sizes
// of a run with that model.

#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mixing/ScalarDiffusion.h"

#include <string>
#include <vector>

namespace zwtest {

using layerflow::Dimensions;
using layerflow::ModelArrays;
using Real2 = solver::FArray<double, 2>;
using Real3 = solver::FArray<double, 3>;
using layerflow::groupSlice;

// The fields of a water-quality model (ICON(7) = model) in the order of its
// boundary routine, the plankton groups as views; with their loss arrays.
struct Fields {
    std::vector<Real2> views;
    std::vector<Real2*> c, loss;
    std::vector<std::string> names;
};

inline Fields fieldsOf(ModelArrays& m, int model)
{
    Fields f;
    f.views.reserve(64);
    auto add = [&f](Real2& c, Real2& loss, const std::string& name) {
        f.c.push_back(&c);
        f.loss.push_back(&loss);
        f.names.push_back(name);
    };
    auto groups = [&](Real3& c, Real3& loss, const std::string& name) {
        for (std::int64_t g = 1; g <= c.extent(3); ++g) {
            Real2* cg = &f.views.emplace_back(groupSlice(c, g));
            add(*cg, f.views.emplace_back(groupSlice(loss, g)), name + "(" + std::to_string(g) + ")");
        }
    };
    if (model == 1) add(m.COD, m.COD_LOSS, "COD");
    if (model == 2) {
        add(m.COD, m.COD_LOSS, "COD");
        add(m.RIN6, m.RIN6_LOSS, "RIN6");
        add(m.RON6, m.RON6_LOSS, "RON6");
        add(m.TIN6, m.TIN6_LOSS, "TIN6");
        add(m.TON6, m.TON6_LOSS, "TON6");
        add(m.DO6, m.DO6_LOSS, "DO6");
    }
    if (model == 3) {
        groups(m.CHL10, m.CHL10_LOSS, "CHL10");
        groups(m.ZPN10, m.ZPN10_LOSS, "ZPN10");
        add(m.RIN10, m.RIN10_LOSS, "RIN10");
        add(m.RPO10, m.RPO10_LOSS, "RPO10");
        add(m.RDO10, m.RDO10_LOSS, "RDO10");
        add(m.TNI10, m.TNI10_LOSS, "TNI10");
        add(m.TNPO10, m.TNPO10_LOSS, "TNPO10");
        add(m.TNDO10, m.TNDO10_LOSS, "TNDO10");
        add(m.DO10, m.DO10_LOSS, "DO10");
        add(m.SS10, m.SS10_LOSS, "SS10");
    }
    return f;
}

// The water-quality sizes of a model with two phytoplankton and two
// zooplankton groups, nodes the model's rows.
inline void qualitySizes(Dimensions& d, int model)
{
    if (model >= 1) {
        d.NNODE_WQ = d.NNODE;
        d.NELEM_WQ = d.NELEM;
    }
    if (model == 2) {
        d.NNODE_WQ6 = d.NNODE;
        d.NELEM_WQ6 = d.NELEM;
    }
    if (model == 3) {
        d.NNODE_WQ10 = d.NNODE;
        d.NELEM_WQ10 = d.NELEM;
        d.NPHYTO = 2;
        d.NZOO = 2;
    }
}

} // namespace zwtest
