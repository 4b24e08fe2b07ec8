// The CommonMP grid files on small fixtures: rows and their panels and
// attribute values, the three files' lines, Shift-JIS decoded by iconv and
// the templates' own bytes, and the refusals before anything is written.

#include "export/CommonMPExportDialog.h"
#include "export/CommonMPGridExporter.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using landforge::CommonMPExportSetting;
using testsupport::fileBytes;
using Exporter = landforge::CommonMPGridExporter;
using Row = Exporter::CrossSectionRow;
using Piece = Exporter::AttributePiece;
using tin::core::Point2D;

namespace {

// Rows from pairs of distance l and height z. Panel and attributes keep the defaults of a new Row,
// so a test sets just those it is about.
std::vector<Row> rowsAt(std::initializer_list<std::pair<double, double>> lz)
{
    std::vector<Row> rows;
    for (const auto& p : lz) {
        Row r;
        r.l = p.first;
        r.z = p.second;
        rows.push_back(r);
    }
    return rows;
}

std::vector<double> ls(const std::vector<Row>& rows)
{
    std::vector<double> out;
    for (const Row& r : rows) out.push_back(r.l);
    return out;
}

// split keeps empty parts, so a text that ends in a newline yields one more, empty entry; the
// tests use it to see that the last line is closed.
QStringList lines(const QString& text) { return text.split('\n'); }

CommonMPExportSetting setting(int cs, int zone)
{
    CommonMPExportSetting s;
    s.riverName.setValue(QString::fromUtf8("多摩川"));
    s.surveyDate.setValue("2026-12");
    s.coordinateSystem.setValue(cs);
    s.systemNumber.setValue(zone);
    return s;
}

// Three sections across a channel along y = 50, at x = 40, 50, 60.
std::vector<Exporter::Section> sections()
{
    std::vector<Exporter::Section> out;
    // Start and end lie 40 apart, which is the l range 0 to 40 of the rows. The centre crossings
    // are 10 apart, which gives the stations 0, 10 and 20.
    for (double x : {40.0, 50.0, 60.0}) {
        Exporter::Section s;
        s.name = QString("No.%1").arg(x);
        s.start = Point2D(x, 30);
        s.end = Point2D(x, 70);
        s.centreCrossing = Point2D(x, 50);
        s.rows = rowsAt({{0, 10.4}, {40, 10.4}});
        out.push_back(s);
    }
    return out;
}

// A distance between two rows gets a row of its own with z interpolated: at 15, between (10, 3)
// and (20, 5), it is 3 + 2 * 0.5 = 4. A distance outside the profile adds no row and gives the
// index of the nearer end.
TEST(CommonMPRows, RowAtFindsInsertsOrTakesTheNearestEnd)
{
    struct Case {
        double l;
        int at;
        std::vector<double> ls;
        double z;
    };
    const Case cases[] = {
        {10, 1, {0, 10, 20}, 3},     // exact: kept
        {5, 1, {0, 5, 10, 20}, 2},   // inserted, z halfway between 1 and 3
        {15, 2, {0, 10, 15, 20}, 4}, // between 3 and 5
        {-4, 0, {0, 10, 20}, 1},     // below the first row: the first row
        {25, 2, {0, 10, 20}, 5},     // above the last row: the last row
        {20, 2, {0, 10, 20}, 5},
    };
    for (const Case& c : cases) {
        auto rows = rowsAt({{0, 1}, {10, 3}, {20, 5}});
        rows[0].panel = 2;
        rows[0].roughness = 0.05;
        const int at = Exporter::rowAt(&rows, c.l);
        EXPECT_EQ(at, c.at) << c.l;
        EXPECT_EQ(ls(rows), c.ls) << c.l;
        EXPECT_DOUBLE_EQ(rows[at].z, c.z) << c.l;
    }
    // The row inserted at 4 lands at index 1 and takes panel and roughness from the row before it,
    // not from the row at 10, whose values are still the defaults.
    auto rows = rowsAt({{0, 1}, {10, 3}});
    rows[0].panel = 2;
    rows[0].roughness = 0.05;
    Exporter::rowAt(&rows, 4);
    EXPECT_EQ(rows[1].panel, 2);
    EXPECT_DOUBLE_EQ(rows[1].roughness.toDouble(), 0.05);
    std::vector<Row> none;
    // Without rows there is no nearest end: the index is -1 and nothing is inserted, so a caller
    // has to test for it before indexing.
    EXPECT_EQ(Exporter::rowAt(&none, 3), -1);
    EXPECT_TRUE(none.empty());
}

// A piece holds a value and two distances in either order. Both ends get a row first; then the
// value goes to the rows behind the lower end, up to and including the upper one. The panel lines
// at 5, 8, 32 and 35 come before the pieces, which is why the row inserted at 36 already carries
// panel 4.
TEST(CommonMPRows, PanelsAndPolygonPiecesLandOnTheirRows)
{
    const std::vector<landforge::CrossSectionLhTableRow> profile = {
        {true, -0.0, 10.4}, {true, 8, 10.0}, {true, 32, 10.0}, {true, 40, 10.4}};
    std::array<std::vector<Piece>, 4> pieces;
    // Two overlapping roughness polygons: the one applied last wins on the
    // rows after its lower end; a row inserted at that end copies the row
    // before it.
    pieces[Exporter::Roughness] = {{0.05, 10, 30}, {0.035, 28, 12}};
    // The lower end at -6 falls back to the first row, which as a lower end stays unmarked; the
    // rows at 5 and 8 become dead area.
    pieces[Exporter::DeadArea] = {{1, -6, 8}};
    // The upper end at 50 is beyond the profile and falls back to the last row, so the height
    // reaches the row at 40.
    pieces[Exporter::VegetationHeight] = {{1.5, 30, 50}};
    pieces[Exporter::VegetationDensity] = {{1, 36, 44}};
    const auto rows = Exporter::crossSectionRows(profile, {5, 8, 32, 35}, pieces);

    // The profile gives 0, 8, 32 and 40, the panel lines add 5 and 35, and the piece ends add 10,
    // 12, 28, 30 and 36. An end that meets a row, such as 8, adds none.
    EXPECT_EQ(ls(rows), (std::vector<double>{-0.0, 5, 8, 10, 12, 28, 30, 32, 35, 36, 40}));
    struct Expect {
        double l, z;
        int panel;
        double roughness;
        bool dead;
        double height;
        int density;
    };
    // Row 12 lies inside the first roughness piece and still has the default 0.02: it was inserted
    // later, for the second piece, as a copy of row 10, the excluded lower end of the first.
    // Heights follow the slope: at 5 it is 10.4 - 0.4 * 5 / 8 = 10.15.
    const Expect expect[] = {
        {0, 10.4, 0, 0.02, false, 0, 0},    {5, 10.15, 1, 0.02, true, 0, 0},    {8, 10.0, 2, 0.02, true, 0, 0},
        {10, 10.0, 2, 0.02, false, 0, 0},   {12, 10.0, 2, 0.02, false, 0, 0},   {28, 10.0, 2, 0.035, false, 0, 0},
        {30, 10.0, 2, 0.05, false, 0, 0},   {32, 10.0, 3, 0.02, false, 1.5, 0}, {35, 10.15, 4, 0.02, false, 1.5, 0},
        {36, 10.2, 4, 0.02, false, 1.5, 0}, {40, 10.4, 0, 0.02, false, 1.5, 1},
    };
    // Fatal on a mismatch, because the loop below indexes expect by the number of rows.
    ASSERT_EQ(rows.size(), std::size(expect));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Expect& e = expect[i];
        EXPECT_NEAR(rows[i].z, e.z, 1e-12) << "row " << i;
        EXPECT_EQ(rows[i].panel, e.panel) << "row " << i;
        EXPECT_DOUBLE_EQ(rows[i].roughness.toDouble(), e.roughness) << "row " << i;
        EXPECT_EQ(rows[i].deadArea.toBool(), e.dead) << "row " << i;
        EXPECT_DOUBLE_EQ(rows[i].vegetationHeight.toDouble(), e.height) << "row " << i;
        EXPECT_EQ(rows[i].vegetationDensity.toInt(), e.density) << "row " << i;
    }
    // An empty profile stays without rows.
    EXPECT_TRUE(Exporter::crossSectionRows({}, {5, 8, 32, 35}, pieces).empty());
}

