// Both exports of an edit-mode project in the real main window: a plane
// terrain z = 10 + 0.01 x opened from an STL file, three cross sections, the
// reference polylines and a roughness polygon; the files checked with
// xmllint and iconv, the profiles against the sections' own, and the
// refusals and failures with their messages.

#include "EditorTestSupport.h"
#include "KilledWriter.h"
#include "SmallFileSystem.h"
#include "TestSupport.h"

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionItem.h"
#include "export/CommonMPExportDialog.h"
#include "export/CommonMPGridExporter.h"
#include "export/LandXmlDocument.h"
#include "export/LandXmlExportDialog.h"
#include "geodata/GeoDataGroupItem.h"
#include "geodata/GeoDataGroupItemController.h"
#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataTopItem.h"
#include "export/CommonMPExportItem.h"
#include "export/LandXmlExportItem.h"
#include "mainwindow/MainWindow.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectProperty.h"
#include "tinitem/ReadOnlyTinItemController.h"
#include "tinitem/TinItem.h"

#include "guimisc/ReplacingFile.h"

#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"
#include "proj/ProjectionPair.h"

#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"

#include <QApplication>
#include <QComboBox>
#include <map>
#include <QDir>
#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace landforgetest;
using landforge::CommonMPExportSetting;
using landforge::CrossSectionItem;
using testsupport::fileBytes;
using Exporter = landforge::CommonMPGridExporter;

namespace {

// A failed ASSERT returns from this helper, not from the test that called it; the test goes on
// with its failure recorded.
void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A null string stands for a file that cannot be opened, so callers compare or search the text and
// fail there. The CSV files are Shift-JIS and need the codec given.
QString fileText(const QString& path, const char* codec = "UTF-8")
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QTextStream in(&f);
    in.setCodec(codec);
    return in.readAll();
}

// Each test gets its own sandbox folder and main window with the project below. The distances
// follow from it: a section runs from y = 30 to y = 70, so a point on it at y has l = y - 30, and
// heights along one section are constant because the plane slopes in x.
class Exports : public ::testing::Test {
public:
    void SetUp() override
    {
        w.resize(1200, 900);
        w.show();
        const QString stl = sandbox.path("plane.stl");
        writePlaneStl(stl);
        w.openProject(stl);
        // A fatal failure in SetUp keeps the test body from running, so the tests use root() and
        // the TIN without checking them again.
        ASSERT_TRUE(root());
        ASSERT_TRUE(root()->tinItem()->tin());
        for (double x : {40.0, 50.0, 60.0}) {
            auto s = group()->newCrossSection(QString("No.%1").arg(x), tin::core::Point(x, 30, 0.0),
                                              tin::core::Point(x, 70, 0.0));
            group()->attachChildAtBack(s);
        }
        // The lines run along x from 35 to 65 and so cross all three sections, at l = 5, 10, 30,
        // 35 and, for "C", 20. Their order is their index among the children, which some tests
        // use: "2" is child 1 and "C" is child 4.
        for (const auto& line :
             std::vector<std::pair<const char*, double>>{{"1", 35}, {"2", 40}, {"3", 60}, {"4", 65}, {"C", 50}}) {
            addLine(line.first, line.second);
        }
        landforge::GeoDataGroupItem* roughness = top()->findGroupItem("roughness");
        auto polygon = roughness->createPolygonItem("r");
        // Between x = 45 and 55 the polygon meets No.50 alone, from y = 42 to 58, which is l = 12
        // to 28.
        polygon->setPolygon(new tin::core::Polygon({{45, 42}, {55, 42}, {55, 58}, {45, 58}}));
        polygon->setValue(0.035);
        roughness->attachChildAtBack(polygon);
        folder = sandbox.path("cmp");
        QDir().mkpath(folder);
    }

    // Looked up anew at each call, because closing and reopening the project replaces the whole
    // tree. Null when no project is open or its window is not an edit-mode one.
    landforge::EditModeMainWindowModelRootItem* root()
    {
        auto e = w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
        return e ? landforge::editModeRootItem(e->model()) : nullptr;
    }
    mvc::core::Model* model() { return root()->model(); }
    landforge::CrossSectionGroupItem* group() { return root()->crossSectionGroupItem(); }
    landforge::GeoDataTopItem* top() { return root()->geoDataTopItem(); }
    landforge::GeoDataGroupItem* reference() { return top()->findGroupItem("referenceinformation"); }

    landforge::GeoDataPolylineItem* addLine(const char* name, double y)
    {
        auto line = reference()->createPolylineItem(name);
        line->setPolyline(new tin::core::Polyline({{35, y}, {65, y}}));
        reference()->attachChildAtBack(line);
        return line;
    }

    // System and zone number stay at the defaults of the setting; the tests here look at the
    // section lines, not at the coordinate-system line.
    CommonMPExportSetting setting() const
    {
        CommonMPExportSetting s;
        s.folderName.setValue(folder);
        s.riverName.setValue(QString::fromUtf8("多摩川"));
        s.surveyDate.setValue("2026");
        return s;
    }

    // Runs an export with its message boxes answered by OK and gives their texts. A box is modal,
    // so without the answerer the test would wait for a click. An empty list means that no box
    // came.
    QStringList warnings(std::function<void()> run)
    {
        testsupport::BoxAnswerer answerer(QMessageBox::Ok);
        run();
        return answerer.texts;
    }

    // Declared before the window, so the folder exists when the window is built and is still there
    // while the window is destroyed.
    EditorSandbox sandbox;
    landforge::MainWindow w;
    QString folder;
};

TEST_F(Exports, CommonMPFilesOfTheProject)
{
    ASSERT_TRUE(warnings([&] { EXPECT_TRUE(Exporter::exportFiles(setting(), model())); }).isEmpty());
    const QString kp = fileText(folder + Exporter::KILOMETER_POST_FILE, "SJIS");
    // Each line gives the start and then the end with y in front of x: No.40 from (40, 30) to (40,
    // 70) reads 30, 40, 70, 40.
    EXPECT_TRUE(kp.contains(QString::fromUtf8("[start]\n多摩川,2026,No.40,30.000,40.000,70.000,40.000\n"
                                              "多摩川,2026,No.50,30.000,50.000,70.000,50.000\n"
                                              "多摩川,2026,No.60,30.000,60.000,70.000,60.000\n[end]\n")))
        << kp.toStdString();

    const QStringList ls = fileText(folder + Exporter::LONGITUDINAL_SECTION_FILE, "SJIS").split('\n');
    const int start = ls.indexOf("[start]");
    ASSERT_GT(start, 0);
    EXPECT_EQ(ls[start + 1].split(',').size(), 67);
    for (int i = 0; i < 3; ++i) {
        const QStringList f = ls[start + 1 + i].split(',');
        // The stations count up from the first section, 0, 10, 20; the field behind them is the
        // step, which is 0 for the first section and 10 for the others.
        EXPECT_NEAR(f[3].toDouble(), 10.0 * i, 1e-9);
        EXPECT_NEAR(f[4].toDouble(), i == 0 ? 0.0 : 10.0, 1e-9);
    }

    // The cross-section rows of each section: nine fields, panels at the
    // reference lines, roughness 0.035 inside the polygon's piece on No.50.
    const QStringList cs = fileText(folder + Exporter::CROSS_SECTION_FILE, "SJIS").split('\n');
    // Counts up at each "[start]", so it is 0 while the lines of No.40 are read, and 2 at the end
    // when three sections were written.
    int section = -1;
    int rowsSeen = 0;
    std::vector<std::map<int, std::vector<double>>> panels(3);
    // Six header lines come before the first section.
    for (const QString& line : cs.mid(6)) {
        if (line == "[start]") {
            ++section;
            continue;
        }
        const QStringList f = line.split(',');
        // The name and "[end]" lines have fewer fields; nine mark a row of the profile.
        if (f.size() != 9) continue;
        ++rowsSeen;
        const double l = f[0].toDouble();
        // The plane at x = 40, 50 and 60 gives 10.4, 10.5 and 10.6. The tolerance allows for the
        // three decimals of the file.
        EXPECT_NEAR(f[1].toDouble(), 10 + 0.01 * (40 + 10 * section), 1e-3) << line.toStdString();
        if (!f[2].isEmpty()) panels[section][f[2].toInt()].push_back(l);
        // The lower end at 12 is outside and the upper one at 28 inside: a piece marks the rows
        // behind its lower end.
        const bool inside = section == 1 && l > 12 && l <= 28;
        EXPECT_EQ(f[3], inside ? "0.035" : "0.020") << section << ' ' << line.toStdString();
    }
    // One row of each section carries each panel mark, at the line's crossing.
    const std::map<int, std::vector<double>> expected = {{1, {5}}, {2, {10}}, {3, {30}}, {4, {35}}};
    // The lists of distances make a repeated mark visible: a second row with panel 2 would add a
    // second number beside the 10.
    for (const auto& p : panels) EXPECT_EQ(p, expected);
    EXPECT_EQ(section, 2);
    EXPECT_GT(rowsSeen, 3 * 6);
}

