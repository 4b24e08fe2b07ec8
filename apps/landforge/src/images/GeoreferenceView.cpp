/*
 * Shows the image in its own pixel coordinates and lets the user add, select, move and delete the
 * sources of control points. Mouse and key events go from the view to the controller's current
 * selection helper, whose handler returns itself to stay in its mode or a new helper to change it.
 * The helpers pass one shared record of press position, selected indices and selected points
 * along. A new source is announced to the main view's controller, which answers with the
 * destination for the last row. Selections are mirrored between this view, the table and the main
 * view.
 */
#include "images/GeoreferenceView.h"

#include "images/BackgroundImageItem.h"
#include "images/BackgroundImageItemController.h"
#include "images/GeoreferenceDialog.h"

#include "mousetools/ScreenPicking.h"

#include "gdalimg/GdalImage.h"
#include "guimisc/restorer/QPainterPenBrushChanger.h"
#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"

#include <QAction>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace landforge {

namespace {

using ViewController = GeoreferenceView::ImageItemController;
using Next = ViewController::HelperBase;

// True when both differences are under 3 pixels, a square and not a circle: (2.9, 2.9) passes, (3,
// 0) does not.
bool within3(const QPointF& a, const QPointF& b) { return std::abs(a.x() - b.x()) < 3 && std::abs(a.y() - b.y()) < 3; }

tin::core::Rect boundingRectOfPoints(const std::vector<QPointF>& points)
{
    std::vector<tin::core::Point2D> corners;
    for (const QPointF& p : points) {
        corners.emplace_back(p.x(), p.y(), -1);
    }
    return tin::core::Rect(corners);
}

} // namespace

GcpTableGeoreferenceViewHelper::GcpTableGeoreferenceViewHelper(const std::vector<GcpTableRow>* rows,
                                                               GeoreferenceView* view, const QPen& pen,
                                                               const QBrush& brush)
    : GeoreferenceViewHelper(view, pen, brush), m_rows(rows)
{}

// Each centre goes through conv while the radius stays at 3 pixels, so the dots keep their size at
// every zoom. The rows are read at each painting, so edits show without a new overlay; disabled
// rows are drawn too.
void GcpTableGeoreferenceViewHelper::paint(QPainter* painter, const QTransform&, const QRectF&)
{
    if (!m_rows || m_rows->empty()) {
        return;
    }
    guimisc::restorer::QPainterPenBrushChanger changer(painter, pen(), brush());
    for (const GcpTableRow& r : *m_rows) {
        painter->drawEllipse(view()->conv(QPointF(r.srcX, r.srcY)), 3, 3);
    }
}

// Returns row numbers, and the polygon must be in source coordinates like the points it is
// compared with. Disabled rows count as well.
std::vector<std::size_t> findGcpSourcesInPolygon(const std::vector<GcpTableRow>& rows,
                                                 const tin::core::Polygon& polygon)
{
    return pointIndicesInConvexPolygon([&](std::size_t i) { return QPointF(rows[i].srcX, rows[i].srcY); }, rows.size(),
                                       polygon);
}

// Hands the shared screen search two callbacks, one for the rows inside a polygon and one for the
// points of a row. Callers here test for an empty table first and read the result only when found
// is true.
std::size_t findNearestGcpSource(const std::vector<GcpTableRow>& rows, const QPointF& pos, const GeoreferenceView* view,
                                 bool* found)
{
    return findNearestToScreenPoint<std::size_t>(
        [&](const tin::core::Polygon& polygon) { return findGcpSourcesInPolygon(rows, polygon); },
        [&](std::size_t i) { return std::vector<QPointF>{QPointF(rows.at(i).srcX, rows.at(i).srcY)}; }, rows.empty(),
        "Empty GcpTable.", pos, view, found);
}

// ---------------------------------------------------------------- view

GeoreferenceView::GeoreferenceView(QWidget* parent) : PrimitiveView(parent) {}

GeoreferenceView::~GeoreferenceView() = default;

void GeoreferenceView::setImage(BackgroundImageItem* item, AddibleGcpTableModel* model)
{
    m_item = item;
    m_model = model;
    m_controller = std::make_unique<ImageItemController>(this, item, model);
    // Reads m_item, so it must follow the assignment above.
    fitToImage();
}

