/*
 * Turns mouse and key input on the main view into changes of one background image's placement and
 * of the destinations in its georeference table. Each mode is a helper object whose event handlers
 * return either themselves, to stay in the mode, or a new helper, which becomes the next mode; the
 * new one takes over the selection data of the old one. Plain dragging moves, rotates or scales
 * the image and ends in one undo command. Opening the georeference dialog switches to a second
 * group of modes that pick, box-select and drag table rows until closeGeoreferenceDialog() returns
 * to plain dragging. The rows belong to the dialog's table model, so everything that reads them
 * first has to cope with there being no dialog.
 */
#include "images/BackgroundImageItemController.h"

#include "images/BackgroundImageItem.h"
#include "images/GeoreferenceDialog.h"

#include "draw/MainViewHelpers.h"
#include "mousetools/ScreenPicking.h"

#include "gdalimg/GdalImage.h"
#include "gdalimg/GdalImageEditSettingDialog.h"
#include "guimisc/restorer/CursorChanger.h"
#include "guimisc/restorer/QPainterPenBrushChanger.h"
#include "mvc/core/Model.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/View.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVector3D>

#include <cmath>
#include <stdexcept>

namespace landforge {

namespace {

using Controller = BackgroundImageItemController;
using Next = Controller::HelperBase;

// Also demands a scale of at least scaleMin, so a finite setting with too small a scale is refused
// as well. The property dialog's result has to pass this before it becomes a command.
bool isFiniteSetting(const gdalimg::GdalImageSetting& s)
{
    return std::isfinite(s.position.value().x()) && std::isfinite(s.position.value().y()) &&
           std::isfinite(s.angle.value()) && std::isfinite(s.scale.value()) &&
           s.scale.value() >= gdalimg::GdalImageSetting::scaleMin;
}

// Compares exactly, without a tolerance: any difference, however small, counts as a changed
// placement and is worth an undo step.
bool sameSetting(const gdalimg::GdalImageSetting& a, const gdalimg::GdalImageSetting& b)
{
    return a.position.value() == b.position.value() && a.angle.value() == b.angle.value() &&
           a.scale.value() == b.scale.value();
}

// The overlays of the ground-control-point modes, in their drawing order.
void addGcpOverlays(Controller::SelectionHelper* helper, mvc::core::View* view, const tin::core::Rect* box,
                    const std::vector<tin::core::Point>* moved, const tin::core::Polygon* polygon)
{
    // The table overlay must stay first in the list, since AddGcpSelectionHelper keeps just that
    // entry. Without a dialog or a view nothing is added and the list stays as it was.
    Controller* c = helper->controller();
    std::vector<GcpTableRow>* rows = c->gcpTableRows();
    if (!rows || !view) {
        return;
    }
    auto& list = helper->viewHelpers();
    list.emplace_back(
        new GcpTableMainViewHelper(rows, view, QPen(QColor(Qt::magenta)), QBrush(Qt::magenta, Qt::SolidPattern)));
    list.emplace_back((new PointsMainViewHelper(helper->selectedPoints(), view, QPen(QColor(Qt::black)),
                                                QBrush(Qt::magenta, Qt::SolidPattern)))
                          ->setRadius(4));
    if (moved) {
        list.emplace_back((new PointsMainViewHelper(*moved, view, QPen(QColor(Qt::black))))->setRadius(4));
    }
    if (box) {
        list.emplace_back(new RectMainViewHelper(*box, view, QPen(Qt::DotLine)));
    }
    // The polygon is handed over by pointer, unlike the box and the points. It has to live as long
    // as the overlay, and the selection rectangle changes it in place while the mouse moves.
    if (polygon) {
        list.emplace_back(new PolygonMainViewHelper(polygon, view));
    }
}

// The limit is strict and applies to each axis separately, so the accepted area is a square and
// not a circle. With a at (10, 10), b at (12, 12) is near, while (13, 10) is not.
bool within3(const QPointF& a, const QPointF& b) { return std::abs(a.x() - b.x()) < 3 && std::abs(a.y() - b.y()) < 3; }

} // namespace

// ---------------------------------------------------------------- overlays

GcpTableMainViewHelper::GcpTableMainViewHelper(const std::vector<GcpTableRow>* rows, mvc::core::View* view,
                                               const QPen& pen, const QBrush& brush)
    : MainViewHelperI(view, pen, brush), m_rows(rows)
{}

// The rows are read afresh at each paint, so edits in the table show up with the next repaint. The
// centre goes through the view's conversion but the radius of 3 does not, so markers do not grow
// with the zoom.
void GcpTableMainViewHelper::paint(QPainter* painter, const QTransform&, const QRectF&)
{
    if (!m_rows || m_rows->empty()) {
        return;
    }
    guimisc::restorer::QPainterPenBrushChanger changer(painter, pen(), brush());
    for (const GcpTableRow& r : *m_rows) {
        painter->drawEllipse(view()->conv(QPointF(r.dstX, r.dstY)), 3, 3);
    }
}

// ---------------------------------------------------------------- geometry

std::vector<std::size_t> findGcpDestinationsInPolygon(const std::vector<GcpTableRow>& rows,
                                                      const tin::core::Polygon& polygon)
{
    // The polygon has to be convex, which the selection rectangle is. The result holds row
    // indices, which stay meaningful only while no row is inserted or removed before them.
    return pointIndicesInConvexPolygon([&](std::size_t i) { return QPointF(rows[i].dstX, rows[i].dstY); }, rows.size(),
                                       polygon);
}

// The returned index may be used only when found was set to true; the caller checks that before it
// looks into the rows. Each destination is wrapped as a list of one point because the shared
// search works on items with several points.
std::size_t findNearestGcpDestination(const std::vector<GcpTableRow>& rows, const QPointF& pos,
                                      const mvc::core::View* view, bool* found)
{
    return findNearestToScreenPoint<std::size_t>(
        [&](const tin::core::Polygon& polygon) { return findGcpDestinationsInPolygon(rows, polygon); },
        [&](std::size_t i) { return std::vector<QPointF>{QPointF(rows.at(i).dstX, rows.at(i).dstY)}; }, rows.empty(),
        "Empty GcpTable.", pos, view, found);
}

// Elevations are dropped. For a single point both corners coincide, which is why
// hitsSelectionGeometry() can take (xMin, yMin) as the point itself.
tin::core::Rect boundingRectOf(const std::vector<tin::core::Point>& points)
{
    std::vector<tin::core::Point2D> corners;
    corners.reserve(points.size());
    for (const tin::core::Point& p : points) {
        corners.emplace_back(p.x(), p.y(), -1);
    }
    return tin::core::Rect(corners);
}

// Tests q against the selection, with dx and dy as the reach around it in the same units as the
// box. A lone point has a diamond around it, a roomy box counts as a whole, and a thin or small
// box is replaced by a diamond around its centre, so that points lying on one line can still be
// grabbed.
bool hitsSelectionGeometry(const tin::core::Rect& box, const QPointF& q, double dx, double dy, bool several)
{
    if (!box.isValid()) {
        return false;
    }
    auto inDiamond = [&](double cx, double cy, double hx, double hy) {
        tin::core::Polygon diamond;
        // The corners go round in order, right, top, left, bottom, so the shape stays convex as
        // the point test requires.
        diamond.addPoint(tin::core::Point2D(cx + hx, cy, -1));
        diamond.addPoint(tin::core::Point2D(cx, cy + hy, -1));
        diamond.addPoint(tin::core::Point2D(cx - hx, cy, -1));
        diamond.addPoint(tin::core::Point2D(cx, cy - hy, -1));
        // The test runs over a single candidate, q, so a non-empty index list means that q lies
        // inside.
        return !pointIndicesInConvexPolygon([&](std::size_t) { return q; }, 1, diamond).empty();
    };
    if (!several) {
        return inDiamond(box.xMin(), box.yMin(), dx, dy);
    }
    const double w = box.width();
    const double h = box.height();
    if (w > 2 * dx && h > 2 * dy) {
        return q.x() >= box.xMin() && q.x() <= box.xMax() && q.y() >= box.yMin() && q.y() <= box.yMax();
    }
    // Only the long side is stretched to the box. For a box of 20 by 2 with dx = dy = 3, the width
    // exceeds 6 and dx becomes 10, while dy stays 3: the diamond reaches both ends of the box and
    // 3 units above and below its centre.
    if (w > 2 * dx) {
        dx = w / 2;
    } else if (h > 2 * dy) {
        dy = h / 2;
    }
    return inDiamond((box.xMin() + box.xMax()) / 2, (box.yMin() + box.yMax()) / 2, dx, dy);
}

// ---------------------------------------------------------------- modes

Controller::SelectionHelper::SelectionHelper(BackgroundImageItemController* controller)
    : MainViewSelectionHelperT(controller), m_data(std::make_shared<SelectionData>())
{}

// Shares the data of the previous mode instead of copying it. That is how the selection and the
// press position survive a change of mode, and why previous must not be null.
Controller::SelectionHelper::SelectionHelper(const SelectionHelper* previous)
    : MainViewSelectionHelperT(previous->controller()), m_data(previous->m_data)
{}

Controller::SelectionHelper::~SelectionHelper() = default;

// In modes that do not override this, a selection made from outside is ignored.
void Controller::SelectionHelper::selectPoints(const GcpIndices&) {}

// Rebuilds the points from the indices, in the order of the indices; GcpTranslationSelectionHelper
// relies on that order. Has to be called after each change of the indices or of the destinations.
// An index without a row, or any index while no dialog exists, throws, and the points are then
// only partly filled.
void Controller::SelectionHelper::updateSelectedPoints() const
{
    selectedPoints().clear();
    std::vector<GcpTableRow>* rows = controller()->gcpTableRows();
    for (std::size_t i : selectedIndices()) {
        if (!rows || i >= rows->size()) {
            throw std::out_of_range("invalid vector<T> subscript");
        }
        const GcpTableRow& r = (*rows)[i];
        selectedPoints().emplace_back(r.dstX, r.dstY, 0.0);
    }
}

Next* Controller::WaitingSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View*)
{
    // Stored before the new mode is created, since the drag modes measure the mouse movement from
    // this position.
    pressPosition() = event->pos();
    // The drag modes read the image's setting in their constructor and need an image from there
    // on.
    if (!controller()->item()->image()) {
        return this;
    }
    switch (event->button()) {
    case Qt::LeftButton: return new TranslationSelectionHelper(this);
    case Qt::RightButton: return new RotationSelectionHelper(this);
    case Qt::MiddleButton: return new ScalingSelectionHelper(this);
    default: return this;
    }
}

