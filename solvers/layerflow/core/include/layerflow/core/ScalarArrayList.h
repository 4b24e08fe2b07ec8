// The model arrays of the scalar models (density, water quality, sediment);
// expanded together with ModelArrayList.h. Same form and rules.
// TEMPERATURE, CHLORINITY, DENSITY and DO6 have NNODE_DEN_FIELD and
// NNODE_WQ6_FIELD rows: those of their model, or NNODE in a program that
// keeps them at full size whatever models are on (layerflow_zonewind).

// ---- Density model (NNODE_DEN, NELEM_DEN) ----
LF_ARRAY(TEMPERATURE, double, 2, (NNODE_DEN_FIELD, NLAYER)) // water temperature (degrees C)
LF_ARRAY(CHLORINITY, double, 2, (NNODE_DEN_FIELD, NLAYER))  // chlorinity
LF_ARRAY(DENSITY, double, 2, (NNODE_DEN_FIELD, NLAYER))     // density (kg/m3) from temperature and chlorinity
LF_ARRAY(TEMPERATURE_LOSS, double, 2, (NNODE_DEN, NLAYER))  // rate array of TEMPERATURE
LF_ARRAY(CHLORINITY_LOSS, double, 2, (NNODE_DEN, NLAYER))   // rate array of CHLORINITY
LF_ARRAY(DCL_VERT, double, 2, (NNODE_DEN, NLAYER))          // vertical differences of chlorinity, Cl(k) - Cl(k + 1)
LF_ARRAY(DT_VERT, double, 2, (NNODE_DEN, NLAYER))           // vertical differences of temperature, T(k) - T(k + 1)
LF_ARRAY(DEN_DIFF_EX, double, 2, (NELEM_DEN, NLAYER)) // effective x diffusivity of the step per list position and layer
LF_ARRAY(DEN_DIFF_EY, double, 2, (NELEM_DEN, NLAYER)) // effective y diffusivity of the step per list position and layer
LF_ARRAY(DEN_DIFF_H1, double, 2, (NELEM_DEN, NLAYER)) // horizontal diffusion of temperature and chlorinity
LF_ARRAY(DEN_DIFF_H2, double, 2, (NELEM_DEN, NLAYER)) // second horizontal diffusion value (= DEN_DIFF_H1)
LF_ARRAY(DEN_DIFF_V, double, 2, (NELEM_DEN, NLAYER))  // vertical diffusion value
LF_ARRAY(ELEM_GRAV_DENSITY, double, 2, (NELEM_DEN, NLAYER)) // GRAVITY / mean density per active triangle and layer
LF_ARRAY(HEAT_FORCE, double, 2, (NELEM_DEN, 3))             // surface heat term per surface list position and corner
LF_ARRAY(HEAT_FLUX_NODE, double, 1, (NNODE_DEN))            // surface heat flux per node, work of SURFACE_HEAT_EXCHANGE
LF_ARRAY(DEN_PRESS_SUM, double, 3, (1, 3, 1))               // (g/1000) row sums of ELEM_TENSOR4_H, by position (*)
LF_ARRAY(DEN_GRAD_X, double, 2, (NELEM_DEN, NLAYER))        // x gradient of DENSITY per position and layer
LF_ARRAY(DEN_GRAD_Y, double, 2, (NELEM_DEN, NLAYER))        // y gradient of DENSITY per position and layer
LF_ARRAY(ELEM_TENSOR4_H, double, 3,
         (1, 10, 1)) // ELEM_MASS4 weighted by the layer thickness, by corner triple (tensor4Slot; density model) (*)
LF_ARRAY(TTT_INT, double, 2, (NNODE, NLAYER))                      // initial temperature per node and layer
LF_ARRAY(SAL_INT, double, 2, (NNODE, NLAYER))                      // initial chlorinity per node and layer
LF_ARRAY(DEN_INT, double, 1, (NLAYER))                             // initial (constant) density per layer
LF_ARRAY(DEN_BND_TYPE, std::int32_t, 1, (NBOUND))                  // density boundary kind ("IBCON_06")
LF_ARRAY(DEN_RATE, double, 1, (NBOUND))                            // dilution coefficient per group
LF_ARRAY(TMP_BND, double, 2, (NBOUND, NLAYER))                     // boundary temperature per group and layer
LF_ARRAY(SAL_BND, double, 2, (NBOUND, NLAYER))                     // boundary chlorinity per group and layer
LF_ARRAY(TMP_BND_NODE, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER)) // boundary temperature per group node and layer
LF_ARRAY(SAL_BND_NODE, double, 3, (NBOUND, NBND_NODE_MAX, NLAYER)) // boundary chlorinity per group node and layer

