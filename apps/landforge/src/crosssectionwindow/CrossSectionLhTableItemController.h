#pragma once

// The controller of the profile view's item, which hands the view's mouse and
// key events to its current selection helper, and the three helpers Init,
// Waiting and PointsInRectangle, each built from the one before and taking
// over its selected rows. Each helper owns the overlays that show it; the
// item keeps the view's overlay list equal to those of the current helper.

#include "crosssectionwindow/CrossSectionLhTableItem.h"

#include "mvc/mousetools/SelectionHelperDispatcher.h"
#include "mvc/mousetools/SelectionHelperT.h"
#include "mvc/proj/ProjectItemController.h"
#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"

#include <QMenu>
#include <QPoint>
#include <QPointF>
#include <QPointer>

#include <cstddef>
#include <unordered_set>
#include <vector>

class QAction;
class QKeyEvent;
class QMouseEvent;

namespace landforge {

class CrossSectionDialog;
class CrossSectionLhView;

// Selects profile points by a click or a dragged rectangle (Shift, or Return
// during the drag, toggles), mirrors the selection into the window's table
// and back, and enables or disables the selected points from its menu.
class CrossSectionLhTableItemController : public mvc::proj::ProjectItemController {
    Q_OBJECT

public:
    using HelperBase = mvc::mousetools::SelectionHelperT<CrossSectionLhView, CrossSectionLhViewHelper>;

    // The data every helper shares; a helper built from another takes it over
    // and leaves the other empty.
    class SelectionHelper : public HelperBase {
    public:
        explicit SelectionHelper(CrossSectionLhTableItemController* controller);
        explicit SelectionHelper(SelectionHelper* previous);
        ~SelectionHelper() override;

        // The rows selected in the table; only the Waiting helper takes them.
        virtual void selectPoints(const CrossSectionRowIndices& indices);

        CrossSectionLhTableItemController* controller() const { return m_controller; }
        const std::unordered_set<std::size_t>& selectedRows() const { return m_selectedRows; }
        const std::vector<QPointF>& selectedPoints() const { return m_selectedPoints; }
        bool showSlope() const { return m_showSlope; }
        void setShowSlope(bool show) { m_showSlope = show; }

    protected:
        CrossSectionLhView* view() const;
        // (L, H) of the selected rows that exist, in the set's order.
        void rebuildSelectedPoints();
        // The slope marks over the table's enabled rows, when shown.
        void addSlopeOverlay();

        CrossSectionLhTableItemController* m_controller;
        QPoint m_pressPosition;
        std::unordered_set<std::size_t> m_selectedRows;
        std::vector<QPointF> m_selectedPoints;
        bool m_showSlope = false;
    };

    // Before the first mouse move over the view: no overlay, no selection
    // taken from the table.
    class InitSelectionHelper : public SelectionHelper {
    public:
        using SelectionHelper::SelectionHelper;
        HelperBase* mouseMoveEvent(QMouseEvent* event, CrossSectionLhView* view) override;
    };

    // The selection shown with its dotted bounding box; a left press starts
    // a rectangle.
    class WaitingSelectionHelper : public SelectionHelper {
    public:
        explicit WaitingSelectionHelper(SelectionHelper* previous);
        HelperBase* mousePressEvent(QMouseEvent* event, CrossSectionLhView* view) override;
        void selectPoints(const CrossSectionRowIndices& indices) override;
        const tin::core::Rect& boundingRect() const { return m_rect; }

    private:
        void updateBoundingRect();
        tin::core::Rect m_rect;
    };

    // The rubber band from the press to the mouse; a release selects (Shift
    // toggles) the points inside, Return toggles them.
    class PointsInRectangleSelectionHelper : public SelectionHelper {
    public:
        explicit PointsInRectangleSelectionHelper(SelectionHelper* previous);
        HelperBase* mouseMoveEvent(QMouseEvent* event, CrossSectionLhView* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, CrossSectionLhView* view) override;
        HelperBase* keyPressEvent(QKeyEvent* event, CrossSectionLhView* view) override;
        const tin::core::Polygon& rubberBand() const { return m_polygon; }

    private:
        // The rectangle between two widget positions, in (L, H).
        void setRectangle(const QPointF& a, const QPointF& b);
        // Toggles the rows inside the rubber band and hands over to Waiting.
        HelperBase* toggleAndFinish(CrossSectionLhView* view);
        tin::core::Polygon m_polygon;
    };

    explicit CrossSectionLhTableItemController(CrossSectionLhTableItem* item);
    ~CrossSectionLhTableItemController() override;

    // Installs the helper: the overlays of the current one leave the item's
    // list, it is destroyed, and those of the next are appended.
    void updateSelectionHelper(HelperBase* next) { m_helpers.install(next); }
    SelectionHelper* selectionHelper() const { return m_helpers.helper(); }
    // The profile view's events go to the current helper through it.
    mvc::mousetools::SelectionHelperDispatcher<SelectionHelper>& selectionHelpers() { return m_helpers; }
    CrossSectionLhTableItem* lhTableItem() const { return m_item; }
    QMenu* contextMenu() { return &m_menu; }
    void setDialog(CrossSectionDialog* window);
    // Shows or hides the slope marks: a new Waiting helper from the current one.
    void setShowSlope(bool show);

public slots:
    void selectPoints(const CrossSectionRowIndices& indices);
    // Selects exactly the rows in the window's table.
    void updateTableSelection(const CrossSectionRowIndices& indices);

private slots:
    void enablePoints();
    void disablePoints();

private:
    void setPointsEnabled(bool enabled);

    CrossSectionLhTableItem* m_item;
    QPointer<CrossSectionDialog> m_window;
    QMenu m_menu;
    QAction* m_enableAction;
    QAction* m_disableAction;
    // The helpers' overlays are those the item paints.
    mvc::mousetools::SelectionHelperDispatcher<SelectionHelper> m_helpers;
};

// Whether (l, h) lies strictly inside the convex polygon: on the same side
// of every edge of non-zero length (more than two such edges needed).
bool insideConvexPolygon(const tin::core::Polygon& polygon, double l, double h);

} // namespace landforge
