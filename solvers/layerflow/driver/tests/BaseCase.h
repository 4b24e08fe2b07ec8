#pragma once

// The small valid run that each driver test changes.

#include "layerflow/testsupport/CaseFile.h"

namespace lftest {

constexpr int kNodes = kSquareNodes;
constexpr int kElems = kSquareElems;

// Two layers, one hour of one-second steps, output every ten minutes, no
// print file, uniform Manning roughness, per-layer interface friction, no
// wind, constant layer densities.
inline void writeBase(CalcFile& f)
{
    writeSquareMesh(f);
    f.writeString(Scope::top(), "TITLE", "set-up test");
    integer(f, "LYER_NUMBER", 2);
    integer(f, "ICON_01", 1);
    integer(f, "ICON_02", 1);
    real(f, "ROUGH_CONST_MN", 0.025);
    real(f, "START_TIME", 0.0);
    real(f, "DLETA_T", 1.0);
    real(f, "END_TIME", 3600.0);
    real(f, "UMBO_STR_TIME", 0.0);
    real(f, "UMBO_DLT_TIME", 600.0);
    real(f, "LATITUDE", 35.0);
    f.writeFunctional(Scope::top(), "LAY_DEP", {{"LAY_NM2", {1, 2}}, {"DEP_INT", {2.0, 3.0}}});
    f.writeFunctional(Scope::top(), "LAY_MNG", {{"LAY_NM4", {1}}, {"FRIC_MNG", {0.01}}});
    f.writeFunctional(Scope::top(), "LAY_ROU", {{"LAY_NM1", {1, 2}}, {"DEN_INT", {1000.0, 1020.0}}});
    f.writeGridAttribute("Elevation", Location::Node, std::vector<double>(kNodes, -5.0));
    f.writeGridAttribute("DEPTH_00", Location::Node, std::vector<double>(kNodes, 5.0));
}

// A folder per test whose cases start from the base run.
class BaseCaseTest : public CaseTest {
protected:
    std::string makeCase(const Build& build)
    {
        return CaseTest::makeCase([&](CalcFile& f) {
            writeBase(f);
            if (build) build(f);
        });
    }
};

} // namespace lftest
