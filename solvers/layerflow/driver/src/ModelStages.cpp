// The model stages of the run that this build does not fill yet: each is
// called at its place under its guard and does nothing.
#include "layerflow/driver/ModelStages.h"

#include "layerflow/driver/TimeLoop.h"

namespace layerflow {

void sedimentSizeClasses(Run&) {}
void criticalShearSetup(Run&) {}
void startupDensityField(Run&) {}
void densityDilutionFactors(Run&) {}
void startupDensityBoundary(Run&) {}
void startupWaterQualityBoundary(Run&) {}
void startupSuspendedBoundary(Run&) {}
void startupBuoyancy(Run&) {}
void sedimentStartup(Run&) {}
void restartResetModels(Run&) {}

void clearDensityRates(Run&) {}
void surfaceHeatStage(Run&) {}
void densityStage(Run&) {}
void waterQualityStage1(Run&) {}
void waterQualityStage6(Run&) {}
void waterQualityStage10(Run&) {}
void sedimentStage(Run&) {}

void passDensity(Run&) {}
void passWaterQualityDryLayers(Run&) {}

} // namespace layerflow