// ---- Water quality, shared by the three models (NNODE_WQ, NELEM_WQ) ----
LF_ARRAY(COD, double, 2, (NNODE_WQ, NLAYER))        // COD (g/m3)
LF_ARRAY(COD_LOSS, double, 2, (NNODE_WQ, NLAYER))   // rate arrays of COD
LF_ARRAY(COD_GAIN, double, 2, (NNODE_WQ, NLAYER))   // gain rate of COD (COD)
LF_ARRAY(COD_VERT, double, 2, (NNODE_WQ, NLAYER))   // vertical differences of COD
LF_ARRAY(COD_INIT, double, 2, (NNODE_WQ, NLAYER))   // initial COD
LF_ARRAY(WQ_DIFF_HX, double, 2, (NELEM_WQ, NLAYER)) // horizontal diffusion of the constituents
LF_ARRAY(WQ_DIFF_HY, double, 2, (NELEM_WQ, NLAYER)) // second horizontal diffusion (= WQ_DIFF_HX)
LF_ARRAY(WQ_DIFF_V, double, 2, (NELEM_WQ, NLAYER))  // vertical diffusion of the constituents
LF_ARRAY(WQ_DIFF_EX, double, 2, (NELEM_WQ, NLAYER)) // effective x diffusivity of the water-quality constituents
LF_ARRAY(WQ_DIFF_EY, double, 2, (NELEM_WQ, NLAYER)) // effective y diffusivity of the water-quality constituents
LF_ARRAY(BRG_COD, double, 1, (NELEM_WQ))            // COD bed release per triangle
LF_ARRAY(DCY_COD, double, 2, (NELEM_WQ, NLAYER))    // COD decay rate
LF_ARRAY(WSC_COD, double, 2, (NELEM_WQ, NLAYER))    // COD settling velocity
LF_ARRAY(PRC_COD, double, 2, (NELEM_WQ, NLAYER))    // COD internal production
LF_ARRAY(WQ_BND_TYPE, std::int32_t, 1, (NBOUND)) // water-quality boundary mode: 1 per layer, 2 load series, 7 dilution
LF_ARRAY(WQ_BND_NPT, std::int32_t, 1, (NBOUND))  // rows of the boundary load series
LF_ARRAY(WQ_BND_RATE, double, 1, (NBOUND))       // dilution coefficient ("IPON_RATE")
LF_ARRAY(BC_COD, double, 2, (NBOUND, NLAYER))    // COD boundary value per group and layer
LF_ARRAY(WQ_BND_TIME, double, 2, (NBOUND, NSERIES)) // boundary load series: times
LF_ARRAY(BL_COD, double, 2, (NBOUND, NSERIES))      // boundary load series: COD
LF_ARRAY(OUT_COD, double, 2, (NNODE, NLAYER))       // COD as written to the results

