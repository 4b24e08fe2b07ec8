/*
 * Checks the text dump of rings, as coordinates or as ids, by comparing whole files with text
 * built from the ring itself. The closing point, stored a second time in the ring, must not be
 * listed. The exporter keeps the mode of its last file export.
 */
#include <memory>
#include <sstream>

#include "IoTestSupport.h"
#include "tin/io/TextPoint2DIRingExporter.h"

using namespace tin::core;
using namespace tin::io;
using namespace iotest;

namespace {
std::shared_ptr<Point2DI> pt(double x, double y, int id) { return std::make_shared<Point2D>(x, y, id); }

// A square, closed: five stored points, the last the first.
std::shared_ptr<Point2DIRing> square(double x0, int id0)
{
    // The same object goes in first and last, so the ring is closed by identity and not just by
    // equal coordinates.
    std::shared_ptr<Point2DI> a = pt(x0, 0, id0);
    return std::make_shared<Point2DIRing>(std::vector<std::shared_ptr<Point2DI>>{
        a, pt(x0 + 1, 0, id0 + 1), pt(x0 + 1, 0.1 + 0.2, id0 + 2), pt(x0, 0.1 + 0.2, id0 + 3), a});
}

// The expected lines of a ring in coordinate mode, in the ring's own order.
std::string coordinateLines(const Point2DIRing& ring, const std::string& prefix)
{
    std::ostringstream s;
    const auto points = ring.points();
    // Written as i + 1 < size because size() - 1 would wrap around for an empty ring.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        s << prefix << "  " << points[i]->x() << ',' << points[i]->y() << '\n';
    }
    return s.str();
}

class RingDumpTest : public TempDirTest {};
} // namespace

TEST_F(RingDumpTest, OneRingListsItsPointsWithoutTheClosingOne)
{
    const auto ring = square(3, 10);
    ASSERT_EQ(ring->points().size(), 5u);
    const std::string p = path("ring.txt");
    TextPoint2DIRingExporter exporter;
    exporter.exportPoint2DIRing(p.c_str(), *ring, TextPoint2DIRingExporter::Coordinates);
    const std::string text = readText(p);
    EXPECT_EQ(text, "Ring: \n" + coordinateLines(*ring, ""));
    // The sum 0.1 + 0.2 is 0.30000000000000004 as a double. The dump rounds it to 0.3; printing
    // all digits would fail the next check.
    EXPECT_NE(text.find("0.3\n"), std::string::npos);
    EXPECT_EQ(text.find("0.30000"), std::string::npos);

    exporter.exportPoint2DIRing(p.c_str(), *ring, TextPoint2DIRingExporter::Ids);
    EXPECT_EQ(exporter.mode(), TextPoint2DIRingExporter::Ids);
    std::ostringstream ids;
    // A single ring has no number, but the space after the colon stays.
    ids << "Ring: \n";
    const auto points = ring->points();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) ids << ' ' << points[i]->id() << '\n';
    EXPECT_EQ(readText(p), ids.str());
}

TEST_F(RingDumpTest, SeveralRingsAreNumberedFromOne)
{
    const auto a = square(0, 0);
    const auto b = square(5, 4);
    const std::string p = path("rings.txt");
    TextPoint2DIRingExporter(10).exportPoint2DIRings(p.c_str(), {a, b}, TextPoint2DIRingExporter::Coordinates);
    EXPECT_EQ(readText(p), "Ring: 1\n" + coordinateLines(*a, "") + "Ring: 2\n" + coordinateLines(*b, ""));
}

TEST_F(RingDumpTest, StreamFormPrefixesEveryLineAndOtherModesListTitlesOnly)
{
    const auto ring = square(0, 0);
    const std::string p = path("mode.txt");
    TextPoint2DIRingExporter exporter;
    // Sets the mode to Coordinates first, because exportRing below takes no mode argument.
    exporter.exportPoint2DIRing(p.c_str(), *ring, TextPoint2DIRingExporter::Coordinates);

    std::ostringstream out;
    exporter.exportRing(&out, "# ", *ring, 7);
    EXPECT_EQ(out.str(), "# Ring: 7\n" + coordinateLines(*ring, "# "));

    // The value 5 is neither Coordinates nor Ids, so just the titles appear. The ring passed twice
    // is numbered by its place in the list.
    exporter.exportPoint2DIRings(p.c_str(), {ring, ring}, static_cast<TextPoint2DIRingExporter::Mode>(5));
    EXPECT_EQ(readText(p), "Ring: 1\nRing: 2\n");
}
