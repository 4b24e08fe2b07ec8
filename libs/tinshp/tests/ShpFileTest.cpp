/*
 * Tests the shapefile writers and readers against each other and against GDAL, which reads written
 * files through ogrinfo and makes fixtures through ogrShapefile, so that a mistake shared by both
 * sides of the library still shows. Later parts cover the split of a polygon's vertex list into
 * rings, with GEOS judging the geometry, and the replacing of an earlier set: on a full disk, with
 * a read-only file, through links, and with shared groups. Writers mostly live in a block of their
 * own or are closed before the files are read, because close() is what commits a set.
 */
#include "ShpTestSupport.h"
#include "SmallFileSystem.h"

#include "tinshp/ShpPolygonReader.h"
#include "tinshp/ShpPolygonWriter.h"
#include "tinshp/ShpPolylineReader.h"
#include "tinshp/ShpPolylineWriter.h"
#include "tinshp/ShpUtil.h"

#include "tin/core/Polygon.h"

#include <QFileInfo>
#include <QTextCodec>

#include <geos/geom/Geometry.h>
#include <geos/io/WKTReader.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace shptest;
using tin::core::Point2D;
using tin::core::Polygon;
using tin::core::Polyline;
using tinshp::ShpPolygonReader;
using tinshp::ShpPolygonWriter;
using tinshp::ShpPolylineReader;
using tinshp::ShpPolylineWriter;
using tinshp::ShpUtil;

namespace {

// Leaves out the vertex ids, so that lists can be compared exactly with the coordinate pairs from
// ogrinfo.
Ring xy(const std::vector<Point2D>& points)
{
    Ring r;
    for (const Point2D& p : points) r.emplace_back(p.x(), p.y());
    return r;
}

// The reader gives one vertex list per record whatever its parts, so the rings of GDAL are strung
// together to match it.
Ring concat(const std::vector<Ring>& rings)
{
    Ring all;
    for (const Ring& r : rings) all.insert(all.end(), r.begin(), r.end());
    return all;
}

// Shoelace sum, negative for a clockwise ring. The ring must be closed, as no edge is added from
// the last vertex to the first. For (0,0), (0,4), (4,4), (4,0), (0,0) the terms are 0, -16, -16
// and 0, which gives -16.
double signedArea(const Ring& r)
{
    double a = 0;
    // Written as i + 1 < size, since size - 1 would wrap around for an empty ring.
    for (size_t i = 0; i + 1 < r.size(); ++i) a += r[i].first * r[i + 1].second - r[i + 1].first * r[i].second;
    return a / 2;
}

// Shape type code of a ".shp" header (little-endian int at byte 32).
int headerShapeType(const QString& shp)
{
    const QByteArray b = readFile(shp);
    if (b.size() < 36) return -1;
    // Two bytes are enough for the codes compared here, 3 and 5. The casts keep a byte above 127
    // from turning negative.
    return static_cast<unsigned char>(b[32]) | static_cast<unsigned char>(b[33]) << 8;
}

std::vector<std::unique_ptr<Polygon>> readPolygons(const std::string& path, const QString& codec = QString())
{
    std::vector<std::unique_ptr<Polygon>> shapes;
    ShpPolygonReader reader;
    if (!codec.isEmpty()) reader.setCodec(codec);
    // EXPECT rather than ASSERT, because the function returns a value. A failed open leaves the
    // count at 0 and the list empty.
    EXPECT_TRUE(reader.open(path));
    for (int i = 0; i < reader.count(); ++i) shapes.emplace_back(reader.getPolygon(i));
    // The shapes are used after the reader is closed and gone, so they must not depend on its
    // buffer.
    reader.close();
    return shapes;
}

std::vector<std::unique_ptr<Polyline>> readPolylines(const std::string& path)
{
    std::vector<std::unique_ptr<Polyline>> shapes;
    ShpPolylineReader reader;
    EXPECT_TRUE(reader.open(path));
    for (int i = 0; i < reader.count(); ++i) shapes.emplace_back(reader.getPolyline(i));
    reader.close();
    return shapes;
}

class ShpFile : public ScratchTest {};

} // namespace