// Keeps the placement at the press, from which each later one is computed. The cursor's hot spot
// of -1, -1 makes Qt use the centre of the pixmap.
Controller::DragSelectionHelper::DragSelectionHelper(const SelectionHelper* previous, const QString& cursorFile)
    : SelectionHelper(previous), startSetting(previous->controller()->item()->image()->setting())
{
    if (QWidget* w = controller()->mainWindow()) {
        m_cursorChanger = std::make_unique<guimisc::restorer::CursorChanger>(w, QCursor(QPixmap(cursorFile), -1, -1));
    }
}

Controller::DragSelectionHelper::~DragSelectionHelper() = default;

Next* Controller::DragSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    // A preview written straight into the image, without a command. settingAt() works from
    // startSetting and not from the current placement, so rounding does not add up over many
    // moves.
    controller()->item()->image()->setSetting(settingAt(event->pos(), view));
    view->updateView();
    return this;
}

Next* Controller::DragSelectionHelper::mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view)
{
    const gdalimg::GdalImageSetting s = settingAt(event->pos(), view);
    // The start placement has to be back in the image before the command is made, because the
    // command takes its undo state from the image. Otherwise undo would return to the last preview
    // instead of the placement before the drag.
    controller()->item()->image()->setSetting(startSetting);
    controller()->pushSetSettingCommand(s);
    view->updateView();
    return new WaitingSelectionHelper(this);
}