void GeoreferenceView::connectWithDialog(BackgroundImageItemGeoreferenceDialog* dialog)
{
    if (m_controller) {
        m_controller->connectWithDialog(dialog);
    }
}

void GeoreferenceView::fitToImage()
{
    const gdalimg::GdalImage* image = m_item ? m_item->image() : nullptr;
    // A null image has no width or height, and the divisions below need both.
    if (!image || image->image().isNull()) {
        return;
    }
    const int w = image->image().width();
    const int h = image->image().height();
    // Rows count downwards while y grows upwards, hence the minus. The halves are whole numbers:
    // an image of 4 by 3 pixels is centred on (1, -1).
    setCenterPoint(QPointF((w - 1) / 2, -((h - 1) / 2)));
    const double sx = static_cast<double>(width()) / w;
    const double sy = static_cast<double>(height()) / h;
    // The smaller ratio lets the whole image fit: a view of 400 by 300 with an image of 800 by 300
    // gives 0.5 and 1, so 0.5 is used.
    setScale(sx <= sy ? sx : sy);
    updateView();
}

std::vector<GcpTableRow>* GeoreferenceView::gcpTableRows() const { return m_model ? &m_model->rows() : nullptr; }

void GeoreferenceView::mousePressEvent(QMouseEvent* event)
{
    PrimitiveView::mousePressEvent(event);
    if (m_controller) {
        // Helper code can throw, as updateSelectedPoints does for an index past the rows, so the
        // calls into the helpers run inside the guard.
        mvc::util::ErrorReport::guard(window(), [&] { m_controller->selectionHelpers().mousePressEvent(event, this); });
    }
}

void GeoreferenceView::mouseReleaseEvent(QMouseEvent* event)
{
    PrimitiveView::mouseReleaseEvent(event);
    if (!m_controller) {
        return;
    }
    mvc::util::ErrorReport::guard(window(), [&] { m_controller->selectionHelpers().mouseReleaseEvent(event, this); });
    // Tested after the helper has had the release. A right button that moved too far between press
    // and release is no click and opens no menu.
    if (event->button() == Qt::RightButton && mvc::core::View::isClick(rightClickPos(), event->pos())) {
        m_controller->showContextMenu(event->globalPos());
    }
}

void GeoreferenceView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_controller) {
        mvc::util::ErrorReport::guard(window(),
                                      [&] { m_controller->selectionHelpers().mouseDoubleClickEvent(event, this); });
    }
}

void GeoreferenceView::mouseMoveEvent(QMouseEvent* event)
{
    PrimitiveView::mouseMoveEvent(event);
    if (m_controller) {
        mvc::util::ErrorReport::guard(window(), [&] { m_controller->selectionHelpers().mouseMoveEvent(event, this); });
    }
}

void GeoreferenceView::wheelEvent(QWheelEvent* event)
{
    PrimitiveView::wheelEvent(event);
    if (m_controller) {
        mvc::util::ErrorReport::guard(window(), [&] { m_controller->selectionHelpers().wheelEvent(event, this); });
    }
}

void GeoreferenceView::keyPressEvent(QKeyEvent* event)
{
    if (m_controller) {
        mvc::util::ErrorReport::guard(window(), [&] { m_controller->selectionHelpers().keyPressEvent(event, this); });
    }
    // Accepted for every key, so that Escape and Return do not travel on to the dialog, where they
    // would mean cancel and the default button.
    event->accept();
}

void GeoreferenceView::resizeEvent(QResizeEvent*)
{
    // The fit made in setImage used the size from before the layout, so the first resize repeats
    // it. Later ones keep the centre and scale the user has chosen.
    if (!m_fitted) {
        m_fitted = true;
        fitToImage();
    }
    updateView();
}

QPixmap GeoreferenceView::drawModel()
{
    // At least 1 by 1 pixel, since a QPainter cannot work on an empty pixmap.
    QPixmap picture(size().expandedTo(QSize(1, 1)));
    picture.fill(Qt::darkGray);
    const gdalimg::GdalImage* image = m_item ? m_item->image() : nullptr;
    if (!image) {
        return picture;
    }
    QPainter painter(&picture);
    painter.save();
    const QPointF origin = conv(QPointF(0, 0));
    painter.translate(origin);
    painter.scale(scale(), scale());
    painter.drawImage(QPointF(0, 0), image->image());
    // Back to plain pixels before the overlays, which convert their points with conv themselves
    // and would otherwise be shifted and scaled twice.
    painter.restore();
    if (m_controller) {
        for (GeoreferenceViewHelper* h : m_controller->viewHelpers()) {
            h->paint(&painter, transform(), drawnArea());
        }
    }
    return picture;
}

