/*
 * Stores a TIN as a tar archive of three entries (a fixed text, the corner points, the corner
 * indexes of the triangles) and reads it back. On export the points are numbered first, because
 * the triangle entry refers to them by position, and all sizes are known before a header goes out.
 * On import the entries are taken in that same order, each followed by a skip over its padding,
 * and the indexes are checked against the points already read. The overloads for paths and streams
 * end in the ones that take a Poco writer or reader.
 */
#include "tin/io/TinTinExporter.h"
#include "tin/io/TinTinImporter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>
#include <Poco/ByteOrder.h>

#include "IoSupport.h"
#include "core/BulkMemory.h"
#include "core/MadeOrder.h"
#include "common/exception/InvalidFileFormatException.h"
#include "common/file/TarHeaderBlock.h"
#include "common/io/IoUtil.h"
#include "tin/io/BinPointContainerExporter.h"
#include "tin/core/PointFactory.h"
#include "tin/io/BinPointPtrVectorImporter.h"

using common::exception::InvalidFileFormatException;
using common::exception::RuntimeException;
using common::file::TarHeaderBlock;
using tin::core::Point;
using tin::core::Tin;
using tin::core::Triangle;

namespace tin {
namespace io {

const char* const TinTinExporter::META_NAME = "meta.txt";
const char* const TinTinExporter::POINTS_NAME = "coordinatePoints.tpobin";
const char* const TinTinExporter::TRIANGLES_NAME = "triangles.tribin";
const char* const TinTinExporter::META_TEXT = "This file is reserved for future use.";

namespace {
const char* const POINTS_CONTEXT = "loading points of Tin";
const char* const TRIANGLES_ERROR = "Invalide file format (in readTrianglesContent)";
const unsigned long long MAX_ENTRY = 0xffffffffULL;

// Space one entry takes: a header block plus the content rounded up to whole blocks. With tar's
// 512-byte block, 37 bytes of content take 512 + 512 = 1024, and empty content takes just the
// header.
unsigned long long entryBytes(unsigned long long content)
{
    const unsigned long long block = static_cast<unsigned long long>(TarHeaderBlock::headerSize());
    return block + (content + block - 1) / block * block;
}

void writeEntryHeader(Poco::BinaryWriter* writer, const char* name, unsigned long long size)
{
    // Checked before the cast below, which would otherwise wrap a larger size silently into 32
    // bits.
    if (size > MAX_ENTRY) throw RuntimeException(std::string("TIN too large for the archive entry ") + name);
    TarHeaderBlock header;
    header.setName(name);
    header.setSize(static_cast<unsigned int>(size));
    header.write(writer);
}

// Fills the entry up to the block boundary. A throwaway header works out the gap from the size, so
// the size passed here must be the one given to writeEntryHeader.
void writePadding(Poco::BinaryWriter* writer, unsigned long long size)
{
    TarHeaderBlock header;
    header.setSize(static_cast<unsigned int>(size));
    TarHeaderBlock::writeOffset(writer, header.offset());
}

// The corners of all triangles, each once, in order of first use; each
// corner's id becomes its position, and *cornerIds gets the three ids of
// every triangle in walk order. The ids serve as the visited marks, so no
// set of points is needed.
std::vector<std::shared_ptr<Point>> numberCorners(const Tin& tin, std::vector<std::int32_t>* cornerIds)
{
    // Positions start at 0, so this negative mark can't be mistaken for a number already given
    // out.
    const int UNSEEN = std::numeric_limits<int>::min();
    const std::vector<const Triangle*> order = core::madeOrder(tin);
    // The marking needs a pass of its own: done inside the numbering loop, it would wipe the
    // number of a corner shared with an earlier triangle. The ids the points had before are lost,
    // even though the TIN is const.
    for (const Triangle* t : order) {
        for (int i = 0; i < 3; ++i) t->point(i)->setId(UNSEEN);
    }
    std::vector<std::shared_ptr<Point>> points;
    points.reserve(tin.allTriangles().size() / 2 + 3);
    cornerIds->clear();
    cornerIds->reserve(3 * tin.allTriangles().size());
    for (const Triangle* t : order) {
        for (int i = 0; i < 3; ++i) {
            const std::shared_ptr<Point>& p = t->point(i);
            // Triangles ABC and CBD give the points A, B, C, D and the corner ids 0 1 2 2 1 3.
            if (p->id() == UNSEEN) {
                if (points.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
                    throw RuntimeException("TIN has too many points for the archive");
                }
                p->setId(static_cast<int>(points.size()));
                points.push_back(p);
            }
            cornerIds->push_back(p->id());
        }
    }
    return points;
}

// Counts corners by object identity, as numberCorners does, but with a set, so that asking for the
// size leaves the ids of the points alone.
unsigned long long countCorners(const Tin& tin)
{
    std::unordered_set<const Point*> seen;
    seen.reserve(tin.allTriangles().size());
    for (const std::shared_ptr<Triangle>& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) seen.insert(t->point(i).get());
    }
    return seen.size();
}

// Reads the header of an entry that has to exist; an end-of-archive block in its place is an
// error.
void readHeader(Poco::BinaryReader* reader, TarHeaderBlock* header)
{
    header->read(reader);
    if (header->isEndOfArchive()) throw InvalidFileFormatException("Missing entry in TIN archive");
}

// The byte order of this machine, as the reader names it.
Poco::BinaryReader::StreamByteOrder nativeOrder()
{
#if defined(POCO_ARCH_BIG_ENDIAN)
    return Poco::BinaryReader::BIG_ENDIAN_BYTE_ORDER;
#else
    return Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER;
#endif
}

void skip(Poco::BinaryReader* reader, unsigned long long n)
{
    if (!detail::skipBytes(reader->stream(), n)) throw InvalidFileFormatException("Truncated TIN archive");
}
} // namespace

TinTinExporter::TinTinExporter() = default;

TinTinExporter::TinTinExporter(const Tin& tin) : m_tin(std::make_shared<const Tin>(tin)) {}

TinTinExporter::~TinTinExporter() = default;

const Tin& TinTinExporter::heldTin() const
{
    if (!m_tin) throw RuntimeException("TinTinExporter holds no TIN");
    return *m_tin;
}

// Must mirror the layout exportTin writes: 24 bytes per point after the fixed part of the points
// entry, and 12 per triangle for three 4-byte ids. Two triangles need 24 bytes of content, hence
// one header block and one content block.
unsigned long long TinTinExporter::archiveSize(unsigned long long pointCount, unsigned long long triangleCount)
{
    return entryBytes(std::strlen(META_TEXT)) + entryBytes(BinPointContainerExporter::fileSize(0) + 24 * pointCount) +
           entryBytes(12 * triangleCount) + static_cast<unsigned long long>(TarHeaderBlock::endOfArchiveSize());
}

unsigned long long TinTinExporter::size() const
{
    // Without a held TIN the size is 0, whereas the export overloads that need one throw through
    // heldTin.
    if (!m_tin) return 0;
    return archiveSize(countCorners(*m_tin), m_tin->allTriangles().size());
}

void TinTinExporter::exportTin(Poco::BinaryWriter* writer, const Tin& tin) const
{
    std::vector<std::int32_t> cornerIds;
    // Comes first because it yields both the point list and the ids, from which the entry sizes
    // below follow.
    const std::vector<std::shared_ptr<Point>> points = numberCorners(tin, &cornerIds);

    const unsigned long long metaSize = std::strlen(META_TEXT);
    const unsigned long long pointsSize = BinPointContainerExporter::fileSize(static_cast<int>(points.size()));
    const unsigned long long trianglesSize = 4ULL * cornerIds.size();
    // Check every size before the first byte goes out.
    if (pointsSize > MAX_ENTRY || trianglesSize > MAX_ENTRY) throw RuntimeException("TIN too large for the archive");

    writeEntryHeader(writer, META_NAME, metaSize);
    writer->writeRaw(META_TEXT, static_cast<std::streamsize>(metaSize));
    writePadding(writer, metaSize);

    writeEntryHeader(writer, POINTS_NAME, pointsSize);
    BinPointContainerExporter().exportPoints(writer, points.begin(), points.end(), static_cast<int>(points.size()));
    writePadding(writer, pointsSize);

    // The ids in native byte order, as the writer's own.
    writeEntryHeader(writer, TRIANGLES_NAME, trianglesSize);
    writer->writeRaw(reinterpret_cast<const char*>(cornerIds.data()), static_cast<std::streamsize>(trianglesSize));
    writePadding(writer, trianglesSize);
    TarHeaderBlock::writeEndOfArchive(writer);
}

void TinTinExporter::exportTin(std::ofstream* stream, const Tin& tin) const
{
    // Cleared so that an error number left by some earlier call isn't reported as the reason for a
    // failure here.
    errno = 0;
    Poco::BinaryWriter writer(*stream, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
    exportTin(&writer, tin);
    // Buffered bytes may fail only when they are flushed, so the stream state is tested
    // afterwards.
    writer.flush();
    if (stream->fail()) throw RuntimeException("Cannot write the TIN archive" + detail::systemReason());
}

void TinTinExporter::exportTin(const char* path, const Tin& tin) const
{
    std::ofstream out = detail::openOutput(path, true);
    exportTin(&out, tin);
    detail::closeOutput(out, path);
}

void TinTinExporter::exportTin(const char* path) const { exportTin(path, heldTin()); }

void TinTinExporter::exportTin(std::ofstream* stream) const { exportTin(stream, heldTin()); }

void TinTinExporter::exportTin(Poco::BinaryWriter* writer) const { exportTin(writer, heldTin()); }

// Reads the entries by position and doesn't compare their names. On return the reader stands just
// behind the end-of-archive blocks, which the overload with a length relies on.
Tin TinTinImporter::importTin(Poco::BinaryReader* reader) const
{
    TarHeaderBlock header;
    readHeader(reader, &header);
    // The content of the first entry is passed over unread, together with its padding.
    skip(reader, static_cast<unsigned long long>(header.size()) + static_cast<unsigned long long>(header.offset()));

    readHeader(reader, &header);
    // The points of a network are many: new ones go in bulk memory.
    std::vector<std::shared_ptr<Point>> points;
    {
        core::BulkScope bulk;
        // Room for the records the entry announces, as far as the input holds them.
        const unsigned long long head = BinPointContainerExporter::fileSize(0);
        // The min keeps the unsigned subtraction from wrapping when the entry is smaller than its
        // fixed part. With 50 bytes after that part, 50 / 24 gives 2 records.
        const unsigned long long records = (header.size() - std::min<unsigned long long>(header.size(), head)) / 24;
        core::PointFactory::instance().reserve(detail::reserveFor(reader->stream(), records, 24));
        points = BinPointPtrVectorImporter().importPointPtrVector(reader, header.size(), POINTS_CONTEXT);
    }
    // Without a count the records that fit were read; stray bytes after them
    // still belong to the entry.
    const unsigned long long consumed = BinPointContainerExporter::fileSize(0) + 24ULL * points.size();
    // Continuing with those 50 bytes: two points consume 48, so 2 stray bytes and the padding are
    // skipped. The min again prevents a wrap below zero.
    skip(reader, static_cast<unsigned long long>(header.size()) -
                     std::min<unsigned long long>(consumed, header.size()) +
                     static_cast<unsigned long long>(header.offset()));

    readHeader(reader, &header);
    // A triangle takes 12 bytes, so a remainder means a damaged entry and is rejected before
    // anything is allocated for it.
    if (header.size() % 12 != 0) throw InvalidFileFormatException(TRIANGLES_ERROR);
    const unsigned long long count = header.size() / 12;
    std::vector<int> corners;
    corners.reserve(3 * detail::reserveFor(reader->stream(), count, 12));
    // The indexes come in blocks, in the reader's byte order.
    const bool flip = reader->byteOrder() != nativeOrder();
    // The vector grows block by block, so a header that announces more than the input holds fails
    // at the first short read. A count of 70000 is read as 65536 and then 4464 triangles.
    const unsigned long long BLOCK = 1 << 16;
    for (unsigned long long done = 0; done < count;) {
        const std::size_t n = static_cast<std::size_t>(std::min(BLOCK, count - done));
        const std::size_t at = corners.size();
        corners.resize(at + 3 * n);
        reader->readRaw(reinterpret_cast<char*>(corners.data() + at), static_cast<std::streamsize>(12 * n));
        if (reader->stream().fail()) throw InvalidFileFormatException(TRIANGLES_ERROR);
        for (std::size_t k = at; k < corners.size(); ++k) {
            // Flipping has to precede the range test, which would otherwise judge the swapped
            // value.
            if (flip) corners[k] = static_cast<int>(Poco::ByteOrder::flipBytes(static_cast<Poco::Int32>(corners[k])));
            // Valid indexes run from 0 to points.size() - 1. The negative test guards the cast,
            // and with no points at all the first index already fails.
            if (corners[k] < 0 || static_cast<std::size_t>(corners[k]) >= points.size()) {
                throw InvalidFileFormatException("Point index " + std::to_string(corners[k]) + " out of range in " +
                                                 TinTinExporter::TRIANGLES_NAME);
            }
        }
        done += n;
    }
    Tin tin;
    tin.addTriangles(points, corners.data(), corners.size() / 3);
    skip(reader, static_cast<unsigned long long>(header.offset()));
    skip(reader, static_cast<unsigned long long>(TarHeaderBlock::endOfArchiveSize()));
    return tin;
}

// Also checks that the archive took exactly the given number of bytes. A stream that can't tell
// its position yields -1 and is rejected as well.
Tin TinTinImporter::importTin(Poco::BinaryReader* reader, unsigned long long length) const
{
    std::istream& in = reader->stream();
    const std::istream::pos_type before = in.tellg();
    Tin tin = importTin(reader);
    const std::istream::pos_type after = in.tellg();
    if (before == std::istream::pos_type(-1) || after == std::istream::pos_type(-1) ||
        static_cast<unsigned long long>(after - before) != length) {
        throw InvalidFileFormatException("Invalid file size");
    }
    return tin;
}

namespace {

// The failure of an archive read from a file in words: the reader's text
// without its label, which entry failed and, when the reader ran into the end
// of the file, that the file is cut short.
std::string archiveFailure(const std::string& message, bool atEnd, std::uint64_t length)
{
    // When the label is absent, find returns npos and substr keeps the whole message.
    const std::string text = message.substr(0, message.find(" (file: "));
    std::string what;
    // The points context may stand anywhere in the message, but the triangle error has to match it
    // exactly, so an index out of range gets no entry note.
    if (message.find(POINTS_CONTEXT) != std::string::npos) {
        what = std::string("the points (entry ") + TinTinExporter::POINTS_NAME + ")";
    } else if (message == TRIANGLES_ERROR) {
        what = std::string("the triangles (entry ") + TinTinExporter::TRIANGLES_NAME + ")";
    }
    if (atEnd) {
        const std::string cut = "the file ends after " + std::to_string(length) +
                                " bytes, before the end its entries announce (it is cut short)";
        return text + ": " + (what.empty() ? cut : what + " end early: " + cut);
    }
    return what.empty() ? text : text + ": " + what;
}

} // namespace

Tin TinTinImporter::importTin(const char* path) const
{
    std::ifstream in = common::io::IoUtil::openInBinary(path);
    // Taken before reading starts; it serves just the wording of a failure.
    const std::uint64_t length = detail::streamLength(in);
    Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    try {
        Tin tin = importTin(&reader);
        in.close();
        return tin;
    } catch (const InvalidFileFormatException& e) {
        // The stream is declared outside the try block, so its end-of-file state can still be
        // asked here. Other exception types pass through unchanged.
        throw InvalidFileFormatException(archiveFailure(e.what(), in.eof(), length), path);
    }
}

} // namespace io
} // namespace tin
