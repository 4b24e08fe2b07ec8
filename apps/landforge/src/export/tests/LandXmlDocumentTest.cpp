// The LandXML document on small networks: well-formed for xmllint, the
// surfaces' areas and volumes recomputed from the written text, the distance
// marks, the bank profiles and the coordinate-system presets.

#include "export/LandXmlDocument.h"
#include "export/LandXmlExportDialog.h"

#include "TestSupport.h"

#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"

#include <QBuffer>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

using landforge::CrossSectionLhTableRow;
using landforge::LandXmlContent;
using landforge::LandXmlExportSetting;
using landforge::LandXmlSection;
using tin::core::Point;
using tin::core::Point2D;
using tin::core::Tin;

namespace {

// Being linear in x, the elevation is reproduced by interpolation inside a triangle, up to
// rounding, however a cell is split. The tests can therefore compare with this function at
// positions that are not grid points: x = 25 gives 10.25.
double elevationOf(double x) { return 10 + 0.01 * x; }

// A grid of n x n points `step` apart from the origin on the plane
// z = 10 + 0.01 x, two triangles a cell.
std::vector<std::shared_ptr<Point>> gridPoints(int n, double step)
{
    // Points are stored row by row, so column i of row j has index j * n + i, which addCells
    // relies on. With n = 5 and step 10, index 7 is (20, 10) at elevation 10.2. A second call
    // makes new point objects at equal positions, which the tests use to build networks that share
    // no points.
    std::vector<std::shared_ptr<Point>> points;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i)
            points.push_back(std::make_shared<Point>(i * step, j * step, elevationOf(i * step)));
    }
    return points;
}

// Adds the cells from fromCell up to, but not including, toCell, counted row by row with n - 1
// cells a row. With n = 5 there are 16 cells; cell 5 is row 1, column 1, and gives the triangles
// (6, 7, 12) and (6, 12, 11), split along the diagonal from its lowest to its highest index.
// Neighbouring cells pass the same point objects.
void addCells(Tin* tin, const std::vector<std::shared_ptr<Point>>& p, int n, int fromCell, int toCell)
{
    for (int j = 0; j < n - 1; ++j) {
        for (int i = 0; i < n - 1; ++i) {
            const int cell = j * (n - 1) + i;
            if (cell < fromCell || cell >= toCell) continue;
            const int a = j * n + i;
            tin->addTriangle(p[a], p[a + 1], p[a + n + 1]);
            tin->addTriangle(p[a], p[a + n + 1], p[a + n]);
        }
    }
}

// Plan area and volume above z = 0 of the network, from its triangles.
std::pair<double, double> areaAndVolume(const Tin& tin)
{
    // A triangle counts as a prism: its plan area times the mean of its three elevations, which is
    // exact for a flat top. The absolute value makes the order of the corners irrelevant. All 16
    // cells of the 5 x 5 grid with step 10 give an area of 1600 and a volume of 1600 * 10.2 =
    // 16320.
    double area = 0, volume = 0;
    for (const auto& t : tin.allTriangles()) {
        const Point &a = *t->point1(), &b = *t->point2(), &c = *t->point3();
        const double s = std::abs((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y())) / 2;
        area += s;
        volume += s * (a.elevation() + b.elevation() + c.elevation()) / 3;
    }
    return {area, volume};
}

LandXmlExportSetting setting(const QString& projectName)
{
    LandXmlExportSetting s;
    s.projectName.setValue(projectName);
    s.horizontalDatum.setValue("JGD2000");
    s.verticalDatum.setValue("T.P");
    s.horizontalCoordinateSystemName.setValue("9(X,Y)");
    return s;
}

// Writes into memory, so that a test can compare or parse the text without a file. The start and
// end of the XML document are written here, around writeLandXmlDocument.
QString documentText(const LandXmlContent& content)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(true);
    w.writeStartDocument("1.0");
    landforge::writeLandXmlDocument(&w, content);
    w.writeEndDocument();
    return QString::fromUtf8(buffer.data());
}

// A null name, the default, accepts the first element with the tag. If nothing matches, the result
// is a null element, on which further lookups give null elements or empty texts again, so nested
// calls fail in an expectation and do not crash.
QDomElement child(const QDomElement& parent, const QString& tag, const QString& name = QString())
{
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
        if (name.isNull() || e.attribute("name") == name) return e;
    }
    return QDomElement();
}

