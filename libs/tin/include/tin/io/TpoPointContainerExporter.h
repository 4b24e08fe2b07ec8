#pragma once

#include <iterator>
#include <memory>
#include <string>

#include "common/exception/RuntimeException.h"
#include "common/io/IoUtil.h"
#include "tin/core/Point.h"
#include "tin/io/PointContainerExporter.h"

namespace tin {
namespace io {

// Writes points as text, one "x,y,elevation" line each, with at most
// precision significant digits.
class TpoPointContainerExporter : public PointContainerExporter {
public:
    explicit TpoPointContainerExporter(int precision) : m_precision(precision) {}

    int precision() const { return m_precision; }

    // Writes the points of [first, last) in range order to a new file.
    template <class It>
    void exportPoints(const char* path, It first, It last) const
    {
        std::ofstream out = common::io::IoUtil::openOutAscii(path);
        setFormat(out);
        for (; first != last; ++first) {
            const std::shared_ptr<core::Point>& p = *first;
            out << p->x() << ',' << p->y() << ',' << p->elevation() << '\n';
        }
        out.close();
        if (out.fail()) throw common::exception::RuntimeException(std::string("Cannot write file: ") + path);
    }

private:
    void setFormat(std::ostream& out) const;

    int m_precision;
};

} // namespace io
} // namespace tin
