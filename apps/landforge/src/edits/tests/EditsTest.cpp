// Surface edits through the real main window: path edits picked on the
// offscreen main view, their commands, the overlap rule, save and reopen;
// brush edits through their commands and archives. TINs are compared as
// sets of coordinate triples and checked by their cut and fill volumes.

#include "EditsTestSupport.h"

#include "edits/BrushEditSettingDialog.h"
#include "edits/BrushRefinement.h"
#include "edits/CalculateSoilVolumeDialog.h"
#include "edits/EditArchive.h"
#include "edits/GeoEditSurfaceByBrushItem.h"
#include "edits/GeoEditSurfaceGroupItem.h"
#include "edits/GeoEditSurfaceGroupItemController.h"
#include "edits/GeoEditSurfaceItem.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowActionManager.h"
#include "modewindows/EditModeMainWindow.h"
#include "molds/MoldItem.h"
#include "molds/MoldsContainer.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"

#include "mvc/core/View.h"
#include "tin/core/PointFactory.h"
#include "tin/util/TinModifier.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>

#include <cmath>
#include <map>
#include <QMouseEvent>
#include <QStandardItem>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>
#include <QUndoStack>

#include <Poco/BinaryWriter.h>

#include <gtest/gtest.h>

using namespace landforgetest;
using landforge::GeoEditSurfaceGroupItem;
using landforge::GeoEditSurfaceGroupItemController;
using landforge::GeoEditSurfaceItemI;
using tin::core::Tin;

using EditsJourney = FlatTerrainEditor;

