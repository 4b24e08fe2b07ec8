#include "crosssections/CrossSectionItemController.h"

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionItemPathPropertyDialog.h"
#include "draw/MainViewHelpers.h"
#include "edits/PathPropertyDialog.h"
#include "points/ScreenPicking.h"

#include "mvc/core/Model.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"
#include "tin/core/PointSet.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStandardItem>
#include <QStandardItemModel>

#include <cstdlib>

namespace landforge {

using tin::core::Point;
using tin::core::Point2D;

namespace {

std::vector<Point2D> toPoint2Ds(const std::vector<Point>& path)
{
    std::vector<Point2D> out;
    out.reserve(path.size());
    for (const Point& p : path) {
        out.emplace_back(p.x(), p.y(), -1);
    }
    return out;
}

// Within 3 pixels of each other on both axes.
bool isNearPixel(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 3 && std::abs(a.y() - b.y()) < 3;
}

} // namespace

struct CrossSectionItemController::Impl {
    QPointer<QWidget> window;
    QAction* show = nullptr;
    QAction* rename = nullptr;
    QAction* editPath = nullptr;
};

// Selection helpers

CrossSectionItemController::SelectionHelper::SelectionHelper(CrossSectionItemController* controller)
    : MainViewSelectionHelperT(controller), m_path(std::make_unique<std::vector<Point>>())
{}

CrossSectionItemController::SelectionHelper::SelectionHelper(SelectionHelper* previous)
    : MainViewSelectionHelperT(previous->controller()), m_pressPosition(previous->m_pressPosition),
      m_selectedIndices(std::move(previous->m_selectedIndices)),
      m_selectedPoints(std::move(previous->m_selectedPoints)), m_path(std::move(previous->m_path))
{
    previous->m_selectedIndices.clear();
    previous->m_selectedPoints.clear();
    if (!m_path) {
        m_path = std::make_unique<std::vector<Point>>();
    }
}

CrossSectionItemController::SelectionHelper::~SelectionHelper() = default;

void CrossSectionItemController::SelectionHelper::loadPath()
{
    m_path->clear();
    for (const Point2D& p : controller()->item()->path()) {
        m_path->emplace_back(p.x(), p.y());
    }
}

void CrossSectionItemController::SelectionHelper::updateSelectedPoints()
{
    m_selectedPoints.clear();
    for (std::size_t i : m_selectedIndices) {
        if (i < m_path->size()) {
            m_selectedPoints.push_back((*m_path)[i]);
        }
    }
}

void CrossSectionItemController::SelectionHelper::updateSelectionRect(tin::core::Rect* rect) const
{
    if (m_selectedPoints.empty()) {
        return;
    }
    std::vector<Point2D> points;
    for (const Point& p : m_selectedPoints) {
        points.emplace_back(p.x(), p.y(), -1);
    }
    *rect = tin::core::Rect(points);
}

void CrossSectionItemController::SelectionHelper::clearPointSelection(mvc::core::View* view)
{
    resetSelectionRect();
    m_selectedIndices.clear();
    updateSelectedPoints();
    if (view) {
        view->updateView();
    }
}

void CrossSectionItemController::SelectionHelper::doFinishSelection(mvc::core::View*)
{
    controller()->pushEditCommand(toPoint2Ds(*m_path));
}

CrossSectionItemController::EntranceSelectionHelper::EntranceSelectionHelper(SelectionHelper* previous)
    : SelectionHelper(previous)
{
    loadPath();
    viewHelpers().push_back(std::make_unique<PolylineMainViewHelper>(path(), mainView()));
}

CrossSectionItemController::HelperBase*
CrossSectionItemController::EntranceSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View* view)
{
    auto waiting = new WaitingSelectionHelper(this);
    HelperBase* next = waiting->mousePressEvent(event, view);
    if (next != waiting) {
        delete waiting;
    }
    return next;
}

CrossSectionItemController::WaitingSelectionHelper::WaitingSelectionHelper(SelectionHelper* previous)
    : SelectionHelper(previous)
{
    m_repeat = true;
    updateSelectionRect(&m_selectionRect);
    mvc::core::View* v = mainView();
    viewHelpers().push_back(std::make_unique<PolylineMainViewHelper>(path(), v));
    viewHelpers().push_back(std::make_unique<PointsMainViewHelper>(m_selectedPoints, v, QBrush(Qt::SolidPattern)));
    viewHelpers().push_back(std::make_unique<RectMainViewHelper>(m_selectionRect, v, QPen(Qt::DotLine)));
}

