// The arrays of layerflow_eddy4 that layerflow does not have, written like
// ModelArrayList.h (one line per array: name, element type, rank, extents)
// and expanded with ArrayListSupport.h. No include guard.

// ---- Element geometry ----
LF_ARRAY(ELEM_XSPAN_SQ, double, 1, (NELEM)) // ELEM_SPAN_X squared (ELEMENT_AREAS_GRADIENTS)
LF_ARRAY(ELEM_YSPAN_SQ, double, 1, (NELEM)) // ELEM_SPAN_Y squared (ELEMENT_AREAS_GRADIENTS)

// ---- Mixing length and Smagorinsky with A = 0 ----
LF_ARRAY(VISC_LIST_ELEM, std::int32_t, 1, (NELEM)) // triangle whose viscosity each list position holds (0: none)

// ---- Pressure option (PRSS_FRX = 1) ----
LF_ARRAY(PRESSURE_STEP, double, 2, (NNODE, NLAYER)) // pressure increment of each node and layer at start-up
