// Geographic data in the real main window: polygons and polylines drawn and
// edited on the offscreen main view, saved and reopened, exchanged with
// shapefiles that GDAL's tools make and read, and every command undone and
// redone.

#include "EditorTestSupport.h"
#include "PointsTestSupport.h"
#include "ShpTestSupport.h"

#include "geodata/GeoDataGroupItem.h"
#include "geodata/GeoDataGroupItemController.h"
#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataTopItem.h"
#include "mainwindow/MainWindow.h"
#include "modelroots/CreateModeMainWindowModelRootItem.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "geodata/GeoDataPolygonItemController.h"
#include "geodata/GeoDataShapeEditor.h"

#include "guimisc/dialog/InformationDialog.h"
#include "guimisc/widget/RealNumberEditWidget.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "tin/core/Polygon.h"
#include "tin/io/BinPolygonImporter.h"
#include "tinshp/ShpPolygonWriter.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <shapefil.h>
#include <limits>
#include <QRadioButton>
#include <QWizard>
#include <QAbstractButton>
#include <QDataStream>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <geos/geom/Geometry.h>
#include <geos/io/WKTReader.h>

#include <memory>

using namespace landforgetest;
using landforge::GeoDataGroupItem;
using landforge::GeoDataPolygonItem;
using landforge::GeoDataPolylineItem;
using landforge::GeoDataShapeEditor;

namespace {

using XY = std::pair<double, double>;
using XYs = std::vector<XY>;

// Drops z and the ids and keeps the order of the vertices. The pairs are compared with exact
// equality of doubles, without a tolerance, which is why exactView() checks that the clicked
// pixels map to exact world points.
XYs xys(const tin::core::PlaneShape& shape)
{
    XYs out;
    for (const auto& p : shape.points()) {
        out.emplace_back(p.x(), p.y());
    }
    return out;
}

tin::core::Point pt(double x, double y) { return tin::core::Point(x, y, 0); }

// Each test gets its own sandbox folder and its own main window. The helpers look up the window,
// the root item and the groups again on each call, because closing and opening a project replaces
// all of them; an item pointer kept by a test is good only as long as its project stays open.
class GeoData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Turned off before anything is drawn, so that the dialog scripts meet only the dialogs
        // that a test means to answer.
        guimisc::dialog::InformationDialog::setSuppressed(QStringLiteral("geodatapolygoninit"), true);
        guimisc::dialog::InformationDialog::setSuppressed(QStringLiteral("geodatapolylineinit"), true);
        w.resize(1200, 900);
        w.show();
    }

    void newEdit()
    {
        w.newEditProject();
        // A failed ASSERT returns from this helper only. The calling test goes on, so the tests
        // that reopen a project check editRoot() again themselves.
        ASSERT_TRUE(editRoot());
        exactView();
    }

    landforge::EditModeMainWindow* editWindow()
    {
        // Null both when no project is open and when the open project has a create mode window;
        // view() and top() use the second case to tell the two modes apart.
        return w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
    }
    landforge::EditModeMainWindowModelRootItem* editRoot()
    {
        auto e = editWindow();
        return e ? landforge::editModeRootItem(e->model()) : nullptr;
    }
    mvc::core::View* view()
    {
        if (auto e = editWindow()) {
            return e->view();
        }
        // Reached when the window is not an edit mode one. The project itself is not tested here,
        // so a project has to be open when view() is called.
        auto c = dynamic_cast<landforge::CreateModeMainWindow*>(w.project()->projectWindow());
        return c ? c->view() : nullptr;
    }
    landforge::GeoDataTopItem* top()
    {
        if (auto r = editRoot()) {
            return r->geoDataTopItem();
        }
        auto c = dynamic_cast<landforge::CreateModeMainWindow*>(w.project()->projectWindow());
        return landforge::createModeRootItem(c->model())->geoDataTopItem();
    }
    GeoDataGroupItem* group(const char* name) { return top()->findGroupItem(QLatin1String(name)); }
    landforge::GeoDataGroupItemController* groupController(const char* name)
    {
        // The group has to exist in the current mode, as findGroupItem() returns null for an
        // unknown name. In create mode only "referenceinformation" can be asked for.
        return dynamic_cast<landforge::GeoDataGroupItemController*>(group(name)->controller());
    }
    QUndoStack* stack() { return w.project()->undoStack(); }

    // 16 pixels a unit around the origin: the clicked pixels are exact
    // world points.
    void exactView()
    {
        mvc::core::View* v = view();
        v->setAngleDegree(0);
        v->setScale(16);
        v->setCenterPoint(QPointF(4, 2));
        // These are points the tests click or drag to. One unit is 16 pixels, so (10, 0) and (12,
        // 2) lie 32 pixels apart in each direction. If the view rounded any of them, the exact
        // comparisons of vertices would fail later for a reason hard to see, so the mapping is
        // checked here first.
        for (const XY& p : XYs{{0, 0}, {10, 0}, {0, 5}, {12, 2}, {0, 2}}) {
            ASSERT_EQ(v->rconv(pixelOf(v, p.first, p.second)), QPointF(p.first, p.second));
        }
    }

    // Add Polygon in the group, clicks at the points, Enter; the value
    // dialog is answered with answer.
    GeoDataPolygonItem* drawPolygon(const char* groupName, const XYs& points,
                                    std::function<void(QDialog*)> answer = nullptr)
    {
        groupController(groupName)->addPolygonAction()->trigger();
        // A new item is put at the front of its group, so the front child right after the trigger
        // is the polygon just begun.
        auto polygon = dynamic_cast<GeoDataPolygonItem*>(group(groupName)->childItems().front());
        mvc::core::View* v = view();
        for (const XY& p : points) {
            // The move comes first because the editor follows the pointer: what a click does
            // depends on the mode that the last move left.
            moveTo(v, pt(p.first, p.second));
            clickAt(v, pt(p.first, p.second));
        }
        // The script has to be in place before the key press, because the value dialog is modal
        // and keyClick() returns only after it has closed. Without an answer the script stays
        // empty, and a dialog that shows up all the same is counted as unexpected.
        DialogScript script;
        if (answer) {
            script.dialog(answer);
        }
        QTest::keyClick(v, Qt::Key_Return);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0);
        return polygon;
    }

    GeoDataPolylineItem* drawPolyline(const char* groupName, const XYs& points)
    {
        groupController(groupName)->addPolylineAction()->trigger();
        auto polyline = dynamic_cast<GeoDataPolylineItem*>(group(groupName)->childItems().front());
        mvc::core::View* v = view();
        for (const XY& p : points) {
            moveTo(v, pt(p.first, p.second));
            clickAt(v, pt(p.first, p.second));
        }
        // No script is set up here, as finishing a polyline asks for no value.
        QTest::keyClick(v, Qt::Key_Return);
        return polyline;
    }

    // The saved project as canonical "project.xml" followed by the geodata
    // files by name.
    QString savedWithGeoData(const QString& archive)
    {
        QString s = snapshot(w, archive);
        // The listing is read from the archive that snapshot() has just been given, one name a
        // line. The order of the names is that of the archive, so two results are equal only if
        // the same files are stored in the same order.
        const QStringList names = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive}).split('\n');
        for (const QString& n : names) {
            if (n.startsWith(QLatin1String("geoData/")) && n.endsWith(QLatin1String(".dat"))) {
                // Written as hex so that the binary vertices can be part of one string, and a
                // difference of a single byte makes two states unequal.
                s += '\n' + n + ' ' + QString::fromLatin1(member(archive, n).toHex());
            }
        }
        return s;
    }

    // Every stored polygon's and polyline's caption and vertices, by group.
    QString contents()
    {
        QString s;
        for (mvc::core::ModelItem* g : top()->childItems()) {
            // One line a group, as in "deadarea: Polygon1[1;(0 0)(10 0)(0 5)]". A polyline has no
            // value part: "referenceinformation: C[(0 0)(10 0)]". Plain text can be kept across
            // closing and reopening a project, where the items themselves are gone.
            s += static_cast<GeoDataGroupItem*>(g)->name() + ':';
            for (mvc::core::ModelItem* c : g->childItems()) {
                s += ' ' + c->caption() + '[';
                const tin::core::PlaneShape* shape = nullptr;
                if (auto p = dynamic_cast<GeoDataPolygonItem*>(c)) {
                    shape = p->polygon();
                    s += p->value().toString() + ';';
                } else {
                    shape = static_cast<GeoDataPolylineItem*>(c)->polyline();
                }
                for (const XY& xy : xys(*shape)) {
                    // 17 significant digits are enough to tell any two different doubles apart, so
                    // equal text means equal coordinates and not merely close ones.
                    s += QStringLiteral("(%1 %2)").arg(xy.first, 0, 'g', 17).arg(xy.second, 0, 'g', 17);
                }
                s += ']';
            }
            s += '\n';
        }
        return s;
    }

    // Declared before the window, so the sandbox is set up first and is destroyed only after the
    // window has gone.
    EditorSandbox sandbox;
    landforge::MainWindow w;
};

