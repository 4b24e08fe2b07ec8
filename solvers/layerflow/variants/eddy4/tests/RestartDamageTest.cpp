// layerflow_eddy4 given damaged restart files (RestartDamage.h): each is
// refused with the reading message naming it, or continues as the unbroken
// file.
#include "layerflow/testsupport/RestartDamage.h"

namespace {

using namespace lftest;

class Eddy4RestartDamage : public RestartDamageTest {
protected:
    void SetUp() override
    {
        RestartDamageTest::SetUp();
        program_ = KELPA_BINARY_DIR "/bin/layerflow_eddy4";
    }
};

TEST_F(Eddy4RestartDamage, IsRefusedOrContinuesTheRun) { expectRefusalOrSameRun(kLayerflow); }

} // namespace
