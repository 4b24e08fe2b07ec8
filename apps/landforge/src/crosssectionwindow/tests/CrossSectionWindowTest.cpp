// The cross-section window over a plane terrain opened from an STL file:
// its table against the section's profile, recomputation when the edited TIN
// changes across the section and not elsewhere, the brush stroke's profile,
// the drawn profile at its transform's pixels, the mirrored selections, the
// enabled check marks and the slope overlay. Over a flat terrain, the window
// of a section that a path edit crosses follows the edit's end vertex dragged
// on the main view.

#include "EditorTestSupport.h"
#include "EditsTestSupport.h"

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionItem.h"
#include "crosssections/CrossSectionItemController.h"
#include "crosssections/CrossSectionLhTableModel.h"
#include "crosssectionwindow/CrossSectionDialog.h"
#include "edits/GeoEditSurfaceGroupItem.h"
#include "edits/GeoEditSurfaceGroupItemController.h"
#include "mainwindow/MainWindow.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"

#include "guimisc/MultiCellOperableTableView.h"
#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSlider>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace landforgetest;
using landforge::CrossSectionDialog;
using landforge::CrossSectionItem;
using landforge::CrossSectionLhTableRow;
using tin::core::Point;

namespace {

bool sameRows(const std::vector<CrossSectionLhTableRow>& a, const std::vector<CrossSectionLhTableRow>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].l != b[i].l || a[i].h != b[i].h) return false;
    }
    return true;
}

// A mouse move over the view without a button.
void hover(QWidget* view, const QPointF& at)
{
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}
void hover(QWidget* view) { hover(view, QPointF(view->width() / 2.0, view->height() / 2.0)); }

class CrossSectionWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.resize(1200, 900);
        w.show();
        const QString stl = sandbox.path("plane.stl");
        writePlaneStl(stl);
        w.openProject(stl);
        ASSERT_TRUE(root());
        // From (45, 12) to (45, 88): crosses the cells of column 4.
        section = root()->crossSectionGroupItem()->newCrossSection("A", tin::core::Point(45, 12, 0.0),
                                                                   tin::core::Point(45, 88, 0.0));
        root()->crossSectionGroupItem()->attachChildAtBack(section);
        dialog.reset(new CrossSectionDialog(section, nullptr));
        dialog->resize(900, 500);
        dialog->show();
        QApplication::processEvents();
    }

    landforge::EditModeMainWindowModelRootItem* root()
    {
        auto e = w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
        return e ? landforge::editModeRootItem(e->model()) : nullptr;
    }
    tin::core::Tin* edited() { return root()->tinItem()->tin(); }

    // The triangles of the edited TIN whose corners all lie in the x range,
    // with every corner at the given x raised by dz.
    tin::core::Tin raise(double xMin, double xMax, double x, double dz)
    {
        tin::core::Tin partial;
        for (const auto& t : edited()->allTriangles()) {
            bool inside = true;
            for (int i = 0; i < 3; ++i) inside = inside && t->point(i)->x() >= xMin && t->point(i)->x() <= xMax;
            if (inside) partial.addTriangle(t);
        }
        for (const auto& t : partial.allTriangles()) {
            for (int i = 0; i < 3; ++i) {
                if (t->point(i)->x() == x && t->point(i)->elevation() < 100) t->point(i)->setElevation(200 + dz);
            }
        }
        return partial;
    }

    EditorSandbox sandbox;
    landforge::MainWindow w;
    CrossSectionItem* section = nullptr;
    std::unique_ptr<CrossSectionDialog> dialog;
};

TEST_F(CrossSectionWindow, TableFollowsTheEditedTinAcrossTheSectionOnly)
{
    EXPECT_TRUE(sameRows(dialog->lhTable(), section->lhTable(false)));
    EXPECT_EQ(dialog->tableView()->model()->rowCount(), static_cast<int>(section->lhTable(false).size()));
    EXPECT_TRUE(sameRows(dialog->originalLhTable(), section->originalLhTable(true)));
    const auto before = dialog->lhTable();

    // Points at x = 70 change, the change reported with triangles away from
    // the section: nothing is recomputed.
    const tin::core::Tin far = raise(60, 80, 70, 0);
    emit root()->tinItem()->tinChanged(far);
    EXPECT_TRUE(sameRows(dialog->lhTable(), before));

    // Points at x = 40 and 50 rise, the triangles across the section are
    // reported: the table is the new profile.
    const tin::core::Tin near = raise(40, 50, 40, 0);
    emit root()->tinItem()->tinChanged(near);
    EXPECT_FALSE(sameRows(dialog->lhTable(), before));
    EXPECT_TRUE(sameRows(dialog->lhTable(), section->lhTable(false)));
}

