#pragma once

#include "tin/io/TinExporterI.h"

namespace tin {
namespace io {

// Lists the triangles of a TIN as text: "Triangle <n>" and one indented line
// per corner with its coordinates or its id.
class TextTinExporter : public TinExporterI {
public:
    static const int DEFAULT_PRECISION = 10;
    enum Mode { Coordinates = 0, Ids = 1 };

    TextTinExporter() : m_precision(DEFAULT_PRECISION), m_mode(Coordinates) {}
    explicit TextTinExporter(int precision) : m_precision(precision), m_mode(Coordinates) {}
    TextTinExporter(const TextTinExporter&) = default;
    TextTinExporter& operator=(const TextTinExporter&) = default;

    int precision() const { return m_precision; }
    // Mode of the last export.
    Mode mode() const { return static_cast<Mode>(m_mode); }

    void exportTin(const char* path, const core::Tin& tin, Mode mode) const;
    // In mode Coordinates.
    void exportTin(const char* path, const core::Tin& tin) const override;

private:
    int m_precision;
    mutable int m_mode;
};

} // namespace io
} // namespace tin
