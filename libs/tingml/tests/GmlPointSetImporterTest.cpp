/*
 * Checks the importer against two small tiles and against archives and damaged files that the
 * tests build as they run. The expected points come from a Python script that is given the same
 * projection strings as the importer's pair. For each test the fixture makes a fresh folder under
 * /tmp with a temp folder inside it, so that listings taken before and after a call show whatever
 * the importer left behind. The tests need popen and mkdtemp, the zip command and
 * /usr/bin/python3.
 */
#include "tingml/io/GmlPointSetImporter.h"

#include "common/exception/Exceptions.h"
#include "proj/ProjectionPairLonLatDegreeToPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using common::exception::FileOpenException;
using common::exception::InvalidFileFormatException;
using common::exception::RuntimeException;
using tingml::io::GmlPointSetImporter;

namespace {

// The build must define the macro as a string; the two tiles and the script are read from this
// folder.
const std::string DATA = KELPA_TEST_DATA_DIR;
// These strings go both to the fixture's pair and to the script, so a change here moves the
// expected and the actual points together.
const std::string LONLAT = "+proj=latlong +ellps=GRS80";
// Japan Plane Rectangular CS IX on GRS80.
const std::string PLANE = "+proj=tmerc +lat_0=36 +lon_0=139.8333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 "
                          "+units=m";

using Xyz = std::tuple<double, double, double>;

std::string readText(const fs::path& p)
{
    // Binary, so that archives come through byte for byte. A file that cannot be opened reads as
    // empty text.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the whole text is in the file
    // before the importer opens it.
    std::ofstream(p, std::ios::binary) << text;
}

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        // pclose waits for the command to end, so files that it writes are there when run returns.
        // A failing command fails the test, but the output so far is still returned.
        EXPECT_EQ(0, pclose(pipe)) << command;
    }
    return out;
}

// For the shell; the text itself must hold no single quote.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

std::vector<Xyz> sorted(std::vector<Xyz> v)
{
    // Tuples compare by x, then y, then z. Both sides of a comparison are brought into this order
    // because it is made index by index.
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<Xyz> pointsOf(const tin::core::PointSet& set)
{
    std::vector<Xyz> v;
    for (const auto& p : set.allPoints()) v.emplace_back(p->x(), p->y(), p->elevation());
    return sorted(v);
}

// The independent computation: the cell-centre formula and cs2cs.
std::vector<Xyz> expectedPoints(int step, const std::vector<double>& rect, const std::vector<std::string>& files)
{
    std::string command = "/usr/bin/python3 " + DATA + "/expected_points.py " + std::to_string(step) + " " +
                          quoted(LONLAT) + " " + quoted(PLANE);
    // An empty rect adds nothing, so the script gets either no rectangle or four numbers before
    // the "--". The file paths after it are not quoted and must hold no blanks.
    for (double v : rect) command += " " + std::to_string(v);
    command += " --";
    for (const auto& f : files) command += " " + f;
    std::istringstream in(run(command));
    std::vector<Xyz> v;
    double x, y, z;
    while (in >> x >> y >> z) v.emplace_back(x, y, z);
    return sorted(v);
}

void expectSamePoints(const std::vector<Xyz>& expected, const std::vector<Xyz>& actual)
{
    // Stops this function before the loop could index past the shorter list; the calling test
    // carries on.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Plane coordinates come from two separate computations and may differ by a micrometre.
        // Elevations are just read from the text, so they must agree to within a few units in the
        // last place.
        EXPECT_NEAR(std::get<0>(expected[i]), std::get<0>(actual[i]), 1e-6);
        EXPECT_NEAR(std::get<1>(expected[i]), std::get<1>(actual[i]), 1e-6);
        EXPECT_DOUBLE_EQ(std::get<2>(expected[i]), std::get<2>(actual[i]));
    }
}

// The files of a folder, relative, with their contents.
std::vector<std::pair<std::string, std::string>> listing(const fs::path& folder)
{
    std::vector<std::pair<std::string, std::string>> v;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        // Folders are listed too, with empty content, so an empty folder left behind also shows.
        v.emplace_back(fs::relative(e.path(), folder).string(), e.is_regular_file() ? readText(e.path()) : "");
    }
    // The iterator gives no fixed order, and two listings can be compared only when sorted.
    std::sort(v.begin(), v.end());
    return v;
}

