// Cross sections in the real main window: crossings with the geodata
// checked against GEOS, the CSV import with its messages and its one undo
// step, the two-click input, dragging and the path dialog on the offscreen
// main view, save and reopen, undo and redo, and the drawing.

#include "EditorTestSupport.h"
#include "GeosTestSupport.h"
#include "PointsTestSupport.h"

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionGroupItemController.h"
#include "crosssections/CrossSectionItem.h"
#include "crosssections/CrossSectionItemController.h"
#include "crosssections/CrossSectionItemPathPropertyDialog.h"
#include "geodata/GeoDataGroupItem.h"
#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataTopItem.h"
#include "mainwindow/MainWindow.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"

#include "guimisc/MultiCellOperableTableView.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "tin/core/Tin.h"

#include <geos/geom/LineString.h>

#include <QApplication>
#include <QCheckBox>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QStandardItem>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>

using namespace landforgetest;
using landforge::CrossSectionGroupItem;
using landforge::CrossSectionGroupItemController;
using landforge::CrossSectionItem;
using landforge::CrossSectionItemController;

namespace {

using XY = std::pair<double, double>;
using XYs = std::vector<XY>;

tin::core::Point pt(double x, double y) { return tin::core::Point(x, y, 0.0); }

std::vector<tin::core::Point2D> point2Ds(const XYs& xys)
{
    std::vector<tin::core::Point2D> out;
    for (const XY& p : xys) {
        out.emplace_back(p.first, p.second, -1);
    }
    return out;
}

void writeText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class CrossSections : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.resize(1200, 900);
        w.show();
        w.newEditProject();
        ASSERT_TRUE(root());
        exactView();
    }

    landforge::EditModeMainWindow* editWindow()
    {
        return w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
    }
    landforge::EditModeMainWindowModelRootItem* root()
    {
        auto e = editWindow();
        return e ? landforge::editModeRootItem(e->model()) : nullptr;
    }
    mvc::core::View* view() { return editWindow()->view(); }
    mvc::core::Model* model() { return editWindow()->model(); }
    CrossSectionGroupItem* group() { return root()->crossSectionGroupItem(); }
    CrossSectionGroupItemController* groupController()
    {
        return dynamic_cast<CrossSectionGroupItemController*>(group()->controller());
    }
    QUndoStack* stack() { return w.project()->undoStack(); }
    CrossSectionItem* section(int i) { return dynamic_cast<CrossSectionItem*>(group()->childItems().at(i)); }

    // 16 pixels a unit around (4, 2): the clicked pixels are exact world
    // points.
    void exactView()
    {
        mvc::core::View* v = view();
        v->setAngleDegree(0);
        v->setScale(16);
        v->setCenterPoint(QPointF(4, 2));
        for (const XY& p : XYs{{0, 0}, {10, 0}, {0, 5}, {12, 2}, {-3, 4}}) {
            ASSERT_EQ(v->rconv(pixelOf(v, p.first, p.second)), QPointF(p.first, p.second));
        }
    }

    // Captions of the sections in child order.
    QStringList captions()
    {
        QStringList out;
        for (mvc::core::ModelItem* c : group()->childItems()) {
            out << c->caption();
        }
        return out;
    }

    CrossSectionItem* addSection(const XY& s, const XY& e)
    {
        groupController()->addCrossSection(pt(s.first, s.second), pt(e.first, e.second));
        return section(0);
    }

    // The CSV file imported through the group's "Import" action, with the
    // message boxes answered; their texts in order.
    QStringList importCsv(const QByteArray& content, int boxes)
    {
        const QString path = sandbox.path(QStringLiteral("sections%1.csv").arg(++m_files));
        writeText(path, content);
        DialogScript script;
        script.file(path);
        for (int i = 0; i < boxes; ++i) {
            script.box(QMessageBox::Ok);
        }
        groupController()->importAction()->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0);
        return script.texts;
    }

    EditorSandbox sandbox;
    landforge::MainWindow w;
    int m_files = 0;
};