TEST_F(CrossSectionWindow, BrushStrokeProfileComesAndGoes)
{
    landforge::GeoEditSurfaceGroupItemController* brush = root()->geoEditSurfaceGroupItem()->groupController();
    tin::core::Tin added;
    added.addTriangle(tin::core::Point(40, 40, 20.0), tin::core::Point(50, 40, 20.0), tin::core::Point(45, 60, 20.0));
    emit brush->brushEditAddedTinChanged(&added, nullptr);
    EXPECT_TRUE(sameRows(dialog->auxiliaryLhTable(), section->lhTableOf(&added, false)));
    EXPECT_FALSE(dialog->auxiliaryLhTable().empty());
    tin::core::Tin none;
    emit brush->brushEditAddedTinChanged(&none, nullptr);
    EXPECT_TRUE(dialog->auxiliaryLhTable().empty());
}

TEST_F(CrossSectionWindow, ProfileIsDrawnAtTheTransformsPixels)
{
    landforge::CrossSectionLhView* view = dialog->view();
    const QImage image = view->grab().toImage();
    const auto& rows = dialog->lhTable();
    ASSERT_GE(rows.size(), 2u);
    // The fit puts the profile's extent into 90 % of the widget, through the
    // plot squeeze (m, t) + (1 - m/W, 1 - t/H) of the label margins.
    const double W = view->width();
    const double m = view->leftMargin();
    const double lMin = rows.front().l, lMax = rows.back().l;
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
        const double x = m + (1 - m / W) * (W / 2 + (rows[i].l - (lMin + lMax) / 2) * 0.9 * W / (lMax - lMin));
        const QPointF p = view->conv(QPointF(rows[i].l, rows[i].h));
        EXPECT_NEAR(p.x(), x, 1.0) << i;
        bool dark = false;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) dark = dark || qGray(image.pixel(int(p.x()) + dx, int(p.y()) + dy)) < 60;
        }
        EXPECT_TRUE(dark) << "row " << i << " at " << p.x() << ", " << p.y();
    }
}

TEST_F(CrossSectionWindow, SelectionsMirrorAndPointsAreDisabledAndEnabled)
{
    QItemSelectionModel* selection = dialog->tableView()->selectionModel();
    hover(dialog->view());
    dialog->selectTableRows({1, 2});
    EXPECT_EQ(dialog->view()->selectedRows(), (landforge::CrossSectionRowIndices{1, 2}));

    // A rectangle dragged over the first three points in the view.
    landforge::CrossSectionLhView* view = dialog->view();
    const auto& rows = dialog->lhTable();
    const QPointF a = view->conv(QPointF(rows[0].l, rows[0].h)) + QPointF(-4, -4);
    const QPointF b = view->conv(QPointF(rows[2].l, rows[2].h)) + QPointF(4, 4);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, a.toPoint());
    QMouseEvent move(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, b.toPoint());
    EXPECT_EQ(view->selectedRows(), (landforge::CrossSectionRowIndices{0, 1, 2}));
    std::set<int> tableRows;
    for (const QModelIndex& i : selection->selectedIndexes()) tableRows.insert(i.row());
    EXPECT_EQ(tableRows, (std::set<int>{0, 1, 2}));

    QAction* disable = view->contextMenu()->actions().value(1);
    ASSERT_TRUE(disable);
    EXPECT_EQ(disable->text(), "Disable Points");
    disable->trigger();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].enabled, i > 2) << i;
        EXPECT_EQ(dialog->tableView()->model()->index(static_cast<int>(i), 0).data(Qt::CheckStateRole).toInt(),
                  i > 2 ? Qt::Checked : Qt::Unchecked)
            << i;
    }
    view->selectPoints({0});
    view->contextMenu()->actions().value(0)->trigger();
    EXPECT_TRUE(rows[0].enabled);
    EXPECT_FALSE(rows[1].enabled);
}

