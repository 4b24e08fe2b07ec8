/*
 * Checks the binary point format from both sides: one exporter writes it, and three importers read
 * it as plain points, shared pointers or a point set. A file is a header, a 32-bit count and 24
 * bytes per point for x, y and elevation. A count of zero or more must match the file length
 * exactly, while a negative one means that the length decides. Valid files come from the exporter,
 * and odd or damaged ones are put together byte by byte.
 */
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include "IoTestSupport.h"
#include "common/exception/FileOpenException.h"
#include "common/io/FileUtil.h"
#include "tin/io/BinPointContainerExporter.h"
#include "tin/io/BinPointPtrVectorImporter.h"
#include "tin/io/BinPointSetImporter.h"
#include "tin/io/BinPointVectorImporter.h"

using namespace tin::core;
using namespace tin::io;
using namespace iotest;
using common::io::FileUtil;

namespace {
using P = std::shared_ptr<Point>;

// Header length in bytes, which is also the offset of the count field; the records begin four
// bytes later.
const std::size_t H = static_cast<std::size_t>(FileUtil::headerSize());

// Offers two ways to make a file: writePoints goes through the exporter, and rawFile lays down
// bytes directly, so it can hold counts and lengths that disagree. rawFile reuses one file name,
// so a second call replaces the file of the first, and a test must finish reading one before
// making the next.
class BinPointFileTest : public TempDirTest {
protected:
    // Writes the points through the exporter and returns the file's path.
    std::string writePoints(const std::vector<P>& points, const std::string& file = "points.tpobin")
    {
        const std::string p = path(file);
        std::ofstream out(p, std::ios::binary);
        Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
        BinPointContainerExporter().exportPoints(&writer, points.begin(), points.end(),
                                                 static_cast<int>(points.size()));
        writer.flush();
        return p;
    }

    // A file with the given count field and raw records.
    std::string rawFile(std::int32_t count, const std::vector<double>& values, std::size_t extra = 0)
    {
        // The header stays all zero bytes, and reading such files still succeeds, so the importers
        // do not depend on the header text.
        Bytes b(H, '\0');
        put(b, count);
        for (double v : values) put(b, v);
        // Appends bytes that belong to no full record, to upset the length.
        b.insert(b.end(), extra, '\x5a');
        const std::string p = path("raw.tpobin");
        writeBytes(p, b);
        return p;
    }
};
} // namespace

TEST_F(BinPointFileTest, LayoutAndBitExactRoundTrip)
{
    // The values include some that a text format could easily lose: fractions without an exact
    // binary form, a negative zero and the next double after 8102.
    const std::vector<P> points = {std::make_shared<Point>(8100.1, -3.25e-7, 1.0 / 3.0),
                                   std::make_shared<Point>(8101.5, 1e15, -0.0),
                                   std::make_shared<Point>(std::nextafter(8102.0, 9000.0), 2.0, -123.456)};
    const std::string p = writePoints(points);

    const Bytes bytes = readBytes(p);
    ASSERT_EQ(bytes.size(), H + 4 + 24 * 3);
    EXPECT_EQ(bytes.size(), BinPointContainerExporter::fileSize(3));
    EXPECT_EQ(peek<std::int32_t>(bytes, H), 3);
    // Skips the header, the count, one whole record and one double, which leads to the y of the
    // second point.
    EXPECT_EQ(peek<double>(bytes, H + 4 + 24 + 8), 1e15);
    std::string title, version;
    FileUtil::readHeader(p, &title, &version);
    EXPECT_EQ(title, "Points binary file");
    EXPECT_EQ(version, "v0.1");

    const std::vector<Point> back = BinPointVectorImporter().importPointVector(p.c_str());
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Compares the stored bytes rather than the values, so a difference in the last bit would
        // be noticed.
        EXPECT_EQ(std::memcmp(&back[i].xRef(), &points[i]->xRef(), 8), 0);
        EXPECT_EQ(std::memcmp(&back[i].yRef(), &points[i]->yRef(), 8), 0);
        EXPECT_EQ(back[i].elevation(), points[i]->elevation());
        // Plain points come back without ids; of the importers here, the point set one assigns
        // them.
        EXPECT_EQ(back[i].id(), Point::UNDEFINED_ID);
    }
}

