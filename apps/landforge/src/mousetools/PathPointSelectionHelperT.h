#pragma once

// The selection helpers that edit the points of a path on the main view,
// shared by the controllers that reshape one (a cross section, a path edit):
// PathPointSelectionHelperT holds the working data every helper carries; the
// entrance (PathEntranceSelectionHelperT.h), the resting helper
// (PathWaitingSelectionHelperT.h), the rubber band
// (PathPointsInRectangleSelectionHelperT.h) and the drag
// (PathTranslationSelectionHelperT.h) are written once over it. A
// controller's helper base derives from PathPointSelectionHelperT and gives
// the helpers what differs through small hooks they call on it:
//   addPathOverlays()            the overlays of the path every helper shows first
//   selectionRectPen()           the pen of the selection's box
//   refreshView(view)            the repaint after a rubber band or drag move
//   selectionHit(rect, world)    whether a press at the world point falls on the selection
//   escape(view)                 Escape in the resting helper
//   loadPathFromItem()           the working path from the item
//   mayEdit()                    whether the first press may start editing
// The controller names the helpers EntranceSelectionHelper,
// WaitingSelectionHelper, PointsInRectangleSelectionHelper and
// TranslationSelectionHelper: the templates, or classes derived from them
// where a helper does more.

#include "draw/MainViewHelpers.h"
#include "mousetools/MainViewSelectionHelperT.h"

#include "mvc/core/View.h"
#include "mvc/mousetools/SelectionHelper.h"
#include "tin/core/Point.h"
#include "tin/core/Point2D.h"
#include "tin/core/Rect.h"

#include <QBrush>
#include <QPoint>

#include <cstddef>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace landforge {

// What every helper's event handlers return: the next helper.
using MainViewSelectionHelperBase = mvc::mousetools::MainViewSelectionHelperBase;

// The working data of the path point helpers of controller C: the path, the
// press position and the selected vertices. A helper built from another
// takes them over.
template <class C>
class PathPointSelectionHelperT : public MainViewSelectionHelperT<C> {
public:
    using Controller = C;
    using HelperBase = MainViewSelectionHelperBase;

    explicit PathPointSelectionHelperT(C* controller)
        : MainViewSelectionHelperT<C>(controller), m_path(std::make_unique<std::vector<tin::core::Point>>())
    {}
    explicit PathPointSelectionHelperT(PathPointSelectionHelperT* previous)
        : MainViewSelectionHelperT<C>(previous->controller()), m_pressPosition(previous->m_pressPosition),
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

    // Forgets the selection's box (the resting helper keeps one).
    virtual void clearSelectionRect(mvc::core::View*) {}

protected:
    QPoint m_pressPosition;
    std::unordered_set<std::size_t> m_selectedIndices;
    std::vector<tin::core::Point> m_selectedPoints;

private:
    std::unique_ptr<std::vector<tin::core::Point>> m_path;

protected:
    // Whether a finished edit keeps the current helper.
    bool m_remainAfterFinish = false;
};

} // namespace landforge