// Picking a path with an Add mold raises a trapezoid along it; undo, redo
// and "Delete all" restore the TINs exactly; the same with a Sub mold.
TEST_F(EditsJourney, PathEditVolumesUndoRedoAndDeleteAll)
{
    ed.wholeMetrePixels();
    ed.addMold(QStringLiteral("Trapezoid"), trapezoid(true));
    const std::set<Triple> baseSet = triangleSet(ed.base());
    QUndoStack* stack = w.undoStack();
    const int before = stack->count();

    ed.drawPath({{30, 50}, {70, 50}});
    ASSERT_EQ(ed.captions(), QStringList{QStringLiteral("GeoEdit 1 (Add)")});
    EXPECT_EQ(stack->count(), before + 1);
    const double expected = trapezoidVolume(ed);
    // The clicks land on the exact points: 4 square metres times 40 m.
    EXPECT_EQ(expected, 160.0);
    Volumes v = ed.vol();
    EXPECT_NEAR(v.cut, expected + 2 * kEndWedge, 1e-9 * expected);
    EXPECT_NEAR(v.fill, 0.0, 1e-9);
    const std::set<const tin::core::Triangle*> applied = objects(ed.edited());

    // The dialog shows the same numbers (six digits); a region split at
    // x = 50 gives two halves of one end wedge each, whether the region's
    // edges run along the terrain's 10 m grid lines or off them.
    const Volumes shown = ed.soilVolume();
    EXPECT_NEAR(shown.cut, v.cut, 1e-5 * v.cut);
    EXPECT_EQ(shown.fill, 0.0);
    for (const double inset : {0.0, 1.0}) {
        SCOPED_TRACE(inset);
        const double x0 = 20 + inset, x1 = 80 - inset, y0 = 40 + inset, y1 = 60 - inset;
        const Volumes left = ed.soilVolume({{x0, y0}, {50, y0}, {50, y1}, {x0, y1}});
        const Volumes right = ed.soilVolume({{50, y0}, {x1, y0}, {x1, y1}, {50, y1}});
        EXPECT_NEAR(left.cut, 80.0 + kEndWedge, 1e-6 * 80.0);
        EXPECT_NEAR(right.cut, 80.0 + kEndWedge, 1e-6 * 80.0);
        EXPECT_EQ(left.fill, 0.0);
        EXPECT_EQ(right.fill, 0.0);
    }

    stack->undo();
    EXPECT_TRUE(ed.captions().isEmpty());
    EXPECT_EQ(triangleSet(ed.edited()), baseSet);
    v = ed.vol();
    EXPECT_NEAR(v.cut, 0.0, 1e-9);
    EXPECT_NEAR(v.fill, 0.0, 1e-9);

    stack->redo();
    EXPECT_EQ(objects(ed.edited()), applied);
    EXPECT_EQ(ed.captions(), QStringList{QStringLiteral("GeoEdit 1 (Add)")});

    // A second, crossing edit, then Delete all and its undo.
    const std::set<const tin::core::Triangle*> prev = objects(ed.edited());
    ed.drawPath({{50, 20}, {50, 80}});
    // The edited TIN is the previous one less the removed and plus the added
    // triangles of the new edit.
    {
        GeoEditSurfaceItemI* e = ed.group()->edits()[0];
        std::set<const tin::core::Triangle*> expect = prev;
        for (auto t : objects(*e->removedTin())) {
            EXPECT_EQ(expect.erase(t), 1u);
        }
        for (auto t : objects(*e->addedTin())) {
            EXPECT_TRUE(expect.insert(t).second);
        }
        EXPECT_EQ(expect, objects(ed.edited()));
    }
    ASSERT_EQ(ed.captions(), (QStringList{QStringLiteral("GeoEdit 2 (Add)"), QStringLiteral("GeoEdit 1 (Add)")}));
    const std::set<const tin::core::Triangle*> both = objects(ed.edited());
    {
        DialogScript script;
        script.box(QMessageBox::Yes);
        ed.controller()->deleteAllAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(ed.captions().isEmpty());
    EXPECT_EQ(triangleSet(ed.edited()), baseSet);
    stack->undo();
    EXPECT_EQ(ed.captions(), (QStringList{QStringLiteral("GeoEdit 2 (Add)"), QStringLiteral("GeoEdit 1 (Add)")}));
    EXPECT_EQ(objects(ed.edited()), both);

    // Undo both edits, then a Sub mold lowers the same place.
    stack->undo();
    stack->undo();
    EXPECT_EQ(triangleSet(ed.edited()), baseSet);
    ed.addMold(QStringLiteral("Ditch"), trapezoid(false));
    ed.drawPath({{30, 50}, {70, 50}});
    ASSERT_EQ(ed.captions(), QStringList{QStringLiteral("GeoEdit 1 (Sub)")});
    const double ditch = trapezoidVolume(ed);
    v = ed.vol();
    EXPECT_NEAR(v.cut, 0.0, 1e-9);
    EXPECT_NEAR(v.fill, -ditch - 2 * kEndWedge, 1e-9 * ditch);
}

// An older edit under a newer one cannot be deleted; the newer one can, and
// its undo restores it.
TEST_F(EditsJourney, OverlappedEditIsNotDeleted)
{
    ed.addMold(QStringLiteral("Trapezoid"), trapezoid(true));
    ed.drawPath({{30, 50}, {70, 50}});
    const double firstCut = ed.vol().cut;
    ed.drawPath({{50, 20}, {50, 80}});
    ASSERT_EQ(ed.group()->edits().size(), 2u);
    GeoEditSurfaceItemI* older = ed.group()->edits()[1];
    GeoEditSurfaceItemI* newer = ed.group()->edits()[0];
    const std::set<const tin::core::Triangle*> both = objects(ed.edited());
    QUndoStack* stack = w.undoStack();
    const int count = stack->count();
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        older->controller()->deleteMe();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("GeoEdit 1 (Add) is overlapped with GeoEdit 2 (Add).")});
    }
    EXPECT_EQ(stack->count(), count);
    EXPECT_EQ(ed.group()->edits().size(), 2u);
    EXPECT_EQ(objects(ed.edited()), both);

    {
        DialogScript script;
        script.box(QMessageBox::Yes);
        newer->controller()->deleteMe();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(ed.captions(), QStringList{QStringLiteral("GeoEdit 1 (Add)")});
    EXPECT_NEAR(ed.vol().cut, firstCut, 1e-9 * firstCut);
    stack->undo();
    EXPECT_EQ(ed.captions(), (QStringList{QStringLiteral("GeoEdit 2 (Add)"), QStringLiteral("GeoEdit 1 (Add)")}));
    EXPECT_EQ(objects(ed.edited()), both);
}