TEST_F(Exports, CommonMPRefusals)
{
    // Missing "2" and "C": the message, no file.
    delete reference()->childItems().at(4);
    // The child at 4 was deleted first; in the other order "C" would have moved down to index 3
    // and the call with 4 would miss it.
    delete reference()->childItems().at(1);
    EXPECT_EQ(warnings([&] { EXPECT_FALSE(Exporter::exportFiles(setting(), model())); }),
              QStringList{"Polylines 2, C does not exists."});
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    // The lower-case name serves as "C": the next refusal is about crossing lines and no longer
    // about a missing one.
    addLine("c", 50);
    // Lines 2 and 3 touching stop it.
    auto two = addLine("2", 40);
    // The bend at (50, 60) lies on line "3" at y = 60, so a mere touch at one point has to be
    // noticed.
    two->setPolyline(new tin::core::Polyline({{35, 40}, {50, 60}, {65, 40}}));
    EXPECT_EQ(warnings([&] { EXPECT_FALSE(Exporter::exportFiles(setting(), model())); }),
              QStringList{"The five polylines should not have cross sections."});
    // Straight again, so that the export gets past the check of the lines and the section name is
    // the one thing left to refuse.
    two->setPolyline(new tin::core::Polyline({{35, 40}, {65, 40}}));
    // A section name with a comma: refused before any file is written.
    dynamic_cast<CrossSectionItem*>(group()->childItems().at(1))->setName("A,B");
    const QStringList texts = warnings([&] { EXPECT_FALSE(Exporter::exportFiles(setting(), model())); });
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("A,B"));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(Exports, CommonMPThroughTheItemAndItsDialog)
{
    landforge::CommonMPExportItem* item = root()->commonMPExportItem();
    // Fills in the folder and a river name with outer spaces, then accepts. The widgets are found
    // by their object names, so renaming one in the dialog makes the pointer null here.
    auto answer = [](const QString& dir) {
        return [dir](QDialog* d) {
            d->findChild<QWidget*>("folderWidget")->findChild<QLineEdit*>()->setText(dir);
            d->findChild<QLineEdit*>("riverNameEdit")->setText(" river ");
            d->accept();
        };
    };
    {
        // The folder does not exist, so the export fails after the dialog was accepted. The item
        // keeps the accepted setting all the same, with the river name trimmed.
        DialogScript script;
        script.dialog(answer(sandbox.path("missing"))).box(QMessageBox::Ok);
        item->exportCommonMPGrid();
        ASSERT_EQ(script.texts.size(), 1);
        EXPECT_TRUE(script.texts[0].contains("CMP_kilometer-post.csv")) << script.texts[0].toStdString();
        EXPECT_EQ(script.titles[0], "Error");
        EXPECT_EQ(item->setting().riverName.value(), "river");
    }
    {
        // The folder is still empty, so no question about replacing files comes between the dialog
        // and the success box.
        DialogScript script;
        script.dialog(answer(folder)).box(QMessageBox::Ok);
        item->exportCommonMPGrid();
        ASSERT_EQ(script.texts.size(), 1);
        EXPECT_EQ(script.texts[0],
                  QString("Grid data is successfully exported to %1.").arg(QDir::toNativeSeparators(folder)));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    }
}

TEST_F(Exports, LandXmlOfTheProject)
{
    landforge::LandXmlExportItem* item = root()->landXmlExportItem();
    const QString path = sandbox.path("doc.xml");
    {
        DialogScript script;
        script
            .dialog([&](QDialog* d) {
                d->findChild<QWidget*>("filenameWidget")->findChild<QLineEdit*>()->setText(path);
                d->accept();
            })
            .box(QMessageBox::Ok);
        item->exportLandXml();
        ASSERT_EQ(script.texts.size(), 1);
        EXPECT_EQ(script.texts[0], QString("LandXML successfully exported to %1.").arg(QDir::toNativeSeparators(path)));
    }
    int code = -1;
    // With --noout xmllint prints no document; exit code 0 tells that it is well-formed.
    runTool("xmllint", {"--noout", path}, &code);
    EXPECT_EQ(code, 0);
    QDomDocument doc;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(doc.setContent(&f));
    const QDomNodeList alignments = doc.elementsByTagName("Alignment");
    ASSERT_EQ(alignments.size(), 4);
    const QDomElement left = alignments.at(0).toElement();
    // Three crossings 10 apart make two line elements and a length of 2 * 10 = 20.
    EXPECT_EQ(left.attribute("length"), "20.000");
    EXPECT_EQ(left.elementsByTagName("Line").size(), 2);
    const QDomNodeList sects = left.elementsByTagName("CrossSect");
    // Two profiles per section, the original terrain before the designed one: i / 2 is the section
    // and i % 2 the surface. So i = 3 is the designed profile of No.50 at station 10.000.
    ASSERT_EQ(sects.size(), 6);
    const auto sections = group()->crossSections();
    for (int i = 0; i < 6; ++i) {
        const QDomElement e = sects.at(i).toElement();
        CrossSectionItem* s = sections[i / 2];
        EXPECT_EQ(e.attribute("name"), s->name() + (i % 2 ? " designed" : " original"));
        EXPECT_EQ(e.attribute("sta"), QString::number(10.0 * (i / 2), 'f', 3));
        // The odd entries are compared with the edited TIN and the even ones with the base TIN,
        // each cut by the section itself, so the document has to agree with what the section
        // computes.
        const auto rows = s->lhTableOf(i % 2 ? root()->tinItem()->tin() : root()->baseTinItem()->tin(), true);
        // The list alternates distance and height, so it holds two numbers for each row.
        const QStringList numbers = e.elementsByTagName("PntList2D").at(0).toElement().text().split(' ');
        ASSERT_EQ(numbers.size(), static_cast<int>(2 * rows.size()));
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The tolerance grows with the value, for numbers written with a limited count of
            // digits. The 1 added keeps it above zero at l = 0; the heights are near 10 and need
            // no such term.
            EXPECT_NEAR(numbers[2 * r].toDouble(), rows[r].l, 1e-5 * (1 + std::abs(rows[r].l)));
            EXPECT_NEAR(numbers[2 * r + 1].toDouble(), rows[r].h, 1e-5 * rows[r].h);
        }
    }
    EXPECT_EQ(alignments.at(2).toElement().attribute("name"), "left bank");
    EXPECT_EQ(alignments.at(3).toElement().attribute("name"), "right bank");

    // An unwritable file: the error, no success box.
    DialogScript script;
    // The folder "no" does not exist, so opening the file fails. A single text in the script shows
    // that no success box followed the error.
    script
        .dialog([&](QDialog* d) {
            d->findChild<QWidget*>("filenameWidget")->findChild<QLineEdit*>()->setText(sandbox.path("no/doc.xml"));
            d->accept();
        })
        .box(QMessageBox::Ok);
    item->exportLandXml();
    ASSERT_EQ(script.texts.size(), 1);
    EXPECT_TRUE(script.texts[0].startsWith("LandXML export failed.\nCould not write " +
                                           QDir::toNativeSeparators(sandbox.path("no/doc.xml"))))
        << script.texts[0].toStdString();
}