// L of a point on the line from s towards e, by projection.
double projectedL(const XY& s, const XY& e, double x, double y)
{
    const double dx = e.first - s.first, dy = e.second - s.second;
    return ((x - s.first) * dx + (y - s.second) * dy) / std::hypot(dx, dy);
}

QString lineWkt(const XYs& points)
{
    QStringList parts;
    for (const XY& p : points) {
        parts << QStringLiteral("%1 %2").arg(p.first, 0, 'g', 17).arg(p.second, 0, 'g', 17);
    }
    return QStringLiteral("LINESTRING (%1)").arg(parts.join(QStringLiteral(", ")));
}

QString polygonWkt(XYs points)
{
    points.push_back(points.front());
    return lineWkt(points)
        .replace(QStringLiteral("LINESTRING ("), QStringLiteral("POLYGON (("))
        .append(QLatin1Char(')'));
}

// A pixel within d of the pixel holding the position whose channels differ from the colour by
// less than 60 each (the painter smooths the edges of lines and circles).
bool colourNear(const QImage& image, const QPointF& pos, QRgb colour, int d)
{
    const int px = int(std::floor(pos.x()));
    const int py = int(std::floor(pos.y()));
    for (int y = py - d; y <= py + d; ++y) {
        for (int x = px - d; x <= px + d; ++x) {
            if (!image.valid(x, y)) {
                continue;
            }
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
                std::abs(qBlue(p) - qBlue(colour)) < 60) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Reference polylines and roughness polygons against the section's
// extended and plain line, each checked against GEOS computed here; the
// profiles through the edit-mode root read the TINs it holds.
TEST_F(CrossSections, CrossingsAgainstGeos)
{
    const XY s{0, 0};
    const XY e{10, 5};
    CrossSectionItem* item = addSection(s, e);

    landforge::GeoDataTopItem* top = root()->geoDataTopItem();
    landforge::GeoDataGroupItem* reference = top->findGroupItem(QStringLiteral("referenceinformation"));
    landforge::GeoDataGroupItem* roughness = top->findGroupItem(QStringLiteral("roughness"));
    landforge::GeoDataGroupItem* deadarea = top->findGroupItem(QStringLiteral("deadarea"));
    ASSERT_TRUE(reference && roughness && deadarea);

    // A zigzag over the extended line twice, a line crossing it behind the
    // start, one far away.
    const std::vector<XYs> lines = {{{2, 6}, {6, -3}, {9, 9}}, {{-6, 0}, {-4, -6}}, {{30, 30}, {40, 31}}};
    std::vector<landforge::GeoDataPolylineItem*> polylines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto p = reference->createPolylineItem(QStringLiteral("%1").arg(i + 1));
        p->setPolyline(new tin::core::Polyline(point2Ds(lines[i])));
        reference->attachChildAtBack(p);
        polylines.push_back(p);
    }
    // A square crossed once, a square the line misses, a U crossed twice;
    // a dead-area polygon that does not count.
    const std::vector<XYs> rings = {{{1, -2}, {3, -2}, {3, 4}, {1, 4}},
                                    {{20, 20}, {21, 20}, {21, 21}},
                                    {{4, -1}, {9, -1}, {9, 6}, {8, 6}, {8, 1}, {5, 1}, {5, 6}, {4, 6}}};
    std::vector<landforge::GeoDataPolygonItem*> polygons;
    for (const XYs& r : rings) {
        auto p = roughness->createPolygonItem(QStringLiteral("r"));
        p->setPolygon(new tin::core::Polygon(point2Ds(r)));
        roughness->attachChildAtBack(p);
        polygons.push_back(p);
    }
    auto dead = deadarea->createPolygonItem(QStringLiteral("d"));
    dead->setPolygon(new tin::core::Polygon(point2Ds(rings[0])));
    deadarea->attachChildAtBack(dead);

    const auto extendedLine = readWkt(lineWkt({{-10, -5}, {20, 10}}).toStdString());
    const landforge::CrossSectionItem::PolylineLs ls = item->polylineIntersectionLs();
    ASSERT_EQ(ls.size(), 3u);
    std::vector<std::size_t> counts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(ls.count(polylines[i]), 1u);
        const auto other = readWkt(lineWkt(lines[i]).toStdString());
        const auto crossing = extendedLine->intersection(other.get());
        std::vector<double> expected;
        for (std::size_t k = 0; !crossing->isEmpty() && k < crossing->getNumGeometries(); ++k) {
            const geos::geom::Coordinate* c = crossing->getGeometryN(k)->getCoordinate();
            expected.push_back(projectedL(s, e, c->x, c->y));
        }
        const std::vector<double>& actual = ls.at(polylines[i]);
        ASSERT_EQ(actual.size(), expected.size()) << "polyline " << i;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_NEAR(actual[k], expected[k], 1e-9);
        }
        counts.push_back(actual.size());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{2, 1, 0}));
    EXPECT_LT(ls.at(polylines[1]).front(), 0);

    const auto plainLine = readWkt(lineWkt({s, e}).toStdString());
    const landforge::CrossSectionItem::PolygonLs pieces = item->polygonIntersectionLs(QStringLiteral("roughness"));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].first, polygons[2]);
    EXPECT_EQ(pieces[1].first, polygons[0]);
    for (const auto& entry : pieces) {
        const std::size_t index = entry.first == polygons[2] ? 2 : 0;
        const auto ring = readWkt(polygonWkt(rings[index]).toStdString());
        const auto inside = ring->intersection(plainLine.get());
        ASSERT_EQ(entry.second.size(), inside->getNumGeometries());
        for (std::size_t k = 0; k < inside->getNumGeometries(); ++k) {
            const auto part = dynamic_cast<const geos::geom::LineString*>(inside->getGeometryN(k));
            ASSERT_TRUE(part);
            const geos::geom::Coordinate& a = part->getCoordinateN(0);
            const geos::geom::Coordinate& b = part->getCoordinateN(part->getNumPoints() - 1);
            const double la = projectedL(s, e, a.x, a.y), lb = projectedL(s, e, b.x, b.y);
            EXPECT_NEAR(entry.second[k].first, std::min(la, lb), 1e-9);
            EXPECT_NEAR(entry.second[k].second, std::max(la, lb), 1e-9);
        }
    }
    EXPECT_EQ(pieces[0].second.size(), 2u);
    EXPECT_TRUE(item->polygonIntersectionLs(QStringLiteral("vegetationheight")).empty());

    // The root's TINs: the base TIN and the edited TIN are read at the call.
    tin::core::Tin tin;
    tin.addTriangle(tin::core::Point(-1, -1, 1.0), tin::core::Point(12, -1, 1.0), tin::core::Point(-1, 12, 1.0));
    editWindow()->setBaseTinAndTin(tin);
    const auto rows = item->lhTable(false);
    // The start, then the long side at x + y = 11.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].l, 0.0);
    EXPECT_NEAR(rows[1].l, std::hypot(22.0 / 3, 11.0 / 3), 1e-12);
    EXPECT_EQ(rows[1].h, 1.0);
    // Extended: the left side and the long side; both extended ends are
    // outside.
    EXPECT_EQ(item->originalLhTable(true).size(), 2u);
}