// The index is the position in the combo box. In "deadarea" and "vegetationdensity" the positions
// equal the stored values, so index 1 in "deadarea" gives "Dead" and the value 1.
void chooseEnum(QDialog* d, int index)
{
    d->findChild<QComboBox*>()->setCurrentIndex(index);
    d->accept();
}

} // namespace

// Takes one polygon through drawing, saving, dragging, inserting and removing. The steps build on
// each other: the undo calls near the end count on exactly the insertion and the removal being on
// top of the stack, so a command added in between would shift them.
TEST_F(GeoData, DrawPolygonSaveDragInsertRemove)
{
    newEdit();
    // The finish asks the value and cannot be cancelled: Cancel and Escape
    // leave the dialog open; "Dead" and OK end it.
    bool stayedOpen = false;
    // The three ways to dismiss a dialog are tried in turn before the real answer. The flag can be
    // captured by reference because drawPolygon() returns only after the dialog has ended.
    GeoDataPolygonItem* polygon = drawPolygon("deadarea", {{0, 0}, {10, 0}, {0, 5}}, [&stayedOpen](QDialog* d) {
        d->reject();
        QTest::keyClick(d, Qt::Key_Escape);
        d->close();
        stayedOpen = d->isVisible();
        chooseEnum(d, 1);
    });
    ASSERT_TRUE(polygon);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(polygon->caption(), QStringLiteral("Polygon1"));
    EXPECT_EQ(xys(*polygon->polygon()), (XYs{{0, 0}, {10, 0}, {0, 5}}));
    EXPECT_EQ(polygon->value(), QVariant(1));
    auto controller = dynamic_cast<landforge::GeoDataPolygonItemController*>(polygon->controller());
    EXPECT_EQ(controller->mode(), GeoDataShapeEditor::Idle);
    EXPECT_FALSE(controller->removeVertexAction()->isEnabled());

    // Saved as the 52 bytes of the geodata file, which read back.
    const QString eklp = sandbox.path(QStringLiteral("geo.eklp"));
    saveAs(w, eklp);
    QByteArray expected;
    {
        // The file is a 4 byte count followed by x and y as 8 byte doubles, so three vertices take
        // 4 + 3 * 16 = 52 bytes. QDataStream writes big endian unless told otherwise, hence the
        // explicit byte order.
        QDataStream out(&expected, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        out << qint32(3) << 0.0 << 0.0 << 10.0 << 0.0 << 0.0 << 5.0;
    }
    ASSERT_EQ(expected.size(), 52);
    const QString table = sandbox.path(QStringLiteral("table.dat"));
    const QString saved = sandbox.path(QStringLiteral("saved.dat"));
    shptest::writeFile(table, expected);
    shptest::writeFile(saved, member(eklp, QStringLiteral("geoData/deadarea/geodata1.dat")));
    // Starts at a value that cmp does not give for equal files, so the check below cannot pass
    // just because no exit code was set.
    int code = -1;
    runTool(QStringLiteral("cmp"), {table, saved}, &code);
    EXPECT_EQ(code, 0);
    std::unique_ptr<tin::core::Polygon> read(tin::io::BinPolygonImporter().importPolygon(QFile::encodeName(saved)));
    EXPECT_EQ(xys(*read), (XYs{{0, 0}, {10, 0}, {0, 5}}));
    for (const auto& p : read->points()) {
        // The file stores only coordinates, so the points read back carry the id -1.
        EXPECT_EQ(p.id(), -1);
    }

    // A drag of 20 moves is one undo step; one undo puts the vertex back.
    mvc::core::View* v = view();
    // The hover decides what the press will do: only with the pointer over a vertex does the press
    // below take hold of that vertex.
    moveTo(v, pt(10, 0));
    EXPECT_EQ(controller->mode(), GeoDataShapeEditor::OverVertex);
    const int before = stack()->count();
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 10, 0));
    for (int i = 1; i <= 20; ++i) {
        // The pointer goes from (10, 0) in steps of 0.1 to (12, 2), with the left button reported
        // as held. Each move changes the vertex, yet the stack may grow by one command only, so
        // the moves have to merge.
        sendMove(v, pixelOf(v, 10 + 0.1 * i, 0.1 * i), Qt::LeftButton);
    }
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 12, 2));
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(xys(*polygon->polygon()), (XYs{{0, 0}, {12, 2}, {0, 5}}));
    stack()->undo();
    EXPECT_EQ(xys(*polygon->polygon()), (XYs{{0, 0}, {10, 0}, {0, 5}}));

    // Inserting on the closing edge makes vertex 0.
    controller->addVertexAction()->trigger();
    moveTo(v, pt(0, 2));
    EXPECT_EQ(controller->mode(), GeoDataShapeEditor::AddVertexOverEdge);
    clickAt(v, pt(0, 2));
    // (0, 2) lies on the edge from the last vertex (0, 5) back to the first (0, 0). The new vertex
    // becomes number 0 and the others move up by one, so (0, 5) goes from number 2 to number 3.
    EXPECT_EQ(xys(*polygon->polygon()), (XYs{{0, 2}, {0, 0}, {10, 0}, {0, 5}}));
    // The action works for one click: after the insertion it is no longer checked, and the next
    // click does not insert again.
    EXPECT_FALSE(controller->addVertexAction()->isChecked());

    // Four vertices can lose one, three cannot.
    EXPECT_TRUE(controller->removeVertexAction()->isEnabled());
    controller->removeVertexAction()->trigger();
    moveTo(v, pt(10, 0));
    EXPECT_EQ(controller->mode(), GeoDataShapeEditor::RemoveVertexOverVertex);
    clickAt(v, pt(10, 0));
    EXPECT_EQ(xys(*polygon->polygon()), (XYs{{0, 2}, {0, 0}, {0, 5}}));
    EXPECT_FALSE(controller->removeVertexAction()->isEnabled());

    // A hovered vertex that an undo took away: the press tests again where
    // it is instead of reaching past the vertices.
    stack()->undo(); // the removal
    // Calling trigger() on a disabled action does nothing, so the action is enabled by hand to
    // reach the removal mode whatever its state is after the undo.
    controller->removeVertexAction()->setEnabled(true);
    controller->removeVertexAction()->trigger();
    moveTo(v, pt(0, 5));
    EXPECT_EQ(controller->mode(), GeoDataShapeEditor::RemoveVertexOverVertex);
    stack()->undo(); // the insertion: vertex 3 is gone
    EXPECT_EQ(xys(*polygon->polygon()), (XYs{{0, 0}, {10, 0}, {0, 5}}));
    // The hover found (0, 5) as vertex 3, but the polygon now has the vertices 0 to 2 and (0, 5)
    // is number 2. The press looks again and removes the right one. Two vertices remain, fewer
    // than the action normally allows, because it was enabled by hand above.
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 0, 5));
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 0, 5));
    EXPECT_EQ(xys(*polygon->polygon()), (XYs{{0, 0}, {10, 0}}));
}

