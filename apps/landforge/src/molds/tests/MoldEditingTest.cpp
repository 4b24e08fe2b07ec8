/*
 * Drives the mold setting dialog and its drawing view with synthetic Qt mouse and key events, then
 * checks the profile, the selection, the messages and the widget states that result. Test points
 * are given in model units (L, H) and turned into whole pixels, so expected values come either
 * from snapping to the grid or from mapping the pixel back. The two fixtures show the dialog
 * first, because the mapping depends on the laid-out size of the view. A gesture changes a working
 * item first; the dialog's own item is compared separately to see when the change is committed.
 */
#include "TestSupport.h"

#include "molds/DetailView.h"
#include "molds/MoldItem.h"
#include "molds/MoldItemController.h"
#include "molds/MoldItemPropertyDialog.h"
#include "molds/MoldItemView.h"

#include <QAction>
#include <QLineEdit>

#include "guimisc/MultiCellOperableTableView.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using landforge::DetailView;
using landforge::MoldItem;
using landforge::MoldItemPropertyDialog;
using mold::core::Mold;

namespace {

// Sends a mouse event at the widget position of a model point (rounded to
// whole pixels, as the mouse gives them); returns that position.
QPoint mouseAt(DetailView* view, QEvent::Type type, const QPointF& world, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint pos = view->conv(world).toPoint();
    // A release reports no button as held, as Qt does. Moves carry no button either, even in the
    // middle of a drag, so the view has to know from the earlier press that a drag is going on.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(view->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
    // Delivery is synchronous: the event may live on the stack, and the view's state can be
    // checked as soon as this returns.
    QApplication::sendEvent(view, &event);
    return pos;
}

void key(DetailView* view, int k) { QTest::keyClick(view, static_cast<Qt::Key>(k)); }

// A shown dialog with a new mold in drawing mode.
struct NewMold {
    // The order matters: the view has its final size only after the dialog is shown and pending
    // events have run, and drawing mode starts after that, so that later calls to conv use a
    // settled mapping.
    NewMold() : dialog(Mold::Add, nullptr)
    {
        dialog.resize(900, 600);
        dialog.show();
        QApplication::processEvents();
        dialog.startDefinition();
        view = dialog.detailView();
    }
    // Moves to each L (H = 0) and presses there.
    void pressAt(std::initializer_list<double> ls, Qt::KeyboardModifiers modifiers = {})
    {
        // The move comes before the press as with a real mouse, because the view follows the
        // pointer while drawing. The values are used in list order, which becomes the order of the
        // vertices.
        for (double l : ls) {
            mouseAt(view, QEvent::MouseMove, QPointF(l, 0), modifiers);
            mouseAt(view, QEvent::MouseButtonPress, QPointF(l, 0), modifiers);
            mouseAt(view, QEvent::MouseButtonRelease, QPointF(l, 0), modifiers);
        }
    }
    // Asks the dialog on each call instead of keeping a pointer, so a test reads the item the
    // dialog holds at that moment.
    MoldItem* item() { return dialog.item(); }
    MoldItemPropertyDialog dialog;
    DetailView* view;
};

// A shown dialog on an existing mold, waiting for gestures.
struct ExistingMold {
    // The vectors l and h are parallel, one entry per vertex. Both base values are 0.
    ExistingMold(const std::vector<double>& l, const std::vector<double>& h)
        : dialog(QStringLiteral("m"), Mold(Mold::Add, l, h, 0, 0), nullptr)
    {
        dialog.resize(900, 600);
        dialog.show();
        QApplication::processEvents();
        view = dialog.detailView();
        // Must follow showing and event processing, since the scale is computed from the widget's
        // size.
        view->fitView();
    }
    MoldItem* item() { return dialog.item(); }
    landforge::MoldItemController* controller() { return item()->controller(); }
    MoldItemPropertyDialog dialog;
    DetailView* view;
};

// The Ok button is expected to be disabled while a new mold is still being drawn and enabled once
// it is defined.
bool okEnabled(MoldItemPropertyDialog& d) { return d.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled(); }

} // namespace