Controller::TranslationSelectionHelper::TranslationSelectionHelper(const SelectionHelper* previous)
    : DragSelectionHelper(previous, QStringLiteral(":/images/cursorImageMove.png"))
{}

gdalimg::GdalImageSetting Controller::TranslationSelectionHelper::settingAt(const QPoint& mouse,
                                                                            mvc::core::View* view) const
{
    gdalimg::GdalImageSetting s(startSetting);
    // Both mouse positions are converted to model coordinates before subtracting, so the image
    // follows the mouse at any zoom. If the mouse has moved by (5, -2) in the model, a position of
    // (100, 50) becomes (105, 48).
    const QPointF moved = startSetting.position.value() + (view->rconv(mouse) - view->rconv(pressPosition()));
    if (std::isfinite(moved.x()) && std::isfinite(moved.y())) {
        s.position = moved;
    }
    return s;
}

Controller::RotationSelectionHelper::RotationSelectionHelper(const SelectionHelper* previous)
    : DragSelectionHelper(previous, QStringLiteral(":/images/cursorImageRotate.png"))
{}

// Turns the image by the angle between the lines from the anchor to the press and from the anchor
// to the mouse, both in screen pixels. With the press 10 to the right of the anchor and the mouse
// 10 above it, the cross product is 100 and the lengths multiply to 100, which gives 90 degrees,
// counterclockwise on the screen.
gdalimg::GdalImageSetting Controller::RotationSelectionHelper::settingAt(const QPoint& mouse,
                                                                         mvc::core::View* view) const
{
    gdalimg::GdalImageSetting s(startSetting);
    const QPointF a = view->conv(startSetting.position.value());
    const QVector3D u(static_cast<float>(mouse.x() - a.x()), static_cast<float>(mouse.y() - a.y()), 0.0f);
    const QVector3D p(static_cast<float>(pressPosition().x() - a.x()), static_cast<float>(pressPosition().y() - a.y()),
                      0.0f);
    const float lengths = p.length() * u.length();
    if (lengths == 0.0f || !std::isfinite(lengths)) {
        // The press or the mouse on the anchor: no direction, no turn.
        return s;
    }
    const float pi = 3.14159265358979323846f;
    // Rounding can push the quotient slightly past 1 or -1, where asin would return NaN, hence the
    // clamping.
    float t = std::asin(std::max(-1.0f, std::min(1.0f, QVector3D::crossProduct(u, p).z() / lengths)));
    // asin covers only -90 to 90 degrees. A negative dot product means the turn is wider than a
    // quarter, and pi - t mirrors it to the other side: a mouse exactly opposite the press has
    // sine 0 and becomes 180 degrees, not 0.
    if (QVector3D::dotProduct(u, p) < 0) {
        t = pi - t;
    }
    // t lies between -90 and 270 degrees here, and the extra full turn makes it positive, because
    // fmod keeps the sign of its first argument. A turn of -30 from a start angle of 10 becomes
    // 330 + 10 = 340.
    const float shifted = t + 2 * pi;
    const double d = static_cast<double>(shifted * 180.0f) / 3.14159265358979323846;
    const double angle = std::fmod(startSetting.angle.value() + d, 360.0);
    if (std::isfinite(angle)) {
        s.angle = angle;
    }
    return s;
}

