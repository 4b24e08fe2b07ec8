// The arrays of layerflow_zonewind that layerflow does not have, written
// like ModelArrayList.h (one line per array: name, element type, rank,
// extents) and expanded with ArrayListSupport.h. Later stages add a line
// for each further array their routines introduce. No include guard.

// ---- Copies on the present layers ----
// Each holds its source on the layers 1 .. NODE_NLAYER(i) of node i (the
// interfaces 1 .. NODE_NLAYER(i) - 1 for W_VEL_LAYER) and 0 below.
LF_ARRAY(U_VEL_LAYER, double, 2, (NNODE, NLAYER))      // U_VEL on the present layers
LF_ARRAY(V_VEL_LAYER, double, 2, (NNODE, NLAYER))      // V_VEL on the present layers
LF_ARRAY(W_VEL_LAYER, double, 2, (NNODE, NLAYER))      // W_VEL on the present interfaces
LF_ARRAY(LAYER_THICK_STEP, double, 2, (NNODE, NLAYER)) // LAYER_THICK of the flow stages
LF_ARRAY(TEMPERATURE_PREV, double, 2, (NNODE_DEN, NLAYER))
LF_ARRAY(CHLORINITY_PREV, double, 2, (NNODE_DEN, NLAYER))
LF_ARRAY(DENSITY_PREV, double, 2, (NNODE_DEN, NLAYER))
LF_ARRAY(COD_PREV, double, 2, (NNODE_WQ, NLAYER))
LF_ARRAY(RIN6_PREV, double, 2, (NNODE_WQ6, NLAYER))
LF_ARRAY(RON6_PREV, double, 2, (NNODE_WQ6, NLAYER))
LF_ARRAY(TIN6_PREV, double, 2, (NNODE_WQ6, NLAYER))
LF_ARRAY(TON6_PREV, double, 2, (NNODE_WQ6, NLAYER))
LF_ARRAY(DO6_PREV, double, 2, (NNODE_WQ6, NLAYER))
LF_ARRAY(RIN10_PREV, double, 2, (NNODE_WQ10, NLAYER))
LF_ARRAY(RPO10_PREV, double, 2, (NNODE_WQ10, NLAYER))
LF_ARRAY(RDO10_PREV, double, 2, (NNODE_WQ10, NLAYER))
LF_ARRAY(TNI10_PREV, double, 2, (NNODE_WQ10, NLAYER))
LF_ARRAY(TNPO10_PREV, double, 2, (NNODE_WQ10, NLAYER))
LF_ARRAY(TNDO10_PREV, double, 2, (NNODE_WQ10, NLAYER))
LF_ARRAY(DO10_PREV, double, 2, (NNODE_WQ10, NLAYER))
LF_ARRAY(SS10_PREV, double, 2, (NNODE_WQ10, NLAYER))
LF_ARRAY(CHL10_PREV, double, 3, (NNODE_WQ10, NLAYER, NPHYTO))
LF_ARRAY(ZPN10_PREV, double, 3, (NNODE_WQ10, NLAYER, NZOO))
LF_ARRAY(SUS_CONC_PREV, double, 3, (NNODE_SED, NGRAIN_SED, NLAYER))

// ---- Wind held per triangle ----
LF_ARRAY(ELEM_WIND_SPEED, double, 1, (NELEM)) // wind speed (m/s), filled by the hydraulic reader
LF_ARRAY(ELEM_WIND_DIR, double, 1, (NELEM))   // wind direction (degrees), filled by the hydraulic reader
LF_ARRAY(ELEM_WIND_TAU_X, double, 1, (NELEM)) // kinematic surface stress, x (WIND_STRESS_ZONES)
LF_ARRAY(ELEM_WIND_TAU_Y, double, 1, (NELEM)) // kinematic surface stress, y (WIND_STRESS_ZONES)

// ---- COD-based simple ecosystem model ----
LF_ARRAY(COD6_PRC, double, 2, (NELEM_WQ6, NLAYER)) // COD production rate per triangle and layer (1/s)

// ---- Momentum terms ----
// The wind loads (ELEM_WIND_LOADX/Y) are WIND_FORCE_X/Y of the model record,
// held here by triangle number (layerflow: by surface list position).
LF_ARRAY(ELEM_SLOPE_X, double, 1, (NELEM))      // x gradient of WATER_LEVEL, by position (STRAIN_RATES)
LF_ARRAY(ELEM_SLOPE_Y, double, 1, (NELEM))      // y gradient of WATER_LEVEL, by position (STRAIN_RATES)
LF_ARRAY(ELEM_BED_LOADX, double, 2, (NELEM, 3)) // bed friction of the bottom layer, by position and corner
LF_ARRAY(ELEM_BED_LOADY, double, 2, (NELEM, 3))
LF_ARRAY(ELEM_VEG_LOADX, double, 2, (NELEM, 3)) // vegetation drag of the bottom layer, by position and corner
LF_ARRAY(ELEM_VEG_LOADY, double, 2, (NELEM, 3))
LF_ARRAY(NODE_WIND_SPEED, double, 1, (NNODE)) // area-weighted mean ELEM_WIND_SPEED of the node's triangles

// ---- Water-quality return groups ----
// The return state of the boundary groups of kind 7 (returnBranch,
// Scalars.h), per group, node position and layer: the direction of the flow
// at the last call (1 inflow, -1 outflow) and, per constituent, the value
// that inflow carries.
LF_ARRAY(BND_FLOW_DIR, std::int32_t, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_COD, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_RIN6, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_RON6, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_TIN6, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_TON6, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_DO6, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_RIN10, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_RPO10, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_RDO10, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_TNI10, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_TNPO10, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_TNDO10, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_DO10, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_SS10, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER))
LF_ARRAY(BND_RETURN_CHL10, double, 4, (NBOUND, NBND_NODE_MAX, NLAYER, NPHYTO))
LF_ARRAY(BND_RETURN_ZPN10, double, 4, (NBOUND, NBND_NODE_MAX, NLAYER, NZOO))