// Over the plane a section along x rises 0.01 a metre. With the slope
// overlay on, the profile between consecutive enabled rows is drawn over in
// magenta (the sloped sides of the slope marks), and nowhere else.
TEST_F(CrossSectionWindow, SlopeOverlaySpansTheEnabledPoints)
{
    CrossSectionItem* rising =
        root()->crossSectionGroupItem()->newCrossSection("B", Point(12, 45, 0.0), Point(88, 45, 0.0));
    root()->crossSectionGroupItem()->attachChildAtBack(rising);
    CrossSectionDialog d(rising, nullptr);
    d.resize(900, 500);
    d.show();
    QApplication::processEvents();
    landforge::CrossSectionLhView* view = d.view();
    const auto& rows = d.lhTable();
    const std::size_t n = rows.size();
    ASSERT_GE(n, 8u);
    hover(view);

    // Per stretch between consecutive rows: magenta at three quarters of it.
    auto overlaid = [&] {
        const QImage image = view->grab().toImage();
        std::vector<bool> out;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const QPointF p = view->conv(QPointF(rows[i].l + 0.75 * (rows[i + 1].l - rows[i].l),
                                                 rows[i].h + 0.75 * (rows[i + 1].h - rows[i].h)));
            bool magenta = false;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    magenta = magenta || image.pixelColor(int(p.x()) + dx, int(p.y()) + dy) == QColor(Qt::magenta);
                }
            }
            out.push_back(magenta);
        }
        return out;
    };
    auto spanning = [&](std::size_t first, std::size_t last) {
        std::vector<bool> out;
        for (std::size_t i = 0; i + 1 < n; ++i) out.push_back(i >= first && i + 1 <= last);
        return out;
    };
    auto set = [&](const landforge::CrossSectionRowIndices& indices, bool enabled) {
        view->selectPoints(indices);
        view->contextMenu()->actions().value(enabled ? 0 : 1)->trigger();
        view->selectPoints({});
    };
    const std::vector<bool> none(n - 1, false);

    EXPECT_EQ(overlaid(), none);
    d.findChild<QCheckBox*>("showSlopeCheckBox")->setChecked(true);
    EXPECT_EQ(overlaid(), spanning(0, n - 1));
    // Disabling the end rows shrinks it to the second and the last but one.
    set({0, n - 1}, false);
    EXPECT_FALSE(rows.front().enabled);
    EXPECT_FALSE(rows.back().enabled);
    EXPECT_EQ(overlaid(), spanning(1, n - 2));
    set({1, 2}, false);
    EXPECT_EQ(overlaid(), spanning(3, n - 2));
    // A disabled row inside is bridged.
    set({5}, false);
    EXPECT_EQ(overlaid(), spanning(3, n - 2));
    set({0, 1, 2, n - 1}, true);
    EXPECT_EQ(overlaid(), spanning(0, n - 1));
    d.findChild<QCheckBox*>("showSlopeCheckBox")->setChecked(false);
    EXPECT_EQ(overlaid(), none);
}

// The window of a section that a path edit of the trapezoid mold crosses, on
// the flat terrain at 0: the edit's end vertex is dragged on the main view.
class CrossSectionWindowOverPathEdit : public TrapezoidMoldEditor {
protected:
    void SetUp() override
    {
        TrapezoidMoldEditor::SetUp();
        if (HasFatalFailure()) return;
        ed.drawPath({{30, 50}, {70, 50}});
        ASSERT_EQ(ed.group()->edits().size(), 1u);
        // Across the path, 5 m before its end.
        section = ed.root()->crossSectionGroupItem()->newCrossSection("S", Point(65, 35, 0.0), Point(65, 65, 0.0));
        ed.root()->crossSectionGroupItem()->attachChildAtBack(section);
        section->itemController()->showAction()->trigger();
        QApplication::processEvents();
        const auto windows = w.findChildren<CrossSectionDialog*>();
        ASSERT_EQ(windows.size(), 1);
        dialog = windows[0];
        resets.reset(new QSignalSpy(dialog->tableView()->model(), &QAbstractItemModel::modelReset));
    }