TEST_F(GeoData, FinishRightAfterFirstClickAndUndoOfFinish)
{
    newEdit();
    // Enter after one click: an empty polygon, no dialog in a group without value.
    groupController("referenceinformation")->addPolygonAction()->trigger();
    auto empty = dynamic_cast<GeoDataPolygonItem*>(group("referenceinformation")->childItems().front());
    clickAt(view(), pt(0, 0));
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_TRUE(empty->polygon()->empty());
    EXPECT_EQ(empty->value(), QVariant(0));
    // A move after the finish has to leave the editor idle; if the definition were still running,
    // the pointer would go on shaping the polygon.
    moveTo(view(), pt(1, 1));
    EXPECT_EQ(dynamic_cast<landforge::GeoDataPolygonItemController*>(empty->controller())->mode(),
              GeoDataShapeEditor::Idle);

    // The finish takes back only the shape's own definition command.
    GeoDataPolygonItem* polygon = drawPolygon("roughness", {{0, 0}, {10, 0}, {0, 5}}, [](QDialog* d) {
        d->findChild<guimisc::widget::RealNumberEditWidget*>()->setValue(0.035);
        d->accept();
    });
    EXPECT_EQ(polygon->value().toDouble(), 0.035);
    auto controller = dynamic_cast<landforge::GeoDataPolygonItemController*>(polygon->controller());
    // Undoing the finish gives the value back and returns to drawing.
    stack()->undo();
    // The value was set by the finish command itself, so undoing that command takes it away
    // together with the finish, while the drawn vertices stay.
    EXPECT_TRUE(polygon->value().isNull());
    EXPECT_EQ(controller->mode(), GeoDataShapeEditor::Defining);
    EXPECT_EQ(xys(*polygon->polygon()), (XYs{{0, 0}, {10, 0}, {0, 5}}));
    // Another item's command on top: the finish leaves it alone and only
    // ends the definition.
    empty->controller()->deleteMeSilently();
    const int count = stack()->count();
    ASSERT_EQ(controller->mode(), GeoDataShapeEditor::Defining);
    {
        DialogScript script;
        script.dialog([](QDialog* d) { d->accept(); });
        QTest::keyClick(view(), Qt::Key_Return);
        EXPECT_TRUE(script.done());
    }
    // Finishing takes back the command on top only if it is this shape's own definition. Here the
    // top is the deletion, so the finish is simply added. Were the deletion undone by mistake, the
    // other group would have its polygon back, which the next check would show.
    EXPECT_EQ(stack()->count(), count + 1);
    EXPECT_TRUE(group("referenceinformation")->childItems().empty());
    EXPECT_EQ(xys(*polygon->polygon()), (XYs{{0, 0}, {10, 0}, {0, 5}}));
    EXPECT_EQ(controller->mode(), GeoDataShapeEditor::Idle);
}

// Puts something in each of the five groups, with two polygons in "roughness" and both kinds of
// shape in "referenceinformation", so that a mix-up of order, value or type between saving and
// loading shows in the text of contents().
TEST_F(GeoData, SaveAndReopenEveryGroupAndCreateModePolylines)
{
    newEdit();
    drawPolygon("roughness", {{0, 0}, {10, 0}, {0, 5}}, [](QDialog* d) {
        d->findChild<guimisc::widget::RealNumberEditWidget*>()->setValue(0.03);
        d->accept();
    });
    drawPolygon("roughness", {{1, 1}, {4, 1}, {4, 4}, {1, 4}}, [](QDialog* d) {
        d->findChild<guimisc::widget::RealNumberEditWidget*>()->setValue(0.05);
        d->accept();
    });
    drawPolygon("deadarea", {{0, 0}, {2, 0}, {0, 2}}, [](QDialog* d) { chooseEnum(d, 1); });
    drawPolygon("vegetationheight", {{3, 3}, {5, 3}, {3, 5}}, [](QDialog* d) {
        d->findChild<guimisc::widget::RealNumberEditWidget*>()->setValue(1.5);
        d->accept();
    });
    drawPolygon("vegetationdensity", {{6, 0}, {8, 0}, {6, 2}}, [](QDialog* d) { chooseEnum(d, 0); });
    drawPolyline("referenceinformation", {{0, 0}, {10, 0}, {12, 2}});
    drawPolygon("referenceinformation", {{0, 1}, {1, 1}, {1, 2}});
    const QString before = contents();
    const QString eklp = sandbox.path(QStringLiteral("all.eklp"));
    saveAs(w, eklp);
    // Closing destroys the items, so from here on only the text taken before can be compared.
    ASSERT_TRUE(w.closeProject());
    w.openProject(eklp);
    ASSERT_TRUE(editRoot());
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(static_cast<int>(top()->childItems().size()), 5);

    // Create mode keeps its reference polylines under "GeoDataTop".
    ASSERT_TRUE(w.closeProject());
    w.newCreateProject();
    // The new project comes with a new view, so the scale and the centre have to be set again
    // before clicking.
    exactView();
    drawPolyline("referenceinformation", {{0, 0}, {10, 0}});
    // A caption that the program does not give by itself, so finding it after the reopen proves
    // that the name was read from the file.
    group("referenceinformation")->childItems().front()->browserItem()->setText(QStringLiteral("C"));
    const QString created = contents();
    const QString cklp = sandbox.path(QStringLiteral("create.cklp"));
    saveAs(w, cklp);
    ASSERT_TRUE(w.closeProject());
    w.openProject(cklp);
    EXPECT_EQ(contents(), created);
    EXPECT_TRUE(created.contains(QLatin1String("C[(0 0)(10 0)]")));
}

TEST_F(GeoData, PolylineChangesReachTheTopItemOnce)
{
    newEdit();
    GeoDataPolylineItem* line = drawPolyline("referenceinformation", {{0, 0}, {10, 0}});
    EXPECT_EQ(xys(*line->polyline()), (XYs{{0, 0}, {10, 0}}));
    // Connected only after the polyline is drawn, so the signals sent while drawing are not
    // counted.
    QSignalSpy spy(top(), &landforge::GeoDataTopItem::geoDataPolylineChanged);
    // Renaming in the object browser.
    line->browserItem()->setText(QStringLiteral("C"));
    EXPECT_EQ(spy.count(), 1);
    // Deleting and undeleting.
    spy.clear();
    line->controller()->deleteMeSilently();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(group("referenceinformation")->childItems().empty());
    stack()->undo();
    // The spy is not cleared between the two steps: one signal from the deletion and one from its
    // undo make 2.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(group("referenceinformation")->childItems().size(), 1u);
}

