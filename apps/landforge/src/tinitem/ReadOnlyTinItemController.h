#pragma once

// The controller of the TIN items: STL import and export, delete, and the
// undoable set-TIN command that is the only way a TIN is replaced.

#include "tinitem/TinItem.h"

#include "mvc/core/ModelItemController.h"
#include "tin/core/Tin.h"

#include <QUndoCommand>

#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace landforge {

class ReadOnlyTinItemController : public mvc::core::ModelItemControllerT<ReadOnlyTinItem> {
    Q_OBJECT

public:
    // Replaces the item's TIN; undo gives back the TIN held before.
    class SetTinCommand : public QUndoCommand {
    public:
        SetTinCommand(const QString& text, ReadOnlyTinItem* item, const tin::core::Tin& tin);
        ~SetTinCommand() override;
        void undo() override;
        void redo() override;

    private:
        tin::core::Tin m_newTin;
        tin::core::Tin m_oldTin;
        ReadOnlyTinItem* m_item;
    };

    explicit ReadOnlyTinItemController(mvc::core::ModelItem* item);
    ~ReadOnlyTinItemController() override;

    // Pushes a SetTinCommand, which runs at once and repaints the view.
    void setTin(const tin::core::Tin& tin, const QString& text);

    void addCustomMenuItems(QMenu* menu) override;
    void addToolBarButtons(QToolBar* toolBar) override;

    // Import and Delete stand in no menu or tool bar (Export alone does);
    // the tests trigger them to load a TIN into the item and to clear it.
    QAction* importAction() const;
    QAction* exportAction() const;
    QAction* deleteAction() const;

public slots:
    void importTin();
    void exportTin();
    void deleteTin();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The item's controller, or null for an item of another kind.
ReadOnlyTinItemController* readOnlyTinItemController(mvc::core::ModelItem* item);

} // namespace landforge
