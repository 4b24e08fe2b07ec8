/*
 * Reads and writes the framing of binary point files: a FileUtil header, a 32-bit count, then
 * records of x, y and z. The importers share readCount, which must run first as it moves the
 * reader past header and count, and readRecords, which passes each checked point to a callback.
 * They differ only in what the callback stores: shared points from the factory, plain values, or
 * set members with ids. The path overloads open the file and hand its length to the reader
 * overloads.
 */
#include "tin/io/BinPointContainerExporter.h"
#include "tin/io/BinPointPtrVectorImporter.h"
#include "tin/io/BinPointSetImporter.h"
#include "tin/io/BinPointVectorImporter.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include "IoSupport.h"
#include "common/exception/InvalidFileFormatException.h"
#include "common/io/FileUtil.h"
#include "common/io/IoUtil.h"
#include "tin/core/PointFactory.h"

using common::exception::InvalidFileFormatException;
using common::io::FileUtil;
using tin::core::Point;

namespace tin {
namespace io {

const char* const BinPointContainerExporter::TITLE = "Points binary file";
const char* const BinPointContainerExporter::VERSION = "v0.1";

namespace {
// Three doubles of 8 bytes each.
const std::uint64_t RECORD = 24;

// Reads the header and the count and checks them against the length;
// returns the number of records to read.
std::uint64_t readCount(Poco::BinaryReader* reader, unsigned long long length, const std::string& name)
{
    // The 4 bytes are the count behind the header.
    const std::uint64_t head = static_cast<std::uint64_t>(FileUtil::headerSize()) + 4;
    // Must precede the subtraction below: the values are unsigned, and a shorter length would wrap
    // to a huge record count.
    if (length < head) throw InvalidFileFormatException("Invalid file size", name);
    FileUtil::skipHeader(reader);
    std::int32_t count = 0;
    *reader >> count;
    if (!reader->good()) throw InvalidFileFormatException("Invalid file format", name);
    // A negative count leaves the number to the length: 50 bytes after the head give 50 / 24 = 2
    // records, and the odd 2 bytes are not read.
    if (count < 0) return (length - head) / RECORD;
    // With a count given, the length must match exactly, so both cut files and files with extra
    // bytes are refused. The product is formed in 64 bits, where no 32-bit count can overflow it.
    if (length != RECORD * static_cast<std::uint64_t>(count) + head) {
        throw InvalidFileFormatException("Invalid file size", name);
    }
    return static_cast<std::uint64_t>(count);
}

// Reads the records and hands each point to add(point, recordNumber).
template <class Add>
void readRecords(Poco::BinaryReader* reader, std::uint64_t count, const std::string& name, Add add)
{
    for (std::uint64_t k = 0; k < count; ++k) {
        double x = 0, y = 0, z = 0;
        *reader >> x >> y >> z;
        // One bad record ends the whole import with an exception; the points gathered so far are
        // not returned.
        if (reader->stream().fail() || reader->stream().bad() || !detail::finite3(x, y, z)) {
            throw InvalidFileFormatException("Invalid file format", name);
        }
        add(Point(x, y, z), k);
    }
}

// Opens path and runs read(reader, length, name) on it.
template <class Read>
auto readFile(const char* path, Read read) -> decltype(read(nullptr, 0ULL, std::string()))
{
    std::ifstream in = common::io::IoUtil::openInBinary(path);
    const std::uint64_t length = detail::streamLength(in);
    Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    // The length is measured from the start of the file, header included, as readCount expects.
    // The path serves as the name in error messages.
    auto result = read(&reader, length, std::string(path));
    in.close();
    return result;
}
} // namespace

// Two points take the header plus 4 + 48 bytes. A negative count is sized like an empty file, as
// the number of records is not known from it.
unsigned long long BinPointContainerExporter::fileSize(int count)
{
    return static_cast<unsigned long long>(FileUtil::headerSize()) + 4 +
           RECORD * static_cast<unsigned long long>(count < 0 ? 0 : count);
}

// The count is written as given, even when negative; readCount then works out the number of
// records from the length.
void BinPointContainerExporter::writeHeader(Poco::BinaryWriter* writer, int count)
{
    FileUtil::writeHeader(writer, TITLE, VERSION);
    *writer << static_cast<std::int32_t>(count);
}

// The reader must stand at the start of the header, and length must cover header, count and
// records together.
std::vector<std::shared_ptr<Point>> BinPointPtrVectorImporter::importPointPtrVector(Poco::BinaryReader* reader,
                                                                                    unsigned long long length,
                                                                                    const std::string& name) const
{
    const std::uint64_t count = readCount(reader, length, name);
    std::vector<std::shared_ptr<Point>> points;
    // The room is capped by the bytes left in the stream, so a wrong length from the caller cannot
    // reserve more than the data could fill.
    points.reserve(detail::reserveFor(reader->stream(), count, RECORD));
    core::PointFactory& factory = core::PointFactory::instance();
    // Points are made by the shared PointFactory instance, in file order.
    readRecords(reader, count, name,
                [&](const Point& p, std::uint64_t) { points.push_back(factory.factory(p, false)); });
    return points;
}

std::vector<std::shared_ptr<Point>> BinPointPtrVectorImporter::importPointPtrVector(const char* path) const
{
    return readFile(path, [this](Poco::BinaryReader* r, unsigned long long l, const std::string& n) {
        return importPointPtrVector(r, l, n);
    });
}

// The points are held by value in file order, so a record's number is its index in the vector.
std::vector<Point> BinPointVectorImporter::importPointVector(Poco::BinaryReader* reader, unsigned long long length,
                                                             const std::string& name) const
{
    const std::uint64_t count = readCount(reader, length, name);
    std::vector<Point> points;
    points.reserve(detail::reserveFor(reader->stream(), count, RECORD));
    readRecords(reader, count, name, [&](const Point& p, std::uint64_t) { points.push_back(p); });
    return points;
}

std::vector<Point> BinPointVectorImporter::importPointVector(const char* path) const
{
    return readFile(path, [this](Poco::BinaryReader* r, unsigned long long l, const std::string& n) {
        return importPointVector(r, l, n);
    });
}

// The set gets no reserve, unlike the vectors. Each record's number, from 0, becomes the id of the
// point that addPoint returns.
core::PointSet BinPointSetImporter::importPointSet(Poco::BinaryReader* reader, unsigned long long length,
                                                   const std::string& name) const
{
    const std::uint64_t count = readCount(reader, length, name);
    core::PointSet set;
    readRecords(reader, count, name,
                [&](const Point& p, std::uint64_t k) { set.addPoint(p)->setId(static_cast<int>(k)); });
    return set;
}

core::PointSet BinPointSetImporter::importPointSet(const char* path) const
{
    return readFile(path, [this](Poco::BinaryReader* r, unsigned long long l, const std::string& n) {
        return importPointSet(r, l, n);
    });
}

} // namespace io
} // namespace tin