// Exports drawn polygons, imports a shapefile made by ogr2ogr and exports that again, with GDAL's
// tools as the independent reader on both sides. The counts add up over the test, since
// "roughness" is never emptied: 3 polygons at first, 4 after one more is drawn, and 6 after the
// import of two records.
TEST_F(GeoData, ExportImportRoundTripWithOgr)
{
    newEdit();
    drawPolygon("roughness", {{0, 0}, {10, 0}, {0, 5}}, [](QDialog* d) {
        d->findChild<guimisc::widget::RealNumberEditWidget*>()->setValue(0.03);
        d->accept();
    });
    // An empty polygon (finished after its first click) between the others.
    drawPolygon("roughness", {{5, 5}}, [](QDialog* d) { d->accept(); });
    drawPolygon("roughness", {{1, 1}, {4, 1}, {4, 4}, {1, 4}}, [](QDialog* d) {
        d->findChild<guimisc::widget::RealNumberEditWidget*>()->setValue(0.05);
        d->accept();
    });
    GeoDataGroupItem* roughness = group("roughness");
    ASSERT_EQ(roughness->childItems().size(), 3u);

    const QString shp = sandbox.path(QStringLiteral("rough.shp"));
    {
        DialogScript script;
        script.file(shp);
        groupController("roughness")->exportAction()->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0);
    }
    // The polygon finished after one click has no vertices and cannot become a record, so two of
    // the three polygons are written and the status bar tells of the third.
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(QLatin1String("1 items without vertices skipped")))
        << w.statusBar()->currentMessage().toStdString();
    const shptest::OgrLayer layer = shptest::ogrinfo(shp);
    EXPECT_EQ(layer.geometry, QStringLiteral("Polygon"));
    ASSERT_EQ(layer.fields.size(), 2);
    EXPECT_TRUE(layer.fields[0].startsWith(QLatin1String("Name: String")));
    EXPECT_EQ(layer.fields[1], QStringLiteral("Value: Real (40.6)"));
    // The records in the order the polygons were drawn.
    ASSERT_EQ(layer.features.size(), 2u);
    EXPECT_EQ(shptest::ogrValue(layer.features[0], QStringLiteral("Name")), QStringLiteral("Polygon1"));
    // The field has six decimals, so 0.03 is stored in full as decimal text and reads back as the
    // same double; an exact comparison is possible.
    EXPECT_EQ(shptest::ogrValue(layer.features[0], QStringLiteral("Value")).toDouble(), 0.03);
    EXPECT_EQ(shptest::ogrValue(layer.features[1], QStringLiteral("Name")), QStringLiteral("Polygon3"));
    EXPECT_EQ(shptest::ogrValue(layer.features[1], QStringLiteral("Value")).toDouble(), 0.05);
    for (const shptest::OgrFeature& f : layer.features) {
        ASSERT_EQ(f.rings.size(), 1u);
        // The program keeps rings open, whereas a shapefile repeats the first vertex at the end.
        // The triangle of three vertices therefore has four points in the file, as checked below.
        EXPECT_EQ(f.rings[0].front(), f.rings[0].back());
    }
    EXPECT_EQ(layer.features[0].rings[0].size(), 4u);

    // A shapefile made by ogr2ogr from a CSV with WKT, a name and a value column.
    const QString csv = sandbox.path(QStringLiteral("areas.csv"));
    shptest::writeFile(csv, "WKT,label,coef\n"
                            "\"POLYGON ((0 0,0 8,8 8,8 0,0 0))\",first,0.02\n"
                            "\"POLYGON ((20 0,20 4,24 4,20 0))\",second,0.04\n");
    const QString areas = sandbox.path(QStringLiteral("areas.shp"));
    // The -oo options are for the CSV reader: the first names the column that holds the geometry,
    // the second keeps this column out of the attribute table, and the third makes "coef" a field
    // of numbers instead of text.
    shptest::runTool(QStringLiteral("ogr2ogr"),
                     {QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), areas, csv,
                      QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-oo"),
                      QStringLiteral("KEEP_GEOM_COLUMNS=NO"), QStringLiteral("-oo"),
                      QStringLiteral("AUTODETECT_TYPE=YES")});
    const shptest::OgrLayer source = shptest::ogrinfo(areas);
    ASSERT_EQ(source.features.size(), 2u);
    stack()->clear();
    // Drawn and saved only to create the state that the import has to change: commands on the
    // stack and an unmodified project. Without it the two checks after the import would hold even
    // if the import did nothing to either.
    drawPolygon("roughness", {{0, 0}, {1, 0}, {0, 1}}, [](QDialog* d) { d->accept(); });
    saveAs(w, sandbox.path(QStringLiteral("import.eklp")));
    ASSERT_GT(stack()->count(), 0);
    ASSERT_FALSE(w.project()->mainfile()->isModified());
    {
        DialogScript script;
        // The first page of the wizard chooses the fields for name and value, the second which
        // records to take. The fields are found by their text, so the order of the columns in the
        // file does not matter.
        script.file(areas).dialog([](QDialog* d) {
            auto wizard = qobject_cast<QWizard*>(d);
            ASSERT_TRUE(wizard);
            auto name = wizard->findChild<QComboBox*>(QStringLiteral("nameComboBox"));
            auto value = wizard->findChild<QComboBox*>(QStringLiteral("valueComboBox"));
            wizard->findChild<QRadioButton*>(QStringLiteral("nameLoadRadioButton"))->setChecked(true);
            wizard->findChild<QRadioButton*>(QStringLiteral("valueLoadRadioButton"))->setChecked(true);
            name->setCurrentIndex(name->findText(QStringLiteral("label")));
            value->setCurrentIndex(value->findText(QStringLiteral("coef")));
            wizard->next();
            wizard->findChild<QRadioButton*>(QStringLiteral("allRadioButton"))->setChecked(true);
            wizard->button(QWizard::FinishButton)->click();
        });
        groupController("roughness")->importAction()->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0) << script.texts.join('|').toStdString();
    }
    ASSERT_EQ(roughness->childItems().size(), 6u);
    // Each record is put at the front of the group, so the last record of the file ends up first
    // and the first record second.
    auto second = dynamic_cast<GeoDataPolygonItem*>(roughness->childItems()[0]);
    auto first = dynamic_cast<GeoDataPolygonItem*>(roughness->childItems()[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->caption(), QStringLiteral("first"));
    EXPECT_EQ(second->caption(), QStringLiteral("second"));
    EXPECT_EQ(first->value().toDouble(), 0.02);
    EXPECT_EQ(second->value().toDouble(), 0.04);
    // Rings are kept open.
    EXPECT_EQ(first->polygon()->pointsCount(), 4);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_TRUE(w.project()->mainfile()->isModified());

    // Exported again: the same rings, no vertex added.
    const QString again = sandbox.path(QStringLiteral("again.shp"));
    {
        DialogScript script;
        script.file(again);
        groupController("roughness")->exportAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    const shptest::OgrLayer back = shptest::ogrinfo(again);
    // The file's records come back in the file's order, after the three
    // polygons drawn before.
    ASSERT_EQ(back.features.size(), 5u);
    EXPECT_EQ(shptest::ogrValue(back.features[3], QStringLiteral("Name")), QStringLiteral("first"));
    EXPECT_EQ(shptest::ogrValue(back.features[4], QStringLiteral("Name")), QStringLiteral("second"));
    // Compared with what ogrinfo reads from the source file and not with the CSV, so the direction
    // and the starting point that ogr2ogr gave the rings are the measure.
    EXPECT_EQ(back.features[3].rings, source.features[0].rings);
    EXPECT_EQ(back.features[4].rings, source.features[1].rings);

    // A polyline shapefile: refused in "roughness", taken in "referenceinformation".
    const QString lines = sandbox.path(QStringLiteral("lines.shp"));
    shptest::ogrShapefile(lines, "{\"type\":\"Feature\",\"properties\":{\"name\":\"C\"},"
                                 "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[0,0],[5,5],[9,5]]}}");
    {
        DialogScript script;
        script.file(lines).box(QMessageBox::Ok);
        groupController("roughness")->importAction()->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Polylines can not be imported to this group.")});
    }
    // Still the six from before: the refusal comes before anything is added to the group.
    EXPECT_EQ(roughness->childItems().size(), 6u);
    QSignalSpy spy(top(), &landforge::GeoDataTopItem::geoDataPolylineChanged);
    {
        DialogScript script;
        script.file(lines).dialog([](QDialog* d) {
            // Neither field is chosen here. The name box already stands at the file's only field,
            // which is how the polyline gets the caption "C".
            auto wizard = qobject_cast<QWizard*>(d);
            wizard->next();
            wizard->findChild<QRadioButton*>(QStringLiteral("allRadioButton"))->setChecked(true);
            wizard->button(QWizard::FinishButton)->click();
        });
        groupController("referenceinformation")->importAction()->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0);
    }
    ASSERT_EQ(group("referenceinformation")->childItems().size(), 1u);
    auto line = dynamic_cast<GeoDataPolylineItem*>(group("referenceinformation")->childItems()[0]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->caption(), QStringLiteral("C"));
    EXPECT_EQ(xys(*line->polyline()), (XYs{{0, 0}, {5, 5}, {9, 5}}));
    // Asks for at least one signal and not an exact count, as the import may report more than one
    // change for a single polyline.
    EXPECT_GE(spy.count(), 1);
}

