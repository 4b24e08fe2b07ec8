#ifndef UMBOLIB_TOOLS_CASEBUILDER_H
#define UMBOLIB_TOOLS_CASEBUILDER_H

#include "umbolib/CalcFile.h"

#include <stdexcept>
#include <string>

namespace umbolib {

/// A fault in a case description or mesh file, with its place.
class CaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads a Triangle-layout node and element file pair and writes the grid.
void writeTriangleMesh(CalcFile& file, const std::string& nodePath, const std::string& elePath);

/// Applies the statements of a case description (see README.md) to file.
/// Relative file names in it are taken from the case file's folder.
void applyCase(CalcFile& file, const std::string& casePath);

} // namespace umbolib

#endif