// Saving writes one archive per edit with the entries of the format; the
// reopened project has the same TINs and volumes, and its edits can still
// be undone and deleted.
TEST_F(EditsJourney, SaveAndReopen)
{
    ed.addMold(QStringLiteral("Trapezoid"), trapezoid(true));
    ed.drawPath({{30, 50}, {70, 50}});
    const double firstCut = ed.vol().cut;
    ed.drawPath({{50, 20}, {50, 80}});
    const std::set<Triple> editedSet = triangleSet(ed.edited());
    const std::set<Triple> baseSet = triangleSet(ed.base());
    std::vector<std::set<Triple>> added, removed;
    for (GeoEditSurfaceItemI* e : ed.group()->edits()) {
        added.push_back(triangleSet(*e->addedTin()));
        removed.push_back(triangleSet(*e->removedTin()));
    }
    const Volumes v = ed.vol();

    const QString eklp = sandbox.path(QStringLiteral("edits.eklp"));
    ASSERT_TRUE(w.saveProjectTo(w.project(), eklp));
    const QString folder = sandbox.path(QStringLiteral("unzipped"));
    runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), eklp, QStringLiteral("-d"), folder});
    const QString archive = folder + QStringLiteral("/geoEditSurfaceGroupItem/geoedit1.ges");
    ASSERT_TRUE(QFile::exists(archive));
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/geoEditSurfaceGroupItem/geoedit2.ges")));
    const QStringList lines =
        runTool(QStringLiteral("tar"), {QStringLiteral("-tvf"), archive}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList names{"meta.txt",        "path.tpobin",  "mold.mld",      "tin.tin",
                            "extendedtin.tin", "addedtin.tin", "removedtin.tin"};
    ASSERT_EQ(lines.size(), names.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(fields.size(), 6);
        EXPECT_EQ(fields.last(), names[i]);
        if (i == 0) {
            EXPECT_EQ(fields[2].toInt(), 37);
        }
        if (i == 1) {
            // Two path vertices: header, count and 24 bytes each.
            EXPECT_EQ(fields[2].toInt(), 96 + 4 + 48);
        }
    }

    ASSERT_TRUE(w.closeProject());
    w.openProject(eklp);
    ASSERT_TRUE(ed.window());
    EXPECT_EQ(ed.captions(), (QStringList{QStringLiteral("GeoEdit 2 (Add)"), QStringLiteral("GeoEdit 1 (Add)")}));
    EXPECT_EQ(triangleSet(ed.edited()), editedSet);
    EXPECT_EQ(triangleSet(ed.base()), baseSet);
    for (std::size_t i = 0; i < 2; ++i) {
        GeoEditSurfaceItemI* e = ed.group()->edits()[i];
        EXPECT_EQ(triangleSet(*e->addedTin()), added[i]) << i;
        EXPECT_EQ(triangleSet(*e->removedTin()), removed[i]) << i;
        for (const auto& t : e->addedTin()->allTriangles()) {
            const bool live = ed.edited().containsTriangle(t) ||
                              (i == 1 && ed.group()->edits()[0]->removedTin()->containsTriangle(t));
            EXPECT_TRUE(live);
        }
    }
    const Volumes again = ed.vol();
    EXPECT_NEAR(again.cut, v.cut, 1e-9 * v.cut);
    EXPECT_NEAR(again.fill, v.fill, 1e-9);

    // The older edit is still overlapped; the newer one deletes and undoes.
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        ed.group()->edits()[1]->controller()->deleteMe();
        EXPECT_TRUE(script.done());
    }
    {
        DialogScript script;
        script.box(QMessageBox::Yes);
        ed.group()->edits()[0]->controller()->deleteMe();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(ed.captions(), QStringList{QStringLiteral("GeoEdit 1 (Add)")});
    EXPECT_NEAR(ed.vol().cut, firstCut, 1e-9 * firstCut);
    w.undoStack()->undo();
    EXPECT_EQ(triangleSet(ed.edited()), editedSet);
    ASSERT_TRUE(w.closeProject());
}

