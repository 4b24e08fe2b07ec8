#pragma once

#include "mousetools/PathPointSelectionHelperT.h"

#include "mvc/core/View.h"
#include "tin/core/Point.h"
#include "tin/core/Rect.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPointF>

#include <cstddef>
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

// Drags the selected vertices by the mouse's way from the press; the
// release refuses a path with two vertices on one position, else the
// controller's helper finishes the drag (by default: the edit is finished,
// then the resting helper).
template <class Helper>
class PathTranslationSelectionHelperT : public Helper {
public:
    explicit PathTranslationSelectionHelperT(Helper* previous) : Helper(previous), m_dragStartPath(this->path())
    {
        this->template addSelectionOverlays<Helper>(m_selectionRect);
        this->updateSelectionRect(&m_selectionRect);
        this->m_remainAfterFinish = false;
    }

    MainViewSelectionHelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override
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

    MainViewSelectionHelperBase* mouseReleaseEvent(QMouseEvent*, mvc::core::View* view) override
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
    virtual MainViewSelectionHelperBase* finishTranslation(mvc::core::View* view)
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