// ---------------------------------------------------------------- helpers

ViewController::SelectionHelper::SelectionHelper(ImageItemController* controller)
    : m_controller(controller), m_data(std::make_shared<SelectionData>())
{}

// Shares the record of the previous helper instead of copying it, so the selection and press
// position outlive the change of mode, and changes through either helper are seen by both.
ViewController::SelectionHelper::SelectionHelper(const SelectionHelper* previous)
    : m_controller(previous->m_controller), m_data(previous->m_data)
{}

// Modes that do not override this ignore selections from outside, so an echo from the table cannot
// alter the indices in the middle of a drag.
void ViewController::SelectionHelper::selectPoints(const Indices&) {}

// The points come out in the iteration order of selectedIndices, and TranslationSelectionHelper
// relies on that to pair them again. Call this after every change of the indices; it throws when
// an index has no row.
void ViewController::SelectionHelper::updateSelectedPoints() const
{
    selectedPoints().clear();
    const std::vector<GcpTableRow>& rows = *controller()->gcpTableRows();
    for (std::size_t i : selectedIndices()) {
        if (i >= rows.size()) {
            throw std::out_of_range("invalid vector<T> subscript");
        }
        selectedPoints().emplace_back(rows[i].srcX, rows[i].srcY);
    }
}

// Builds the overlays of one mode; a false flag or null pointer leaves that part out. drawModel
// paints them in the order of adding, so selected points, with radius 4, cover the plain dots of
// radius 3.
void ViewController::SelectionHelper::addOverlays(bool selection, const tin::core::Rect* box,
                                                  const std::vector<QPointF>* moved, const tin::core::Polygon* polygon)
{
    GeoreferenceView* v = controller()->view();
    viewHelpers().emplace_back(new GcpTableGeoreferenceViewHelper(
        controller()->gcpTableRows(), v, QPen(QColor(Qt::magenta)), QBrush(Qt::magenta, Qt::SolidPattern)));
    if (selection) {
        viewHelpers().emplace_back((new PointsGeoreferenceViewHelper(selectedPoints(), v, QPen(QColor(Qt::black)),
                                                                     QBrush(Qt::magenta, Qt::SolidPattern)))
                                       ->setRadius(4));
    }
    if (moved) {
        viewHelpers().emplace_back(
            (new PointsGeoreferenceViewHelper(*moved, v, QPen(QColor(Qt::black))))->setRadius(4));
    }
    if (box) {
        viewHelpers().emplace_back(new RectGeoreferenceViewHelper(*box, v, QPen(Qt::DotLine)));
    }
    if (polygon) {
        viewHelpers().emplace_back(new PolygonGeoreferenceViewHelper(polygon, v));
    }
}

Next* ViewController::InitSelectionHelper::mouseMoveEvent(QMouseEvent*, GeoreferenceView*)
{
    // The controller starts in this mode because the constructor of WaitingSelectionHelper already
    // updates the table and emits a signal, which would reach nobody before the connections are
    // made. The first mouse move makes the switch.
    return new WaitingSelectionHelper(this);
}

ViewController::WaitingSelectionHelper::WaitingSelectionHelper(const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    addOverlays(true, &boundingRect, nullptr, nullptr);
    boundingRect = boundingRectOfPoints(selectedPoints());
    // The table and the main view are told on each entry into this mode, which also restores the
    // table selection dropped by a model reset.
    controller()->updateTableSelection(selectedIndices());
    emit controller()->selectedIndexChanged(selectedIndices());
}

Next* ViewController::WaitingSelectionHelper::keyPressEvent(QKeyEvent* event, GeoreferenceView* view)
{
    if (event->key() == Qt::Key_Escape) {
        selectedIndices().clear();
        updateSelectedPoints();
        // Without a new box, the next press on the old place would still be taken as a hit on the
        // selection.
        boundingRect = boundingRectOfPoints(selectedPoints());
        view->updateView();
    }
    return this;
}

Next* ViewController::WaitingSelectionHelper::mouseMoveEvent(QMouseEvent*, GeoreferenceView*)
{
    // A press that hit a point has already left this mode, so pressed here means one that missed.
    // Any move then starts a rectangle, and a release without a move adds a point.
    if (pressed) {
        return new PointsInRectangleSelectionHelper(this);
    }
    return this;
}