namespace {

using TrianglePtr = std::shared_ptr<tin::core::Triangle>;
using PointPtr = std::shared_ptr<tin::core::Point>;

PointPtr factoryPoint(double x, double y, double z)
{
    return tin::core::PointFactory::instance().factory(tin::core::Point(x, y, z), false);
}

// The triangle replaced by a fan of three around a new point at its
// centroid raised to z.
Tin fan(const TrianglePtr& t, double z)
{
    const PointPtr c = factoryPoint((t->point1()->x() + t->point2()->x() + t->point3()->x()) / 3,
                                    (t->point1()->y() + t->point2()->y() + t->point3()->y()) / 3, z);
    Tin added;
    added.addTriangle(t->point1(), t->point2(), c);
    added.addTriangle(t->point2(), t->point3(), c);
    added.addTriangle(t->point3(), t->point1(), c);
    return added;
}

// The triangle of the TIN whose centroid lies nearest to (x, y).
TrianglePtr triangleAt(const Tin& tin, double x, double y)
{
    TrianglePtr best;
    double bestD = 0;
    for (const TrianglePtr& t : tin.allTriangles()) {
        const double cx = (t->point1()->x() + t->point2()->x() + t->point3()->x()) / 3 - x;
        const double cy = (t->point1()->y() + t->point2()->y() + t->point3()->y()) / 3 - y;
        if (!best || cx * cx + cy * cy < bestD) {
            best = t;
            bestD = cx * cx + cy * cy;
        }
    }
    return best;
}

Tin single(const TrianglePtr& t)
{
    Tin tin;
    tin.addTriangle(t);
    return tin;
}

} // namespace

// Three stacked brush edits: the second takes out a triangle of the first,
// the third puts a new triangle back at that triangle's three points. After
// a save and reopen the first edit's triangle is linked to the object in the
// second edit's removed TIN, not to the third's; undo and the overlap rule
// work on the reopened edits; the archives hold three entries.
TEST_F(EditsJourney, StackedBrushEditsLinkAfterReopen)
{
    GeoEditSurfaceGroupItemController* c = ed.controller();
    const TrianglePtr t = triangleAt(ed.edited(), 33, 33);
    const Tin first = fan(t, 3.0);
    c->addBrushEdit(first, single(t));
    const double area = t->area();
    EXPECT_NEAR(ed.vol().cut, area * 3.0 / 3.0, 1e-9 * area);
    TrianglePtr inner;
    for (const TrianglePtr& a : first.allTriangles()) {
        if (!inner || a->point1()->y() < inner->point1()->y()) {
            inner = a;
        }
    }
    c->addBrushEdit(fan(inner, 6.0), single(inner));
    const double twoEdits = ed.vol().cut;
    EXPECT_GT(twoEdits, area);
    const Tin second = *ed.group()->edits()[0]->addedTin();
    Tin third;
    third.addTriangle(inner->point1(), inner->point2(), inner->point3());
    c->addBrushEdit(third, second);
    ASSERT_EQ(ed.captions(), (QStringList{QStringLiteral("BrushEdit 3"), QStringLiteral("BrushEdit 2"),
                                          QStringLiteral("BrushEdit 1")}));
    // The third edit gave back the first edit's surface with a new object.
    EXPECT_NEAR(ed.vol().cut, area, 1e-9 * area);
    const std::set<Triple> editedSet = triangleSet(ed.edited());

    const QString eklp = sandbox.path(QStringLiteral("brush.eklp"));
    ASSERT_TRUE(w.saveProjectTo(w.project(), eklp));
    const QString folder = sandbox.path(QStringLiteral("brush.d"));
    runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), eklp, QStringLiteral("-d"), folder});
    const QString geb = folder + QStringLiteral("/geoEditSurfaceGroupItem/geoedit3.geb");
    const QStringList lines =
        runTool(QStringLiteral("tar"), {QStringLiteral("-tf"), geb}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{"meta.txt", "addedtin.tin", "removedtin.tin"}));
    ASSERT_TRUE(w.closeProject());

    w.openProject(eklp);
    ASSERT_TRUE(ed.window());
    ASSERT_EQ(ed.group()->edits().size(), 3u);
    EXPECT_EQ(triangleSet(ed.edited()), editedSet);
    GeoEditSurfaceItemI* e3 = ed.group()->edits()[0];
    GeoEditSurfaceItemI* e2 = ed.group()->edits()[1];
    GeoEditSurfaceItemI* e1 = ed.group()->edits()[2];
    int inRemovedOfSecond = 0;
    for (const TrianglePtr& a : e1->addedTin()->allTriangles()) {
        const bool live = ed.edited().containsTriangle(a);
        const bool taken = e2->removedTin()->containsTriangle(a);
        EXPECT_NE(live, taken);
        inRemovedOfSecond += taken;
    }
    EXPECT_EQ(inRemovedOfSecond, 1);
    for (const TrianglePtr& a : e3->addedTin()->allTriangles()) {
        EXPECT_TRUE(ed.edited().containsTriangle(a));
    }

    // The first edit is under the second; the newest deletes and undoes.
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        e1->controller()->deleteMe();
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("BrushEdit 1 is overlapped with BrushEdit 2.")});
    }
    {
        DialogScript script;
        script.box(QMessageBox::Yes);
        e3->controller()->deleteMe();
        EXPECT_TRUE(script.done());
    }
    EXPECT_NEAR(ed.vol().cut, twoEdits, 1e-9 * twoEdits);
    w.undoStack()->undo();
    EXPECT_EQ(triangleSet(ed.edited()), editedSet);
    ASSERT_TRUE(w.closeProject());

    // A damaged archive fails the open, naming the file; a triangle that
    // matches nothing in the edited TIN fails it the same way.
    // The second edit's triangles lie in no TIN that the newest edit may link to.
    const QString removed = folder + QStringLiteral("/geoEditSurfaceGroupItem/geoedit2.geb");
    QFile f(geb);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    const QByteArray other = [&] {
        QFile g(removed);
        g.open(QIODevice::ReadOnly);
        return g.readAll();
    }();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"cut.eklp", good.left(good.size() / 2)}, {"foreign.eklp", other}};
    for (const auto& k : cases) {
        QFile out(geb);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(k.bytes);
        out.close();
        const QString archive = sandbox.path(QLatin1String(k.name));
        QProcess zip;
        zip.setWorkingDirectory(folder);
        zip.start(QStringLiteral("zip"), {QStringLiteral("-qr"), archive, QStringLiteral(".")});
        ASSERT_TRUE(zip.waitForFinished(20000));
        const QByteArray before = [&] {
            QFile a(archive);
            a.open(QIODevice::ReadOnly);
            return a.readAll();
        }();
        DialogScript script;
        w.openProject(archive);
        EXPECT_FALSE(w.project()) << k.name;
        const QString text = script.texts.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("geoedit3.geb"))) << text.toStdString();
        QFile a(archive);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), before);
    }
}