// Three lines go on top of the existing section in file order as one undo
// step, with the first line's section selected.
TEST_F(CrossSections, CsvImportOrderSelectionAndUndo)
{
    EXPECT_TRUE(importCsv("X,50,50,60,60\n", 0).isEmpty());
    ASSERT_EQ(captions(), QStringList{QStringLiteral("X")});
    const int before = stack()->count();
    EXPECT_TRUE(importCsv("A,0,0,10,0\nB,0,5,10,5\nC,0,10,10,10\n", 0).isEmpty());
    EXPECT_EQ(captions(), (QStringList{"A", "B", "C", "X"}));
    EXPECT_EQ(model()->selectedItem(), section(0));
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->text(stack()->index() - 1), QStringLiteral("Add new cross sections"));
    CrossSectionItem* b = section(1);
    EXPECT_EQ(b->name(), QStringLiteral("B"));
    EXPECT_EQ(b->path()[0].y(), 5);
    EXPECT_EQ(b->endX(), 10);
    stack()->undo();
    EXPECT_EQ(captions(), QStringList{QStringLiteral("X")});
    stack()->redo();
    EXPECT_EQ(captions(), (QStringList{"A", "B", "C", "X"}));
}

// Bad lines: the messages, and the good lines above the first bad one
// imported as one command.
TEST_F(CrossSections, CsvImportBadInput)
{
    const QString parse = QStringLiteral("Parse failed at line %1");
    const QString none = QStringLiteral("No crosss section data is found.");
    QByteArray binary;
    for (int i = 0; i < 300; ++i) {
        binary.append(static_cast<char>((i * 37) % 256));
    }
    const QByteArray longName = QByteArray(200000, 'n');
    struct Case {
        const char* what;
        QByteArray content;
        QStringList messages;
        QStringList imported;
    };
    const std::vector<Case> cases = {
        {"header", "name,startX,startY,endX,endY\nA,0,0,1,1\n", {parse.arg(1), none}, {}},
        {"no number", "A,0,0,10,0\nD,1,x,3,4\nF,0,0,1,1\n", {parse.arg(2)}, {"A"}},
        {"nan", "A,0,0,10,0\nB,0,5,10,5\nE,0,nan,1,1\n", {parse.arg(3)}, {"A", "B"}},
        {"inf", "E,inf,0,1,1\n", {parse.arg(1), none}, {}},
        {"overflow", "A,0,0,1,1\nE,0,1e999,1,1\n", {parse.arg(2)}, {"A"}},
        {"blank line", "A,0,0,10,0\n\nB,0,5,10,5\n", {parse.arg(2)}, {"A"}},
        {"four fields", "A,0,0,10\n", {parse.arg(1), none}, {}},
        {"seven fields", "A,0,0,10,0,extra,9\n", {}, {"A"}},
        {"spaces", "A, 1 ,2, 3,4 \n", {}, {"A"}},
        {"long line",
         longName + ",0,0,1,1\nB," + QByteArray(100000, '7') + "x,0,1,1\n",
         {parse.arg(2)},
         {QString::fromLatin1(longName)}},
        {"bytes", binary, {parse.arg(1), none}, {}},
        {"empty file", "", {none}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = stack()->index();
        EXPECT_EQ(importCsv(c.content, c.messages.size()), c.messages);
        EXPECT_EQ(captions(), c.imported);
        EXPECT_EQ(stack()->index(), before + (c.imported.isEmpty() ? 0 : 1));
        if (!c.imported.isEmpty()) {
            stack()->undo();
        }
        ASSERT_TRUE(captions().isEmpty());
    }
    // "1 " and " 3" are numbers with white space around them.
    EXPECT_EQ(importCsv("A, 1 ,2, 3,4 \n", 0), QStringList());
    EXPECT_EQ(section(0)->startX(), 1);
    EXPECT_EQ(section(0)->endY(), 4);

    // A file that cannot be opened.
    DialogScript script;
    script.box(QMessageBox::Ok);
    groupController()->importCsvFile(sandbox.path(QStringLiteral("missing.csv")));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.texts, QStringList{none});
}