// The zone is written just for systems that have zones: system 2 with a stored zone 9 still gives
// "2,". In the section lines y stands before x, so the start (40, 30) comes out as 30.000,40.000.
TEST(CommonMPFiles, KilometerPostLines)
{
    struct Case {
        int cs, zone;
        const char* line;
    };
    const Case cases[] = {{4, 9, "4,9"}, {2, 9, "2,"}, {1, 0, "1,"}, {6, 60, "6,60"}};
    for (const Case& c : cases) {
        const QStringList l = lines(Exporter::kilometerPostText(setting(c.cs, c.zone), sections()));
        ASSERT_GE(l.size(), 12);
        EXPECT_EQ(l[3], c.line);
        EXPECT_EQ(l[7], "[start]");
        EXPECT_EQ(l[8], QString::fromUtf8("多摩川,2026-12,No.40,30.000,40.000,70.000,40.000"));
        EXPECT_EQ(l[11], "[end]");
        EXPECT_EQ(l[12], "");
    }
}

// The fourth field is the running distance along the centre crossings, the fifth the step from the
// section before. The moved crossing is sqrt(9 * 9 + 12 * 12) = 15 away, so its line has 10 + 15 =
// 25.000 and 15.000.
TEST(CommonMPFiles, LongitudinalStationsAndTheFirstLinesTail)
{
    auto s = sections();
    s[2].centreCrossing = Point2D(59, 62); // 15 from (50, 50)
    const QStringList l = lines(Exporter::longitudinalSectionText(setting(1, 0), s));
    EXPECT_EQ(l[3], "[start]");
    const QStringList first = l[4].split(',');
    // The first section's line is widened to 67 fields: 5 of its own, 42 empty, 11 values and 9
    // empty. The later lines end after the fifth field.
    ASSERT_EQ(first.size(), 67);
    EXPECT_EQ(first.mid(0, 5).join(','), QString::fromUtf8("多摩川,2026-12,No.40,0.000,0.000"));
    for (int i = 5; i < 47; ++i) EXPECT_EQ(first[i], "") << i;
    EXPECT_EQ(first.mid(47, 11).join(','), "0.05,0.04,0.07,0.04,0.03,0.03,0.10,0.17,30,0,0");
    for (int i = 58; i < 67; ++i) EXPECT_EQ(first[i], "") << i;
    EXPECT_EQ(l[5], QString::fromUtf8("多摩川,2026-12,No.50,10.000,10.000"));
    EXPECT_EQ(l[6], QString::fromUtf8("多摩川,2026-12,No.60,25.000,15.000"));
    EXPECT_EQ(l[7], "[end]");
}