struct GmlImport : ::testing::Test {
    GmlImport() : pair("EPSG:2451", "JGD2000 / Japan Plane Rectangular CS IX", LONLAT, PLANE)
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tingml_test_XXXXXX";
        root = mkdtemp(pattern);
        // A folder below root, so that a file written beside the temp folder shows in a listing of
        // root.
        temp = root / "temp";
        fs::create_directories(temp);
        importer.setProjectionPair(&pair);
        importer.setTempFolder(temp.c_str());
        west = DATA + "/tile_west.xml";
        east = DATA + "/tile_east.xml";
    }
    // Runs after failed tests as well, and takes the archives, the sources and the temp folder
    // with it.
    ~GmlImport() override { fs::remove_all(root); }

    // Zips the files (relative name, content) with zip into root/name.
    std::string zipped(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files)
    {
        // Within one test an archive name should be used once: zip adds to an archive that is
        // already there, and the source folder would be shared.
        const fs::path src = root / ("src_" + name);
        std::string names;
        for (const auto& f : files) {
            writeText(src / f.first, f.second);
            names += " " + quoted(f.first);
        }
        // The change of folder keeps the entry names relative, such as "a/b/tile_west.xml" rather
        // than a path from the root.
        run("cd " + quoted(src.string()) + " && zip -q " + quoted((root / name).string()) + names);
        return (root / name).string();
    }

    // Both tiles lie in sub folders of different depth, next to an entry that is no tile and must
    // be passed over.
    std::string tilesArchive()
    {
        return zipped("tiles.zip", {{"a/b/tile_west.xml", readText(west)},
                                    {"c/tile_east.xml", readText(east)},
                                    {"c/readme.txt", "not a tile"}});
    }

    // Declared before the importer, which holds a pointer to it, so it is destroyed after the
    // importer.
    proj::ProjectionPairLonLatDegreeToPlane pair;
    GmlPointSetImporter importer;
    fs::path root, temp;
    std::string west, east;
};

} // namespace

TEST_F(GmlImport, ArchiveInSubFoldersEqualsTheIndependentList)
{
    // One archive serves all the cases below; the importer unpacks it anew for each call.
    const std::string archive = tilesArchive();
    struct Case {
        int step;
        std::vector<double> rect;
    };
    // The rectangle straddles the border of the two tiles.
    const Case cases[] = {{1, {}}, {2, {}}, {1, {-11800, -44300, -11300, -44150}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step) + (c.rect.empty() ? "" : " with a rectangle"));
        importer.setStep(c.step);
        const auto actual = c.rect.empty()
                                ? importer.importPointSet(archive.c_str())
                                : importer.importPointSet(archive.c_str(), c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        const auto expected = expectedPoints(c.step, c.rect, {west, east});
        // Keeps the comparison from passing on two empty or nearly empty lists.
        EXPECT_GT(expected.size(), 3u);
        expectSamePoints(expected, pointsOf(actual));
    }
    // No data ("-9999.") gives no point; -9999 written without the point is a value.
    importer.setStep(1);
    const auto all = pointsOf(importer.importPointSet(archive.c_str()));
    // 15 points from the west tile and 19 from the east one, whose grid has 20 cells: the cell
    // without data gives none.
    EXPECT_EQ(15u + 19u, all.size());
    EXPECT_EQ(1, std::count_if(all.begin(), all.end(), [](const Xyz& p) { return std::get<2>(p) == -9999; }));
}

