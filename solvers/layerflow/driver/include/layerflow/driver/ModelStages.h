#pragma once

// The stages of the density, heat-budget, water-quality and sediment models
// at their places in the start-up, the time step and the re-layering pass.
// The driver calls each under its guard.

#include <solver/FArray.h>

namespace layerflow {

struct Run;

// What the density recomputations of the start-up and the pass do at a dry
// node layer: layerflow sets temperature, chlorinity and density to 0,
// layerflow_zonewind only the density.
enum class DryLayers { ClearAll, DensityOnly };

// Start-up.
void sedimentSizeClasses(Run& r); // ICON(13) = 1: the sediment work and the bed set-up
void criticalShearSetup(Run& r);  // ICON(13) = 1: the critical shear of every class
void startupDensityField(Run& r, DryLayers dry = DryLayers::ClearAll); // ICON(6) = 1: density of the wet layers
void densityDilutionFactors(Run& r);      // ICON(6) = 1: per-step factors of the dilution boundaries
void startupDensityBoundary(Run& r);      // ICON(6) = 1, fresh start: the density boundary values
void startupWaterQualityBoundary(Run& r); // ICON(7) = 1..3: dilution factors and boundary values
void startupSuspendedBoundary(Run& r);    // ICON(12) = 1: suspended-sediment boundary values
void sedimentStartup(Run& r);             // ICON(13) = 1: the sediment start-up
void restartResetModels(Run& r);          // reset start from a restart file: temperature, chlorinity and
                                          // density, water-quality and sediment fields from their initial values

// Time step.
void clearDensityRates(Run& r); // ICON(6) = 1: the rate arrays of temperature and chlorinity
void heatBudgetStage(Run& r);   // ICON(6) = 1 and a heat series: the heat budget at the step's time
void surfaceHeatStage(Run& r);  // ICON(6) = 1: the surface exchange
void densityStage(Run& r);      // ICON(6) = 1: temperature, chlorinity, density, ELEM_GRAV_DENSITY

// ICON(6) = 1: ELEM_GRAV_DENSITY(j, k) of every position j of the surface
// list and its layers k = 1..ACTIVE_ELEM_NLAYER(j): GRAVITY over the mean of
// density(n, k) over the ring nodes n (ELEM_RING_NODES) of the triangle with
// ACTIVE_LAYER(n, k) = 1 (a node listed twice counts twice), GRAVITY / 1000
// where none is.
void elementGravityDensity(Run& r, const solver::FArray<double, 2>& density);
void waterQualityStage1(Run& r);  // ICON(7) = 1: the single substance
void waterQualityStage6(Run& r);  // ICON(7) = 2: the simple ecosystem
void waterQualityStage10(Run& r); // ICON(7) = 3: the detailed ecosystem
// ICON(7) = 3: USTAR of the kinetics, the speed of each node's lowest
// layer over 8.5 where the node's surface layer is active (else 0).
void kineticsFrictionVelocity(Run& r);
void sedimentStage(Run& r); // ICON(13) = 1: step count, bed step, suspended step

// Re-layering pass.
void passDensity(Run& r,
                 DryLayers dry = DryLayers::ClearAll); // ICON(6) = 1: density after the new layers, ELEM_GRAV_DENSITY
void passWaterQualityDryLayers(Run& r);                // ICON(7) = 1..3: constituents of dry layers cleared

} // namespace layerflow
