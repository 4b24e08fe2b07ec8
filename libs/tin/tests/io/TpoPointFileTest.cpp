/*
 * Writes small point files as text, imports them and compares the resulting ids and coordinates,
 * then checks the exporters' text character by character. The reading tests go through the
 * fixture: read() turns a string into a file and a PointSet, and rows() turns the set into sorted
 * number rows that can be compared with a literal. The last tests close the circle, from set to
 * file to set, and check that neither points nor their order change.
 */
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "IoTestSupport.h"
#include "common/exception/FileOpenException.h"
#include "tin/io/TpoPointContainerExporter.h"
#include "tin/io/TpoPointSetExporter.h"
#include "tin/io/TpoPointSetImporter.h"

using namespace tin::core;
using namespace tin::io;
using namespace iotest;

namespace {
using P = std::shared_ptr<Point>;

class TpoPointFileTest : public TempDirTest {
protected:
    PointSet read(const std::string& text)
    {
        // Reuses one file name, but writes and imports it before returning. Two calls in one
        // expression therefore do not disturb each other, whichever runs first.
        const std::string p = path("points.tpo");
        writeText(p, text);
        return TpoPointSetImporter().importPointSet(p.c_str());
    }

    // Points sorted by id, as (id, x, y, z) rows.
    static std::vector<std::vector<double>> rows(const PointSet& set)
    {
        std::vector<std::vector<double>> r;
        // The id is stored as a double, so that it fits in the row with the coordinates. As the
        // first element it decides the sort order.
        for (const P& p : set.allPoints()) r.push_back({double(p->id()), p->x(), p->y(), p->elevation()});
        std::sort(r.begin(), r.end());
        return r;
    }
};

using Rows = std::vector<std::vector<double>>;
} // namespace

TEST_F(TpoPointFileTest, MixedSeparatorsAndLastLineWithoutLineEnd)
{
    const PointSet set = read("9001,2,3\n9004 5 6\n9007,\t8 ,\t 9");
    // Ids count the points from 0 in file order. A comma, a space, and a comma with tabs and
    // blanks around it each count as one separator.
    EXPECT_EQ(rows(set), (Rows{{0, 9001, 2, 3}, {1, 9004, 5, 6}, {2, 9007, 8, 9}}));
}

TEST_F(TpoPointFileTest, CrLfReadsAsLf)
{
    EXPECT_EQ(rows(read("9101,1,1\r\n9102,2,2\r\n")), rows(read("9101,1,1\n9102,2,2\n")));
}

TEST_F(TpoPointFileTest, RepeatedLocationKeepsTheLaterNumber)
{
    // The third line repeats the first location, which moves from number 0 to number 2. Two points
    // remain and number 0 is left unused.
    EXPECT_EQ(rows(read("9201,1,1\n9202,1,1\n9201,1,1\n")), (Rows{{1, 9202, 1, 1}, {2, 9201, 1, 1}}));
}

TEST_F(TpoPointFileTest, HeaderLinesBeforeTheFirstPointAreSkipped)
{
    EXPECT_EQ(rows(read("Survey 12\nX,Y,Z\n\nx y z\n9301,1,2\n")), (Rows{{0, 9301, 1, 2}}));
    EXPECT_TRUE(read("").empty());
    EXPECT_TRUE(read("only a title\n").empty());
}

TEST_F(TpoPointFileTest, LineThatIsNoPointAfterTheFirstIsRejected)
{
    const char* bad[] = {
        "9401,1,1\n\n9402,1,1\n", // blank line between points
        "9401,1,1\n9402,1,1,1\n", // four numbers
        "9401,1,1\n9402,1,abc\n", // text that is no number
        "9401,1,1\n9402,1,2x\n",  // number with trailing text
        "9401,1,1\n9402,5",       // truncated last line
        "9401,1,1\n\n",           // empty line and a further line end
        "9401,1,1\n9402,nan,1\n", // not finite
        "9401,1,1\nX,Y,Z\n",      // header after the data
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        const std::string p = path("bad.tpo");
        writeText(p, text);
        expectInvalid([&] { TpoPointSetImporter().importPointSet(p.c_str()); }, p, "Invalid file format");
    }
    const std::string p = path("line.tpo");
    writeText(p, "x,y,z\n9401,1,1\n9402,1,1\n9403,1\n");
    expectInvalid([&] { TpoPointSetImporter().importPointSet(p.c_str()); }, p, "line: 4");
    EXPECT_EQ(rows(read("9501,1,1\n")).size(), 1u);
    // Blanks after the last line end are accepted, unlike the further line end in the list above.
    EXPECT_EQ(rows(read("9501,1,1\n  ")).size(), 1u);
}

