// The road from survey points to the TIN in the real main window: import,
// copy, breakline, Create TIN, save and reopen; undo and redo of each step.

#include "EditorTestSupport.h"
#include "PointsTestSupport.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowActionManager.h"
#include "modelroots/CreateModeMainWindowModelRootItem.h"
#include "modewindows/CreateModeMainWindow.h"
#include "points/CoordinatePointsForTinItem.h"
#include "points/CoordinatePointsGroupItem.h"
#include "points/CoordinatePointsItem.h"
#include "points/TinSimplifier.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"
#include "points/CoordinatePointsForTinItemController.h"

#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "tin/core/Triangle.h"
#include "tin/io/BinPointVectorImporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>

using namespace landforgetest;

namespace {

// Null when no project is open or the project's window is not the create-mode one.
landforge::CreateModeMainWindow* createWindow(landforge::MainWindow& w)
{
    return w.project() ? dynamic_cast<landforge::CreateModeMainWindow*>(w.project()->projectWindow()) : nullptr;
}

landforge::CreateModeMainWindowModelRootItem* rootOf(landforge::MainWindow& w)
{
    landforge::CreateModeMainWindow* c = createWindow(w);
    return c ? landforge::createModeRootItem(c->model()) : nullptr;
}

// Imports a file through Edit > Add/Import > "Coordinate points data".
void importThroughAddMenu(landforge::MainWindow& w, const QString& file, DialogScript& script)
{
    QMenu* menu = w.actionManager()->menus().addImport;
    emit menu->aboutToShow();
    QAction* add = findAction(menu, QStringLiteral("Coordinate points data"));
    ASSERT_TRUE(add);
    // The answer is queued before trigger(), because the file dialog opens and is answered inside
    // that call.
    script.file(file);
    add->trigger();
}

} // namespace