void CrossSectionItemController::WaitingSelectionHelper::resetSelectionRect() { m_selectionRect = tin::core::Rect(); }

CrossSectionItemController::HelperBase*
CrossSectionItemController::WaitingSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (event->key() == Qt::Key_Return) {
        if (path().size() >= 2) {
            finishSelection(view);
        }
    } else if (event->key() == Qt::Key_Escape) {
        clearPointSelection(view);
    }
    return this;
}

CrossSectionItemController::HelperBase*
CrossSectionItemController::WaitingSelectionHelper::mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view)
{
    m_pressPosition = event->pos();
    if (path().size() > 1) {
        finishSelection(view);
    }
    return this;
}

bool CrossSectionItemController::WaitingSelectionHelper::hitsSelection(const QPoint& pos, mvc::core::View* view) const
{
    if (!m_selectionRect.isValid()) {
        return false;
    }
    const QPointF c = view->rconv(pos);
    const tin::core::PointSet set{Point(c.x(), c.y())};
    const tin::core::Rect& r = m_selectionRect;
    auto diamond = [&](double cx, double cy, double hx, double hy) {
        const tin::core::Polygon polygon{Point2D(cx + hx, cy, -1), Point2D(cx, cy + hy, -1), Point2D(cx - hx, cy, -1),
                                         Point2D(cx, cy - hy, -1)};
        return !set.findPointsInPolygon(polygon).empty();
    };
    if (m_selectedPoints.size() < 2) {
        return diamond(r.xMin(), r.yMin(), 3, 3);
    }
    const double wx = r.xMax() - r.xMin();
    const double wy = r.yMax() - r.yMin();
    if (wx > 6 && wy > 6) {
        return !set.findPointsInRect(r).empty();
    }
    return diamond((r.xMin() + r.xMax()) / 2, (r.yMin() + r.yMax()) / 2, wx > 6 ? wx / 2 : 3, wy > 6 ? wy / 2 : 3);
}

CrossSectionItemController::HelperBase*
CrossSectionItemController::WaitingSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    m_pressPosition = event->pos();
    if (event->modifiers() & Qt::ShiftModifier) {
        return new PointsInRectangleSelectionHelper(this);
    }
    if (!m_selectedIndices.empty() && hitsSelection(event->pos(), view)) {
        return new TranslationSelectionHelper(this);
    }
    if (m_selectedIndices.empty()) {
        const long i = nearestPathPointIndex(path(), event->pos(), view);
        if (i >= 0) {
            const Point& p = path()[static_cast<std::size_t>(i)];
            if (isNearPixel(view->conv(QPointF(p.x(), p.y())), event->pos())) {
                m_selectedIndices.insert(static_cast<std::size_t>(i));
                updateSelectedPoints();
                updateSelectionRect(&m_selectionRect);
                return new TranslationSelectionHelper(this);
            }
        }
    }
    return new PointsInRectangleSelectionHelper(this);
}

CrossSectionItemController::PointsInRectangleSelectionHelper::PointsInRectangleSelectionHelper(
    SelectionHelper* previous)
    : SelectionHelper(previous)
{
    mvc::core::View* v = mainView();
    viewHelpers().push_back(std::make_unique<PolylineMainViewHelper>(path(), v));
    viewHelpers().push_back(std::make_unique<PointsMainViewHelper>(m_selectedPoints, v));
    viewHelpers().push_back(std::make_unique<PolygonMainViewHelper>(&m_rubberBand, v));
}

void CrossSectionItemController::PointsInRectangleSelectionHelper::toggleInside()
{
    for (std::size_t i : pathPointIndicesInPolygon(path(), m_rubberBand)) {
        if (!m_selectedIndices.erase(i)) {
            m_selectedIndices.insert(i);
        }
    }
    updateSelectedPoints();
}

CrossSectionItemController::HelperBase*
CrossSectionItemController::PointsInRectangleSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    rectanglePolygonFromScreenPoints(&m_rubberBand, m_pressPosition, event->pos(), view);
    view->update();
    return this;
}

CrossSectionItemController::HelperBase*
CrossSectionItemController::PointsInRectangleSelectionHelper::mouseReleaseEvent(QMouseEvent* event,
                                                                                mvc::core::View* view)
{
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        m_selectedIndices.clear();
    }
    if (m_rubberBand.empty() && isNearPixel(event->pos(), m_pressPosition)) {
        const QPointF p = m_pressPosition;
        rectanglePolygonFromScreenPoints(&m_rubberBand, p - QPointF(3, 3), p + QPointF(3, 3), view);
    }
    toggleInside();
    view->update();
    return new WaitingSelectionHelper(this);
}