// ---- Simple ecosystem model (NNODE_WQ6, NELEM_WQ6) ----
LF_ARRAY(RIN6, double, 2, (NNODE_WQ6, NLAYER))      // inorganic phosphorus
LF_ARRAY(RON6, double, 2, (NNODE_WQ6, NLAYER))      // organic phosphorus
LF_ARRAY(TIN6, double, 2, (NNODE_WQ6, NLAYER))      // inorganic nitrogen
LF_ARRAY(TON6, double, 2, (NNODE_WQ6, NLAYER))      // organic nitrogen
LF_ARRAY(DO6, double, 2, (NNODE_WQ6_FIELD, NLAYER)) // dissolved oxygen
LF_ARRAY(RIN6_LOSS, double, 2, (NNODE_WQ6, NLAYER)) // loss arrays (DO6_LOSS is the net rate)
LF_ARRAY(RON6_LOSS, double, 2, (NNODE_WQ6, NLAYER)) // loss rate of RON6 (organic phosphorus)
LF_ARRAY(TIN6_LOSS, double, 2, (NNODE_WQ6, NLAYER)) // loss rate of TIN6 (inorganic nitrogen)
LF_ARRAY(TON6_LOSS, double, 2, (NNODE_WQ6, NLAYER)) // loss rate of TON6 (organic nitrogen)
LF_ARRAY(DO6_LOSS, double, 2, (NNODE_WQ6, NLAYER))  // loss rate of DO6 (dissolved oxygen)
LF_ARRAY(RIN6_GAIN, double, 2, (NNODE_WQ6, NLAYER)) // gain arrays
LF_ARRAY(RON6_GAIN, double, 2, (NNODE_WQ6, NLAYER)) // gain rate of RON6 (organic phosphorus)
LF_ARRAY(TIN6_GAIN, double, 2, (NNODE_WQ6, NLAYER)) // gain rate of TIN6 (inorganic nitrogen)
LF_ARRAY(TON6_GAIN, double, 2, (NNODE_WQ6, NLAYER)) // gain rate of TON6 (organic nitrogen)
LF_ARRAY(RIN6_VERT, double, 2, (NNODE_WQ6, NLAYER)) // vertical differences of RIN6
LF_ARRAY(RON6_VERT, double, 2, (NNODE_WQ6, NLAYER)) // vertical differences of RON6
LF_ARRAY(TIN6_VERT, double, 2, (NNODE_WQ6, NLAYER)) // vertical differences of TIN6
LF_ARRAY(TON6_VERT, double, 2, (NNODE_WQ6, NLAYER)) // vertical differences of TON6
LF_ARRAY(DO6_VERT, double, 2, (NNODE_WQ6, NLAYER))  // vertical differences of DO6
LF_ARRAY(RIN6_INIT, double, 2, (NNODE_WQ6, NLAYER)) // initial values of the five constituents
LF_ARRAY(RON6_INIT, double, 2, (NNODE_WQ6, NLAYER)) // initial value of RON6 (organic phosphorus)
LF_ARRAY(TIN6_INIT, double, 2, (NNODE_WQ6, NLAYER)) // initial value of TIN6 (inorganic nitrogen)
LF_ARRAY(TON6_INIT, double, 2, (NNODE_WQ6, NLAYER)) // initial value of TON6 (organic nitrogen)
LF_ARRAY(DO6_INIT, double, 2, (NNODE_WQ6, NLAYER))  // initial value of DO6 (dissolved oxygen)
LF_ARRAY(BRG_RIN6, double, 1, (NELEM_WQ6))          // phosphorus bed release
LF_ARRAY(BRG_TNT6, double, 1, (NELEM_WQ6))          // nitrogen bed release
LF_ARRAY(CNB_DO6, double, 1, (NELEM_WQ6))           // oxygen parameter per triangle
LF_ARRAY(PRC_RIN6, double, 2, (NELEM_WQ6, NLAYER))  // kinetic parameters per triangle and layer
LF_ARRAY(PRC_TNT6, double, 2, (NELEM_WQ6, NLAYER))  // nitrogen internal production per triangle and layer
LF_ARRAY(PRC_DO6, double, 2, (NELEM_WQ6, NLAYER))   // oxygen production per triangle and layer
LF_ARRAY(DCY_RIN6, double, 2, (NELEM_WQ6, NLAYER))  // phosphorus decay rate per triangle and layer
LF_ARRAY(WSC_RIN6, double, 2, (NELEM_WQ6, NLAYER))  // phosphorus settling velocity per triangle and layer
LF_ARRAY(DCY_TNT6, double, 2, (NELEM_WQ6, NLAYER))  // nitrogen decay rate per triangle and layer
LF_ARRAY(WSC_TNT6, double, 2, (NELEM_WQ6, NLAYER))  // nitrogen settling velocity per triangle and layer
LF_ARRAY(DCY_DO6, double, 2, (NELEM_WQ6, NLAYER))   // oxygen decay rate per triangle and layer
LF_ARRAY(BC_PI6, double, 2, (NBOUND, NLAYER))       // constant boundary values per group and layer
LF_ARRAY(BC_PO6, double, 2, (NBOUND, NLAYER))       // organic phosphorus boundary value per group and layer
LF_ARRAY(BC_NI6, double, 2, (NBOUND, NLAYER))       // inorganic nitrogen boundary value per group and layer
LF_ARRAY(BC_NO6, double, 2, (NBOUND, NLAYER))       // organic nitrogen boundary value per group and layer
LF_ARRAY(BC_DO6, double, 2, (NBOUND, NLAYER))       // dissolved oxygen boundary value per group and layer
LF_ARRAY(BL_PI6, double, 2, (NBOUND, NSERIES))      // boundary load series per group
LF_ARRAY(BL_PO6, double, 2, (NBOUND, NSERIES))      // boundary load series: organic phosphorus
LF_ARRAY(BL_NI6, double, 2, (NBOUND, NSERIES))      // boundary load series: inorganic nitrogen
LF_ARRAY(BL_NO6, double, 2, (NBOUND, NSERIES))      // boundary load series: organic nitrogen
LF_ARRAY(OUT_TN, double, 2, (NNODE, NLAYER))        // total nitrogen as written (models 2 and 3)
LF_ARRAY(OUT_TP, double, 2, (NNODE, NLAYER))        // total phosphorus as written (models 2 and 3)