// Records the saved project after each kind of command, then walks the undo stack back to the
// start and forward again, comparing what is saved at each stop. This covers the project file and
// the vertex files together, so a command that restores the items but leaves something else
// changed is caught too.
TEST_F(GeoData, UndoAndRedoOfEveryCommandGiveBackTheSavedState)
{
    newEdit();
    for (mvc::core::ModelItem* g : top()->childItems()) {
        g->expandBrowserItem();
    }
    const QString eklp = sandbox.path(QStringLiteral("undo.eklp"));
    saveAs(w, eklp);
    stack()->clear();
    std::vector<int> indexes;
    QStringList states;
    const auto record = [&] {
        // The stack index is kept beside the state because one user action may push more than one
        // command, so the number of a state cannot serve as its index.
        indexes.push_back(stack()->index());
        states << savedWithGeoData(eklp);
    };
    record();
    mvc::core::View* v = view();

    groupController("deadarea")->addPolygonAction()->trigger();
    // Taken while the polygon is still being defined and has no vertices, so going back to this
    // state also undoes the finish.
    record();
    auto polygon = dynamic_cast<GeoDataPolygonItem*>(group("deadarea")->childItems().front());
    auto controller = dynamic_cast<landforge::GeoDataPolygonItemController*>(polygon->controller());
    for (const XY& p : XYs{{0, 0}, {10, 0}, {0, 5}}) {
        moveTo(v, pt(p.first, p.second));
        clickAt(v, pt(p.first, p.second));
    }
    {
        DialogScript script;
        script.dialog([](QDialog* d) { chooseEnum(d, 1); });
        QTest::keyClick(v, Qt::Key_Return);
    }
    record();
    // Move.
    moveTo(v, pt(10, 0));
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 10, 0));
    sendMove(v, pixelOf(v, 11, 1), Qt::LeftButton);
    sendMove(v, pixelOf(v, 12, 2), Qt::LeftButton);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 12, 2));
    record();
    // Insert.
    controller->addVertexAction()->trigger();
    moveTo(v, pt(0, 2));
    clickAt(v, pt(0, 2));
    record();
    // Remove.
    controller->removeVertexAction()->trigger();
    // The polygon is now (0, 2), (0, 0), (12, 2), (0, 5), with the dragged vertex at number 2.
    // Four vertices allow a removal, and three remain.
    moveTo(v, pt(12, 2));
    clickAt(v, pt(12, 2));
    record();
    // Value.
    {
        DialogScript script;
        // The value was set to 1 when the polygon was finished, so 0 is a real change.
        script.dialog([](QDialog* d) { chooseEnum(d, 0); });
        controller->editValueAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    record();
    // Setting.
    {
        DialogScript script;
        script.dialog([](QDialog* d) {
            d->findChild<QSpinBox*>(QStringLiteral("widthSpinBox"))->setValue(3);
            d->accept();
        });
        controller->showPropertyDialog();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(polygon->setting().lineWidth.value(), 3);
    record();
    // A polyline, then its deletion; then delete all of "deadarea".
    drawPolyline("referenceinformation", {{0, 0}, {10, 0}});
    record();
    group("referenceinformation")->childItems().front()->controller()->deleteMeSilently();
    record();
    group("deadarea")->controller()->deleteAllChildItemsSilently();
    EXPECT_TRUE(group("deadarea")->childItems().empty());
    record();

    // The start and ten recorded steps: add, finish, move, insert, remove, value, setting,
    // polyline, its deletion, and deleting all of "deadarea".
    ASSERT_EQ(states.size(), 11);
    for (int k = 1; k < states.size(); ++k) {
        // Neighbouring states have to differ. If a step changed nothing in the saved project, the
        // undo and redo checks on it would pass without proving anything.
        EXPECT_NE(states[k], states[k - 1]) << "state " << k << " changed nothing";
    }
    // The stack stands at the last state already, so the way back starts one before it, at state
    // 9, and goes down one recorded state at a time to 0.
    for (int k = states.size() - 2; k >= 0; --k) {
        stack()->setIndex(indexes[k]);
        EXPECT_EQ(savedWithGeoData(eklp), states[k]) << "undo to state " << k;
    }
    // Runs only after all steps are undone, so each redo starts from items that the undo has
    // rebuilt or taken away and not from untouched ones.
    for (int k = 1; k < states.size(); ++k) {
        stack()->setIndex(indexes[k]);
        EXPECT_EQ(savedWithGeoData(eklp), states[k]) << "redo to state " << k;
    }
}

namespace {

// A shapefile written with shapelib itself: each record a ring of points,
// an empty list a null shape.
void writeShp(const QString& path, int type, const std::vector<XYs>& records)
{
    // SHPCreate() makes the .shp and its index but no attribute table. A test that wants one
    // writes the .dbf itself, and the case of a missing table needs nothing more than leaving that
    // out.
    SHPHandle shp = SHPCreate(QFile::encodeName(path).constData(), type);
    ASSERT_TRUE(shp);
    for (const XYs& r : records) {
        SHPObject* o = nullptr;
        if (r.empty()) {
            // A null shape still takes up a record number, so the shapes after it keep their place
            // against the rows of the attribute table.
            o = SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr);
        } else {
            std::vector<double> x, y, z(r.size(), 0.0);
            for (const XY& p : r) {
                x.push_back(p.first);
                y.push_back(p.second);
            }
            // The points are passed on as they are, as one part. The caller has to repeat the
            // first point at the end to close the ring, and the zero z values are there for the
            // types that have a z.
            o = SHPCreateSimpleObject(type, static_cast<int>(r.size()), x.data(), y.data(), z.data());
        }
        // The index -1 appends the record. The object belongs to the caller even after it is
        // written, so it is destroyed in the next line.
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
    }
    // The file has to be closed before the import reads it, as shapelib writes the final header at
    // this point.
    SHPClose(shp);
}

// Sets only how the name and the value are found and leaves the field boxes where they stand. A
// test that needs a certain field has to select it before calling this, because the helper goes
// straight on to the next page and finishes.
void answerWizard(QDialog* d, bool loadName, bool loadValue)
{
    auto wizard = qobject_cast<QWizard*>(d);
    wizard
        ->findChild<QRadioButton*>(loadName ? QStringLiteral("nameLoadRadioButton")
                                            : QStringLiteral("nameAutoRadioButton"))
        ->setChecked(true);
    wizard
        ->findChild<QRadioButton*>(loadValue ? QStringLiteral("valueLoadRadioButton")
                                             : QStringLiteral("valueSpecifyRadioButton"))
        ->setChecked(true);
    wizard->next();
    wizard->findChild<QRadioButton*>(QStringLiteral("allRadioButton"))->setChecked(true);
    wizard->button(QWizard::FinishButton)->click();
}

} // namespace

