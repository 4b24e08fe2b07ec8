#pragma once

#include "crosssections/CrossSectionItem.h"
#include "mousetools/PathEntranceSelectionHelperT.h"
#include "mousetools/PathPointSelectionHelperT.h"
#include "mousetools/PathPointsInRectangleSelectionHelperT.h"
#include "mousetools/PathTranslationSelectionHelperT.h"
#include "mousetools/PathWaitingSelectionHelperT.h"
#include "mousetools/VoidSelectionHelperT.h"

#include "mvc/core/Commands.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/mousetools/SelectionHelper.h"
#include "tin/core/Point.h"
#include "tin/core/Point2D.h"
#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"

#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QUndoCommand>

#include <memory>
#include <unordered_set>
#include <vector>

class QAction;

namespace landforge {

// The controller of one cross section: its menu ("Show cross section",
// "Edit name", "Edit Path"), its window, the undoable edit of its ends and
// its deletion, and the mouse editing of the ends on the main view.
class CrossSectionItemController : public mvc::core::ModelItemControllerT<CrossSectionItem> {
    Q_OBJECT

public:
    using HelperBase = MainViewSelectionHelperBase;

    // The base of the selection helpers: the working path with its selection
    // (shared with the path edit's helpers) and the hooks they call.
    class SelectionHelper : public PathPointSelectionHelperT<CrossSectionItemController> {
    public:
        using PathPointSelectionHelperT::PathPointSelectionHelperT;

        // path := the item's {start, end}.
        void loadPathFromItem();
        static bool mayEdit() { return true; }
        void clearPointSelection(mvc::core::View* view);

        // The path's polyline.
        void addPathOverlays();
        static QPen selectionRectPen();
        static void refreshView(mvc::core::View* view);
        // A diamond of half-diagonal 3 around one selected point; the box
        // when it is wider and higher than 6, else a diamond around its
        // centre (world units, the point set's inside test).
        bool selectionHit(const tin::core::Rect& rect, const QPointF& world) const;
        // Clears the selection.
        void escape(mvc::core::View* view);

    protected:
        void doFinishSelection(mvc::core::View* view) override;
    };

    // The helpers: none; the item's path until the first press; the resting
    // helper (Return and a double click commit, Escape clears the
    // selection); the rubber band; the drag of the selected ends.
    using VoidSelectionHelper = VoidSelectionHelperT<SelectionHelper>;
    using EntranceSelectionHelper = PathEntranceSelectionHelperT<SelectionHelper>;
    using WaitingSelectionHelper = PathWaitingSelectionHelperT<SelectionHelper>;
    using PointsInRectangleSelectionHelper = PathPointsInRectangleSelectionHelperT<SelectionHelper>;
    using TranslationSelectionHelper = PathTranslationSelectionHelperT<SelectionHelper>;

    // Sets the section's ends to the first and last point of the new path.
    class EditCommand : public QUndoCommand {
    public:
        EditCommand(const QString& text, const std::vector<tin::core::Point2D>& path, CrossSectionItem* item);
        void redo() override;
        void undo() override;

    private:
        CrossSectionItem* m_item;
        std::vector<tin::core::Point2D> m_newPath;
        std::vector<tin::core::Point2D> m_oldPath;
        bool m_firstRedoDone = false;
    };

    // The framework's delete, closing the section's window first.
    class DeleteMeCommand : public mvc::core::DeleteMeCommand {
    public:
        DeleteMeCommand(const QString& text, CrossSectionItem* item);
        void redo() override;
        void undo() override;
    };

    explicit CrossSectionItemController(const CrossSectionItem* item);
    ~CrossSectionItemController() override;

    QAction* showAction() const;
    QAction* renameAction() const;
    QAction* editPathAction() const;

    void handleStandardItemChange() override;
    void addCustomMenuItems(QMenu* menu) override;
    void addToolBarButtons(QToolBar* toolBar) override;

    // Closes the section's window, if one is open, through its MDI
    // sub-window.
    void closeWindow();
    // Pushes an EditCommand "Edit %1" (the caption) for the path.
    void pushEditCommand(const std::vector<tin::core::Point2D>& path);

    // The working path of the current selection helper, for the path table.
    std::vector<tin::core::Point2D> pathPoints() const;
    void setPathPoint(std::size_t index, const tin::core::Point2D& point);
    void insertPathPoint(std::size_t index, const tin::core::Point2D& point);
    void removePathPoint(std::size_t index);

    SelectionHelper* currentSelectionHelper() const;

signals:
    void changed();

public slots:
    void editName();
    void showCrossSectionDialog();
    void closeCrossSectionDialog();
    void clearSelection();
    void deleteMeSilently() override;

private slots:
    void showPathPropertyDialog();

private:
    QUndoCommand* deleteMeCommand(const QString& text) override;
    void installSelectionHelper(SelectionHelper* helper);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace landforge