// ---- Detailed ecosystem model (NNODE_WQ10, NELEM_WQ10, NPHYTO, NZOO) ----
// (*) No stage of a run writes the plankton gains: they hold one entry, and
// WQ10_UPDATE applies them only where a record holds them in full.
LF_ARRAY(CHL10, double, 3, (NNODE_WQ10, NLAYER, NPHYTO))      // phytoplankton per group
LF_ARRAY(ZPN10, double, 3, (NNODE_WQ10, NLAYER, NZOO))        // zooplankton per group
LF_ARRAY(RIN10, double, 2, (NNODE_WQ10, NLAYER))              // inorganic phosphorus
LF_ARRAY(RPO10, double, 2, (NNODE_WQ10, NLAYER))              // particulate organic phosphorus
LF_ARRAY(RDO10, double, 2, (NNODE_WQ10, NLAYER))              // dissolved organic phosphorus
LF_ARRAY(TNI10, double, 2, (NNODE_WQ10, NLAYER))              // inorganic nitrogen
LF_ARRAY(TNPO10, double, 2, (NNODE_WQ10, NLAYER))             // particulate organic nitrogen
LF_ARRAY(TNDO10, double, 2, (NNODE_WQ10, NLAYER))             // dissolved organic nitrogen
LF_ARRAY(DO10, double, 2, (NNODE_WQ10, NLAYER))               // dissolved oxygen
LF_ARRAY(SS10, double, 2, (NNODE_WQ10, NLAYER))               // suspended solids
LF_ARRAY(CHL10_LOSS, double, 3, (NNODE_WQ10, NLAYER, NPHYTO)) // rate arrays of the plankton groups
LF_ARRAY(ZPN10_LOSS, double, 3, (NNODE_WQ10, NLAYER, NZOO))   // loss rate of ZPN10 (zooplankton)
LF_ARRAY(CHL10_GAIN, double, 3, (1, 1, 1))                    // gain rate of CHL10 (phytoplankton) (*)
LF_ARRAY(ZPN10_GAIN, double, 3, (1, 1, 1))                    // gain rate of ZPN10 (zooplankton) (*)
LF_ARRAY(RIN10_LOSS, double, 2, (NNODE_WQ10, NLAYER))         // loss arrays (DO10_LOSS is the net rate)
LF_ARRAY(RPO10_LOSS, double, 2, (NNODE_WQ10, NLAYER))         // loss rate of RPO10 (particulate organic phosphorus)
LF_ARRAY(RDO10_LOSS, double, 2, (NNODE_WQ10, NLAYER))         // loss rate of RDO10 (dissolved organic phosphorus)
LF_ARRAY(TNI10_LOSS, double, 2, (NNODE_WQ10, NLAYER))         // loss rate of TNI10 (inorganic nitrogen)
LF_ARRAY(TNPO10_LOSS, double, 2, (NNODE_WQ10, NLAYER))        // loss rate of TNPO10 (particulate organic nitrogen)
LF_ARRAY(TNDO10_LOSS, double, 2, (NNODE_WQ10, NLAYER))        // loss rate of TNDO10 (dissolved organic nitrogen)
LF_ARRAY(DO10_LOSS, double, 2, (NNODE_WQ10, NLAYER))          // loss rate of DO10 (dissolved oxygen)
LF_ARRAY(SS10_LOSS, double, 2, (NNODE_WQ10, NLAYER))          // loss rate of SS10 (suspended solids)
LF_ARRAY(RIN10_GAIN, double, 2, (NNODE_WQ10, NLAYER))         // gain arrays (none for DO10)
LF_ARRAY(RPO10_GAIN, double, 2, (NNODE_WQ10, NLAYER))         // gain rate of RPO10 (particulate organic phosphorus)
LF_ARRAY(RDO10_GAIN, double, 2, (NNODE_WQ10, NLAYER))         // gain rate of RDO10 (dissolved organic phosphorus)
LF_ARRAY(TNI10_GAIN, double, 2, (NNODE_WQ10, NLAYER))         // gain rate of TNI10 (inorganic nitrogen)
LF_ARRAY(TNPO10_GAIN, double, 2, (NNODE_WQ10, NLAYER))        // gain rate of TNPO10 (particulate organic nitrogen)
LF_ARRAY(TNDO10_GAIN, double, 2, (NNODE_WQ10, NLAYER))        // gain rate of TNDO10 (dissolved organic nitrogen)
LF_ARRAY(SS10_GAIN, double, 2, (NNODE_WQ10, NLAYER))          // gain rate of SS10 (suspended solids)
LF_ARRAY(CHL10_VERT, double, 3, (NNODE_WQ10, NLAYER, NPHYTO)) // phytoplankton vertical differences
LF_ARRAY(ZPN10_VERT, double, 3, (NNODE_WQ10, NLAYER, NZOO))   // zooplankton vertical differences
LF_ARRAY(RIN10_VERT, double, 2, (NNODE_WQ10, NLAYER))         // vertical differences of RIN10
LF_ARRAY(RPO10_VERT, double, 2, (NNODE_WQ10, NLAYER))         // vertical differences of RPO10
LF_ARRAY(RDO10_VERT, double, 2, (NNODE_WQ10, NLAYER))         // vertical differences of RDO10
LF_ARRAY(TNI10_VERT, double, 2, (NNODE_WQ10, NLAYER))         // vertical differences of TNI10
LF_ARRAY(TNPO10_VERT, double, 2, (NNODE_WQ10, NLAYER))        // vertical differences of TNPO10
LF_ARRAY(TNDO10_VERT, double, 2, (NNODE_WQ10, NLAYER))        // vertical differences of TNDO10
LF_ARRAY(DO10_VERT, double, 2, (NNODE_WQ10, NLAYER))          // vertical differences of DO10
LF_ARRAY(SS10_VERT, double, 2, (NNODE_WQ10, NLAYER))          // vertical differences of SS10
LF_ARRAY(CHL10_INIT, double, 3, (NNODE_WQ10, NLAYER, NPHYTO)) // initial phytoplankton per group
LF_ARRAY(ZPN10_INIT, double, 3, (NNODE_WQ10, NLAYER, NZOO))   // initial zooplankton per group
LF_ARRAY(RIN10_INIT, double, 2, (NNODE_WQ10, NLAYER))         // initial values of the other constituents
LF_ARRAY(RDO10_INIT, double, 2, (NNODE_WQ10, NLAYER))         // initial value of RDO10 (dissolved organic phosphorus)
LF_ARRAY(RPO10_INIT, double, 2, (NNODE_WQ10, NLAYER))         // initial value of RPO10 (particulate organic phosphorus)
LF_ARRAY(TNI10_INIT, double, 2, (NNODE_WQ10, NLAYER))         // initial value of TNI10 (inorganic nitrogen)
LF_ARRAY(TNDO10_INIT, double, 2, (NNODE_WQ10, NLAYER))        // initial value of TNDO10 (dissolved organic nitrogen)
LF_ARRAY(TNPO10_INIT, double, 2, (NNODE_WQ10, NLAYER))        // initial value of TNPO10 (particulate organic nitrogen)
LF_ARRAY(DO10_INIT, double, 2, (NNODE_WQ10, NLAYER))          // initial value of DO10 (dissolved oxygen)
LF_ARRAY(SS10_INIT, double, 2, (NNODE_WQ10, NLAYER))          // initial value of SS10 (suspended solids)
LF_ARRAY(PRCA10_CHL, double, 1, (NPHYTO))                     // phytoplankton group parameters
LF_ARRAY(PRCB10_CHL, double, 1, (NPHYTO))                     // phytoplankton growth parameter b per group
LF_ARRAY(DTCA10_CHL, double, 1, (NPHYTO))                     // phytoplankton death parameter a per group
LF_ARRAY(DTCB10_CHL, double, 1, (NPHYTO))                     // phytoplankton death parameter b per group
LF_ARRAY(BRTA10_CHL, double, 1, (NPHYTO))                     // phytoplankton respiration parameter a per group
LF_ARRAY(BRTB10_CHL, double, 1, (NPHYTO))                     // phytoplankton respiration parameter b per group
LF_ARRAY(BTM10_CHL, double, 1, (NPHYTO))                      // phytoplankton parameter per group
LF_ARRAY(FIS10_CHL, double, 1, (NPHYTO))                      // phytoplankton parameter per group
LF_ARRAY(WSC10_CHL, double, 1, (NPHYTO))                      // phytoplankton settling velocity per group
LF_ARRAY(EXR10_CHL, double, 1, (NPHYTO))                      // phytoplankton excretion rate per group
LF_ARRAY(RTCL10_CHL, double, 1, (NPHYTO))                     // phytoplankton ratio per group
LF_ARRAY(RTPC_RIN10, double, 1, (NPHYTO))                     // phosphorus content of each phytoplankton group
LF_ARRAY(RTPC_TNT10, double, 1, (NPHYTO))                     // nitrogen content of each phytoplankton group
LF_ARRAY(RAT_DOCHL10, double, 1, (NPHYTO))                    // oxygen ratio of each phytoplankton group
LF_ARRAY(CHL_COD_RATIO, double, 1, (NPHYTO))   // COD conversion ratio per phytoplankton group ("RAT_CDCHL_FIX10")
LF_ARRAY(ALZE_ZPN10, double, 1, (NZOO))        // zooplankton group parameters
LF_ARRAY(BTZE_ZPN10, double, 1, (NZOO))        // zooplankton grazing parameter per group
LF_ARRAY(ALZD_ZPN10, double, 1, (NZOO))        // zooplankton death parameter a per group
LF_ARRAY(BTZD_ZPN10, double, 1, (NZOO))        // zooplankton death parameter b per group
LF_ARRAY(RTPZ_RIN10, double, 1, (NZOO))        // phosphorus content of each zooplankton group
LF_ARRAY(RTPZ_TNT10, double, 1, (NZOO))        // nitrogen content of each zooplankton group
LF_ARRAY(RAT_DOZP10, double, 1, (NZOO))        // oxygen ratio of each zooplankton group
LF_ARRAY(ZPN_COD_RATIO, double, 1, (NZOO))     // COD conversion ratio per zooplankton group ("RAT_CDZP_FIX10")
LF_ARRAY(WSCD_RIN10, double, 1, (NNODE_WQ10))  // per-node parameters of the detailed kinetics
LF_ARRAY(BRG_RIN10, double, 1, (NNODE_WQ10))   // phosphorus bed release per node
LF_ARRAY(SPO_RIN10, double, 1, (NNODE_WQ10))   // phosphorus parameter per node
LF_ARRAY(WSCD_TNT10, double, 1, (NNODE_WQ10))  // nitrogen settling parameter per node
LF_ARRAY(BRG_TNT10, double, 1, (NNODE_WQ10))   // nitrogen bed release per node
LF_ARRAY(SPO_TNT10, double, 1, (NNODE_WQ10))   // nitrogen parameter per node
LF_ARRAY(BED_DO_NODE, double, 1, (NNODE_WQ10)) // bed oxygen demand per node
LF_ARRAY(WQ10_BED_WEIGHT, double, 2, (NELEM_WQ10, 3)) // bed exchange weight per triangle and corner (detailed model)
// Kept work of WQ10_KINETICS, one layer at a time (the layer it integrates,
// rewritten at every node for each layer in each call): the net volume rate
// of each phytoplankton and zooplankton group, the settling exchange of each
// phytoplankton group, the net volume rates of RIN10, RPO10, RDO10, TNI10,
// TNPO10, TNDO10, DO10 (WQ10_NET_RATE columns 1-7), the settling exchange of
// RPO10, TNPO10, SS10 (WQ10_SETTLE_DIV columns 1-3; layer slot 2 of the two
// settling tables holds the settling flux out of the layer above) and the bed
// and surface terms per node (WQ10_BED_TERMS columns: bed release of
// phosphorus and nitrogen, phosphorus and nitrogen carried up with the
// solids, resuspension of the solids, reaeration).
LF_ARRAY(PHY_RATE, double, 3, (NNODE_WQ10, 1, NPHYTO))       // net volume rate per phytoplankton group
LF_ARRAY(PHY_SETTLE_DIV, double, 3, (NNODE_WQ10, 2, NPHYTO)) // settling exchange and flux per phytoplankton group
LF_ARRAY(ZOO_NET_RATE, double, 3, (NNODE_WQ10, 1, NZOO))     // net volume rate per zooplankton group
LF_ARRAY(WQ10_NET_RATE, double, 3, (NNODE_WQ10, 1, 7))       // net volume rates of the other constituents
LF_ARRAY(WQ10_SETTLE_DIV, double, 3, (NNODE_WQ10, 2, 3))     // settling exchange and flux of the settling constituents
LF_ARRAY(WQ10_BED_TERMS, double, 2, (NNODE_WQ10, 6))         // bed and surface fluxes per node
LF_ARRAY(BL_IP10, double, 2, (NBOUND, NSERIES))              // boundary load series per group
LF_ARRAY(BL_NOP10, double, 2, (NBOUND, NSERIES))             // boundary load series: organic phosphorus (detailed)
LF_ARRAY(BL_POP10, double, 2, (NBOUND, NSERIES))             // boundary load series: particulate organic phosphorus
LF_ARRAY(BL_IN10, double, 2, (NBOUND, NSERIES))              // boundary load series: inorganic nitrogen
LF_ARRAY(BL_NON10, double, 2, (NBOUND, NSERIES))             // boundary load series: organic nitrogen
LF_ARRAY(BL_DON10, double, 2, (NBOUND, NSERIES))             // boundary load series: dissolved organic nitrogen
LF_ARRAY(BL_SS10, double, 2, (NBOUND, NSERIES))              // boundary load series: suspended solids
LF_ARRAY(BC_IP10, double, 2, (NBOUND, NLAYER))               // constant boundary values per group and layer
LF_ARRAY(BC_NOP10, double, 2, (NBOUND, NLAYER))              // organic phosphorus boundary value per group and layer
LF_ARRAY(BC_DOP10, double, 2, (NBOUND, NLAYER)) // dissolved organic phosphorus boundary value per group and layer
LF_ARRAY(BC_IN10, double, 2, (NBOUND, NLAYER))  // inorganic nitrogen boundary value per group and layer
LF_ARRAY(BC_NON10, double, 2, (NBOUND, NLAYER)) // organic nitrogen boundary value per group and layer
LF_ARRAY(BC_PON10, double, 2, (NBOUND, NLAYER)) // particulate organic nitrogen boundary value per group and layer
LF_ARRAY(BC_DO10, double, 2, (NBOUND, NLAYER))  // dissolved oxygen boundary value per group and layer
LF_ARRAY(BC_SS10, double, 2, (NBOUND, NLAYER))  // suspended solids boundary value per group and layer
LF_ARRAY(BC_CHL10, double, 3,
         (NBOUND, NLAYER, NPHYTO))                    // phytoplankton boundary values per group, layer, plankton group
