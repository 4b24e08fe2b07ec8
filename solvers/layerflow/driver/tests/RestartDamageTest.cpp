// layerflow given damaged restart files (RestartDamage.h): each is refused
// with the reading message naming it, or continues as the unbroken file.
#include "layerflow/testsupport/RestartDamage.h"

namespace {

using namespace lftest;

using LayerflowRestartDamage = RestartDamageTest;

TEST_F(LayerflowRestartDamage, IsRefusedOrContinuesTheRun) { expectRefusalOrSameRun(kZonewind); }

} // namespace