// The box is taken once at the press. The previews change the image's own box, and measuring
// against that would make the factor feed back on itself.
Controller::ScalingSelectionHelper::ScalingSelectionHelper(const SelectionHelper* previous)
    : DragSelectionHelper(previous, QStringLiteral(":/images/cursorImageZoom.png")),
      startBoundingBox(previous->controller()->item()->boundingBox())
{}

gdalimg::GdalImageSetting Controller::ScalingSelectionHelper::settingAt(const QPoint& mouse,
                                                                        mvc::core::View* view) const
{
    gdalimg::GdalImageSetting s(startSetting);
    const QRectF& b = startBoundingBox;
    // The height of the start box in screen pixels, positive when model y points up, since screen
    // y points down.
    const double h =
        view->conv(QPointF(b.x() + b.width(), b.y())).y() - view->conv(QPointF(b.x(), b.y() + b.height())).y();
    if (h == 0 || !std::isfinite(h)) {
        return s;
    }
    // Dragging up enlarges, dragging down shrinks. With h = 200, a press at y = 300 and the mouse
    // at y = 200, f is 1.5 and a start scale of 2 becomes 3. Dragging down by the full height
    // gives 0, and further down a negative scale; both end at scaleMin.
    const double f = (pressPosition().y() - mouse.y()) / h + 1;
    double scale = startSetting.scale.value() * f;
    if (!std::isfinite(scale)) {
        return s;
    }
    if (scale < gdalimg::GdalImageSetting::scaleMin) {
        scale = gdalimg::GdalImageSetting::scaleMin;
    }
    s.scale = scale;
    return s;
}

