#pragma once

// What the output tests share: a small model record on the 6-node strip, a
// calculation file of that strip made by umbo_casebuilder, and VTK's CGNS
// reader run on a file through the interpreter the umbolib tests use.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/testsupport/CaseFile.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lftest {

// A model record of 6 nodes and 4 triangles with NLAYER layers; `counts`
// adjusts the model counts before the arrays are allocated.
struct OutputModel {
    layerflow::Dimensions d;
    std::unique_ptr<layerflow::ModelArrays> m = std::make_unique<layerflow::ModelArrays>();

    explicit OutputModel(int layers, const std::function<void(layerflow::Dimensions&)>& counts = {});
};

constexpr int kStripNodes = 6;

// Writes the 2 x 3 node strip as Triangle node and element files and builds
// `calc` from a case file naming them with umbo_casebuilder.
void buildStripCalcFile(const fs::path& dir, const std::string& calc);

// Runs a shell command; its exit code, and its output in *out.
int runCommand(const std::string& command, std::string* out);

std::string shellQuote(const std::string& s);

// What VTK's CGNS reader shows of a file: point-array counts and the values
// of the named arrays per output time.
struct VtkView {
    bool ran = false; // false when no interpreter with VTK is known
    int exitCode = 0;
    std::string output;
    std::map<double, int> arrayCount;
    std::map<std::pair<double, std::string>, std::vector<double>> values;
};
VtkView readWithVtk(const std::string& calc, int steps, const std::vector<std::string>& names);

// cgnscheck's verdict on a file (empty when cgnscheck is not installed);
// the failure text, or "" when it is clean.
std::string cgnsCheckFailure(const std::string& calc);

} // namespace lftest