    // Selects the edit and drags one of its vertices.
    void dragVertex(GeoEditSurfaceItemI* edit, QPointF from, QPointF to)
    {
        ed.window()->model()->select(edit);
        QTest::mousePress(ed.view(), Qt::LeftButton, Qt::NoModifier, ed.pixel(from.x(), from.y()));
        move(ed.view(), ed.pixel((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        move(ed.view(), ed.pixel(to.x(), to.y()));
        QTest::mouseRelease(ed.view(), Qt::LeftButton, Qt::NoModifier, ed.pixel(to.x(), to.y()));
    }

    static double pathEnd(GeoEditSurfaceItemI* edit)
    {
        return dynamic_cast<landforge::GeoEditSurfaceItem*>(edit)->path().back().x();
    }

    // The table as shown is the section's profile on the edited TIN: the
    // trapezoid's cross-section about L = 15 where the edit crosses the
    // section, the ground elsewhere.
    void expectTable(bool crossed)
    {
        const auto& rows = dialog->lhTable();
        EXPECT_TRUE(sameRows(rows, section->lhTable(false)));
        QAbstractItemModel* table = dialog->tableView()->model();
        ASSERT_EQ(table->rowCount(), static_cast<int>(rows.size()));
        double top = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i);
            EXPECT_EQ(table->index(r, 1).data().toDouble(), rows[i].l) << i;
            EXPECT_EQ(table->index(r, 2).data().toDouble(), rows[i].h) << i;
            const double d = std::abs(rows[i].l - 15);
            const double h = crossed ? std::min(1.0, std::max(0.0, (3 - d) / 2)) : 0.0;
            EXPECT_NEAR(rows[i].h, h, 1e-9) << "L " << rows[i].l;
            top = std::max(top, rows[i].h);
        }
        EXPECT_NEAR(top, crossed ? 1.0 : 0.0, 1e-9);
        ASSERT_FALSE(rows.empty());
        EXPECT_DOUBLE_EQ(rows.front().l, 0.0);
        EXPECT_DOUBLE_EQ(rows.back().l, 30.0);
    }

    CrossSectionItem* section = nullptr;
    CrossSectionDialog* dialog = nullptr;
    std::unique_ptr<QSignalSpy> resets;
};

TEST_F(CrossSectionWindowOverPathEdit, FollowsTheEndVertexAcrossTheSectionOnly)
{
    expectTable(true);
    GeoEditSurfaceItemI* edit = ed.group()->edits()[0];

    // The end drawn back before the section, then out across it again.
    dragVertex(edit, {70, 50}, {60, 50});
    ASSERT_EQ(pathEnd(edit), 60.0);
    EXPECT_GT(resets->count(), 0);
    expectTable(false);
    // Undo and redo of the drag swap the profiles too.
    w.undoStack()->undo();
    expectTable(true);
    w.undoStack()->redo();
    expectTable(false);
    resets->clear();
    dragVertex(edit, {60, 50}, {70, 50});
    ASSERT_EQ(pathEnd(edit), 70.0);
    EXPECT_GT(resets->count(), 0);
    expectTable(true);

    // A new edit away from the section, and its end vertex dragged: the
    // rows are neither recomputed nor changed.
    resets->clear();
    const std::vector<CrossSectionLhTableRow> before = dialog->lhTable();
    const CrossSectionLhTableRow* data = dialog->lhTable().data();
    const double cut = ed.vol().cut;
    ed.drawPath({{30, 15}, {70, 15}});
    ASSERT_EQ(ed.group()->edits().size(), 2u);
    dragVertex(ed.group()->edits()[0], {70, 15}, {80, 15});
    EXPECT_EQ(pathEnd(ed.group()->edits()[0]), 80.0);
    EXPECT_NEAR(ed.vol().cut - cut, 200.0 + 2 * kEndWedge, 1e-9 * 400);
    EXPECT_EQ(resets->count(), 0);
    EXPECT_EQ(dialog->lhTable().data(), data);
    EXPECT_TRUE(sameRows(dialog->lhTable(), before));
    expectTable(true);
}

} // namespace

