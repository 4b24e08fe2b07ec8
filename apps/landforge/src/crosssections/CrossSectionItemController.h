#pragma once

#include "draw/StateEvents.h"
#include "crosssections/CrossSectionItem.h"

#include "mvc/core/Commands.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/util/SelectionHelper.h"
#include "tin/core/Point.h"
#include "tin/core/Point2D.h"
#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"

#include <QPoint>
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
    using HelperBase = guimisc::helper::SelectionHelperT<mvc::core::View, mvc::util::MainViewHelperI>;

    // The base of the mouse states. A helper built from another takes over
    // its press position, its point selection and its path.
    class SelectionHelper : public mvc::util::MainViewSelectionHelperT<CrossSectionItemController> {
    public:
        explicit SelectionHelper(CrossSectionItemController* controller);
        explicit SelectionHelper(SelectionHelper* previous);
        ~SelectionHelper() override;

        std::vector<tin::core::Point>& path() const { return *m_path; }
        const std::unordered_set<std::size_t>& selectedIndices() const { return m_selectedIndices; }
        const std::vector<tin::core::Point>& selectedPoints() const { return m_selectedPoints; }

        // path := the item's {start, end}.
        void loadPath();
        void updateSelectedPoints();
        // The box of the selected points; left unchanged without selection.
        void updateSelectionRect(tin::core::Rect* rect) const;
        void clearPointSelection(mvc::core::View* view);
        virtual void resetSelectionRect() {}

    protected:
        void doFinishSelection(mvc::core::View* view) override;

        QPoint m_pressPosition;
        std::unordered_set<std::size_t> m_selectedIndices;
        std::vector<tin::core::Point> m_selectedPoints;
        bool m_repeat = false;
        std::unique_ptr<std::vector<tin::core::Point>> m_path;
    };

    using VoidSelectionHelper = VoidState<SelectionHelper>;

    // Loads the path from the item and hands the first press to a waiting
    // helper.
    class EntranceSelectionHelper : public SelectionHelper {
    public:
        explicit EntranceSelectionHelper(SelectionHelper* previous);
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
    };

    // The resting state: Return and a double click commit, Escape clears the
    // selection, a press picks, drags or starts a rubber band.
    class WaitingSelectionHelper : public SelectionHelper {
    public:
        explicit WaitingSelectionHelper(SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
        void resetSelectionRect() override;

    private:
        bool hitsSelection(const QPoint& pos, mvc::core::View* view) const;
        tin::core::Rect m_selectionRect;
    };

    // The rubber band from the press position: the release toggles the
    // points inside it (without Shift the selection starts empty).
    class PointsInRectangleSelectionHelper : public SelectionHelper {
    public:
        explicit PointsInRectangleSelectionHelper(SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;

    private:
        void toggleInside();
        tin::core::Polygon m_rubberBand;
    };

    // Drags the selected points; the release commits them as one edit unless
    // two path points coincide.
    class TranslationSelectionHelper : public SelectionHelper {
    public:
        explicit TranslationSelectionHelper(SelectionHelper* previous);
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;

    private:
        std::vector<tin::core::Point> m_startPath;
        tin::core::Rect m_rect;
    };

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

    // The working path of the current mouse state, for the path table.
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