// Decides what a left press begins. A hit on the present selection drags all of it; with nothing
// selected, a point close to the mouse is selected and dragged at once; otherwise the mode stays
// and the next move or release decides.
Next* ViewController::WaitingSelectionHelper::mousePressEvent(QMouseEvent* event, GeoreferenceView* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    pressPosition() = event->pos();
    pressed = true;
    if (hitsSelection(boundingRect, pressPosition(), 3, 3, selectedIndices().size() > 1, view)) {
        return new TranslationSelectionHelper(this);
    }
    const std::vector<GcpTableRow>& rows = *controller()->gcpTableRows();
    // With a selection present, a press beside it does not pick another point; the search below
    // also must not run on an empty table.
    if (rows.empty() || !selectedIndices().empty()) {
        return this;
    }
    bool found = false;
    const std::size_t i = findNearestGcpSource(rows, QPointF(pressPosition()), view, &found);
    // The nearest point may still be too far off, so the distance is measured again in pixels.
    if (!found || !within3(view->conv(QPointF(rows[i].srcX, rows[i].srcY)), QPointF(pressPosition()))) {
        return this;
    }
    // Indices, points and box are brought up to date before the drag helper is made, because it
    // copies the selected points in its constructor.
    selectedIndices().insert(i);
    updateSelectedPoints();
    boundingRect = boundingRectOfPoints(selectedPoints());
    return new TranslationSelectionHelper(this);
}

Next* ViewController::WaitingSelectionHelper::mouseReleaseEvent(QMouseEvent* event, GeoreferenceView* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    GcpTableRow row;
    // The source is where the button went down, not where it came up. Pixel column 12, row 7 gives
    // (12, -7).
    const QPointF source = view->rconv(QPointF(pressPosition()));
    row.srcX = source.x();
    row.srcY = source.y();
    // Appended at the end with destination (0, 0). startGcpSelect later writes the chosen
    // destination into the last row, so this row has to stay last until then.
    controller()->gcpTableModel()->addRow(row);
    selectedIndices().clear();
    updateSelectedPoints();
    boundingRect = boundingRectOfPoints(selectedPoints());
    controller()->updateTableSelection(selectedIndices());
    pressed = false;
    view->updateView();
    // Asks the main view's controller for the destination. This view waits in the returned mode
    // until startGcpSelect installs a WaitingSelectionHelper again.
    emit controller()->gcpDefined();
    return new DestinationOperationWaitingSelectionHelper(this);
}

// Replaces the selection with one that came from the table or the main view. It emits nothing,
// which keeps the controllers from answering each other without end. The argument must not be the
// helper's own set, since that is cleared before the argument is read.
void ViewController::WaitingSelectionHelper::selectPoints(const Indices& indices)
{
    const std::size_t n = controller()->gcpTableRows()->size();
    selectedIndices().clear();
    for (std::size_t i : indices) {
        // Drops the table's blank row: with 3 real rows its index is 3, and updateSelectedPoints
        // would throw for it.
        if (i < n) {
            selectedIndices().insert(i);
        }
    }
    updateSelectedPoints();
    boundingRect = boundingRectOfPoints(selectedPoints());
    controller()->view()->updateView();
}

ViewController::PointsInRectangleSelectionHelper::PointsInRectangleSelectionHelper(const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    addOverlays(true, nullptr, nullptr, &polygon);
}

// Flips each point inside the rectangle: with 1 and 2 selected and 2 and 3 inside, 1 and 3 remain.
// On a cleared selection this simply selects what is inside.
void ViewController::PointsInRectangleSelectionHelper::toggleInside()
{
    for (std::size_t i : findGcpSourcesInPolygon(*controller()->gcpTableRows(), polygon)) {
        auto it = selectedIndices().find(i);
        if (it != selectedIndices().end()) {
            selectedIndices().erase(it);
        } else {
            selectedIndices().insert(i);
        }
    }
}

Next* ViewController::PointsInRectangleSelectionHelper::keyPressEvent(QKeyEvent* event, GeoreferenceView* view)
{
    // Return ends the rectangle from the keyboard. The earlier selection is not cleared first, so
    // the points inside are flipped against it even without Shift.
    if (event->key() != Qt::Key_Return) {
        return this;
    }
    toggleInside();
    updateSelectedPoints();
    view->updateView();
    return new WaitingSelectionHelper(this);
}