TEST_F(BinPointFileTest, EmptyFileOfCountZero)
{
    const std::string p = writePoints({});
    // An empty list still writes the header and the count, as a reader needs both.
    EXPECT_EQ(readBytes(p).size(), H + 4);
    EXPECT_TRUE(BinPointVectorImporter().importPointVector(p.c_str()).empty());
    EXPECT_TRUE(BinPointPtrVectorImporter().importPointPtrVector(p.c_str()).empty());
    EXPECT_TRUE(BinPointSetImporter().importPointSet(p.c_str()).empty());
}

TEST_F(BinPointFileTest, RepeatedLocationIsSharedByTheRegistryReaders)
{
    const std::string p = rawFile(2, {8200.5, 7.0, 1.5, 8200.5, 7.0, 1.5});

    const std::vector<P> ptrs = BinPointPtrVectorImporter().importPointPtrVector(p.c_str());
    ASSERT_EQ(ptrs.size(), 2u);
    // Equal records resolve to one shared object in the pointer list, which still keeps an entry
    // for each record.
    EXPECT_EQ(ptrs[0], ptrs[1]);

    const PointSet set = BinPointSetImporter().importPointSet(p.c_str());
    const std::vector<P> all = set.allPoints();
    ASSERT_EQ(all.size(), 1u);
    // The set holds the location once, and its id is the number of the last record that named it,
    // counting from 0.
    EXPECT_EQ(all[0]->id(), 1);
    // Sharing reaches across imports: the second reader returns the object the first one made, so
    // the id set by the set importer shows through ptrs as well. The tests use separate coordinate
    // ranges, which keeps their points apart.
    EXPECT_EQ(all[0], ptrs[0]);

    const std::vector<Point> values = BinPointVectorImporter().importPointVector(p.c_str());
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].x(), values[1].x());
}

TEST_F(BinPointFileTest, PointSetIdsAreRecordNumbers)
{
    const std::string p = rawFile(3, {8300, 0, 1, 8301, 0, 2, 8302, 0, 3});
    const PointSet set = BinPointSetImporter().importPointSet(p.c_str());
    ASSERT_EQ(set.allPoints().size(), 3u);
    // x was chosen as 8300 plus the record number, so the expected id can be read back from the
    // point.
    for (const P& q : set.allPoints()) EXPECT_EQ(q->id(), static_cast<int>(q->x() - 8300));
}

TEST_F(BinPointFileTest, NegativeCountTakesTheRecordsThatFit)
{
    const std::vector<double> three = {8400, 1, 1, 8401, 1, 1, 8402, 1, 1};
    EXPECT_EQ(BinPointVectorImporter().importPointVector(rawFile(-1, three).c_str()).size(), 3u);
    // The count becomes the bytes after the count field divided by 24, rounded down: 72 + 10 = 82
    // bytes still give 3 records, and the 10 left over are ignored.
    EXPECT_EQ(BinPointVectorImporter().importPointVector(rawFile(-1, three, 10).c_str()).size(), 3u);
    EXPECT_TRUE(BinPointVectorImporter().importPointVector(rawFile(-7, {}).c_str()).empty());
}

TEST_F(BinPointFileTest, LengthThatDisagreesWithTheCountIsRejected)
{
    const std::vector<double> two = {8500, 1, 1, 8501, 1, 1};
    struct Case {
        std::int32_t count;
        std::vector<double> values;
        std::size_t extra;
        int cut;
    } cases[] = {
        {2, two, 1, 0},       // one byte too many
        {2, two, 0, 1},       // one byte too few
        {3, two, 0, 0},       // count larger than the records
        {INT_MAX, two, 0, 0}, // huge count
        {1, two, 0, 0},       // count smaller than the records
        {0, {}, 0, 4},        // no complete count
    };
    for (const Case& c : cases) {
        std::string p = rawFile(c.count, c.values, c.extra);
        Bytes b = readBytes(p);
        // Cutting all four count bytes leaves just the header, which must be reported as a wrong
        // size and not read past the end.
        b.resize(b.size() - static_cast<std::size_t>(c.cut));
        writeBytes(p, b);
        SCOPED_TRACE(c.count);
        expectInvalid([&] { BinPointVectorImporter().importPointVector(p.c_str()); }, p, "Invalid file size");
        expectInvalid([&] { BinPointPtrVectorImporter().importPointPtrVector(p.c_str()); }, p, "Invalid file size");
        expectInvalid([&] { BinPointSetImporter().importPointSet(p.c_str()); }, p, "Invalid file size");
    }
}