// Checks the fitted scale and center for no mold and for a mold without height, then that resizing
// leaves a scale and center set by hand alone.
TEST(DetailView, EmptyAndFlatMoldFitsAndResizeKeepsScale)
{
    DetailView view(nullptr);
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    // Without a mold the view centers on the origin and shows a height of 10 units in 90 % of its
    // 300 pixels: 0.9 * 300 / 10 = 27 pixels per unit.
    view.setMoldItem(nullptr);
    EXPECT_EQ(view.rconv(QPointF(200, 150)), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(view.scale(), 0.9 * 300 / 10);
    // Samples every seventh pixel in both directions; with no mold only the background may show.
    // The assertion ends the test at the first wrong pixel instead of reporting thousands.
    const QImage image = view.grab().toImage();
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            ASSERT_EQ(QColor(image.pixel(x, y)), QColor(Qt::darkGray)) << x << " " << y;
        }
    }

    MoldItem flat(QString(), Mold::Add, {-2, 0}, {0, 0}, 0, 0, nullptr);
    view.setMoldItem(&flat);
    // Setting the item also links it back to the view.
    EXPECT_EQ(flat.detailView(), &view);
    // The middle of L from -2 to 0 is -1.
    EXPECT_EQ(view.centerPoint(), QPointF(-1, 0));
    // Width 2, height widened to 10: H from -5 to 5 fills 90 % of the height.
    EXPECT_DOUBLE_EQ(view.scale(), std::min(0.9 * 400 / 2, 0.9 * 300 / 10));

    // Scale and center are moved away from the fitted values, so a refit during the resize would
    // be noticed. The setters are followed by updateTransform before anything is read back.
    view.setScale(view.scale() * 2);
    view.setCenterPoint(QPointF(3, 4));
    view.updateTransform();
    const double scale = view.scale();
    view.resize(500, 200);
    QApplication::processEvents();
    EXPECT_EQ(view.scale(), scale);
    EXPECT_EQ(view.centerPoint(), QPointF(3, 4));
    // The middle pixel of the new 500 x 200 size still maps to the center point.
    EXPECT_EQ(view.rconv(QPointF(250, 100)), QPointF(3, 4));
}

// The context menu belongs to a press and release at one place; a right drag or a disabled menu
// must not open it.
TEST(DetailView, RightClickMenuOnlyOnClickAndWhenEnabled)
{
    DetailView view(nullptr);
    view.resize(400, 300);
    view.show();
    MoldItem item(QString(), Mold::Add, {-2, 0, 2}, {0, 1, 0}, 0, 0, nullptr);
    view.setMoldItem(&item);
    QWidget* menu = item.controller()->rightClickMenu();
    auto rightClick = [&](const QPointF& from, const QPointF& to) {
        mouseAt(&view, QEvent::MouseButtonPress, from, {}, Qt::RightButton);
        mouseAt(&view, QEvent::MouseButtonRelease, to, {}, Qt::RightButton);
        // Visibility is read before hiding, and hiding resets the menu so that the next call
        // doesn't see a leftover one.
        const bool shown = menu->isVisible();
        menu->hide();
        return shown;
    };
    EXPECT_TRUE(rightClick(QPointF(0, 0), QPointF(0, 0)));
    EXPECT_EQ(static_cast<QMenu*>(menu)->actions().size(), 2);
    // Press and release lie two units apart, which counts as a drag.
    EXPECT_FALSE(rightClick(QPointF(-1, 0), QPointF(1, 0)));
    view.setRightClickMenuEnabled(false);
    EXPECT_FALSE(rightClick(QPointF(0, 0), QPointF(0, 0)));
}