// ------------------------------------------------- ground-control-point modes

Controller::SourceOperationWaitingSelectionHelper::SourceOperationWaitingSelectionHelper(
    const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    addGcpOverlays(this, mainView(), &boundingRect, nullptr, nullptr);
    boundingRect = boundingRectOf(selectedPoints());
    // Each return to this mode reports the selection, so listeners learn the result of a rectangle
    // or a drag here and not from those modes.
    emit controller()->selectedIndexChanged(selectedIndices());
}

Next* Controller::SourceOperationWaitingSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (event->key() == Qt::Key_Escape) {
        selectedIndices().clear();
        updateSelectedPoints();
        boundingRect = boundingRectOf(selectedPoints());
        view->updateView();
    }
    return this;
}

Next* Controller::SourceOperationWaitingSelectionHelper::mouseMoveEvent(QMouseEvent*, mvc::core::View*)
{
    // A press that led straight to a drag has already left this mode, so a move with the button
    // still down means the press hit nothing and starts a rectangle.
    if (pressed) {
        return new GcpPointsInRectangleSelectionHelper(this);
    }
    return this;
}

// A press on the current selection drags all of it. With nothing selected, the nearest destination
// less than 3 pixels away on both axes is selected and dragged in one go. While a selection
// exists, a press beside it does not pick another point; it can only begin a rectangle.
Next* Controller::SourceOperationWaitingSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    pressPosition() = event->pos();
    pressed = true;
    if (hitsSelection(boundingRect, pressPosition(), 3, 3, selectedIndices().size() > 1, view)) {
        return new GcpTranslationSelectionHelper(this);
    }
    std::vector<GcpTableRow>* rows = controller()->gcpTableRows();
    if (!rows || rows->empty() || !selectedIndices().empty()) {
        return this;
    }
    bool found = false;
    const std::size_t i = findNearestGcpDestination(*rows, QPointF(pressPosition()), view, &found);
    if (!found || !within3(view->conv(QPointF((*rows)[i].dstX, (*rows)[i].dstY)), QPointF(pressPosition()))) {
        return this;
    }
    selectedIndices().insert(i);
    updateSelectedPoints();
    boundingRect = boundingRectOf(selectedPoints());
    return new GcpTranslationSelectionHelper(this);
}

Next* Controller::SourceOperationWaitingSelectionHelper::mouseReleaseEvent(QMouseEvent* event, mvc::core::View*)
{
    if (event->button() == Qt::LeftButton) {
        pressed = false;
    }
    return this;
}

// Indices without a row are dropped, so updateSelectedPoints() cannot throw here.
// selectedIndexChanged is not emitted, so a caller that also listens to that signal gets no echo
// of its own selection.
void Controller::SourceOperationWaitingSelectionHelper::selectPoints(const GcpIndices& indices)
{
    std::vector<GcpTableRow>* rows = controller()->gcpTableRows();
    selectedIndices().clear();
    for (std::size_t i : indices) {
        if (rows && i < rows->size()) {
            selectedIndices().insert(i);
        }
    }
    updateSelectedPoints();
    boundingRect = boundingRectOf(selectedPoints());
    if (mvc::core::View* v = mainView()) {
        v->updateView();
    }
}

Controller::AddGcpSelectionHelper::AddGcpSelectionHelper(const SelectionHelper* previous) : SelectionHelper(previous)
{
    addGcpOverlays(this, mainView(), nullptr, nullptr, nullptr);
    // Only the destinations: the selection overlay is not shown here.
    if (viewHelpers().size() > 1) {
        // The size is checked first because the list stays empty when there are no rows or no
        // view, and resizing would then add an empty entry.
        viewHelpers().resize(1);
    }
}