std::vector<QDomElement> children(const QDomElement& parent, const QString& tag)
{
    std::vector<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) out.push_back(e);
    return out;
}

// Whether every element starts its own line, indented by four blanks a
// level, as Qt's automatic formatting writes them.
::testing::AssertionResult indentedByLevel(const QByteArray& xml)
{
    const QList<QByteArray> lines = xml.split('\n');
    QXmlStreamReader in(xml);
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            // The reader counts lines from 1 and has already consumed the start tag here, so this
            // finds the right line as long as no tag spans several. An index outside the list
            // gives an empty line, which fails the comparison below.
            const QByteArray line = lines.value(static_cast<int>(in.lineNumber()) - 1);
            const QByteArray expected = QByteArray(4 * depth, ' ') + '<' + in.name().toUtf8();
            if (!line.startsWith(expected)) {
                return ::testing::AssertionFailure() << "line " << in.lineNumber() << ": " << line.toStdString();
            }
            // Raised only after the check, so the root is expected without blanks, its children
            // after 4 and their children after 8.
            ++depth;
        } else if (in.isEndElement()) {
            --depth;
        }
    }
    // A parse error also makes atEnd() true and ends the loop, so without this check a broken
    // document would pass on the strength of its readable beginning.
    if (in.hasError()) return ::testing::AssertionFailure() << in.errorString().toStdString();
    return ::testing::AssertionSuccess();
}

std::vector<double> numbers(const QString& text)
{
    std::vector<double> out;
    for (const QString& part : text.split(' ', Qt::SkipEmptyParts)) out.push_back(part.toDouble());
    return out;
}

class LandXmlDocument : public ::testing::Test {
protected:
    LandXmlDocument() : points(gridPoints(5, 10.0)), theSetting(setting("river")) {}

    // The content points at the fixture's networks and setting, so a change made to them after
    // this call still shows in the written document. The time is fixed to keep the text the same
    // from one call to the next.
    LandXmlContent content() const
    {
        LandXmlContent c;
        c.setting = &theSetting;
        c.written = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        c.original = &original;
        c.designed = &designed;
        return c;
    }

    std::vector<std::shared_ptr<Point>> points;
    Tin original;
    Tin designed;
    LandXmlExportSetting theSetting;
};

