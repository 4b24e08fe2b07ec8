/*
 * Checks the text dump of a tin, which lists numbered triangles with their corners as ids or
 * coordinates. Whole files are compared, so spacing and number format are fixed too.
 */
#include <memory>

#include "IoTestSupport.h"
#include "TinIoTestSupport.h"
#include "tin/io/TextTinExporter.h"

using namespace tin::core;
using namespace tin::io;
using namespace iotest;

namespace {
class TextTinDumpTest : public TempDirTest {};
} // namespace

TEST_F(TextTinDumpTest, OneTriangleInEachMode)
{
    Tin tin;
    const auto t = tin.addTriangle(Point(30000, 0.1 + 0.2, 1.0), Point(30001, 0, 2.5), Point(30000, 1, 1e-5));
    // Sets known ids, so the expected text does not depend on how the tin assigns them.
    t->point(0)->setId(7);
    t->point(1)->setId(8);
    t->point(2)->setId(9);
    const std::string p = path("tin.txt");

    TextTinExporter exporter;
    exporter.exportTin(p.c_str(), tin, TextTinExporter::Ids);
    EXPECT_EQ(readText(p), "Triangle 1\n  7\n  8\n  9\n");
    EXPECT_EQ(exporter.mode(), TextTinExporter::Ids);

    std::unique_ptr<TinExporterI> asInterface(new TextTinExporter());
    asInterface->exportTin(p.c_str(), tin);
    // Without a mode the dump shows coordinates, here with six significant digits:
    // 0.30000000000000004 becomes 0.3.
    EXPECT_EQ(readText(p), "Triangle 1\n  30000,0.3,1\n  30001,0,2.5\n  30000,1,1e-05\n");

    TextTinExporter(3).exportTin(p.c_str(), tin, static_cast<TextTinExporter::Mode>(2));
    EXPECT_EQ(readText(p), "Triangle 1\n");
}

TEST_F(TextTinDumpTest, TrianglesAreNumberedFromOne)
{
    // 2 * 1 cells make four triangles.
    const Tin tin = gridTin(30100, 2, 1);
    const std::string p = path("grid.txt");
    TextTinExporter(4).exportTin(p.c_str(), tin);
    const std::string text = readText(p);
    EXPECT_EQ(text.find("Triangle 1\n"), 0u);
    for (const char* title : {"Triangle 2\n", "Triangle 3\n", "Triangle 4\n"}) {
        EXPECT_NE(text.find(title), std::string::npos);
    }
    EXPECT_EQ(text.find("Triangle 5"), std::string::npos);
    // Four significant digits cannot show 30100 in plain form, so the stream switches to an
    // exponent.
    EXPECT_NE(text.find("  3.01e+04,"), std::string::npos);
}