TEST_F(GmlImport, SingleFileAndLetterCaseOfSuffixes)
{
    const fs::path upper = root / "TILE.XML";
    fs::copy_file(west, upper);
    expectSamePoints(expectedPoints(1, {}, {west}), pointsOf(importer.importPointSet(upper.c_str())));
    const fs::path zip = root / "Tiles.ZiP";
    fs::copy_file(tilesArchive(), zip);
    // The 34 points of both tiles show that the mixed-case suffix was taken for an archive.
    EXPECT_EQ(34u, pointsOf(importer.importPointSet(zip.c_str())).size());

    // A wrong suffix, a name shorter than a suffix, and no name at all. None of these files
    // exists, so the absence of an exception also shows that the importer did not try to open
    // them.
    for (const std::string& other : {(root / "tile.gml").string(), std::string("a.x"), std::string("")}) {
        SCOPED_TRACE(other);
        EXPECT_TRUE(importer.importPointSet(other.c_str()).empty());
        double x = 1;
        EXPECT_FALSE(importer.boundingBox(other.c_str(), &x, &x, &x, &x));
        // The one variable stands for all four outputs; its old value shows that none was written.
        EXPECT_EQ(1, x);
    }
}

TEST_F(GmlImport, BoundingBoxMapsTheExtremeCorners)
{
    double x1, y1, x2, y2, ex1, ey1, ex2, ey2;
    ASSERT_TRUE(importer.boundingBox(tilesArchive().c_str(), &x1, &y1, &x2, &y2));
    // The lower corner belongs to the west tile and the upper one to the east tile, so neither
    // tile alone gives this box. The same pair converts the same numbers here, which is why the
    // match can be this close.
    ASSERT_TRUE(pair.map(139.7, 35.6, &ex1, &ey1));
    ASSERT_TRUE(pair.map(139.71, 35.6025, &ex2, &ey2));
    EXPECT_DOUBLE_EQ(ex1, x1);
    EXPECT_DOUBLE_EQ(ey1, y1);
    EXPECT_DOUBLE_EQ(ex2, x2);
    EXPECT_DOUBLE_EQ(ey2, y2);

    const std::string noTiles = zipped("empty.zip", {{"readme.txt", "nothing"}});
    EXPECT_FALSE(importer.boundingBox(noTiles.c_str(), &x1, &y1, &x2, &y2));
}

TEST_F(GmlImport, TempFolderKeepsWhatItHeld)
{
    // These files bear the names of the archive's entries, both with and without a sub folder, so
    // unpacking straight into the temp folder would overwrite them and removing the copies would
    // delete them.
    writeText(temp / "tile_east.xml", "mine");
    writeText(temp / "c" / "tile_east.xml", "mine too");
    writeText(temp / "tile_west.xml", "and mine");
    const auto before = listing(temp);
    const std::string archive = tilesArchive();
    EXPECT_EQ(34u, importer.importPointSet(archive.c_str()).allPoints().size());
    EXPECT_EQ(15u, importer.importPointSet(west.c_str()).allPoints().size());
    // Just the return value matters here, so one variable takes all four outputs.
    double x;
    EXPECT_TRUE(importer.boundingBox(archive.c_str(), &x, &x, &x, &x));
    EXPECT_EQ(before, listing(temp));

    // Also when the import fails.
    const std::string broken = zipped("broken.zip", {{"c/tile_east.xml", "<Dataset>"}});
    // The element is never closed, so the error comes after the unpacking, when the private folder
    // already exists. The folder must then go while the exception passes through.
    EXPECT_THROW(importer.importPointSet(broken.c_str()), InvalidFileFormatException);
    EXPECT_EQ(before, listing(temp));
}

TEST_F(GmlImport, EntriesNeverLeaveThePrivateFolder)
{
    const fs::path outside = root / "outside";
    const fs::path crafted = root / "crafted.zip";
    // Written with Python's zipfile, which stores the names as given. Four of them lead out of the
    // folder, by climbing or by an absolute path, and the fifth stays inside it.
    const std::string script =
        "import zipfile,sys\n"
        "z=zipfile.ZipFile(sys.argv[1],'w')\n"
        "t=open(sys.argv[2],'rb').read()\n"
        "for n in ['../escape.xml','../../escape.xml','sub/../../escape.xml',sys.argv[3]+'/abs.xml',"
        "'ok/tile_west.xml']: z.writestr(n,t)\n";
    writeText(root / "craft.py", script);
    run("/usr/bin/python3 " + (root / "craft.py").string() + " " + crafted.string() + " " + west + " " +
        outside.string());
    // Taken once the script and the archive exist, so that the two listings differ by the
    // importer's work alone.
    const auto before = listing(root);
    const auto points = importer.importPointSet(crafted.c_str());
    // The bad names are skipped one by one and do not fail the import: the 15 points are those of
    // the one tile under "ok".
    EXPECT_EQ(15u, points.allPoints().size()) << "only the entry with a sound name";
    EXPECT_EQ(before, listing(root));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(root / "escape.xml"));
    // Lies above root, where the listings do not reach.
    EXPECT_FALSE(fs::exists(root.parent_path() / "escape.xml"));
}