LF_ARRAY(BC_ZPN10, double, 3, (NBOUND, NLAYER, NZOO)) // zooplankton boundary values per group, layer, plankton group

// ---- Sediment model (NNODE_SED, NELEM_SED, NGRAIN_SED, NBED_SED) ----
LF_ARRAY(SUS_CONC, double, 3, (NNODE_SED, NGRAIN_SED, NLAYER)) // suspended concentration per node, class, layer
LF_ARRAY(SUS_LOSS, double, 3, (NNODE_SED, NGRAIN_SED, NLAYER)) // its net loss rate
LF_ARRAY(SUS_DIFFUSION_A15, double, 3, (NNODE_SED, NGRAIN_SED, NLAYER)) // work of SUS_DIFFUSION
LF_ARRAY(SUS_LOAD, double, 2, (NNODE, NLAYER))                          // suspended load written to the results
LF_ARRAY(USTAR, double, 1, (NNODE))                                     // friction velocity
LF_ARRAY(BOTTOM_SPEED, double, 1, (NNODE))                              // speed in the lowest layer
LF_ARRAY(BEDLOAD_X, double, 1, (NNODE))                                 // bedload transport, x
LF_ARRAY(BEDLOAD_Y, double, 1, (NNODE))                                 // bedload transport, y
LF_ARRAY(VEL_BOTTOM_X, double, 1, (NNODE_SED))                          // near-bed velocity, x
LF_ARRAY(VEL_BOTTOM_Y, double, 1, (NNODE_SED))                          // near-bed velocity, y
LF_ARRAY(BED_CHANGE, double, 1, (NNODE_SED))                            // bed elevation change
LF_ARRAY(SUS_BED_CHANGE, double, 1, (NNODE_SED))                        // the part of it due to suspended load
LF_ARRAY(INIT_SCALARS_A95, double, 1, (NNODE_SED))                      // per-node bed value kept by SEDIMENT_TRANSPORT
LF_ARRAY(INIT_SCALARS_A96, double, 1, (NNODE_SED))                      // per-node bed value kept by SEDIMENT_TRANSPORT
LF_ARRAY(MOVABLE_DEPTH, double, 1, (NNODE_SED))                         // thickness of the movable bed
LF_ARRAY(MEAN_DIAM, double, 1, (NNODE_SED))                             // mean grain diameter of the exchange layer
LF_ARRAY(TAUSTAR_CM, double, 1, (NNODE_SED))                            // its critical shear
LF_ARRAY(BED_ANGLE, double, 1, (NNODE_SED))                             // repose angle per node
LF_ARRAY(SURF_THICK_MAX, double, 1, (NNODE_SED))         // largest surface-layer thickness between two bed steps
LF_ARRAY(DRY_MARK, std::int32_t, 1, (NNODE_SED))         // per-node mark of the bed step
LF_ARRAY(EROSION_ANGLE, double, 1, (NNODE_SED))          // erosion angle per node
LF_ARRAY(SUPPLY_NODE_FLAG, std::int32_t, 1, (NNODE_SED)) // per-node supply flag
LF_ARRAY(FIXED_BED_TYPE, std::int32_t, 1, (NNODE_SED))   // per-node fixed-bed type
LF_ARRAY(SUS_DIFF_H, double, 1, (NELEM_SED))             // suspended-load diffusion per triangle
LF_ARRAY(SUS_DIFF_H2, double, 1, (NELEM_SED))            // second horizontal diffusion of suspended load per triangle
LF_ARRAY(SUS_DIFF_V, double, 1, (NELEM_SED))             // vertical diffusion of suspended load per triangle
LF_ARRAY(GRAIN_DIAM, double, 1, (NGRAIN_SED))            // grain diameter of each class (m)
LF_ARRAY(GRAIN_INV2D, double, 1, (NGRAIN_SED))           // per-class values of the sediment conditions
LF_ARRAY(GRAIN_SGD, double, 1, (NGRAIN_SED))             // submerged specific gravity times g times d of each class
LF_ARRAY(GRAIN_SQRT_SGD3, double, 1, (NGRAIN_SED))       // sqrt(s g d^3) of each class
LF_ARRAY(FALL_VEL_BY_KARMAN, double, 1, (NGRAIN_SED))    // settling velocity over KARMAN of each class
LF_ARRAY(GRAIN_RP3_BY_W5, double, 1, (NGRAIN_SED))       // per-class coefficient of the settling law
LF_ARRAY(GRAIN_COEF_W0S, double, 1, (NGRAIN_SED))        // per-class settling coefficient
LF_ARRAY(FALL_VELOCITY, double, 1, (NGRAIN_SED))         // settling velocity of each class
LF_ARRAY(TAUSTAR_C, double, 1, (NGRAIN_SED))             // dimensionless critical shear of each class
LF_ARRAY(SETTLE_DIST, double, 1, (NGRAIN_SED))           // settling terms of each class
LF_ARRAY(SETTLE_DEPOSIT, double, 1, (NGRAIN_SED))        // deposition term of each class
LF_ARRAY(BED_FRACTION, double, 3, (NNODE_SED, NGRAIN_SED, NBED_SED)) // fraction of each class in each bed layer
LF_ARRAY(BED_LAYER_THICK, double, 2, (NNODE_SED, NBED_SED))          // thickness of each bed layer
LF_ARRAY(GRAIN_STORE, double, 2, (NNODE_SED, NGRAIN_SED))            // bed store per node and class
LF_ARRAY(TAUSTAR_CK, double, 2, (NNODE_SED, NGRAIN_SED))             // per-class critical shear with hiding
LF_ARRAY(DIAM_RATIO, double, 2, (NNODE_SED, NGRAIN_SED))             // class diameter over mean diameter
LF_ARRAY(EXPOSURE, double, 2, (NNODE_SED, NGRAIN_SED))               // exposure factor
LF_ARRAY(INIT_SCALARS_A98, double, 2, (NNODE_SED, NGRAIN_SED))       // per node and class values of the bed step
LF_ARRAY(PRINT_BEDLOAD_A19, double, 2, (NNODE_SED, NGRAIN_SED)) // per node and class value printed with the bedload
LF_ARRAY(PRINT_BEDLOAD_A20, double, 2, (NNODE_SED, NGRAIN_SED)) // per node and class value printed with the bedload
LF_ARRAY(SEDIMENT_TRANSPORT_A63, double, 2,
         (NNODE_SED, NGRAIN_SED)) // per node and class value kept by SEDIMENT_TRANSPORT