namespace {

// Every edge of the TIN is in one or two triangles, and only the edges on
// the square's border [x0, x0 + size] x [y0, y0 + size] are in one: no vertex lies in the middle
// of another triangle's edge. Returns the triangles' plan area.
double checkConforming(const Tin& tin, double size, double x0 = 0, double y0 = 0)
{
    std::map<std::pair<const tin::core::Point*, const tin::core::Point*>, int> edges;
    double area = 0;
    for (const TrianglePtr& t : tin.allTriangles()) {
        area += t->area();
        for (int i = 0; i < 3; ++i) {
            const tin::core::Point* a = t->point(i).get();
            const tin::core::Point* b = t->point(i + 1).get();
            ++edges[std::minmax(a, b)];
        }
    }
    int bad = 0;
    for (const auto& e : edges) {
        const tin::core::Point& a = *e.first.first;
        const tin::core::Point& b = *e.first.second;
        const bool onBorder = (a.x() == b.x() && (a.x() == x0 || a.x() == x0 + size)) ||
                              (a.y() == b.y() && (a.y() == y0 || a.y() == y0 + size));
        if (e.second != (onBorder ? 1 : 2)) {
            ++bad;
        }
    }
    EXPECT_EQ(bad, 0);
    return area;
}

double highest(const Tin& tin)
{
    double z = -1e300;
    for (const TrianglePtr& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            z = std::max(z, t->point(i)->elevation());
        }
    }
    return z;
}

} // namespace

