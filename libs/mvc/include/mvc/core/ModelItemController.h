#pragma once

#include "mvc/core/Commands.h"
#include "mvc/mousetools/SelectionHelper.h"
#include "mvc/mousetools/SelectionHelperDispatcher.h"
#include "mvc/proj/ProjectItemController.h"

#include <QPointer>
#include <QString>
#include <QUndoCommand>

#include <vector>

class QDialog;
class QKeyEvent;
class QMainWindow;
class QMenu;
class QMouseEvent;
class QToolBar;
class QWheelEvent;
class QWidget;

namespace mvc {
namespace core {

class ModelItem;
class View;

// Base of every item controller: standard commands, right-click menu,
// property dialog and the feeding of main-view events to the current
// selection helper.
class ModelItemController : public proj::ProjectItemController {
    Q_OBJECT

public:
    explicit ModelItemController(const ModelItem* item);
    ~ModelItemController() override;

    void setup();

    ModelItem* item() const;
    bool isSelected() const;
    QMenu* rightClickMenu();
    void updateView();

    // Hooks. The model calls them inside an error guard: an exception
    // leaves them as an error message to the user, not as a crash.

    // Called by the model after the user changed the item's row in the
    // object browser (caption edited, check box toggled); the main view is
    // updated afterwards. Default: nothing.
    virtual void handleStandardItemChange();
    // Called by the model when the user clicks the item's row in the object
    // browser. Default: nothing.
    virtual void handleStandardItemClicked();
    // Called by the model when the user double-clicks the item's row.
    // Default: nothing.
    virtual void handleStandardItemDoubleClicked();
    // Called by the model when the item's row becomes the selected one, with
    // the model's main view (null when it has none). Default: marks the
    // controller selected and calls doInformSelection. Overrides must call
    // this base version.
    virtual void informSelection(View* view);
    // Called by the model when the item's row stops being the selected one.
    // Default: marks the controller not selected and calls
    // doInformDeselection. Overrides must call this base version.
    virtual void informDeselection(View* view);
    // Called once by setup(), when the item first builds its controller, to
    // fill the controller's own right-click menu, and again by the model
    // each time the user right-clicks the item's row, to fill the model's
    // menu (cleared before the call). Default: adds nothing. Actions added
    // belong to the caller of addAction (parent them to the controller).
    virtual void addCustomMenuItems(QMenu* menu);
    // Called by the model after the item's row became the selected one, on
    // the model's operation tool bar, cleared before the call. Default: adds
    // nothing. The tool bar is the model's; actions added should be owned by
    // the controller.
    virtual void addToolBarButtons(QToolBar* toolBar);
    // Called by the main window when it fills its Add menu: every item of
    // the tree, depth first, appends its own add and import actions.
    // Default: adds nothing. The menu is the window's; actions added should
    // be owned by the controller.
    virtual void appendAddActionToMenu(QMenu* menu) const;
    // Main-view input: called by the view for the selected item's controller
    // while no view-wide selection helper is active. The defaults pass the
    // event through the controller's dispatcher to its selection helper, if
    // it has one, and install the helper that it answers with
    // (the controller then owns it and deletes the previous one); without a
    // helper they do nothing. The event and the view stay the caller's.
    virtual void keyPressEvent(QKeyEvent* event, View* view);
    virtual void keyReleaseEvent(QKeyEvent* event, View* view);
    virtual void mouseDoubleClickEvent(QMouseEvent* event, View* view);
    virtual void mouseMoveEvent(QMouseEvent* event, View* view);
    virtual void mousePressEvent(QMouseEvent* event, View* view);
    // Also called for a right click; the view then shows the item's
    // right-click menu after this returns.
    virtual void mouseReleaseEvent(QMouseEvent* event, View* view);
    virtual void wheelEvent(QWheelEvent* event, View* view);
    // Called by the view when a zoom or pan drag ends and the view has set
    // the arrow cursor, so that the item can put back its own cursor.
    // Default: nothing.
    virtual void restoreMouseCursorOnMainView(View* view);
    // The item's property dialog, or null when it has none (the default).
    // Called by showPropertyDialog, which runs the dialog modally, calls
    // handlePropertyDialogAccepted on acceptance and deletes it; and by the
    // model when it builds a right-click menu, only to learn whether a
    // dialog exists (it deletes the dialog at once, with a null parent). The
    // caller owns the returned dialog.
    virtual QDialog* propertyDialog(QWidget* parent);
    // The window that parents the controller's menus, messages and dialogs:
    // by default the item's main window (null outside a model). Not owned.
    virtual QMainWindow* mainWindow() const;

