#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "mold/core/Mold.h"

namespace Poco {
class BinaryWriter;
}

namespace mold {
namespace io {

// Writes molds as "Mold binary file" or "Mold ascii file".
// Binary form, in the writer's byte order (native for paths and streams):
// the file header, int32 edit type, uint64 count of L, the L doubles, uint64
// count of H, the H doubles, baseL and baseH as doubles.
// Text form: the header, then one keyword line ("editType:", "horizontal
// length:", ...) followed by its value lines, each number on its own line in
// the stream's own number formatting.
// A write that fails throws common::exception::RuntimeException.
class MoldExporter {
public:
    // Without a mold: only the operations that take one may be used; the
    // others throw common::exception::RuntimeException.
    MoldExporter();
    explicit MoldExporter(const core::Mold& mold);

    // The binary form.
    void exportMold(const char* path) const;
    void exportMold(const char* path, const core::Mold& mold) const;

    void exportMoldBinary(const char* path, const core::Mold& mold) const;
    void exportMoldBinary(std::ofstream* stream, const core::Mold& mold) const;
    // At the writer's position, header first.
    void exportMoldBinary(Poco::BinaryWriter* writer, const core::Mold& mold) const;
    void exportMoldBinary(const char* path) const;
    void exportMoldBinary(std::ofstream* stream) const;
    void exportMoldBinary(Poco::BinaryWriter* writer) const;

    void exportMoldAscii(const char* path, const core::Mold& mold) const;
    void exportMoldAscii(std::ofstream* stream, const core::Mold& mold) const;
    void exportMoldAscii(const char* path) const;
    void exportMoldAscii(std::ofstream* stream) const;

    // Byte size of the binary form of the stored mold.
    std::uint64_t binarySize() const;

private:
    const core::Mold& stored() const;

    std::optional<core::Mold> m_mold;
};

} // namespace io
} // namespace mold
