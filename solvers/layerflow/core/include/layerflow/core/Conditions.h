#pragma once

// The solver's global conditions: one process-wide record of run-wide
// scalars (switches, counts, times, output schedules, auxiliary file names).
// The main program and the sizes pass fill it before the run, the readers
// of the start-up after; every routine takes it as a parameter. Readers
// that own further fields add them here, each with the routine that writes
// it.

#include "layerflow/core/Switches.h"

#include <cstdint>
#include <optional>
#include <string>

namespace layerflow {

struct GlobalConditions : Switches<GlobalConditions>, KeySwitches<GlobalConditions> {
    // Number of "LAY_LEVEL" groups; 0 unless LAYER_MODE = 1.
    std::int32_t NLEVEL_GROUP = 0;
    // Restart input file (key "IR_FILE"), read only when "ICON_03" = 1.
    std::string IR_FILE;
    // Restart output file (key "OR_FILE"), read only when "ICON_04" = 1.
    std::string OR_FILE;
    // Plot file (key "PLOT_FILE"), read only when "ICON_05" = 1.
    std::string PLOT_FILE;
    // Print file (key "PRINT_FILE"), read only when "ICON_01" = 0.
    std::string PRINT_FILE;
    // Run title (key "TITLE").
    std::string TITLE;
    // Number of layers (key "LYER_NUMBER"), at most 100.
    std::int32_t NLAYER = 0;
    // Number of mesh nodes.
    std::int32_t NNODE = 0;
    // Number of mesh triangles.
    std::int32_t NELEM = 0;
    // Number of "IPON_PARM" boundary-condition groups.
    std::int32_t NBOUND = 0;
    // Model switches ICON(1) .. ICON(16); tested through the names of
    // Switches, set with icon(i).
    std::int32_t ICON[16] = {};
    // Channel of the print file, always 8.
    std::int32_t PRINT_UNIT = 0;
    // Current model time (s), owned by the run driver.
    double TIME = 0.0;
    // Time step (s), key "DLETA_T".
    double DT = 0.0;
    // Start and end time of the run (s), keys "START_TIME" and "END_TIME".
    double START_TIME = 0.0;
    double END_TIME = 0.0;
    // Number of time steps of the run.
    std::int32_t NSTEP = 0;
    // Option of the element-gradient pass, always 1; 0, 1 or 2 are accepted.
    std::int32_t GRADIENT_CODE = 0;
    // Key "IBH_00": 1 = survey cross-section files are used.
    std::int32_t SURVEY_MODE = 0;
    // Key "LAY_FRX": layer-interface mode; 1 = levels from reference sections.
    std::int32_t LAYER_MODE = 0;
    // Result output schedule: first step, interval, last step.
    std::int32_t RES_STEP1 = 0;
    std::int32_t RES_DSTEP = 0;
    std::int32_t RES_STEPN = 0;
    // Print listing schedule: first step, interval, last step.
    std::int32_t PRN_STEP1 = 0;
    std::int32_t PRN_DSTEP = 0;
    std::int32_t PRN_STEPN = 0;
    // Plot schedule: first step, last step, interval (in this order).
    std::int32_t PLT_STEP1 = 0;
    std::int32_t PLT_STEPN = 0;
    std::int32_t PLT_DSTEP = 0;
    // Key "QS_PARA" (read only with the density model on): 1 = the surface
    // heat budget is given as a time series.
    std::int32_t HEAT_SERIES_MODE = 0;

    // Written by the open-boundary reader: number of tide groups and of
    // discharge groups (a level-and-discharge group counts as discharge).
    std::int32_t NTIDE_BC = 0;
    std::int32_t NDISCH_BC = 0;

    // Written by the node check: nodes with code 1 or 3, and with 2 or 3.
    std::int32_t NCODE1 = 0;
    std::int32_t NCODE2 = 0;

