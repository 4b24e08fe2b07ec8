#pragma once

// layerflow_eddy4 on the step benchmarks' basin (ModelBasin.h): the
// eddy-viscosity coefficients of every triangle and layer, and the
// program's own arrays with the squared spans of the basin's triangles.

#include "ModelBasin.h"

#include "layerflow/eddy4/Eddy4Arrays.h"

namespace lfbench {

// The coefficients H and A of every triangle and layer, 0.1.
inline void eddyCoefficients(lftest::Startup& s)
{
    for (std::int32_t t = 1; t <= s.grid.nelem(); ++t)
        for (std::int32_t k = 1; k <= kLayers; ++k) s.m->EDY_PAR_H(t, k) = s.m->EDY_PAR_A(t, k) = 0.1;
}

// The arrays of layerflow_eddy4 on the basin.
inline void eddy4Arrays(lftest::Startup& s, eddy4::Eddy4Arrays& e)
{
    const ModelArrays& m = *s.m;
    const std::int32_t nelem = s.grid.nelem(), nnode = s.grid.nnode();
    e.ELEM_XSPAN_SQ.allocate(nelem);
    e.ELEM_YSPAN_SQ.allocate(nelem);
    e.VISC_LIST_ELEM.allocate(nelem);
    e.PRESSURE_STEP.allocate(nnode, kLayers);
    for (std::int32_t t = 1; t <= nelem; ++t) {
        e.ELEM_XSPAN_SQ(t) = m.ELEM_SPAN_X(t) * m.ELEM_SPAN_X(t);
        e.ELEM_YSPAN_SQ(t) = m.ELEM_SPAN_Y(t) * m.ELEM_SPAN_Y(t);
    }
}

} // namespace lfbench
