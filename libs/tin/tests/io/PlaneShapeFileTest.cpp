/*
 * Checks the binary files of polygons and polylines, which hold a 32-bit count followed by x and y
 * as doubles for each point. Round trips fix the layout and what is lost in it, while handmade
 * files with a wrong count, size or value must be refused with the path in the message. Importers
 * hand over ownership of the shape, so the tests hold it in a unique_ptr or delete it.
 */
#include <limits>
#include <memory>

#include "IoTestSupport.h"
#include "common/exception/FileOpenException.h"
#include "tin/io/BinPolygonExporter.h"
#include "tin/io/BinPolygonImporter.h"
#include "tin/io/BinPolylineExporter.h"
#include "tin/io/BinPolylineImporter.h"

using namespace tin::core;
using namespace tin::io;
using namespace iotest;

namespace {
class PlaneShapeFileTest : public TempDirTest {
protected:
    // Count is written as given, whatever the number of values, so a file can contradict itself.
    // Each call overwrites the same raw.bin.
    std::string rawFile(std::int32_t count, const std::vector<double>& values, std::size_t extra = 0)
    {
        Bytes b;
        put(b, count);
        for (double v : values) put(b, v);
        b.insert(b.end(), extra, '\x11');
        const std::string p = path("raw.bin");
        writeBytes(p, b);
        return p;
    }
};
} // namespace

TEST_F(PlaneShapeFileTest, PolygonRoundTripKeepsPointsBitForBit)
{
    // The first point has id 7 and the last repeats its coordinates. The file has no room for ids,
    // so all points come back with -1, and the repeated point must not be dropped.
    const Polygon polygon({Point2D(0.1, 0.2, 7), Point2D(1e9 + 0.5, -3.0), Point2D(2.0 / 3.0, 5.0), Point2D(0.1, 0.2)});
    const std::string p = path("shape.pol");
    BinPolygonExporter().exportPolygon(p.c_str(), polygon);

    const Bytes bytes = readBytes(p);
    ASSERT_EQ(bytes.size(), 4u + 16u * 4u);
    EXPECT_EQ(peek<std::int32_t>(bytes, 0), 4);
    // Offset 20 is the x of the second point: 4 bytes of count plus 16 for the first point.
    EXPECT_EQ(peek<double>(bytes, 4 + 16), 1e9 + 0.5);

    std::unique_ptr<PolygonImporterI> importer(new BinPolygonImporter());
    std::unique_ptr<Polygon> back(importer->importPolygon(p.c_str()));
    ASSERT_EQ(back->pointsCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back->points()[i].x(), polygon.points()[i].x());
        EXPECT_EQ(back->points()[i].y(), polygon.points()[i].y());
        EXPECT_EQ(back->points()[i].id(), -1);
    }
}

TEST_F(PlaneShapeFileTest, PolylineRoundTripAndEmptyPolyline)
{
    const Polyline line({Point2D(1, 2), Point2D(3, 4), Point2D(5, -6)});
    const std::string p = path("line.pll");
    std::unique_ptr<PolylineExporterI> exporter(new BinPolylineExporter());
    exporter->exportPolyline(p.c_str(), line);
    std::unique_ptr<Polyline> back(BinPolylineImporter().importPolyline(p.c_str()));
    ASSERT_EQ(back->pointsCount(), 3);
    EXPECT_EQ(back->points()[2].y(), -6);

    // Goes to the same path as the 52-byte line before, so the check for exactly four zero bytes
    // also shows that the old content is gone.
    exporter->exportPolyline(p.c_str(), Polyline());
    EXPECT_EQ(readBytes(p), Bytes(4, '\0'));
    std::unique_ptr<Polyline> empty(BinPolylineImporter().importPolyline(p.c_str()));
    EXPECT_TRUE(empty->empty());
}

TEST_F(PlaneShapeFileTest, NegativeCountAloneReadsAsEmpty)
{
    // The file is just the 4 bytes of the count. With records behind it a negative count is
    // refused, as the case with -1 below shows.
    const std::string p = rawFile(-3, {});
    std::unique_ptr<Polygon> polygon(BinPolygonImporter().importPolygon(p.c_str()));
    EXPECT_TRUE(polygon->empty());
}

TEST_F(PlaneShapeFileTest, DamagedFilesAreRejectedNamingTheFile)
{
    // The size must match the count exactly: count 3 needs 52 bytes, but four doubles make 36. For
    // the huge count, 2147483647 * 16 does not fit into 32 bits, so the comparison needs wider
    // arithmetic. The last two cases have the right size of 20 bytes, so only the check of the
    // values can refuse them.
    struct Case {
        const char* what;
        std::int32_t count;
        std::vector<double> values;
        std::size_t extra;
        const char* message;
    } cases[] = {
        {"count beyond the records", 3, {1, 2, 3, 4}, 0, "Invalid file size"},
        {"huge count", 0x7fffffff, {1, 2}, 0, "Invalid file size"},
        {"trailing byte", 2, {1, 2, 3, 4}, 1, "Invalid file size"},
        {"negative count with records", -1, {1, 2}, 0, "Invalid file size"},
        {"not a number", 1, {std::numeric_limits<double>::quiet_NaN(), 2}, 0, "Invalid file format"},
        {"infinite", 1, {1, -std::numeric_limits<double>::infinity()}, 0, "Invalid file format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = rawFile(c.count, c.values, c.extra);
        // The delete matters only if the import wrongly succeeds; it then frees the shape before
        // the failure is reported.
        expectInvalid([&] { delete BinPolygonImporter().importPolygon(p.c_str()); }, p, c.message);
        expectInvalid([&] { delete BinPolylineImporter().importPolyline(p.c_str()); }, p, c.message);
    }
    // These files are too short to hold even the count.
    for (std::size_t size : {0u, 1u, 3u}) {
        const std::string p = path("short.bin");
        writeBytes(p, Bytes(size, '\0'));
        expectInvalid([&] { delete BinPolygonImporter().importPolygon(p.c_str()); }, p, "Invalid file size");
    }
}

TEST_F(PlaneShapeFileTest, EveryTruncationIsRejected)
{
    const std::string good = path("good.pol");
    BinPolygonExporter().exportPolygon(good.c_str(), Polygon({Point2D(0, 0), Point2D(1, 0), Point2D(1, 1)}));
    const Bytes bytes = readBytes(good);
    const std::string p = path("cut.pol");
    // Cuts from 4 bytes on still carry the full count of 3, so they are refused for the missing
    // records.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        writeBytes(p, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        expectInvalid([&] { delete BinPolygonImporter().importPolygon(p.c_str()); }, p);
    }
}

TEST_F(PlaneShapeFileTest, MissingFileIsAnOpenError)
{
    const std::string p = path("none.pol");
    // A missing file must be told apart from a damaged one; a format exception here would fail the
    // test.
    EXPECT_THROW(BinPolygonImporter().importPolygon(p.c_str()), common::exception::FileOpenException);
}
