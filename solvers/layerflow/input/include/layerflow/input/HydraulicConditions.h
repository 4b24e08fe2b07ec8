#pragma once

// READ_HYDRAULIC_CONDITIONS: the hydraulic conditions of a run, read once
// at start into the model arrays (glossary names): layers,
// pressure option, latitude and Coriolis parameter, eddy viscosity,
// roughness, interface friction, wind, node attributes, vegetation and the
// open-boundary groups. Switches and constants go to the global
// conditions gc. Every error it finds ends the run.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/EddyMethods.h"
#include "layerflow/core/ModelArrays.h"

#include <cstdint>
#include <functional>

namespace layerflow {

// Readers of later stages that READ_HYDRAULIC_CONDITIONS calls in its
// order: the survey cross sections (when SURVEY_MODE = 1) and the
// variable-interface reference sections (NLAYER >= 2 and LAYER_MODE = 1).
// A run that needs a stage whose reader is not given stops with a message;
// the start-up gives both (surveyStages, RunSolver.h).
//
// The options of a variant: without the pressure option "PRSS_FRX" is not
// read and PRSS_FRX stays 0; a given `wind` replaces the wind section at
// its place (after the interface friction); a given `windZones` runs after
// the interface-shear zones and before the survey cross sections.
// `eddyMethods` is the numbering of ICON(9) that selects the eddy-viscosity
// tables: with three methods 1 and 2 read Parameter A ("EDY_PAR_H", groups
// of "EDY_CO_PARA" = 1) and 3 the viscosity ("EDY_CO_H", groups of 2); with
// five methods 1 to 4 read Parameter A and 5 the viscosity. Any other value
// sets every coefficient to 1.0 (with "EDDY_PAR" = 1: the group values,
// without a method test).
struct HydraulicStages {
    std::function<void()> surveySections;
    std::function<void()> referenceSections;
    bool pressureOption = true;
    std::function<void()> wind;
    std::function<void()> windZones;
    EddyMethods eddyMethods = EddyMethods::Three;
};

void READ_HYDRAULIC_CONDITIONS(const Dimensions& d, ModelArrays& a, int fid, int& ier, GlobalConditions& gc,
                               const HydraulicStages& stages = {});

// The single stages, in the reader's order (each reads its own keys).
namespace hydraulic {
void readLayers(const Dimensions& d, ModelArrays& a, int fid, int& ier, GlobalConditions& gc);
void readEddyLayers(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc,
                    std::int32_t& option, EddyMethods numbering = EddyMethods::Three);
void readUniformRoughness(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc);
void readInterfaceLayers(const Dimensions& d, ModelArrays& a, int fid, int& ier, GlobalConditions& gc);
void readWind(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc);
// The uniform wind of ICON(14) = 1: "WIND_MAG" (m/s) and "WIND_DIR"
// (degrees); a value that is not a finite number stops the run naming it.
void readUniformWind(int fid, int& ier, double& speed, double& direction);
void readNodeAttributes(const Dimensions& d, ModelArrays& a, int fid, int& ier);
void readZonedRoughness(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc);
void readZonedInterfaceShear(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc);
void readEddyZones(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc,
                   EddyMethods numbering = EddyMethods::Three);
void readVegetation(const Dimensions& d, ModelArrays& a, int fid, int& ier, const GlobalConditions& gc);
void readBoundaryGroups(const Dimensions& d, ModelArrays& a, int fid, int& ier, GlobalConditions& gc);
} // namespace hydraulic

} // namespace layerflow
