/*
 * Drives the views with synthetic mouse and wheel events and with direct calls, then checks the
 * mapping between world and widget coordinates, who receives an event, the order of painting and
 * the windows around a view. Many expected numbers follow from the 400 x 300 pixels that Fixture
 * gives its view, whose middle is (200, 150). Tests that change the mapping through setters call
 * updateView before they use it. Small local items, controllers and helpers count calls or throw,
 * which shows the object that an event reached.
 */
#include "TestSupport.h"

#include "mvc/internal/ScaleBar.h"
#include "mvc/core/ObjectBrowser.h"
#include "mvc/util/AutoFitter.h"
#include "mvc/mousetools/SelectionHelper.h"
#include "mvc/view/PrimitiveView.h"
#include "mvc/window/ProjectMdiArea.h"
#include "mvc/window/ProjectWindow.h"
#include "mvc/window/ProjectWindowItem.h"
#include "mvc/window/WindowInterfaces.h"
#include "mvc/xml/ViewSettingContainer.h"

#include <QBuffer>
#include <QDomDocument>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QSplitter>
#include <QToolBar>
#include <QWheelEvent>
#include <QXmlStreamWriter>

#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include <cmath>

using namespace testsupport;
using mvc::core::View;

namespace {

// Delivers the event synchronously: when this returns, the view has handled it and the test can
// check the result at once.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports the buttons still down after the event, so a release has none. A move passes its
    // held button here, or NoButton for a plain move.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}

// The delta goes in as the angle, where 120 is one notch of a common mouse wheel; the position is
// fixed at (10, 10).
void sendWheel(QWidget* w, int delta)
{
    QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(View, InverseTransformRoundTrips)
{
    Fixture f;
    View* v = f.view;
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 200; ++i) {
        const QRectF rect(rng->bounded(2000.0) - 1000, rng->bounded(2000.0) - 1000, rng->bounded(500.0),
                          rng->bounded(500.0));
        v->fit(rect); // sets the local origin
        v->setCenterPoint(QPointF(rng->bounded(2e5) - 1e5, rng->bounded(2e5) - 1e5));
        // The exponent runs from -4 to 4, so scales from 0.0001 to 10000 are tried.
        v->setScale(std::pow(10.0, rng->bounded(8.0) - 4));
        v->setAngleDegree(rng->bounded(720.0) - 360);
        v->updateView();
        const QPointF p(rng->bounded(2e5) - 1e5, rng->bounded(2e5) - 1e5);
        const QPointF back = v->rconv(v->conv(p));
        // The tolerance grows with the coordinates, as the rounding error does: 1e-4 near the
        // origin and about 3e-4 for a point at (1e5, 1e5).
        const double tol = 1e-9 * (1 + std::abs(p.x()) + std::abs(p.y()) + 1e5);
        // Prints the round of the loop on failure, since the random values differ between runs.
        ASSERT_NEAR(back.x(), p.x(), tol) << i;
        ASSERT_NEAR(back.y(), p.y(), tol) << i;
    }
}

TEST(View, CentreLandsInTheMiddleWithYUp)
{
    Fixture f;
    View* v = f.view;
    v->setCenterPoint(QPointF(100, 50));
    v->setScale(2);
    v->updateView();
    EXPECT_EQ(v->conv(QPointF(100, 50)), QPointF(200, 150));
    // Ten units right and ten up at scale 2 are 20 pixels each: x goes from 200 to 220, y from 150
    // down to 130, as widget y grows downwards.
    EXPECT_EQ(v->conv(QPointF(110, 60)), QPointF(220, 130));
    v->setAngleDegree(90); // counter-clockwise on screen
    v->updateView();
    // A point ten units to the right of the centre turns to lie above it, again 20 pixels away.
    const QPointF p = v->conv(QPointF(110, 50));
    EXPECT_NEAR(p.x(), 200, 1e-9);
    EXPECT_NEAR(p.y(), 130, 1e-9);
    // The size of one pixel in world units, the inverse of the scale 2.
    EXPECT_DOUBLE_EQ(v->pixel(), 0.5);
}

TEST(View, FitHandlesDegenerateRectangles)
{
    Fixture f;
    View* v = f.view; // 400 x 300
    // A side of length 0 must not lead to a division by zero. The result equals that of a 1 x 1
    // rectangle: the smaller of 400 / 1 and 300 / 1.
    v->fit(QRectF(5, 7, 0, 0));
    EXPECT_DOUBLE_EQ(v->scale(), 300.0);
    EXPECT_EQ(v->centerPoint(), QPointF(5, 7));
    // The height alone decides here: 300 / 30 = 10.
    v->fit(QRectF(0, 0, 0, 30));
    EXPECT_DOUBLE_EQ(v->scale(), 10.0);
    // The tighter side wins: 400 / 200 = 2 against 300 / 30 = 10.
    v->fit(QRectF(0, 0, 200, 30));
    EXPECT_DOUBLE_EQ(v->scale(), 2.0);
    EXPECT_EQ(v->centerPoint(), QPointF(100, 15));
    const QRectF shown = v->drawnRegion();
    EXPECT_NEAR(shown.left(), 0, 1e-9);
    EXPECT_NEAR(shown.right(), 200, 1e-9);
    // At scale 2 the 300 pixels show 150 units, so 75 lie on either side of the centre at y = 15.
    // For a QRectF the top is the smaller y.
    EXPECT_NEAR(shown.top(), 15 - 75, 1e-9);
}

// Zoom all leaves a fiftieth of the view's smaller size (from 4 to 16
// pixels) free at the sides that the model's box fills, so that marks drawn
// at its border are seen whole; a fit to a given rectangle fills the view.
TEST(View, FitOfTheModelKeepsAMargin)
{
    Fixture f;
    View* v = f.view; // 400 x 300
    f.addItem("Area", f.root())->box = QRectF(0, 0, 100, 50);
    v->fit();
    // The y axis is flipped by the mapping, so the corners need normalized() before left and top
    // can be compared.
    const QRectF shown = QRectF(v->conv(QPointF(0, 0)), v->conv(QPointF(100, 50))).normalized();
    EXPECT_NEAR(shown.left(), 6, 1e-9);
    EXPECT_NEAR(shown.right(), 400 - 6, 1e-9);
    // The width binds: at scale 3.88 the box is 194 pixels high, which leaves 53 above and below,
    // more than the margin.
    EXPECT_GT(shown.top(), 6);
    EXPECT_LT(shown.bottom(), 300 - 6);
    EXPECT_DOUBLE_EQ(v->scale(), (400.0 - 12) / 100);
    v->fit(QRectF(0, 0, 100, 50));
    EXPECT_DOUBLE_EQ(v->scale(), 4.0);
    // A large view keeps 16 pixels, a small one 4.
    for (const auto& c : {std::make_pair(QSize(1600, 1200), 16), std::make_pair(QSize(150, 100), 4)}) {
        // A fiftieth of 1200 would be 24 and is cut to 16; a fiftieth of 100 would be 2 and is
        // raised to 4. In both sizes the width decides the scale, so the margin shows at the left
        // and right.
        v->resize(c.first);
        v->fit();
        const QRectF box = QRectF(v->conv(QPointF(0, 0)), v->conv(QPointF(100, 50))).normalized();
        EXPECT_NEAR(box.left(), c.second, 1e-9) << c.first.width();
        EXPECT_NEAR(box.right(), c.first.width() - c.second, 1e-9) << c.first.width();
    }
}

TEST(View, ScaleBarRoundsDownToOneDigit)
{
    struct Case {
        double worldPer50Pixels;
        double length;
        const char* label;
    };
    const Case cases[] = {{37.5, 30, "30 m"}, {50, 50, "50 m"}, {0.0123, 0.01, "0.01 m"}, {1234, 1000, "1000 m"}};
    for (const Case& c : cases) {
        // Maps pixels to world units so that 50 pixels cover the given length; the negative y
        // factor stands for the upward world axis.
        const QTransform pixelToWorld = QTransform::fromScale(c.worldPer50Pixels / 50, -c.worldPer50Pixels / 50);
        const auto bar = mvc::internal::computeScaleBar(QRect(0, 0, 400, 300), pixelToWorld);
        ASSERT_TRUE(bar.valid);
        EXPECT_NEAR(bar.length, c.length, 1e-12);
        EXPECT_EQ(bar.label, QString::fromLatin1(c.label));
        // The bar ends 20 pixels inside the last pixel of the rectangle, which is (399, 299) for
        // 400 x 300.
        EXPECT_EQ(bar.end, QPointF(379, 279));
        // The bar is drawn as long as its rounded label says: for 37.5 units per 50 pixels it
        // stands for 30 and is 40 pixels long.
        EXPECT_NEAR(bar.end.x() - bar.start.x(), 50 * c.length / c.worldPer50Pixels, 1e-9);
    }
    Fixture f;
    // Repeats the first case through a real view, whose scale is pixels per unit and thus the
    // inverse of the case's ratio.
    f.view->setScale(50 / 37.5);
    f.view->updateView();
    const auto bar = mvc::internal::computeScaleBar(f.view->rect(), View::drawnAreaTransform(f.view->transform(), {}));
    EXPECT_EQ(bar.label, "30 m");
    EXPECT_NEAR(bar.end.x() - bar.start.x(), 40, 1e-9);
}

TEST(View, ClickToleranceIsThreePixels)
{
    // Each axis is measured by itself: 3 pixels in both is still a click, although the diagonal
    // distance is above 4.
    EXPECT_TRUE(View::isClick(QPoint(10, 10), QPoint(13, 7)));
    EXPECT_FALSE(View::isClick(QPoint(10, 10), QPoint(14, 10)));
    EXPECT_FALSE(View::isClick(QPoint(10, 10), QPoint(10, 6)));
}

TEST(View, SlotsZoomRotateAndMove)
{
    Fixture f;
    View* v = f.view;
    v->zoomIn();
    EXPECT_DOUBLE_EQ(v->scale(), 2);
    // A zoom step is a factor of 2, so two steps out lead from 2 over 1 to 0.5.
    v->zoomOut();
    v->zoomOut();
    EXPECT_DOUBLE_EQ(v->scale(), 0.5);
    // The names tell where the picture goes, so the centre moves the other way: its x grows for
    // left and its y falls for up.
    v->moveLeft();
    EXPECT_DOUBLE_EQ(v->centerPoint().x(), 300);
    v->moveUp();
    EXPECT_DOUBLE_EQ(v->centerPoint().y(), -300);
    v->rotate90();
    v->rotate90();
    v->rotate90();
    v->rotate90();
    // Four quarter turns add up and are not folded back to 0; only the reset gives 0.
    EXPECT_DOUBLE_EQ(v->angleDegree(), 360);
    v->resetRotation();
    EXPECT_DOUBLE_EQ(v->angleDegree(), 0);
}

TEST(View, ControlDragPansAndZooms)
{
    Fixture f;
    View* v = f.view;
    v->updateView();
    // The world point under the mouse at the press; a correct pan keeps it under the mouse until
    // the release.
    const QPointF before = v->rconv(QPoint(100, 100));
    sendMouse(v, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(v->inViewOperation());
    sendMouse(v, QEvent::MouseMove, QPoint(130, 80), Qt::LeftButton, Qt::ControlModifier);
    sendMouse(v, QEvent::MouseButtonRelease, QPoint(130, 80), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(v->inViewOperation());
    const QPointF after = v->rconv(QPoint(130, 80)); // the picture followed the mouse
    EXPECT_NEAR(after.x(), before.x(), 1e-9);
    EXPECT_NEAR(after.y(), before.y(), 1e-9);

    // A drag of 100 pixels upwards with the middle button multiplies the scale by e. The pan
    // before left the scale at 1, so the result is exp(1).
    sendMouse(v, QEvent::MouseButtonPress, QPoint(100, 200), Qt::MiddleButton, Qt::ControlModifier);
    sendMouse(v, QEvent::MouseMove, QPoint(100, 100), Qt::MiddleButton, Qt::ControlModifier);
    sendMouse(v, QEvent::MouseButtonRelease, QPoint(100, 100), Qt::MiddleButton, Qt::ControlModifier);
    EXPECT_NEAR(v->scale(), std::exp(1.0), 1e-12);

    // Control with the right button starts neither a pan nor a zoom.
    sendMouse(v, QEvent::MouseButtonPress, QPoint(100, 100), Qt::RightButton, Qt::ControlModifier);
    EXPECT_FALSE(v->inViewOperation());
}

namespace {

class CountingController;

// The counters sit in the item because the controller is built through buildController; the test
// holds the item and can read them there.
class CountingItem : public TestItem {
public:
    using TestItem::TestItem;
    int presses = 0;
    int moves = 0;
    int releases = 0;

private:
    mvc::core::ModelItemController* buildController() const override;
};

class CountingController : public TestController {
public:
    explicit CountingController(const CountingItem* item) : TestController(item) {}
    // The controller was built for a CountingItem, which makes the cast from the base type valid.
    void mousePressEvent(QMouseEvent*, View*) override { ++static_cast<CountingItem*>(item())->presses; }
    void mouseMoveEvent(QMouseEvent*, View*) override { ++static_cast<CountingItem*>(item())->moves; }
    void mouseReleaseEvent(QMouseEvent*, View*) override { ++static_cast<CountingItem*>(item())->releases; }
};

// Defined here and not in the class because it needs the complete CountingController.
mvc::core::ModelItemController* CountingItem::buildController() const { return new CountingController(this); }

// Counts wheel events in an int that the test owns, and answers with itself so that it stays
// installed.
class ViewMode : public mvc::mousetools::SelectionHelper {
public:
    int* wheels;
    explicit ViewMode(int* w) : wheels(w) {}
    SelectionHelperT* wheelEvent(QWheelEvent*, View*) override
    {
        ++*wheels;
        return this;
    }
};

} // namespace

TEST(View, EventsGoToTheSelectedCheckedItem)
{
    Fixture f;
    auto item = new CountingItem("counting", f.root());
    f.root()->attachChildAtBack(item);
    // The menu needs an entry to have something to show when the right click opens it.
    item->controller()->rightClickMenu()->addAction("entry");
    sendMouse(f.view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(item->presses, 0); // nothing selected yet

    f.model->select(item);
    sendMouse(f.view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    sendMouse(f.view, QEvent::MouseMove, QPoint(11, 10), Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(item->presses, 1);
    EXPECT_EQ(item->moves, 1); // Control without a press is an ordinary move

    // A right click opens the menu only within three pixels.
    QMenu* menu = item->controller()->rightClickMenu();
    sendMouse(f.view, QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton);
    sendMouse(f.view, QEvent::MouseButtonRelease, QPoint(54, 50), Qt::RightButton);
    EXPECT_FALSE(menu->isVisible());
    sendMouse(f.view, QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton);
    sendMouse(f.view, QEvent::MouseButtonRelease, QPoint(53, 50), Qt::RightButton);
    // The menu opens without blocking, so the test goes on and can look at it, then must hide it.
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    item->setUnchecked();
    sendMouse(f.view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    // The left press and the two right presses after the selection make 3. The press after
    // unchecking adds none, although the item is still selected.
    EXPECT_EQ(item->presses, 3);
}

TEST(View, WheelZoomsAfterTheHelperSawIt)
{
    Fixture f;
    int wheels = 0;
    // The view takes over the helper and deletes it when another one, or null, is set.
    f.view->updateSelectionHelper(new ViewMode(&wheels));
    sendWheel(f.view, 120);
    EXPECT_EQ(wheels, 1);
    // The helper answers with itself and yet the view zooms: seeing the event does not use it up.
    // One notch doubles the scale, and one back halves it.
    EXPECT_DOUBLE_EQ(f.view->scale(), 2);
    sendWheel(f.view, -120);
    EXPECT_DOUBLE_EQ(f.view->scale(), 1);
    f.view->updateSelectionHelper(nullptr);
    EXPECT_EQ(f.view->selectionHelper(), nullptr);
}

TEST(View, ExceptionInAnEventIsReported)
{
    // Local classes keep the throwing controller apart from the other tests; the item's only task
    // is to build it.
    struct Throwing : TestController {
        using TestController::TestController;
        void mousePressEvent(QMouseEvent*, View*) override { throw std::runtime_error("broken item"); }
    };
    struct ThrowingItem : TestItem {
        using TestItem::TestItem;
        mvc::core::ModelItemController* buildController() const override { return new Throwing(this); }
    };
    Fixture f;
    auto item = new ThrowingItem("bad", f.root());
    f.root()->attachChildAtBack(item);
    f.model->select(item);
    // Must exist before the press, because the message box blocks inside sendMouse until it is
    // clicked.
    BoxAnswerer answer(QMessageBox::Ok);
    sendMouse(f.view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    // Exactly one box appears, and it shows the text of the exception.
    EXPECT_EQ(answer.texts, QStringList{"broken item"});
}

TEST(ItemView, PaintsLastChildFirstAndSkipsUncheckedSubtrees)
{
    Fixture f;
    std::vector<QString> log;
    std::vector<QString> prepared;
    auto group = f.addItem("group", f.root());
    auto a = f.addItem("A", group);
    auto b = f.addItem("B", group);
    auto c = f.addItem("C", group);
    auto c1 = f.addItem("c1", c);
    // All five items write to the same two logs, so the entries show the order across the whole
    // tree.
    for (TestItem* i : {group, a, b, c, c1}) {
        i->paintLog = &log;
        i->prepareLog = &prepared;
    }
    f.model->select(b);
    // No painter is passed: the item view then writes its log and fills nothing.
    f.model->paintMainView(nullptr, QTransform(), QRectF());
    // A parent comes before its children and the last child before the first, so A ends up on top.
    // For the selected B the special drawing takes the place of the ordinary one.
    EXPECT_EQ(log, (std::vector<QString>{"group", "C", "c1", "selected:B", "A"}));

    prepared.clear();
    b->prepareAnswer = false;
    EXPECT_FALSE(f.model->preparePaintMainView(QTransform(), QRectF()));
    // The walk has the order of painting and stops at the first false, so A is not asked.
    EXPECT_EQ(prepared, (std::vector<QString>{"group", "C", "c1", "B"}));

    log.clear();
    // Unchecking the group is enough to hide everything below it; the children themselves remain
    // checked.
    group->setUnchecked();
    f.model->paintMainView(nullptr, QTransform(), QRectF());
    EXPECT_TRUE(log.empty());
}

TEST(ItemView, DefaultViewDrawsNothingAndPrepares)
{
    Fixture f;
    auto item = new mvc::core::ModelItem(mvc::core::ModelItem::Folder, "plain", f.root(), 0);
    f.root()->attachChildAtBack(item);
    EXPECT_TRUE(item->view()->preparePaintMainView(QTransform(), QRectF()));
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    item->view()->paintMainView(&painter, QTransform(), QRectF());
    // The painter must let go of the pixmap before its image is read.
    painter.end();
    EXPECT_EQ(pixmap.toImage().pixel(5, 5), QColor(Qt::white).rgb());
}

TEST(AutoFitter, FitsOnlyAModelThatWasEmpty)
{
    Fixture f;
    TestItem* item = nullptr;
    {
        // The fitter notes at its construction whether the model is empty and fits at the end of
        // the scope, so the item and its box must be set inside the braces.
        mvc::util::AutoFitter fitter(f.model);
        item = f.addItem("data", f.root());
        item->box = QRectF(100, 100, 40, 30);
    }
    // The centre of the box: 100 + 40 / 2 and 100 + 30 / 2.
    EXPECT_EQ(f.view->centerPoint(), QPointF(120, 115));
    // The box's height fills the 300 pixels less the margins of 300 / 50.
    EXPECT_DOUBLE_EQ(f.view->scale(), (300.0 - 2 * 6) / 30);
    {
        // This time the model already holds an item, so the view keeps its centre although the box
        // has changed.
        mvc::util::AutoFitter fitter(f.model);
        item->box = QRectF(0, 0, 400, 300);
    }
    EXPECT_EQ(f.view->centerPoint(), QPointF(120, 115));
}

TEST(ViewSettingContainer, SavesAndLoadsViewParameters)
{
    Fixture f;
    f.view->setCenterPoint(QPointF(12.5, -3.25));
    f.view->setScale(0.125);
    f.view->setAngleDegree(30);
    QByteArray bytes;
    {
        // Inner scope, so that the writer and the buffer are finished before the bytes are parsed.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter writer(&buffer);
        writer.writeStartElement("View");
        mvc::xml::ViewSettingContainer(f.view).save(&writer);
        writer.writeEndElement();
    }
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytes));
    const QStringList order{doc.documentElement().attributes().item(0).nodeName()};
    // A second view that starts with its own parameters, so equal values can only come from the
    // XML.
    View other(nullptr);
    mvc::xml::ViewSettingContainer container(&other);
    container.load(doc.documentElement());
    // Compared exactly: writing the numbers as text and reading them back must not change them.
    EXPECT_EQ(other.centerPoint(), QPointF(12.5, -3.25));
    EXPECT_EQ(other.scale(), 0.125);
    EXPECT_EQ(other.angleDegree(), 30);

    QDomDocument empty;
    // Missing attributes are not skipped: centre, scale and angle return to their defaults, and
    // the values loaded before are lost.
    empty.setContent(QByteArray("<View/>"));
    container.load(empty.documentElement());
    EXPECT_EQ(other.centerPoint(), QPointF(0, 0));
    EXPECT_EQ(other.scale(), 1);
    EXPECT_EQ(other.angleDegree(), 0);

    QDomDocument bad;
    // A scale of 0 could not be inverted and a centre that is not a number could not be shown, so
    // neither is taken over.
    bad.setContent(QByteArray("<View scale=\"0\" centerX=\"nan\"/>"));
    container.load(bad.documentElement());
    EXPECT_EQ(other.scale(), 1);
    EXPECT_EQ(other.centerPoint(), QPointF(0, 0));
}

namespace {

// Repeats base members as public, so that the tests can call them on the view from outside.
class PlainView : public mvc::view::PrimitiveView {
public:
    using PrimitiveView::PrimitiveView;
    using PrimitiveView::rightClickPos;
    using PrimitiveView::scale;
    using PrimitiveView::setCenterPoint;
    using PrimitiveView::setRelativeScaleX;
    using PrimitiveView::setRelativeScaleY;
    using PrimitiveView::setScale;
};

} // namespace

TEST(PrimitiveView, MapsWithSeparateScalesAndNavigates)
{
    PlainView v(nullptr);
    EXPECT_EQ(v.objectName(), "PrimitiveView");
    v.resize(200, 100);
    v.setCenterPoint(QPointF(10, 20));
    v.setScale(2);
    v.setRelativeScaleX(1.5);
    v.setRelativeScaleY(0.5);
    int areaChanges = 0;
    // Connected after the setters, so the one signal counted comes from updateView.
    QObject::connect(&v, &mvc::view::PrimitiveView::drawnAreaChanged, [&] { ++areaChanges; });
    v.updateView();
    EXPECT_EQ(areaChanges, 1);
    // The distance to the centre is multiplied by the common scale and by the axis's own: (2, 4)
    // gives 6 pixels right and 4 up, so (106, 46).
    EXPECT_EQ(v.conv(QPointF(12, 24)), QPointF(100 + 2 * 2 * 1.5, 50 - 4 * 2 * 0.5));
    const QPointF back = v.rconv(v.conv(QPointF(-3, 7)));
    EXPECT_NEAR(back.x(), -3, 1e-12);
    EXPECT_NEAR(back.y(), 7, 1e-12);

    sendMouse(&v, QEvent::MouseButtonPress, QPoint(40, 40), Qt::RightButton);
    EXPECT_EQ(v.rightClickPos(), QPoint(40, 40));
    const QPointF before = v.rconv(QPointF(50, 50));
    sendMouse(&v, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::ControlModifier);
    sendMouse(&v, QEvent::MouseMove, QPoint(70, 40), Qt::LeftButton, Qt::ControlModifier);
    sendMouse(&v, QEvent::MouseButtonRelease, QPoint(70, 40), Qt::LeftButton, Qt::ControlModifier);
    const QPointF after = v.rconv(QPointF(70, 40));
    EXPECT_NEAR(after.x(), before.x(), 1e-9);
    EXPECT_NEAR(after.y(), before.y(), 1e-9);
    // One notch back halves the scale, here from 2 to 1.
    sendWheel(&v, -120);
    EXPECT_DOUBLE_EQ(v.scale(), 1);
}

TEST(PrimitiveView, ExceptionOfADerivedViewIsReported)
{
    struct Broken : PlainView {
        using PlainView::PlainView;
        // Names the method that shall throw; while it is empty the view works normally.
        QString failIn;
        QPixmap drawModel() override
        {
            if (failIn == "paint") {
                throw std::runtime_error("broken picture");
            }
            QPixmap picture(size());
            picture.fill(Qt::darkGray);
            return picture;
        }
        QTransform modifyTransform() override
        {
            if (failIn == "transform") {
                throw std::runtime_error("broken transform");
            }
            return QTransform();
        }
    };
    struct Case {
        QString failIn;
        std::function<void(Broken*)> act;
        QString message;
    };
    const Case cases[] = {
        {"paint", [](Broken* v) { v->repaint(); }, "broken picture"},
        {"transform", [](Broken* v) { sendWheel(v, 120); }, "broken transform"},
        {"transform",
         [](Broken* v) {
             // The press starts the pan, and the move changes the mapping and so runs into the
             // throwing transform.
             sendMouse(v, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::ControlModifier);
             sendMouse(v, QEvent::MouseMove, QPoint(9, 9), Qt::LeftButton, Qt::ControlModifier);
         },
         "broken transform"},
    };
    for (const Case& c : cases) {
        Broken v(nullptr);
        v.resize(60, 40);
        v.show();
        // Waits until the window is really on the screen, so that the forced repaint below does
        // paint.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
        // Set only now, so the painting done while the window appeared could not fail.
        v.failIn = c.failIn;
        BoxAnswerer answer(QMessageBox::Ok);
        c.act(&v);
        // Stops the test on an empty list, on which front() below would not be allowed.
        ASSERT_FALSE(answer.texts.isEmpty()) << c.message.toStdString();
        // Compares the first box only, since the same failure may be reported again by a later
        // paint.
        EXPECT_EQ(answer.texts.front(), c.message);
    }
}

namespace {

class TestWindowItem : public mvc::window::ProjectWindowItem {
public:
    TestWindowItem(mvc::window::ProjectWindow* w, mvc::proj::ProjectItem* parent) : ProjectWindowItem(w, parent) {}
};

class TestWindow : public mvc::window::ProjectWindow {
public:
    // The window builds its own project item; the QPointer given by the test turns null when that
    // item is deleted, which shows its end without touching the window.
    TestWindow(mvc::proj::ProjectItem* parentItem, QPointer<QObject>* itemWatch)
        : ProjectWindow(new TestWindowItem(this, parentItem), nullptr)
    {
        *itemWatch = windowItem();
    }
    std::string windowTypeName() const override { return "createMainWindow"; }
};

} // namespace

TEST(ProjectMdiArea, FindsListsAndClosesProjectWindows)
{
    Fixture f;
    mvc::window::ProjectMdiArea area(nullptr);
    area.closeAllSubWindows(); // empty: nothing happens
    QPointer<QObject> item1;
    QPointer<QObject> item2;
    auto w1 = new TestWindow(f.project->mainfile(), &item1);
    auto w2 = new TestWindow(f.project->mainfile(), &item2);
    area.addSubWindow(w1);
    // A plain widget between the two project windows, which the list below must leave out.
    area.addSubWindow(new QWidget);
    area.addSubWindow(w2);
    w2->setWindowId(w2->generateWindowId(1));
    EXPECT_EQ(w2->windowId(), "createMainWindow1");
    // The number is appended to the type name as it is, with its sign.
    EXPECT_EQ(w1->generateWindowId(-2), "createMainWindow-2");

    EXPECT_EQ(area.allSubWindows(), (std::vector<mvc::window::ProjectWindow*>{w1, w2}));
    EXPECT_EQ(area.findByWindowId(""), w1);
    EXPECT_EQ(area.findByWindowId("createMainWindow1"), w2);
    // The search distinguishes upper and lower case.
    EXPECT_EQ(area.findByWindowId("CreateMainWindow1"), nullptr);

    // Closes the plain widget too, and deletes the project windows together with their items in
    // the project.
    area.closeAllSubWindows();
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_TRUE(item1.isNull());
    EXPECT_TRUE(item2.isNull());
}

// A small editor-like window: object browser beside the main view, with a
// few items drawn; it must render a picture with the items and the scale.
TEST(Demo, WindowRenders)
{
    Fixture f;
    auto dock = new mvc::core::ObjectBrowser(f.window.get());
    f.window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    f.window->setCentralWidget(f.view);
    f.window->resize(640, 480);
    auto group = f.addItem("Survey", f.root());
    auto a = f.addItem("Area A", group);
    a->box = QRectF(0, 0, 100, 50);
    auto b = f.addItem("Area B", group);
    b->box = QRectF(150, 60, 50, 40);
    f.window->show();
    // Lets the window lay out its parts first, so that the fit uses the final size of the view.
    QApplication::processEvents();
    f.view->fit();
    // Area A is now drawn as selected, which fills nothing in the test view, so the red counted
    // below comes from Area B.
    f.model->select(a);
    const QImage image = f.view->grab().toImage();
    ASSERT_FALSE(image.isNull());
    int red = 0;
    int grey = 0;
    // Looks at every fourth pixel in both directions, one in sixteen, which is enough for areas of
    // this size.
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            red += c == QColor(Qt::red);
            grey += c == QColor(Qt::darkGray);
        }
    }
    EXPECT_GT(red, 10);
    EXPECT_GT(grey, 10);
    EXPECT_EQ(dock->windowTitle(), "Object Browser");
}

namespace {

// Q_INTERFACES lists the interfaces for the meta object; without an entry there qobject_cast would
// not find that interface, even though the class inherits it.
class InterfaceWindow : public QMainWindow,
                        public mvc::window::WindowWithViewI,
                        public mvc::window::WindowProvidingOperationToolBarI,
                        public mvc::window::WindowWithQDockWidgetI<mvc::core::ObjectBrowser> {
    Q_OBJECT
    Q_INTERFACES(mvc::window::WindowWithViewI mvc::window::WindowProvidingOperationToolBarI
                     mvc::window::WindowWithObjectBrowserI)

public:
    InterfaceWindow(View* v, QToolBar* bar, mvc::core::ObjectBrowser* browser) : m_view(v), m_bar(bar)
    {
        // dockWidget is a callable member and not a virtual method, so it is filled in here.
        dockWidget = [browser] { return browser; };
    }
    View* view() override { return m_view; }
    QToolBar* operationToolBar() override { return m_bar; }

private:
    View* m_view;
    QToolBar* m_bar;
};

} // namespace

TEST(WindowInterfaces, AreFoundOnAWindow)
{
    Fixture f;
    mvc::core::ObjectBrowser browser(nullptr);
    InterfaceWindow w(f.view, f.model->operationToolBar(), &browser);
    // Casting from a plain QObject pointer makes the search go through the meta object, as it
    // would for a window of unknown type.
    QObject* o = &w;
    auto withView = qobject_cast<mvc::window::WindowWithViewI*>(o);
    ASSERT_NE(withView, nullptr);
    EXPECT_EQ(withView->view(), f.view);
    auto withBar = qobject_cast<mvc::window::WindowProvidingOperationToolBarI*>(o);
    ASSERT_NE(withBar, nullptr);
    EXPECT_EQ(withBar->operationToolBar()->objectName(), "mvc::core::Model::m_operationToolBar");
    auto withDock = qobject_cast<mvc::window::WindowWithQDockWidgetI<mvc::core::ObjectBrowser>*>(o);
    ASSERT_NE(withDock, nullptr);
    EXPECT_EQ(withDock->dockWidget(), &browser);
    // The id must match the type's full name, as qobject_cast finds an interface by this text.
    EXPECT_STREQ(qobject_interface_iid<mvc::window::WindowWithQDockWidgetI<mvc::core::ObjectBrowser>*>(),
                 "mvc::window::WindowWithQDockWidgetI<mvc::core::ObjectBrowser>");
}

#include "ViewTest.moc"

namespace {

// Ends itself on a press: the press then goes on to the selected item.
class OneShotMode : public mvc::mousetools::SelectionHelper {
public:
    SelectionHelperT* mousePressEvent(QMouseEvent*, View* view) override
    {
        view->updateSelectionHelper(nullptr); // deletes this helper
        // The helper no longer exists at this point: only its address is handed back, and no
        // member may be used after the call above.
        return this;
    }
};

} // namespace

TEST(View, HelperThatEndsItselfPassesThePressOn)
{
    Fixture f;
    auto item = new CountingItem("counting", f.root());
    f.root()->attachChildAtBack(item);
    f.model->select(item);
    f.view->updateSelectionHelper(new OneShotMode);
    sendMouse(f.view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(f.view->selectionHelper(), nullptr);
    // The same press that ended the helper reached the item once; it was neither lost nor
    // delivered twice.
    EXPECT_EQ(item->presses, 1);
}
