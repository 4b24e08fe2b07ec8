#pragma once

// The mouse states that edit the points of a path on the main view, shared
// by the controllers that reshape one (a cross section, a path edit):
// PathPointStateT holds the working data every state carries, the resting
// state, the rubber band and the drag are written once over it. A
// controller's state base derives from PathPointStateT and gives the states
// what differs through small hooks they call on it:
//   addPathOverlays()            the overlays of the path every state shows first
//   selectionRectPen()           the pen of the selection's box
//   refreshView(view)            the repaint after a rubber band or drag move
//   selectionHit(rect, world)    whether a press at the world point falls on the selection
//   escape(view)                 Escape in the resting state
//   loadPathFromItem()           the working path from the item
//   mayEdit()                    whether the first press may start editing
// The controller names the states EntranceSelectionHelper,
// WaitingSelectionHelper, PointsInRectangleSelectionHelper and
// TranslationSelectionHelper: the templates below, or classes derived from
// them where a state does more.

#include "draw/MainViewHelpers.h"
#include "points/ScreenPicking.h"

#include "mvc/core/View.h"
#include "mvc/util/SelectionHelper.h"
#include "tin/core/Point.h"
#include "tin/core/Point2D.h"
#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"

#include <QBrush>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>

#include <cmath>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace landforge {

// Whether two vertices of the path stand on the same plan position.
inline bool hasDuplicatePosition(const std::vector<tin::core::Point>& path)
{
    for (std::size_t i = 0; i < path.size(); ++i) {
        for (std::size_t j = i + 1; j < path.size(); ++j) {
            if (path[i].x() == path[j].x() && path[i].y() == path[j].y()) {
                return true;
            }
        }
    }
    return false;
}

// What every state's event handlers return: the next state.
using PathState = guimisc::helper::SelectionHelperT<mvc::core::View, mvc::util::MainViewHelperI>;

// The working data of the path point states of controller C: the path, the
// press position and the selected vertices. A state built from another takes
// them over.
template <class C>
class PathPointStateT : public mvc::util::MainViewSelectionHelperT<C> {
public:
    using Controller = C;
    using HelperBase = PathState;

    explicit PathPointStateT(C* controller)
        : mvc::util::MainViewSelectionHelperT<C>(controller), m_path(std::make_unique<std::vector<tin::core::Point>>())
    {}
    explicit PathPointStateT(PathPointStateT* previous)
        : mvc::util::MainViewSelectionHelperT<C>(previous->controller()), m_pressPosition(previous->m_pressPosition),
          m_selectedIndices(std::move(previous->m_selectedIndices)),
          m_selectedPoints(std::move(previous->m_selectedPoints)), m_path(std::move(previous->m_path)),
          m_remainAfterFinish(previous->m_remainAfterFinish)
    {
        previous->m_selectedIndices.clear();
        previous->m_selectedPoints.clear();
        if (!m_path) {
            m_path = std::make_unique<std::vector<tin::core::Point>>();
        }
    }

    std::vector<tin::core::Point>& path() const { return *m_path; }
    QPoint& pressPosition() { return m_pressPosition; }
    std::unordered_set<std::size_t>& selectedIndices() { return m_selectedIndices; }
    const std::unordered_set<std::size_t>& selectedIndices() const { return m_selectedIndices; }
    const std::vector<tin::core::Point>& selectedPoints() const { return m_selectedPoints; }
    std::size_t selectedPointCount() const { return m_selectedPoints.size(); }
    bool remainAfterFinish() const { return m_remainAfterFinish; }

    // The selected points again from the indices; indices past the path's
    // end (a shorter path came back) leave the selection.
    void refreshSelectedPoints()
    {
        const std::vector<tin::core::Point>& p = path();
        for (auto it = m_selectedIndices.begin(); it != m_selectedIndices.end();) {
            it = *it >= p.size() ? m_selectedIndices.erase(it) : std::next(it);
        }
        m_selectedPoints.clear();
        for (std::size_t i : m_selectedIndices) {
            m_selectedPoints.push_back(p[i]);
        }
    }

    // The box of the selected points; left unchanged without selection.
    void updateSelectionRect(tin::core::Rect* rect) const
    {
        if (m_selectedPoints.empty()) {
            return;
        }
        std::vector<tin::core::Point2D> points;
        for (const tin::core::Point& p : m_selectedPoints) {
            points.emplace_back(p.x(), p.y(), -1);
        }
        *rect = tin::core::Rect(points);
    }

