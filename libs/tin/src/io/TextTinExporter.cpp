/*
 * Writes a TIN as text, one numbered block per triangle with a line for each corner, in the order
 * core::madeOrder gives. The overload without a mode writes coordinates.
 */
#include "tin/io/TextTinExporter.h"

#include "IoSupport.h"
#include "core/MadeOrder.h"
#include "common/io/IoUtil.h"

namespace tin {
namespace io {

void TextTinExporter::exportTin(const char* path, const core::Tin& tin, Mode mode) const
{
    m_mode = mode;
    std::ofstream out = detail::openOutput(path, false);
    // Has to precede the loop, since the coordinates are streamed with this format.
    detail::setNumberFormat(out, m_precision);
    long long number = 1;
    for (const core::Triangle* t : core::madeOrder(tin)) {
        out << "Triangle " << number++ << '\n';
        for (int i = 0; i < 3; ++i) {
            const core::Point& p = *t->point(i);
            if (mode == Coordinates)
                out << "  " << p.x() << ',' << p.y() << ',' << p.elevation() << '\n';
            else if (mode == Ids)
                out << "  " << p.id() << '\n';
        }
    }
    detail::closeOutput(out, path);
}

void TextTinExporter::exportTin(const char* path, const core::Tin& tin) const { exportTin(path, tin, Coordinates); }

} // namespace io
} // namespace tin
