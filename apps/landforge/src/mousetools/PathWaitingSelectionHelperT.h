/*
 * Decides what a key or mouse press means while no drag is running. Keys and double clicks keep
 * this helper, while a left press returns a new rubber band or drag helper built from this one,
 * which takes over path, selection and press position. The box of the selected points is kept here
 * for hit testing and has to be recomputed whenever the selection changes.
 */
#pragma once

#include "mousetools/PathPointSelectionHelperT.h"
#include "mousetools/ScreenPicking.h"

#include "mvc/core/View.h"
#include "tin/core/Point.h"
#include "tin/core/Rect.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointF>

#include <cmath>
#include <cstddef>

namespace landforge {

// The resting helper: Return and a double click finish the path (two
// vertices at least), Escape goes to the controller; a left press with Shift
// starts a rubber band, on the selection a drag, on a lone vertex (within 3
// pixels) selects it and drags, elsewhere a rubber band.
template <class Helper>
class PathWaitingSelectionHelperT : public Helper {
public:
    explicit PathWaitingSelectionHelperT(Helper* previous) : Helper(previous)
    {
        this->template addSelectionOverlays<Helper>(m_selectionRect);
        // Drops indices past the path's end and rebuilds the points, from which the next line
        // computes the box.
        this->refreshSelectedPoints();
        this->updateSelectionRect(&m_selectionRect);
        this->m_remainAfterFinish = true;
    }

    MainViewSelectionHelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override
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

    MainViewSelectionHelperBase* mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        this->m_pressPosition = event->pos();
        if (this->path().size() >= 2) {
            this->finishSelection(view);
        }
        return this;
    }

    MainViewSelectionHelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        using Rubber = typename Helper::Controller::PointsInRectangleSelectionHelper;
        using Drag = typename Helper::Controller::TranslationSelectionHelper;
        if (event->button() != Qt::LeftButton) {
            return this;
        }
        // Recorded before any new helper is built, because the constructors copy it and both the
        // band and the drag measure from it.
        this->m_pressPosition = event->pos();
        // Tested before the selection, so a Shift press on a selected vertex starts a band rather
        // than a drag.
        if (event->modifiers() & Qt::ShiftModifier) {
            return new Rubber(this);
        }
        // The check for an empty selection matters because updateSelectionRect leaves the old box
        // in place when nothing is selected.
        if (!this->m_selectedIndices.empty() && hitsSelection(view->rconv(QPointF(event->pos())))) {
            return new Drag(this);
        }
        // A lone vertex is picked only when nothing is selected; otherwise a press off the
        // selection starts a band. The path must not be empty, since nearestPathPointIndex throws
        // on that.
        if (this->m_selectedIndices.empty() && !this->path().empty()) {
            const long i = nearestPathPointIndex(this->path(), QPointF(event->pos()), view);
            if (i >= 0) {
                const tin::core::Point& p = this->path()[static_cast<std::size_t>(i)];
                const QPointF s = view->conv(QPointF(p.x(), p.y()));
                // The nearest vertex may be far away, as the search keeps growing its square. The
                // limit holds per axis: a vertex off by (2.5, 2.5) pixels counts, one off by (3,
                // 0) does not.
                if (std::abs(s.x() - event->pos().x()) < 3 && std::abs(s.y() - event->pos().y()) < 3) {
                    this->m_selectedIndices.insert(static_cast<std::size_t>(i));
                    // The drag helper does not rebuild the points from the indices when
                    // constructed, so without this it would start with no selected points and an
                    // empty box.
                    this->refreshSelectedPoints();
                    this->updateSelectionRect(&m_selectionRect);
                    return new Drag(this);
                }
            }
        }
        return new Rubber(this);
    }

    // Resets the box only; the selected indices and points stay.
    void clearSelectionRect(mvc::core::View*) override { m_selectionRect = tin::core::Rect(); }

    // Whether the world position falls on the current selection.
    bool hitsSelection(const QPointF& world) const { return this->selectionHit(m_selectionRect, world); }

private:
    tin::core::Rect m_selectionRect;
};

} // namespace landforge