// Two clicks add a section at the top and the line input stays; a click on
// the first point again is refused; Escape drops a click, then ends the
// input.
TEST_F(CrossSections, TwoClickInput)
{
    addSection({20, 20}, {25, 20});
    groupController()->addAction()->trigger();
    EXPECT_EQ(model()->selectedItem(), group());
    mvc::core::View* v = view();
    clickAt(v, pt(0, 0));
    moveTo(v, pt(3, 1));
    EXPECT_EQ(groupController()->currentSelectionHelper()->path().size(), 2u);
    clickAt(v, pt(10, 0));
    EXPECT_EQ(captions(), (QStringList{"Cross section 2", "Cross section 1"}));
    EXPECT_EQ(section(0)->path()[0].x(), 0);
    EXPECT_EQ(section(0)->endX(), 10);
    EXPECT_EQ(section(0)->endY(), 0);
    EXPECT_EQ(stack()->text(stack()->index() - 1), QStringLiteral("Add new cross section data"));
    EXPECT_EQ(model()->selectedItem(), section(0));
    auto helper = groupController()->currentSelectionHelper();
    EXPECT_TRUE(dynamic_cast<CrossSectionGroupItemController::PathSelectionHelper*>(helper));
    EXPECT_TRUE(helper->path().empty());

    // Back on the group the input goes on.
    model()->select(group());
    clickAt(v, pt(0, 5));
    moveTo(v, pt(2, 5));
    DialogScript script;
    script.box(QMessageBox::Ok);
    clickAt(v, pt(0, 5));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.texts, QStringList{QStringLiteral("Cannot add the same position more than once.")});
    EXPECT_EQ(group()->childItems().size(), 2u);
    QTest::keyClick(v, Qt::Key_Escape);
    EXPECT_TRUE(dynamic_cast<CrossSectionGroupItemController::PathSelectionHelper*>(
        groupController()->currentSelectionHelper()));
    EXPECT_TRUE(groupController()->currentSelectionHelper()->path().empty());
    QTest::keyClick(v, Qt::Key_Escape);
    EXPECT_TRUE(dynamic_cast<CrossSectionGroupItemController::VoidSelectionHelper*>(
        groupController()->currentSelectionHelper()));
    clickAt(v, pt(1, 1));
    clickAt(v, pt(2, 2));
    EXPECT_EQ(group()->childItems().size(), 2u);
}