    // Written by the hydraulic-conditions reader.
    std::int32_t PRSS_FRX = 0;     // key "PRSS_FRX": 1 = pressure by a Poisson equation
    double GRAVITY = 0.0;          // 9.8 single (m/s2)
    double LATITUDE = 0.0;         // key "LATITUDE" (degrees)
    double CORIOLIS = 0.0;         // 1.45444e-4 * sin(LATITUDE) (1/s)
    std::int32_t IDH_PARA = 0;     // density-reader default, 0
    std::int32_t DEN_INT_P = 0;    // density-reader default, 0
    std::int32_t ROUGH_MODE = 0;   // copy of ICON(2): bottom-roughness form
    std::int32_t LAY_FRC_PARA = 0; // key "LAY_FRC_PARA": interface friction form
    // Open-boundary reader: level-series groups (types 2 and 5), H-Q groups.
    std::int32_t NLEVEL_BC = 0;
    std::int32_t NHQ_BC = 0;

    // Written by the inflow-point reader: inflow entries, and the entries
    // seen by the water-quality routines (NINFLOW with a water-quality
    // model, else 0).
    std::int32_t NINFLOW = 0;
    std::int32_t NINFLOW_WQ = 0;
    // Written by INFLOW_NODE_DIRECTIONS: entries of BND_NODE_LIST, the
    // closed-boundary nodes with their directions.
    std::int32_t BND_LIST_COUNT = 0;
    // Written by the density-conditions reader.
    std::int32_t IDV_PARA = 0; // key "IDV_PARA": vertical diffusion option of the density model
    double RHO_WATER = 0.0;    // reference water density, 1000 with the density model on
    // Written by SET_LAYER_LEVEL_GROUPS: number of layer-level areas (the
    // largest area number of the "LAY_LEVEL" groups, at least 1).
    std::int32_t NLAY_AREA = 0;
    // Written by INIT_LAYER_LEVELS: 0.2 * LAY_DEP(1), the thickness tolerance
    // of the re-layering (m).
    double LAYER_REF = 0.0;
    // Owned by the run driver: steps between two re-layering passes (100)
    // and the steps counted since the last pass.
    std::int32_t RELAYER_INTERVAL = 0;
    std::int32_t RELAYER_COUNT = 0;
    // Set by the run driver at start-up: the largest wet/dry hold in steps,
    // the cap of NODE_STEP_LIMIT (FIND_SHORE_NODES).
    std::int32_t NODE_STEP_CAP = 0;
    // Owned by the run driver: steps between two sediment bed steps (100)
    // and the steps counted since the last one.
    std::int32_t SED_STEP_INTERVAL = 0;
    std::int32_t SED_STEP_COUNT = 0;
    // Surface heat-budget terms, set by the start-up coefficient pass and
    // HEAT_BUDGET_AT_TIME: net short-wave input, vapour pressure of the air
    // (hPa), the coefficients of Tk^4 and Tk^3 (Ts - Ta) of the long-wave
    // loss, and the air temperature (degrees C).
    double SOLAR_RAD = 0.0;
    double AIR_VAPOR = 0.0;
    double LW_COEF4 = 0.0;
    double LW_COEF3 = 0.0;
    double AIR_TEMP = 0.0;
    // Wind of the current step, kept by the run driver: speed (m/s) and
    // stress components; 0 without wind.
    double WIND_SPEED = 0.0;
    double WIND_STRESS_X = 0.0;
    double WIND_STRESS_Y = 0.0;
    // Written by READ_WQ_INITIAL: the horizontal diffusion option of the
    // water-quality constituents (key "IDHP_PARA", preset 0), their vertical
    // option (key "IDVP_PARA", preset 0; 3 runs the Richardson diffusivity)
    // and the source of the initial values (0 per-layer constants, 1 node
    // groups; preset 0).
    std::int32_t IDHP_PARA = 0;
    std::int32_t IDVP_PARA = 0;
    std::int32_t WQ_INIT_MODE = 0;
    // Written by READ_WQ_KINETICS. The group pass it ran: 0 none, 1 single
    // substance ("DIF_PARA_1"), 2 simple ("DIF_PARA_6"), 3 detailed
    // ("DIF_PARA_10").
    std::int32_t WQ_GROUP_MODE = 0;
    // Suspended solids (every model): settling form and the keys as read
    // (grain diameter in mm), and g d^2 / (18 nu), g d, d^3 g / nu^2 with d
    // in metres.
    std::int32_t DIF_SS_FORM = 0;
    double CNB_SS_DPAI10 = 0.0;
    double CNB_SS_SGM10 = 0.0;
    double SS_STOKES_COEF = 0.0;
    double SS_GD = 0.0;
    double SS_RUBEY_COEF = 0.0;
    // Simple ecosystem model: the organic-carbon ratio keys as read, the
    // four ratios of the kinetics (COD and oxygen to organic phosphorus and
    // nitrogen: half products of those keys, or, in layerflow_zonewind,
    // "RAT_CODOP_FIX6", "RAT_CODON_FIX6", "RAT_DOOP_FIX6", "RAT_DOON_FIX6"
    // as read), the form switch "DIF_PARA6_FIX". PADM_DO is the reaeration
    // coefficient (1/s) of the simple or the detailed model.
    double RAT_TOCOP_FIX6 = 0.0;
    double RAT_TOCON_FIX6 = 0.0;
    double RAT_CODTOC_FIX6 = 0.0;
    double RAT_DOTOC_FIX6 = 0.0;
    double TOC6_RATIOS[4] = {};
    double PADM_DO = 0.0;
    std::int32_t DIF_PARA6_FIX = 0;
    // Detailed model, zooplankton: Ivlev constant and grazing threshold
    // (times 0.001), assimilation and growth keys as read, 1 - assimilation
    // and assimilation - growth.
    double DIF_ZPN_IVL = 0.0;
    double DIF_ZPN_ZSC = 0.0;
    double ZPE_ZPN10_FIX = 0.0;
    double ZPG_ZPN10_FIX = 0.0;
    double ZPN10_EGEST = 0.0;
    double ZPN10_EXCRETE = 0.0;
    // Detailed model, phosphorus and nitrogen cycles: decomposition rates
    // (1/s) with their temperature coefficients, the surplus fraction
    // (phosphorus times 0.01, nitrogen as read), the bed-release switches
    // and parameters, half-saturation constants and carbon ratios.
    double PCYA_RIN10_FIX = 0.0;
    double PCYB_RIN10_FIX = 0.0;
    double PCYE_RIN10_FIX = 0.0;
    double DCYA_RIN10_FIX = 0.0;
    double DCYB_RIN10_FIX = 0.0;
    std::int32_t DIF_PARA11_FIX = 0;
    double BRGBT_RIN10_FIX = 0.0;
    double SAT_RIN_FIX10 = 0.0;
    double RTPCP_RIN10_FIX = 0.0;
    double RTDCP_RIN10_FIX = 0.0;
    double PCYA_TNT10_FIX = 0.0;
    double PCYB_TNT10_FIX = 0.0;
    double PCYE_TNT10_FIX = 0.0;
    double DCYA_TNT10_FIX = 0.0;
    double DCYB_TNT10_FIX = 0.0;
    std::int32_t DIF_PARA12_FIX = 0;
    double BRGBT_TNT10_FIX = 0.0;
    double SAT_TNT_FIX10 = 0.0;
    double RTPCN_TNT10_FIX = 0.0;
    double RTDCN_TNT10_FIX = 0.0;
    // Detailed model, oxygen and COD: the bed-consumption switch, the
    // half-saturation constant and the ratio keys as read; the oxygen
    // coefficients of the kinetics.
    std::int32_t DIF_PARA13_FIX = 0;
    double SAT_DO_FIX10 = 0.0;
    double RAT_DOPOP_FIX10 = 0.0;
    double RAT_DODOP_FIX10 = 0.0;
    double RAT_CDPOP_FIX10 = 0.0;
    double RAT_CDDOP_FIX10 = 0.0;
    double DO10_RATIOS[4] = {};
    // The COD per unit of particulate and dissolved organic phosphorus and
    // of particulate and dissolved organic nitrogen, in that order.
    double COD10_RATIOS[4] = {};
    // Written by the sediment reader: grain-size classes, and the classes
    // carried in suspension.
    std::int32_t NGRAIN = 0;
    std::int32_t NSUS_CLASS = 0;
    // Written by READ_SEDIMENT: the bedload formula (key "IFCS_00": 0
    // Meyer-Peter and Mueller, 1 Ashida-Michiue, 2 Engelund-Hansen), the
    // secondary-flow switch and strength ("SNS_PAR", "SNS"), the submerged
    // specific gravity ("S_S"), the bed porosity in percent ("RAMDA"), the
    // exchange-layer thickness ("DDM", preset 0.25 m), the hiding switch
    // ("I_TAU"), separate transition and substrate distributions ("ISDM"),
    // slope collapse ("IBK_00"), the fixed friction coefficients 0.4 and
    // 0.7 (single), the bed-evolution factor 1.0, the initial suspended
    // concentration 0.0 and the count of nodes on a non-erodible bed.
    std::int32_t IFCS_00 = 0;
    std::int32_t SNS_PAR = 0;
    double SNS = 0.0;
    double S_S = 0.0;
    double RAMDA = 0.0;
    double DDM = 0.0;
    std::int32_t I_TAU = 0;
    std::int32_t ISDM = 0;
    std::int32_t IBK_00 = 0;
    double STATIC_FRICTION = 0.0;
    double KINETIC_FRICTION = 0.0;
    double BED_ACCEL_FACTOR = 0.0;
    double SUS_INIT_CONC = 0.0;
    std::int32_t NFIXED_BED_NODES = 0;
    // Suspended-sediment options of READ_SEDIMENT (read with ICON(12) = 1):
    // horizontal and vertical diffusion forms ("ITYPE_SUS", "DTYPE_SUS"),
    // settling law ("WWW_PAR": 1 Stokes, else Rubey), entrainment formula
    // ("IEES_00") with the parameters of its form 3 ("IEES_ALF",
    // "IEES_RWC"), reference-concentration profile ("ICAS_00"), and
    // 1 + S_S.
    std::int32_t ITYPE_SUS = 0;
    std::int32_t DTYPE_SUS = 0;
    std::int32_t WWW_PAR = 0;
    std::int32_t IEES_00 = 0;
    std::int32_t ICAS_00 = 0;
    double IEES_ALF = 0.0;
    double IEES_RWC = 0.0;
    double SED_SPECIFIC_GRAVITY = 0.0;
    // Entries of SUPPLY_NODES and BED_BND_RATIO (READ_SEDIMENT).
    std::int32_t NSUPPLY_NODES = 0;
    // Set by the sediment start-up before the first bed step: the bed
    // change per unit bedload divergence, -BED_DT / (1 - 0.01 RAMDA), and
    // the coefficient of the bed-slope term of the bedload direction,
    // sqrt(1 / (STATIC_FRICTION * KINETIC_FRICTION)).
    double EXNER_COEF = 0.0;
    double SLOPE_COEF = 0.0;
    // Also set there: the time of one bed step, SED_STEP_INTERVAL DT
    // BED_ACCEL_FACTOR (s), and S_S GRAVITY GRAIN_DIAM(1), the divisor of
    // the one-class shear of the slope collapse.
    double BED_DT = 0.0;
    double SGD_FIRST = 0.0;
    // Sediment settings the echo lists that the sediment stage sets: the
    // first and last step of bed evolution and the count
    // of elements that may not erode.
    std::int32_t BED_STEP_START = 0;
    std::int32_t BED_STEP_END = 0;
    std::int32_t NFIXED_ELEM = 0;

    // 1-based access to the switches, as ICON(i), to set them.
    std::int32_t& icon(int i) { return ICON[i - 1]; }
    std::int32_t icon(int i) const { return ICON[i - 1]; }
};

// The record of this process, zero-filled at start. Only a program's entry
// takes it (SOLVER_MAIN, RUN_SOLVER), to hand it to the routines of its run.
GlobalConditions& conditions();

// Resets the record to its start state (zero-filled); for tests and for a
// second run in one process.
void resetConditions();

// Step number of time t: trunc(((t - START_TIME) / DT * 1000 + 1) * c) with c
// the single-precision 0.001 widened, so a time up to a thousandth of a step
// short of a step boundary reaches it. None when the number does not fit 32
// bits (or is not a number: DT 0, a time that is not finite).
std::optional<std::int32_t> stepOfTime(double t, const GlobalConditions& gc);

// Number of steps of an interval d: the same rounding without START_TIME.
std::optional<std::int32_t> stepsOfInterval(double d, const GlobalConditions& gc);

} // namespace layerflow
