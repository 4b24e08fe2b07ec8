// The model arrays of a run: one line per array with its element type,
// rank and extents (each a dimension count of Dimensions, or 3), and what
// it holds. This list is the glossary of the solver's arrays.
//
// Include it after defining LF_ARRAY(NAME, TYPE, RANK, EXTENTS); EXTENTS is
// a parenthesised list in the dimension names. No include guard: the list
// is expanded several times.
//
// Arrays of a switched-off model get extent 1 through their model counts
// (NNODE_DEN, NNODE_WQ, ...), so every call list stays the same. The
// table read only by the scalar transport (ELEM_MASS_INVH) has NELEM_SCALAR
// positions (the transport forms the advection and diffusion matrices
// ELEM_ADV_MAT, ELEM_DIFF_MAT_X/Y block by block where it reads them, so
// that their tables are no longer read), ELEM_RING_NODES (read
// only by the density model) NELEM_DEN triangles, the friction terms and
// velocity ranges that only the eddy methods 1 to 4 read (FRIC_X/Y,
// ELEM_URANGE/VRANGE) NELEM_EDDY positions; the tables no routine
// reads (marked (*)) hold one entry in every dimension but those of 3, and
// the formulas that fill them fill them only where a table holds every
// listed entry (tests allocate them in full to check them); so does
// RING4_ELEMS, whose rows the wet/dry pass forms where it needs them, and
// U_ENTRY, V_ENTRY, W_ENTRY, the velocities continuity took, which the
// velocity correction of the pressure option keeps (NNODE x NLAYER) for the
// scalar transport of the step. Names of
// the form ROUTINE_Ak are arrays known only as argument k of that routine
// until its own code names them. The element matrices of the geometry
// (ELEM_MATRIX, ELEM_MATRIX_3D, ELEM_KXX/KYY/KXY, ELEM_MASS3, ELEM_MASS4)
// and the pressure weights PRESS_WEIGHT are no arrays of this list: the
// record forms them where they are read from the triangle tables and
// ELEM_NODE_THICK (ModelArrays.h, ElementTables.h).

// ---- Mesh and geometry, per node ----
LF_ARRAY(NODE_CODE, std::int32_t, 1, (NNODE))       // boundary code: 0 interior, 1, 2, 3 (boundary groups 2 and 3)
LF_ARRAY(BED_ELEV, double, 1, (NNODE))              // bed elevation (node attribute "Elevation")
LF_ARRAY(DEPTH_INIT, double, 1, (NNODE))            // initial water depth ("DEPTH_00"); floored to 0 below HMIN
LF_ARRAY(INIT_ELEV, double, 1, (NNODE))             // values written as "Initial Elevation (m)"
LF_ARRAY(LAY_AREA, std::int32_t, 1, (NNODE))        // layer-level area of the node (attribute LAY_AREA)
LF_ARRAY(NODE_SURVEY_SET, std::int32_t, 1, (NNODE)) // survey set of the node, 0 when none
LF_ARRAY(NODE_LAY_GROUP, std::int32_t, 1, (NNODE))  // layer-level group of the node
LF_ARRAY(NODE_RING_COUNT, std::int32_t, 1, (NNODE)) // entries of the neighbour ring (neighbours + 2)
LF_ARRAY(NODE_RING, std::int32_t, 2,
         (NNODE, NODE_ELEM_W))                // neighbour ring, counter-clockwise, with an extra entry at each end