CrossSectionItemController::HelperBase*
CrossSectionItemController::PointsInRectangleSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (event->key() != Qt::Key_Return) {
        return this;
    }
    toggleInside();
    view->update();
    return new WaitingSelectionHelper(this);
}

CrossSectionItemController::TranslationSelectionHelper::TranslationSelectionHelper(SelectionHelper* previous)
    : SelectionHelper(previous), m_startPath(path())
{
    mvc::core::View* v = mainView();
    viewHelpers().push_back(std::make_unique<PolylineMainViewHelper>(path(), v));
    viewHelpers().push_back(std::make_unique<PointsMainViewHelper>(m_selectedPoints, v, QBrush(Qt::SolidPattern)));
    viewHelpers().push_back(std::make_unique<RectMainViewHelper>(m_rect, v, QPen(Qt::DotLine)));
}

CrossSectionItemController::HelperBase*
CrossSectionItemController::TranslationSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    const QPointF d = event->pos() - m_pressPosition;
    for (std::size_t i : m_selectedIndices) {
        if (i >= path().size() || i >= m_startPath.size()) {
            continue;
        }
        const Point& s = m_startPath[i];
        const QPointF moved = view->rconv(view->conv(QPointF(s.x(), s.y())) + d);
        path()[i].setPosition(moved.x(), moved.y());
    }
    updateSelectedPoints();
    updateSelectionRect(&m_rect);
    view->update();
    return this;
}

CrossSectionItemController::HelperBase*
CrossSectionItemController::TranslationSelectionHelper::mouseReleaseEvent(QMouseEvent*, mvc::core::View* view)
{
    const std::vector<Point>& p = path();
    for (std::size_t i = 0; i < p.size(); ++i) {
        for (std::size_t j = i + 1; j < p.size(); ++j) {
            if (p[i].x() == p[j].x() && p[i].y() == p[j].y()) {
                QMessageBox::critical(controller()->mainWindow(), QObject::tr("Error"),
                                      QObject::tr("Cannot add the same position more than once."));
                return this;
            }
        }
    }
    finishSelection(view);
    return new WaitingSelectionHelper(this);
}

// Commands

CrossSectionItemController::EditCommand::EditCommand(const QString& text, const std::vector<Point2D>& path,
                                                     CrossSectionItem* item)
    : QUndoCommand(text), m_item(item), m_newPath(path), m_oldPath(item->path())
{}

void CrossSectionItemController::EditCommand::redo()
{
    m_item->setPath(m_newPath);
    CrossSectionItemController* c = m_item->itemController();
    emit c->changed();
    if (m_firstRedoDone) {
        c->clearSelection();
    }
    m_firstRedoDone = true;
}

void CrossSectionItemController::EditCommand::undo()
{
    m_item->setPath(m_oldPath);
    CrossSectionItemController* c = m_item->itemController();
    emit c->changed();
    c->clearSelection();
}

CrossSectionItemController::DeleteMeCommand::DeleteMeCommand(const QString& text, CrossSectionItem* item)
    : mvc::core::DeleteMeCommand(text, item)
{}

void CrossSectionItemController::DeleteMeCommand::redo()
{
    if (auto section = static_cast<CrossSectionItem*>(item())) {
        section->itemController()->closeWindow();
    }
    mvc::core::DeleteMeCommand::redo();
}

void CrossSectionItemController::DeleteMeCommand::undo() { mvc::core::DeleteMeCommand::undo(); }

// Controller

CrossSectionItemController::CrossSectionItemController(const CrossSectionItem* item)
    : ModelItemControllerT(item, new VoidSelectionHelper(this)), impl_(std::make_unique<Impl>())
{
    installSelectionHelper(new EntranceSelectionHelper(currentSelectionHelper()));
    impl_->show = new QAction(tr("Show cross section"), this);
    impl_->rename = new QAction(tr("Edit name"), this);
    impl_->editPath = new QAction(tr("Edit Path"), this);
    auto guarded = [this](void (CrossSectionItemController::*slot)()) {
        return [this, slot] { mvc::util::ErrorReport::guard(mainWindow(), [this, slot] { (this->*slot)(); }); };
    };
    connect(impl_->show, &QAction::triggered, this, guarded(&CrossSectionItemController::showCrossSectionDialog));
    connect(impl_->rename, &QAction::triggered, this, guarded(&CrossSectionItemController::editName));
    connect(impl_->editPath, &QAction::triggered, this, guarded(&CrossSectionItemController::showPathPropertyDialog));
}