// Presses at 0 and 3, a press at 1 that turns back (ignored), Return at 5.
TEST(MoldEditing, DrawingAProfileSnapsAndFinishes)
{
    // The grid is at its default of 1 m, so 0.04 becomes 0 and 3.03 becomes 3. The press at 1
    // would reverse the direction set by 0 to 3 and adds nothing.
    NewMold m;
    QSignalSpy defined(m.view, &DetailView::moldDefined);
    EXPECT_FALSE(okEnabled(m.dialog));
    EXPECT_EQ(m.dialog.tableModel()->rowCount(), 0);
    m.pressAt({0.04, 3.03, 1});
    // This point is never pressed. Return takes the snapped pointer position (5, 0) as the last
    // vertex, which is why two accepted presses give three points.
    mouseAt(m.view, QEvent::MouseMove, QPointF(4.97, 0.02));
    // Until Return the points exist only in the working item; the dialog's item stays empty.
    EXPECT_TRUE(m.item()->empty());
    key(m.view, Qt::Key_Return);
    EXPECT_EQ(defined.count(), 1);
    EXPECT_EQ(m.dialog.item()->l(), (std::vector<double>{0, 3, 5}));
    EXPECT_EQ(m.dialog.item()->h(), (std::vector<double>{0, 0, 0}));
    EXPECT_TRUE(okEnabled(m.dialog));
    EXPECT_EQ(m.dialog.tableModel()->rowCount(), 3);
    // The table shows lengths with two decimals, whatever the precision of the stored value.
    EXPECT_EQ(static_cast<QStyledItemDelegate*>(m.dialog.lhTableView()->itemDelegate())->displayText(3.0, QLocale::c()),
              QStringLiteral("3.00"));
    EXPECT_TRUE(m.item()->controller()->addPointAction()->isEnabled());
}

TEST(MoldEditing, DrawingEdgeCases)
{
    {
        // The same L twice; a double click after one fixed point.
        NewMold m;
        QSignalSpy defined(m.view, &DetailView::moldDefined);
        // The second press has the same L as the first and is dropped.
        m.pressAt({1, 1});
        // The double click lands on the L of the only fixed point, so it adds no vertex, and one
        // point is not enough to finish: no signal, and the working item keeps its single point.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, m.view->conv(QPointF(1, 0)), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(m.view, &dbl);
        EXPECT_EQ(defined.count(), 0);
        EXPECT_EQ(m.item()->controller()->selectionHelper()->workingItem()->pointCount(), 1u);
    }
    {
        // Escape starts again.
        NewMold m;
        m.pressAt({0, 2});
        // Escape empties the working item but leaves drawing mode on: the next presses draw a new
        // profile without another startDefinition.
        key(m.view, Qt::Key_Escape);
        EXPECT_TRUE(m.item()->controller()->selectionHelper()->workingItem()->empty());
        // A profile may also run towards smaller L; its second point sets the direction.
        m.pressAt({-1, -3});
        // The pointer still rests on the last pressed point, so Return adds no duplicate and two
        // vertices remain.
        key(m.view, Qt::Key_Return);
        EXPECT_EQ(m.dialog.item()->l(), (std::vector<double>{-1, -3}));
    }
    {
        // Grid 0.1: (1.234, 0.56) gives (1.2, 0.6); with Alt the point stays.
        NewMold m;
        m.dialog.gridWidthSlider()->setValue(1);
        m.pressAt({0});
        mouseAt(m.view, QEvent::MouseMove, QPointF(1.234, 0.56));
        mouseAt(m.view, QEvent::MouseButtonPress, QPointF(1.234, 0.56));
        key(m.view, Qt::Key_Return);
        ASSERT_EQ(m.dialog.item()->pointCount(), 2u);
        // Multiples of 0.1 have no exact binary form, hence the tolerance.
        EXPECT_NEAR(m.dialog.item()->lValue(1), 1.2, 1e-12);
        EXPECT_NEAR(m.dialog.item()->hValue(1), 0.6, 1e-12);
    }
    {
        NewMold m;
        m.pressAt({0});
        mouseAt(m.view, QEvent::MouseMove, QPointF(1.234, 0.56), Qt::AltModifier);
        // Keeps the pixel really used: with Alt the vertex is the model point of that whole pixel,
        // which is near (1.234, 0.56) but not equal to it.
        const QPoint pos = mouseAt(m.view, QEvent::MouseButtonPress, QPointF(1.234, 0.56), Qt::AltModifier);
        key(m.view, Qt::Key_Return);
        ASSERT_EQ(m.dialog.item()->pointCount(), 2u);
        EXPECT_EQ(m.dialog.item()->pointAt(1), m.view->rconv(QPointF(pos)));
    }
}

