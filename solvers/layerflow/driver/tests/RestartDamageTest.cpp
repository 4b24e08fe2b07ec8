// layerflow given damaged restart files (RestartDamage.h): each is refused
// with the reading message naming it, or continues as the unbroken file.
#include "layerflow/testsupport/RestartDamage.h"

namespace {

using namespace lftest;

class LayerflowRestartDamage : public RestartDamageTest {};

TEST_F(LayerflowRestartDamage, IsRefusedOrContinuesTheRun)
{
    expectRefusalOrSameRun(KELPA_BINARY_DIR "/bin/layerflow_zonewind");
}

} // namespace