    // The path's overlays, then the selected points filled and their box
    // (rect) in the controller's pen.
    template <class Self>
    void addSelectionOverlays(const tin::core::Rect& rect)
    {
        auto& self = static_cast<Self&>(*this);
        self.addPathOverlays();
        if (mvc::core::View* v = this->mainView()) {
            this->viewHelpers().push_back(
                std::make_unique<PointsMainViewHelper>(m_selectedPoints, v, QBrush(Qt::SolidPattern)));
            this->viewHelpers().push_back(std::make_unique<RectMainViewHelper>(rect, v, Self::selectionRectPen()));
        }
    }

    // Forgets the selection's box (the resting state keeps one).
    virtual void clearSelectionRect(mvc::core::View*) {}

protected:
    QPoint m_pressPosition;
    std::unordered_set<std::size_t> m_selectedIndices;
    std::vector<tin::core::Point> m_selectedPoints;

private:
    std::unique_ptr<std::vector<tin::core::Point>> m_path;

protected:
    // Whether a finished edit keeps the current state.
    bool m_remainAfterFinish = false;
};

// The first state of an editing: the item's path with its overlays; the
// first press, when the controller lets the path be edited, goes to a
// resting state (which becomes current only if it keeps the press).
template <class Helper>
class PathEntranceStateT : public Helper {
public:
    explicit PathEntranceStateT(Helper* previous) : Helper(previous)
    {
        this->addPathOverlays();
        this->loadPathFromItem();
    }

    PathState* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        if (!this->mayEdit()) {
            return this;
        }
        auto waiting = new typename Helper::Controller::WaitingSelectionHelper(this);
        PathState* next = waiting->mousePressEvent(event, view);
        if (next != waiting) {
            delete waiting;
        }
        return next;
    }
};

// The resting state: Return and a double click finish the path (two
// vertices at least), Escape goes to the controller; a left press with Shift
// starts a rubber band, on the selection a drag, on a lone vertex (within 3
// pixels) selects it and drags, elsewhere a rubber band.
template <class Helper>
class PathWaitingStateT : public Helper {
public:
    explicit PathWaitingStateT(Helper* previous) : Helper(previous)
    {
        this->template addSelectionOverlays<Helper>(m_selectionRect);
        this->refreshSelectedPoints();
        this->updateSelectionRect(&m_selectionRect);
        this->m_remainAfterFinish = true;
    }

    PathState* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override
    {
        if (event->key() == Qt::Key_Return) {
            if (this->path().size() >= 2) {
                this->finishSelection(view);
            }
        } else if (event->key() == Qt::Key_Escape) {
            this->escape(view);
        }
        return this;
    }

    PathState* mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        this->m_pressPosition = event->pos();
        if (this->path().size() >= 2) {
            this->finishSelection(view);
        }
        return this;
    }

    PathState* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        using Rubber = typename Helper::Controller::PointsInRectangleSelectionHelper;
        using Drag = typename Helper::Controller::TranslationSelectionHelper;
        if (event->button() != Qt::LeftButton) {
            return this;
        }
        this->m_pressPosition = event->pos();
        if (event->modifiers() & Qt::ShiftModifier) {
            return new Rubber(this);
        }
        if (!this->m_selectedIndices.empty() && hitsSelection(view->rconv(QPointF(event->pos())))) {
            return new Drag(this);
        }
        if (this->m_selectedIndices.empty() && !this->path().empty()) {
            const long i = nearestPathPointIndex(this->path(), QPointF(event->pos()), view);
            if (i >= 0) {
                const tin::core::Point& p = this->path()[static_cast<std::size_t>(i)];
                const QPointF s = view->conv(QPointF(p.x(), p.y()));
                if (std::abs(s.x() - event->pos().x()) < 3 && std::abs(s.y() - event->pos().y()) < 3) {
                    this->m_selectedIndices.insert(static_cast<std::size_t>(i));
                    this->refreshSelectedPoints();
                    this->updateSelectionRect(&m_selectionRect);
                    return new Drag(this);
                }
            }
        }
        return new Rubber(this);
    }

    void clearSelectionRect(mvc::core::View*) override { m_selectionRect = tin::core::Rect(); }

    // Whether the world position falls on the current selection.
    bool hitsSelection(const QPointF& world) const { return this->selectionHit(m_selectionRect, world); }