// Dragging an end is one "Edit %1" step that undo takes back in the saved
// file; a drag onto the other end is refused until the ends differ.
TEST_F(CrossSections, DragEndPoints)
{
    CrossSectionItem* item = addSection({0, 0}, {10, 0});
    const QString eklp = sandbox.path(QStringLiteral("drag.eklp"));
    saveAs(w, eklp);
    const QString before = snapshot(w, eklp);
    item->selectBrowserItem();
    mvc::core::View* v = view();
    const int count = stack()->count();
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 10, 0));
    sendMove(v, pixelOf(v, 8, 2), Qt::LeftButton);
    sendMove(v, pixelOf(v, 10, 3), Qt::LeftButton);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 10, 3));
    ASSERT_EQ(stack()->count(), count + 1);
    EXPECT_EQ(stack()->text(count), QStringLiteral("Edit Cross section 1"));
    EXPECT_EQ(item->path(), point2Ds({{0, 0}, {10, 3}}));
    // The edit's first run keeps the picked end; undo and redo drop it.
    auto controller = item->itemController();
    EXPECT_EQ(controller->currentSelectionHelper()->selectedIndices().size(), 1u);
    const QString after = snapshot(w, eklp);
    EXPECT_NE(after, before);
    stack()->undo();
    EXPECT_EQ(snapshot(w, eklp), before);
    EXPECT_TRUE(controller->currentSelectionHelper()->selectedIndices().empty());
    EXPECT_EQ(controller->pathPoints(), point2Ds({{0, 0}, {10, 0}}));
    stack()->redo();
    EXPECT_EQ(snapshot(w, eklp), after);
    EXPECT_EQ(controller->pathPoints(), point2Ds({{0, 0}, {10, 3}}));

    // The start dragged onto the end: refused, and the drag goes on.
    QTest::keyClick(v, Qt::Key_Escape);
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 0, 0));
    sendMove(v, pixelOf(v, 10, 3), Qt::LeftButton);
    DialogScript script;
    script.box(QMessageBox::Ok);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 10, 3));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.texts, QStringList{QStringLiteral("Cannot add the same position more than once.")});
    EXPECT_EQ(stack()->count(), count + 1);
    sendMove(v, pixelOf(v, -3, 4), Qt::LeftButton);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, -3, 4));
    EXPECT_EQ(stack()->count(), count + 2);
    EXPECT_EQ(item->path(), point2Ds({{-3, 4}, {10, 3}}));

    // A rubber band around both ends, then a drag of both inside their box.
    QTest::keyClick(v, Qt::Key_Escape);
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, -5, 6));
    sendMove(v, pixelOf(v, 12, -1), Qt::LeftButton);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 12, -1));
    EXPECT_EQ(controller->currentSelectionHelper()->selectedIndices().size(), 2u);
    // A click with Shift toggles the end under it: off, then on again.
    for (const std::size_t expected : {1u, 2u}) {
        QTest::mousePress(v, Qt::LeftButton, Qt::ShiftModifier, pixelOf(v, 10, 3));
        QTest::mouseRelease(v, Qt::LeftButton, Qt::ShiftModifier, pixelOf(v, 10, 3));
        EXPECT_EQ(controller->currentSelectionHelper()->selectedIndices().size(), expected);
    }
    EXPECT_EQ(controller->currentSelectionHelper()->selectedIndices().count(0), 1u);
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 3, 3));
    sendMove(v, pixelOf(v, 4, 2), Qt::LeftButton);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, pixelOf(v, 4, 2));
    EXPECT_EQ(stack()->count(), count + 3);
    EXPECT_EQ(item->path(), point2Ds({{-2, 3}, {11, 2}}));
    // Return commits the path as it is: one more step, the same ends.
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(stack()->count(), count + 4);
    EXPECT_EQ(item->path(), point2Ds({{-2, 3}, {11, 2}}));
}

