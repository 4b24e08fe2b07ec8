#pragma once

#include <fstream>
#include <memory>

#include "tin/core/Tin.h"
#include "tin/io/TinExporterI.h"

namespace Poco {
class BinaryWriter;
}

namespace tin {
namespace io {

// Writes the TIN archive: a tar archive of "meta.txt", the corner points as a
// binary point file "coordinatePoints.tpobin", and "triangles.tribin" with
// three int32 point positions per triangle. Writing sets the id of every
// corner point to its position in the points entry.
class TinTinExporter : public TinExporterI {
public:
    static const char* const META_NAME;
    static const char* const POINTS_NAME;
    static const char* const TRIANGLES_NAME;
    static const char* const META_TEXT;

    // No TIN held: only the forms with a Tin argument may be used.
    TinTinExporter();
    // Holds a copy of tin; copies of the exporter share it.
    explicit TinTinExporter(const core::Tin& tin);
    TinTinExporter(const TinTinExporter&) = default;
    TinTinExporter& operator=(const TinTinExporter&) = default;
    ~TinTinExporter() override;

    void exportTin(const char* path, const core::Tin& tin) const override;
    void exportTin(std::ofstream* stream, const core::Tin& tin) const;
    void exportTin(Poco::BinaryWriter* writer, const core::Tin& tin) const;

    // The same for the held TIN; RuntimeException when none is held.
    void exportTin(const char* path) const;
    void exportTin(std::ofstream* stream) const;
    void exportTin(Poco::BinaryWriter* writer) const;

    // Bytes that exportTin(writer) writes for the held TIN (0 when none is held).
    unsigned long long size() const;

    // Bytes of the archive of a TIN of pointCount corners and triangleCount triangles.
    static unsigned long long archiveSize(unsigned long long pointCount, unsigned long long triangleCount);

private:
    const core::Tin& heldTin() const;

    std::shared_ptr<const core::Tin> m_tin;
};

} // namespace io
} // namespace tin