// The files of both exports after a save, close and reopen equal those
// before (apart from the document's date and time); the CommonMP setting
// comes back with the project.
TEST_F(Exports, SameFilesAfterSaveAndReopen)
{
    // Writes the files without dialogs, and with a fixed date and time in the document, so that
    // two runs can be compared line by line. It calls root() itself and so works on whichever
    // project is open at the time.
    auto exportAll = [&](const QString& tag) {
        QDir().mkpath(folder + tag);
        CommonMPExportSetting s = setting();
        s.folderName.setValue(folder + tag);
        EXPECT_TRUE(Exporter::exportFiles(s, model()));
        landforge::LandXmlExportSetting xs;
        xs.projectName.setValue("p");
        landforge::LandXmlContent content;
        EXPECT_TRUE(root()->landXmlExportItem()->collectContent(xs, &content));
        content.written = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        EXPECT_TRUE(landforge::writeLandXmlFile(folder + tag + "/doc.xml", content));
    };
    // The first set is written from the project as SetUp built it, before it was saved anywhere.
    exportAll("/before");
    landforge::CommonMPExportItem* item = root()->commonMPExportItem();
    // Goes through the dialog, since that is how the item gets the setting to be saved with the
    // project. The river name "kept" differs from the one in setting(), so it can come from
    // nowhere else after the reopening.
    DialogScript script;
    script.dialog([&](QDialog* d) {
        d->findChild<QLineEdit*>("riverNameEdit")->setText("kept");
        d->findChild<QWidget*>("folderWidget")->findChild<QLineEdit*>()->setText(folder);
        d->accept();
    });
    script.box(QMessageBox::Ok);
    item->exportCommonMPGrid();

    const QString eklp = sandbox.path("exports.eklp");
    ASSERT_TRUE(w.saveProjectTo(w.project(), eklp));
    ASSERT_TRUE(w.closeProject());
    // The item fetched before the closing belongs to the old tree and must not be used from here
    // on; root() finds the new one.
    w.openProject(eklp);
    ASSERT_TRUE(root());
    EXPECT_EQ(root()->commonMPExportItem()->setting().riverName.value(), "kept");
    exportAll("/after");
    for (const char* name : {Exporter::KILOMETER_POST_FILE, Exporter::LONGITUDINAL_SECTION_FILE,
                             Exporter::CROSS_SECTION_FILE, "/doc.xml"}) {
        // The document is read with the same codec as the CSV files. That does no harm to the
        // comparison, because equal bytes decode to equal text on both sides.
        const QString before = fileText(folder + "/before" + name, "SJIS");
        // Without this two unreadable files would compare as equal.
        EXPECT_FALSE(before.isEmpty()) << name;
        const QString after = fileText(folder + "/after" + name, "SJIS");
        const QStringList b = before.split('\n'), a = after.split('\n');
        // Stops at the first line that differs, to keep the output short. A text that merely ends
        // earlier passes this loop and is caught by the count of lines below.
        for (int i = 0; i < std::min(a.size(), b.size()); ++i) {
            if (a[i] != b[i]) {
                ADD_FAILURE() << name << " line " << i << ": " << b[i].toStdString() << " | " << a[i].toStdString();
                break;
            }
        }
        EXPECT_EQ(a.size(), b.size()) << name;
    }
}

// What the LandXML export dialog showed when the item opened it on the
// project, and the coordinate system of the document written.
struct CoordinateSystemShown {
    // The entry selected in the datum list, as opposed to the text of the datum field beside it.
    QString preset;
    bool listEnabled = false;
    QString datum;
    QString systemName;
    // Null when no document was written or it could not be parsed.
    QDomElement written;
};

// Reads the dialog's fields as they stand when it opens, fills in nothing but the file name and
// accepts. What the document holds for the coordinate system therefore comes from the presets.
CoordinateSystemShown exportLandXmlThroughTheDialog(landforge::LandXmlExportItem* item, const QString& path)
{
    CoordinateSystemShown shown;
    // An earlier document at this path would bring up the question about replacing it, for which
    // the script has no answer, and could be read by mistake after a failed export.
    QFile::remove(path);
    DialogScript script;
    script
        .dialog([&](QDialog* d) {
            auto* list = d->findChild<QComboBox*>("horizontalDatumComboBox");
            shown.preset = list->currentText();
            shown.listEnabled = list->isEnabled();
            shown.datum = d->findChild<QLineEdit*>("horizontalDatumLineEdit")->text();
            shown.systemName = d->findChild<QLineEdit*>("horizontalCoordinateSystemNameLineEdit")->text();
            d->findChild<QWidget*>("filenameWidget")->findChild<QLineEdit*>()->setText(path);
            d->accept();
        })
        .box(QMessageBox::Ok);
    item->exportLandXml();
    // All scripted answers have to be used up: the dialog opened and one box followed it.
    EXPECT_TRUE(script.done());
    QDomDocument doc;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly) && doc.setContent(&f)) {
        shown.written = doc.elementsByTagName("CoordinateSystem").at(0).toElement();
    }
    EXPECT_FALSE(shown.written.isNull());
    return shown;
}

