#pragma once

#include "tin/io/PointSetExporter.h"

namespace tin {
namespace io {

// Writes the points of a point set as a text point file (no ids, breaklines
// or regions).
class TpoPointSetExporter : public PointSetExporter {
public:
    static const int DEFAULT_PRECISION = 10;

    TpoPointSetExporter() : m_precision(DEFAULT_PRECISION) {}
    explicit TpoPointSetExporter(int precision) : m_precision(precision) {}
    TpoPointSetExporter(const TpoPointSetExporter&) = default;
    TpoPointSetExporter& operator=(const TpoPointSetExporter&) = default;

    int precision() const { return m_precision; }

    void exportPointSet(const char* path, const core::PointSet& set) const override;

private:
    int m_precision;
};

} // namespace io
} // namespace tin