private:
    tin::core::Rect m_selectionRect;
};

// The rubber band from the press position: the release (or Return) toggles
// the vertices inside it, without Shift from an empty selection; a click
// without a drag takes a 6-pixel square around the press. Then the resting
// state.
template <class Helper>
class PathPointsInRectangleStateT : public Helper {
public:
    explicit PathPointsInRectangleStateT(Helper* previous) : Helper(previous)
    {
        this->addPathOverlays();
        if (mvc::core::View* v = this->mainView()) {
            this->viewHelpers().push_back(std::make_unique<PointsMainViewHelper>(this->selectedPoints(), v));
            this->viewHelpers().push_back(std::make_unique<PolygonMainViewHelper>(&m_rubberBand, v));
        }
    }

    PathState* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        rectanglePolygonFromScreenPoints(&m_rubberBand, QPointF(this->m_pressPosition), QPointF(event->pos()), view);
        this->refreshView(view);
        return this;
    }

    PathState* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            this->m_selectedIndices.clear();
        }
        const QPoint press = this->m_pressPosition;
        if (m_rubberBand.points().empty() && std::abs(event->pos().x() - press.x()) < 3 &&
            std::abs(event->pos().y() - press.y()) < 3) {
            rectanglePolygonFromScreenPoints(&m_rubberBand, QPointF(press.x() - 3, press.y() - 3),
                                             QPointF(press.x() + 3, press.y() + 3), view);
        }
        return toggleInside(view);
    }

    PathState* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override
    {
        if (event->key() == Qt::Key_Return) {
            return toggleInside(view);
        }
        return this;
    }

private:
    PathState* toggleInside(mvc::core::View* view)
    {
        for (std::size_t i : pathPointIndicesInPolygon(this->path(), m_rubberBand)) {
            if (!this->m_selectedIndices.erase(i)) {
                this->m_selectedIndices.insert(i);
            }
        }
        this->refreshSelectedPoints();
        this->refreshView(view);
        return new typename Helper::Controller::WaitingSelectionHelper(this);
    }

    tin::core::Polygon m_rubberBand;
};

// Drags the selected vertices by the mouse's way from the press; the
// release refuses a path with two vertices on one position, else the
// controller's state finishes the drag (by default: the edit is finished,
// then the resting state).
template <class Helper>
class PathTranslationStateT : public Helper {
public:
    explicit PathTranslationStateT(Helper* previous) : Helper(previous), m_dragStartPath(this->path())
    {
        this->template addSelectionOverlays<Helper>(m_selectionRect);
        this->updateSelectionRect(&m_selectionRect);
        this->m_remainAfterFinish = false;
    }

    PathState* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        const QPointF d = QPointF(event->pos() - this->m_pressPosition);
        for (std::size_t i : this->m_selectedIndices) {
            if (i >= this->path().size() || i >= m_dragStartPath.size()) {
                continue;
            }
            const tin::core::Point& start = m_dragStartPath[i];
            const QPointF screen = view->conv(QPointF(start.x(), start.y())) + d;
            moveVertex(i, view->rconv(screen), screen);
        }
        this->refreshSelectedPoints();
        verticesMoved();
        this->updateSelectionRect(&m_selectionRect);
        this->refreshView(view);
        return this;
    }

    PathState* mouseReleaseEvent(QMouseEvent*, mvc::core::View* view) override
    {
        if (hasDuplicatePosition(this->path())) {
            QMessageBox::critical(this->controller()->mainWindow(), Helper::Controller::tr("Error"),
                                  Helper::Controller::tr("Cannot add the same position more than once."));
            return this;
        }
        return finishTranslation(view);
    }

protected:
    // Puts vertex i where the drag took it (world and screen position); by
    // default its plan position only.
    virtual void moveVertex(std::size_t i, const QPointF& world, const QPointF&)
    {
        this->path()[i].setPosition(world.x(), world.y());
    }
    // After the vertices of one move have moved.
    virtual void verticesMoved() {}
    // The release of a path without coinciding vertices.
    virtual PathState* finishTranslation(mvc::core::View* view)
    {
        this->finishSelection(view);
        return new typename Helper::Controller::WaitingSelectionHelper(this);
    }

    const std::vector<tin::core::Point>& dragStartPath() const { return m_dragStartPath; }
    tin::core::Rect m_selectionRect;

private:
    std::vector<tin::core::Point> m_dragStartPath;
};

} // namespace landforge