TEST_F(ShpFile, WrittenPolygonsAreClosedClockwiseRingsWithTheirAttributes)
{
    // One counter-clockwise and one clockwise outline.
    const std::vector<Polygon> polygons = {Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                           Polygon({{20, 0}, {20, 5}, {25, 5}, {27, 2}, {25, 0}})};
    const QStringList names = {"first", "second"};
    const std::vector<double> values = {1.5, -2.25};
    {
        ShpPolygonWriter w;
        ASSERT_TRUE(w.open(spath("area.shp")));
        w.addStringAttribute("Name");
        w.addDoubleAttribute("Value", 40, 6);
        for (int i = 0; i < 2; ++i) {
            // The writer takes a pointer to a non-const polygon, so it gets a copy of the constant
            // one.
            Polygon p = polygons[static_cast<size_t>(i)];
            w.writePolygon(i, &p);
            w.writeStringAttribute(i, 0, names[i]);
            w.writeDoubleAttribute(i, 1, values[static_cast<size_t>(i)]);
        }
        w.close();
    }
    EXPECT_EQ(5, headerShapeType(path("area.shp")));
    const OgrLayer layer = ogrinfo(path("area.shp"));
    EXPECT_EQ("Polygon", layer.geometry);
    // The writer asks for a width of 1000, and the table ends up with 255.
    EXPECT_TRUE(layer.fields.contains("Name: String (255.0)")) << layer.fields.join('|').toStdString();
    EXPECT_TRUE(layer.fields.contains("Value: Real (40.6)")) << layer.fields.join('|').toStdString();
    ASSERT_EQ(2u, layer.features.size());
    for (size_t i = 0; i < 2; ++i) {
        const OgrFeature& f = layer.features[i];
        ASSERT_EQ(1u, f.rings.size());
        Ring expected = xy(polygons[i].points());
        // The outlines are given open; the writer adds the closing vertex.
        expected.push_back(expected.front());
        Ring ring = f.rings[0];
        EXPECT_EQ(expected.size(), ring.size());
        EXPECT_EQ(ring.front(), ring.back());
        EXPECT_LT(signedArea(ring), 0) << "outer ring not clockwise: " << i;
        // The first outline runs counter-clockwise and is turned by the writer, while the second
        // is kept. Reversing a closed ring leaves the same vertex at both ends, so the whole list
        // can be compared either way round.
        if (ring != expected) {
            std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(expected, ring);
        }
        EXPECT_EQ(names[static_cast<int>(i)], ogrValue(f, "Name"));
        EXPECT_NEAR(values[i], ogrValue(f, "Value").toDouble(), 1e-9);
    }
}

TEST_F(ShpFile, WrittenPolylinesKeepTheirVerticesAndAttributes)
{
    const std::vector<Polyline> lines = {Polyline({{0, 0}, {3, 4}, {6, 0}}), Polyline({{-1, -1}, {-2, -5}})};
    {
        ShpPolylineWriter w;
        ASSERT_TRUE(w.open(spath("lines.shp")));
        w.addStringAttribute("Name");
        w.addIntAttribute("Value", 10);
        for (int i = 0; i < 2; ++i) {
            Polyline l = lines[static_cast<size_t>(i)];
            w.writePolyline(i, &l);
            w.writeStringAttribute(i, 0, QString("line%1").arg(i));
            // Gives 100 and -150, so a negative number passes through the integer field too.
            w.writeIntAttribute(i, 1, 100 - 250 * i);
        }
        w.close();
    }
    EXPECT_EQ(3, headerShapeType(path("lines.shp")));
    int type = 0;
    EXPECT_TRUE(ShpUtil::shapeType(spath("lines.shp"), &type));
    EXPECT_EQ(3, type);
    const OgrLayer layer = ogrinfo(path("lines.shp"));
    EXPECT_EQ("Line String", layer.geometry);
    // GDAL reads a 10-digit integer field as 64-bit.
    EXPECT_EQ(1, layer.fields.filter(QRegularExpression("^Value: Integer(64)? \\(10\\.0\\)$")).size())
        << layer.fields.join('|').toStdString();
    ASSERT_EQ(2u, layer.features.size());
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(1u, layer.features[i].rings.size());
        // Unlike a polygon, a line gets no closing vertex and is not turned.
        EXPECT_EQ(xy(lines[i].points()), layer.features[i].rings[0]);
        EXPECT_EQ(QString("line%1").arg(i), ogrValue(layer.features[i], "Name"));
        EXPECT_EQ(QString::number(100 - 250 * static_cast<int>(i)), ogrValue(layer.features[i], "Value"));
    }
    const auto read = readPolylines(spath("lines.shp"));
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ(xy(lines[1].points()), xy(read[1]->points()));
}