// The export dialog opened through the item presets the horizontal datum and
// the coordinate-system name from the project's coordinate system, and the
// document carries what the dialog held; a saved project in EPSG 2451 does
// so again after it is reopened.
TEST_F(Exports, LandXmlDialogPresetsFollowTheProjectsCoordinateSystem)
{
    struct Case {
        const char* epsg; // null: no coordinate system
        // Index into presets below.
        int datumIndex;
        const char* datum;
        const char* systemName;
    };
    // The zone is the place of the code in its series: 2451 is the ninth counted from 2443, so
    // "9(X,Y)". 2442 and 2462 lie just outside the 19 zones and leave the name empty. They, a code
    // of another kind and no system at all fall back to JGD2000.
    const Case cases[] = {
        {"EPSG:2451", 0, "JGD2000", "9(X,Y)"},
        {"EPSG:2443", 0, "JGD2000", "1(X,Y)"},
        {"EPSG:2461", 0, "JGD2000", "19(X,Y)"},
        {"EPSG:6676", 1, "JGD2011", "8(X,Y)"},
        {"EPSG:30169", 2, "TD", "9(X,Y)"},
        {"EPSG:30161", 2, "TD", "1(X,Y)"},
        {"EPSG:30179", 2, "TD", "19(X,Y)"},
        {"EPSG:2442", 0, "JGD2000", ""},
        {"EPSG:2462", 0, "JGD2000", ""},
        {"EPSG:32654", 0, "JGD2000", ""},
        {nullptr, 0, "JGD2000", ""},
    };
    const QStringList presets = {"Japan Plane Rectangular CS (World Geodetic System) 2000",
                                 "Japan Plane Rectangular CS (World Geodetic System) 2011",
                                 "Japan Plane Rectangular CS (Japan Geodetic System)"};
    const QString path = sandbox.path("cs.xml");
    {
        landforge::ProjectProperty* property = w.project()->projectFile()->property();
        // The builder's list holds no JGD2011 zone; that pair is made here.
        proj::ProjectionPair jgd2011("EPSG:6676", "JGD2011 / Japan Plane Rectangular CS VIII",
                                     "+proj=longlat +ellps=GRS80",
                                     "+proj=tmerc +lat_0=36 +lon_0=138.5 +k=0.9999 +ellps=GRS80 +units=m");
        // The property holds a pointer to jgd2011, a local of this block. Being declared after it,
        // the guard is destroyed first and takes the pointer back, also when an ASSERT leaves the
        // test early.
        struct Unset {
            landforge::ProjectProperty* property;
            ~Unset() { property->setProjectionPair(nullptr); }
        } unset{property};
        for (const Case& c : cases) {
            // A std::string must not be built from a null pointer, so the case without a system
            // gets a name for the messages.
            const std::string name = c.epsg ? c.epsg : "none";
            proj::ProjectionPair* pair = nullptr;
            if (c.epsg) {
                pair = name == "EPSG:6676" ? &jgd2011 : w.projectionPairBuilder()->projectionPair(name);
                ASSERT_TRUE(pair) << name;
            }
            // Set before the dialog opens, because the presets are read from the property at that
            // moment. The last case sets null.
            property->setProjectionPair(pair);
            const CoordinateSystemShown shown = exportLandXmlThroughTheDialog(root()->landXmlExportItem(), path);
            EXPECT_EQ(shown.preset, presets[c.datumIndex]) << name;
            EXPECT_TRUE(shown.listEnabled) << name;
            EXPECT_EQ(shown.datum, c.datum) << name;
            EXPECT_EQ(shown.systemName, c.systemName) << name;
            EXPECT_EQ(shown.written.attribute("horizontalDatum"), c.datum) << name;
            EXPECT_EQ(shown.written.attribute("horizontalCoordinateSystemName"), c.systemName) << name;
            EXPECT_EQ(shown.written.attribute("verticalDatum"), "T.P") << name;
        }
    }

    // The guard above left the project without a coordinate system; it gets one again here, so
    // that the saved file has something to bring back.
    w.project()->projectFile()->property()->changeProjectionPair(
        w.projectionPairBuilder()->projectionPair("EPSG:2451"));
    const QString eklp = sandbox.path("jgd2000.eklp");
    ASSERT_TRUE(w.saveProjectTo(w.project(), eklp));
    ASSERT_TRUE(w.closeProject());
    w.openProject(eklp);
    ASSERT_TRUE(root());
    // The dialog is opened on the item of the reopened project, so these presets come from what
    // the file held.
    const CoordinateSystemShown shown = exportLandXmlThroughTheDialog(root()->landXmlExportItem(), path);
    EXPECT_EQ(shown.preset, presets[0]);
    EXPECT_EQ(shown.datum, "JGD2000");
    EXPECT_EQ(shown.systemName, "9(X,Y)");
    EXPECT_EQ(shown.written.attribute("horizontalDatum"), "JGD2000");
    EXPECT_EQ(shown.written.attribute("horizontalCoordinateSystemName"), "9(X,Y)");
}

TEST_F(Exports, BankWithoutVerticesIsLeftOut)
{
    // Child 0 is line "1", the left bank of the document.
    dynamic_cast<landforge::GeoDataPolylineItem*>(reference()->childItems().at(0))
        ->setPolyline(new tin::core::Polyline());
    landforge::LandXmlExportSetting s;
    landforge::LandXmlContent content;
    // The two exports differ here: the LandXML content is collected with an empty left bank, while
    // the CommonMP export, which needs all five lines, refuses with one message.
    ASSERT_TRUE(root()->landXmlExportItem()->collectContent(s, &content));
    EXPECT_TRUE(content.leftBank.vertices.empty());
    EXPECT_FALSE(content.rightBank.vertices.empty());
    EXPECT_EQ(warnings([&] { EXPECT_FALSE(Exporter::exportFiles(setting(), model())); }).size(), 1);
}