LF_ARRAY(NODE_NNBR, std::int32_t, 1, (NNODE)) // entries of NODE_NBRS
LF_ARRAY(NODE_NBRS, std::int32_t, 2, (NNODE, NODE_ELEM_W)) // the node itself, then its neighbours in triangle order
LF_ARRAY(NODE_RING2_COUNT, std::int32_t, 1, (NNODE))       // entries of NODE_RING2_LIST
LF_ARRAY(NODE_RING2_LIST, std::int32_t, 2, (NNODE, NODE_ADJ_W2)) // NODE_NBRS, then the nodes two steps away
LF_ARRAY(NODE_ELEM_COUNT, std::int32_t, 1, (NNODE))              // triangles at the node
LF_ARRAY(NODE_ELEM_LIST, std::int32_t, 2, (NNODE, NODE_ADJ_W3))  // those triangles, ascending
LF_ARRAY(NODE_RING_DIST, double, 2, (NNODE, NODE_ELEM_W))        // distance to each ring entry
LF_ARRAY(NODE_RING_SIN, double, 2, (1, 1))          // sine of the direction from the ring entry to the node (*)
LF_ARRAY(NODE_RING_COS, double, 2, (1, 1))          // cosine of that direction (*)
LF_ARRAY(NODE_RING_REACH, double, 1, (NNODE))       // largest NODE_RING_DIST of the node
LF_ARRAY(NODE_STEP_LIMIT, std::int32_t, 1, (NNODE)) // per-node step limit of the flow stages
LF_ARRAY(NODE_STEP_COUNT, std::int32_t, 1, (NNODE)) // per-node step counter (level boundaries)
LF_ARRAY(BND_NODE_LIST, std::int32_t, 1, (NNODE))   // open-boundary nodes (code 1 or 3) in node order
LF_ARRAY(BND_PREV, std::int32_t, 1, (NNODE))        // previous boundary neighbour of each listed node
LF_ARRAY(BND_NEXT, std::int32_t, 1, (NNODE))        // next boundary neighbour of each listed node
LF_ARRAY(BND_COS, double, 1, (NNODE))               // cosine of the direction BND_PREV -> BND_NEXT
LF_ARRAY(BND_SIN, double, 1, (NNODE))               // sine of that direction
LF_ARRAY(BND_DPREV, double, 1, (NNODE))             // distance to BND_PREV
LF_ARRAY(BND_DNEXT, double, 1, (NNODE))             // distance to BND_NEXT

// ---- Mesh and geometry, per triangle ----
LF_ARRAY(ELEM_AREA, double, 1, (NELEM))             // triangle area
LF_ARRAY(ELEM_AREA3, double, 1, (NELEM))            // ELEM_AREA * ONE_THIRD
LF_ARRAY(ELEM_DNDX, double, 2, (NELEM, 3))          // x derivatives of the three shape functions
LF_ARRAY(ELEM_DNDY, double, 2, (NELEM, 3))          // y derivatives of the three shape functions
LF_ARRAY(ELEM_SPAN_X, double, 1, (NELEM))           // largest |dx| between two nodes of the triangle
LF_ARRAY(ELEM_SPAN_Y, double, 1, (NELEM))           // largest |dy| between two nodes of the triangle
LF_ARRAY(ELEM_SPAN2_X, double, 1, (NELEM))          // 2 * ELEM_SPAN_X (the span itself in layerflow_eddy4)
LF_ARRAY(ELEM_SPAN2_Y, double, 1, (NELEM))          // 2 * ELEM_SPAN_Y (the span itself in layerflow_eddy4)
LF_ARRAY(ELEM_SLOPE_X, double, 1, (NELEM))          // sine of the x slope of the initial water surface
LF_ARRAY(ELEM_SLOPE_Y, double, 1, (NELEM))          // sine of the y slope of the initial water surface
LF_ARRAY(ELEM_AREA_BED, double, 1, (NELEM))         // area of the triangle draped on the bed (3-D)
LF_ARRAY(ELEM_AREA_REL, double, 1, (NELEM))         // ELEM_AREA over the smallest area (at most 1e10)
LF_ARRAY(ELEM_MANNING, double, 1, (NELEM))          // roughness of the triangle
LF_ARRAY(ELEM_GN2, double, 1, (NELEM))              // GRAVITY * n^2 from ELEM_MANNING
LF_ARRAY(VEG_COEF, double, 1, (NELEM))              // vegetation coefficient ("TR_EFCT")
LF_ARRAY(VEG_TOP, double, 1, (NELEM))               // vegetation height per triangle
LF_ARRAY(ELEM_MATRIX_ROWSUM, double, 2, (NELEM, 3)) // row sums of ELEM_MATRIX
LF_ARRAY(ELEM_SPARE_MATRIX, double, 3, (1, 3, 3))   // passed along, read by no routine: one triangle
LF_ARRAY(ELEM_GRADMASS1, double, 1, (NELEM))        // first diagonal entry of (grad product) x M2
LF_ARRAY(ELEM_GRADMASS2, double, 1, (NELEM))        // second diagonal entry
LF_ARRAY(ELEM_GRADMASS3, double, 1, (NELEM))        // third diagonal entry
LF_ARRAY(RING4_NELEM, std::int32_t, 1, (NELEM))     // triangles within four steps
LF_ARRAY(RING4_ELEMS, std::int32_t, 2, (1, 1))      // those triangles (*: the wet/dry pass forms its rows)
LF_ARRAY(STENCIL1_NNODE, std::int32_t, 1, (NELEM))  // nodes of the one-step stencil
LF_ARRAY(STENCIL1_NODES, std::int32_t, 2, (1, 1))   // own three nodes, then those of the triangles one step away (*)
LF_ARRAY(ELEM_RING_COUNT, std::int32_t, 1, (NELEM)) // nodes of the two-step stencil
LF_ARRAY(ELEM_RING_NODES, std::int32_t, 2,
         (NELEM_DEN, ELEM_ADJ_W2)) // own three nodes, then the nodes of the triangles two steps away (density model)