TEST_F(GeoData, ImportOfDamagedAndRefusedShapefiles)
{
    newEdit();
    GeoDataGroupItem* roughness = group("roughness");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const XYs square{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}};
    const XYs triangle{{10, 0}, {10, 3}, {13, 0}, {10, 0}};

    // Four records, a null shape and a non-finite vertex among them, and an
    // attribute table of two rows: the finite shapes come in, the one without
    // a row with the automatic name and the group's default value.
    const QString damaged = sandbox.path(QStringLiteral("damaged.shp"));
    // Rows belong to records by number: row 0 to the square and row 1 to the null shape. The
    // triangle is record 3 and has no row, so it must not take over "b" and 0.7 merely because it
    // is the second shape to come in.
    writeShp(damaged, SHPT_POLYGON, {square, {}, {{1, 1}, {1, nan}, {2, 2}, {1, 1}}, triangle});
    shptest::writeFile(
        sandbox.path(QStringLiteral("damaged.dbf")),
        shptest::dbfBytes({{"label", 'C', 10, 0}, {"coef", 'N', 10, 3}}, {{"a", "0.500"}, {"b", "0.700"}}));
    {
        DialogScript script;
        script.file(damaged).dialog([](QDialog* d) {
            auto wizard = qobject_cast<QWizard*>(d);
            auto value = wizard->findChild<QComboBox*>(QStringLiteral("valueComboBox"));
            // The second field, "coef"; the name is left at the field where its box stands.
            value->setCurrentIndex(1);
            answerWizard(d, true, true);
        });
        groupController("roughness")->importAction()->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0) << script.texts.join('|').toStdString();
    }
    // Two of the four records remain, the null shape and the one with the non-finite vertex being
    // left out. As before, the last record is the first child.
    ASSERT_EQ(roughness->childItems().size(), 2u);
    auto last = dynamic_cast<GeoDataPolygonItem*>(roughness->childItems()[0]);
    auto firstItem = dynamic_cast<GeoDataPolygonItem*>(roughness->childItems()[1]);
    EXPECT_EQ(firstItem->caption(), QStringLiteral("a"));
    EXPECT_EQ(firstItem->value().toDouble(), 0.5);
    EXPECT_EQ(xys(*firstItem->polygon()), (XYs{{0, 0}, {0, 4}, {4, 4}, {4, 0}}));
    // The first automatic name, since no other polygon of this group has been named that way: the
    // square took its name "a" from the table.
    EXPECT_EQ(last->caption(), QStringLiteral("Polygon1"));
    EXPECT_EQ(last->value().toDouble(), 0.0);
    EXPECT_EQ(xys(*last->polygon()), (XYs{{10, 0}, {10, 3}, {13, 0}}));
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(QLatin1String("2 items imported, 2 records")))
        << w.statusBar()->currentMessage().toStdString();

    // A table without fields: automatic names.
    const QString bare = sandbox.path(QStringLiteral("bare.shp"));
    writeShp(bare, SHPT_POLYGON, {square});
    shptest::writeFile(sandbox.path(QStringLiteral("bare.dbf")), shptest::dbfBytes({}, {}));
    {
        DialogScript script;
        // Asks for both name and value to be loaded although the table has no field to load them
        // from. The import has to fall back to the automatic name and must not read a field that
        // does not exist.
        script.file(bare).dialog([](QDialog* d) { answerWizard(d, true, true); });
        groupController("roughness")->importAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(roughness->childItems().size(), 3u);
    // The numbering goes on after the "Polygon1" of the import before, so the automatic names in a
    // group stay distinct.
    EXPECT_EQ(roughness->childItems()[0]->caption(), QStringLiteral("Polygon2"));

    // Refused files: nothing imported, the undo stack kept.
    const QString polygonZ = sandbox.path(QStringLiteral("z.shp"));
    writeShp(polygonZ, SHPT_POLYGONZ, {square});
    const QString garbage = sandbox.path(QStringLiteral("garbage.shp"));
    shptest::writeFile(garbage, QByteArray(300, 'x'));
    // Told before the wizard: a file without its attribute table, one
    // without records.
    const QString alone = sandbox.path(QStringLiteral("alone.shp"));
    writeShp(alone, SHPT_POLYGON, {square});
    const QString empty = sandbox.path(QStringLiteral("empty.shp"));
    writeShp(empty, SHPT_POLYGON, {});
    shptest::writeFile(sandbox.path(QStringLiteral("empty.dbf")), shptest::dbfBytes({{"label", 'C', 10, 0}}, {}));
    // Gives the stack something to lose. An import that goes through clears the stack, so an
    // unchanged count at the end shows that none of the refused files got that far.
    drawPolygon("roughness", {{0, 0}, {1, 0}, {0, 1}}, [](QDialog* d) { d->accept(); });
    const int commands = stack()->count();
    const QString before = contents();
    // A file that is refused, with the title and the full text of the only message it may give.
    struct Case {
        QString file;
        QString title;
        QString text;
    };
    const std::vector<Case> cases = {
        {polygonZ, QStringLiteral("Warning"),
         QStringLiteral("Only polygons or polylines can be imported from shape file.")},
        {garbage, QStringLiteral("Error"), QStringLiteral("File open error")},
        {alone, QStringLiteral("Error"),
         QStringLiteral("File open error\nThe attribute table %1 of the shapefile is missing or cannot be read.")
             .arg(QDir::toNativeSeparators(sandbox.path(QStringLiteral("alone.dbf"))))},
        {empty, QStringLiteral("Warning"),
         QStringLiteral("%1 holds no records: nothing was imported").arg(QDir::toNativeSeparators(empty))},
    };
    for (const Case& c : cases) {
        DialogScript script;
        script.file(c.file).box(QMessageBox::Ok);
        groupController("roughness")->importAction()->trigger();
        EXPECT_TRUE(script.done()) << c.file.toStdString();
        // Compared as whole lists, so a second message or a different order fails as well as a
        // wrong text.
        EXPECT_EQ(script.titles, QStringList{c.title});
        EXPECT_EQ(script.texts, QStringList{c.text});
    }
    // A name that is not ASCII is asked again.
    {
        DialogScript script;
        // The order matters here: the file dialog, the message, then the file dialog once more.
        // The script is done only if the name is really asked for a second time.
        script.file(sandbox.path(QStringLiteral("fl\u00e4che.shp"))).box(QMessageBox::Ok).file(QString());
        groupController("roughness")->exportAction()->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Please specify file name only with ASCII characters.")});
    }
    EXPECT_EQ(stack()->count(), commands);
    EXPECT_EQ(contents(), before);
}