TEST_F(LandXmlDocument, SurfacesListEachPointOnceAndGiveTheNetworksAreaAndVolume)
{
    // Cells 0 to 15 are the whole grid: 32 triangles on 25 points.
    addCells(&original, points, 5, 0, 16);
    // The designed network shares the points of its first cells with the
    // original one and lifts a few new ones; the shared points carry the
    // ids the original surface gave them, the new ones ids of their own.
    addCells(&designed, points, 5, 0, 6);
    auto lifted = gridPoints(5, 10.0);
    for (auto& p : lifted) {
        p->setElevation(p->elevation() + 2.5);
        p->setId(1);
    }
    // The designed network now has cells 0 to 5 on 13 shared points and cells 8 to 15 on 15 lifted
    // ones, with cells 6 and 7 left open. In the grid's middle row, shared and lifted points have
    // the same plan position and differ by 2.5 in elevation, so merging points by x and y alone
    // would lose some.
    addCells(&designed, lifted, 5, 8, 16);
    // The points now carry just the ids 1 and 2, many times over. Copying these into the document
    // would break the uniqueness checks below, so the written numbering has to be its own.
    for (auto& p : points) p->setId(2);

    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    ASSERT_TRUE(landforge::writeLandXmlFile(path, content()));
    // xmllint must be installed: QProcess::execute returns a negative code when the program cannot
    // be started, which fails the test as well.
    EXPECT_EQ(QProcess::execute("xmllint", {"--noout", path}), 0);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(indentedByLevel(bytes));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytes));
    const QDomElement surfaces = child(doc.documentElement(), "Surfaces");
    ASSERT_EQ(children(surfaces, "Surface").size(), 2u);
    for (const Tin* tin : {&original, &designed}) {
        const QString name = tin == &original ? "original" : "designed";
        const QDomElement def = child(child(surfaces, "Surface", name), "Definition");
        EXPECT_EQ(def.attribute("surfType"), "TIN");
        std::map<int, std::vector<double>> pnts;
        std::set<std::vector<double>> positions;
        for (const QDomElement& p : children(child(def, "Pnts"), "P")) {
            const int id = p.attribute("id").toInt();
            EXPECT_EQ(pnts.count(id), 0u) << "id " << id << " twice";
            pnts[id] = numbers(p.text());
            positions.insert(pnts[id]);
        }
        const std::vector<QDomElement> faces = children(child(def, "Faces"), "F");
        EXPECT_EQ(faces.size(), tin->allTriangles().size());
        EXPECT_EQ(static_cast<int>(pnts.size()), tin->pointCount());
        // The positions include the elevation, so this fails if one point is written twice under
        // different ids.
        EXPECT_EQ(positions.size(), pnts.size());
        EXPECT_EQ(pnts.begin()->first, 1);
        // With the ids known to be distinct, a smallest of 1 and a largest equal to their count
        // prove that they run from 1 without gaps.
        EXPECT_EQ(pnts.rbegin()->first, static_cast<int>(pnts.size()));
        double area = 0, volume = 0;
        for (const QDomElement& f : faces) {
            std::vector<double> ids = numbers(f.text());
            ASSERT_EQ(ids.size(), 3u);
            std::vector<std::vector<double>> c;
            for (double id : ids) {
                // A face may refer only to ids in the Pnts list of its own surface. The assertion
                // also keeps the next line from inserting an empty entry for an unknown id, whose
                // coordinates would then be read out of range.
                ASSERT_EQ(pnts.count(static_cast<int>(id)), 1u) << name.toStdString() << " names a foreign point";
                c.push_back(pnts[static_cast<int>(id)]);
            }
            // P texts are y x z.
            const double s =
                std::abs((c[1][1] - c[0][1]) * (c[2][0] - c[0][0]) - (c[2][1] - c[0][1]) * (c[1][0] - c[0][0])) / 2;
            area += s;
            volume += s * (c[0][2] + c[1][2] + c[2][2]) / 3;
        }
        const auto expected = areaAndVolume(*tin);
        // The tolerance is relative, about 1.6e-6 for the original area of 1600, so coordinates
        // rounded too coarsely in the text would show up here.
        EXPECT_NEAR(area, expected.first, 1e-9 * expected.first);
        EXPECT_NEAR(volume, expected.second, 1e-9 * expected.second);
    }
}

TEST_F(LandXmlDocument, SameNetworkGivesTheSameTextWhateverTheTrianglesOrder)
{
    addCells(&original, points, 5, 0, 16);
    Tin copy;
    // The same triangles made in reverse order, from other point objects.
    auto others = gridPoints(5, 10.0);
    // One cell a call, from the last to the first; a single call over the whole range would add
    // them in the usual order.
    for (int cell = 15; cell >= 0; --cell) addCells(&copy, others, 5, cell, cell + 1);
    designed = original;
    const QString first = documentText(content());
    LandXmlContent other = content();
    other.original = &copy;
    // The two contents differ only in the original network, so equal texts mean that neither point
    // numbers nor face order depend on insertion order or object identity.
    EXPECT_EQ(documentText(other), first);
}