Next* ViewController::PointsInRectangleSelectionHelper::mouseMoveEvent(QMouseEvent* event, GeoreferenceView* view)
{
    // Rebuilt from the press position each time, so the rectangle can shrink and change sides as
    // the mouse moves.
    rectanglePolygonFromScreenPoints(&polygon, QPointF(pressPosition()), QPointF(event->pos()), view);
    view->updateView();
    return this;
}

Next* ViewController::PointsInRectangleSelectionHelper::mouseReleaseEvent(QMouseEvent* event, GeoreferenceView* view)
{
    // Shift keeps the earlier selection for the flip below; without it the rectangle starts a new
    // one.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        selectedIndices().clear();
    }
    // The polygon is empty until a move has reached this helper. A release close to the press then
    // uses a small square instead: a press at (100, 50) searches from (97, 47) to (103, 53).
    if (polygon.points().empty() && within3(QPointF(event->pos()), QPointF(pressPosition()))) {
        rectanglePolygonFromScreenPoints(&polygon, QPointF(pressPosition() - QPoint(3, 3)),
                                         QPointF(pressPosition() + QPoint(3, 3)), view);
    }
    toggleInside();
    updateSelectedPoints();
    view->updateView();
    return new WaitingSelectionHelper(this);
}

ViewController::TranslationSelectionHelper::TranslationSelectionHelper(const SelectionHelper* previous)
    : SelectionHelper(previous), movedPoints(selectedPoints())
{
    addOverlays(true, &boundingRect, &movedPoints, nullptr);
}

Next* ViewController::TranslationSelectionHelper::mouseMoveEvent(QMouseEvent* event, GeoreferenceView* view)
{
    // Both positions are converted and the whole way from the press is taken, so no rounding
    // builds up over many moves. At scale 0.5, 30 pixels to the right are 60 image pixels. The
    // rows keep their old values until the drag is finished.
    const QPointF delta = view->rconv(QPointF(event->pos())) - view->rconv(QPointF(pressPosition()));
    movedPoints.clear();
    for (const QPointF& p : selectedPoints()) {
        movedPoints.push_back(p + delta);
    }
    if (!selectedPoints().empty()) {
        // Computed from the points before the move, so the dotted box stays at the starting place
        // while movedPoints follow the mouse.
        boundingRect = boundingRectOfPoints(selectedPoints());
    }
    view->updateView();
    return this;
}

Next* ViewController::TranslationSelectionHelper::mouseReleaseEvent(QMouseEvent*, GeoreferenceView* view)
{
    finishSelection(view);
    return new WaitingSelectionHelper(this);
}

// Pairs indices with movedPoints by position. That holds because both follow the iteration order
// of the same set, so selectedIndices must not change during the drag. After a release without a
// move, movedPoints still equal the old sources and the rows keep their values. The selected
// points are read again because the box of the next mode is built from them.
void ViewController::TranslationSelectionHelper::doFinishSelection(GeoreferenceView*)
{
    const std::vector<std::size_t> indices(selectedIndices().begin(), selectedIndices().end());
    controller()->gcpTableModel()->setSources(indices, movedPoints);
    updateSelectedPoints();
}

