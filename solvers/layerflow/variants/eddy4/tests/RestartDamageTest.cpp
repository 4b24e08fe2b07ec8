// layerflow_eddy4 given damaged restart files (RestartDamage.h): each is
// refused with the reading message naming it, or continues as the unbroken
// file.
#include "layerflow/testsupport/RestartDamage.h"

namespace {

using namespace lftest;

using Eddy4RestartDamage = OnProgram<RestartDamageTest, kEddy4>;

TEST_F(Eddy4RestartDamage, IsRefusedOrContinuesTheRun) { expectRefusalOrSameRun(kLayerflow); }

} // namespace