// Panel, dead area, height and density leave their field empty when they are zero, while roughness
// is written even for an untouched row, as 0.020.
TEST(CommonMPFiles, CrossSectionRowsHaveNineFields)
{
    auto s = sections();
    s.resize(2);
    s[0].rows = rowsAt({{12.345, 3.21}, {15, 3.5}, {16, 3.5}});
    s[0].rows[0].panel = 2;
    s[0].rows[1].roughness = 0.035;
    s[0].rows[1].deadArea = 1;
    s[0].rows[1].vegetationHeight = 1.5;
    s[0].rows[1].vegetationDensity = 1;
    s[0].rows[2].roughness = 0.035;
    // A section without rows still gets its start, name and end lines.
    s[1].rows.clear();
    const QStringList l = lines(Exporter::crossSectionText(setting(1, 0), s));
    const QStringList expected = {"[start]",
                                  QString::fromUtf8("多摩川,2026-12,No.40"),
                                  "12.345,3.210,2,0.020,,,,,",
                                  "15.000,3.500,,0.035,1,1.500,,1,",
                                  "16.000,3.500,,0.035,,,,,",
                                  "[end]",
                                  "[start]",
                                  QString::fromUtf8("多摩川,2026-12,No.50"),
                                  "[end]",
                                  ""};
    EXPECT_EQ(l.mid(6), expected);
}