// Brush strokes by mouse drags on the main view: the committed edit leaves a
// conforming TIN over the same ground; two strokes raise twice as much;
// lowering with Shift takes a raise back; the limit caps the raise; the
// base TIN never changes; the edit survives a save and reopen.
TEST_F(EditsJourney, BrushStrokes)
{
    ed.wholeMetrePixels(8.0);
    const std::set<Triple> baseSet = triangleSet(ed.base());
    GeoEditSurfaceGroupItemController* c = ed.controller();
    QWidget* v = ed.view();
    auto stroke = [&](Qt::KeyboardModifiers modifiers) {
        ed.window()->model()->select(ed.group());
        if (!c->currentSelectionHelper()->hasPendingBrushEdit() &&
            !dynamic_cast<GeoEditSurfaceGroupItemController::BrushWaitingSelectionHelper*>(
                c->currentSelectionHelper())) {
            c->addByBrushingAction()->trigger();
        }
        // An eighth of a metre off the whole metres, so that no vertex of the
        // refined triangles (at twelfths and ninths of metres) lies on an
        // edge of the brush: each vertex the stroke covers rises once.
        const double y = 50.125;
        QTest::mousePress(v, Qt::LeftButton, modifiers, ed.pixel(30.125, y));
        for (double x : {34.125, 38.125, 42.125, 46.125, 50.125}) {
            const QPoint p = ed.pixel(x, y);
            QMouseEvent event(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, modifiers);
            QApplication::sendEvent(v, &event);
        }
        QTest::mouseRelease(v, Qt::LeftButton, modifiers, ed.pixel(50.125, y));
    };
    auto commit = [&] { QTest::keyClick(v, Qt::Key_Return); };
    auto undoAll = [&](int edits) {
        for (int i = 0; i < edits; ++i) {
            w.undoStack()->undo();
        }
        EXPECT_EQ(triangleSet(ed.edited()), baseSet);
        EXPECT_EQ(triangleSet(ed.base()), baseSet);
    };

    stroke(Qt::NoModifier);
    EXPECT_TRUE(ed.edited().allTriangles().size() == 200u);
    commit();
    ASSERT_EQ(ed.captions(), QStringList{QStringLiteral("BrushEdit 1")});
    EXPECT_NEAR(checkConforming(ed.edited(), 100), 10000.0, 1e-6);
    const Volumes once = ed.vol();
    EXPECT_GT(once.cut, 0.0);
    EXPECT_EQ(once.fill, 0.0);
    EXPECT_NEAR(highest(ed.edited()), 0.1, 1e-12);
    EXPECT_EQ(triangleSet(ed.base()), baseSet);
    undoAll(1);

    stroke(Qt::NoModifier);
    stroke(Qt::NoModifier);
    commit();
    EXPECT_NEAR(ed.vol().cut, 2 * once.cut, 1e-9 * once.cut);
    EXPECT_NEAR(checkConforming(ed.edited(), 100), 10000.0, 1e-6);
    undoAll(1);

    stroke(Qt::NoModifier);
    stroke(Qt::ShiftModifier);
    commit();
    const Volumes none = ed.vol();
    EXPECT_NEAR(none.cut, 0.0, 1e-9);
    EXPECT_NEAR(none.fill, 0.0, 1e-9);
    undoAll(1);

    {
        std::unique_ptr<landforge::GeoEditSurfaceGroupItemControllerBrushEditSettingDialog> d(
            c->createBrushSettingDialog(nullptr));
        d->setLimit(0.15);
        d->setLimitEnabled(true);
        c->takeBrushSettings(d.get());
    }
    stroke(Qt::NoModifier);
    stroke(Qt::NoModifier);
    commit();
    EXPECT_NEAR(highest(ed.edited()), 0.15, 1e-12);
    undoAll(1);
    {
        std::unique_ptr<landforge::GeoEditSurfaceGroupItemControllerBrushEditSettingDialog> d(
            c->createBrushSettingDialog(nullptr));
        d->setLimitEnabled(false);
        c->takeBrushSettings(d.get());
    }

    // A brush far smaller than the triangles is refused, nothing pending.
    {
        std::unique_ptr<landforge::GeoEditSurfaceGroupItemControllerBrushEditSettingDialog> d(
            c->createBrushSettingDialog(nullptr));
        d->setBrushSize(0.01);
        c->takeBrushSettings(d.get());
        DialogScript script;
        for (int i = 0; i < 7; ++i) {
            script.box(QMessageBox::Ok);
        }
        stroke(Qt::NoModifier);
        ASSERT_FALSE(script.texts.isEmpty());
        EXPECT_EQ(script.texts[0], QStringLiteral("The brush is too small for these triangles."));
        EXPECT_FALSE(c->currentSelectionHelper()->hasPendingBrushEdit());
        QTest::keyClick(v, Qt::Key_Escape);
        d->setBrushSize(5.0);
        c->takeBrushSettings(d.get());
    }

    stroke(Qt::NoModifier);
    commit();
    ASSERT_EQ(ed.captions(), QStringList{QStringLiteral("BrushEdit 1")});
    const std::set<Triple> editedSet = triangleSet(ed.edited());
    const std::set<Triple> addedSet = triangleSet(*ed.group()->edits()[0]->addedTin());
    const QString eklp = sandbox.path(QStringLiteral("brushed.eklp"));
    ASSERT_TRUE(w.saveProjectTo(w.project(), eklp));
    ASSERT_TRUE(w.closeProject());
    w.openProject(eklp);
    ASSERT_TRUE(ed.window());
    EXPECT_EQ(ed.captions(), QStringList{QStringLiteral("BrushEdit 1")});
    EXPECT_EQ(triangleSet(ed.edited()), editedSet);
    EXPECT_EQ(triangleSet(*ed.group()->edits()[0]->addedTin()), addedSet);
    EXPECT_EQ(triangleSet(ed.base()), baseSet);
    EXPECT_NEAR(ed.vol().cut, once.cut, 1e-9 * once.cut);
}

