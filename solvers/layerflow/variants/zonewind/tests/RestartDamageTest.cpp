// layerflow_zonewind given damaged restart files (RestartDamage.h): each is
// refused with the reading message naming it, or continues as the unbroken
// file.
#include "layerflow/testsupport/RestartDamage.h"

namespace {

using namespace lftest;

class ZonewindRestartDamage : public RestartDamageTest {
protected:
    void SetUp() override
    {
        RestartDamageTest::SetUp();
        program_ = KELPA_BINARY_DIR "/bin/layerflow_zonewind";
    }
};

TEST_F(ZonewindRestartDamage, IsRefusedOrContinuesTheRun) { expectRefusalOrSameRun(kLayerflow); }

} // namespace
