#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "tin/core/Point2DIRing.h"

namespace tin {
namespace io {

// Lists plane rings as text, with the coordinates or the ids of their points.
class TextPoint2DIRingExporter {
public:
    static const int DEFAULT_PRECISION = 10;
    enum Mode { Coordinates = 0, Ids = 1 };

    TextPoint2DIRingExporter() : m_precision(DEFAULT_PRECISION), m_mode(Coordinates) {}
    explicit TextPoint2DIRingExporter(int precision) : m_precision(precision), m_mode(Coordinates) {}
    TextPoint2DIRingExporter(const TextPoint2DIRingExporter&) = default;
    TextPoint2DIRingExporter& operator=(const TextPoint2DIRingExporter&) = default;

    int precision() const { return m_precision; }
    // Mode of the last export.
    Mode mode() const { return static_cast<Mode>(m_mode); }

    // One ring, titled "Ring: " without a number.
    void exportPoint2DIRing(const char* path, const core::Point2DIRing& ring, Mode mode) const;
    // The rings in order, titled "Ring: 1", "Ring: 2", ...
    void exportPoint2DIRings(const char* path, const std::vector<std::shared_ptr<core::Point2DIRing>>& rings,
                             Mode mode) const;
    // One ring in the current mode, every line starting with prefix; a
    // number of -1 leaves the title without a number.
    void exportRing(std::ostream* stream, const char* prefix, const core::Point2DIRing& ring, int number) const;

private:
    int m_precision;
    mutable int m_mode;
};

} // namespace io
} // namespace tin