TEST_F(ShpFile, ReadPolygonKeepsItsClosingVertexAndWritingItAgainRepeatsIt)
{
    {
        ShpPolygonWriter w;
        ASSERT_TRUE(w.open(spath("a.shp")));
        w.addIntAttribute("Value", 10);
        Polygon p({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
        w.writePolygon(0, &p);
        w.writeIntAttribute(0, 0, 1);
        w.close();
    }
    auto first = readPolygons(spath("a.shp"));
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ((Ring{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}), xy(first[0]->points()));
    // The file has no place for vertex ids, so vertices that are read carry -1.
    for (const Point2D& p : first[0]->points()) EXPECT_EQ(-1, p.id());
    {
        ShpPolygonWriter w;
        ASSERT_TRUE(w.open(spath("b.shp")));
        w.addIntAttribute("Value", 10);
        // The polygon read back already ends at its first vertex. The writer adds that vertex
        // again without looking, so 4 vertices become 5 in the first file and 6 in the second.
        w.writePolygon(0, first[0].get());
        w.writeIntAttribute(0, 0, 1);
        w.close();
    }
    const OgrLayer layer = ogrinfo(path("b.shp"));
    ASSERT_EQ(1u, layer.features.size());
    EXPECT_EQ((Ring{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}, {0, 0}}), layer.features[0].rings.at(0));
}

TEST_F(ShpFile, EmptyPolygonThrowsBeforeWritingAndEmptyPolylineIsARecord)
{
    {
        ShpPolygonWriter w;
        ASSERT_TRUE(w.open(spath("p.shp")));
        w.addIntAttribute("Value", 10);
        Polygon empty;
        // The exception comes while the object is being built, before anything is appended. The
        // triangle after it therefore becomes record 0, and the writer stays usable.
        EXPECT_THROW(w.writePolygon(0, &empty), std::out_of_range);
        Polygon tri({{0, 0}, {1, 0}, {0, 1}});
        w.writePolygon(0, &tri);
        w.writeIntAttribute(0, 0, 7);
        w.close();
    }
    const OgrLayer polygons = ogrinfo(path("p.shp"));
    ASSERT_EQ(1u, polygons.features.size());
    // Three corners and the closing vertex.
    EXPECT_EQ(4u, polygons.features[0].rings.at(0).size());
    EXPECT_EQ("7", ogrValue(polygons.features[0], "Value"));
    {
        ShpPolylineWriter w;
        ASSERT_TRUE(w.open(spath("l.shp")));
        Polyline empty;
        // An empty line still takes up a record, so later record numbers would not shift against
        // the table.
        w.writePolyline(0, &empty);
        w.close();
    }
    const auto lines = readPolylines(spath("l.shp"));
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(lines[0]->empty());
}

TEST_F(ShpFile, AttributesOfFieldsOutsideTheTableAreNotWritten)
{
    {
        ShpPolylineWriter w;
        ASSERT_TRUE(w.open(spath("f.shp")));
        w.addIntAttribute("Value", 10);
        Polyline l({{0, 0}, {1, 0}});
        w.writePolyline(0, &l);
        w.writeIntAttribute(0, 0, 7);
        // The table has the single field 0. The next three calls name a field just past it, one
        // far past it and a negative one.
        w.writeIntAttribute(0, 1, 8);
        w.writeDoubleAttribute(0, 9, 1.5);
        w.writeStringAttribute(0, -1, "x");
        w.close();
    }
    const OgrLayer layer = ogrinfo(path("f.shp"));
    ASSERT_EQ(1u, layer.features.size());
    EXPECT_EQ(QStringList{"Value (Integer64) = 7"}, layer.features[0].attributes);
    // The size shows that no field or record was added: header 32, one field descriptor 32,
    // terminator 1, a record of 11 (deletion mark and 10 digits) and the end mark 1.
    EXPECT_EQ(32 + 32 + 1 + 11 + 1, readFile(path("f.dbf")).size());
}

TEST_F(ShpFile, WriterDestroyedWhileOpenLeavesCompleteFiles)
{
    auto w = std::make_unique<ShpPolygonWriter>();
    ASSERT_TRUE(w->open(spath("open.shp")));
    w->addStringAttribute("Name");
    for (int i = 0; i < 3; ++i) {
        Polygon p({{double(i), 0}, {double(i), 1}, {i + 1.0, 1}});
        w->writePolygon(i, &p);
        w->writeStringAttribute(i, 0, QString("n%1").arg(i));
    }
    // Destroys the writer without close(); its destructor has to commit the set.
    w.reset();
    const OgrLayer layer = ogrinfo(path("open.shp"));
    ASSERT_EQ(3u, layer.features.size());
    EXPECT_EQ("n2", ogrValue(layer.features[2], "Name"));
    // The last triangle is (2,0), (2,1), (3,1), stored with its closing vertex.
    EXPECT_EQ(4u, layer.features[2].rings.at(0).size());
}

TEST_F(ShpFile, AttributeTableIsTheFileBesideTheShp)
{
    // A folder named like a shapefile; a name written in capitals.
    ASSERT_TRUE(QDir(path("")).mkpath("survey.shp.d"));
    // The first name has ".shp" in its folder as well, so replacing the first match would lead to
    // another folder. The second checks that an extension in capitals is recognised.
    for (const QString& name : {QString("survey.shp.d/roads.shp"), QString("ROADS.SHP")}) {
        SCOPED_TRACE(name.toStdString());
        {
            ShpPolylineWriter w;
            ASSERT_TRUE(w.open(spath(name)));
            w.addStringAttribute("Name");
            Polyline l({{0, 0}, {1, 1}});
            w.writePolyline(0, &l);
            w.writeStringAttribute(0, 0, "road");
            w.close();
        }
        // Takes off the four characters of the extension; the files are expected with lower-case
        // extensions for both names.
        const QString base = path(name.left(name.size() - 4));
        EXPECT_TRUE(QFileInfo::exists(base + ".dbf"));
        EXPECT_TRUE(QFileInfo::exists(base + ".shp"));
        ShpPolylineReader r;
        ASSERT_TRUE(r.open(spath(name)));
        EXPECT_EQ(1, r.count());
        EXPECT_EQ("road", r.getStringAttribute(0, 0));
        r.close();
    }
    EXPECT_TRUE(QDir(path("survey.shp.d")).exists());
}

TEST_F(ShpFile, OgrFixturesReadAsOneVertexListPerRecord)
{
    struct Case {
        const char* name;
        QString features;
        int shapeType;
    };
    // Each entry is GeoJSON that GDAL turns into a shapefile: a hole, two separate polygons, a
    // record without geometry, a polygon with heights, and lines of one and of two parts. The
    // number is the type code expected in the header; 15 is the polygon with Z.
    const std::vector<Case> cases = {
        {"hole",
         R"({"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":[
            [[0,0],[10,0],[10,10],[0,10],[0,0]],[[2,2],[2,4],[4,4],[4,2],[2,2]]]}})",
         5},
        {"multi",
         R"({"type":"Feature","properties":{},"geometry":{"type":"MultiPolygon","coordinates":[
            [[[0,0],[0,3],[3,3],[0,0]]],[[[5,5],[5,8],[8,8],[8,5],[5,5]]]]}})",
         5},
        {"null",
         R"({"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":[[[0,0],[0,1],[1,1],[0,0]]]}},
            {"type":"Feature","properties":{},"geometry":null})",
         5},
        {"polygonz",
         R"({"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":[
            [[0,0,5],[0,6,6],[6,6,7],[6,0,8],[0,0,5]]]}})",
         15},
        {"lines",
         R"({"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[0,0],[1,2],[3,1]]}},
            {"type":"Feature","properties":{},"geometry":{"type":"MultiLineString","coordinates":[
            [[10,0],[11,1]],[[20,0],[21,1],[22,0]]]}})",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shp = path(QString(c.name) + ".shp");
        ogrShapefile(shp, c.features);
        int type = 0;
        ASSERT_TRUE(ShpUtil::shapeType(shp.toStdString(), &type));
        EXPECT_EQ(c.shapeType, type);
        const OgrLayer layer = ogrinfo(shp);
        std::vector<Ring> read;
        // Type 3 is a line; the others, 5 and 15, are read as polygons.
        if (c.shapeType == 3) {
            for (const auto& l : readPolylines(shp.toStdString())) read.push_back(xy(l->points()));
        } else {
            for (const auto& p : readPolygons(shp.toStdString())) read.push_back(xy(p->points()));
        }
        // The record without geometry counts as well: it must give an empty list rather than be
        // left out, or shapes and attributes would no longer match by number.
        ASSERT_EQ(layer.features.size(), read.size());
        // Parts follow one another in a single list, each with its closing vertex. Heights are not
        // compared, since a Ring holds pairs.
        for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(concat(layer.features[i].rings), read[i]) << i;
    }
}