TEST_F(TpoPointFileTest, WriterFormatAndPrecision)
{
    PointSet set;
    set.addPoint(Point(123456.7891234, 0.5, -2.0));
    const std::string p = path("out.tpo");
    TpoPointSetExporter().exportPointSet(p.c_str(), set);
    // Without an argument the exporter writes 10 significant digits, so 123456.7891234 loses its
    // last three. Trailing zeros are dropped, as in -2 for -2.0.
    EXPECT_EQ(readText(p), "123456.7891,0.5,-2\n");

    const PointSet back = TpoPointSetImporter().importPointSet(p.c_str());
    ASSERT_EQ(back.allPoints().size(), 1u);
    EXPECT_EQ(back.allPoints()[0]->x(), 123456.7891);

    // With 3 digits the exponent 5 no longer fits the plain form, so x is written as 1.23e+05.
    TpoPointSetExporter(3).exportPointSet(p.c_str(), set);
    EXPECT_EQ(readText(p), "1.23e+05,0.5,-2\n");

    // Covers both exponent forms and a sum that is not exactly 0.3 as a double but rounds to it at
    // 10 digits.
    std::vector<P> small = {std::make_shared<Point>(0.00001, 1e20, 0.1 + 0.2)};
    TpoPointContainerExporter(10).exportPoints(p.c_str(), small.begin(), small.end());
    EXPECT_EQ(readText(p), "1e-05,1e+20,0.3\n");
}

TEST_F(TpoPointFileTest, WriteAndReadManyPoints)
{
    PointSet set;
    // Steps of 0.25, 1.5 and 1 are exact in binary and need fewer than 10 digits, so the text
    // gives back equal coordinates and hasPoint can match.
    for (int i = 0; i < 50; ++i) set.addPoint(Point(9600 + i * 0.25, i * 1.5, i % 7 * 1.0));
    const std::string p = path("many.tpo");
    std::unique_ptr<PointSetExporter> exporter(new TpoPointSetExporter());
    exporter->exportPointSet(p.c_str(), set);
    const PointSet back = TpoPointSetImporter().importPointSet(p.c_str());
    EXPECT_EQ(back.allPoints().size(), 50u);
    for (const P& q : back.allPoints()) EXPECT_TRUE(set.hasPoint(q));
}

// The file lists the points in the order they were added to the set (here a
// shuffled order, not that of their objects), and the set read back keeps it.
TEST_F(TpoPointFileTest, PointsInTheSetsOrder)
{
    std::vector<int> order(200);
    for (int i = 0; i < 200; ++i) order[i] = i;
    // The fixed seed gives the same order on every run with the same library.
    std::mt19937 random(137);
    std::shuffle(order.begin(), order.end(), random);
    PointSet set;
    std::string expected;
    for (int i : order) {
        set.addPoint(Point(512000 + i, 5212000.5 - i, 0.25 * i));
        const char* const quarters[] = {"", ".25", ".5", ".75"};
        // Built from integers, without the number formatting under test. For i = 7 the line is
        // 512007,5211993.5,1.75: 7 / 4 = 1 and 7 % 4 picks .75.
        expected += std::to_string(512000 + i) + "," + std::to_string(5212000 - i) + ".5," + std::to_string(i / 4) +
                    quarters[i % 4] + "\n";
    }
    const std::string p = path("ordered.tpo");
    TpoPointSetExporter().exportPointSet(p.c_str(), set);
    EXPECT_EQ(readText(p), expected);
    const PointSet back = TpoPointSetImporter().importPointSet(p.c_str());
    // Overwrites the file the set came from, so the last check sees only the order kept in back.
    TpoPointSetExporter().exportPointSet(p.c_str(), back);
    EXPECT_EQ(readText(p), expected);
}

TEST_F(TpoPointFileTest, MissingFileIsAnOpenError)
{
    const std::string p = path("none.tpo");
    EXPECT_THROW(TpoPointSetImporter().importPointSet(p.c_str()), common::exception::FileOpenException);
}
