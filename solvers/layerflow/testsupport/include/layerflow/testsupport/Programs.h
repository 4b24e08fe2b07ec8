#pragma once

// The three programs of the solver as the build leaves them, and a fixture
// of the base program's tests on another program.

#include <string>

namespace lftest {

inline const std::string kLayerflow = KELPA_BINARY_DIR "/bin/layerflow";
inline const std::string kZonewind = KELPA_BINARY_DIR "/bin/layerflow_zonewind";
inline const std::string kEddy4 = KELPA_BINARY_DIR "/bin/layerflow_eddy4";

// The fixture `Fixture`, whose runs take the program in its member
// `program_` (layerflow unless set), on the program `program`: a variant's
// runs of the checks that every program passes.
template <class Fixture, const std::string& program>
class OnProgram : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        this->program_ = program;
    }
};

} // namespace lftest