// ---- Flow state per node and layer ----
LF_ARRAY(U_VEL, double, 2, (NNODE, NLAYER))                 // x velocity
LF_ARRAY(V_VEL, double, 2, (NNODE, NLAYER))                 // y velocity
LF_ARRAY(W_VEL, double, 2, (NNODE, NLAYER))                 // vertical velocity at the layer interfaces
LF_ARRAY(LAYER_THICK, double, 2, (NNODE, NLAYER))           // layer thickness
LF_ARRAY(Z_BOT, double, 2, (NNODE, NLAYER))                 // level of the lower boundary of each layer
LF_ARRAY(H_SURF, double, 1, (NNODE))                        // surface-layer thickness; level = H_SURF + Z_BOT(i,1)
LF_ARRAY(NODE_NLAYER, std::int32_t, 1, (NNODE))             // layers present at the node
LF_ARRAY(WET_LAYER, std::int32_t, 2, (NNODE, NLAYER))       // 1 = node layer wet
LF_ARRAY(ACTIVE_LAYER, std::int32_t, 2, (NNODE, NLAYER))    // 1 = node layer present
LF_ARRAY(COLUMN_HEIGHT, double, 2, (NNODE, NLAYER))         // height of the top of layer k above the bed
LF_ARRAY(WATER_LEVEL, double, 1, (NNODE))                   // H_SURF + Z_BOT(i,1)
LF_ARRAY(REF_LEVEL, double, 1, (NNODE))                     // reference water level
LF_ARRAY(LEVEL_RISE, double, 1, (NNODE))                    // rise of the level above REF_LEVEL
LF_ARRAY(TARGET_LEVEL, double, 1, (NNODE))                  // target interface level of the re-layering
LF_ARRAY(CONT_RHS, double, 1, (NNODE))                      // right-hand side of the continuity step
LF_ARRAY(CONT_RHS_EXTRA, double, 1, (NNODE))                // its extra term
LF_ARRAY(SURF_RATE, double, 1, (NNODE))                     // rate of change of the water level of the last step
LF_ARRAY(MOM_RHS_U, double, 2, (NNODE, NLAYER))             // x momentum right-hand side, cleared every step
LF_ARRAY(MOM_RHS_V, double, 2, (NNODE, NLAYER))             // y momentum right-hand side, cleared every step
LF_ARRAY(NODE_SPEED, double, 2, (NNODE, NLAYER))            // horizontal speed at present node layers
LF_ARRAY(NODE_VOLUME, double, 2, (NNODE, NLAYER))           // lumped node volume per layer
LF_ARRAY(NODE_DT_VOLUME, double, 2, (NNODE, NLAYER))        // DT / NODE_VOLUME, 0 where the volume is 0
LF_ARRAY(LUMPED_MASS, double, 2, (NNODE, NLAYER))           // lumped row sums of the element matrices per node layer
LF_ARRAY(LUMPED_AREA, double, 2, (NNODE, NLAYER))           // lumped thirds of the areas per node layer
LF_ARRAY(QX_SPEED, double, 2, (NNODE, NLAYER))              // friction term, x (read by EDDY_VISCOSITY)
LF_ARRAY(QY_SPEED, double, 2, (NNODE, NLAYER))              // friction term, y (read by EDDY_VISCOSITY)
LF_ARRAY(DU_IFACE, double, 2, (NNODE, NLAYER))              // U(k) - U(k + 1) at start-up, read by EDDY_VISCOSITY
LF_ARRAY(DV_IFACE, double, 2, (NNODE, NLAYER))              // V(k) - V(k + 1) at start-up, read by EDDY_VISCOSITY
LF_ARRAY(LAYER_BOT_NODES, std::int32_t, 2, (NNODE, NLAYER)) // column k: the nodes whose bottom layer is k, ascending
LF_ARRAY(LAYER_BOT_DEPTH, double, 2, (NNODE, NLAYER))       // depth of the lower face of layer k below that of layer 1
LF_ARRAY(POISSON_PRESSURE, double, 2, (NNODE, NLAYER))      // pressure of the Poisson velocity correction
LF_ARRAY(U_ENTRY, double, 2, (1, 1))                        // U_VEL on entry to the velocity correction (formed there)
LF_ARRAY(V_ENTRY, double, 2, (1, 1))                        // V_VEL on entry to the velocity correction (formed there)
LF_ARRAY(W_ENTRY, double, 2, (1, 1))                        // W_VEL on entry to the velocity correction (formed there)
LF_ARRAY(INIT_SCALARS_A16, std::int32_t, 1, (NNODE))        // per-node value used only by INIT_SCALARS