// A local header whose name differs from the central directory's (a damaged
// name, in letters or in bytes that are no UTF-8) is refused before anything
// is unpacked, and the private folder goes in every case.
TEST_F(GmlImport, EntryNamesThatDisagreeAreRefused)
{
    const std::string archive = readText(zipped("names.zip", {{"tile_aa.xml", readText(west)}}));
    // In a ZIP file the local headers come before the central directory, so the first match is the
    // local name and the next one the central name.
    const size_t local = archive.find("tile_aa.xml");
    const size_t central = archive.find("tile_aa.xml", local + 1);
    ASSERT_NE(std::string::npos, central);
    auto renamed = [&](size_t at, const std::string& name) {
        std::string bytes = archive;
        // The new names have 11 bytes like "tile_aa.xml", for instance 6 + 5 in "../../a.xml".
        // Another length would shift the offsets and sizes that the archive records, and it would
        // be refused for that instead.
        bytes.replace(at, name.size(), name);
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"local header renamed", renamed(local, "tile_bb.xml")},
        {"local header not UTF-8", renamed(local, "tile_\xff\xfe.xml")},
        {"central directory not UTF-8", renamed(central, "tile_\xff\xfe.xml")},
        {"local header climbing out", renamed(local, "../../a.xml")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root / "renamed.zip";
        writeText(file, c.bytes);
        // Taken after the archive is written, since that file lies in root as well.
        const auto before = listing(root);
        EXPECT_THROW(importer.importPointSet(file.c_str()), InvalidFileFormatException);
        EXPECT_TRUE(before == listing(root)) << "nothing written, nothing left";
    }
    // Names that are no UTF-8 but agree are unpacked and removed again; the
    // file cannot be opened by its name.
    const fs::path file = root / "raw.zip";
    // Both names are replaced here, the central one by renamed and the local one at the same
    // offset as before, so that the records agree again.
    writeText(file, renamed(central, "tile_\xff\xfe.xml").replace(local, 11, "tile_\xff\xfe.xml"));
    // readGmlHeader turns the path from UTF-8 into a QString, which cannot carry these two bytes,
    // so the name that it opens is not the one on disk.
    EXPECT_THROW(importer.importPointSet(file.c_str()), FileOpenException);
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(GmlImport, LaterTilesWinAndHeldPointsStay)
{
    // The same tile twice, the later entry 100 m higher.
    std::istringstream lines(readText(west));
    std::string higher, line;
    // The lines of this one type are raised; all others, the XML among them, are copied as they
    // stand.
    const std::string ground = "地表面,";
    while (std::getline(lines, line)) {
        if (line.compare(0, ground.size(), ground) == 0) {
            // The number after the comma is parsed and written back with six decimals: 21.25 would
            // become 121.250000.
            line = ground + std::to_string(std::stod(line.substr(ground.size())) + 100);
        }
        higher += line + "\n";
    }
    writeText(root / "higher.xml", higher);
    // Tiles are imported in the order of their entry names, so "b/tile.xml" comes after
    // "a/tile.xml" and its values must stand.
    const std::string archive = zipped("twice.zip", {{"a/tile.xml", readText(west)}, {"b/tile.xml", higher}});

    // A point that the caller holds at a cell centre, with another elevation.
    const auto first = expectedPoints(1, {}, {west}).front();
    tin::core::PointSet held;
    const auto mine = held.addPoint(tin::core::Point(std::get<0>(first), std::get<1>(first), 99.0));

    // The higher tile alone is expected, 15 points and not 30, because both tiles have the same
    // cell centres.
    const auto expected = expectedPoints(1, {}, {(root / "higher.xml").string()});
    ASSERT_EQ(15u, expected.size());
    expectSamePoints(expected, pointsOf(importer.importPointSet(archive.c_str())));
    // The import gives its own value to the same position, yet the point held in another set keeps
    // its elevation.
    EXPECT_EQ(99.0, mine->elevation());
}

TEST_F(GmlImport, BadDocumentsAreInvalidFileFormat)
{
    const std::string tile = readText(east);
    // Changes the first place where the text occurs, in a fresh copy of the tile. The text must
    // occur: a search that finds nothing fails the check, and replace then throws.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = tile;
        const size_t at = t.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return t.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        // The reason in words that the message gives.
        const char* reason;
    };
    const Case cases[] = {
        {"not XML", "elevation 12.5 13.0", "the XML is broken at line 1"},
        {"truncated", tile.substr(0, tile.size() / 2), "the XML is broken at line"},
        {"corner of three numbers", edited("35.6 139.705<", "35.6 139.705 0<"),
         "the tag gml:lowerCorner holds \"35.6 139.705 0\", not two numbers"},
        {"corner not a number", edited("35.6 139.705<", "35.6 east<"), "gml:lowerCorner holds \"35.6 east\""},
        {"missing upper corner", edited("<gml:upperCorner>35.6025 139.71</gml:upperCorner>", ""),
         "no tag gml:upperCorner was found (inside gml:Envelope)"},
        {"misspelt envelope",
         [&] {
             // The closing tag, 15 characters long, is renamed too. Otherwise the XML would be
             // broken and the case would fail for that reason and not for the missing envelope.
             std::string t = edited("<gml:Envelope", "<gml:Envelop");
             return t.replace(t.find("</gml:Envelope>"), 15, "</gml:Envelop>");
         }(),
         "no tag gml:Envelope was found (inside gml:boundedBy)"},
        {"low not an integer", edited("<gml:low>0 0<", "<gml:low>0.5 0<"), "gml:low holds \"0.5 0\", not two whole"},
        {"high below low", edited("<gml:high>4 3<", "<gml:high>-1 3<"), "gml:high lies below its gml:low"},
        {"start point of one number", edited("<gml:startPoint>0 0<", "<gml:startPoint>0<"), "gml:startPoint"},
        {"tuple of three parts", edited("地表面,21.25", "地表面,21.25,1"),
         "the tuple \"地表面,21.25,1\" in gml:tupleList is not \"type,number\""},
        {"tuple without a number", edited("地表面,21.25", "地表面,"), "the tuple \"地表面,\""},
        {"tuple with text", edited("地表面,21.25", "地表面,21.2.5"), "the tuple \"地表面,21.2.5\""},
        {"surplus tuple", edited("地表面,24.75", "地表面,24.75\n地表面,25.00"),
         "gml:tupleList holds more tuples than the grid's 20 cells"},
        {"start point past the grid", edited("<gml:startPoint>0 0<", "<gml:startPoint>0 4<"),
         "more tuples than the grid's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root / "bad.xml";
        writeText(file, c.text);
        try {
            importer.importPointSet(file.c_str());
            // Records a failure without throwing, so the handler below does not swallow it.
            ADD_FAILURE() << "no exception";
        } catch (const InvalidFileFormatException& e) {
            const std::string text = e.what();
            EXPECT_EQ(0u, text.find("Invalid file format: ")) << text;
            // The message must name the file that the caller gave, not the private copy that was
            // read, which lies in another folder.
            EXPECT_NE(std::string::npos, text.find(file.string())) << text;
            EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
        }
    }
}

// An input whose headers show that it gives no point says so before any import.
TEST_F(GmlImport, NoPointsReasonFromTheHeaders)
{
    const std::string tile = readText(east);
    const size_t open = tile.find("<gml:tupleList>") + std::strlen("<gml:tupleList>");
    // Keeps both tags and leaves just a line break and blanks between them, which must not count
    // as values.
    const std::string emptyList = tile.substr(0, open) + "\n  " + tile.substr(tile.find("</gml:tupleList>"));
    struct Case {
        const char* name;
        std::string path;
        std::string reason;
    };
    const auto write = [&](const std::string& name, const std::string& text) {
        writeText(root / name, text);
        return (root / name).string();
    };
    std::string misspelt = tile;
    // Renames the opening and the closing tag so that the XML stays well-formed. The loop ends
    // because the new name no longer contains the old one.
    for (size_t at = misspelt.find("gml:tupleList"); at != std::string::npos; at = misspelt.find("gml:tupleList"))
        misspelt.replace(at, 13, "gml:tupleLst");
    const Case cases[] = {
        {"good tile", east, ""},
        {"misspelt tag", write("misspelt.xml", misspelt), "no tag gml:tupleList was found"},
        {"empty list", write("empty.xml", emptyList), "no tag gml:tupleList holds values"},
        {"archive of two without lists", zipped("none.zip", {{"a.xml", misspelt}, {"b.xml", misspelt}}),
         "no tag gml:tupleList was found in any of its 2 .xml files"},
        {"archive with one good tile", zipped("one.zip", {{"a.xml", misspelt}, {"b.xml", tile}}), ""},
        {"archive without tiles", zipped("no.zip", {{"readme.txt", "text"}}), "the archive holds no .xml file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Must be overwritten in all cases: for a good tile the call has to clear it to an empty
        // text.
        std::string reason = "not set";
        // The result is not compared, as it differs between the cases: false for the archive
        // without tiles, true for tiles that have a header but no values.
        importer.boundingBox(c.path.c_str(), &x1, &y1, &x2, &y2, &reason);
        EXPECT_EQ(c.reason, reason);
    }
}

TEST_F(GmlImport, ShortTupleListsAndMissedTiles)
{
    std::string tile = readText(east);
    const size_t at = tile.find("地表面,23.00");
    const size_t end = tile.find("</gml:tupleList>");
    // Cuts the list off in the middle but keeps its closing tag. The cells without a tuple give no
    // point and no error, and 11 points remain.
    tile.erase(at, end - at);
    writeText(root / "short.xml", tile);
    EXPECT_EQ(11u, importer.importPointSet((root / "short.xml").c_str()).allPoints().size());

    // A rectangle over the west tile skips the east one, malformed as it is.
    std::string bad = readText(east);
    // The text takes 15 bytes in UTF-8: three characters of 3 bytes each, the comma and 5 for the
    // number. The new tuple has two commas, which makes it malformed.
    bad.replace(bad.find("地表面,21.25"), 15, "地表面,x,y");
    const std::string archive = zipped("missed.zip", {{"w.xml", readText(west)}, {"e.xml", bad}});
    // Without a rectangle the east tile is parsed, and one bad tuple fails the whole import.
    // "e.xml" also comes first in name order, so the call below has to get past it to reach the
    // west tile.
    EXPECT_THROW(importer.importPointSet(archive.c_str()), InvalidFileFormatException);
    const std::vector<double> rect = {-12100, -44400, -11700, -44000};
    const auto points = importer.importPointSet(archive.c_str(), rect[0], rect[1], rect[2], rect[3]);
    expectSamePoints(expectedPoints(1, rect, {west}), pointsOf(points));
}

TEST_F(GmlImport, SettingsAreCheckedBeforeAnyFile)
{
    const std::string missing = (root / "missing.zip").string();
    // With good settings the missing files are reported as such. The checks below use the same
    // path, so there a complaint about a setting means that it was tested first.
    EXPECT_THROW(importer.importPointSet(missing.c_str()), FileOpenException);
    EXPECT_THROW(importer.importPointSet((root / "missing.xml").c_str()), FileOpenException);
    for (int step : {0, -2}) {
        // A copy carries over the pair and the temp folder, so the step is all that is wrong with
        // it; the fixture's importer keeps its own step.
        GmlPointSetImporter stepped(importer);
        stepped.setStep(step);
        EXPECT_THROW(stepped.importPointSet(missing.c_str()), RuntimeException);
    }
    // The step of a new importer is 1, so the missing pair is its one bad setting.
    GmlPointSetImporter noPair;
    double x;
    EXPECT_THROW(noPair.importPointSet(missing.c_str()), RuntimeException);
    EXPECT_THROW(noPair.boundingBox(missing.c_str(), &x, &x, &x, &x), RuntimeException);
    try {
        // Tells the two exceptions apart. The handler for FileOpenException stands first so that
        // it is not caught as a plain RuntimeException.
        noPair.importPointSet(missing.c_str());
    } catch (const FileOpenException&) {
        ADD_FAILURE() << "a file was read";
    } catch (const RuntimeException&) {}
}

TEST_F(GmlImport, FailedConversions)
{
    // Cells whose centres cannot be converted are skipped; rectangles and
    // boxes that cannot be converted fail the call, naming the pair.
    proj::ProjectionPairLonLatDegreeToPlane broken("EPSG:0", "broken", LONLAT, "+proj=nosuchthing");
    // The importer now points to a local pair, so it may be used only until this body ends.
    importer.setProjectionPair(&broken);
    const std::string archive = tilesArchive();
    // All the cells are skipped, and the result is an empty set rather than an exception.
    EXPECT_TRUE(importer.importPointSet(archive.c_str()).empty());
    double x = 5;
    // The first round imports with a rectangle, which needs the reverse conversion; the second
    // asks for the box, which needs the forward one.
    for (int call = 0; call < 2; ++call) {
        try {
            if (call == 0)
                importer.importPointSet(archive.c_str(), 0, 0, 1, 1);
            else
                importer.boundingBox(archive.c_str(), &x, &x, &x, &x);
            ADD_FAILURE() << "no exception";
        } catch (const RuntimeException& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find("EPSG:0"));
        }
    }
    // The failed box call has written none of its outputs.
    EXPECT_EQ(5, x);
}

// Damaged inputs end in the library's exceptions, never in a crash or a hang.
TEST_F(GmlImport, DamagedFilesCorpus)
{
    const std::string archive = readText(tilesArchive());
    const std::string tile = readText(west);
    // The last text needs its length given, as it holds a zero byte that would end a plain literal
    // after two bytes.
    std::vector<std::pair<std::string, std::string>> corpus = {
        {"empty.zip", ""},
        {"empty.xml", ""},
        {"garbage.zip", std::string(3000, '\x5a')},
        {"garbage.xml", std::string("\xff\xfe\x00<", 4) + std::string(500, '\x01')},
    };
    // From a bare 4 bytes up to the loss of the last byte alone. A ZIP file ends with the record
    // that leads to its directory, so even the shortest cut damages that record.
    for (size_t n :
         {4ul, 30ul, 100ul, archive.size() / 3, archive.size() / 2, archive.size() - 30, archive.size() - 1}) {
        corpus.emplace_back("cut" + std::to_string(n) + ".zip", archive.substr(0, n));
    }
    // Each of these pieces ends before the document element is closed.
    for (size_t n : {10ul, 200ul, tile.size() / 2, tile.size() - 12}) {
        corpus.emplace_back("cut" + std::to_string(n) + ".xml", tile.substr(0, n));
    }
    std::string flipped = archive;
    // Inverts the bytes at 40, 137, 234 and so on, which spreads the damage over headers and data
    // alike; an inverted byte always differs from the old one.
    for (size_t i = 40; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(~flipped[i]);
    corpus.emplace_back("flipped.zip", flipped);
    for (const auto& c : corpus) {
        SCOPED_TRACE(c.first);
        const fs::path file = root / c.first;
        writeText(file, c.second);
        // Both calls must refuse the input, although the box call does not keep the tuple text.
        EXPECT_THROW(importer.importPointSet(file.c_str()), RuntimeException);
        double x;
        EXPECT_THROW(importer.boundingBox(file.c_str(), &x, &x, &x, &x), RuntimeException);
    }
    // Checked once for the whole corpus: whatever was unpacked before a failure must be gone.
    EXPECT_TRUE(listing(temp).empty());
}