namespace {

TEST_F(CrossSectionWindow, ShowCrossSectionOpensOneSubWindowPerSection)
{
    landforge::CrossSectionItemController* controller = section->itemController();
    ASSERT_TRUE(controller->showAction()->isEnabled());
    controller->showAction()->trigger();
    QApplication::processEvents();
    auto windows = w.findChildren<CrossSectionDialog*>();
    ASSERT_EQ(windows.size(), 1);
    auto* sub = qobject_cast<QMdiSubWindow*>(windows[0]->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->windowTitle(), "Cross Section Window: A");
    controller->showAction()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w.findChildren<CrossSectionDialog*>().size(), 1);
    // Escape does not close it; closing the sub-window does.
    QTest::keyClick(windows[0], Qt::Key_Escape);
    EXPECT_TRUE(windows[0]->isVisible());
    sub->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.findChildren<CrossSectionDialog*>().isEmpty());
}

// Every grid-width label shows its whole text, and the axis titles keep
// clear of the tick labels: in the margins, the title's ink and the labels'
// ink are separated by a blank line of pixels.
TEST_F(CrossSectionWindow, GridWidthLabelsAndAxisTitlesAreReadable)
{
    dialog->findChild<QCheckBox*>("gridWidthAutoCheckBox")->setChecked(false);
    for (const char* axis : {"X", "Y"}) {
        auto slider = dialog->findChild<QSlider*>(QStringLiteral("gridWidthSlider%1").arg(axis));
        auto label = dialog->findChild<QLabel*>(QStringLiteral("gridWidthValueLabel%1").arg(axis));
        ASSERT_TRUE(slider && label);
        for (int value = 0; value <= 3; ++value) {
            slider->setValue(value);
            QApplication::processEvents();
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                << axis << " " << label->text().toStdString();
        }
    }
    // Labels on both axes: every 5 m along, every 0.5 m up.
    dialog->findChild<QSlider*>(QStringLiteral("gridWidthSliderX"))->setValue(2);
    dialog->findChild<QSlider*>(QStringLiteral("gridWidthSliderY"))->setValue(1);
    landforge::CrossSectionLhView* view = dialog->view();
    const QImage image = view->grab().toImage();
    // Lines (rows or columns) of a margin that hold ink, from the outer edge.
    auto inked = [&](bool rows, int from, int to, int across0, int across1) {
        std::vector<bool> out;
        for (int i = from; i < to; ++i) {
            bool ink = false;
            for (int j = across0; j < across1 && !ink; ++j) {
                const QColor c = rows ? image.pixelColor(j, i) : image.pixelColor(i, j);
                ink = c != QColor(Qt::white);
            }
            out.push_back(ink);
        }
        return out;
    };
    // Two bands of ink with blank lines between them.
    auto bands = [](const std::vector<bool>& lines) {
        int count = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) count += lines[i] && (i == 0 || !lines[i - 1]);
        return count;
    };
    const int top = view->topMargin(), left = view->leftMargin();
    EXPECT_GE(bands(inked(true, 3, top - 1, left + 2, view->width() - 3)), 2);
    const std::vector<bool> columns = inked(false, 3, left - 1, top + 2, view->height() - 3);
    std::string seen;
    for (bool c : columns) seen += c ? '#' : '.';
    EXPECT_GE(bands(columns), 2) << seen;
}

// The profile view's selection helpers, as the user drives them over the
// rising section along x (every row at its own L and H).
class ProfilePointSelection : public CrossSectionWindow {
protected:
    using Controller = landforge::CrossSectionLhTableItemController;

    void SetUp() override
    {
        CrossSectionWindow::SetUp();
        rising = root()->crossSectionGroupItem()->newCrossSection("B", Point(12, 45, 0.0), Point(88, 45, 0.0));
        root()->crossSectionGroupItem()->attachChildAtBack(rising);
        d.reset(new CrossSectionDialog(rising, nullptr));
        d->resize(900, 500);
        d->show();
        QApplication::processEvents();
        ASSERT_GE(d->lhTable().size(), 6u);
    }

    landforge::CrossSectionLhView* view() { return d->view(); }
    Controller::SelectionHelper* helper() { return view()->lhTableItem()->controller()->selectionHelper(); }
    QPointF pixel(std::size_t row) { return view()->conv(QPointF(d->lhTable()[row].l, d->lhTable()[row].h)); }
    std::set<int> tableRows()
    {
        std::set<int> out;
        for (const QModelIndex& i : d->tableView()->selectionModel()->selectedIndexes()) out.insert(i.row());
        return out;
    }
    // A left drag from a to b with one move in between; no release.
    void drag(const QPointF& a, const QPointF& b, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view(), Qt::LeftButton, modifiers, a.toPoint());
        QMouseEvent move(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view(), &move);
    }
    // The rows from first to last, by a drag around their points.
    void dragOver(std::size_t first, std::size_t last, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF a = pixel(first) + QPointF(-4, 4);
        const QPointF b = pixel(last) + QPointF(4, -4);
        drag(a, b, modifiers);
        QTest::mouseRelease(view(), Qt::LeftButton, modifiers, b.toPoint());
    }

    CrossSectionItem* rising = nullptr;
    std::unique_ptr<CrossSectionDialog> d;
};