// A path typed into an export's dialog onto files that exist already is
// asked about: No writes nothing and says nothing more (the LandXML dialog
// stays open for another name), Yes replaces them.
TEST_F(Exports, TypedPathOntoExistingFilesAsks)
{
    // One export with the files put there beforehand, the answer to its dialog, and the call that
    // starts it. The answer is a function because each case is run twice, each time with a new
    // script.
    struct Case {
        const char* name;
        QStringList files;
        std::function<void(DialogScript&)> answerDialog;
        std::function<void()> run;
        // Whether the dialog stays open after No.
        bool dialogStays;
    };
    const QString doc = sandbox.path("typed.xml");
    const Case cases[] = {
        {"LandXML",
         {doc},
         [&](DialogScript& script) {
             // Accepted from the event loop: the question comes from the dialog.
             script.dialog([&](QDialog* d) {
                 d->findChild<QWidget*>("filenameWidget")->findChild<QLineEdit*>()->setText(doc);
                 QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
             });
         },
         [&] { root()->landXmlExportItem()->exportLandXml(); },
         true},
        {"CommonMP",
         {folder + Exporter::KILOMETER_POST_FILE, folder + Exporter::CROSS_SECTION_FILE},
         [&](DialogScript& script) {
             script.dialog([&](QDialog* d) {
                 d->findChild<QWidget*>("folderWidget")->findChild<QLineEdit*>()->setText(folder);
                 d->accept();
             });
         },
         [&] { root()->commonMPExportItem()->exportCommonMPGrid(); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recognisable bytes that no export writes, so that a kept file and a replaced one can be
        // told apart. For CommonMP the longitudinal file is left out: two of the three exist when
        // the question comes.
        for (const QString& f : c.files) writeFileBytes(f, "EARLIER");
        {
            DialogScript script;
            c.answerDialog(script);
            // After No the dialog stays open; here it is closed then.
            script.box(QMessageBox::No, [&] {
                // The CommonMP question comes after its dialog has closed, so there is no dialog
                // left to look for.
                if (!c.dialogStays) return;
                // At this moment the question is the active modal widget, and the export dialog is
                // its parent.
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()->parentWidget());
                ASSERT_TRUE(dialog);
                // Delayed until the event loop runs again, after the question has been answered:
                // then the dialog must still be visible, and rejecting it lets the export call
                // return. With the dialog as context the timer is dropped if the dialog is gone.
                QTimer::singleShot(0, dialog, [dialog] {
                    EXPECT_TRUE(dialog->isVisible());
                    dialog->reject();
                });
            });
            c.run();
            ASSERT_TRUE(script.done());
            EXPECT_EQ(script.unexpected, 0);
            // The question is the one box: after No there is neither an error nor a success
            // message.
            ASSERT_EQ(script.texts.size(), 1) << script.texts.join('|').toStdString();
            for (const QString& f : c.files) {
                EXPECT_TRUE(script.texts[0].contains(QDir::toNativeSeparators(f))) << script.texts[0].toStdString();
                EXPECT_EQ(fileBytes(f), "EARLIER");
            }
        }
        // The same files are still there, so the question comes again; after Yes the second box
        // reports success.
        DialogScript script;
        c.answerDialog(script);
        script.box(QMessageBox::Yes).box(QMessageBox::Ok);
        c.run();
        ASSERT_TRUE(script.done());
        EXPECT_TRUE(script.texts.back().contains("successfully exported")) << script.texts.back().toStdString();
        for (const QString& f : c.files) EXPECT_NE(fileBytes(f), "EARLIER");
    }
}

// Declared ahead because the case holds a function that takes the fixture, while the fixture needs
// the complete case as its parameter type.
class FullDiskExports;

// A writer of the editor for the test of a full disk. It is run twice on the same folder, with
// again false and then true.
struct FullDiskCase {
    const char* name;
    // Exports into the folder through the editor's own dialogs, which the
    // script answers; again: the export's files are there already.
    void (*run)(FullDiskExports* t, const QString& folder, DialogScript& script, bool again);
    // The files it writes there, and what else it leaves (a project file's
    // lock).
    QStringList files;
    QStringList besides;
};

// Lets GoogleTest show the name of a case in its messages; for a type it cannot print it would
// list the bytes of the object.
void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

// Static functions with the fixture as first argument, because the cases keep plain function
// pointers, to which a member function would not convert.
class FullDiskExports : public Exports, public ::testing::WithParamInterface<FullDiskCase> {
public:
    static void landXml(FullDiskExports* t, const QString& folder, DialogScript& script, bool again)
    {
        script.dialog([folder](QDialog* d) {
            d->findChild<QWidget*>("filenameWidget")->findChild<QLineEdit*>()->setText(folder + "/doc.xml");
            // Queued, so that the script's handler has returned before accept runs. The question
            // about an existing file comes from within accept and needs the script again.
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        });
        // With again set the file exists and is asked about first; the box after that tells the
        // result, success in the first run and the error in the second.
        if (again) script.box(QMessageBox::Yes);
        script.box(QMessageBox::Ok);
        t->root()->landXmlExportItem()->exportLandXml();
    }
    static void commonMP(FullDiskExports* t, const QString& folder, DialogScript& script, bool again)
    {
        script.dialog([folder](QDialog* d) {
            d->findChild<QWidget*>("folderWidget")->findChild<QLineEdit*>()->setText(folder);
            d->accept();
        });
        if (again) script.box(QMessageBox::Yes);
        script.box(QMessageBox::Ok);
        t->root()->commonMPExportItem()->exportCommonMPGrid();
    }
    // A successful export shows no box, so the first run scripts the file name alone. The box of
    // the second run is the error.
    static void stl(FullDiskExports* t, const QString& folder, DialogScript& script, bool again)
    {
        script.file(folder + "/terrain.stl");
        if (again) script.box(QMessageBox::Ok);
        landforge::readOnlyTinItemController(t->root()->tinItem())->exportAction()->trigger();
    }
    static void shapefile(FullDiskExports* t, const QString& folder, DialogScript& script, bool again)
    {
        script.file(folder + "/rough.shp");
        if (again) script.box(QMessageBox::Ok);
        auto controller =
            dynamic_cast<landforge::GeoDataGroupItemController*>(t->top()->findGroupItem("roughness")->controller());
        controller->exportAction()->trigger();
    }
    // The first run saves under a new name, the second saves the same project again to where it
    // already lies.
    static void project(FullDiskExports* t, const QString& folder, DialogScript& script, bool again)
    {
        if (!again) {
            script.file(folder + "/river.eklp");
            EXPECT_TRUE(t->w.saveProjectAs());
            return;
        }
        // Nothing was edited since the first save, so the project is marked as changed by hand.
        t->w.project()->projectFile()->setModified(true);
        script.box(QMessageBox::Ok);
        EXPECT_FALSE(t->w.saveProject());
    }
};

// Every file the editor writes, onto a disk that fills during the write:
// one box names the file and the system's reason, the earlier file stays
// byte for byte and nothing else is left beside it.
TEST_P(FullDiskExports, KeepTheEarlierFileAndNameTheReason)
{
    const FullDiskCase& c = GetParam();
    testsupport::SmallFileSystem disk(sandbox.path("disk"), "1m");
    // The small disk cannot be set up on every machine; without it the test is skipped, not
    // failed.
    SKIP_WITHOUT_SMALL_FILE_SYSTEM(disk);
    {
        DialogScript script;
        // First run with room enough: it makes the earlier files, by the same writer that meets
        // the full disk later.
        c.run(this, disk.folder(), script, false);
        ASSERT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0) << script.texts.join('|').toStdString();
    }
    std::map<QString, QByteArray> before;
    qint64 pages = 0;
    for (const QString& f : c.files) {
        before[f] = fileBytes(disk.path(f));
        ASSERT_FALSE(before[f].isEmpty()) << f.toStdString();
        // Rounded up to blocks of 4096 bytes, because a disk hands out whole blocks: a file of
        // 5000 bytes counts as (5000 + 4095) / 4096 = 2.
        pages += (before[f].size() + 4095) / 4096;
    }
    // Fills the disk with a file named "filler" until about one block is free.
    ASSERT_TRUE(disk.leaveFree(4096));
    // Some room, less than the files take: the disk fills during the write.
    ASSERT_GT(disk.room(), 0);
    // Guards the test itself: if the files fitted into the remaining room, the second run would
    // succeed and show nothing about a full disk.
    ASSERT_GT(pages * 4096, disk.room());

    DialogScript script;
    c.run(this, disk.folder(), script, true);
    ASSERT_TRUE(script.done());
    EXPECT_EQ(script.unexpected, 0);
    ASSERT_FALSE(script.texts.isEmpty());
    // The last box is the error; a question about replacing the files may stand before it.
    const QString text = script.texts.back();
    EXPECT_EQ(script.titles.back(), "Error");
    // The message has to carry the system's own text for a full disk, taken from strerror so that
    // it matches in whatever language the machine uses.
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << text.toStdString();
    bool named = false;
    // For a writer of several files it is enough that one of them is named, since which one meets
    // the full disk depends on their sizes.
    for (const QString& f : c.files) named = named || text.contains(QDir::toNativeSeparators(disk.path(f)));
    EXPECT_TRUE(named) << text.toStdString();
    for (const QString& f : c.files) EXPECT_EQ(fileBytes(disk.path(f)), before[f]) << f.toStdString();
    // Hidden entries are listed as well, so a temporary file left by the failed write would make
    // the lists differ.
    QStringList left = c.files + c.besides + QStringList{"filler"};
    left.sort();
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), left);
}