Next* Controller::AddGcpSelectionHelper::mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    // The click is reported in model coordinates, as the destinations are stored.
    emit controller()->gcpDefined(view->rconv(event->pos()));
    controller()->showGeoreferenceDialog();
    return new SourceOperationWaitingSelectionHelper(this);
}

Controller::GcpPointsInRectangleSelectionHelper::GcpPointsInRectangleSelectionHelper(const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    addGcpOverlays(this, mainView(), nullptr, nullptr, &polygon);
}

Controller::GcpPointsInRectangleSelectionHelper::~GcpPointsInRectangleSelectionHelper() = default;

// Flips the membership of each row inside the polygon. With rows 1 and 2 selected and 2 and 3
// inside, the result is 1 and 3. After the selection has been cleared it simply selects what is
// inside.
void Controller::GcpPointsInRectangleSelectionHelper::toggleInside()
{
    std::vector<GcpTableRow>* rows = controller()->gcpTableRows();
    if (!rows) {
        return;
    }
    for (std::size_t i : findGcpDestinationsInPolygon(*rows, polygon)) {
        auto it = selectedIndices().find(i);
        if (it != selectedIndices().end()) {
            selectedIndices().erase(it);
        } else {
            selectedIndices().insert(i);
        }
    }
}

Next* Controller::GcpPointsInRectangleSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (event->key() != Qt::Key_Return) {
        return this;
    }
    // Return ends the rectangle like a release with Shift held: the selection is kept and the rows
    // inside are flipped.
    toggleInside();
    updateSelectedPoints();
    view->updateView();
    return new SourceOperationWaitingSelectionHelper(this);
}

Next* Controller::GcpPointsInRectangleSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    rectanglePolygonFromScreenPoints(&polygon, QPointF(pressPosition()), QPointF(event->pos()), view);
    view->updateView();
    return this;
}

Next* Controller::GcpPointsInRectangleSelectionHelper::mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        selectedIndices().clear();
    }
    // An empty polygon means that no move arrived in this mode, so this was practically a click. A
    // press at (100, 50) then gets a rectangle from (97, 47) to (103, 53) and can still catch a
    // point.
    if (polygon.points().empty() && within3(QPointF(event->pos()), QPointF(pressPosition()))) {
        rectanglePolygonFromScreenPoints(&polygon, QPointF(pressPosition() + QPoint(3, 3)),
                                         QPointF(pressPosition() - QPoint(3, 3)), view);
    }
    toggleInside();
    updateSelectedPoints();
    view->updateView();
    return new SourceOperationWaitingSelectionHelper(this);
}

// The moved points start as a copy of the selected ones, so a release without any move writes the
// destinations back unchanged.
Controller::GcpTranslationSelectionHelper::GcpTranslationSelectionHelper(const SelectionHelper* previous)
    : SelectionHelper(previous), movedPoints(selectedPoints())
{
    addGcpOverlays(this, mainView(), &boundingRect, &movedPoints, nullptr);
}

Controller::GcpTranslationSelectionHelper::~GcpTranslationSelectionHelper() = default;

Next* Controller::GcpTranslationSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    const QPointF delta = view->rconv(event->pos()) - view->rconv(pressPosition());
    movedPoints.clear();
    // Starts from the selected points each time, which stay as they were until the release, so the
    // offsets do not pile up.
    for (const tin::core::Point& p : selectedPoints()) {
        movedPoints.emplace_back(p.x() + delta.x(), p.y() + delta.y(), p.elevation());
    }
    if (!selectedPoints().empty()) {
        boundingRect = boundingRectOf(selectedPoints());
    }
    view->updateView();
    return this;
}

Next* Controller::GcpTranslationSelectionHelper::mouseReleaseEvent(QMouseEvent*, mvc::core::View* view)
{
    finishSelection(view);
    return new SourceOperationWaitingSelectionHelper(this);
}