LF_ARRAY(SEDIMENT_TRANSPORT_A78, double, 2, (NNODE_SED, NGRAIN_SED)) // shared with SUS_BOUNDARY
LF_ARRAY(SUS_DIFFUSION_A21, double, 2, (NELEM_SED, NLAYER))          // work of SUS_DIFFUSION
LF_ARRAY(SUS_DIFFUSION_A22, double, 2, (NELEM_SED, NLAYER))          // element-layer work of SUS_DIFFUSION
LF_ARRAY(SEDIMENT_TRANSPORT_A89, double, 3,
         (NELEM_SED, 3, NGRAIN_SED)) // per triangle, corner, class (read by SUS_ELEMENT_TERMS)
LF_ARRAY(SEDIMENT_TRANSPORT_A90, double, 3,
         (NELEM_SED, 3, NGRAIN_SED)) // per triangle, corner and class (read by SUS_ELEMENT_TERMS)
LF_ARRAY(SUS_BND, double, 3, (NBOUND, NBND_NODE_MAX, NGRAIN_SED)) // suspended-sediment boundary values
LF_ARRAY(BND_SUS_TYPE, std::int32_t, 1, (NBOUND))                 // per-group sediment boundary options
LF_ARRAY(BND_LINN_ES, std::int32_t, 1, (NBOUND))                  // per-group sediment boundary option
LF_ARRAY(BND_IQS_SS, std::int32_t, 1, (NBOUND))                   // per-group sediment supply option
LF_ARRAY(SUS_BND_RATIO, double, 1, (NBOUND))                      // per-group sediment boundary parameters
LF_ARRAY(BND_QPS_SS, double, 1, (NBOUND))                         // per-group sediment supply rate
LF_ARRAY(BND_SUPPLY_RATIO, double, 1, (NBOUND))                   // per-group sediment supply ratio
LF_ARRAY(BND_SUS_CONC, double, 2, (NBOUND, NGRAIN_SED))           // per-group, per-class boundary values
// Bed-boundary entries cover every node of every group (one row per group node).
LF_ARRAY(SUPPLY_NODES, std::int32_t, 1, (NBOUND * NBND_NODE_MAX)) // bed-boundary supply nodes
LF_ARRAY(BED_BND_RATIO, double, 1, (NBOUND * NBND_NODE_MAX))      // their supply ratios