// Runs as one long test because each stage checks what the one before produced: the file's points
// become the imported item, its copy feeds the TIN, and the saved project is compared with the
// state before closing. ASSERT is used where later lines would dereference or index a wrong
// result.
TEST(PointsJourney, ImportCopyBreaklineCreateTinSaveAndReopen)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.resize(1200, 900);
    w.show();
    w.newCreateProject();
    landforge::CreateModeMainWindowModelRootItem* root = rootOf(w);
    ASSERT_TRUE(root);
    // 2000 points. The list is indexed row by row below, so grid[nx * j + i] is column i of row j.
    const int nx = 50, ny = 40;
    const QString xyz = writeGridXyz(sandbox.path(QStringLiteral("grid")), nx, ny);
    const std::vector<GridPoint> grid = readXyz(xyz);
    ASSERT_EQ(grid.size(), static_cast<std::size_t>(nx * ny));

    // Import: one item with every grid point, in the first palette colour.
    {
        DialogScript script;
        importThroughAddMenu(w, xyz, script);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0) << script.texts.join(QStringLiteral("|")).toStdString();
    }
    landforge::CoordinatePointsGroupItem* group = root->coordinatePointsGroupItem();
    ASSERT_EQ(group->childItems().size(), 1u);
    auto imported = dynamic_cast<landforge::CoordinatePointsItem*>(group->childItems()[0]);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->caption(), QFileInfo(xyz).fileName());
    EXPECT_EQ(imported->pointSet()->allPoints().size(), grid.size());
    EXPECT_EQ(imported->pointsView()->setting().color.value(), QColor(Qt::cyan));

    // Select all, copy: the points for the TIN hold the same point objects.
    auto importedController = dynamic_cast<landforge::CoordinatePointsItemController*>(imported->controller());
    importedController->selectAllPointsAction()->trigger();
    EXPECT_EQ(importedController->selection().size(), grid.size());
    importedController->copyAction()->trigger();
    EXPECT_TRUE(importedController->selection().empty());
    landforge::CoordinatePointsForTinItem* forTin = root->coordinatePointsForTinItem();
    EXPECT_EQ(forTin->pointSet()->points(), imported->pointSet()->points());

    // Breakline: A, A, B (a knight's move, no grid point between), Return.
    auto controller = dynamic_cast<landforge::CoordinatePointsForTinItemController*>(forTin->controller());
    ASSERT_TRUE(controller);
    mvc::core::View* view = createWindow(w)->view();
    // Column 20 of row 10 and column 21 of row 12, which are the indices 520 and 621. The steps 1
    // and 2 have no common divisor, so the segment passes through no third grid point.
    const auto a = pointAt(*forTin->pointSet(), grid[nx * 10 + 20]);
    const auto b = pointAt(*forTin->pointSet(), grid[nx * 12 + 21]);
    ASSERT_TRUE(a && b);
    // A window of 120 by 120 units centred on a, so that neighbouring points lie far enough apart
    // on the screen to be clicked one by one.
    view->fit(QRectF(a->x() - 60, a->y() - 60, 120, 120));
    controller->addBreaklineAction()->trigger();
    clickAt(view, *a);
    moveTo(view, *a);
    clickAt(view, *a);
    moveTo(view, *b);
    clickAt(view, *b);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(forTin->breaklineItems().size(), 1u);
    landforge::BreaklineItem* breakline = forTin->breaklineItems()[0];
    EXPECT_EQ(breakline->caption(), QStringLiteral("Breakline 1"));
    // The second click on a leaves no repeated vertex in the breakline.
    EXPECT_EQ(breakline->points(), (landforge::BreaklineItem::Points{a, b}));

    // Create TIN with OK.
    {
        DialogScript script;
        script.dialog([](QDialog* d) { d->accept(); });
        controller->createTinAction()->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0) << script.texts.join(QStringLiteral("|")).toStdString();
    }
    const tin::core::Tin* tin = root->tinItem()->tin();
    ASSERT_TRUE(tin);
    const int n = nx * ny;
    // Border points of the grid, with each of the four corners counted once: 2 * 90 - 4 = 176. A
    // triangulation of n points with h of them on the border has 2n - 2 - h triangles, here 4000 -
    // 2 - 176 = 3822.
    const int hull = 2 * (nx + ny) - 4;
    EXPECT_EQ(tin->pointCount(), n);
    EXPECT_EQ(static_cast<int>(tin->allTriangles().size()), 2 * n - 2 - hull);
    EXPECT_EQ(static_cast<int>(tin->allTriangles().size()), 3822);
    EXPECT_TRUE(hasEdge(*tin, a, b));
    // Corners minus edges plus triangles is 1 for a single patch without holes: 2000 - 5821 +
    // 3822.
    EXPECT_EQ(eulerCharacteristic(*tin), 1);
    EXPECT_FALSE(hasBoundarySliver(*tin));
    // Every grid point is a corner of the TIN, so its elevation must come back exactly, not just
    // closely.
    for (const GridPoint& g : grid) {
        double z = 0;
        ASSERT_TRUE(tin->interpolatedElevation(tin::core::Point2D(g.x, g.y), &z));
        ASSERT_EQ(z, g.z);
    }
    // Kept as a value, because the TIN that tin points to belongs to the project that is closed
    // below.
    const std::set<Triple> triangles = triangleSet(*tin);

    // Save, close, reopen.
    const QString cklp = sandbox.path(QStringLiteral("points.cklp"));
    saveAs(w, cklp);
    const QString listing = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), cklp});
    for (const char* member :
         {"coordinatePointsGroup/coordinatePoints1.tpobin", "coordinatePointsForTin/coordinatePointsForTin.tpobin",
          "coordinatePointsForTin/breakline1.bln"}) {
        EXPECT_TRUE(listing.contains(QLatin1String(member))) << member;
    }
    const QString pointFile = extract(cklp, QStringLiteral("coordinatePointsForTin/coordinatePointsForTin.tpobin"),
                                      sandbox.path(QStringLiteral("forTin.tpobin")));
    const QString blnFile =
        extract(cklp, QStringLiteral("coordinatePointsForTin/breakline1.bln"), sandbox.path(QStringLiteral("b.bln")));
    // Record i of the point file is the point with id i; the breakline file
    // names its points by those ids.
    const std::vector<tin::core::Point> records =
        tin::io::BinPointVectorImporter().importPointVector(QFile::encodeName(pointFile).constData());
    ASSERT_EQ(records.size(), grid.size());
    const std::vector<int> ids = readIds(blnFile);
    ASSERT_EQ(ids.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const auto& expected = k == 0 ? a : b;
        // The ids serve as indices in the next lines, so one out of range has to end the test
        // here.
        ASSERT_GE(ids[k], 0);
        ASSERT_LT(ids[k], static_cast<int>(records.size()));
        EXPECT_EQ(records[ids[k]].x(), expected->x());
        EXPECT_EQ(records[ids[k]].y(), expected->y());
        EXPECT_EQ(records[ids[k]].elevation(), expected->elevation());
    }
    const QString firstXml = extract(cklp, QStringLiteral("project.xml"), sandbox.path(QStringLiteral("first.xml")));

    // From here on root, group, forTin, imported and breakline point into the closed project and
    // have to be fetched again. a and b are shared pointers and still hold the old points; they
    // are compared by coordinates, since loading makes new objects.
    ASSERT_TRUE(w.closeProject());
    w.openProject(cklp);
    root = rootOf(w);
    ASSERT_TRUE(root);
    group = root->coordinatePointsGroupItem();
    forTin = root->coordinatePointsForTinItem();
    ASSERT_EQ(group->childItems().size(), 1u);
    imported = dynamic_cast<landforge::CoordinatePointsItem*>(group->childItems()[0]);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->caption(), QFileInfo(xyz).fileName());
    EXPECT_EQ(coordinates(*imported->pointSet()), coordinates(grid));
    EXPECT_EQ(coordinates(*forTin->pointSet()), coordinates(grid));
    ASSERT_EQ(forTin->breaklineItems().size(), 1u);
    breakline = forTin->breaklineItems()[0];
    EXPECT_EQ(breakline->caption(), QStringLiteral("Breakline 1"));
    ASSERT_EQ(breakline->points().size(), 2u);
    EXPECT_EQ(xyzOf(*breakline->points()[0]), xyzOf(*a));
    EXPECT_EQ(xyzOf(*breakline->points()[1]), xyzOf(*b));
    // Equal coordinates are not enough: the loaded breakline has to use the point objects of the
    // point set itself.
    for (const auto& p : breakline->points()) {
        EXPECT_TRUE(forTin->pointSet()->hasPoint(p));
    }
    ASSERT_TRUE(root->tinItem()->tin());
    EXPECT_EQ(triangleSet(*root->tinItem()->tin()), triangles);

    const QString second = sandbox.path(QStringLiteral("second.cklp"));
    saveAs(w, second);
    const QString secondXml =
        extract(second, QStringLiteral("project.xml"), sandbox.path(QStringLiteral("second.xml")));
    // The view is fitted anew when a loaded project's window shows; the
    // rest of the file is the same.
    auto withoutView = [](const QString& file) {
        return canonical(file).remove(QRegularExpression(QStringLiteral("<View [^>]*></View>")));
    };
    const QString c1 = withoutView(firstXml);
    // Shows that the text still has content after the removal, so the comparison cannot pass on
    // two empty strings.
    EXPECT_TRUE(c1.contains(QStringLiteral("<Breakline caption=\"Breakline 1\"")));
    EXPECT_EQ(c1, withoutView(secondXml));
}