TEST_F(LandXmlDocument, DistanceMarksStationsAndCrossSections)
{
    addCells(&original, points, 5, 0, 16);
    designed = original;
    LandXmlContent c = content();
    const double xs[] = {10, 20, 30};
    for (double x : xs) {
        LandXmlSection s;
        s.name = QString("S%1").arg(x);
        s.start = Point2D(x, 5);
        s.end = Point2D(x, 35);
        s.hasStartElevation = x != 20; // the middle one starts outside the network
        // The elevation is filled in for the middle section too, so only the flag can keep it out
        // of the profile.
        s.startElevation = elevationOf(x);
        s.original = {{true, -30, 1.5}, {true, 0.25, 2e-7}};
        s.designed = {{true, 1234567, -3}};
        c.sections.push_back(s);
    }
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(documentText(c)));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.attribute("date"), "2026-01-02");
    EXPECT_EQ(root.attribute("time"), "03:04:05");

    const QDomElement left = child(child(root, "Alignments", "ldm"), "Alignment");
    EXPECT_EQ(left.attribute("name"), "left_distance_mark");
    // The left marks are the sections' start points at x = 10, 20 and 30, so their stations are 0,
    // 10 and 20 and two lines join them.
    EXPECT_EQ(left.attribute("length"), "20.000");
    const auto lines = children(child(left, "CoordGeom"), "Line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(child(lines[0], "Start").attribute("name"), "S10 L");
    // Coordinates are written y before x: the start point (10, 5) becomes 5.000 10.000.
    EXPECT_EQ(child(lines[0], "Start").text(), "5.000 10.000");
    EXPECT_EQ(child(lines[1], "End").attribute("name"), "S30 L");
    EXPECT_EQ(child(lines[1], "End").text(), "5.000 30.000");
    const auto pvis = children(child(child(left, "Profile"), "ProfAlign"), "PVI");
    // Only the sections with a start elevation give a PVI. The middle one is dropped without
    // moving the last, which keeps its station of 20.
    ASSERT_EQ(pvis.size(), 2u);
    EXPECT_EQ(pvis[0].text(), "0.000 10.100");
    EXPECT_EQ(pvis[1].text(), "20.000 10.300");
    const auto sects = children(child(left, "CrossSects"), "CrossSect");
    // Each section gives two entries, original before designed, so section k stands at the indices
    // 2k and 2k + 1 with station 10k.
    ASSERT_EQ(sects.size(), 6u);
    const char* names[] = {"S10 original", "S10 designed", "S20 original",
                           "S20 designed", "S30 original", "S30 designed"};
    const char* stations[] = {"0.000", "0.000", "10.000", "10.000", "20.000", "20.000"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sects[i].attribute("name"), names[i]);
        EXPECT_EQ(sects[i].attribute("sta"), stations[i]);
    }
    // Offsets and heights use six significant digits without trailing zeros, unlike the three
    // fixed decimals of the stations: 1234567 comes out as 1.23457e+06 and 2e-7 as 2e-07.
    EXPECT_EQ(child(child(sects[0], "CrossSectSurf"), "PntList2D").text(), "-30 1.5 0.25 2e-07");
    EXPECT_EQ(child(child(sects[1], "CrossSectSurf"), "PntList2D").text(), "1.23457e+06 -3");

    const QDomElement right = child(child(root, "Alignments", "rdm"), "Alignment");
    // The right marks have the same length as the left ones but are written without decimals, and
    // they get no profile.
    EXPECT_EQ(right.attribute("length"), "20");
    EXPECT_EQ(child(lines[0], "Start").attribute("name"), "S10 L");
    EXPECT_EQ(child(children(child(right, "CoordGeom"), "Line")[0], "End").attribute("name"), "S20 R");
    EXPECT_TRUE(child(right, "Profile").isNull());
}

TEST_F(LandXmlDocument, OneSectionNoSectionAndTheFixedParts)
{
    addCells(&original, points, 5, 0, 16);
    designed = original;
    LandXmlContent c = content();
    QDomDocument none;
    ASSERT_TRUE(none.setContent(documentText(c)));
    // Without sections and bank lines the whole Alignments element is left out, not written empty.
    EXPECT_TRUE(child(none.documentElement(), "Alignments").isNull());
    EXPECT_EQ(child(child(child(none.documentElement(), "Project"), "Feature"), "Property").attribute("value"),
              "MlitLandXmlVer.1.2");

    LandXmlSection s;
    s.name = "only";
    s.start = Point2D(10, 10);
    s.end = Point2D(10, 30);
    c.sections.push_back(s);
    // This reaches c as well, since the content holds a pointer to the setting and not a copy.
    theSetting.projectName.setValue("");
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(documentText(c)));
    const QDomElement root = doc.documentElement();
    // attribute() also returns an empty text for a missing attribute, so its presence needs a
    // check of its own.
    EXPECT_TRUE(child(root, "Project").hasAttribute("name"));
    EXPECT_EQ(child(root, "Project").attribute("name"), "");
    const QDomElement left = child(child(root, "Alignments", "ldm"), "Alignment");
    // A single section still gives both alignments, but one mark makes no line, so the length is 0
    // and CoordGeom stays empty.
    EXPECT_EQ(left.attribute("length"), "0.000");
    EXPECT_TRUE(child(left, "CoordGeom").firstChildElement().isNull());
    EXPECT_EQ(child(child(root, "Alignments", "rdm"), "Alignment").attribute("length"), "0");
    const QDomElement cs = child(root, "CoordinateSystem");
    EXPECT_EQ(cs.attribute("horizontalDatum"), "JGD2000");
    EXPECT_EQ(cs.attribute("horizontalCoordinateSystemName"), "9(X,Y)");
}

