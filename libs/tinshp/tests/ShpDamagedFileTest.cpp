/*
 * Checks that the readers, the import wizard and the import dialog get through damaged shapefiles.
 * A good set of three polygons is written once; for each entry of a damage table it is copied with
 * one of its three files changed, and the copy goes through each of them. Most checks ask for
 * survival rather than for a certain value, since a damaged file may still open; a file shorter
 * than its fixed header must be refused.
 */
#include "ShpTestSupport.h"

#include "tinshp/ShpImportSettingDialog.h"
#include "tinshp/ShpImportSettingWizard.h"
#include "tinshp/ShpPolygonReader.h"
#include "tinshp/ShpPolygonWriter.h"
#include "tinshp/ShpPolylineReader.h"
#include "tinshp/ShpUtil.h"

#include "tin/core/Polygon.h"

#include <QComboBox>

#include <functional>
#include <memory>

using namespace shptest;
using tin::core::Polygon;
using tin::core::Polyline;

namespace {

// Overwrites four bytes, highest first, as in the file code, the record headers and the index.
// 1234 is 0x04D2 and becomes 00 00 04 D2.
void putBigEndian(QByteArray& b, int offset, int value)
{
    // A patch that would run past the end is dropped, since writing there would make the array
    // grow.
    if (offset + 4 > b.size()) return;
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<char>((static_cast<unsigned>(value) >> (24 - 8 * i)) & 0xff);
}

// Lowest byte first, as in the record contents and the table. The cast to unsigned makes negative
// values well defined: -3 becomes FD FF FF FF. Header and record lengths of the table take bytes =
// 2.
void putLittleEndian(QByteArray& b, int offset, int value, int bytes = 4)
{
    if (offset + bytes > b.size()) return;
    for (int i = 0; i < bytes; ++i) b[offset + i] = static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xff);
}

// A file of the set, changed; ext is "shp", "shx" or "dbf".
struct Damage {
    const char* what;
    const char* ext;
    std::function<void(QByteArray&)> change;
};

std::function<void(QByteArray&)> truncateTo(int size)
{
    // A negative size counts from the end: -4 cuts the last four bytes, half of an 8-byte index
    // entry.
    return [size](QByteArray& b) { b.truncate(size < 0 ? b.size() + size : size); };
}

// Offsets in the ".shp" written below: the first record's content starts
// after the 100-byte header and its 8-byte record header.
const int FIRST_CONTENT = 108;
// The content begins with a 4-byte type and a 32-byte box, so the part count is at 108 + 36 = 144,
// the point count at 148 and the first part's start at 152.
const int PARTS = FIRST_CONTENT + 36;
const int POINTS = FIRST_CONTENT + 40;
const int PART_START = FIRST_CONTENT + 44;