// Drags of a vertex by (2.4, -0.6) model units with the modifiers.
TEST(MoldEditing, DragMovesByGridSteps)
{
    // Alt turns snapping off, and Shift together with Alt turns it on again.
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool snapped;
    } cases[] = {{Qt::NoModifier, true}, {Qt::AltModifier, false}, {Qt::AltModifier | Qt::ShiftModifier, true}};
    for (const auto& c : cases) {
        // Each case gets a fresh dialog, so an earlier drag can't affect the next one.
        ExistingMold m({0, 3, 6}, {0, 0, 0});
        QSignalSpy defined(m.view, &DetailView::moldDefined);
        const QPoint press = mouseAt(m.view, QEvent::MouseButtonPress, QPointF(3, 0));
        const QPoint to = mouseAt(m.view, QEvent::MouseMove, QPointF(5.4, -0.6), c.modifiers);
        mouseAt(m.view, QEvent::MouseButtonRelease, QPointF(5.4, -0.6), c.modifiers);
        // The whole drag reports one definition, not one for each move.
        EXPECT_EQ(defined.count(), 1);
        // The unsnapped distance is taken between the two rounded pixels, since that is what the
        // view sees. Snapped, 2.4 becomes 2 steps and -0.6 becomes -1 step, so vertex (3, 0) ends
        // at (5, -1).
        const QPointF d = m.view->rconv(QPointF(to)) - m.view->rconv(QPointF(press));
        const QPointF expected = c.snapped ? QPointF(5, -1) : QPointF(3, 0) + d;
        EXPECT_NEAR(m.item()->lValue(1), expected.x(), 1e-12);
        EXPECT_NEAR(m.item()->hValue(1), expected.y(), 1e-12);
        // The neighbours at 0 and 6 must not move along with the dragged vertex.
        EXPECT_EQ(m.item()->lValue(0), 0);
        EXPECT_EQ(m.item()->lValue(2), 6);
    }
    // A click on a vertex without moving finishes without a change.
    ExistingMold m({0, 3, 6}, {0, 1, 0});
    QSignalSpy defined(m.view, &DetailView::moldDefined);
    mouseAt(m.view, QEvent::MouseButtonPress, QPointF(3, 1));
    mouseAt(m.view, QEvent::MouseButtonRelease, QPointF(3, 1));
    EXPECT_EQ(defined.count(), 1);
    EXPECT_EQ(m.item()->h(), (std::vector<double>{0, 1, 0}));
    // The click still leaves its vertex selected.
    EXPECT_EQ(m.controller()->selectionHelper()->selectedIndices().size(), 1u);
}