TEST_F(LandXmlDocument, BankProfileHasVerticesAndEdgeCrossingsOnTheNetworkOnly)
{
    addCells(&original, points, 5, 0, 16);
    // From outside the network across it: the vertex (10, 15) lies on the
    // vertical edge x = 10, which the next segment crosses again there.
    const std::vector<Point2D> bank = {Point2D(-5, 15), Point2D(10, 15), Point2D(25, 15)};
    const auto profile = landforge::landXmlBankProfile(bank, original);
    std::vector<double> stations;
    for (const auto& pvi : profile) {
        stations.push_back(pvi.first);
        // z = 10 + 0.01 x, x = station - 5 along this line.
        EXPECT_NEAR(pvi.second, elevationOf(pvi.first - 5), 1e-12) << "station " << pvi.first;
    }
    // Vertical edges at x = 0, 10, 20; diagonals of the cells (from (0,10)
    // to (10,20) and so on) cross y = 15 at x = 5, 15, 25; the start at x =
    // -5 lies outside. The station 15 (x = 10) appears once.
    const std::vector<double> expected = {5, 10, 15, 20, 25, 30};
    // The last vertex (25, 15) lies on the diagonal from (20, 10) to (30, 20), so it is both a
    // vertex and a crossing and must still appear once, as station 30. The size is asserted first
    // because the loop below indexes both lists.
    ASSERT_EQ(stations.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(stations[i], expected[i], 1e-9);

    designed = original;
    LandXmlContent c = content();
    c.leftBank.vertices = bank;
    c.leftBank.profile = profile;
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(documentText(c)));
    const QDomElement lb = child(child(doc.documentElement(), "Alignments", "lb"), "Alignment");
    EXPECT_EQ(lb.attribute("name"), "left bank");
    // The length covers the whole bank line from x = -5 to x = 25, including the part outside the
    // network, although the profile only begins at station 5.
    EXPECT_EQ(lb.attribute("length"), "30.000");
    EXPECT_EQ(children(child(lb, "CoordGeom"), "Line").size(), 2u);
    EXPECT_EQ(child(child(lb, "Profile"), "ProfAlign").attribute("name"), "left bank_profile");
    // A bank line without vertices, like a missing one, gives no alignment.
    EXPECT_TRUE(child(doc.documentElement(), "Alignments", "rb").isNull());
}

TEST_F(LandXmlDocument, UnwritableFileAndFullDiskAreFailures)
{
    addCells(&original, points, 5, 0, 16);
    designed = original;
    EXPECT_FALSE(landforge::writeLandXmlFile("/nonexistent-folder/doc.xml", content()));
    // Where this device exists, it can be opened but writing to it fails for lack of space. This
    // covers errors that appear after a successful open, while the missing folder above already
    // fails on opening.
    if (QFile::exists("/dev/full")) {
        EXPECT_FALSE(landforge::writeLandXmlFile("/dev/full", content()));
    }
}

