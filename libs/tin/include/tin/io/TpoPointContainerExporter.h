#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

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
        std::ofstream out = open(path);
        for (; first != last; ++first) {
            const std::shared_ptr<core::Point>& p = *first;
            out << p->x() << ',' << p->y() << ',' << p->elevation() << '\n';
        }
        close(out, path);
    }

private:
    // The new file, in the text form of the numbers.
    std::ofstream open(const char* path) const;
    // Closes the file; a write that failed throws naming the path and the
    // system's reason.
    void close(std::ofstream& out, const char* path) const;

    int m_precision;
};

} // namespace io
} // namespace tin