// Init until the mouse first moves over the view (a table selection is not
// taken over and the first move clears it), Waiting, a rectangle from a left
// press, Waiting again at the release; the rows pass from helper to helper.
TEST_F(ProfilePointSelection, HelpersFollowEachOtherAndHandOverTheRows)
{
    EXPECT_TRUE(dynamic_cast<Controller::InitSelectionHelper*>(helper()));
    d->selectTableRows({1, 2});
    EXPECT_TRUE(view()->selectedRows().empty());
    EXPECT_EQ(tableRows(), (std::set<int>{1, 2}));
    hover(view());
    EXPECT_TRUE(dynamic_cast<Controller::WaitingSelectionHelper*>(helper()));
    EXPECT_TRUE(tableRows().empty());
    d->selectTableRows({1, 2});
    EXPECT_EQ(view()->selectedRows(), (landforge::CrossSectionRowIndices{1, 2}));

    drag(pixel(3) + QPointF(-4, 4), pixel(4) + QPointF(4, -4));
    auto rectangle = dynamic_cast<Controller::PointsInRectangleSelectionHelper*>(helper());
    ASSERT_TRUE(rectangle);
    EXPECT_EQ(rectangle->rubberBand().points().size(), 4u);
    // The rows travel with the helper; the table is not touched during the drag.
    EXPECT_EQ(view()->selectedRows(), (landforge::CrossSectionRowIndices{1, 2}));
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, (pixel(4) + QPointF(4, -4)).toPoint());
    EXPECT_TRUE(dynamic_cast<Controller::WaitingSelectionHelper*>(helper()));
    EXPECT_EQ(view()->selectedRows(), (landforge::CrossSectionRowIndices{3, 4}));
    EXPECT_EQ(tableRows(), (std::set<int>{3, 4}));

    // Shift toggles; a click on empty space without Shift clears, with Shift keeps.
    dragOver(4, 5, Qt::ShiftModifier);
    EXPECT_EQ(view()->selectedRows(), (landforge::CrossSectionRowIndices{3, 5}));
    const QPointF empty = pixel(0) + QPointF(0, -60);
    QTest::mouseClick(view(), Qt::LeftButton, Qt::ShiftModifier, empty.toPoint());
    EXPECT_EQ(view()->selectedRows(), (landforge::CrossSectionRowIndices{3, 5}));
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, empty.toPoint());
    EXPECT_TRUE(view()->selectedRows().empty());
    // A click on a point takes it.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, pixel(2).toPoint());
    EXPECT_EQ(view()->selectedRows(), (landforge::CrossSectionRowIndices{2}));

    // The slope switch makes a new Waiting helper that keeps the rows and
    // selects them in the table again.
    const Controller::SelectionHelper* before = helper();
    d->findChild<QCheckBox*>("showSlopeCheckBox")->setChecked(true);
    EXPECT_NE(helper(), before);
    EXPECT_TRUE(dynamic_cast<Controller::WaitingSelectionHelper*>(helper()));
    EXPECT_EQ(view()->selectedRows(), (landforge::CrossSectionRowIndices{2}));
    EXPECT_EQ(tableRows(), (std::set<int>{2}));
}