TEST_F(BinPointFileTest, NonFiniteCoordinateIsRejected)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const std::vector<double>& values :
         {std::vector<double>{nan, 0, 0}, std::vector<double>{0, inf, 0}, std::vector<double>{0, 0, -inf}}) {
        const std::string p = rawFile(1, values);
        // The length is right, so the size check passes and the format error comes from the value
        // itself. Each of the three fields gets a turn.
        expectInvalid([&] { BinPointSetImporter().importPointSet(p.c_str()); }, p, "Invalid file format");
    }
}

TEST_F(BinPointFileTest, StreamFormReadsInsideALargerStreamAndNamesItsLabel)
{
    const std::string file =
        writePoints({std::make_shared<Point>(8600, 1, 2.0), std::make_shared<Point>(8601, 1, 2.0)});
    const Bytes body = readBytes(file);
    std::string all = "PREFIX" + std::string(body.begin(), body.end()) + "TAIL";
    std::istringstream in(all);
    // Skips the six bytes of PREFIX, so the import starts in mid-stream and cannot rely on
    // absolute positions.
    in.ignore(6);
    Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    // The caller supplies the length, as a stream shared with other data does not reveal where
    // this part ends.
    const std::vector<P> points = BinPointPtrVectorImporter().importPointPtrVector(&reader, body.size(), "entry");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1]->x(), 8601);
    std::string rest;
    reader.readRaw(4, rest);
    // The reader must stop right after the last record, or whatever follows in the stream would be
    // misread.
    EXPECT_EQ(rest, "TAIL");

    // A declared length beyond the bytes there and an unknown count: the
    // records run out.
    std::istringstream shortIn(std::string(body.begin(), body.begin() + static_cast<long>(H)) +
                               std::string("\xff\xff\xff\xff", 4) + "0123456789");
    Poco::BinaryReader shortReader(shortIn, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    // Four 0xff bytes make the count -1, so the declared length of 2^40 bytes sets the number of
    // records. Only ten bytes follow, less than one record, and the error names the label in place
    // of a path.
    expectInvalid([&] { BinPointVectorImporter().importPointVector(&shortReader, 1ULL << 40, "entry"); }, "entry",
                  "Invalid file format");
}

TEST_F(BinPointFileTest, MissingFileIsAnOpenError)
{
    const std::string p = path("none.tpobin");
    EXPECT_THROW(BinPointSetImporter().importPointSet(p.c_str()), common::exception::FileOpenException);
}

TEST_F(BinPointFileTest, ExporterRefusesAWrongCount)
{
    const std::vector<P> one = {std::make_shared<Point>(8700, 0, 0.0)};
    std::ostringstream out;
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
    // The count is compared with the range before anything is written, so the stream stays empty
    // and no half-made file results.
    EXPECT_THROW(BinPointContainerExporter().exportPoints(&writer, one.begin(), one.end(), 2),
                 common::exception::RuntimeException);
    writer.flush();
    EXPECT_TRUE(out.str().empty());
}

TEST_F(BinPointFileTest, NegativeCountIsWrittenAndReadBackFromTheFileSize)
{
    const std::vector<P> two = {std::make_shared<Point>(1, 2, 3.0), std::make_shared<Point>(4, 5, 6.0)};
    const std::string p = path("minus.tpobin");
    {
        std::ofstream out(p, std::ios::binary);
        Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
        // A negative count is exempt from the comparison with the range and is stored as it is;
        // the reader then works out 2 from the 48 record bytes.
        BinPointContainerExporter().exportPoints(&writer, two.begin(), two.end(), -1);
    }
    std::ifstream in(p, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(H));
    std::int32_t count = 0;
    in.read(reinterpret_cast<char*>(&count), 4);
    EXPECT_EQ(count, -1);
    const tin::core::PointSet set = BinPointSetImporter().importPointSet(p.c_str());
    EXPECT_EQ(set.allPoints().size(), 2u);
}

TEST_F(BinPointFileTest, ImporterThroughItsInterfaceForSeveralFiles)
{
    std::unique_ptr<PointSetImporter> importer(new BinPointSetImporter());
    const std::string a = rawFile(1, {8800, 0, 1});
    EXPECT_EQ(importer->importPointSet(a.c_str()).allPoints().size(), 1u);
    const std::string b =
        writePoints({std::make_shared<Point>(8801, 0, 1.0), std::make_shared<Point>(8802, 0, 1.0)}, "b.tpobin");
    // The same importer serves a second file, and the result holds its two points alone, so
    // nothing from the first import is left behind.
    EXPECT_EQ(importer->importPointSet(b.c_str()).allPoints().size(), 2u);
}