TEST(MoldEditing, ClickAndRubberBandSelection)
{
    ExistingMold m({0, 3, 6}, {0, 0, 0});
    // Copied into a set because only the members matter here, not the order in which they were
    // selected.
    auto selected = [&] {
        const auto& s = m.controller()->selectionHelper()->selectedIndices();
        return std::set<std::size_t>(s.begin(), s.end());
    };
    // Select vertex 0 by a click on it.
    mouseAt(m.view, QEvent::MouseButtonPress, QPointF(0, 0));
    mouseAt(m.view, QEvent::MouseButtonRelease, QPointF(0, 0));
    EXPECT_EQ(selected(), (std::set<std::size_t>{0}));
    // Shift-click on vertex 2 adds it.
    mouseAt(m.view, QEvent::MouseButtonPress, QPointF(6, 0), Qt::ShiftModifier);
    mouseAt(m.view, QEvent::MouseButtonRelease, QPointF(6, 0), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::set<std::size_t>{0, 2}));
    // A Shift rubber band over all three toggles them: only vertex 1 stays.
    mouseAt(m.view, QEvent::MouseButtonPress, QPointF(-1, 1), Qt::ShiftModifier);
    mouseAt(m.view, QEvent::MouseMove, QPointF(7, -1), Qt::ShiftModifier);
    mouseAt(m.view, QEvent::MouseButtonRelease, QPointF(7, -1), Qt::ShiftModifier);
    // The toggle started from 0 and 2: both drop out and 1 comes in.
    EXPECT_EQ(selected(), (std::set<std::size_t>{1}));
    // A click on empty space clears the selection.
    mouseAt(m.view, QEvent::MouseButtonPress, QPointF(1.5, 2));
    mouseAt(m.view, QEvent::MouseButtonRelease, QPointF(1.5, 2));
    EXPECT_TRUE(selected().empty());
}

TEST(MoldEditing, DeletePointsMessages)
{
    // A null message marks the one case in which the deletion goes through. A mold keeps at least
    // two points: deleting two of three would leave one and is refused, deleting one of three
    // leaves two. The last row shows that an empty selection is reported before the two-point
    // limit.
    const struct {
        std::vector<double> l;
        std::vector<QPointF> select;
        const char* message;
        std::size_t remaining;
    } cases[] = {
        {{0, 3, 6}, {{0, 0}, {3, 0}}, "Too many points are selected.", 3},
        {{0, 3, 6}, {{3, 0}}, nullptr, 2},
        {{0, 3}, {{3, 0}}, "No point can be further deleted.", 2},
        {{0, 3, 6}, {}, "No point is selected.", 3},
        {{0, 3}, {}, "No point is selected.", 2},
    };
    for (const auto& c : cases) {
        ExistingMold m(c.l, std::vector<double>(c.l.size(), 0));
        for (const QPointF& p : c.select) {
            // Shift makes each click add to the selection; a plain click would replace it.
            mouseAt(m.view, QEvent::MouseButtonPress, p, Qt::ShiftModifier);
            mouseAt(m.view, QEvent::MouseButtonRelease, p, Qt::ShiftModifier);
        }
        // Has to exist before the action runs, so that a message box opened by it is answered and
        // its text recorded.
        testsupport::BoxAnswerer answerer(QMessageBox::Ok);
        // Forced on because triggering a disabled QAction does nothing, and the messages could
        // then not be reached.
        m.controller()->deletePointsAction()->setEnabled(true);
        m.controller()->deletePointsAction()->trigger();
        // Lets the event loop run so that the box and its answer are finished before the texts are
        // read.
        QTest::qWait(50);
        if (c.message) {
            EXPECT_EQ(answerer.texts, QStringList{QLatin1String(c.message)});
        } else {
            EXPECT_TRUE(answerer.texts.isEmpty());
        }
        EXPECT_EQ(m.controller()->selectionHelper()->workingItem()->pointCount(), c.remaining);
        // A refused deletion leaves the dialog's item at its full count; a successful one is
        // committed to it as well as to the working item.
        EXPECT_EQ(m.item()->pointCount(), c.message ? c.l.size() : c.remaining);
    }
}