std::vector<Damage> damages()
{
    // The offsets rely on what writeGood() writes. Each triangle is stored closed with 4 points,
    // so the last record takes 8 + 44 + 4 + 64 = 120 bytes. Index entries of 8 bytes start at 100,
    // which puts the second record's offset at 108 and its length at 112. The table has three
    // fields, so its descriptors end at 32 + 32 * 3 = 128, where the terminator stands. A change
    // to the fields or shapes there needs new numbers here.
    std::vector<Damage> d = {
        {"empty shp", "shp", truncateTo(0)},
        {"shp header cut", "shp", truncateTo(60)},
        {"shp header only", "shp", truncateTo(100)},
        {"shp record header only", "shp", truncateTo(FIRST_CONTENT)},
        {"shp cut in a record", "shp", truncateTo(FIRST_CONTENT + 30)},
        {"shp cut in the points", "shp", truncateTo(-20)},
        {"shp last record missing", "shp", truncateTo(-(8 + 44 + 4 + 16 * 4))},
        {"shp file code", "shp", [](QByteArray& b) { putBigEndian(b, 0, 1234); }},
        {"shp unknown type", "shp", [](QByteArray& b) { putLittleEndian(b, 32, 12345); }},
        {"record type", "shp", [](QByteArray& b) { putLittleEndian(b, FIRST_CONTENT, 31); }},
        {"record null type", "shp", [](QByteArray& b) { putLittleEndian(b, FIRST_CONTENT, 0); }},
        {"many parts", "shp", [](QByteArray& b) { putLittleEndian(b, PARTS, 0x7fffffff); }},
        {"negative parts", "shp", [](QByteArray& b) { putLittleEndian(b, PARTS, -3); }},
        {"no parts", "shp", [](QByteArray& b) { putLittleEndian(b, PARTS, 0); }},
        {"many points", "shp", [](QByteArray& b) { putLittleEndian(b, POINTS, 0x7fffffff); }},
        {"negative points", "shp", [](QByteArray& b) { putLittleEndian(b, POINTS, -5); }},
        {"part start beyond", "shp", [](QByteArray& b) { putLittleEndian(b, PART_START, 1000); }},
        {"part start negative", "shp", [](QByteArray& b) { putLittleEndian(b, PART_START, -1); }},
        {"record length huge", "shp", [](QByteArray& b) { putBigEndian(b, 104, 0x3fffffff); }},
        {"empty shx", "shx", truncateTo(0)},
        {"shx header cut", "shx", truncateTo(60)},
        {"shx header only", "shx", truncateTo(100)},
        {"shx cut in an entry", "shx", truncateTo(-4)},
        {"shx claims many records", "shx", [](QByteArray& b) { putBigEndian(b, 24, 0x7ffffff0); }},
        {"shx claims more records", "shx", [](QByteArray& b) { putBigEndian(b, 24, 50 + 4 * 10); }},
        {"shx offset beyond", "shx", [](QByteArray& b) { putBigEndian(b, 100, 0x0fffffff); }},
        {"shx offset zero", "shx", [](QByteArray& b) { putBigEndian(b, 108, 0); }},
        {"shx offset negative", "shx", [](QByteArray& b) { putBigEndian(b, 100, -8); }},
        {"shx length huge", "shx", [](QByteArray& b) { putBigEndian(b, 104, 0x7fffffff); }},
        {"shx length zero", "shx", [](QByteArray& b) { putBigEndian(b, 112, 0); }},
        {"empty dbf", "dbf", truncateTo(0)},
        {"dbf header cut", "dbf", truncateTo(20)},
        {"dbf fields cut", "dbf", truncateTo(40)},
        {"dbf records missing", "dbf", truncateTo(32 + 32 * 3 + 1)},
        {"dbf cut in a record", "dbf", truncateTo(32 + 32 * 3 + 1 + 5)},
        {"dbf claims more records", "dbf", [](QByteArray& b) { putLittleEndian(b, 4, 5000); }},
        {"dbf negative records", "dbf", [](QByteArray& b) { putLittleEndian(b, 4, -2); }},
        {"dbf header length short", "dbf", [](QByteArray& b) { putLittleEndian(b, 8, 33, 2); }},
        {"dbf header length huge", "dbf", [](QByteArray& b) { putLittleEndian(b, 8, 0xffff, 2); }},
        {"dbf record length short", "dbf", [](QByteArray& b) { putLittleEndian(b, 10, 2, 2); }},
        {"dbf record length zero", "dbf", [](QByteArray& b) { putLittleEndian(b, 10, 0, 2); }},
        {"dbf field width zero", "dbf", [](QByteArray& b) { b[32 + 16] = 0; }},
        {"dbf field width wide", "dbf", [](QByteArray& b) { b[32 + 32 + 16] = static_cast<char>(255); }},
        {"dbf field type unknown", "dbf", [](QByteArray& b) { b[32 + 11] = 'X'; }},
        {"dbf no terminator", "dbf", [](QByteArray& b) { b[32 + 32 * 3] = 'Z'; }},
    };
    return d;
}