// The path dialog edits the working path: OK pushes one edit of the first
// and last row, Cancel leaves the section as it was; typed text that is no
// number is refused.
TEST_F(CrossSections, PathDialog)
{
    CrossSectionItem* item = addSection({0, 0}, {10, 0});
    item->selectBrowserItem();
    auto controller = item->itemController();
    EXPECT_TRUE(controller->showAction()->isEnabled());
    const int count = stack()->count();
    {
        DialogScript script;
        script.dialog([](QDialog* d) {
            auto dialog = dynamic_cast<landforge::CrossSectionItemPathPropertyDialog*>(d);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Cross Section Path Property"));
            auto m = dialog->tableModel();
            ASSERT_EQ(m->rowCount(), 2);
            EXPECT_EQ(m->data(m->index(1, 0)).toDouble(), 10.0);
            EXPECT_FALSE(m->setData(m->index(0, 1), QStringLiteral("nan")));
            EXPECT_FALSE(m->setData(m->index(0, 1), QStringLiteral("abc")));
            QLineEdit editor;
            editor.setText(QStringLiteral("12x"));
            dialog->delegate()->setModelData(&editor, m, m->index(0, 0));
            EXPECT_EQ(m->data(m->index(0, 0)).toDouble(), 0.0);
            EXPECT_TRUE(m->setData(m->index(1, 0), 42.0));
            EXPECT_EQ(dialog->delegate()->displayText(1.5, QLocale::c()), QStringLiteral("1.50000"));
            dialog->accept();
        });
        controller->editPathAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(stack()->count(), count + 1);
    EXPECT_EQ(stack()->text(count), QStringLiteral("Edit Cross section 1"));
    EXPECT_EQ(item->path(), point2Ds({{0, 0}, {42, 0}}));

    // Cancel after typing: nothing pushed, the working path reloaded.
    {
        DialogScript script;
        script.dialog([](QDialog* d) {
            auto dialog = dynamic_cast<landforge::CrossSectionItemPathPropertyDialog*>(d);
            auto m = dialog->tableModel();
            EXPECT_TRUE(m->setData(m->index(0, 1), 7.0));
            // Two rows in, then the same two out: the path as it was.
            EXPECT_TRUE(m->insertRows(1, 2));
            EXPECT_TRUE(m->setData(m->index(1, 1), 1.0));
            EXPECT_TRUE(m->setData(m->index(2, 1), 2.0));
            EXPECT_TRUE(m->removeRows(1, 2));
            ASSERT_EQ(m->rowCount(), 2);
            EXPECT_EQ(m->data(m->index(0, 1)).toDouble(), 7.0);
            EXPECT_EQ(m->data(m->index(1, 0)).toDouble(), 42.0);
            dialog->reject();
        });
        controller->editPathAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(stack()->count(), count + 1);
    EXPECT_EQ(item->path(), point2Ds({{0, 0}, {42, 0}}));
    EXPECT_EQ(controller->pathPoints(), item->path());

    // Three rows, "Edit all columns" on: row 1 and row 3 become the ends.
    {
        DialogScript script;
        script.dialog([](QDialog* d) {
            auto dialog = dynamic_cast<landforge::CrossSectionItemPathPropertyDialog*>(d);
            auto m = dialog->tableModel();
            EXPECT_TRUE(m->insertRows(1, 1));
            EXPECT_TRUE(m->setData(m->index(2, 1), 9.0));
            dialog->editAllRowsCheckBox()->setChecked(true);
            EXPECT_TRUE(m->setData(m->index(0, 0), 3.0));
            dialog->accept();
        });
        controller->editPathAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(stack()->count(), count + 2);
    EXPECT_EQ(item->path(), point2Ds({{3, 0}, {3, 9}}));
    EXPECT_EQ(controller->pathPoints().size(), 3u);
    stack()->undo();
    EXPECT_EQ(item->path(), point2Ds({{0, 0}, {42, 0}}));
    EXPECT_EQ(controller->pathPoints(), item->path());
}

// Save and reopen: one "CrossSection" element per section with its five
// attributes, and the same sections back; renaming changes the saved name.
TEST_F(CrossSections, SaveAndReopen)
{
    addSection({0.1, 1.0 / 3}, {1e6 + 0.25, -7});
    addSection({-2, 4}, {8, 4});
    addSection({5, 5}, {5, 5});
    section(1)->browserItem()->setText(QStringLiteral("Renamed"));
    EXPECT_EQ(section(1)->name(), QStringLiteral("Renamed"));
    const QString eklp = sandbox.path(QStringLiteral("sections.eklp"));
    saveAs(w, eklp);

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(member(eklp, QStringLiteral("project.xml"))));
    const QDomNodeList groups = doc.elementsByTagName(QStringLiteral("CrossSectionGroup"));
    ASSERT_EQ(groups.count(), 1);
    EXPECT_EQ(groups.at(0).parentNode().nodeName(), QStringLiteral("CrossSectionTop"));
    EXPECT_EQ(groups.at(0).toElement().attribute(QStringLiteral("name")), QStringLiteral("cross sections 1"));
    const QDomNodeList elements = groups.at(0).childNodes();
    ASSERT_EQ(elements.count(), 3);
    const QStringList names = {"Cross section 3", "Renamed", "Cross section 1"};
    const XYs ends = {{5, 5}, {5, 5}, {-2, 4}, {8, 4}, {0.1, 1.0 / 3}, {1e6 + 0.25, -7}};
    for (int i = 0; i < 3; ++i) {
        const QDomElement e = elements.at(i).toElement();
        EXPECT_EQ(e.tagName(), QStringLiteral("CrossSection"));
        EXPECT_EQ(e.attribute(QStringLiteral("name")), names[i]);
        EXPECT_EQ(e.attribute(QStringLiteral("startX")).toDouble(), ends[2 * i].first);
        EXPECT_EQ(e.attribute(QStringLiteral("startY")).toDouble(), ends[2 * i].second);
        EXPECT_EQ(e.attribute(QStringLiteral("endX")).toDouble(), ends[2 * i + 1].first);
        EXPECT_EQ(e.attribute(QStringLiteral("endY")).toDouble(), ends[2 * i + 1].second);
    }

    // The sections name no data file that the archive would hold.
    const QString listing = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), eklp});
    EXPECT_FALSE(listing.contains(QStringLiteral("crosssection")));

    ASSERT_TRUE(w.closeProject());
    w.openProject(eklp);
    ASSERT_TRUE(root());
    EXPECT_EQ(captions(), names);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(section(i)->name(), names[i]);
        EXPECT_EQ(section(i)->path(), point2Ds({ends[2 * i], ends[2 * i + 1]}));
    }
}

