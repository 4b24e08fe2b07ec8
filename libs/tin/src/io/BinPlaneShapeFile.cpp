/*
 * Writes and reads polygons and polylines as a 32-bit count followed by the x and y of each point
 * as doubles, in the machine's own byte order. Both shapes go through writeShape and readShape, so
 * a file does not tell which of them it holds. Reading checks the count against the file length
 * before any point is stored.
 */
#include "tin/io/BinPolygonExporter.h"
#include "tin/io/BinPolygonImporter.h"
#include "tin/io/BinPolylineExporter.h"
#include "tin/io/BinPolylineImporter.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include "IoSupport.h"
#include "common/exception/InvalidFileFormatException.h"
#include "common/io/IoUtil.h"

using common::exception::InvalidFileFormatException;
using tin::core::Point2D;

namespace tin {
namespace io {

namespace {
void writeShape(const char* path, const core::PlaneShape& shape)
{
    std::ofstream out = detail::openOutput(path, true);
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
    const std::vector<Point2D>& points = shape.points();
    writer << static_cast<std::int32_t>(points.size());
    for (const Point2D& p : points) writer << p.x() << p.y();
    // The flush comes before closeOutput, which checks the stream once for failures of all the
    // writes above.
    writer.flush();
    detail::closeOutput(out, path);
}

std::vector<Point2D> readShape(const char* path)
{
    std::ifstream in = common::io::IoUtil::openInBinary(path);
    const std::uint64_t length = detail::streamLength(in);
    Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    std::int32_t count = 0;
    reader >> count;
    if (!reader.good()) throw InvalidFileFormatException("Invalid file size", path);
    // A negative count is treated as zero, so such a file passes only when it is exactly 4 bytes
    // long.
    const std::uint64_t n = count > 0 ? static_cast<std::uint64_t>(count) : 0;
    // Three points need 4 + 16 * 3 = 52 bytes. An exact match is required, which also keeps a
    // damaged count from driving the reserve below.
    if (length != 4 + 16 * n) throw InvalidFileFormatException("Invalid file size", path);

    std::vector<Point2D> points;
    points.reserve(static_cast<std::size_t>(n));
    for (std::uint64_t k = 0; k < n; ++k) {
        double x = 0, y = 0;
        reader >> x >> y;
        // NaN and infinite coordinates are refused here; the 0.0 only fills the third place of
        // finite3.
        if (reader.stream().fail() || !detail::finite3(x, y, 0.0)) {
            throw InvalidFileFormatException("Invalid file format", path);
        }
        points.emplace_back(x, y);
    }
    in.close();
    return points;
}
} // namespace

void BinPolygonExporter::exportPolygon(const char* path, const core::Polygon& polygon) const
{
    writeShape(path, polygon);
}

// The caller owns the returned object and must delete it. Read errors leave as exceptions, not as
// null.
core::Polygon* BinPolygonImporter::importPolygon(const char* path) const { return new core::Polygon(readShape(path)); }

void BinPolylineExporter::exportPolyline(const char* path, const core::Polyline& polyline) const
{
    writeShape(path, polyline);
}

core::Polyline* BinPolylineImporter::importPolyline(const char* path) const
{
    return new core::Polyline(readShape(path));
}

} // namespace io
} // namespace tin