TEST_F(GeoData, GeodataFileOfWrongLengthFailsTheOpen)
{
    newEdit();
    drawPolygon("deadarea", {{0, 0}, {10, 0}, {0, 5}}, [](QDialog* d) { chooseEnum(d, 1); });
    const QString eklp = sandbox.path(QStringLiteral("bad.eklp"));
    saveAs(w, eklp);
    ASSERT_TRUE(w.closeProject());
    // 51 bytes: one byte short of three vertices.
    const QString folder = sandbox.path(QStringLiteral("unpacked"));
    QDir().mkpath(folder + QStringLiteral("/geoData/deadarea"));
    // The path below the folder repeats the path inside the archive, so that zip replaces the
    // saved member instead of adding another file beside it.
    shptest::writeFile(folder + QStringLiteral("/geoData/deadarea/geodata1.dat"), QByteArray(51, '\0'));
    QProcess zip;
    // zip stores names as given, relative to its working directory, so it has to run in the
    // unpacked folder.
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), eklp, QStringLiteral("geoData/deadarea/geodata1.dat")});
    ASSERT_TRUE(zip.waitForFinished());
    // Has no answers queued; it is there to collect the titles and texts of the messages that come
    // up while the project is opened.
    DialogScript script;
    w.openProject(eklp);
    EXPECT_FALSE(w.project());
    EXPECT_TRUE(script.titles.contains(QStringLiteral("Error")));
    // The message has to name the file at fault, so that the user can tell which part of the
    // project is damaged.
    EXPECT_TRUE(script.texts.join('|').contains(QLatin1String("geodata1.dat"))) << script.texts.join('|').toStdString();
}

namespace {

// Clicks the wizard's Next as the user does; a warning it gives is closed
// and its text kept (empty when none came).
QString clickNext(QWizard* wizard)
{
    QString warning;
    // The click on Next does not return while a message box is open, so the box has to be closed
    // from inside its own event loop. A timer with interval 0 fires there as soon as the loop is
    // idle. If no box comes, the click returns and the timer ends with this function.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The active modal widget can also be the wizard itself. The timer then keeps running and
        // looks again on the next round.
        if (!box) {
            return;
        }
        // Stopped before the click so that the box is answered once, even if events are handled
        // while it closes.
        closer.stop();
        // Marks the box as dealt with for the dialog script that is running around the wizard,
        // whose count of unexpected dialogs the caller expects to be 0.
        box->setProperty("dialogScriptAnswered", true);
        warning = box->windowTitle() + QStringLiteral(": ") + box->text();
        box->button(QMessageBox::Ok)->click();
    });
    closer.start();
    wizard->button(QWizard::NextButton)->click();
    return warning;
}

} // namespace

// The user imports polygons with a text and a number field into a group of
// numeric values: the wizard's Value stands at the text field, whose values
// would all become 0; Next says so and stays, the number field goes on, and
// every polygon gets its number.
TEST_F(GeoData, TextFieldIsRefusedAsANumericValue)
{
    // A group with the field that suits it and the end of the warning expected for the unsuitable
    // one. "vegetationheight" takes real numbers and "deadarea" integers, so the wording differs.
    struct Case {
        const char* group;
        const char* field;
        const char* refusal;
        std::vector<double> values; // of the records in file order
    };
    const std::vector<Case> cases = {
        {"vegetationheight", "depth", "which is not a number.", {1.25, 3.5}},
        {"deadarea", "kind", "which is not an integer.", {1, 0}},
    };
    newEdit();
    const QString shp = sandbox.path(QStringLiteral("polys.shp"));
    writeShp(shp, SHPT_POLYGON, {{{0, 0}, {0, 4}, {4, 4}, {0, 0}}, {{5, 0}, {5, 4}, {9, 4}, {5, 0}}});
    shptest::writeFile(sandbox.path(QStringLiteral("polys.dbf")),
                       shptest::dbfBytes({{"name", 'C', 10, 0}, {"depth", 'N', 10, 2}, {"kind", 'N', 3, 0}},
                                         {{"north", "1.25", "1"}, {"south", "3.50", "0"}}));
    // Both cases import the same file, each into its own group, so each group holds just the two
    // polygons of its own import.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        QStringList warnings;
        QString defaultField;
        {
            DialogScript script;
            script.file(shp).dialog([&](QDialog* d) {
                auto wizard = qobject_cast<QWizard*>(d);
                auto value = wizard->findChild<QComboBox*>(QStringLiteral("valueComboBox"));
                defaultField = value->currentText();
                warnings << clickNext(wizard);
                // The number of the page shows whether Next was accepted: 0 is the page with the
                // fields, where a refusal has to stay, and 1 is the page with the records.
                EXPECT_EQ(wizard->currentId(), 0);
                value->setCurrentIndex(value->findText(QLatin1String(c.field)));
                warnings << clickNext(wizard);
                EXPECT_EQ(wizard->currentId(), 1);
                // Finished with the choice of records as the page offers it, which takes both
                // polygons.
                wizard->button(QWizard::FinishButton)->click();
            });
            groupController(c.group)->importAction()->trigger();
            EXPECT_TRUE(script.done());
            EXPECT_EQ(script.unexpected, 0) << script.texts.join('|').toStdString();
        }
        EXPECT_EQ(defaultField, QStringLiteral("name"));
        ASSERT_EQ(warnings.size(), 2);
        EXPECT_EQ(warnings[0], QStringLiteral("Warning: Record 1 of the field \"name\" holds \"north\", %1 Choose a "
                                              "field of numbers for the value, or \"Specify value\".")
                                   .arg(QLatin1String(c.refusal)));
        EXPECT_EQ(warnings[1], QString());
        const std::vector<mvc::core::ModelItem*> items = group(c.group)->childItems();
        ASSERT_EQ(items.size(), 2u);
        // The last record comes first.
        for (std::size_t i = 0; i < 2; ++i) {
            // With two items, record 0 is at place 1 and record 1 at place 0, so i still counts in
            // file order like the expected values.
            auto polygon = dynamic_cast<GeoDataPolygonItem*>(items[1 - i]);
            ASSERT_TRUE(polygon);
            EXPECT_EQ(polygon->caption(), i == 0 ? QStringLiteral("north") : QStringLiteral("south"));
            EXPECT_EQ(polygon->value().toDouble(), c.values[i]) << i;
        }
    }
}