void Controller::GcpTranslationSelectionHelper::doFinishSelection(mvc::core::View*)
{
    // Index and point belong together by their place in the two lists. That holds because the
    // selected points are built in index order and the moved points follow them one by one.
    std::vector<std::size_t> indices(selectedIndices().begin(), selectedIndices().end());
    std::vector<QPointF> points;
    for (const tin::core::Point& p : movedPoints) {
        points.emplace_back(p.x(), p.y());
    }
    if (AddibleGcpTableModel* model = controller()->gcpTableModel()) {
        model->setDestinations(indices, points);
    }
    // Read back from the table, so the selection shows the destinations the model now holds.
    updateSelectedPoints();
}

// ---------------------------------------------------------------- command

Controller::SetSettingCommand::SetSettingCommand(const gdalimg::GdalImageSetting& setting, gdalimg::GdalImage* image)
    : m_new(setting), m_old(image->setting()), m_image(image)
{}

// For a caller that knows the undo state itself, whatever placement the image has at this moment.
Controller::SetSettingCommand::SetSettingCommand(const gdalimg::GdalImageSetting& setting,
                                                 const gdalimg::GdalImageSetting& old, gdalimg::GdalImage* image)
    : m_new(setting), m_old(old), m_image(image)
{}

Controller::SetSettingCommand::~SetSettingCommand() = default;

void Controller::SetSettingCommand::undo() { m_image->setSetting(m_old); }

void Controller::SetSettingCommand::redo() { m_image->setSetting(m_new); }

// ---------------------------------------------------------------- controller

BackgroundImageItemController::BackgroundImageItemController(const BackgroundImageItem* item)
    : ModelItemControllerT(item, new WaitingSelectionHelper(this))
{
    m_georeferenceAction = new QAction(QIcon(), tr("Georeference"), this);
    connect(m_georeferenceAction, &QAction::triggered, this, &BackgroundImageItemController::showGeoreferenceDialog);
}

// The dialog's parent is the main window and not this controller, so it would otherwise stay
// behind with a pointer to it. Deleting null, when no dialog is open, does nothing.
BackgroundImageItemController::~BackgroundImageItemController() { delete m_georeferenceDialog.data(); }

void BackgroundImageItemController::addCustomMenuItems(QMenu* menu) { menu->addAction(m_georeferenceAction); }

void BackgroundImageItemController::addToolBarButtons(QToolBar*) {}

QDialog* BackgroundImageItemController::propertyDialog(QWidget* parent)
{
    auto dialog = new gdalimg::GdalImageEditSettingDialog(parent);
    const gdalimg::GdalImage* image = item()->image();
    if (image) {
        dialog->setSetting(image->setting());
        dialog->setWidth(image->image().width());
        dialog->setHeight(image->image().height());
    }
    return dialog;
}

// A dialog of another type or a setting that fails the check leaves the placement as it is,
// without a message.
void BackgroundImageItemController::handlePropertyDialogAccepted(QDialog* dialog)
{
    auto d = dynamic_cast<gdalimg::GdalImageEditSettingDialog*>(dialog);
    if (d && isFiniteSetting(d->setting())) {
        pushSetSettingCommand(d->setting());
    }
}

void BackgroundImageItemController::pushSetSettingCommand(const gdalimg::GdalImageSetting& setting)
{
    // The command reads the image's setting when it is built, so there must be an image.
    if (item()->image()) {
        pushUpdateViewCommand(new SetSettingCommand(setting, item()->image()));
    }
}

// Folds everything the dialog did to the placement into a single undo step, from the placement at
// its opening to the fitted one. If both are equal, the opening placement is put back and no
// command is pushed.
void BackgroundImageItemController::applyFittedSetting(BackgroundImageItemGeoreferenceDialog* dialog)
{
    gdalimg::GdalImage* image = item()->image();
    if (!dialog || !image) {
        return;
    }
    gdalimg::GdalImageSetting fitted;
    if (!dialog->fittedSetting(&fitted)) {
        // No fit: an applied placement still becomes one undo step.
        fitted = image->setting();
    }
    const gdalimg::GdalImageSetting opening = dialog->openingSetting();
    if (sameSetting(fitted, opening)) {
        image->setSetting(opening);
        return;
    }
    image->setSetting(opening);
    pushUpdateViewCommand(new SetSettingCommand(fitted, opening, image));
}

