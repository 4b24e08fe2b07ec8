/*
 * Turns a mouse drag into a change of the vertex selection. Each move rebuilds a world polygon
 * from the fixed press position and the current mouse position; release or Return then flips the
 * selected state of the path vertices strictly inside it. Path and selection come from the
 * previous helper on construction and pass on to a new resting helper at the end.
 */
#pragma once

#include "draw/MainViewHelpers.h"
#include "mousetools/PathPointSelectionHelperT.h"
#include "mousetools/ScreenPicking.h"

#include "mvc/core/View.h"
#include "tin/core/Polygon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>

#include <cmath>
#include <cstddef>
#include <memory>

namespace landforge {

// The rubber band from the press position: the release (or Return) toggles
// the vertices inside it, without Shift from an empty selection; a click
// without a drag takes a 6-pixel square around the press. Then the resting
// helper.
template <class Helper>
class PathPointsInRectangleSelectionHelperT : public Helper {
public:
    explicit PathPointsInRectangleSelectionHelperT(Helper* previous) : Helper(previous)
    {
        this->addPathOverlays();
        if (mvc::core::View* v = this->mainView()) {
            this->viewHelpers().push_back(std::make_unique<PointsMainViewHelper>(this->selectedPoints(), v));
            // The overlay gets the address of the member, so the band must be changed in place, as
            // mouseMoveEvent does.
            this->viewHelpers().push_back(std::make_unique<PolygonMainViewHelper>(&m_rubberBand, v));
        }
    }

    MainViewSelectionHelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        rectanglePolygonFromScreenPoints(&m_rubberBand, QPointF(this->m_pressPosition), QPointF(event->pos()), view);
        this->refreshView(view);
        return this;
    }

    MainViewSelectionHelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        // With the old selection gone, the toggling below amounts to a plain select; with Shift it
        // adds and removes.
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            this->m_selectedIndices.clear();
        }
        const QPoint press = this->m_pressPosition;
        // The band is empty only if no move came before the release. A press at (100, 50) then
        // gives the square from (97, 47) to (103, 53); a release 3 or more pixels away leaves the
        // band empty, which selects nothing.
        if (m_rubberBand.points().empty() && std::abs(event->pos().x() - press.x()) < 3 &&
            std::abs(event->pos().y() - press.y()) < 3) {
            rectanglePolygonFromScreenPoints(&m_rubberBand, QPointF(press.x() - 3, press.y() - 3),
                                             QPointF(press.x() + 3, press.y() + 3), view);
        }
        return toggleInside(view);
    }

    MainViewSelectionHelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override
    {
        if (event->key() == Qt::Key_Return) {
            return toggleInside(view);
        }
        return this;
    }

private:
    MainViewSelectionHelperBase* toggleInside(mvc::core::View* view)
    {
        // erase returns 0 for an index that was not selected. With 1 and 2 selected and 2 and 3 in
        // the band, 1 and 3 remain.
        for (std::size_t i : pathPointIndicesInPolygon(this->path(), m_rubberBand)) {
            if (!this->m_selectedIndices.erase(i)) {
                this->m_selectedIndices.insert(i);
            }
        }
        // Must come before the hand-over: the resting helper's constructor gives the selected
        // points to its overlays before it refreshes them itself.
        this->refreshSelectedPoints();
        this->refreshView(view);
        return new typename Helper::Controller::WaitingSelectionHelper(this);
    }

    tin::core::Polygon m_rubberBand;
};

} // namespace landforge