TEST_F(ShpFile, VerticesWithinTheDeltaOfTheLastKeptVertexAreDropped)
{
    // Binary fractions keep the differences exact: 2^-20 < 1e-6 < 2^-19.
    const double q = std::ldexp(1.0, -22);
    const double beyond = std::ldexp(1.0, -19);
    const std::vector<Ring> lines = {
        {{q, 0},                                       // first vertex, within 1e-6 of the origin: kept
         {q + 7 * q / 2, 0},                           // within the delta: dropped
         {q - 7 * q / 2, 0},                           // far from the vertex before, near the kept one: dropped
         {1, 1},                                       // kept
         {1, 1 + 2 * q},                               // within on both axes: dropped
         {1 + beyond, 1},                              // beyond in x: kept
         {1 + beyond, 1 + beyond}},                    // beyond in y only: kept
        {{0, 0}, {1e-6, 0}, {1e-6, 0.999e-6}, {5, 5}}, // exactly 1e-6 away is kept
    };
    QString features;
    for (const Ring& line : lines) {
        QStringList coords;
        for (const auto& p : line) {
            // 17 significant digits bring a double back unchanged from text; fewer could move a
            // vertex across the limit.
            coords << QString("[%1,%2]").arg(p.first, 0, 'g', 17).arg(p.second, 0, 'g', 17);
        }
        if (!features.isEmpty()) features += ",";
        features += R"({"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[)" +
                    coords.join(',') + "]}}";
    }
    ogrShapefile(path("near.shp"), features);
    const OgrLayer layer = ogrinfo(path("near.shp"));
    ASSERT_EQ(2u, layer.features.size());
    // Makes sure that the file itself still holds all seven vertices, so what is missing below was
    // dropped by the reader and not by GDAL.
    ASSERT_EQ(lines[0].size(), layer.features[0].rings.at(0).size());
    const auto read = readPolylines(spath("near.shp"));
    ASSERT_EQ(2u, read.size());
    // Kept are the first vertex, (1, 1), and the two that differ from the last kept one by 2^-19,
    // one in x and one in y.
    EXPECT_EQ((Ring{lines[0][0], lines[0][3], lines[0][5], lines[0][6]}), xy(read[0]->points()));
    // A difference equal to the delta is kept, so the comparison that drops a vertex is a strict
    // one. (1e-6, 0.999e-6) goes because it is near (1e-6, 0) on both axes.
    EXPECT_EQ((Ring{lines[1][0], lines[1][1], lines[1][3]}), xy(read[1]->points()));
}

TEST_F(ShpFile, JapaneseTableReadsWithItsCodePageOnly)
{
    const QString names[] = {QString::fromUtf8("川の測点"), QString::fromUtf8("堤防ライン")};
    ogrShapefile(path("jp.shp"),
                 QString(R"({"type":"Feature","properties":{"Name":"%1"},"geometry":{"type":"Polygon",
                    "coordinates":[[[0,0],[0,1],[1,1],[0,0]]]}},
                    {"type":"Feature","properties":{"Name":"%2"},"geometry":{"type":"Polygon",
                    "coordinates":[[[5,0],[5,1],[6,1],[5,0]]]}})")
                     .arg(names[0], names[1]),
                 {"-lco", "ENCODING=CP932"});
    ShpPolygonReader cp932;
    // Set before open(), which must not put the codec back to the default.
    cp932.setCodec("CP932");
    ASSERT_TRUE(cp932.open(spath("jp.shp")));
    ShpPolygonReader locale;
    ASSERT_TRUE(locale.open(spath("jp.shp")));
    ASSERT_EQ(2, cp932.count());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(names[i], cp932.getStringAttribute(i, 0));
        // Relies on a test locale other than CP932; with that locale both readers would give the
        // same text.
        EXPECT_NE(names[i], locale.getStringAttribute(i, 0));
    }
    // An unknown codec name keeps the codec in use.
    cp932.setCodec("no-such-codec");
    EXPECT_EQ(names[0], cp932.getStringAttribute(0, 0));
}

