#pragma once

#include "molds/DetailView.h"
#include "mousetools/VoidSelectionHelperT.h"

#include "mold/core/Mold.h"
#include "mvc/mousetools/SelectionHelperT.h"
#include "mvc/mousetools/SelectionHelperDispatcher.h"
#include "mvc/proj/ProjectItemController.h"
#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"

#include <QMenu>
#include <QPoint>
#include <QPointF>

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

class QAction;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace landforge {

class MoldItem;
class MoldItemPropertyDialog;

// Edits the profile of the mold item shown in the detail view: draws a new
// profile, selects, drags, inserts and deletes vertices on a working copy
// and copies it into the item when a gesture is finished. Pushes no undo
// command.
class MoldItemController : public mvc::proj::ProjectItemController {
    Q_OBJECT

public:
    using HelperBase = mvc::mousetools::SelectionHelperT<DetailView, MoldDetailViewHelperI>;

    // The data every helper shares; a new helper takes it over from the one
    // it is made from.
    class SelectionHelper : public HelperBase {
    public:
        SelectionHelper(MoldItemController* controller, std::unique_ptr<MoldItem> workingItem);
        explicit SelectionHelper(SelectionHelper* previous);
        ~SelectionHelper() override;

        HelperBase* mousePressEvent(QMouseEvent* event, DetailView* view) override;

        MoldItemController* controller() const { return m_controller; }
        MoldItem* workingItem() const { return m_workingItem.get(); }
        void copyWorkingMoldToItem();
        void refreshSelectedPositions();
        void updateSelectionRect(tin::core::Rect* rect);
        void deleteSelectedPoints();
        std::size_t selectedCount() const { return m_selectedPositions.size(); }
        const std::unordered_set<std::size_t>& selectedIndices() const { return m_selectedIndices; }
        const std::vector<QPointF>& selectedPositions() const { return m_selectedPositions; }
        void setGridWidths(double l, double h);
        double gridWidthL() const { return m_gridWidthL; }
        double gridWidthH() const { return m_gridWidthH; }
        void finish(DetailView* view) { finishSelection(view); }

    protected:
        void doFinishSelection(DetailView* view) override;
        // (L, H) of a widget position, snapped to the grid unless Alt is held.
        QPointF snapped(const QPoint& pos, Qt::KeyboardModifiers modifiers, DetailView* view) const;
        DetailView* detailView() const;
        // Toggles the vertices of the working item strictly inside polygon.
        void toggleInside(const tin::core::Polygon& polygon);

        MoldItemController* m_controller;
        std::unique_ptr<MoldItem> m_workingItem;
        QPoint m_pressPosition;
        std::unordered_set<std::size_t> m_selectedIndices;
        std::vector<QPointF> m_selectedPositions;
        double m_gridWidthL = 1.0;
        double m_gridWidthH = 1.0;
    };

    using VoidSelectionHelper = VoidSelectionHelperT<SelectionHelper>;
    class LhSelectionHelper;
    class WaitingSelectionHelper;
    class PointsInRectangleSelectionHelper;
    class TranslationSelectionHelper;
    class AddPointSelectionHelper;

    explicit MoldItemController(mvc::proj::ProjectItem* item);
    ~MoldItemController() override;

    void setupRightClickMenu();
    QWidget* rightClickMenu() { return &m_menu; }
    QAction* addPointAction() const { return m_addPointAction; }
    QAction* deletePointsAction() const { return m_deletePointsAction; }
    MoldItem* moldItem() const { return m_moldItem; }
    SelectionHelper* selectionHelper() const { return m_helpers.helper(); }
    // The detail view's events go to the current helper through it.
    mvc::mousetools::SelectionHelperDispatcher<SelectionHelper>& selectionHelpers() { return m_helpers; }

    void defineMold(const MoldItem* source);
    void startDefinition(mold::core::Mold::EditType type);
    void setGridWidths(double l, double h);
    void attachTableModel(MoldItemPropertyDialog* dialog);
    void setSelectionHelper(HelperBase* next) { m_helpers.install(next); }

public slots:
    void handleMoldDefinition();
    void update();

private slots:
    void addPoint();
    void deletePoints();

private:
    MoldItem* m_moldItem;
    QMenu m_menu;
    QAction* m_addPointAction;
    QAction* m_deletePointsAction;
    // The helpers' overlays are drawn by the item's view.
    mvc::mousetools::SelectionHelperDispatcher<SelectionHelper> m_helpers;
};

// The vertex of the points nearest to the widget position, searched in
// growing squares; throws common::exception::RuntimeException "Empty
// MoldItem." without vertices.
std::size_t findNearestToScreenPoint(const MoldItem& item, const QPoint& pos, DetailView* view);

// Where a vertex at the widget position goes: before the vertex of the
// answered index (the count appends).
std::size_t insertionIndex(const MoldItem& item, const QPoint& pos, DetailView* view);

} // namespace landforge
