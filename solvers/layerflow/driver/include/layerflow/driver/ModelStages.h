#pragma once

// The stages of the density, heat-budget, water-quality and sediment models
// at their places in the start-up, the time step and the re-layering pass.
// The driver calls each under its guard.

namespace layerflow {

struct Run;

// Start-up.
void sedimentSizeClasses(Run& r);         // ICON(13) = 1: the sediment work and the bed set-up
void criticalShearSetup(Run& r);          // ICON(13) = 1: the critical shear of every class
void startupDensityField(Run& r);         // ICON(6) = 1: density from temperature and chlorinity
void densityDilutionFactors(Run& r);      // ICON(6) = 1: per-step factors of the dilution boundaries
void startupDensityBoundary(Run& r);      // ICON(6) = 1, fresh start: the density boundary values
void startupWaterQualityBoundary(Run& r); // ICON(7) = 1..3: dilution factors and boundary values
void startupSuspendedBoundary(Run& r);    // ICON(12) = 1: suspended-sediment boundary values
void sedimentStartup(Run& r);             // ICON(13) = 1: the sediment start-up
void restartResetModels(Run& r);          // reset start from a restart file: temperature, chlorinity and
                                          // density, water-quality and sediment fields from their initial values

// Time step.
void clearDensityRates(Run& r);   // ICON(6) = 1: the rate arrays of temperature and chlorinity
void surfaceHeatStage(Run& r);    // ICON(6) = 1: the heat budget of the step and the surface exchange
void densityStage(Run& r);        // ICON(6) = 1: temperature, chlorinity and density
void waterQualityStage1(Run& r);  // ICON(7) = 1: the single substance
void waterQualityStage6(Run& r);  // ICON(7) = 2: the simple ecosystem
void waterQualityStage10(Run& r); // ICON(7) = 3: the detailed ecosystem
void sedimentStage(Run& r);       // ICON(13) = 1: step count, bed step, suspended step

// Re-layering pass.
void passDensity(Run& r);               // ICON(6) = 1: density after the new layers (dry: 0)
void passWaterQualityDryLayers(Run& r); // ICON(7) = 1..3: constituents of dry layers cleared

} // namespace layerflow