// Numbers held as text are taken as the value (kept as the text) and export
// as their integer conversion; a text that is no integer is refused.
TEST_F(GeoData, StringValuesExportAsTheirIntegerConversion)
{
    newEdit();
    const QString shp = sandbox.path(QStringLiteral("kinds.shp"));
    writeShp(shp, SHPT_POLYGON, {{{0, 0}, {0, 4}, {4, 4}, {0, 0}}, {{5, 0}, {5, 4}, {9, 4}, {5, 0}}});
    // All three fields are text. "kind" holds "1" and "x", so only its second record is refused,
    // while "code" holds "1" and "0" and can be taken as integers throughout.
    shptest::writeFile(sandbox.path(QStringLiteral("kinds.dbf")),
                       shptest::dbfBytes({{"label", 'C', 10, 0}, {"kind", 'C', 5, 0}, {"code", 'C', 5, 0}},
                                         {{"p", "1", "1"}, {"q", "x", "0"}}));
    QString refusal;
    {
        DialogScript script;
        script.file(shp).dialog([&](QDialog* d) {
            auto wizard = qobject_cast<QWizard*>(d);
            auto value = wizard->findChild<QComboBox*>(QStringLiteral("valueComboBox"));
            value->setCurrentIndex(1);
            refusal = clickNext(wizard);
            // The wizard is still on its first page after the refusal, so another field can be
            // chosen and the same run completed.
            value->setCurrentIndex(2);
            answerWizard(d, true, true);
        });
        groupController("deadarea")->importAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(refusal.contains(QLatin1String("Record 2 of the field \"kind\" holds \"x\""))) << refusal.toStdString();
    GeoDataGroupItem* deadarea = group("deadarea");
    ASSERT_EQ(deadarea->childItems().size(), 2u);
    // The value stays the text from the table and is not turned into a number on import; the
    // conversion happens only in the export below.
    EXPECT_EQ(static_cast<GeoDataPolygonItem*>(deadarea->childItems()[0])->value(), QVariant(QStringLiteral("0")));
    EXPECT_EQ(static_cast<GeoDataPolygonItem*>(deadarea->childItems()[1])->value(), QVariant(QStringLiteral("1")));
    const QString out = sandbox.path(QStringLiteral("kindsout.shp"));
    {
        DialogScript script;
        script.file(out);
        groupController("deadarea")->exportAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    const shptest::OgrLayer layer = shptest::ogrinfo(out);
    ASSERT_EQ(layer.features.size(), 2u);
    // GDAL reads a numeric field of 10 digits without decimals as Integer64.
    EXPECT_EQ(layer.fields.value(1), QStringLiteral("Value: Integer64 (10.0)"));
    EXPECT_EQ(shptest::ogrValue(layer.features[1], QStringLiteral("Name")), QStringLiteral("q"));
    EXPECT_EQ(shptest::ogrValue(layer.features[1], QStringLiteral("Value")), QStringLiteral("0"));
    EXPECT_EQ(shptest::ogrValue(layer.features[0], QStringLiteral("Value")), QStringLiteral("1"));
}

// A polygon with a hole, as ogr2ogr writes one, comes in with its hole (the
// hole is not painted), goes out as its outer ring and its hole, which GEOS
// finds valid, and comes in and goes out again as the same rings.
TEST_F(GeoData, PolygonWithAHoleRoundTripsWithItsHole)
{
    newEdit();
    const QString csv = sandbox.path(QStringLiteral("donut.csv"));
    // The outer ring runs clockwise and the hole counter-clockwise, the directions by which a
    // shapefile tells the two apart.
    shptest::writeFile(csv, "WKT,label,coef\n"
                            "\"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))\",donut,0.03\n");
    const QString donut = sandbox.path(QStringLiteral("donut.shp"));
    shptest::runTool(QStringLiteral("ogr2ogr"),
                     {QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), donut, csv,
                      QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-oo"),
                      QStringLiteral("KEEP_GEOM_COLUMNS=NO"), QStringLiteral("-oo"),
                      QStringLiteral("AUTODETECT_TYPE=YES")});
    const shptest::OgrLayer source = shptest::ogrinfo(donut);
    ASSERT_EQ(source.features.size(), 1u);
    ASSERT_EQ(source.features[0].rings.size(), 2u);
    GeoDataPolygonItem* imported[2] = {};
    XYs first;
    const QString exported[2] = {sandbox.path(QStringLiteral("out1.shp")), sandbox.path(QStringLiteral("out2.shp"))};
    // The first round reads the file of ogr2ogr, the second reads the export of the first. A
    // change that a single pass hides, such as a ring turned round or a vertex added each time,
    // would add up and show in the second.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            DialogScript script;
            script.file(round == 0 ? donut : exported[0]).dialog([](QDialog* d) {
                auto wizard = qobject_cast<QWizard*>(d);
                ASSERT_TRUE(wizard);
                auto value = wizard->findChild<QComboBox*>(QStringLiteral("valueComboBox"));
                value->setCurrentIndex(value->findText(QStringLiteral("coef")));
                wizard->next();
                wizard->findChild<QRadioButton*>(QStringLiteral("allRadioButton"))->setChecked(true);
                wizard->button(QWizard::FinishButton)->click();
            });
            groupController("roughness")->importAction()->trigger();
            ASSERT_TRUE(script.done());
            EXPECT_EQ(script.unexpected, 0) << script.texts.join('|').toStdString();
        }
        imported[round] = dynamic_cast<GeoDataPolygonItem*>(group("roughness")->childItems().front());
        ASSERT_TRUE(imported[round]);
        // A polygon keeps all its vertices in one list. The ring starts are worked out from that
        // list, and two of them mean that the outer ring and the hole can still be told apart.
        EXPECT_EQ(tinshp::polygonRingStarts(imported[round]->polygon()->points()).size(), 2u);

        DialogScript out;
        out.file(exported[round]);
        groupController("roughness")->exportAction()->trigger();
        ASSERT_TRUE(out.done());
        const shptest::OgrLayer back = shptest::ogrinfo(exported[round]);
        ASSERT_EQ(back.features.size(), 1u);
        EXPECT_EQ(back.features[0].geometryType, QStringLiteral("POLYGON"));
        EXPECT_EQ(back.features[0].rings, source.features[0].rings);
        const std::unique_ptr<geos::geom::Geometry> g = geos::io::WKTReader().read(back.features[0].wkt.toStdString());
        EXPECT_TRUE(g->isValid()) << back.features[0].wkt.toStdString();
        // The outer square of 10 by 10 less the hole of 2 by 2 is 100 - 4 = 96. A hole that was
        // lost would give 100, so the area shows more than the validity check alone.
        EXPECT_DOUBLE_EQ(g->getArea(), 96);
        if (round == 0) {
            // The next import comes in alone.
            first = xys(*imported[0]->polygon());
            delete imported[0];
        }
    }
    // The stored list of vertices is the same after the second import, so neither the order of the
    // rings nor their starting points drift from one pass to the next.
    EXPECT_EQ(xys(*imported[1]->polygon()), first);

    // Painted with its hole open: the hole shows what lies outside.
    mvc::core::View* v = view();
    // The repaint is asked for and the waiting events are handled before the picture is taken, so
    // that it shows the imported polygon.
    v->update();
    settleEvents();
    const QImage shown = v->grab().toImage();
    const auto at = [&](double x, double y) { return shown.pixel(pixelOf(v, x, y)); };
    // (3, 3) lies in the hole, which spans 2 to 4 both ways, (13, 5) lies outside the polygon, and
    // (7, 7) lies in its filled part. The second check is needed as well: if nothing were painted
    // at all, the first would hold on its own.
    EXPECT_EQ(at(3, 3), at(13, 5));
    EXPECT_NE(at(7, 7), at(13, 5));
}