// ---- Layer and element bookkeeping ----
LF_ARRAY(LAYER_NELEM, std::int32_t, 1, (NLAYER))            // active triangles in each layer
LF_ARRAY(ELEM_LIST, std::int32_t, 1, (NELEM))               // active triangles (list position -> triangle)
LF_ARRAY(ELEM_LIST_NODES, std::int32_t, 2, (NELEM, 3))      // their three nodes
LF_ARRAY(ACTIVE_ELEM_NLAYER, std::int32_t, 1, (NELEM))      // layers of the k-th active triangle
LF_ARRAY(ACTIVE_ELEM_MANNING, double, 1, (NELEM))           // roughness of the k-th active surface triangle
LF_ARRAY(REF_SLOPE_X, double, 1, (NELEM))                   // GRAVITY * d(REF_LEVEL)/dx over the k-th active triangle
LF_ARRAY(REF_SLOPE_Y, double, 1, (NELEM))                   // GRAVITY * d(REF_LEVEL)/dy over the k-th active triangle
LF_ARRAY(LAYER_BOT_NNODE, std::int32_t, 1, (NLAYER))        // nodes whose bottom layer is k (INIT_LAYER_LEVELS, SETLY2)
LF_ARRAY(LAYER_EDGE_COUNT, std::int32_t, 1, (NLAYER))       // layer-edge nodes in each layer
LF_ARRAY(LAYER_EDGE_NODE, std::int32_t, 2, (NNODE, NLAYER)) // layer-edge nodes
LF_ARRAY(LAYER_EDGE_END1, std::int32_t, 2, (NNODE, NLAYER)) // first edge neighbour
LF_ARRAY(LAYER_EDGE_END2, std::int32_t, 2, (NNODE, NLAYER)) // second edge neighbour
LF_ARRAY(LAYER_EDGE_FLAG, std::int32_t, 2, (NNODE, NLAYER)) // kept-edge flag
LF_ARRAY(LAYER_EDGE_COS, double, 2, (NNODE, NLAYER))        // cosine of the direction between the edge neighbours
LF_ARRAY(LAYER_EDGE_SIN, double, 2, (NNODE, NLAYER))        // sine of that direction
LF_ARRAY(REMAP_NLAYER, std::int32_t, 1, (NNODE))            // new layer counts of the re-layering
LF_ARRAY(REMAP_THICK, double, 2, (NNODE, NLAYER))           // new layer thicknesses of the re-layering
LF_ARRAY(REMAP_NODE_WORK, double, 1, (NNODE))               // node work field of the re-layering
LF_ARRAY(LAY_DEP, double, 1, (NLAYER))                      // layer depths from the conditions ("LAY_DEP")
LF_ARRAY(INTER_STRESS_COEF, double, 2, (NELEM, NLAYER))     // interlayer stress coefficient ("INTER_STRESS")
LF_ARRAY(EDY_PAR_H, double, 2, (NELEM, NLAYER))             // eddy-viscosity parameter (horizontal)
LF_ARRAY(EDY_PAR_A, double, 2, (NELEM, NLAYER))             // eddy-viscosity parameter (second)
LF_ARRAY(EDDY_DIFF_V, double, 2, (NELEM, NLAYER)) // vertical diffusivity of the scalars per list position and interface
LF_ARRAY(LAYER_ELEM_MASS, double, 3,
         (NELEM, 6, NLAYER)) // thickness-weighted element matrix per layer, its six symmetric entries (symmetricSlot)