CrossSectionItemController::~CrossSectionItemController() = default;

QAction* CrossSectionItemController::showAction() const { return impl_->show; }
QAction* CrossSectionItemController::renameAction() const { return impl_->rename; }
QAction* CrossSectionItemController::editPathAction() const { return impl_->editPath; }

CrossSectionItemController::SelectionHelper* CrossSectionItemController::currentSelectionHelper() const
{
    return dynamic_cast<SelectionHelper*>(selectionHelper());
}

void CrossSectionItemController::installSelectionHelper(SelectionHelper* helper) { updateSelectionHelper(helper); }

void CrossSectionItemController::handleStandardItemChange() { item()->setName(item()->browserItem()->text()); }

void CrossSectionItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(impl_->show);
    menu->addAction(impl_->rename);
    menu->addAction(impl_->editPath);
}

void CrossSectionItemController::addToolBarButtons(QToolBar*) {}

void CrossSectionItemController::editName()
{
    mvc::core::Model* model = item()->model();
    QStandardItem* row = item()->browserItem();
    if (!model || !row || !row->model() || !model->objectBrowserView()) {
        return;
    }
    model->objectBrowserView()->edit(row->index());
}

void CrossSectionItemController::showCrossSectionDialog()
{
    if (!impl_->window) {
        auto section = const_cast<CrossSectionItem*>(item());
        auto group = dynamic_cast<CrossSectionGroupItem*>(section->parentItem());
        impl_->window = group ? group->openWindow(section) : nullptr;
    }
    if (!impl_->window) {
        return;
    }
    impl_->window->show();
    impl_->window->raise();
    impl_->window->activateWindow();
}

void CrossSectionItemController::closeCrossSectionDialog()
{
    if (impl_->window) {
        impl_->window->deleteLater();
    }
    impl_->window = nullptr;
}

void CrossSectionItemController::closeWindow()
{
    if (!impl_->window) {
        return;
    }
    auto sub = qobject_cast<QMdiSubWindow*>(impl_->window->parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
        closeCrossSectionDialog();
        return;
    }
    area->setActiveSubWindow(sub);
    area->closeActiveSubWindow();
}

void CrossSectionItemController::clearSelection()
{
    SelectionHelper* helper = currentSelectionHelper();
    if (!helper) {
        return;
    }
    auto model = item()->model();
    helper->clearPointSelection(model ? model->view() : nullptr);
    helper->loadPath();
}

void CrossSectionItemController::deleteMeSilently() { ModelItemControllerT::deleteMeSilently(); }

QUndoCommand* CrossSectionItemController::deleteMeCommand(const QString& text)
{
    return new DeleteMeCommand(text, item());
}

void CrossSectionItemController::pushEditCommand(const std::vector<Point2D>& path)
{
    pushUpdateViewCommand(new EditCommand(tr("Edit %1").arg(item()->caption()), path, item()));
}

std::vector<Point2D> CrossSectionItemController::pathPoints() const
{
    SelectionHelper* helper = currentSelectionHelper();
    return helper ? toPoint2Ds(helper->path()) : std::vector<Point2D>();
}

void CrossSectionItemController::setPathPoint(std::size_t index, const Point2D& point)
{
    currentSelectionHelper()->path()[index].setPosition(point.x(), point.y());
}

void CrossSectionItemController::insertPathPoint(std::size_t index, const Point2D& point)
{
    std::vector<Point>& path = currentSelectionHelper()->path();
    path.insert(path.begin() + static_cast<std::ptrdiff_t>(index), Point(point.x(), point.y()));
}

void CrossSectionItemController::removePathPoint(std::size_t index)
{
    std::vector<Point>& path = currentSelectionHelper()->path();
    path.erase(path.begin() + static_cast<std::ptrdiff_t>(index));
}

void CrossSectionItemController::showPathPropertyDialog()
{
    auto dialog = std::make_unique<CrossSectionItemPathPropertyDialog>(mainWindow());
    setupPathPropertyDialog(dialog.get(), this);
    SelectionHelper* helper = currentSelectionHelper();
    if (dialog->exec() == QDialog::Accepted) {
        const std::vector<Point2D> points = pathPoints();
        if (!points.empty()) {
            pushEditCommand(points);
            helper = currentSelectionHelper();
            if (helper) {
                auto model = item()->model();
                helper->clearPointSelection(model ? model->view() : nullptr);
            }
        } else if (helper) {
            helper->loadPath();
        }
    } else if (helper) {
        helper->loadPath();
    }
}

} // namespace landforge