TEST(LandXmlCoordinateSystem, EpsgCodesGiveDatumAndZone)
{
    struct Case {
        const char* name;
        int datumIndex;
        int zone;
    };
    // The cases sit at the ends of the ranges: 2443 to 2461 are zones 1 to 19 of datum 0, so 2451
    // is zone 2451 - 2442 = 9 and 2462 is refused. 6668 and 30160 lie just before zone 1 of their
    // datums. A blank after the colon is accepted; leading text, lower case and a missing number
    // are not.
    const Case cases[] = {
        {"EPSG:2451", 0, 9},    {"EPSG:2443", 0, 1},  {"EPSG:2461", 0, 19}, {"EPSG:6676", 1, 8},  {"EPSG:30169", 2, 9},
        {"EPSG:30179", 2, 19},  {"EPSG: 2451", 0, 9}, {"EPSG:2462", -1, 0}, {"EPSG:6668", -1, 0}, {"EPSG:30160", -1, 0},
        {"x EPSG:2451", -1, 0}, {"EPSG:", -1, 0},     {"epsg:2451", -1, 0},
    };
    for (const Case& c : cases) {
        const auto zone = landforge::landXmlEpsgZone(landforge::landXmlEpsgCode(c.name));
        EXPECT_EQ(zone.datumIndex, c.datumIndex) << c.name;
        // For a refused code only the datum index of -1 counts; the zone in those rows is not
        // compared.
        if (c.datumIndex >= 0) {
            EXPECT_EQ(zone.zone, c.zone) << c.name;
        }
    }
}

TEST(LandXmlExportDialog, PresetsFillTheTexts)
{
    landforge::LandXmlExportDialog dialog(nullptr);
    // The widgets are found by object name, so renaming one in the dialog makes findChild return
    // null and stops the test at the assertion below.
    auto* vertical = dialog.findChild<QComboBox*>("verticalDatumComboBox");
    auto* horizontal = dialog.findChild<QComboBox*>("horizontalDatumComboBox");
    auto* differTp = dialog.findChild<QLineEdit*>("differTpLineEdit");
    auto* verticalText = dialog.findChild<QLineEdit*>("verticalDatumLineEdit");
    ASSERT_TRUE(vertical && horizontal && differTp && verticalText);
    EXPECT_EQ(dialog.setting().horizontalDatum.value(), "JGD2000");
    EXPECT_EQ(dialog.setting().verticalDatum.value(), "T.P");
    EXPECT_FALSE(verticalText->isEnabled());

    // Selects the entry by its caption; a text that matches no entry would leave the selection as
    // it was, and the next expectation would fail.
    vertical->setCurrentText(QString::fromUtf8("琵琶湖"));
    EXPECT_EQ(dialog.setting().verticalDatum.value(), "B.S.L");
    EXPECT_EQ(dialog.setting().differTp.value(), "+84.371");
    vertical->setCurrentIndex(0);
    EXPECT_EQ(dialog.setting().verticalDatum.value(), "T.P");
    EXPECT_EQ(dialog.setting().differTp.value(), "");
    horizontal->setCurrentIndex(2);
    EXPECT_EQ(dialog.setting().horizontalDatum.value(), "TD");

    vertical->setCurrentIndex(4);
    // The second radio button switches from presets to free text: the text field becomes editable,
    // starting with the name of the selected preset, and the combo box is locked.
    dialog.findChild<QRadioButton*>("verticalDatumRadioButton2")->setChecked(true);
    EXPECT_TRUE(verticalText->isEnabled());
    EXPECT_FALSE(vertical->isEnabled());
    EXPECT_EQ(differTp->text(), "");
    EXPECT_EQ(verticalText->text(), "A.P");
    verticalText->setText("  X.P ");
    differTp->setText("+1.5");
    // The typed datum is returned without its surrounding blanks.
    EXPECT_EQ(dialog.setting().verticalDatum.value(), "X.P");
    EXPECT_EQ(dialog.setting().differTp.value(), "+1.5");
    // Back on presets, the combo box still stands at index 4, so its values return and the typed
    // ones no longer count.
    dialog.findChild<QRadioButton*>("verticalDatumRadioButton1")->setChecked(true);
    EXPECT_EQ(dialog.setting().verticalDatum.value(), "A.P");
    EXPECT_EQ(dialog.setting().differTp.value(), "-1.1344");
}

TEST(LandXmlExportDialog, EmptyFileNameIsRefusedWithAWarning)
{
    landforge::LandXmlExportDialog dialog(nullptr);
    // Must exist before accept(), whose modal warning would otherwise wait for a user.
    testsupport::BoxAnswerer answerer(QMessageBox::Ok);
    dialog.accept();
    // Rejected is also the initial result of a dialog, so this shows that accept() returned
    // without closing it as accepted.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts[0], "Output file is not specified.");
    EXPECT_EQ(answerer.titles[0], "Warning");
}

} // namespace