LF_ARRAY(ELEM_GRADH_XX, double, 4, (1, 3, 3, 1))    // ELEM_KXX weighted by the mean layer thickness (*)
LF_ARRAY(ELEM_GRADH_YY, double, 4, (1, 3, 3, 1))    // ELEM_KYY weighted by the mean layer thickness (*)
LF_ARRAY(ELEM_GRADH_XY, double, 4, (1, 3, 3, 1))    // ELEM_KXY weighted by the mean layer thickness (*)
LF_ARRAY(ELEM_DIFF_MAT_X, double, 4, (1, 3, 3, 1))  // ELEM_KXX times ELEM_LAYER_THICK_SUM (*)
LF_ARRAY(ELEM_DIFF_MAT_Y, double, 4, (1, 3, 3, 1))  // ELEM_KYY times ELEM_LAYER_THICK_SUM (*)
LF_ARRAY(ELEM_DIFF_MAT_XY, double, 4, (1, 3, 3, 1)) // mixed diffusion matrix (*)
LF_ARRAY(ELEM_MASS_INVH, double, 3,
         (NELEM_SCALAR, 6, NLAYER)) // element matrix divided by the layer thicknesses, its six symmetric entries
                                    // (symmetricSlot), read by the diffusion routines
LF_ARRAY(ELEM_ADV_MAT, double, 4, (1, 3, 3, 1))          // advection matrix per list position and layer (*)
LF_ARRAY(ELEM_NODE_THICK, double, 3, (NELEM, 3, NLAYER)) // sum over m of ELEM_MATRIX(e, r, m) * LAYER_THICK(n_m, k)
LF_ARRAY(ELEM_LAYER_THICK_SUM, double, 2,
         (NELEM, NLAYER))                              // sum of the three node thicknesses per list position and layer
LF_ARRAY(ELEM_LAYER_THICK, double, 2, (NELEM, NLAYER)) // ELEM_LAYER_THICK_SUM * ONE_THIRD
LF_ARRAY(THICK_SLOPE_X, double, 2, (NELEM, NLAYER))    // x gradient of the layer thickness per list position and layer
LF_ARRAY(THICK_SLOPE_Y, double, 2, (NELEM, NLAYER))    // y gradient of the layer thickness per list position and layer
LF_ARRAY(VEG_HEIGHT, double, 2, (NELEM, NLAYER))       // vegetated height of each layer per triangle
LF_ARRAY(IFACE_FRICTION, double, 2, (NELEM, NLAYER))   // friction factor of the interface below layer k, by position
LF_ARRAY(IFACE_FRICTION_BASE, double, 2, (NELEM, NLAYER)) // GRAVITY * INTER_STRESS_COEF^2, by position
LF_ARRAY(ELEM_DEPTH, double, 1, (NELEM))                  // mean water depth of the three nodes, by position
LF_ARRAY(BED_FRICTION, double, 1, (NELEM))                // bed friction factor, by position
LF_ARRAY(LAYER_GRAV_RATIO, double, 1, (NLAYER))           // GRAVITY * reference density of layer 1 / that of layer k
LF_ARRAY(FRIC_X, double, 2, (NELEM_EDDY, NLAYER))         // friction term x, read by the eddy methods 1 and 2
LF_ARRAY(FRIC_Y, double, 2, (NELEM_EDDY, NLAYER))         // friction term y, read by the eddy methods 1 and 2
LF_ARRAY(ELEM_URANGE, double, 2, (NELEM_EDDY, NLAYER))    // velocity range x, read by the eddy methods 1 to 4
LF_ARRAY(ELEM_VRANGE, double, 2, (NELEM_EDDY, NLAYER))    // velocity range y, read by the eddy methods 1 to 4
LF_ARRAY(ELEM_UPEAK, double, 2, (NELEM, NLAYER)) // friction term, read by EDDY_VISCOSITY and the diffusion routines
LF_ARRAY(ELEM_VPEAK, double, 2, (NELEM, NLAYER)) // friction term, read by EDDY_VISCOSITY and the diffusion routines
LF_ARRAY(EDDY_VISC_X, double, 2,
         (NELEM, NLAYER)) // horizontal eddy viscosity x of the step, read by the diffusion routines
LF_ARRAY(EDDY_VISC_Y, double, 2,
         (NELEM, NLAYER)) // horizontal eddy viscosity y of the step, read by the diffusion routines
