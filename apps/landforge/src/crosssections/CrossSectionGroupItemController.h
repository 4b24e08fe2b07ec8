#pragma once

// The controller of the cross sections: sections added by two clicks on the
// main view or from a CSV file, and deleted all at once.

#include "crosssections/CrossSectionGroupItem.h"
#include "mousetools/MainViewSelectionHelperT.h"
#include "mousetools/VoidSelectionHelperT.h"

#include "mvc/core/Commands.h"
#include "mvc/core/ModelItemController.h"
#include "tin/core/Point.h"

#include <QPoint>
#include <QUndoCommand>

#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QToolBar;

namespace landforge {

// Adds sections by two clicks on the main view or from a CSV file, and
// deletes them all.
class CrossSectionGroupItemController : public mvc::core::ModelItemControllerT<CrossSectionGroupItem> {
    Q_OBJECT

public:
    using HelperBase = mvc::mousetools::MainViewSelectionHelperBase;

    class SelectionHelper : public MainViewSelectionHelperT<CrossSectionGroupItemController> {
    public:
        explicit SelectionHelper(CrossSectionGroupItemController* controller);
        // Takes over the previous helper's path.
        explicit SelectionHelper(SelectionHelper* previous);
        ~SelectionHelper() override;

        std::vector<tin::core::Point>& path() const { return *m_path; }
        bool repeat() const { return m_repeat; }

    protected:
        // Adds a section from the first to the last path point and empties
        // the path.
        void doFinishSelection(mvc::core::View* view) override;

        std::unique_ptr<std::vector<tin::core::Point>> m_path;
        QPoint m_pressPosition;
        bool m_repeat = false;
    };

    using VoidSelectionHelper = VoidSelectionHelperT<SelectionHelper>;

    // Two clicks make a section; a floating end follows the cursor; Escape
    // drops the first click, and ends the input on an empty path.
    class PathSelectionHelper : public SelectionHelper {
    public:
        explicit PathSelectionHelper(SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;

    private:
        tin::core::Point m_lastClicked{0, 0};
    };

    // Undo closes the section's window before it detaches the section.
    class AttachChildAtFrontCommand : public mvc::core::AttachChildAtFrontCommand {
    public:
        AttachChildAtFrontCommand(const QString& text, mvc::core::ModelItem* child, mvc::core::ModelItem* group);
        void undo() override;
    };

    // Attaches the sections at the front in list order (so the last of the
    // list ends on top); deletes them when destroyed while detached.
    class AttachChildrenAtFrontCommand : public QUndoCommand {
    public:
        AttachChildrenAtFrontCommand(const QString& text, const std::vector<CrossSectionItem*>& items,
                                     CrossSectionGroupItem* group);
        ~AttachChildrenAtFrontCommand() override;
        void redo() override;
        void undo() override;

    private:
        std::vector<CrossSectionItem*> m_items;
        CrossSectionGroupItem* m_group;
        bool m_attached = false;
    };

    explicit CrossSectionGroupItemController(const CrossSectionGroupItem* item);
    ~CrossSectionGroupItemController() override;

    QAction* addAction() const;
    QAction* importAction() const;
    QAction* deleteAllAction() const;

    void addCustomMenuItems(QMenu* menu) override;
    void addToolBarButtons(QToolBar* toolBar) override;
    void appendAddActionToMenu(QMenu* menu) const override;

    // Pushes "Add new cross section data" with a new section "Cross section
    // %1" (%1 = count + 1) and selects its row.
    void addCrossSection(const tin::core::Point& start, const tin::core::Point& end);
    // The sections of the CSV file (name, startX, startY, endX, endY a
    // line), last line first; stops at the first line that fails, with a
    // warning naming it. A file that cannot be opened gives none.
    static std::vector<CrossSectionItem*> readCsvFile(CrossSectionGroupItem* group, const QString& path);
    // The import of the file (what importCSV does after its file dialog).
    void importCsvFile(const QString& path);

    SelectionHelper* currentSelectionHelper() const;

public slots:
    void lineSelect();
    void deleteAllChildItemsSilently() override;

private slots:
    void importCSV();

private:
    QUndoCommand* attachChildAtFrontCommand(const QString& text, mvc::core::ModelItem* child) override;

    struct Actions;
    std::unique_ptr<Actions> m_actions;
};

} // namespace landforge