// A stroke whose stretches end on whole metres, with the brush's borders on
// the points of the refined edges: each vertex in the swept rectangle rises
// once (a vertex on the border between two stretches too), every other one
// stays.
TEST_F(EditsJourney, BrushStrokeRaisesVerticesOnStretchBordersOnce)
{
    ed.wholeMetrePixels(8.0);
    GeoEditSurfaceGroupItemController* c = ed.controller();
    QWidget* v = ed.view();
    ed.window()->model()->select(ed.group());
    c->addByBrushingAction()->trigger();
    // Brush of 5 m: the 10 m edges are cut at every 2.5 m, and the squares'
    // borders between the stretches lie at 32.5, 37.5, 42.5 and 47.5 m.
    const double y = 50;
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, ed.pixel(30, y));
    for (double x : {30.0, 35.0, 40.0, 45.0, 50.0}) {
        const QPoint p = ed.pixel(x, y);
        QMouseEvent event(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &event);
    }
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, ed.pixel(50, y));
    QTest::keyClick(v, Qt::Key_Return);
    ASSERT_EQ(ed.captions(), QStringList{QStringLiteral("BrushEdit 1")});

    int raised = 0, onBorders = 0;
    std::set<const tin::core::Point*> seen;
    for (const TrianglePtr& t : ed.edited().allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const tin::core::Point* p = t->point(i).get();
            if (!seen.insert(p).second) {
                continue;
            }
            const bool swept = p->x() >= 27.5 && p->x() <= 52.5 && p->y() >= 47.5 && p->y() <= 52.5;
            EXPECT_DOUBLE_EQ(p->elevation(), swept ? 0.1 : 0.0) << p->x() << ", " << p->y();
            raised += swept;
            onBorders += swept && (p->x() == 32.5 || p->x() == 37.5 || p->x() == 42.5 || p->x() == 47.5);
        }
    }
    EXPECT_GT(raised, 20);
    EXPECT_GE(onBorders, 4);
}

// The refinement's edge split and fills.
TEST(BrushRefinement, SplitAndFill)
{
    const double s = 1.0;
    auto p = [](double x, double y) { return factoryPoint(x + 5000, y + 7000, 0.0); };
    const struct {
        double length;
        double size;
        std::size_t points;
    } cases[] = {{0.5, 1.0, 2}, {1.0, 1.0, 3}, {2.6, 1.0, 7}, {5.0, 0.0, 2}, {5.0, -1.0, 2}};
    for (const auto& c : cases) {
        const landforge::PointList list = landforge::splitSegment(p(0, 0), p(c.length, 0), c.size, c.size / 2);
        EXPECT_EQ(list.size(), c.points) << c.length << " " << c.size;
        if (list.size() > 2) {
            EXPECT_NEAR(list[1]->x() - list[0]->x(), c.length / (c.points - 1), 1e-9);
        }
    }
    // Lists of 3 and 5 points sharing their first point: 5 triangles.
    const landforge::PointList l1{p(0, 0), p(1, 1), p(2, 2)};
    const landforge::PointList l2{p(0, 0), p(1, 0), p(2, 0), p(3, 0), p(4, 0)};
    EXPECT_EQ(landforge::subdivideTriangle2(l1, l2).allTriangles().size(), 5u);
    EXPECT_THROW(landforge::subdivideTriangle2(l1, {p(9, 9), p(8, 8)}), std::exception);

    // A small triangle comes out as itself; two triangles sharing a long
    // edge share its new points.
    Tin tin;
    const TrianglePtr small = tin.addTriangle(p(0, 10), p(0.5, 10), p(0, 10.5));
    EXPECT_EQ(*landforge::refineTriangle(small, s, s / 2).allTriangles().begin(), small);
    const TrianglePtr a = tin.addTriangle(p(0, 0), p(3, 0), p(0, 3));
    const TrianglePtr b = tin.addTriangle(p(3, 0), p(3, 3), p(0, 3));
    const Tin refined = landforge::refineTriangles({a, b}, s, s / 2);
    EXPECT_NEAR(checkConforming(refined, 3, 5000, 7000), 9.0, 1e-9);
}