TEST(MoldEditing, AddPointIndexAndEscape)
{
    ExistingMold m({0, 3, 6}, {0, 0, 0});
    const MoldItem& item = *m.item();
    // The function under test takes a pixel position, so model points are converted the same way
    // as in mouseAt.
    auto at = [&](double l, double h) { return m.view->conv(QPointF(l, h)).toPoint(); };
    // The result is the index the new vertex would get: L 4.5 lies between vertices 1 and 2 and
    // gives 2. Left of the first vertex gives 0, and right of the last gives the point count, 3,
    // which means appending.
    EXPECT_EQ(landforge::insertionIndex(item, at(4.5, 0.3), m.view), 2u);
    EXPECT_EQ(landforge::insertionIndex(item, at(1.5, -0.3), m.view), 1u);
    EXPECT_EQ(landforge::insertionIndex(item, at(-2, 0), m.view), 0u);
    EXPECT_EQ(landforge::insertionIndex(item, at(8, 0), m.view), 3u);

    // Add Point, then a press in the middle of segment (1, 2) inserts there.
    m.controller()->addPointAction()->setEnabled(true);
    m.controller()->addPointAction()->trigger();
    mouseAt(m.view, QEvent::MouseMove, QPointF(4.4, 1));
    mouseAt(m.view, QEvent::MouseButtonPress, QPointF(4.4, 1));
    mouseAt(m.view, QEvent::MouseButtonRelease, QPointF(4.4, 1));
    // The pressed L 4.4 snaps to 4 on the 1 m grid, and the new vertex stands between 3 and 6 in
    // both vectors.
    EXPECT_EQ(m.item()->l(), (std::vector<double>{0, 3, 4, 6}));
    EXPECT_EQ(m.item()->h(), (std::vector<double>{0, 0, 1, 0}));

    // Add Point and Escape change nothing and leave nothing selected.
    m.controller()->addPointAction()->trigger();
    // Brings the pending point into play before Escape, which must take it out of the working item
    // again.
    mouseAt(m.view, QEvent::MouseMove, QPointF(1, 1));
    key(m.view, Qt::Key_Escape);
    EXPECT_EQ(m.controller()->selectionHelper()->workingItem()->l(), (std::vector<double>{0, 3, 4, 6}));
    EXPECT_TRUE(m.controller()->selectionHelper()->selectedIndices().empty());
}

// The slider positions 0, 1 and 2 stand for 1 cm, 10 cm and 1 m. The test checks the start state,
// a manual choice, and Auto following the zoom.
TEST(MoldSettingDialog, StartStateGridWidthAndAuto)
{
    NewMold m;
    EXPECT_EQ(m.dialog.windowTitle(), QStringLiteral("Mold Setting"));
    EXPECT_EQ(m.dialog.typeName()->text(), QStringLiteral("Add"));
    EXPECT_EQ(m.dialog.gridWidthValueLabel()->text(), QStringLiteral("1 m"));
    EXPECT_EQ(m.dialog.gridWidthSlider()->value(), 2);
    EXPECT_FALSE(m.dialog.gridWidthAutoCheckBox()->isChecked());
    m.dialog.gridWidthSlider()->setValue(0);
    EXPECT_EQ(m.dialog.gridWidthValueLabel()->text(), QStringLiteral("1 cm"));
    // Model units are metres, so 1 cm arrives as 0.01, and one slider sets both directions.
    EXPECT_EQ(m.item()->controller()->selectionHelper()->gridWidthL(), 0.01);
    EXPECT_EQ(m.item()->controller()->selectionHelper()->gridWidthH(), 0.01);

    m.dialog.gridWidthAutoCheckBox()->setChecked(true);
    // The wider the visible part, the coarser the grid. The last row repeats the first to show
    // that Auto also goes back from fine to coarse.
    const struct {
        double width;
        const char* text;
    } cases[] = {{6, "1 m"}, {3, "10 cm"}, {0.4, "1 cm"}, {6, "1 m"}};
    for (const auto& c : cases) {
        // The scale is in pixels per unit: 600 pixels over a width of 6 would give 100. The new
        // grid is expected right after updateTransform.
        m.view->setScale(m.view->width() / c.width);
        m.view->updateTransform();
        EXPECT_NEAR(m.view->drawnArea().width(), c.width, 1e-9);
        EXPECT_EQ(m.dialog.gridWidthValueLabel()->text(), QLatin1String(c.text)) << c.width;
        // A change made by Auto itself must not switch Auto off, unlike one made with the slider.
        EXPECT_TRUE(m.dialog.gridWidthAutoCheckBox()->isChecked());
    }
    // Moving the slider by hand switches Auto off.
    m.dialog.gridWidthSlider()->setValue(1);
    EXPECT_FALSE(m.dialog.gridWidthAutoCheckBox()->isChecked());
    EXPECT_EQ(m.dialog.gridWidthValueLabel()->text(), QStringLiteral("10 cm"));
}