class CommonMPWrite : public ::testing::Test {
protected:
    // The exporter's file names begin with a slash, so they are joined to the folder without one.
    QString path(const char* file) const { return dir.path() + file; }
    QTemporaryDir dir;
};

TEST_F(CommonMPWrite, FilesDecodeAsShiftJisAndStartWithTheTemplatesBytes)
{
    CommonMPExportSetting s = setting(3, 9);
    s.folderName.setValue(dir.path());
    QString error;
    ASSERT_TRUE(Exporter::writeFiles(s, sections(), &error)) << error.toStdString();
    struct File {
        const char* name;
        std::vector<const char*> templates;
    };
    const File files[] = {
        {Exporter::KILOMETER_POST_FILE, {"/CMP_kilometer-post_header1.txt"}},
        {Exporter::LONGITUDINAL_SECTION_FILE, {"/CMP_longitudinal_section_header.txt"}},
        {Exporter::CROSS_SECTION_FILE, {"/CMP_cross_section_header.txt"}},
    };
    for (const File& f : files) {
        const QByteArray bytes = fileBytes(path(f.name));
        const QByteArray header = fileBytes(QString(LANDFORGE_CMP_TEMPLATES) + f.templates[0]);
        // startsWith is true for an empty array, so a template that could not be read has to stop
        // the test here.
        ASSERT_FALSE(header.isEmpty());
        EXPECT_TRUE(bytes.startsWith(header)) << f.name;
        EXPECT_FALSE(bytes.contains('\r')) << f.name;
        QProcess iconv;
        // The external iconv exits with an error on bytes that are not valid Shift-JIS, which
        // checks the encoding independently of Qt's codec. It has to be on the PATH, or
        // waitForFinished returns false.
        iconv.start("iconv", {"-f", "SHIFT_JIS", "-t", "UTF-8", path(f.name)});
        ASSERT_TRUE(iconv.waitForFinished());
        EXPECT_EQ(iconv.exitCode(), 0) << f.name;
        EXPECT_TRUE(
            QString::fromUtf8(iconv.readAllStandardOutput()).contains(QString::fromUtf8("多摩川,2026-12,No.40")))
            << f.name;
    }
    // The second kilometer-post header follows the coordinate-system line.
    const QByteArray kp = fileBytes(path(Exporter::KILOMETER_POST_FILE));
    const QByteArray header1 = fileBytes(QString(LANDFORGE_CMP_TEMPLATES) + "/CMP_kilometer-post_header1.txt");
    const QByteArray header2 = fileBytes(QString(LANDFORGE_CMP_TEMPLATES) + "/CMP_kilometer-post_header2.txt");
    // The line "3,9" with its newline takes 4 bytes, hence the 4 in front of the second header's
    // size.
    EXPECT_EQ(kp.mid(header1.size(), 4 + header2.size()), "3,9\n" + header2);
}