ViewController::DestinationOperationWaitingSelectionHelper::DestinationOperationWaitingSelectionHelper(
    const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    // Draws the rows alone, without selection or box, while the destination is being chosen in the
    // main view.
    addOverlays(false, nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------- controller

ViewController::ImageItemController(GeoreferenceView* view, BackgroundImageItem* item, AddibleGcpTableModel* model)
    : m_view(view), m_item(item), m_model(model), m_mainController(item->itemController()),
      m_deleteAction(new QAction(QIcon(), tr("Delete Points"), this)),
      m_helpers(new InitSelectionHelper(this), {}, [this] { m_view->update(); })
{
    m_menu.addAction(m_deleteAction);
    connect(m_deleteAction, &QAction::triggered, this, &ImageItemController::deletePoints);
    // The two gcpDefined signals form a round trip: a source set here starts the picking in the
    // main view, and the point picked there comes back to startGcpSelect.
    connect(this, &ImageItemController::gcpDefined, m_mainController, &BackgroundImageItemController::startGcpSelect);
    connect(m_mainController, &BackgroundImageItemController::gcpDefined, this, &ImageItemController::startGcpSelect);
    connect(this, &ImageItemController::selectedIndexChanged, m_mainController,
            &BackgroundImageItemController::selectPoints);
    // The main view's selection goes to the helper first and to the table second, in the order of
    // these connections.
    connect(m_mainController, &BackgroundImageItemController::selectedIndexChanged, this,
            &ImageItemController::selectPoints);
    connect(m_mainController, &BackgroundImageItemController::selectedIndexChanged, this,
            &ImageItemController::updateTableSelection);
}

ViewController::~ImageItemController() = default;

void ViewController::connectWithDialog(BackgroundImageItemGeoreferenceDialog* dialog)
{
    m_dialog = dialog;
    // A selection in the table goes to both controllers, so the two views mark the same rows.
    connect(dialog, &BackgroundImageItemGeoreferenceDialog::selectionChanged, m_mainController,
            &BackgroundImageItemController::selectPoints);
    connect(dialog, &BackgroundImageItemGeoreferenceDialog::selectionChanged, this, &ImageItemController::selectPoints);
}

void ViewController::showContextMenu(const QPoint& globalPos)
{
    m_menu.move(globalPos);
    // show() returns at once, so the deletion runs later, when the action is triggered.
    m_menu.show();
}

// The pointers belong to the current helper and are valid only until the mode changes; drawModel
// asks for a new list at each drawing.
std::vector<GeoreferenceViewHelper*> ViewController::viewHelpers() const
{
    std::vector<GeoreferenceViewHelper*> list;
    if (selectionHelper()) {
        for (const auto& h : selectionHelper()->viewHelpers()) {
            list.push_back(h.get());
        }
    }
    return list;
}

void ViewController::selectPoints(const std::unordered_set<std::size_t>& indices)
{
    if (selectionHelper()) {
        selectionHelper()->selectPoints(indices);
    }
}

// The table answers each step through selectionChanged, which calls selectPoints on both
// controllers. For rows 1 and 3 the clearing may first empty the selections; the cells selected
// afterwards fill them again until both rows are back.
void ViewController::updateTableSelection(const std::unordered_set<std::size_t>& indices)
{
    if (m_dialog) {
        // Clearing the table echoes back into the selections: keep a copy.
        const std::unordered_set<std::size_t> rows(indices);
        m_dialog->clearTableSelection();
        m_dialog->selectTableRows(rows);
    }
}

void ViewController::deletePoints()
{
    if (!selectionHelper() || selectionHelper()->selectedPoints().empty()) {
        QMessageBox::warning(m_view, tr("Warning"), tr("No point is selected."), QMessageBox::Ok);
        return;
    }
    if (gcpTableRows()->empty()) {
        QMessageBox::warning(m_view, tr("Warning"), tr("No point can be further deleted."), QMessageBox::Ok);
        return;
    }
    selectionHelper()->selectedPoints().clear();
    // Works on a copy, because removing rows can change the table's selection, and that echoes
    // into selectedIndices during the loop.
    std::vector<std::size_t> indices(selectionHelper()->selectedIndices().begin(),
                                     selectionHelper()->selectedIndices().end());
    // Highest first, since each removal moves the later rows down. Of rows 0 to 4 with 1 and 3
    // selected, removing 1 first would put the old row 4 at index 3.
    std::sort(indices.begin(), indices.end(), std::greater<std::size_t>());
    for (std::size_t i : indices) {
        if (i < gcpTableRows()->size()) {
            m_model->removeRows(static_cast<int>(i), 1);
        }
    }
    selectionHelper()->selectedIndices().clear();
    selectionHelper()->updateSelectedPoints();
    m_view->updateView();
}

// Receives the destination picked in the main view, stores it in the last row and returns this
// view to selecting. The message box waits for the user before the mode changes.
void ViewController::startGcpSelect(const QPointF& point)
{
    // On an empty table size() - 1 would wrap round to a huge index.
    if (!gcpTableRows()->empty()) {
        m_model->setDestinations({gcpTableRows()->size() - 1}, {point});
    }
    QMessageBox::information(m_view, tr("Information"), tr("Select a point on Georeference dialog."), QMessageBox::Ok);
    if (selectionHelper()) {
        updateSelectionHelper(new WaitingSelectionHelper(selectionHelper()));
    }
}

} // namespace landforge
