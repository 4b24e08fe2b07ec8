/*
 * Writes point rings as text. Both export calls store the mode in m_mode, which exportRing reads,
 * then open the file, set the number format and let exportRing print a header line and one line
 * per point.
 */
#include "tin/io/TextPoint2DIRingExporter.h"

#include "IoSupport.h"
#include "common/io/IoUtil.h"

namespace tin {
namespace io {

void TextPoint2DIRingExporter::exportPoint2DIRing(const char* path, const core::Point2DIRing& ring, Mode mode) const
{
    m_mode = mode;
    std::ofstream out = detail::openOutput(path, false);
    detail::setNumberFormat(out, m_precision);
    exportRing(&out, "", ring, -1);
    detail::closeOutput(out, path);
}

void TextPoint2DIRingExporter::exportPoint2DIRings(const char* path,
                                                   const std::vector<std::shared_ptr<core::Point2DIRing>>& rings,
                                                   Mode mode) const
{
    m_mode = mode;
    std::ofstream out = detail::openOutput(path, false);
    detail::setNumberFormat(out, m_precision);
    int number = 1;
    for (const std::shared_ptr<core::Point2DIRing>& ring : rings) {
        // A null ring prints nothing but still uses up its number: with the second of three rings
        // null, the file holds "Ring: 1" and "Ring: 3".
        if (ring) exportRing(&out, "", *ring, number);
        ++number;
    }
    detail::closeOutput(out, path);
}

void TextPoint2DIRingExporter::exportRing(std::ostream* stream, const char* prefix, const core::Point2DIRing& ring,
                                          int number) const
{
    std::ostream& out = *stream;
    if (!prefix) prefix = "";
    out << prefix << "Ring: ";
    if (number != -1) out << number;
    out << '\n';
    const std::vector<std::shared_ptr<core::Point2DI>> points = ring.points();
    // The last element of points() is not written, so four points give three lines. Testing i + 1
    // keeps an empty vector from wrapping size() - 1.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const core::Point2DI& p = *points[i];
        if (m_mode == Coordinates)
            out << prefix << "  " << p.x() << ',' << p.y() << '\n';
        else if (m_mode == Ids)
            out << prefix << ' ' << p.id() << '\n';
    }
}

} // namespace io
} // namespace tin