// Supplies the intact set that the damaged copies are made from.
class DamagedFiles : public ScratchTest {
protected:
    // Three polygons with a text, an integer and a double field.
    void writeGood(const QString& base)
    {
        tinshp::ShpPolygonWriter w;
        ASSERT_TRUE(w.open((base + ".shp").toStdString()));
        w.addStringAttribute("Name");
        w.addIntAttribute("Count", 10);
        w.addDoubleAttribute("Value", 40, 6);
        for (int i = 0; i < 3; ++i) {
            Polygon p({{0, 0}, {10.0 + i, 0}, {10, 10}});
            w.writePolygon(i, &p);
            w.writeStringAttribute(i, 0, QString("item%1").arg(i));
            w.writeIntAttribute(i, 1, i);
            // 0, 0.25 and 0.5 are exact both in binary and in six decimals.
            w.writeDoubleAttribute(i, 2, i / 4.0);
        }
        w.close();
    }
};

// Walks one file through a reader as a caller would: open, count, each shape, its attributes,
// close. The outcome of open() goes out through a pointer because ASSERT_NE needs a function that
// returns void.
template <class Reader, class Shape>
void readAll(const std::string& shp, Shape* (Reader::*get)(int), bool* opened)
{
    Reader r;
    *opened = r.open(shp);
    // This is checked after a failed open too; the count is then 0 and the loop does not run.
    EXPECT_GE(r.count(), 0);
    for (int i = 0; i < r.count(); ++i) {
        std::unique_ptr<Shape> shape((r.*get)(i));
        ASSERT_NE(nullptr, shape) << i;
        // The good table has fields 0 to 2, so -1 and 3 ask for one beyond either end.
        for (int f = -1; f <= 3; ++f) {
            r.getIntAttribute(i, f);
            r.getDoubleAttribute(i, f);
            r.getStringAttribute(i, f);
        }
    }
    r.close();
}

} // namespace

TEST_F(DamagedFiles, ReadersWizardAndDialogSurviveDamage)
{
    const QString good = path("good");
    writeGood(good);
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.what);
        const QString base = path("damaged");
        for (const char* ext : {"shp", "shx", "dbf"}) {
            // The copies are rebuilt from the good set each time, so no damage carries over to the
            // next entry.
            QFile::remove(base + "." + ext);
            QByteArray bytes = readFile(good + "." + ext);
            if (QString(ext) == d.ext) d.change(bytes);
            writeFile(base + "." + ext, bytes);
        }
        const std::string shp = (base + ".shp").toStdString();
        int type = -1;
        // The result is ignored: a damaged file may or may not give a type, but the call must
        // return.
        tinshp::ShpUtil::shapeType(shp, &type);
        bool polygonsOpened = false;
        bool polylinesOpened = false;
        readAll<tinshp::ShpPolygonReader, Polygon>(shp, &tinshp::ShpPolygonReader::getPolygon, &polygonsOpened);
        readAll<tinshp::ShpPolylineReader, Polyline>(shp, &tinshp::ShpPolylineReader::getPolyline, &polylinesOpened);
        // Both readers share one open(), which does not look at the shape type.
        EXPECT_EQ(polygonsOpened, polylinesOpened);
        // 100 bytes is the fixed header of a shape file. Longer damaged files may open or not.
        if (QString(d.ext) == "shp" && readFile(base + ".shp").size() < 100) {
            EXPECT_FALSE(polygonsOpened);
        }
        // The table's fixed header is 32 bytes.
        if (QString(d.ext) == "dbf" && readFile(base + ".dbf").size() < 32) {
            EXPECT_FALSE(polygonsOpened);
        }

        tinshp::ShpImportSettingWizard wizard(shp, nullptr);
        Polygon probe({{0, 0}, {1, 0}, {0, 1}});
        // The good set has records 0 to 2; -1, 3 and 4 lie outside it.
        for (int i = -1; i < 5; ++i) {
            for (int f = -1; f < 4; ++f) wizard.getValue(i, f);
            wizard.isTarget(i, &probe);
        }
        tinshp::ShpImportSettingDialog dialog(shp, nullptr);
        auto encoding = dialog.findChild<QComboBox*>("encodingComboBox");
        ASSERT_NE(nullptr, encoding);
        encoding->setCurrentIndex(0);
    }
}