BackgroundImageItemGeoreferenceDialog* BackgroundImageItemController::createGeoreferenceDialog(QWidget* parent)
{
    return new BackgroundImageItemGeoreferenceDialog(item(), parent);
}

// Creates the dialog on the first call; later calls only bring the existing one to the front,
// keeping its table and the current mode.
void BackgroundImageItemController::showGeoreferenceDialog()
{
    if (!m_georeferenceDialog) {
        // A former table's rows are gone: its selection goes with them.
        if (SelectionHelper* h = currentSelectionHelper()) {
            // The data is shared from mode to mode and outlives the dialog. Old indices could
            // point past the end of the new table, and updateSelectedPoints() would throw.
            h->selectedIndices().clear();
            h->selectedPoints().clear();
        }
        m_georeferenceDialog = createGeoreferenceDialog(mainWindow());
        // Must follow the creation of the dialog: the constructor of this mode fetches the rows
        // through it and would add no overlays without them.
        installSelectionHelper(new SourceOperationWaitingSelectionHelper(currentSelectionHelper()));
        BackgroundImageItemGeoreferenceDialog* dialog = m_georeferenceDialog;
        connect(dialog, &QDialog::accepted, this, [this, dialog]() { applyFittedSetting(dialog); });
    }
    m_georeferenceDialog->show();
    m_georeferenceDialog->raise();
    m_georeferenceDialog->activateWindow();
    // The action and the object browser stay disabled until closeGeoreferenceDialog() enables them
    // again, so the dialog has to be closed through that method.
    m_georeferenceAction->setEnabled(false);
    if (mvc::core::Model* m = item()->model()) {
        if (m->objectBrowserView()) {
            m->objectBrowserView()->setEnabled(false);
        }
    }
}

void BackgroundImageItemController::closeGeoreferenceDialog()
{
    // Leaves the table modes first, because their overlays hold a pointer to rows that go away
    // with the dialog.
    installSelectionHelper(new WaitingSelectionHelper(currentSelectionHelper()));
    m_georeferenceAction->setEnabled(true);
    if (mvc::core::Model* m = item()->model()) {
        if (m->objectBrowserView()) {
            m->objectBrowserView()->setEnabled(true);
        }
    }
    if (m_georeferenceDialog) {
        m_georeferenceDialog->hide();
        // Deferred, so that a call coming from one of the dialog's own signals can still return
        // into it.
        m_georeferenceDialog->deleteLater();
    }
    // Cleared at once and not when the deletion happens: gcpTableRows() returns null from here on,
    // and the next showGeoreferenceDialog() builds a new dialog.
    m_georeferenceDialog = nullptr;
}

void BackgroundImageItemController::startGcpSelect()
{
    // The message box blocks until it is confirmed, and only then does the mode start, so the
    // click on its button is not taken for a point.
    QMessageBox::information(mainWindow(), tr("Information"), tr("Select a corresponding point on Main Window."),
                             QMessageBox::Ok);
    installSelectionHelper(new AddGcpSelectionHelper(currentSelectionHelper()));
}

// Null without a dialog. The pointer leads into the dialog's table model, so it should be fetched
// anew for each use and not kept beyond the dialog's life.
std::vector<GcpTableRow>* BackgroundImageItemController::gcpTableRows() const
{
    return m_georeferenceDialog ? &m_georeferenceDialog->gcpTableModel()->rows() : nullptr;
}

AddibleGcpTableModel* BackgroundImageItemController::gcpTableModel() const
{
    return m_georeferenceDialog ? m_georeferenceDialog->gcpTableModel() : nullptr;
}

Controller::SelectionHelper* BackgroundImageItemController::currentSelectionHelper() const
{
    // Null when the active helper is of another kind, so callers test the result before using the
    // selection.
    return dynamic_cast<SelectionHelper*>(selectionHelper());
}

void BackgroundImageItemController::installSelectionHelper(SelectionHelper* helper) { updateSelectionHelper(helper); }

void BackgroundImageItemController::selectPoints(const GcpIndices& indices)
{
    if (SelectionHelper* h = currentSelectionHelper()) {
        h->selectPoints(indices);
    }
}

} // namespace landforge
