#pragma once

// READ_WQ_KINETICS: read once at start-up when a water-quality model is on,
// between READ_WQ_INITIAL and READ_WQ_BOUNDARY: the kinetic parameters of
// the model of ICON(7), per second and gram (rates per day times PER_DAY,
// bed release and consumption times 0.001 PER_DAY, percentages times
// 0.01, the factors being single-precision constants), each per layer for
// the whole domain or per grid-attribute group; and, for every model, the
// settling constants of suspended solids. Every check that fails ends the
// run.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <array>

namespace layerflow {

// The simple ecosystem model's section described as data: the order of its
// form switch, its four ratio keys and what becomes of them, and the
// production item of its COD block. Everything else of the section (its
// blocks, layer checks, groups, factors and messages) is the same for every
// description.
struct SimpleModelKeys {
    // "DIF_PARA6_FIX" is read before the ratio keys; otherwise after
    // "PADM_DO_FIX6".
    bool switchFirst = false;
    // The ratio keys in the order read: with ratiosAsRead they are the four
    // ratios of the kinetics (TOC6_RATIOS: COD and oxygen to organic
    // phosphorus and nitrogen); otherwise they are the organic-carbon keys
    // RAT_TOCOP_FIX6, RAT_TOCON_FIX6, RAT_CODTOC_FIX6 and RAT_DOTOC_FIX6,
    // kept as read, and TOC6_RATIOS are half products of them.
    std::array<const char*, 4> ratioKeys{};
    bool ratiosAsRead = false;
    // The COD production item, read before the decay item of the COD
    // block (domain form, group form) into COD6_PRC times PER_DAY; null:
    // the block has none.
    const char* codProductionFixed = nullptr;
    const char* codProductionGroup = nullptr;
};

// layerflow: the organic-carbon ratio keys, no COD production.
const SimpleModelKeys& tocSimpleModel();
// layerflow_zonewind: the switch first, "RAT_CODOP_FIX6", "RAT_CODON_FIX6",
// "RAT_DOOP_FIX6" and "RAT_DOON_FIX6" as read, and "PRC_COD6_FIX" /
// "PRC_COD6_INT" into COD6_PRC.
const SimpleModelKeys& codSimpleModel();

// What a program's reader differs in.
struct WqKineticsOptions {
    // The simple ecosystem model's description.
    const SimpleModelKeys* simpleModel = &tocSimpleModel();
    // The COD production output (NELEM_WQ6 x NLAYER) of a description that
    // has one.
    solver::FArray<double, 2>* COD6_PRC = nullptr;
    // "RAT_CDCHL_FIX10" and "RAT_CDZP_FIX10" must be greater than 0 (a
    // program that divides the plankton by them for its output).
    bool positivePlanktonCodRatios = false;
};

// The options of layerflow_zonewind: the COD-based simple model writing
// COD6_PRC, and positive plankton COD ratios.
WqKineticsOptions codBasedKinetics(solver::FArray<double, 2>& COD6_PRC);

// Writes the parameter arrays of the model (single substance: DCY_COD,
// WSC_COD, PRC_COD, BRG_COD; simple ecosystem: PRC/DCY/WSC_RIN6,
// PRC/DCY/WSC_TNT6, PRC_DO6, DCY_DO6, BRG_RIN6, BRG_TNT6, CNB_DO6 and
// DCY_COD, WSC_COD, BRG_COD, with the COD production of a description that
// has one; detailed: the phytoplankton and zooplankton
// group arrays, CHL_COD_RATIO, ZPN_COD_RATIO and the per-node arrays
// WSCD/BRG/SPO_RIN10, WSCD/BRG/SPO_TNT10, BED_DO_NODE) and the global values
// of gc it owns (WQ_GROUP_MODE, the suspended-solids constants, the ratio
// keys and the four ratios of the kinetics). Bed rates are stored per unit area. The
// detailed model's per-node group values: a node whose triangles all lie
// in one group of "DIF_PARA_10" takes that group's value; a node between
// groups takes the mean of its triangles' group values weighted by one
// third of each triangle's area (group 1 counting as 0), the triangles
// being read from the calculation file's grid. GRAVITY comes from gc,
// PER_DAY, KIN_VISCOSITY and ONE_THIRD from k.
void READ_WQ_KINETICS(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc, const Constants& k,
                      const WqKineticsOptions& options = {});

} // namespace layerflow
