#pragma once

// Cases of the layerflow_zonewind tests: a mesh of a 40 m square by the
// triangulation engine, written in the Triangle layouts, and a case text
// that umbo_casebuilder turns into the calculation file; runs of the
// programs and of the reader drivers, with their raw console output.

#include "RunDump.h"

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/Fixtures.h"
#include "layerflow/testsupport/Programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lftest {

inline const std::string kBaseDriver = KELPA_BINARY_DIR "/bin/layerflow_readers_dump";
inline const std::string kZonewindDriver = KELPA_BINARY_DIR "/bin/layerflow_zonewind_readers_dump";
inline const std::string kCaseBuilder = KELPA_BINARY_DIR "/bin/umbo_casebuilder";

struct RunOutput {
    std::string raw; // console bytes as written (CP932)
    int status = -1;
};

// The bytes that iconv makes of the UTF-8 text in CP932.
std::string toCp932(const std::string& utf8);

// One 40 m square meshed by the triangulation engine, and case texts on it.
class ZoneCase : public CaseTest {
protected:
    void SetUp() override;

    // The case text of a valid run: two layers, one hour of one-second
    // steps, no print file, Manning roughness, per-layer interface
    // friction, constant layer densities, no wind; `extra` statements
    // follow the mesh, its node attributes and these keys.
    std::string caseText(const std::string& extra) const;

    // Survey sections at y = 0 and y = 40 over the whole mesh ("IBH_00" = 1,
    // the file sections.txt), and three layer-level areas across x
    // ("LAY_FRX" = 1), each with one reference section and one node of
    // each bank.
    std::string surveyAndLevels();

    // Builds `name` from the text with umbo_casebuilder; returns its path.
    std::string build(const std::string& text, const std::string& name = "case.cgn");

    // Runs a program (its arguments as given) in the test's folder.
    RunOutput run(const std::string& exe, const std::vector<std::string>& args) const;

    // Runs a reader driver on the file and reads its dump back.
    Dump readers(const std::string& driver, const std::string& calc);

    // A cell attribute of one integer per triangle.
    std::string cellAttribute(const char* key, const std::vector<int>& values) const;
    // The zone of triangle e (1-based) when `zones` zones take a quarter,
    // or an equal share, of the triangles each.
    int shareOf(int e, int zones) const { return 1 + (e - 1) * zones / nelem(); }

    int nelem() const { return static_cast<int>(mesh_.triangles.size() / 3); }
    int nnode() const { return mesh_.nnode(); }
    // Boundary nodes on the side x = 0 (or x = 40), ascending.
    std::vector<int> sideNodes(double x) const;

    Mesh mesh_;
};

} // namespace lftest