TEST_F(ShpFile, LongTextIsCutOnACharacterBoundary)
{
    const QString kana = QString::fromUtf8("あ");
    const QString smile = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char* codec;
        QString text;
        QString stored;
    };
    // The field holds 255 bytes. 255 / 3 gives 85 characters; 2 + 63 * 4 = 254 leaves one byte
    // unused, as a 64th character would need 258; 1 + 127 * 2 = 255 fills the field; 85 * 3 = 255
    // is stored uncut.
    const std::vector<Case> cases = {
        {"UTF-8", QString(300, 'x'), QString(255, 'x')},
        {"UTF-8", kana.repeated(300), kana.repeated(85)},                 // 3 bytes each
        {"UTF-8", "ab" + smile.repeated(100), "ab" + smile.repeated(63)}, // 4 bytes each
        {"CP932", "a" + kana.repeated(200), "a" + kana.repeated(127)},    // 2 bytes each
        {"UTF-8", kana.repeated(85), kana.repeated(85)},                  // fits exactly
    };
    {
        ShpPolylineWriter w;
        ASSERT_TRUE(w.open(spath("text.shp")));
        w.addStringAttribute("Name");
        for (size_t i = 0; i < cases.size(); ++i) {
            Polyline l({{0, 0}, {1, 0}});
            w.writePolyline(static_cast<int>(i), &l);
            // The codec may change from record to record, since it is used at the moment a text is
            // written. The reader below switches in the same way.
            w.setCodec(cases[i].codec);
            w.writeStringAttribute(static_cast<int>(i), 0, cases[i].text);
        }
        w.close();
    }
    ShpPolylineReader r;
    ASSERT_TRUE(r.open(spath("text.shp")));
    for (size_t i = 0; i < cases.size(); ++i) {
        r.setCodec(cases[i].codec);
        EXPECT_EQ(cases[i].stored, r.getStringAttribute(static_cast<int>(i), 0)) << i;
    }
    r.close();
}

TEST_F(ShpFile, OpenFailsWithoutAShapefileOrItsTable)
{
    ShpPolygonReader r;
    // A reader that was never opened has no records.
    EXPECT_EQ(0, r.count());
    EXPECT_FALSE(r.open(spath("missing.shp")));
    // A value that is no shape type, to show that a failed call leaves the output untouched.
    int type = -7;
    EXPECT_FALSE(ShpUtil::shapeType(spath("missing.shp"), &type));
    EXPECT_EQ(-7, type);

    // Both texts are longer than a 100-byte header, so the open has to fail on what they contain
    // and not on their length. The table beside them is well formed, which leaves the shape file
    // as the cause.
    writeFile(path("text.shp"), QByteArray("this is no shapefile at all, just some words ").repeated(5));
    writeFile(path("text.shx"), QByteArray("nor is this an index ").repeated(10));
    writeFile(path("text.dbf"), dbfBytes({{"A", 'C', 4, 0}}, {{"x"}}));
    EXPECT_FALSE(r.open(spath("text.shp")));
    r.close();

    {
        ShpPolygonWriter w;
        ASSERT_TRUE(w.open(spath("nodbf.shp")));
        Polygon p({{0, 0}, {1, 0}, {0, 1}});
        w.writePolygon(0, &p);
        w.close();
    }
    ASSERT_TRUE(QFile::remove(path("nodbf.dbf")));
    EXPECT_FALSE(r.open(spath("nodbf.shp")));
    // After an open that failed for want of the table, the getters answer 0 and an empty text
    // instead of touching a table that is not there.
    EXPECT_EQ(0, r.getIntAttribute(0, 0));
    EXPECT_EQ(QString(), r.getStringAttribute(0, 0));
    r.close();
    // The shape file was released: it can be replaced.
    EXPECT_TRUE(QFile::remove(path("nodbf.shp")));
}

TEST_F(ShpFile, CountIsTheShapeRecordsWhateverTheTableHolds)
{
    {
        ShpPolygonWriter w;
        ASSERT_TRUE(w.open(spath("c.shp")));
        for (int i = 0; i < 3; ++i) {
            Polygon p({{0, 0}, {1, 0}, {0, 1}});
            w.writePolygon(i, &p);
        }
        w.close();
    }
    // Replaces the table with one of a single record, while the shape file has three.
    writeFile(path("c.dbf"), dbfBytes({{"N", 'N', 5, 0}, {"D", 'N', 10, 3}}, {{"42", "2.500"}}));
    ShpPolygonReader r;
    ASSERT_TRUE(r.open(spath("c.shp")));
    EXPECT_EQ(3, r.count());
    EXPECT_EQ(42, r.getIntAttribute(0, 0));
    EXPECT_DOUBLE_EQ(2.5, r.getDoubleAttribute(0, 1));
    // Record 2 has a shape but no row in the table, so its attributes read as 0 and as empty text.
    EXPECT_EQ(0, r.getIntAttribute(2, 0));
    EXPECT_EQ(QString(), r.getStringAttribute(2, 0));
    // The shape of that record is still read, with three corners and the closing vertex.
    EXPECT_EQ(4, std::unique_ptr<Polygon>(r.getPolygon(2))->pointsCount());
    r.close();
}

