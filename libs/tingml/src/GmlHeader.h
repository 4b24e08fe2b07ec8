#pragma once

#include <QByteArray>

#include <string>

namespace tingml {
namespace io {

// What one GML file tells of its grid.
struct GmlHeader {
    double lonMin = 0, latMin = 0, lonMax = 0, latMax = 0;
    int firstColumn = 0, firstRow = 0; // gml:low
    int lastColumn = 0, lastRow = 0;   // gml:high
    int startColumn = 0, startRow = 0; // gml:startPoint, (0, 0) when absent
    QByteArray tupleList;              // UTF-8, only when asked for
    bool tupleListFound = false;       // the tag gml:tupleList is there
    bool tupleListHasText = false;     // and holds more than white space
};

// Reads the file's header (and its tuple list when withTuples). Throws
// FileOpenException when the file cannot be opened and
// InvalidFileFormatException ("Invalid file format" and the reason in words,
// reportPath) when it is not well-formed XML or its header is broken.
GmlHeader readGmlHeader(const std::string& readPath, const std::string& reportPath, bool withTuples);

} // namespace io
} // namespace tingml
