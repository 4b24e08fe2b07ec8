#pragma once

#include "mvc/core/Commands.h"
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

namespace guimisc {
namespace helper {
class SelectionHelper;
}
} // namespace guimisc

namespace mvc {
namespace util {
class SelectionHelper;
}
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

    virtual void handleStandardItemChange();
    virtual void handleStandardItemClicked();
    virtual void handleStandardItemDoubleClicked();
    virtual void informSelection(View* view);
    virtual void informDeselection(View* view);
    virtual void addCustomMenuItems(QMenu* menu);
    virtual void addToolBarButtons(QToolBar* toolBar);
    virtual void appendAddActionToMenu(QMenu* menu) const;
    virtual void keyPressEvent(QKeyEvent* event, View* view);
    virtual void keyReleaseEvent(QKeyEvent* event, View* view);
    virtual void mouseDoubleClickEvent(QMouseEvent* event, View* view);
    virtual void mouseMoveEvent(QMouseEvent* event, View* view);
    virtual void mousePressEvent(QMouseEvent* event, View* view);
    virtual void mouseReleaseEvent(QMouseEvent* event, View* view);
    virtual void wheelEvent(QWheelEvent* event, View* view);
    virtual void restoreMouseCursorOnMainView(View* view);
    virtual QDialog* propertyDialog(QWidget* parent);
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
    virtual void deleteMe();
    virtual void deleteMeSilently();
    void deleteAllChildItems();
    virtual void deleteAllChildItemsSilently();
    void showPropertyDialog();

protected:
    ModelItemController(const ModelItem* item, util::SelectionHelper* helper);

    void setupCustom();
    util::SelectionHelper* selectionHelper() const;
    void pushUpdateViewCommand(QUndoCommand* command);
    void pushAttachChildAtFrontCommand(const QString& text, ModelItem* child);
    void updateSelectionHelper(guimisc::helper::SelectionHelper* next);

    virtual QUndoCommand* deleteMeCommand(const QString& text);
    virtual QUndoCommand* attachChildAtFrontCommand(const QString& text, ModelItem* child);

private:
    virtual void doInformSelection(View* view);
    virtual void doInformDeselection(View* view);
    virtual void handlePropertyDialogAccepted(QDialog* dialog);

    // Installs the answer of the helper that was asked, unless that helper
    // was replaced while it handled the event.
    void adoptAnswer(util::SelectionHelper* asked, guimisc::helper::SelectionHelper* answer);

    QPointer<QMenu> m_rightClickMenu;
    bool m_selected = false;
    util::SelectionHelper* m_selectionHelper = nullptr;
};

// A controller typed on its item class.
template <class Item>
class ModelItemControllerT : public ModelItemController {
public:
    explicit ModelItemControllerT(const Item* item) : ModelItemController(item) {}

    Item* item() const { return static_cast<Item*>(ModelItemController::item()); }

protected:
    ModelItemControllerT(const Item* item, util::SelectionHelper* helper) : ModelItemController(item, helper) {}
};

} // namespace core
} // namespace mvc