// Return during a drag toggles the points in the rectangle as it is, keeps
// the others and ends the drag; the keypad's Enter does not.
TEST_F(ProfilePointSelection, ReturnDuringADragTogglesThePointsInTheRectangle)
{
    hover(view());
    dragOver(1, 2);
    ASSERT_EQ(view()->selectedRows(), (landforge::CrossSectionRowIndices{1, 2}));
    drag(pixel(2) + QPointF(-4, 4), pixel(4) + QPointF(4, -4));
    QTest::keyClick(view(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dynamic_cast<Controller::PointsInRectangleSelectionHelper*>(helper()));
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_TRUE(dynamic_cast<Controller::WaitingSelectionHelper*>(helper()));
    EXPECT_EQ(view()->selectedRows(), (landforge::CrossSectionRowIndices{1, 3, 4}));
    EXPECT_EQ(tableRows(), (std::set<int>{1, 3, 4}));
    // The release after Return starts nothing new: Waiting ignores it.
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, (pixel(4) + QPointF(4, -4)).toPoint());
    EXPECT_EQ(view()->selectedRows(), (landforge::CrossSectionRowIndices{1, 3, 4}));
}

// "Enable Points" and "Disable Points" with nothing selected warn and change
// nothing; with points selected they set the rows' check marks.
TEST_F(ProfilePointSelection, EnablingOrDisablingNothingWarns)
{
    const auto& rows = d->lhTable();
    for (int action : {0, 1}) {
        DialogScript script;
        script.box(QMessageBox::Ok);
        view()->contextMenu()->actions().value(action)->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.texts, QStringList{"No point is selected."});
        EXPECT_EQ(script.titles, QStringList{"Warning"});
        for (const auto& r : rows) EXPECT_TRUE(r.enabled);
    }
    hover(view());
    dragOver(2, 3);
    DialogScript none;
    view()->contextMenu()->actions().value(1)->trigger();
    EXPECT_EQ(none.unexpected, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].enabled, i != 2 && i != 3) << i;
}

// The selection is shown as filled points in a dotted box around them; the
// box goes with the selection.
TEST_F(ProfilePointSelection, SelectionIsShownInADottedBox)
{
    hover(view());
    // Black pixels around each point: the filled disk adds to the line's.
    auto aroundPoints = [&] {
        const QImage image = view()->grab().toImage();
        std::vector<int> out;
        for (std::size_t row : {1u, 2u, 3u, 4u}) {
            const QPoint p = pixel(row).toPoint();
            int black = 0;
            for (int dx = -3; dx <= 3; ++dx) {
                for (int dy = -3; dy <= 3; ++dy) black += image.pixelColor(p.x() + dx, p.y() + dy) == QColor(Qt::black);
            }
            out.push_back(black);
        }
        return out;
    };
    const std::vector<int> before = aroundPoints();
    dragOver(1, 4);
    auto waiting = dynamic_cast<Controller::WaitingSelectionHelper*>(helper());
    ASSERT_TRUE(waiting);
    const tin::core::Rect box = waiting->boundingRect();
    ASSERT_TRUE(box.isValid());
    EXPECT_EQ(box.xMin(), d->lhTable()[1].l);
    EXPECT_EQ(box.xMax(), d->lhTable()[4].l);
    EXPECT_EQ(box.yMax(), d->lhTable()[4].h);
    // Along the box's top edge, away from the profile: black dots and gaps.
    auto topEdge = [&] {
        const QImage image = view()->grab().toImage();
        const QPointF a = view()->conv(QPointF(box.xMin(), box.yMax()));
        const QPointF b = view()->conv(QPointF(box.xMax(), box.yMax()));
        int black = 0, other = 0, changes = 0;
        bool last = false;
        for (int x = int(a.x() + 0.2 * (b.x() - a.x())); x < int(a.x() + 0.6 * (b.x() - a.x())); ++x) {
            bool dark = false;
            for (int dy = -1; dy <= 1; ++dy) dark = dark || qGray(image.pixel(x, qRound(a.y()) + dy)) < 80;
            (dark ? black : other)++;
            changes += dark != last;
            last = dark;
        }
        return std::make_tuple(black, other, changes);
    };
    int black = 0, other = 0, changes = 0;
    std::tie(black, other, changes) = topEdge();
    EXPECT_GT(black, 5);
    EXPECT_GT(other, 5);
    EXPECT_GT(changes, 6);
    // The selected points are filled black.
    const std::vector<int> filled = aroundPoints();
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_GT(filled[i], before[i] + 4) << i;
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, (pixel(0) + QPointF(0, -60)).toPoint());
    auto after = dynamic_cast<Controller::WaitingSelectionHelper*>(helper());
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->boundingRect().isValid());
    std::tie(black, other, changes) = topEdge();
    EXPECT_EQ(black, 0);
}

} // namespace