TEST_F(CommonMPWrite, RefusalsAndFailuresNameTheTextOrTheFile)
{
    CommonMPExportSetting s = setting(1, 0);
    s.folderName.setValue(dir.path());
    QString error;
    for (const char* name : {"A,B", "A\"B", "A\nB", "A\rB"}) {
        auto many = sections();
        // The bad name sits in the second section, so the names must be checked ahead of the
        // writing: the first section alone would pass.
        many[1].name = name;
        EXPECT_FALSE(Exporter::writeFiles(s, many, &error)) << name;
        EXPECT_TRUE(error.contains(name)) << error.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << name;
    }
    CommonMPExportSetting river = s;
    river.riverName.setValue("a,b");
    EXPECT_FALSE(Exporter::writeFiles(river, sections(), &error));
    EXPECT_TRUE(error.contains("a,b"));

    // A folder that does not exist, and a second file that cannot be made:
    // none of the three is written.
    CommonMPExportSetting missing = s;
    missing.folderName.setValue(dir.path() + "/missing");
    EXPECT_FALSE(Exporter::writeFiles(missing, sections(), &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(dir.path() + "/missing/CMP_kilometer-post.csv")))
        << error.toStdString();
    // A directory of that name makes the second file impossible although the first could be made.
    // Neither the first file nor a hidden temporary one may remain.
    ASSERT_TRUE(QDir(dir.path()).mkdir("CMP_longitudinal_section.csv"));
    EXPECT_FALSE(Exporter::writeFiles(s, sections(), &error));
    EXPECT_TRUE(error.contains("CMP_longitudinal_section.csv")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path(Exporter::CROSS_SECTION_FILE)));
    EXPECT_FALSE(QFile::exists(path(Exporter::KILOMETER_POST_FILE)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The index of the list is one less than the stored system number: index 0 is system 1. A change
// of the system refills the zone list with 19 or 60 zones, or empties and disables it.
TEST(CommonMPExportDialog, ZoneListFollowsTheCoordinateSystem)
{
    landforge::CommonMPExportDialog dialog(nullptr);
    auto* cs = dialog.findChild<QComboBox*>("csComboBox");
    auto* zones = dialog.findChild<QComboBox*>("systemNumberComboBox");
    ASSERT_TRUE(cs && zones);
    EXPECT_EQ(cs->currentIndex(), 0);
    EXPECT_EQ(zones->count(), 0);
    EXPECT_TRUE(zones->isEnabled());
    EXPECT_EQ(dialog.setting().coordinateSystem.value(), 1);
    EXPECT_EQ(dialog.setting().systemNumber.value(), 0);

    struct Case {
        int index, count;
        bool enabled;
    };
    for (const Case& c :
         {Case{2, 19, true}, Case{5, 60, true}, Case{1, 0, false}, Case{3, 19, true}, Case{4, 60, true}}) {
        cs->setCurrentIndex(c.index);
        EXPECT_EQ(zones->count(), c.count) << c.index;
        EXPECT_EQ(zones->isEnabled(), c.enabled) << c.index;
    }

    CommonMPExportSetting stored;
    // The double space inside the folder has to survive, since it is part of a path; river name
    // and date come back without their outer spaces.
    stored.folderName.setValue("/tmp/x  y");
    stored.riverName.setValue("  river ");
    stored.surveyDate.setValue(" 2026 ");
    stored.coordinateSystem.setValue(3);
    stored.systemNumber.setValue(9);
    landforge::CommonMPExportDialog reopened(nullptr);
    reopened.setSetting(stored);
    // Zone 9 can be selected once system 3 has filled the list, so setSetting has to apply the
    // system before the zone.
    EXPECT_EQ(reopened.findChild<QComboBox*>("systemNumberComboBox")->currentText(), "9");
    const CommonMPExportSetting read = reopened.setting();
    EXPECT_EQ(read.folderName.value(), "/tmp/x  y");
    EXPECT_EQ(read.riverName.value(), "river");
    EXPECT_EQ(read.surveyDate.value(), "2026");
    EXPECT_EQ(read.coordinateSystem.value(), 3);
    EXPECT_EQ(read.systemNumber.value(), 9);
}

} // namespace