// A write that fails part way (a full device) fails the archive naming the
// file; a body that writes another size than declared fails too.
TEST(EditArchive, FailedWritesNameTheFile)
{
    Tin tin;
    tin.addTriangle(factoryPoint(9000, 9000, 1), factoryPoint(9001, 9000, 1), factoryPoint(9000, 9001, 1));
    try {
        landforge::GeoEditSurfaceByBrushItem::writeArchive("/dev/full", tin, tin);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
    }
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("short.geb")).toStdString();
    try {
        landforge::writeEditArchive(path, {{"meta.txt", 40, [](Poco::BinaryWriter* w) { w->writeRaw("short"); }}});
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    // Written whole, it reads back with the same triangles.
    const std::string good = dir.filePath(QStringLiteral("good.geb")).toStdString();
    Tin removed;
    landforge::GeoEditSurfaceByBrushItem::writeArchive(good, tin, removed);
    Tin a, r;
    landforge::GeoEditSurfaceByBrushItem::readArchive(good, &a, &r);
    EXPECT_EQ(triangleSet(a), triangleSet(tin));
    EXPECT_TRUE(r.empty());
}

// "Selected region" without a region drawn is refused before any
// calculation; the dialog keeps its results and "Select region" follows the
// radio buttons.
TEST_F(EditsJourney, SoilVolumeWithoutRegionIsRefused)
{
    w.actionManager()->actions().soilVolume->trigger();
    auto dialog = ed.window()->findChild<landforge::CalculateSoilVolumeDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Soil Volume Calculation"));
    // Room in the title bar for the whole title in bold, its icon and three
    // buttons (each about a line high), so that it is not cut short.
    QFont bold = dialog->font();
    bold.setBold(true);
    EXPECT_GE(dialog->width(),
              QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) + 4 * dialog->fontMetrics().height());
    EXPECT_FALSE(dialog->selectRegionButton()->isEnabled());
    dialog->selectedRegionRadioButton()->click();
    EXPECT_TRUE(dialog->selectRegionButton()->isEnabled());
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        EXPECT_FALSE(dialog->execute());
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Please select a region of three points or more.")});
    }
    EXPECT_EQ(dialog->tableWidget()->item(0, 1)->text(), QStringLiteral("0"));
    dialog->wholeRadioButton()->click();
    EXPECT_FALSE(dialog->selectRegionButton()->isEnabled());
    EXPECT_TRUE(dialog->execute());
    EXPECT_EQ(dialog->tableWidget()->item(0, 1)->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog->tableWidget()->item(1, 1)->text(), QStringLiteral("0"));
    dialog->reject();
}

// A click that needs a TIN vertex when the edited TIN has no triangles is
// refused with a warning; nothing is added to the path.
TEST(EditsWithoutTin, PathClickIsRefused)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    w.newEditProject();
    Editor ed{w};
    ASSERT_TRUE(ed.window());
    ed.controller()->addAction()->trigger();
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        QTest::mouseClick(ed.view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Empty Tin.")});
    }
    EXPECT_TRUE(ed.controller()->currentSelectionHelper()->points().empty());
    QTest::keyClick(ed.view(), Qt::Key_Escape);
    EXPECT_TRUE(dynamic_cast<GeoEditSurfaceGroupItemController::VoidSelectionHelper*>(
        ed.controller()->currentSelectionHelper()));
}