namespace {

// One vertex list and what GDAL and GEOS should make of it: the number of rings, the geometry type
// and the area. An area of 0 turns off the checks of validity, area and reading back.
struct RingsCase {
    const char* name;
    std::vector<Point2D> points;
    int rings;
    const char* geometry;
    double area;
};

// Lets GoogleTest print the name of a case instead of its raw bytes.
void PrintTo(const RingsCase& c, std::ostream* os) { *os << c.name; }

std::vector<Point2D> joined(const std::vector<std::vector<Point2D>>& parts)
{
    std::vector<Point2D> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A ring that others follow has to come back to its first vertex, as that is how its end is found;
// the last ring may stay open. OUTER runs counter-clockwise and HOLE clockwise, both against the
// direction expected in the file, while SECOND_HOLE already has the right one. So the tests cover
// rings that must be turned and one that must not.
const std::vector<Point2D> OUTER = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const std::vector<Point2D> HOLE = {{2, 2}, {2, 4}, {4, 4}, {4, 2}};
const std::vector<Point2D> HOLE_CLOSED = {{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}};
const std::vector<Point2D> SECOND_HOLE = {{6, 6}, {8, 6}, {8, 8}, {6, 8}};

class PolygonRings : public ScratchTest, public ::testing::WithParamInterface<RingsCase> {};

} // namespace

// A vertex list that comes back to its first vertex and goes on is written
// as its rings: the outer ring clockwise, each hole counter-clockwise, a
// geometry GEOS finds valid with the area of the outer ring less the holes;
// a list whose rest is no ring stays one ring.
TEST_P(PolygonRings, AreWrittenAsTheirParts)
{
    const RingsCase& c = GetParam();
    {
        ShpPolygonWriter w;
        ASSERT_TRUE(w.open(spath("rings.shp")));
        w.addIntAttribute("Value", 10);
        Polygon p(c.points);
        w.writePolygon(0, &p);
        w.writeIntAttribute(0, 0, 1);
        ASSERT_TRUE(w.close()) << w.errorString().toStdString();
    }
    const OgrLayer layer = ogrinfo(path("rings.shp"));
    ASSERT_EQ(1u, layer.features.size());
    const OgrFeature& f = layer.features[0];
    EXPECT_EQ(c.geometry, f.geometryType);
    ASSERT_EQ(static_cast<size_t>(c.rings), f.rings.size());
    if (c.area > 0) {
        // GEOS judges the text given by ogrinfo, so neither the library's own reader nor its ring
        // split has a part in this check.
        const std::unique_ptr<geos::geom::Geometry> g = geos::io::WKTReader().read(f.wkt.toStdString());
        EXPECT_TRUE(g->isValid()) << f.wkt.toStdString();
        EXPECT_NEAR(c.area, g->getArea(), 1e-9);
    }
    // In a single polygon the first ring is the outer one and the rest are holes. The case of two
    // apart is left out, as its second ring is an outer one too.
    if (f.geometryType == "POLYGON") {
        EXPECT_LT(signedArea(f.rings[0]), 0);
        for (size_t i = 1; i < f.rings.size(); ++i) EXPECT_GT(signedArea(f.rings[i]), 0) << i;
    }
    // Read back, the list of a polygon of rings gives the same rings again.
    const auto read = readPolygons(spath("rings.shp"));
    ASSERT_EQ(1u, read.size());
    if (c.area > 0) {
        // Rings read back are all closed in the list, unlike the input, where the last one may be
        // open. The split must find the same number either way.
        EXPECT_EQ(static_cast<size_t>(c.rings), tinshp::polygonRingStarts(read[0]->points()).size());
    }
}

// The expected areas follow from the rings: 100 - 4 = 96 with one hole, 100 - 4 - 4 = 92 with two,
// and 8 + 2 = 10 for the two triangles. In the last case only two vertices follow the closed outer
// ring, too few for a ring, so the list stays a single part.
INSTANTIATE_TEST_SUITE_P(
    ShpFile, PolygonRings,
    ::testing::Values(RingsCase{"OneRing", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, "POLYGON", 100},
                      RingsCase{"Hole", joined({OUTER, HOLE}), 2, "POLYGON", 96},
                      RingsCase{"HoleWithItsClosingVertex", joined({OUTER, HOLE_CLOSED}), 2, "POLYGON", 96},
                      RingsCase{"TwoHoles", joined({OUTER, HOLE_CLOSED, SECOND_HOLE}), 3, "POLYGON", 92},
                      RingsCase{"TwoApart", joined({{{0, 0}, {4, 0}, {4, 4}, {0, 0}}, {{10, 10}, {12, 10}, {12, 12}}}),
                                2, "MULTIPOLYGON", 10},
                      RingsCase{"RestIsNoRing", joined({OUTER, {{5, 5}, {6, 5}}}), 1, "POLYGON", 0}),
    [](const ::testing::TestParamInfo<RingsCase>& param) { return std::string(param.param.name); });

// A disk that fills while a shapefile is written: close() fails naming the
// file and the system's reason, the earlier set stays byte for byte and
// nothing else is left; with room again the set is replaced as a whole and
// the spatial index of the earlier set goes.
TEST_F(ShpFile, FullDiskKeepsTheEarlierSetAndNamesTheReason)
{
    testsupport::SmallFileSystem disk(path("disk"), "512k");
    SKIP_WITHOUT_SMALL_FILE_SYSTEM(disk);
    // Writes a set of count records and hands back both the result of close() and the message. An
    // open that fails ends it early with its own message.
    const auto write = [&](int count, QString* error) {
        ShpPolygonWriter w;
        if (!w.open(disk.path("area.shp").toStdString())) {
            *error = w.errorString();
            return false;
        }
        w.addStringAttribute("Name");
        for (int i = 0; i < count; ++i) {
            std::vector<Point2D> ring;
            for (int k = 0; k < 20; ++k) {
                // Twenty steps of 0.3 end at 5.7, short of a full turn of about 6.28, so the
                // outline does not come back to its start. The centres are 100 apart, which keeps
                // the shapes from touching.
                ring.emplace_back(100 * i + std::cos(k * 0.3), std::sin(k * 0.3), -1);
            }
            Polygon p(ring);
            w.writePolygon(i, &p);
            w.writeStringAttribute(i, 0, QString("p%1").arg(i));
        }
        const bool closed = w.close();
        *error = w.errorString();
        return closed;
    };
    QString error;
    ASSERT_TRUE(write(2, &error)) << error.toStdString();
    // Stands in the place of a spatial index made for the two records. It must outlive a failed
    // write and go with a successful one, as it would not match the new shapes.
    writeFile(disk.path("area.qix"), "index");
    const QStringList set = {"area.dbf", "area.qix", "area.shp", "area.shx"};
    std::vector<QByteArray> before;
    for (const QString& name : set) before.push_back(readFile(disk.path(name)));

    // 300 records need far more than 16 KiB: each shape takes 8 + 44 + 4 + 21 * 16 = 392 bytes,
    // about 115 KiB together, and the table needs 256 bytes for each record on top.
    ASSERT_TRUE(disk.leaveFree(16 * 1024));
    EXPECT_FALSE(write(300, &error));
    EXPECT_TRUE(error.contains(disk.path("area.shp"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << error.toStdString();
    // Hidden files are listed as well, so that a temporary file left behind would show. The filler
    // is what takes up the room on the disk.
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), set + QStringList{"filler"});
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], readFile(disk.path(set[int(i)]))) << i;