LF_ARRAY(EDDY_VISCOSITY_A31, double, 2, (NELEM, NLAYER)) // min of EDDY_VISC_X/Y by position (layerflow_eddy4)
LF_ARRAY(LEVEL_SLOPE_X, double, 1, (NELEM))              // x gradient of LEVEL_RISE, by position
LF_ARRAY(LEVEL_SLOPE_Y, double, 1, (NELEM))              // y gradient of LEVEL_RISE, by position
LF_ARRAY(BED_FRICTION_FX, double, 2, (NELEM, 3))         // x bed friction per position and corner of the step
LF_ARRAY(BED_FRICTION_FY, double, 2, (NELEM, 3))         // y bed friction per position and corner of the step
LF_ARRAY(EDDY_VISCOSITY_A63, double, 2, (NELEM, 3))      // vegetation drag x of the bottom layer, by position
LF_ARRAY(EDDY_VISCOSITY_A64, double, 2, (NELEM, 3))      // vegetation drag y of the bottom layer, by position
LF_ARRAY(WIND_FORCE_X, double, 2, (NELEM, 3))            // wind force per surface list position and corner, x
LF_ARRAY(WIND_FORCE_Y, double, 2, (NELEM, 3))            // wind force per surface list position and corner, y
LF_ARRAY(BOTTOM_VOLUME, double, 1, (NELEM))     // per-triangle value set by INIT_SCALARS, read by SURFACE_HEAT_BUDGET
LF_ARRAY(SHEAR_MAG, double, 2, (NNODE, NLAYER)) // magnitude of (DU_IFACE, DV_IFACE), work of VERTICAL_SHEAR
LF_ARRAY(KZ_NODE, double, 2, (NNODE, NLAYER))   // vertical diffusivity per node and interface, work of RICHARDSON_KZ

// ---- Boundary groups (rows: groups, or the k-th group of one type) ----
LF_ARRAY(BND_NNODE, std::int32_t, 1, (NBOUND))                // nodes of each group
LF_ARRAY(BND_NODES, std::int32_t, 2, (NBOUND, NBND_NODE_MAX)) // node numbers of each group, in boundary order
LF_ARRAY(BND_TYPE, std::int32_t, 1,
         (NBOUND)) // "IPON_IN": 1 tide, 2 level series, 3 discharge, 4 H-Q, 5 level and discharge
LF_ARRAY(TIDE_GROUP, std::int32_t, 1, (NBOUND))        // group of the k-th tide group
LF_ARRAY(TIDE_COUNT, std::int32_t, 1, (NBOUND))        // constituents of the k-th tide group
LF_ARRAY(T_PERIOD, double, 2, (NBOUND, NTIDE_CONST))   // period (hours) of each constituent
LF_ARRAY(AMPLITUDE, double, 2, (NBOUND, NTIDE_CONST))  // amplitude of each constituent
LF_ARRAY(PHASE_S, double, 2, (NBOUND, NTIDE_CONST))    // phase at the group's first node
LF_ARRAY(PHASE_N, double, 2, (NBOUND, NTIDE_CONST))    // phase at the group's last node
LF_ARRAY(AVRG_WELE, double, 2, (NBOUND, NTIDE_CONST))  // mean level of each constituent
LF_ARRAY(TIDE_OMEGA, double, 2, (NBOUND, NTIDE_CONST)) // 2 pi / (T_PERIOD * 3600), 0 where T_PERIOD is 0
LF_ARRAY(TIDE_PHASE_NODE, double, 3,
         (NBOUND, NBND_NODE_MAX, NTIDE_CONST))                 // phase of each constituent at each group node