INSTANTIATE_TEST_SUITE_P(
    Exports, FullDiskExports,
    ::testing::Values(FullDiskCase{"LandXml", &FullDiskExports::landXml, {"doc.xml"}, {}},
                      FullDiskCase{"CommonMP",
                                   &FullDiskExports::commonMP,
                                   {"CMP_cross_section.csv", "CMP_kilometer-post.csv", "CMP_longitudinal_section.csv"},
                                   {}},
                      FullDiskCase{"TinAsStl", &FullDiskExports::stl, {"terrain.stl"}, {}},
                      FullDiskCase{
                          "Shapefile", &FullDiskExports::shapefile, {"rough.dbf", "rough.shp", "rough.shx"}, {}},
                      FullDiskCase{"Project", &FullDiskExports::project, {"river.eklp"}, {"river.eklp.lock"}}),
    [](const ::testing::TestParamInfo<FullDiskCase>& param) { return std::string(param.param.name); });

// A TIN without triangles (an STL of no facets, a deleted TIN) is told
// before anything is written: both exports refuse with the same words.
TEST_F(Exports, EmptyTinIsNotExported)
{
    // A TIN that exists but has no triangles; the case of no TIN at all is the test below.
    root()->tinItem()->setTin(new tin::core::Tin());
    testsupport::BoxAnswerer answerer(QMessageBox::Ok);
    EXPECT_FALSE(Exporter::exportFiles(setting(), model()));
    landforge::LandXmlExportSetting xs;
    landforge::LandXmlContent content;
    EXPECT_FALSE(root()->landXmlExportItem()->collectContent(xs, &content));
    const QString told = "The TIN has no triangles: nothing to export";
    // One box for each export, with the same text.
    EXPECT_EQ(answerer.texts, QStringList({told, told}));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Without the fixture, whose SetUp opens a terrain: a new edit-mode project starts with a TIN item
// that holds no TIN.
TEST(ExportsWithoutTin, BothRefuse)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    w.newEditProject();
    auto e = dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow());
    ASSERT_TRUE(e);
    landforge::EditModeMainWindowModelRootItem* root = landforge::editModeRootItem(e->model());
    ASSERT_FALSE(root->tinItem()->tin());
    testsupport::BoxAnswerer answerer(QMessageBox::Ok);
    CommonMPExportSetting s;
    s.folderName.setValue(sandbox.path(""));
    EXPECT_FALSE(Exporter::exportFiles(s, e->model()));
    landforge::LandXmlExportSetting xs;
    landforge::LandXmlContent content;
    EXPECT_FALSE(root->landXmlExportItem()->collectContent(xs, &content));
    // Either export shows a single box and returns false; the wording is not checked here.
    EXPECT_EQ(answerer.texts.size(), 2);
}

// A writer of the editor as the user runs it through its dialogs, which the
// script answers (the files there exist: their replacement is confirmed),
// and the files it writes into the folder.
struct TargetWriter {
    // The name becomes part of the test's name and is also how the child process of the kill test
    // is told its writer, so it has to be unique and free of blanks.
    const char* name;
    void (*run)(Exports* t, const QString& folder, DialogScript& script);
    QStringList files;
    // What else it leaves beside its files (a project file's lock).
    QStringList besides;
};

void PrintTo(const TargetWriter& c, std::ostream* os) { *os << c.name; }

// A group that no user of the machine has: root gives it to the files.
const gid_t SHARED_GROUP = 54321;
// What the targets hold before a write; a check tells by it whether a file was kept or replaced.
const QByteArray EARLIER("EARLIER");

// With link set it describes a symbolic link itself, otherwise the file it leads to. An inode of 0
// stands for a failed call.
struct stat statOf(const QString& path, bool link = false)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if ((link ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info)) != 0) info.st_ino = 0;
    return info;
}

// System entries are included so that links leading nowhere show up too, and hidden ones so that
// leftover temporary files do.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Takes the list by value, so the caller's own stays in its order.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// What a target is before the write, and how the write must leave it.
struct TargetKind {
    const char* name;
    // Makes the earlier file at path (its bytes EARLIER); false when the
    // case cannot be made here.
    bool (*prepare)(const QString& path);
    // Judges the file at path after the write; texts are the boxes' texts.
    void (*check)(const QString& path, const QStringList& texts);
    // The entries the folder holds of the file (its name and what the kind
    // adds beside it).
    QStringList (*names)(const QString& file);
    // Set for the kind that needs a disk of its own, filled up before the write.
    bool onSmallDisk;
    // The system's error that refuses the write (0: it is done); one box
    // names a file of the writer and the reason.
    int refusal;
};

void PrintTo(const TargetKind& c, std::ostream* os) { *os << c.name; }

// Removing first gives a new file with default mode and one name. Opening the old one would write
// through a link to its target, or fail on a read-only file.
bool putEarlier(const QString& path)
{
    QFile::remove(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(EARLIER) == EARLIER.size();
}

QString told(const QStringList& texts) { return texts.join(QLatin1Char('|')); }

const TargetKind TARGET_KINDS[] = {
    {"ReadOnlyFile",
     [](const QString& path) { return putEarlier(path) && ::chmod(QFile::encodeName(path).constData(), 0444) == 0; },
     [](const QString& path, const QStringList& texts) {
         // Renaming a new file over this one would succeed, since a rename asks for rights on the
         // folder and not on the file. The writer therefore has to look at the mode of the file
         // itself.
         EXPECT_EQ(fileBytes(path), EARLIER);
         // The mask 07777 leaves the permission bits and drops the type of the file.
         EXPECT_EQ(statOf(path).st_mode & 07777, 0444u);
     },
     [](const QString& file) { return QStringList{file}; }, false, EACCES},
    {"SymbolicLink",
     [](const QString& path) {
         // The real file lies in a subfolder, under the same name, and the link names it by a
         // relative path. A writer that puts its temporary file beside the target can thus be seen
         // to use the right folder.
         const QString real = QFileInfo(path).absolutePath() + QStringLiteral("/real/") + QFileInfo(path).fileName();
         QDir().mkpath(QFileInfo(real).absolutePath());
         // symlink fails when the name is taken, and for the plain save the project file is
         // already there.
         QFile::remove(path);
         return putEarlier(real) &&
                ::symlink(QFile::encodeName(QStringLiteral("real/") + QFileInfo(path).fileName()).constData(),
                          QFile::encodeName(path).constData()) == 0;
     },
     [](const QString& path, const QStringList& texts) {
         const QString real = QFileInfo(path).absolutePath() + QStringLiteral("/real/") + QFileInfo(path).fileName();
         // A rename onto the link's own name would put an ordinary file in its place and leave the
         // real one with the old bytes.
         EXPECT_TRUE(S_ISLNK(statOf(path, true).st_mode));
         EXPECT_EQ(QFile::symLinkTarget(path), real);
         EXPECT_NE(fileBytes(real), EARLIER);
         // Other bytes than before is not enough, since an emptied file would pass that as well.
         EXPECT_GT(fileBytes(real).size(), 0);
         EXPECT_FALSE(told(texts).contains(QStringLiteral("Could not"))) << told(texts).toStdString();
     },
     [](const QString& file) {
         return QStringList{file, QStringLiteral("real")};
     },
     false, 0},
    {"SharedGroupFile",
     [](const QString& path) {
         const QByteArray name = QFile::encodeName(path);
         // The user id -1 leaves the owner as it is. Handing a file to a foreign group takes
         // special rights; without them this returns false and the case is skipped.
         return putEarlier(path) && ::chown(name.constData(), static_cast<uid_t>(-1), SHARED_GROUP) == 0 &&
                ::chmod(name.constData(), 0664) == 0;
     },
     [](const QString& path, const QStringList& texts) {
         EXPECT_NE(fileBytes(path), EARLIER);
         EXPECT_EQ(statOf(path).st_mode & 07777, 0664u);
         // A new file gets the group of its writer, so mode and group have to be carried over to
         // whatever replaces the earlier file.
         EXPECT_EQ(statOf(path).st_gid, SHARED_GROUP);
         EXPECT_FALSE(told(texts).contains(QStringLiteral("could not be kept"))) << told(texts).toStdString();
     },
     [](const QString& file) { return QStringList{file}; }, false, 0},
    {"FileOfTwoNames",
     [](const QString& path) {
         return putEarlier(path) && ::link(QFile::encodeName(path).constData(),
                                           QFile::encodeName(path + QStringLiteral(".2")).constData()) == 0;
     },
     [](const QString& path, const QStringList& texts) {
         EXPECT_NE(fileBytes(path), EARLIER);
         EXPECT_EQ(fileBytes(path + QStringLiteral(".2")), fileBytes(path));
         // Same inode means that both names still stand for one file. A rename over the first name
         // would give it a new inode and leave ".2" with the old bytes.
         EXPECT_EQ(statOf(path).st_ino, statOf(path + QStringLiteral(".2")).st_ino);
         EXPECT_FALSE(told(texts).contains(QStringLiteral("Could not"))) << told(texts).toStdString();
     },
     [](const QString& file) {
         return QStringList{file, file + QStringLiteral(".2")};
     },
     false, 0},
    {"FullDisk", [](const QString& path) { return putEarlier(path); },
     [](const QString& path, const QStringList&) { EXPECT_EQ(fileBytes(path), EARLIER); },
     [](const QString& file) { return QStringList{file}; }, true, ENOSPC},
};

// Runs each of the seven writers onto each of the five kinds of target. The functions take the
// base fixture, so the same table of writers also serves the kill test.
class WriterTargets : public Exports, public ::testing::WithParamInterface<std::tuple<TargetWriter, TargetKind>> {
public:
    static void landXml(Exports* t, const QString& folder, DialogScript& script)
    {
        script.dialog([folder](QDialog* d) {
            d->findChild<QWidget*>("filenameWidget")->findChild<QLineEdit*>()->setText(folder + "/doc.xml");
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        });
        // Yes to the question about the existing file, then OK to the box that tells success or
        // the refusal.
        script.box(QMessageBox::Yes).box(QMessageBox::Ok);
        t->root()->landXmlExportItem()->exportLandXml();
    }
    static void commonMP(Exports* t, const QString& folder, DialogScript& script)
    {
        script.dialog([folder](QDialog* d) {
            d->findChild<QWidget*>("folderWidget")->findChild<QLineEdit*>()->setText(folder);
            d->accept();
        });
        script.box(QMessageBox::Yes).box(QMessageBox::Ok);
        t->root()->commonMPExportItem()->exportCommonMPGrid();
    }
    static void stl(Exports* t, const QString& folder, DialogScript& script)
    {
        // The file name comes from the script, not from a real file dialog, so no question is
        // scripted. The OK is for an error and stays unused when the write succeeds.
        script.file(folder + "/terrain.stl").box(QMessageBox::Ok);
        landforge::readOnlyTinItemController(t->root()->tinItem())->exportAction()->trigger();
    }
    // Shared by polygons and polylines: the kind of shapefile follows from the group whose export
    // action is triggered.
    static void shapefile(Exports* t, const char* group, const QString& file, DialogScript& script)
    {
        script.file(file).box(QMessageBox::Ok);
        dynamic_cast<landforge::GeoDataGroupItemController*>(t->top()->findGroupItem(group)->controller())
            ->exportAction()
            ->trigger();
    }
    static void polygons(Exports* t, const QString& folder, DialogScript& script)
    {
        shapefile(t, "roughness", folder + "/rough.shp", script);
    }
    static void polylines(Exports* t, const QString& folder, DialogScript& script)
    {
        shapefile(t, "referenceinformation", folder + "/lines.shp", script);
    }
    static void saveAs(Exports* t, const QString& folder, DialogScript& script)
    {
        script.file(folder + "/river.eklp").box(QMessageBox::Ok);
        // The result is not looked at, because it depends on the kind of target; the checks judge
        // the files and the texts.
        t->w.saveProjectAs();
    }
    // Saved there first; the file then holds other bytes: Save asks, and
    // the user lets it overwrite them.
    static void save(Exports* t, const QString&, DialogScript& script)
    {
        // Takes no folder, since Save writes to where the project already lies; the test must have
        // saved it there beforehand.
        t->w.project()->projectFile()->setModified(true);
        script.box(QMessageBox::Yes).box(QMessageBox::Ok);
        t->w.saveProject();
    }
};

// The plain save has to stay the first entry: the kill test leaves it out by starting one further
// on. The first name in a list of files also matters there, as the one whose write is stopped.
const TargetWriter TARGET_WRITERS[] = {
    {"ProjectSave", &WriterTargets::save, {"river.eklp"}, {"river.eklp.lock"}},
    {"ProjectSaveAs", &WriterTargets::saveAs, {"river.eklp"}, {"river.eklp.lock"}},
    {"TinAsStl", &WriterTargets::stl, {"terrain.stl"}, {}},
    {"LandXml", &WriterTargets::landXml, {"doc.xml"}, {}},
    {"CommonMP",
     &WriterTargets::commonMP,
     {"CMP_cross_section.csv", "CMP_kilometer-post.csv", "CMP_longitudinal_section.csv"},
     {}},
    {"PolygonShapefile", &WriterTargets::polygons, {"rough.dbf", "rough.shp", "rough.shx"}, {}},
    {"PolylineShapefile", &WriterTargets::polylines, {"lines.dbf", "lines.shp", "lines.shx"}, {}},
};

// Every writer of the editor onto every kind of target, as the user meets
// them: a read-only file is refused with its reason and kept; a link stays
// a link and the file it names gets the new bytes; a file of a shared group
// keeps its mode 0664 and its group; the other name of a file sees the new
// bytes; a full disk leaves the earlier file byte for byte. Nothing else is
// left beside the files.
TEST_P(WriterTargets, AreKeptAsTheUserExpects)
{
    const TargetWriter& writer = std::get<0>(GetParam());
    const TargetKind& kind = std::get<1>(GetParam());
    testsupport::SmallFileSystem disk(sandbox.path("disk"), "1m");
    QString out = sandbox.path("out");
    if (kind.onSmallDisk) {
        // Skipped here and not earlier, so that a machine without the small disk still runs the
        // other four kinds.
        SKIP_WITHOUT_SMALL_FILE_SYSTEM(disk);
        out = disk.folder();
    }
    QDir().mkpath(out);
    if (writer.run == &WriterTargets::save) {
        // Before the targets are prepared, because prepare then puts other bytes into the saved
        // file, which is what makes Save ask.
        ASSERT_TRUE(w.saveProjectTo(w.project(), out + "/river.eklp"));
    }
    QStringList expected;
    for (const QString& f : writer.files) {
        // Returning false skips the test, for instance when the group of a file cannot be changed.
        if (!kind.prepare(out + "/" + f)) GTEST_SKIP() << "the case cannot be made here";
        expected << kind.names(f);
    }
    // The link kind names the folder "real" once for each file of the writer, three times for
    // CommonMP, while the listing has it once.
    expected.removeDuplicates();
    if (kind.onSmallDisk) {
        // After the earlier files were made, which need room themselves.
        ASSERT_TRUE(disk.leaveFree(4096));
        expected << "filler";
    }
    DialogScript script;
    // done() is not asked afterwards, because some scripted answers come to use only when the
    // write is refused.
    writer.run(this, out, script);
    for (const QString& f : writer.files) {
        SCOPED_TRACE(f.toStdString());
        kind.check(out + "/" + f, script.texts);
    }
    // The refusal has to name a target by its full path, with the system's text for the error
    // expected, such as EACCES for the read-only file.
    if (kind.refusal != 0) {
        bool named = false;
        for (const QString& f : writer.files) {
            named = named || told(script.texts)
                                 .contains(QStringLiteral("Could not overwrite %1: %2")
                                               .arg(QDir::toNativeSeparators(out + "/" + f),
                                                    QString::fromLocal8Bit(std::strerror(kind.refusal))));
        }
        EXPECT_TRUE(named) << told(script.texts).toStdString();
    }
    // The lock of a project file stands beside the file the link names.
    const QString lockFolder = QString(kind.name) == "SymbolicLink" ? out + "/real" : out;
    QStringList left = entriesOf(out);
    for (const QString& b : writer.besides) {
        // The lock is taken out of the list when it belongs in this folder. For a link it is not,
        // so a lock beside the link makes the comparison fail.
        if (lockFolder == out) left.removeAll(b);
    }
    EXPECT_EQ(left, sorted(expected));
    if (lockFolder != out) {
        // In the folder of the real files there may be the files and their locks, and no temporary
        // file.
        EXPECT_EQ(entriesOf(lockFolder), sorted(writer.files + writer.besides));
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, WriterTargets,
                         ::testing::Combine(::testing::ValuesIn(TARGET_WRITERS), ::testing::ValuesIn(TARGET_KINDS)),
                         [](const ::testing::TestParamInfo<std::tuple<TargetWriter, TargetKind>>& p) {
                             // Gives names such as LandXmlOntoFullDisk, so that one pair can be
                             // picked with a filter.
                             return std::string(std::get<0>(p.param).name) + "Onto" + std::get<1>(p.param).name;
                         });

// The same writers, run in a child process that is killed in the middle of a write.
class KilledWriters : public Exports, public ::testing::WithParamInterface<TargetWriter> {};

// Run as a child by the test below: the writer of KELPA_WRITER into the
// folder KELPA_WRITER_FOLDER, its writes noted where the parent's editor
// looks at its start (KELPA_WRITER_RECORDS).
TEST_P(KilledWriters, DISABLED_RunTheWriterGiven)
{
    // Turns a run of the disabled tests by hand into a skip: without the variable no name matches.
    if (qEnvironmentVariable("KELPA_WRITER") != GetParam().name) GTEST_SKIP() << "run as a child by the test below";
    // Has to come before the writer runs, so that its temporary files are noted in the folder
    // where the parent looks for them.
    guimisc::ReplacingFile::setRecordFolder(qEnvironmentVariable("KELPA_WRITER_RECORDS"));
    DialogScript script;
    GetParam().run(this, qEnvironmentVariable("KELPA_WRITER_FOLDER"), script);
    // Reached when the stop did not take place; the parent then cannot take the kept files for the
    // effect of a kill.
    FAIL() << "the writer was to be killed before its end";
}

// Each writer killed with SIGKILL as the new bytes of its first file begin
// to go out: the earlier files stand byte for byte; the temporary files it
// left beside them go at the next start of the editor, and nothing else is
// left.
TEST_P(KilledWriters, LeaveTheEarlierFilesAndNothingAfterTheNextStart)
{
    const TargetWriter& writer = GetParam();
    const QString out = sandbox.path("out");
    // A killed process runs no destructors, so the child's own sandbox would stay behind. With
    // TMPDIR set to here its temporary files lie in this test's sandbox.
    const QString tmp = sandbox.path("tmp");
    QDir().mkpath(out);
    QDir().mkpath(tmp);
    for (const QString& f : writer.files) ASSERT_TRUE(putEarlier(out + "/" + f));
    // The place in this sandbox's workspace where the next main window finds the notes of
    // unfinished writes.
    const QString records = QDir(sandbox.workspace()).absoluteFilePath(".writes");
    // Matches the temporary file of the writer's first file, for LandXml a hidden name beginning
    // with ".doc.xml.kelpa-" and ending in ".part". A change of how temporary files are named has
    // to be made here too.
    const QString stop = QStringLiteral("write:.%1.kelpa-*.part:0").arg(writer.files.front());
    // The full name of the test above for this writer, put together from the instantiation's
    // prefix, the fixture, the test and the parameter. Renaming one of them leaves the filter
    // without a match.
    const QString suite = QStringLiteral("Exports/KilledWriters.DISABLED_RunTheWriterGiven/") + writer.name;
    // Starts the running test program once more through /proc, which is there on Linux. The
    // child's test is disabled, so it needs the extra flag to run at all.
    ASSERT_TRUE(testsupport::killWhereItStops(QFile::symLinkTarget("/proc/self/exe"),
                                              {"--gtest_also_run_disabled_tests", "--gtest_filter=" + suite},
                                              {"KELPA_WRITER=" + QString(writer.name), "KELPA_WRITER_FOLDER=" + out,
                                               "KELPA_WRITER_RECORDS=" + records, "TMPDIR=" + tmp},
                                              stop));
    for (const QString& f : writer.files) EXPECT_EQ(fileBytes(out + "/" + f), EARLIER) << f.toStdString();
    QStringList left = entriesOf(out);
    // Proves that the kill hit an unfinished write: something besides the earlier files is there.
    // Otherwise the cleaning up below would have nothing to clean.
    EXPECT_GT(left.size(), writer.files.size());
    {
        // Building a main window is the next start of the editor, which clears what the notes
        // name; it is closed again at the end of the block.
        landforge::MainWindow next;
    }
    left = entriesOf(out);
    // The lock of a project file is set aside: the test is about the temporary files, and a killed
    // editor has no chance to remove its lock.
    for (const QString& b : writer.besides) left.removeAll(b);
    EXPECT_EQ(left, sorted(writer.files));
    for (const QString& f : writer.files) EXPECT_EQ(fileBytes(out + "/" + f), EARLIER) << f.toStdString();
    // The notes themselves must be gone as well, or each later start would go through them again.
    EXPECT_EQ(entriesOf(records), QStringList());
}

// Starts at the second writer. The plain save ignores the folder given and needs a project saved
// there first, which the child does not do.
INSTANTIATE_TEST_SUITE_P(Exports, KilledWriters, ::testing::ValuesIn(TARGET_WRITERS + 1, std::end(TARGET_WRITERS)),
                         [](const ::testing::TestParamInfo<TargetWriter>& p) { return std::string(p.param.name); });

} // namespace