    ASSERT_TRUE(QFile::remove(disk.path("filler")));
    // The same 300 records now fit, which shows that room was the sole reason for the failure
    // above.
    ASSERT_TRUE(write(300, &error)) << error.toStdString();
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"area.dbf", "area.shp", "area.shx"}));
    EXPECT_EQ(300u, ogrinfo(disk.path("area.shp")).features.size());

    // No folder: the message names it as the cause.
    ShpPolylineWriter w;
    // A missing folder has to be reported by open() itself, before any shape is written.
    EXPECT_FALSE(w.open(path("none/lines.shp").toStdString()));
    EXPECT_TRUE(w.errorString().contains("no file can be made in its folder " + path("none")))
        << w.errorString().toStdString();
}

namespace {

// A polygon set of count records written at the path; the writer's message.
QString writeSet(const QString& path, int count)
{
    // An empty result means success. Failures of open() and of close() both come back as the
    // message, so the callers compare a single string.
    ShpPolygonWriter w;
    if (!w.open(path.toStdString())) return w.errorString();
    w.addStringAttribute("Name");
    for (int i = 0; i < count; ++i) {
        Polygon p({{10.0 * i, 0, -1}, {10.0 * i + 5, 0, -1}, {10.0 * i + 5, 5, -1}});
        w.writePolygon(i, &p);
        w.writeStringAttribute(i, 0, QString("p%1").arg(i));
    }
    return w.close() ? QString() : w.errorString();
}

QStringList entriesOf(const QString& folder)
{
    // Hidden and system entries are included, so leftover temporary files and broken links are
    // seen too. Sorting by name lets the result be compared with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// In the order in which entriesOf() sorts them.
const QStringList SET = {"t.dbf", "t.shp", "t.shx"};

// One state of the earlier files and the check that belongs to it. Plain function pointers are
// enough, since the lambdas below capture nothing.
struct SetTargetCase {
    const char* name;
    // Turns the set of two records in folder into the target; false when
    // the case cannot be made here.
    bool (*prepare)(const QString& folder);
    // Judges the folder after a write of five records; error is the
    // writer's message.
    void (*check)(const QString& folder, const QString& error);
};

void PrintTo(const SetTargetCase& c, std::ostream* os) { *os << c.name; }

class SetTargets : public ScratchTest, public ::testing::WithParamInterface<SetTargetCase> {};

// The set of a shapefile on the targets a user's files are: one file marked
// read-only refuses the whole set with its reason and leaves it as it was;
// links stay links to files that get the new set; a shared group's mode and
// group stay; the other name of a file sees its new bytes. Read back with
// ogrinfo; nothing else is left in the folder.
TEST_P(SetTargets, AreKeptAsTheUserExpects)
{
    const QString folder = path("set");
    QDir().mkpath(folder);
    // The earlier set has two records and the later one five, so the count of features tells which
    // of them stands in the folder.
    ASSERT_EQ(writeSet(folder + "/t.shp", 2), QString());
    if (!GetParam().prepare(folder)) GTEST_SKIP() << "the case cannot be made here";
    // The write happens while the arguments are evaluated, so check() sees the folder as it is
    // afterwards.
    GetParam().check(folder, writeSet(folder + "/t.shp", 5));
}

INSTANTIATE_TEST_SUITE_P(
    ShpFile, SetTargets,
    ::testing::Values(
        SetTargetCase{
            "OneFileReadOnly",
            [](const QString& folder) { return ::chmod(QFile::encodeName(folder + "/t.dbf").constData(), 0444) == 0; },
            [](const QString& folder, const QString& error) {
                // The protected file is the table, but the message names the ".shp", which stands
                // for the whole set.
                EXPECT_EQ(error, QString("Could not overwrite %1: %2")
                                     .arg(folder + "/t.shp", QString::fromLocal8Bit(std::strerror(EACCES))));
                // Still two records: the shape file and its index, which could have been written,
                // were not replaced either.
                EXPECT_EQ(ogrinfo(folder + "/t.shp").features.size(), 2u);
                EXPECT_EQ(entriesOf(folder), SET);
            }},
        SetTargetCase{"Links",
                      [](const QString& folder) {
                          QDir().mkpath(folder + "/real");
                          for (const QString& name : SET) {
                              // Moves the files into the subfolder and leaves relative links in
                              // their place. symLinkTarget() gives an absolute path, hence the
                              // full path in the check below.
                              if (!QFile::rename(folder + "/" + name, folder + "/real/" + name) ||
                                  !QFile::link("real/" + name, folder + "/" + name)) {
                                  return false;
                              }
                          }
                          return true;
                      },
                      [](const QString& folder, const QString& error) {
                          EXPECT_EQ(error, QString());
                          for (const QString& name : SET) {
                              EXPECT_EQ(QFile::symLinkTarget(folder + "/" + name), folder + "/real/" + name);
                          }
                          EXPECT_EQ(ogrinfo(folder + "/real/t.shp").features.size(), 5u);
                          EXPECT_EQ(entriesOf(folder), QStringList({"real"}) + SET);
                          // The folder behind the links is checked for leftovers too, as temporary
                          // files could have been made there.
                          EXPECT_EQ(entriesOf(folder + "/real"), SET);
                      }},
        SetTargetCase{"SharedGroup",
                      [](const QString& folder) {
                          for (const QString& name : SET) {
                              const QByteArray file = QFile::encodeName(folder + "/" + name);
                              // -1 leaves the owner as it is. Giving a file to a group the user is
                              // not in needs privileges; without them the case is skipped.
                              if (::chown(file.constData(), static_cast<uid_t>(-1), 54321) != 0 ||
                                  ::chmod(file.constData(), 0664) != 0) {
                                  return false;
                              }
                          }
                          return true;
                      },
                      [](const QString& folder, const QString& error) {
                          EXPECT_EQ(error, QString());
                          for (const QString& name : SET) {
                              struct stat status;
                              ASSERT_EQ(::stat(QFile::encodeName(folder + "/" + name).constData(), &status), 0);
                              // The mask takes off the file type and leaves the permission bits
                              // with the set-id and sticky bits, so an extra bit would fail the
                              // test as well.
                              EXPECT_EQ(status.st_mode & 07777, 0664u) << name.toStdString();
                              EXPECT_EQ(status.st_gid, 54321u) << name.toStdString();
                          }
                          EXPECT_EQ(ogrinfo(folder + "/t.shp").features.size(), 5u);
                          EXPECT_EQ(entriesOf(folder), SET);
                      }},
        SetTargetCase{"SecondNames",
                      [](const QString& folder) {
                          for (const QString& name : SET) {
                              // A hard link gives the same file a second name. Renaming a new file
                              // over the first name would leave the old bytes under the second, so
                              // equal contents show that the file itself was rewritten.
                              if (::link(QFile::encodeName(folder + "/" + name).constData(),
                                         QFile::encodeName(folder + "/2" + name).constData()) != 0) {
                                  return false;
                              }
                          }
                          return true;
                      },
                      [](const QString& folder, const QString& error) {
                          EXPECT_EQ(error, QString());
                          // The second names form a complete set of their own, which ogrinfo can
                          // open by itself.
                          EXPECT_EQ(ogrinfo(folder + "/2t.shp").features.size(), 5u);
                          for (const QString& name : SET) {
                              EXPECT_EQ(readFile(folder + "/2" + name), readFile(folder + "/" + name));
                          }
                          EXPECT_EQ(entriesOf(folder), QStringList({"2t.dbf", "2t.shp", "2t.shx"}) + SET);
                      }}),
    [](const ::testing::TestParamInfo<SetTargetCase>& param) { return std::string(param.param.name); });

} // namespace
