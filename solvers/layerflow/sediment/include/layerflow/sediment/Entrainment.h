#pragma once

// Exchange of the suspended classes with the bed at a bed step: the pick-up
// rate E by the formula that IEES_00 selects, the near-bed reference
// concentration ca by the profile that ICAS_00 selects, their element
// integrals over the active layer-1 triangles (SEDIMENT_TRANSPORT_A89 and
// _A90, per position, corner and class: M_e E and M_e ca), and the bed
// lowering (PRINT_BEDLOAD_A19), bed rise (PRINT_BEDLOAD_A20) and net bed
// change of each class over the step. E is the pick-up flux over the fall
// velocity, so the upward flux is w0 E and the deposition flux w0 ca.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/sediment/BedShear.h"
#include "layerflow/sediment/Bedload.h"

#include <solver/FArray.h>

namespace layerflow {

// Per node and class (NNODE_SED x NGRAIN_SED): the net suspended bed change
// of the step, the pick-up E, the reference concentration ca, and the
// largest ca whose deposition the bottom layer can supply over the step.
struct EntrainmentFields {
    solver::FArray<double, 2> SUS_DZ_CLASS, SUS_PICKUP, SUS_REF_CONC, SUS_DEPOSIT_CAP;

    void allocate(const Dimensions& d);
};

// The Lane-Kalinske profile integral of the concentration over the depth
// for Rouse-type number z (w0 / (kappa u*)) and speed ratio r (U_b / u*):
// r/(6z) - 1/(3 kappa z) + 1/(6 kappa z^2)
//   + exp(-6z) (-r/(6z) - 1/(6 kappa z) + 1/(36 kappa z^3)) - 1/(36 kappa z^3).
double SUS_PROFILE_INTEGRAL(double r, double z, const Constants& c);

// The profile factor R of the reference concentration (C_b = ca R) at a
// node with friction velocity ustar and near-bed speed ub for a class of
// w0 / kappa = w0k: ICAS_00 = 2 Rouse, 1 Lane-Kalinske, 0 the modified
// Lane-Kalinske form. Returns false for any other profile and, with
// profile 0, where ub is 0 (no value).
bool suspendedProfileFactor(int profile, double ustar, double ub, double w0k, double& R, const Constants& c);

// SUS_ENTRAINMENT: fills f, SEDIMENT_TRANSPORT_A89/_A90 (positions
// 1 .. LAYER_NELEM(1)) and PRINT_BEDLOAD_A19/_A20 from the bed shear and
// bedload of the step (TAU_STAR, NEAR_BED_SPEED, QB_CLASS_X/Y), USTAR,
// SEDIMENT_TRANSPORT_A78, the exchange layer, EXPOSURE, GRAIN_STORE and the
// bottom-layer concentrations.
void SUS_ENTRAINMENT(const Dimensions& d, ModelArrays& m, const BedShearFields& s, const BedloadFields& q,
                     EntrainmentFields& f, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow
