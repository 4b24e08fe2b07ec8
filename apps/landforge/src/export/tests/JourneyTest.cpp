// A whole session in the real main window: a create-mode project on survey
// points of the plane z = 10 + 0.01 x, the TIN, the move to edit mode, a
// swept mold and its soil volume, cross sections, reference lines and a
// roughness polygon, both exports before and after a save and reopen, and
// "Delete all" of the surface edits.

#include "EditsTestSupport.h"
#include "TestSupport.h"

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionGroupItemController.h"
#include "export/CommonMPExportDialog.h"
#include "export/CommonMPGridExporter.h"
#include "export/LandXmlDocument.h"
#include "export/LandXmlExportDialog.h"
#include "export/LandXmlExportItem.h"
#include "geodata/GeoDataGroupItem.h"
#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataTopItem.h"
#include "modelroots/CreateModeMainWindowModelRootItem.h"
#include "modewindows/CreateModeMainWindow.h"
#include "points/CoordinatePointsForTinItem.h"
#include "points/CoordinatePointsGroupItem.h"
#include "points/CoordinatePointsItem.h"
#include "points/CoordinatePointsForTinItemController.h"

#include "tin/core/Polygon.h"

#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QRegularExpression>

using namespace landforgetest;
using Exporter = landforge::CommonMPGridExporter;

namespace {

// Returns void because ASSERT_TRUE needs that. A failed open ends only this helper, so the caller
// carries on and fails later. The QFile destructor flushes and closes the file, so the text is on
// disk when the function returns and another process can read it.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The plane z = 10 + 0.01 x at the 101 x 101 whole metres of 0..100, as a
// GeoTIFF turned into points by "gdal_translate -of XYZ".
QString planeXyz(const EditorSandbox& sandbox)
{
    // The corner is shifted by half a cell so that the cell centres, which the XYZ output lists,
    // fall on whole metres: the first at -0.5 + 0.5 = 0, the last at 100.
    QByteArray asc = "ncols 101\nnrows 101\nxllcorner -0.5\nyllcorner -0.5\ncellsize 1\n";
    for (int j = 0; j <= 100; ++j) {
        // The grid format lists its rows from north to south, but z depends on i alone, so the row
        // order makes no difference. Column 37, for example, gets 10.37 in each row.
        for (int i = 0; i <= 100; ++i) {
            asc += QByteArray::number(10 + 0.01 * i, 'g', 10) + (i < 100 ? " " : "\n");
        }
    }
    writeText(sandbox.path("plane.asc"), asc);
    int code = -1;
    runTool("gdal_translate",
            {"-q", "-ot", "Float64", "-of", "GTiff", sandbox.path("plane.asc"), sandbox.path("plane.tif")}, &code);
    // EXPECT and not ASSERT, since a function that returns a value cannot use the ASSERT macros.
    EXPECT_EQ(code, 0);
    runTool("gdal_translate", {"-q", "-of", "XYZ", sandbox.path("plane.tif"), sandbox.path("plane.xyz")}, &code);
    EXPECT_EQ(code, 0);
    return sandbox.path("plane.xyz");
}

QString fileText(const QString& path)
{
    // An unreadable file gives an empty string, not a failure, so callers have to check for empty.
    // Latin-1 maps each byte to one character, which makes comparing two results a comparison of
    // bytes.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

// The steps build on one another. ASSERT stops the test where later lines need the result, for
// instance a pointer they dereference, while EXPECT lets the remaining steps run.
TEST(Journey, PointsToTinToEditsSectionsExportsReopenAndDeleteAll)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.resize(1200, 900);
    w.show();
    w.newCreateProject();
    auto create = dynamic_cast<landforge::CreateModeMainWindow*>(w.project()->projectWindow());
    ASSERT_TRUE(create);
    landforge::CreateModeMainWindowModelRootItem* croot = landforge::createModeRootItem(create->model());

    // Edit > Add/Import > "Coordinate points data", select all, copy, Create TIN.
    {
        const QString xyz = planeXyz(sandbox);
        DialogScript script;
        QMenu* menu = w.actionManager()->menus().addImport;
        // The menu is never popped up here, so the signal is emitted by hand to let entries that
        // are prepared on showing appear before the search.
        emit menu->aboutToShow();
        QAction* add = findAction(menu, "Coordinate points data");
        ASSERT_TRUE(add);
        // The answer is queued before trigger(), because the action's slot runs inside that call.
        script.file(xyz);
        add->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0);
    }
    ASSERT_EQ(croot->coordinatePointsGroupItem()->childItems().size(), 1u);
    auto imported = dynamic_cast<landforge::CoordinatePointsItem*>(croot->coordinatePointsGroupItem()->childItems()[0]);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->pointSet()->allPoints().size(), 101u * 101u);
    auto importedController = dynamic_cast<landforge::CoordinatePointsItemController*>(imported->controller());
    // Selection comes before copying, and both before the TIN is created. The count of 10201
    // points in the TIN below shows that none was lost on the way.
    importedController->selectAllPointsAction()->trigger();
    importedController->copyAction()->trigger();
    auto forTin = dynamic_cast<landforge::CoordinatePointsForTinItemController*>(
        croot->coordinatePointsForTinItem()->controller());
    {
        DialogScript script;
        script.dialog([](QDialog* d) { d->accept(); });
        forTin->createTinAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    ASSERT_TRUE(croot->tinItem()->tin());
    EXPECT_EQ(croot->tinItem()->tin()->pointCount(), 101 * 101);

    // "Save as Edit mode project", not saving the create-mode project first.
    const QString eklp = sandbox.path("journey.eklp");
    {
        DialogScript script;
        // The answers are listed in the order in which the questions come: first No to saving the
        // create-mode project, then the file name for the new one.
        script.box(QMessageBox::No).file(eklp);
        w.actionManager()->actions().saveAsEdit->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0) << script.texts.join('|').toStdString();
    }
    Editor ed{w};
    ASSERT_TRUE(ed.window());
    ed.window()->showMaximized();
    QApplication::processEvents();
    // Kept by value, so it outlives the close and reopen further down and still serves as the
    // reference after "Delete all".
    const std::set<Triple> baseSet = triangleSet(ed.base());
    EXPECT_EQ(triangleSet(ed.edited()), baseSet);

    // The Add mold swept from (30, 50) to (70, 50): the prism of 4 x 40 and
    // the two end wedges above the ground.
    ed.wholeMetrePixels();
    ed.addMold("Bank", trapezoid(true));
    ed.drawPath({{30, 50}, {70, 50}});
    ASSERT_EQ(ed.group()->edits().size(), 1u);
    // The wedges add about 0.222, giving 160.222. The relative tolerance of 1e-6 allows about
    // 0.00016, so leaving the wedges out would fail. The material of an Add mold counts as cut
    // here, and fill stays zero.
    const double cut = 160 + 34.0 / 27.0 * std::tan(10 * M_PI / 180);
    const Volumes exact = ed.vol();
    EXPECT_NEAR(exact.cut, cut, 1e-6 * cut);
    EXPECT_NEAR(exact.fill, 0.0, 1e-9);
    // The dialog shows six digits.
    const Volumes before = ed.soilVolume();
    EXPECT_NEAR(before.cut, cut, 1e-6 * cut);
    EXPECT_EQ(before.fill, 0.0);

    // Three cross sections by CSV import.
    landforge::EditModeMainWindowModelRootItem* root = ed.root();
    {
        // Each row holds a name and two end points. No.40 runs from (40, 30) to (40, 70), so it
        // crosses the mold's path at a right angle.
        writeText(sandbox.path("sections.csv"), "No.40,40,30,40,70\nNo.50,50,30,50,70\nNo.60,60,30,60,70\n");
        DialogScript script;
        script.file(sandbox.path("sections.csv"));
        dynamic_cast<landforge::CrossSectionGroupItemController*>(root->crossSectionGroupItem()->controller())
            ->importAction()
            ->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0);
    }
    ASSERT_EQ(root->crossSectionGroupItem()->crossSections().size(), 3u);

    // Reference lines and the roughness polygon.
    landforge::GeoDataGroupItem* reference = root->geoDataTopItem()->findGroupItem("referenceinformation");
    // Each line runs from x = 35 to 65 at a constant y between 30 and 70, so it crosses all three
    // sections. "C" lies on the mold's path.
    for (const auto& line :
         std::vector<std::pair<const char*, double>>{{"1", 35}, {"2", 40}, {"3", 60}, {"4", 65}, {"C", 50}}) {
        auto item = reference->createPolylineItem(line.first);
        item->setPolyline(new tin::core::Polyline({{35, line.second}, {65, line.second}}));
        reference->attachChildAtBack(item);
    }
    landforge::GeoDataGroupItem* roughness = root->geoDataTopItem()->findGroupItem("roughness");
    auto polygon = roughness->createPolygonItem("r");
    // Spans x from 45 to 55, so of the three sections only No.50, at x = 50, passes through it.
    polygon->setPolygon(new tin::core::Polygon({{45, 42}, {55, 42}, {55, 58}, {45, 58}}));
    polygon->setValue(0.035);
    roughness->attachChildAtBack(polygon);

    // Both exports, before and after a save, close and reopen.
    const QString folder = sandbox.path("out");
    // Asks ed for the window and the root on each call, because the second call works on the
    // reopened project. The root pointer taken earlier belongs to the project that is closed in
    // between.
    auto exportAll = [&](const QString& tag) {
        QDir().mkpath(folder + tag);
        landforge::CommonMPExportSetting s;
        s.folderName.setValue(folder + tag);
        s.riverName.setValue("river");
        s.surveyDate.setValue("2026");
        // Answers and records message boxes during both exports, so an unexpected one shows up in
        // the check at the end instead of blocking the run.
        testsupport::BoxAnswerer answerer(QMessageBox::Ok);
        EXPECT_TRUE(Exporter::exportFiles(s, ed.window()->model()));
        landforge::LandXmlExportSetting xs;
        xs.projectName.setValue("p");
        landforge::LandXmlContent content;
        EXPECT_TRUE(ed.root()->landXmlExportItem()->collectContent(xs, &content));
        EXPECT_TRUE(landforge::writeLandXmlFile(folder + tag + "/doc.xml", content));
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('|').toStdString();
    };
    exportAll("/before");
    ASSERT_TRUE(w.saveProjectTo(w.project(), eklp));
    ASSERT_TRUE(w.closeProject());
    w.openProject(eklp);
    ASSERT_TRUE(ed.window());
    ed.window()->showMaximized();
    QApplication::processEvents();
    exportAll("/after");
    // The two exports run at different moments, so attributes such as time="10:20:30" are removed
    // before comparing. The leading space keeps longer attribute names that merely end in "date"
    // or "time" in the comparison.
    const QRegularExpression stamp(" (date|time)=\"[^\"]*\"");
    for (const char* name : {Exporter::KILOMETER_POST_FILE, Exporter::LONGITUDINAL_SECTION_FILE,
                             Exporter::CROSS_SECTION_FILE, "/doc.xml"}) {
        const QString b = fileText(folder + "/before" + name);
        // Without this check, two missing files would compare as equal empty strings.
        EXPECT_FALSE(b.isEmpty()) << name;
        EXPECT_EQ(QString(b).remove(stamp), fileText(folder + "/after" + name).remove(stamp)) << name;
    }
    const Volumes after = ed.soilVolume();
    // Exact equality is intended: both values come through the same dialog, and the reloaded edit
    // has to reproduce the same figure.
    EXPECT_EQ(after.cut, before.cut);
    EXPECT_EQ(after.fill, before.fill);

    // "Delete all" of the surface edits: the base TIN again, no volume.
    {
        DialogScript script;
        script.box(QMessageBox::Yes);
        ed.controller()->deleteAllAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(ed.captions().isEmpty());
    // The reference set dates from before the save, so this also shows that the base triangles
    // came through the reopen unchanged.
    EXPECT_EQ(triangleSet(ed.edited()), baseSet);
    const Volumes none = ed.soilVolume();
    EXPECT_EQ(none.cut, 0.0);
    EXPECT_EQ(none.fill, 0.0);
}
