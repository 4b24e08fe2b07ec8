/*
 * Writes a mold as binary or text to a path, an open file stream or a Poco writer. The export
 * overloads differ in where mold and target come from: those without a mold fetch the held copy
 * through stored(), and all lead to writeBinary or writeAscii. The body order of edit type, L, H
 * and base point is what the importer relies on in the binary form. Success is judged from the
 * stream state once everything is written, not after each value.
 */
#include "mold/io/MoldExporter.h"

#include "MoldFileFormat.h"

#include "common/exception/RuntimeException.h"
#include "common/io/FileUtil.h"
#include "common/io/IoUtil.h"

#include <Poco/BinaryWriter.h>

#include <fstream>
#include <string>

namespace mold {
namespace io {

using common::exception::RuntimeException;
using common::io::FileUtil;
using common::io::IoUtil;

namespace {

void checkWritten(bool failed, const char* where)
{
    if (failed) throw RuntimeException(std::string("Cannot write mold file: ") + where);
}

// Each list carries its own count, so lists of unequal length are written as they are; the
// importer refuses them.
void writeBinary(Poco::BinaryWriter* writer, const core::Mold& mold)
{
    FileUtil::writeHeader(writer, format::BINARY_SIGNATURE, format::VERSION);
    *writer << static_cast<Poco::Int32>(mold.editType());
    *writer << static_cast<Poco::UInt64>(mold.l().size());
    for (double v : mold.l()) *writer << v;
    *writer << static_cast<Poco::UInt64>(mold.h().size());
    for (double v : mold.h()) *writer << v;
    *writer << mold.baseL() << mold.baseH();
}

void writeBinary(std::ofstream* stream, const core::Mold& mold)
{
    Poco::BinaryWriter writer(*stream, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
    writeBinary(&writer, mold);
    // Hands the bytes on to the stream's file now, so that the state tested by the caller covers
    // them.
    writer.flush();
}

// With the default precision of six digits 1234567 becomes 1.23457e+06, so the text form can lose
// digits that the binary form keeps.
void writeAscii(std::ofstream* stream, const core::Mold& mold)
{
    std::ostream& out = *stream;
    FileUtil::writeHeader(stream, format::ASCII_SIGNATURE, format::VERSION);
    out << format::EDIT_TYPE << std::endl << static_cast<int>(mold.editType()) << std::endl;
    out << format::L_COUNT << std::endl << mold.l().size() << std::endl;
    out << format::L_VALUES << std::endl;
    for (double v : mold.l()) out << v << std::endl;
    out << format::H_COUNT << std::endl << mold.h().size() << std::endl;
    out << format::H_VALUES << std::endl;
    for (double v : mold.h()) out << v << std::endl;
    out << format::BASE_L << std::endl << mold.baseL() << std::endl;
    out << format::BASE_H << std::endl << mold.baseH() << std::endl;
}

// Opens the path with `open`, writes with `write` and closes; a failure on
// the way throws.
void writeFile(const char* path, std::ofstream (*open)(const char*), void (*write)(std::ofstream*, const core::Mold&),
               const core::Mold& mold)
{
    std::ofstream stream = open(path);
    write(&stream, mold);
    // Closing flushes the last buffered bytes, and on a full disk the error may show only here, so
    // the test has to come after it.
    stream.close();
    checkWritten(stream.fail(), path);
}

// The caller's stream stays open; one that had already failed before the call throws as well.
void writeStream(std::ofstream* stream, void (*write)(std::ofstream*, const core::Mold&), const core::Mold& mold)
{
    write(stream, mold);
    checkWritten(stream->fail(), "output stream");
}

} // namespace

MoldExporter::MoldExporter() = default;

// Keeps a deep copy, so later changes to the caller's mold don't reach the file.
MoldExporter::MoldExporter(const core::Mold& mold) : m_mold(mold) {}

// Called for the argument before the target is opened, so an exporter without a mold creates no
// file.
const core::Mold& MoldExporter::stored() const
{
    if (!m_mold) throw RuntimeException("The mold exporter holds no mold.");
    return *m_mold;
}

void MoldExporter::exportMold(const char* path) const { exportMoldBinary(path, stored()); }

void MoldExporter::exportMold(const char* path, const core::Mold& mold) const { exportMoldBinary(path, mold); }

void MoldExporter::exportMoldBinary(const char* path, const core::Mold& mold) const
{
    // The pointer type that writeFile expects picks the ofstream overload of writeBinary.
    writeFile(path, &IoUtil::openOutBinary, &writeBinary, mold);
}

void MoldExporter::exportMoldBinary(std::ofstream* stream, const core::Mold& mold) const
{
    writeStream(stream, &writeBinary, mold);
}

void MoldExporter::exportMoldBinary(Poco::BinaryWriter* writer, const core::Mold& mold) const
{
    writeBinary(writer, mold);
    // The writer isn't flushed here; bytes still buffered behind it are the caller's to flush.
    checkWritten(writer->fail(), "binary writer");
}

void MoldExporter::exportMoldBinary(const char* path) const { exportMoldBinary(path, stored()); }
void MoldExporter::exportMoldBinary(std::ofstream* stream) const { exportMoldBinary(stream, stored()); }
void MoldExporter::exportMoldBinary(Poco::BinaryWriter* writer) const { exportMoldBinary(writer, stored()); }

void MoldExporter::exportMoldAscii(const char* path, const core::Mold& mold) const
{
    writeFile(path, &IoUtil::openOutAscii, &writeAscii, mold);
}

void MoldExporter::exportMoldAscii(std::ofstream* stream, const core::Mold& mold) const
{
    writeStream(stream, &writeAscii, mold);
}

void MoldExporter::exportMoldAscii(const char* path) const { exportMoldAscii(path, stored()); }
void MoldExporter::exportMoldAscii(std::ofstream* stream) const { exportMoldAscii(stream, stored()); }

// For three L and three H values this is the header plus 36 + 8 * 6 = 84 bytes.
std::uint64_t MoldExporter::binarySize() const
{
    const core::Mold& mold = stored();
    return static_cast<std::uint64_t>(FileUtil::headerSize()) + format::FIXED_BODY_BYTES +
           8 * (mold.l().size() + mold.h().size());
}

} // namespace io
} // namespace mold