LF_ARRAY(TIDE_NODES, std::int32_t, 2, (NBOUND, NBND_NODE_MAX)) // node numbers of the k-th tide group
LF_ARRAY(LEVEL_GROUP, std::int32_t, 1, (NBOUND))               // group of the k-th level-series group
LF_ARRAY(LEVEL_GROUP_TYPE, std::int32_t, 1, (NBOUND))          // its type (2 or 5)
LF_ARRAY(LEVEL_SER_LEN, std::int32_t, 1, (NBOUND))             // its series length plus 1
LF_ARRAY(TIME_EL_OUT, double, 2, (NBOUND, NSERIES))            // level series: times
LF_ARRAY(ELV_OUT, double, 2, (NBOUND, NSERIES))                // level series: levels
LF_ARRAY(DISCH_GROUP, std::int32_t, 1, (NBOUND))               // group of the k-th discharge group
LF_ARRAY(DISCH_SER_LEN, std::int32_t, 1, (NBOUND))             // its series length plus 1
LF_ARRAY(HYDRO_TIME, double, 2, (NBOUND, NSERIES))             // hydrograph: times
LF_ARRAY(HYDRO_QQ, double, 2, (NBOUND, NSERIES))               // hydrograph: discharges
LF_ARRAY(DISCH_SERIES_LEVEL, double, 2, (NBOUND, NSERIES))     // further discharge series, only listed in the echo
LF_ARRAY(HQ_GROUP, std::int32_t, 1, (NBOUND))                  // group of the k-th H-Q group
LF_ARRAY(H_Q_PARM_A, double, 1, (NBOUND))                      // H-Q coefficient A
LF_ARRAY(H_Q_PARM_B, double, 1, (NBOUND))                      // H-Q coefficient B
LF_ARRAY(BND_NX, double, 2, (NBOUND, NBND_NODE_MAX))           // unit normal at each group node, x
LF_ARRAY(BND_NY, double, 2, (NBOUND, NBND_NODE_MAX))           // unit normal at each group node, y
LF_ARRAY(BND_CHORD_COS, double, 1, (NBOUND))                   // cosine of the chord first -> last node of a group
LF_ARRAY(BND_CHORD_SIN, double, 1, (NBOUND))                   // sine of that chord
LF_ARRAY(DISCH_INNER_NODES, std::int32_t, 2, (NBOUND, 2 * NBND_NODE_MAX)) // nodes just inside each discharge group
LF_ARRAY(DISCH_INNER_NNODE, std::int32_t, 1, (NBOUND))                    // their count
LF_ARRAY(BND_SEG_LEN, double, 2, (NBOUND, NBND_NODE_MAX)) // length of the edge from group node j to j + 1
LF_ARRAY(BND_AREA_PREV, double, 3,
         (NBOUND, NBND_NODE_MAX, NLAYER)) // per group node and layer, set by INIT_LAYER_LEVELS
LF_ARRAY(BND_AREA_NEXT, double, 3,
         (NBOUND, NBND_NODE_MAX, NLAYER)) // per group node and layer, set by INIT_LAYER_LEVELS

// ---- Inflow/outflow points ----
LF_ARRAY(INFLOW_NODE, std::int32_t, 1, (NINFLOW_PT))       // node of each point
LF_ARRAY(INFLOW_POS, std::int32_t, 1, (NINFLOW_PT))        // its position in BND_NODE_LIST
LF_ARRAY(WQ_INFLOW_NODE, std::int32_t, 1, (NINFLOW_PT))    // node of each water-quality point
LF_ARRAY(WQ_INFLOW_POS, std::int32_t, 1, (NINFLOW_PT))     // its position in BND_NODE_LIST
LF_ARRAY(INFLOW_NQ, std::int32_t, 1, (NINFLOW_PT))         // rows of the discharge series of each point
LF_ARRAY(INFLOW_WQ_NROW, std::int32_t, 1, (NINFLOW_PT))    // rows of the water-quality series of each point
LF_ARRAY(INFLOW_PRT, std::int32_t, 1, (NINFLOW_PT))        // "ICB_PRT" of its item: 2 = temperature, chlorinity given
LF_ARRAY(INFLOW_CHLOR, double, 1, (NINFLOW_PT))            // inflow chlorinity
LF_ARRAY(INFLOW_TEMP, double, 1, (NINFLOW_PT))             // inflow temperature
LF_ARRAY(INFLOW_DO6, double, 1, (NINFLOW_PT))              // inflow dissolved oxygen (simple model)
LF_ARRAY(INFLOW_DO10, double, 1, (NINFLOW_PT))             // inflow dissolved oxygen (detailed model)
LF_ARRAY(INFLOW_QTIME, double, 2, (NINFLOW_PT, NSERIES))   // discharge series: times
LF_ARRAY(INFLOW_Q, double, 2, (NINFLOW_PT, NSERIES))       // discharge series: discharges
LF_ARRAY(INFLOW_WQ_TIME, double, 2, (NINFLOW_PT, NSERIES)) // water-quality series: times
LF_ARRAY(INFLOW_COD1, double, 2, (NINFLOW_PT, NSERIES))    // COD load (single substance)
LF_ARRAY(INFLOW_COD6, double, 2, (NINFLOW_PT, NSERIES))    // COD load (simple model)
LF_ARRAY(INFLOW_PI6, double, 2, (NINFLOW_PT, NSERIES))     // inorganic phosphorus load
LF_ARRAY(INFLOW_PO6, double, 2, (NINFLOW_PT, NSERIES))     // organic phosphorus load
LF_ARRAY(INFLOW_TNI6, double, 2, (NINFLOW_PT, NSERIES))    // inorganic nitrogen load
LF_ARRAY(INFLOW_TNO6, double, 2, (NINFLOW_PT, NSERIES))    // organic nitrogen load
LF_ARRAY(INFLOW_PI10, double, 2, (NINFLOW_PT, NSERIES))    // inorganic phosphorus load (detailed)
LF_ARRAY(INFLOW_PDO10, double, 2, (NINFLOW_PT, NSERIES))   // dissolved organic phosphorus load
LF_ARRAY(INFLOW_PPO10, double, 2, (NINFLOW_PT, NSERIES))   // particulate organic phosphorus load
LF_ARRAY(INFLOW_TNI10, double, 2, (NINFLOW_PT, NSERIES))   // inorganic nitrogen load (detailed)
LF_ARRAY(INFLOW_TNDO10, double, 2, (NINFLOW_PT, NSERIES))  // dissolved organic nitrogen load
LF_ARRAY(INFLOW_TNPO10, double, 2, (NINFLOW_PT, NSERIES))  // particulate organic nitrogen load
LF_ARRAY(INFLOW_SS10, double, 2, (NINFLOW_PT, NSERIES))    // suspended solids load
LF_ARRAY(INFLOW_CHL10, double, 2, (NINFLOW_PT, NPHYTO))    // inflow value per phytoplankton group
LF_ARRAY(INFLOW_ZPN10, double, 2, (NINFLOW_PT, NZOO))      // inflow value per zooplankton group

