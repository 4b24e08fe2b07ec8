/*
 * Builds small rasters in a temporary folder and compares the imported points with an independent
 * listing of the same cells by the GDAL command-line tools, which must be on the path. Points and
 * listing are both sorted, so the order in which a point set returns its points plays no part. The
 * remaining tests cover points already held elsewhere and the exception for each kind of bad
 * input.
 */
#include "tingdal/GdalPointSetImporter.h"

#include "common/exception/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using common::exception::FileOpenException;
using common::exception::InvalidFileFormatException;
using tingdal::GdalPointSetImporter;

namespace {

using Xyz = std::tuple<double, double, double>;

// Runs a shell command with its output discarded and expects exit status 0. ASSERT_EQ needs a
// function that returns void, so the status is not handed back.
void run(const std::string& command) { ASSERT_EQ(0, std::system((command + " > /dev/null 2>&1").c_str())) << command; }

std::vector<Xyz> pointsOf(const tin::core::PointSet& set)
{
    std::vector<Xyz> v;
    for (const auto& p : set.allPoints()) v.emplace_back(p->x(), p->y(), p->elevation());
    std::sort(v.begin(), v.end());
    return v;
}

// One band of a raster as gdal_translate lists it: (x, y) of the cell centre -> value.
std::map<std::pair<double, double>, double> xyzOf(const fs::path& raster, int band, const fs::path& out)
{
    run("gdal_translate -q -of XYZ -co DECIMAL_PRECISION=9 -b " + std::to_string(band) + " " + raster.string() + " " +
        out.string());
    std::map<std::pair<double, double>, double> cells;
    std::ifstream in(out);
    double x, y, z;
    while (in >> x >> y >> z) cells[{x, y}] = z;
    return cells;
}

// An ASCII grid of 4 x 3 cells of 2.5 m from (1000, 2000), -9999 for no data.
std::string asciiGrid(const std::string& rows)
{
    return "ncols 4\nnrows 3\nxllcorner 1000\nyllcorner 2000\ncellsize 2.5\nNODATA_value -9999\n" + rows;
}

// Gives each test its own folder and importer; the folder goes with the fixture, also after a
// failed assertion.
struct GdalImport : ::testing::Test {
    GdalImport()
    {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array.
        char pattern[] = "/tmp/tingdal_test_XXXXXX";
        root = mkdtemp(pattern);
    }
    ~GdalImport() override { fs::remove_all(root); }

    fs::path write(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // another program opens it.
        std::ofstream(root / name, std::ios::binary) << text;
        return root / name;
    }

    // What gdal_translate lists: the last band's value where it has data,
    // the first band's elsewhere, nothing where neither has.
    std::vector<Xyz> expected(const fs::path& raster, int bands)
    {
        std::map<std::pair<double, double>, double> merged;
        for (int b = 1; b <= bands; ++b) {
            for (const auto& cell : xyzOf(raster, b, root / "list.xyz")) {
                // The XYZ listing includes cells without data, with -9999 as their value, so they
                // are dropped here. Bands come in rising order, and a later one overwrites an
                // earlier one.
                if (cell.second != -9999) merged[cell.first] = cell.second;
            }
        }
        std::vector<Xyz> v;
        for (const auto& cell : merged) v.emplace_back(cell.first.first, cell.first.second, cell.second);
        std::sort(v.begin(), v.end());
        return v;
    }

    fs::path root;
    GdalPointSetImporter importer;
};

// Positions get a tolerance because the expected ones have passed through decimal text. Values are
// compared exactly, which works for test values such as 2.5 that a double holds without rounding.
void expectSamePoints(const std::vector<Xyz>& expected, const std::vector<Xyz>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(std::get<0>(expected[i]), std::get<0>(actual[i]), 1e-9);
        EXPECT_NEAR(std::get<1>(expected[i]), std::get<1>(actual[i]), 1e-9);
        EXPECT_EQ(std::get<2>(expected[i]), std::get<2>(actual[i]));
    }
}

} // namespace