// Every command undone and redone gives back the same canonical
// "project.xml".
TEST_F(CrossSections, UndoRedoGivesBackTheSavedFile)
{
    const QString eklp = sandbox.path(QStringLiteral("undo.eklp"));
    saveAs(w, eklp);
    // The additions open the group's row, which the file keeps too.
    group()->expandBrowserItem();
    std::vector<QString> states{snapshot(w, eklp)};
    addSection({0, 0}, {10, 0});
    states.push_back(snapshot(w, eklp));
    importCsv("A,1,1,2,2\nB,3,3,4,5\n", 0);
    states.push_back(snapshot(w, eklp));
    section(2)->itemController()->pushEditCommand(point2Ds({{1, 2}, {3, 4}}));
    states.push_back(snapshot(w, eklp));
    section(1)->itemController()->deleteMeSilently();
    states.push_back(snapshot(w, eklp));
    groupController()->deleteAllChildItemsSilently();
    EXPECT_TRUE(group()->childItems().empty());
    states.push_back(snapshot(w, eklp));
    for (std::size_t i = 1; i < states.size(); ++i) {
        EXPECT_NE(states[i], states[i - 1]) << i;
    }
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        stack()->undo();
        EXPECT_EQ(snapshot(w, eklp), states[i - 1]) << "undo to " << i - 1;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        stack()->redo();
        EXPECT_EQ(snapshot(w, eklp), states[i]) << "redo to " << i;
    }
}