// ---- Layer-level sections ----
LF_ARRAY(GROUP_NSECTION, std::int32_t, 1, (NSECTION))                    // reference sections of each group (area)
LF_ARRAY(SECTION_LEFT_NODE, std::int32_t, 2, (NSECTION, NSECTION_PT))    // left bank base node
LF_ARRAY(SECTION_RIGHT_NODE, std::int32_t, 2, (NSECTION, NSECTION_PT))   // right bank base node
LF_ARRAY(SECTION_NNODE, std::int32_t, 2, (NSECTION, NSECTION_PT))        // nodes of the section
LF_ARRAY(LAY_DM_PAR, std::int32_t, 2, (NSECTION, NSECTION_PT))           // level option of the section
LF_ARRAY(LAY_DM_LV, double, 2, (NSECTION, NSECTION_PT))                  // level of the section
LF_ARRAY(SECTION_NODES, std::int32_t, 3, (NSECTION, NSECTION_PT, NNODE)) // nodes of the mean-level range
LF_ARRAY(STRETCH_FLAG, std::int32_t, 2, (NSECTION, NSECTION_PT))         // stretch that begins at the section
LF_ARRAY(STRETCH_NNODE, std::int32_t, 2, (NSECTION, NSECTION_PT))        // nodes of that stretch
LF_ARRAY(STRETCH_NODES, std::int32_t, 3, (NSECTION, NSECTION_PT, NNODE)) // nodes of each stretch
LF_ARRAY(STRETCH_COEF_A, double, 3, (NSECTION, NSECTION_PT, NNODE))      // first coefficient of each stretch node
LF_ARRAY(STRETCH_COEF_B, double, 3, (NSECTION, NSECTION_PT, NNODE))      // second coefficient of each stretch node

// ---- Meteorological series ----
LF_ARRAY(WIND_SER_TIME, double, 1, (NWIND_SERIES))  // wind series: times
LF_ARRAY(WIND_SER_SPEED, double, 1, (NWIND_SERIES)) // wind series: speeds
LF_ARRAY(WIND_SER_DIR, double, 1, (NWIND_SERIES))   // wind series: directions (degrees)
LF_ARRAY(HEAT_SER_TIME, double, 1, (NHEAT_SERIES))  // heat series: times
LF_ARRAY(HEAT_SER_QQS, double, 1, (NHEAT_SERIES))   // heat series: solar radiation
LF_ARRAY(HEAT_SER_QCL, double, 1, (NHEAT_SERIES))   // heat series: cloud cover
LF_ARRAY(HEAT_SER_QTMP, double, 1, (NHEAT_SERIES))  // heat series: air temperature
LF_ARRAY(HEAT_SER_QSDP, double, 1, (NHEAT_SERIES))  // heat series: humidity

#include "layerflow/core/ScalarArrayList.h"