TEST_F(GdalImport, PointsEqualTheCellsThatGdalTranslateLists)
{
    const fs::path first = write("first.asc", asciiGrid("1.5 2.5 -9999 4.5\n"
                                                        "5.5 -9999 -9999 8.5\n"
                                                        "9.5 10.5 11.5 12.5\n"));
    const fs::path second = write("second.asc", asciiGrid("-9999 102.5 -9999 -9999\n"
                                                          "105.5 -9999 107.5 108.5\n"
                                                          "-9999 -9999 -9999 112.5\n"));
    // The VRT stacks the two grids as separate bands, and the next command turns it into a real
    // two-band GeoTIFF with -9999 as no-data value.
    run("cd " + root.string() + " && gdalbuildvrt -q -separate two.vrt first.asc second.asc");
    run("gdal_translate -q -of GTiff -a_nodata -9999 " + (root / "two.vrt").string() + " " +
        (root / "two.tif").string());

    // The first grid has 9 cells with data. The second adds only the one with 107.5, as its other
    // values fall on cells already filled, so the merged raster gives 10.
    const struct {
        fs::path raster;
        int bands;
        size_t points;
    } cases[] = {{root / "two.tif", 2, 10}, {first, 1, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raster.string());
        const auto points = pointsOf(importer.importPointSet(c.raster.c_str()));
        EXPECT_EQ(c.points, points.size());
        expectSamePoints(expected(c.raster, c.bands), points);
    }
    // The upper-left cell centre of the two-band raster has the first band's value.
    const auto points = pointsOf(importer.importPointSet((root / "two.tif").c_str()));
    // Half a cell in from the corner: 1000 + 1.25 and 2007.5 - 1.25. The second band has no data
    // there, so 1.5 remains; in the next cell its 102.5 replaces 2.5.
    EXPECT_NE(points.end(), std::find(points.begin(), points.end(), Xyz(1001.25, 2006.25, 1.5)));
    EXPECT_NE(points.end(), std::find(points.begin(), points.end(), Xyz(1003.75, 2006.25, 102.5)));
}

TEST_F(GdalImport, HeldPointsAreNotChanged)
{
    const fs::path raster = write("one.asc", asciiGrid("1 2 3 4\n5 6 7 8\n9 10 11 12\n"));
    tin::core::PointSet held;
    // Lies exactly on the upper-left cell centre but with another elevation, and stays alive
    // during the import. The import must deliver the cell's 1.0 and leave this point at 99.
    const auto mine = held.addPoint(tin::core::Point(1001.25, 2006.25, 99.0));
    const auto points = pointsOf(importer.importPointSet(raster.c_str()));
    EXPECT_EQ(12u, points.size());
    EXPECT_NE(points.end(), std::find(points.begin(), points.end(), Xyz(1001.25, 2006.25, 1.0)));
    EXPECT_EQ(99.0, mine->elevation());
}

TEST_F(GdalImport, Failures)
{
    const fs::path plain = root / "plain.tif";
    // Created without corner coordinates, so the raster opens but has no geotransform.
    run("gdal_create -q -of GTiff -outsize 3 2 -bands 1 -burn 4 " + plain.string());
    try {
        importer.importPointSet(plain.c_str());
        ADD_FAILURE() << "no exception";
    } catch (const InvalidFileFormatException& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("GeoTransform information not available."));
        EXPECT_NE(std::string::npos, std::string(e.what()).find(plain.string()));
    }

    // A path that does not exist, bytes of no raster format and an empty file all fail at opening,
    // before any georeference is looked for.
    for (const fs::path& p :
         {root / "missing.tif", write("garbage.tif", std::string(300, 'x')), write("empty.asc", "")}) {
        SCOPED_TRACE(p.string());
        EXPECT_THROW(importer.importPointSet(p.c_str()), FileOpenException);
    }

    // A GeoTIFF cut after its header opens, but its cells cannot be read.
    const fs::path whole = root / "whole.tif";
    // The corner coordinates get this raster past the geotransform check. Its cells take 100 * 100
    // * 8 = 80000 bytes, so the 3000 bytes kept below cannot contain them and the failure comes
    // from reading the band.
    run("gdal_create -q -of GTiff -ot Float64 -outsize 100 100 -bands 1 -burn 5 -a_ullr 0 100 100 0 " + whole.string());
    std::ifstream in(whole, std::ios::binary);
    std::string head(3000, '\0');
    in.read(&head[0], head.size());
    const fs::path cut = write("cut.tif", head);
    try {
        importer.importPointSet(cut.c_str());
        ADD_FAILURE() << "no exception";
    } catch (const InvalidFileFormatException& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find(cut.string()));
    }
}
