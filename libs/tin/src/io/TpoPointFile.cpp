#include "tin/io/TpoPointContainerExporter.h"
#include "tin/io/TpoPointSetExporter.h"
#include "tin/io/TpoPointSetImporter.h"

#include <string>
#include <vector>

#include "IoSupport.h"
#include "common/exception/InvalidFileFormatException.h"
#include "common/io/IoUtil.h"

using common::exception::InvalidFileFormatException;

namespace tin {
namespace io {

std::ofstream TpoPointContainerExporter::open(const char* path) const
{
    std::ofstream out = detail::openOutput(path, false);
    detail::setNumberFormat(out, m_precision);
    return out;
}

void TpoPointContainerExporter::close(std::ofstream& out, const char* path) const { detail::closeOutput(out, path); }

void TpoPointSetExporter::exportPointSet(const char* path, const core::PointSet& set) const
{
    // In the set's own order, so that a set gives one file in every process.
    const std::vector<std::shared_ptr<core::Point>> points = set.allPoints();
    TpoPointContainerExporter(m_precision).exportPoints(path, points.begin(), points.end());
}

namespace {
// The line as a point: exactly three fields, each a finite number.
bool parsePoint(const std::string& line, double* x, double* y, double* z)
{
    const std::vector<std::string> fields = detail::split(line, ", \t");
    return fields.size() == 3 && detail::parseNumber(fields[0], x) && detail::parseNumber(fields[1], y) &&
           detail::parseNumber(fields[2], z);
}
} // namespace

core::PointSet TpoPointSetImporter::importPointSet(const char* path) const
{
    std::ifstream in = common::io::IoUtil::openInAscii(path);
    core::PointSet set;
    int k = 0;
    int lineNumber = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++lineNumber;
        double x = 0, y = 0, z = 0;
        if (parsePoint(line, &x, &y, &z)) {
            set.addPoint(core::Point(x, y, z))->setId(k);
            ++k;
            continue;
        }
        if (k == 0) continue;
        // A blank last line, one without a line end, closes the input.
        if (in.eof() && detail::trim(line).empty()) break;
        throw InvalidFileFormatException("Invalid file format", path, lineNumber);
    }
    if (in.bad()) throw InvalidFileFormatException("Invalid file format", path);
    in.close();
    return set;
}

} // namespace io
} // namespace tin