    using AttachChildAtFrontCommand = mvc::core::AttachChildAtFrontCommand;
    using DeleteMeCommand = mvc::core::DeleteMeCommand;

    class DeleteAllChildItemsCommand : public QUndoCommand {
    public:
        DeleteAllChildItemsCommand(const QString& text, ModelItem* item);
        ~DeleteAllChildItemsCommand() override;
        void redo() override;
        void undo() override;

    private:
        QPointer<ModelItem> m_item;
        std::vector<QPointer<ModelItem>> m_children;
        bool m_attached = true;
    };

    class MoveUpCommand : public QUndoCommand {
    public:
        MoveUpCommand(const QString& text, ModelItem* item);
        void redo() override;
        void undo() override;

    private:
        QPointer<ModelItem> m_item;
    };

    class MoveDownCommand : public QUndoCommand {
    public:
        MoveDownCommand(const QString& text, ModelItem* item);
        void redo() override;
        void undo() override;

    private:
        QPointer<ModelItem> m_item;
    };

    // Repaints the main view after the wrapped command's redo and undo.
    class UpdateViewCommand : public QUndoCommand {
    public:
        UpdateViewCommand(QUndoCommand* command, View* view);
        ~UpdateViewCommand() override;
        void redo() override;
        void undo() override;
        int id() const override;
        bool mergeWith(const QUndoCommand* other) override;

        QUndoCommand* command() const { return m_command; }

    private:
        QUndoCommand* m_command;
        QPointer<View> m_view;
    };

public slots:
    void moveUp();
    void moveDown();
    // Connected to the object browser's delete action. Default: asks the user
    // to confirm and then calls deleteMeSilently.
    virtual void deleteMe();
    // Default: pushes deleteMeCommand, wrapped so that the view repaints, on
    // the project's undo stack; an error is reported to the user.
    virtual void deleteMeSilently();
    void deleteAllChildItems();
    // Called by deleteAllChildItems after the user confirmed. Default: pushes
    // an undoable command that detaches every child item (deleted when the
    // command is dropped while they are detached).
    virtual void deleteAllChildItemsSilently();
    void showPropertyDialog();

protected:
    // helper: the first selection helper, or null; its overlays are not
    // drawn until a helper takes its place.
    ModelItemController(const ModelItem* item, mousetools::SelectionHelper* helper);

    void setupCustom();
    mousetools::SelectionHelper* selectionHelper() const;
    void pushUpdateViewCommand(QUndoCommand* command);
    void pushAttachChildAtFrontCommand(const QString& text, ModelItem* child);
    // Installs the helper: the overlays of the current one leave the item
    // view's list, it is deleted, and those of next are appended; then the
    // main view repaints. Null ends the helpers.
    void updateSelectionHelper(mousetools::MainViewSelectionHelperBase* next);

    // The undoable command that deletes the item, made by deleteMeSilently;
    // the caller owns it (it goes onto the undo stack). Default: a
    // DeleteMeCommand that detaches the item from its parent.
    virtual QUndoCommand* deleteMeCommand(const QString& text);
    // The undoable command that attaches child at the front of the item's
    // children, made by pushAttachChildAtFrontCommand; the caller owns it.
    // Default: an AttachChildAtFrontCommand.
    virtual QUndoCommand* attachChildAtFrontCommand(const QString& text, ModelItem* child);

private:
    // Called by informSelection after the controller is marked selected:
    // the place for a kind of item to react to being selected (install view
    // helpers, set a cursor). Default: nothing.
    virtual void doInformSelection(View* view);
    // Called by informDeselection after the controller is marked not
    // selected. Default: nothing.
    virtual void doInformDeselection(View* view);
    // Called by showPropertyDialog when the user accepted the dialog, before
    // the dialog is deleted; the dialog stays showPropertyDialog's. Default:
    // nothing.
    virtual void handlePropertyDialogAccepted(QDialog* dialog);

    QPointer<QMenu> m_rightClickMenu;
    bool m_selected = false;
    mousetools::SelectionHelperDispatcher<mousetools::SelectionHelper> m_helpers;
};

// A controller typed on its item class.
template <class Item>
class ModelItemControllerT : public ModelItemController {
public:
    explicit ModelItemControllerT(const Item* item) : ModelItemController(item) {}

    Item* item() const { return static_cast<Item*>(ModelItemController::item()); }

protected:
    ModelItemControllerT(const Item* item, mousetools::SelectionHelper* helper) : ModelItemController(item, helper) {}
};

} // namespace core
} // namespace mvc