TEST(MoldSettingDialog, OkChecksTheShape)
{
    // L has to rise or fall strictly from end to end. Equal neighbours, a turn back and a single
    // point are refused.
    const struct {
        std::vector<double> l;
        bool valid;
    } cases[] = {{{0, 1, 3}, true}, {{3, 1, 0}, true}, {{0, 1, 1}, false}, {{0, 2, 1}, false}, {{2}, false}};
    for (const auto& c : cases) {
        ExistingMold m(c.l, std::vector<double>(c.l.size(), 1));
        m.dialog.nameLineEdit()->setText(QStringLiteral("new name"));
        testsupport::BoxAnswerer answerer(QMessageBox::Ok);
        m.dialog.accept();
        QTest::qWait(50);
        if (c.valid) {
            EXPECT_TRUE(answerer.texts.isEmpty());
            EXPECT_EQ(m.dialog.result(), QDialog::Accepted);
            EXPECT_EQ(m.dialog.setting().name, QStringLiteral("new name"));
            EXPECT_EQ(m.dialog.setting().l, c.l);
        } else {
            EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("The shape of the mold is invalid.")});
            EXPECT_EQ(answerer.titles, QStringList{QStringLiteral("Error")});
            // A refused shape keeps the dialog open for correction and leaves the setting
            // unfilled, so the typed name isn't there either.
            EXPECT_TRUE(m.dialog.isVisible());
            EXPECT_TRUE(m.dialog.setting().name.isEmpty());
        }
    }
    // With the name untouched, accepting gives the one from the constructor. Rejecting afterwards
    // empties the setting again, so a caller can't pick up values from a cancelled dialog.
    ExistingMold kept({0, 1}, {0, 0});
    kept.dialog.accept();
    EXPECT_EQ(kept.dialog.setting().name, QStringLiteral("m"));
    kept.dialog.reject();
    EXPECT_TRUE(kept.dialog.setting().l.empty());
}

TEST(MoldSettingDialog, TableEditsOneVertexAndRefusesNonNumbers)
{
    ExistingMold m({0, 1, 3}, {0, 1, 0});
    landforge::MoldItemLhTableModel* model = m.dialog.tableModel();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("L"));
    // Column 0 is L and column 1 is H: this changes H of vertex 1 and must leave every L alone.
    EXPECT_TRUE(model->setData(model->index(1, 1), 2.5, Qt::EditRole));
    EXPECT_EQ(m.item()->l(), (std::vector<double>{0, 1, 3}));
    EXPECT_EQ(m.item()->h(), (std::vector<double>{0, 2.5, 0}));
    // Checking only whether the conversion succeeded would not do: Qt converts "nan" and "inf" to
    // doubles, and the last value is a double already. The number itself must be finite.
    for (const QVariant& bad :
         {QVariant(QStringLiteral("nan")), QVariant(QStringLiteral("inf")), QVariant(QStringLiteral("1e999")),
          QVariant(QStringLiteral("abc")), QVariant(std::nan(""))}) {
        EXPECT_FALSE(model->setData(model->index(0, 0), bad, Qt::EditRole)) << bad.toString().toStdString();
    }
    EXPECT_EQ(m.item()->l(), (std::vector<double>{0, 1, 3}));
    // Row 3 is one past the last, so this appends; the new point shows in the working item.
    EXPECT_TRUE(model->insertRows(3, 1));
    EXPECT_EQ(m.controller()->selectionHelper()->workingItem()->pointCount(), 4u);
    // Rows 2 to 6 are asked for but only four exist; the call is refused as a whole.
    EXPECT_FALSE(model->removeRows(2, 5));
}