// The main view shows each section as a thick black line between the
// pixels of its ends; the magenta start and green end marks only while it
// is selected.
TEST_F(CrossSections, DrawnOnTheMainView)
{
    CrossSectionItem* item = addSection({1, -3}, {7, 6});
    mvc::core::View* v = view();
    model()->select(group());
    auto grab = [v] {
        QApplication::processEvents();
        v->fit(QRectF(0, -4, 8, 11));
        v->update();
        QApplication::processEvents();
        return v->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QRgb black = qRgb(0, 0, 0);
    const QRgb magenta = qRgb(255, 0, 255);
    const QRgb green = qRgb(0, 255, 0);
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        if (selected) {
            item->selectBrowserItem();
        }
        const QImage image = grab();
        // The ends' pixels as the view maps them now (the docks settle the
        // view's size while events run).
        const QPointF s = v->conv(QPointF(1, -3));
        const QPointF e = v->conv(QPointF(7, 6));
        ASSERT_TRUE(image.rect().contains(s.toPoint()) && image.rect().contains(e.toPoint()));
        // Along the line, and one pixel off it across (a pen of width 3);
        // nothing five pixels off.
        const QPointF d = e - s;
        const QPointF across = QPointF(-d.y(), d.x()) / std::hypot(d.x(), d.y());
        for (double t : {0.25, 0.5, 0.75}) {
            const QPointF p = s + t * d;
            EXPECT_TRUE(colourNear(image, p, black, 0));
            EXPECT_TRUE(colourNear(image, p + across, black, 0));
            EXPECT_TRUE(colourNear(image, p - across, black, 0));
            EXPECT_FALSE(colourNear(image, p + 5 * across, black, 0));
        }
        EXPECT_EQ(colourNear(image, s, magenta, 2), selected);
        EXPECT_EQ(colourNear(image, e, green, 2), selected);
    }
}

// "Delete all": nothing on an empty group; otherwise it asks first, and one
// undo brings every section back in its place.
TEST_F(CrossSections, DeleteAll)
{
    const int before = stack()->index();
    {
        DialogScript script;
        groupController()->deleteAllAction()->trigger();
        EXPECT_EQ(script.unexpected, 0);
    }
    EXPECT_EQ(stack()->index(), before);
    importCsv("A,0,0,1,1\nB,2,2,3,3\n", 0);
    {
        DialogScript script;
        script.box(QMessageBox::No);
        groupController()->deleteAllAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(captions(), (QStringList{"A", "B"}));
    {
        DialogScript script;
        script.box(QMessageBox::Yes);
        groupController()->deleteAllAction()->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Are you sure you want to delete all Cross sections?")});
    }
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_EQ(stack()->text(stack()->index() - 1), QStringLiteral("Delete all Cross sections"));
    stack()->undo();
    EXPECT_EQ(captions(), (QStringList{"A", "B"}));
}
