/*
 * Carries out what the user does to one item: input events go to the installed helper, and changes
 * to the tree leave as undo commands. Those changes go through pushUpdateViewCommand(), so that
 * doing and undoing them repaints the main view. The commands only attach, detach or move items;
 * an item taken out stays alive, along with its controller, while the command that removed it
 * exists. setup() has to follow construction, which ModelItem::controller() sees to. The empty
 * methods are hooks for derived classes.
 */
#include "mvc/core/ModelItemController.h"

#include "mvc/core/Model.h"
#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemView.h"
#include "mvc/core/UserQuestions.h"
#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"

#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QStandardItem>

#include <algorithm>

namespace mvc {
namespace core {

ModelItemController::ModelItemController(const ModelItem* item) : ModelItemController(item, nullptr) {}

// The lambdas look up the view and the model at each call, so building a controller does not build
// the item's view. They write this->item() because the parameter item hides the method.
ModelItemController::ModelItemController(const ModelItem* item, mousetools::SelectionHelper* helper)
    : proj::ProjectItemController(item),
      m_rightClickMenu(new QMenu(item && item->model() ? item->model()->mainWindow() : nullptr)),
      m_helpers(
          helper, [this] { return &this->item()->view()->viewHelpers(); },
          [this] {
              Model* m = this->item()->model();
              if (m && m->view()) {
                  m->view()->update();
              }
          })
{}

ModelItemController::~ModelItemController() { delete m_rightClickMenu.data(); }

// Kept out of the constructor, where the call would not reach a derived class's override. The menu
// is filled this once and then reused by Model::showRightClickMenu().
void ModelItemController::setup() { addCustomMenuItems(m_rightClickMenu); }

void ModelItemController::setupCustom() {}

ModelItem* ModelItemController::item() const
{
    // The downcast is unchecked; it holds because both constructors take a ModelItem.
    return const_cast<ModelItem*>(static_cast<const ModelItem*>(proj::ProjectItemController::item()));
}

bool ModelItemController::isSelected() const { return m_selected; }

QMenu* ModelItemController::rightClickMenu() { return m_rightClickMenu; }

mousetools::SelectionHelper* ModelItemController::selectionHelper() const { return m_helpers.helper(); }

void ModelItemController::updateView()
{
    Model* m = item()->model();
    if (m && m->view()) {
        m->view()->updateView();
    }
}

void ModelItemController::handleStandardItemChange() {}
void ModelItemController::handleStandardItemClicked() {}
void ModelItemController::handleStandardItemDoubleClicked() {}

void ModelItemController::informSelection(View* view)
{
    // Set before the hook runs, so that isSelected() is already right inside it.
    m_selected = true;
    doInformSelection(view);
}

void ModelItemController::informDeselection(View* view)
{
    m_selected = false;
    doInformDeselection(view);
}

void ModelItemController::addCustomMenuItems(QMenu*) {}
void ModelItemController::addToolBarButtons(QToolBar*) {}
void ModelItemController::appendAddActionToMenu(QMenu*) const {}

// The input handlers pass events on unfiltered, so what a key or a click does depends on the
// helper last given to updateSelectionHelper().
void ModelItemController::keyPressEvent(QKeyEvent* event, View* view) { m_helpers.keyPressEvent(event, view); }
void ModelItemController::keyReleaseEvent(QKeyEvent* event, View* view) { m_helpers.keyReleaseEvent(event, view); }
void ModelItemController::mouseDoubleClickEvent(QMouseEvent* event, View* view)
{
    m_helpers.mouseDoubleClickEvent(event, view);
}
void ModelItemController::mouseMoveEvent(QMouseEvent* event, View* view) { m_helpers.mouseMoveEvent(event, view); }
void ModelItemController::mousePressEvent(QMouseEvent* event, View* view) { m_helpers.mousePressEvent(event, view); }
void ModelItemController::mouseReleaseEvent(QMouseEvent* event, View* view)
{
    m_helpers.mouseReleaseEvent(event, view);
}
void ModelItemController::wheelEvent(QWheelEvent* event, View* view) { m_helpers.wheelEvent(event, view); }

void ModelItemController::restoreMouseCursorOnMainView(View*) {}

// Null means the item has no property dialog. The caller owns what is returned and deletes it, as
// Model does when it only wants to know whether there is one.
QDialog* ModelItemController::propertyDialog(QWidget*) { return nullptr; }

QMainWindow* ModelItemController::mainWindow() const
{
    Model* m = item()->model();
    return m ? m->mainWindow() : nullptr;
}

void ModelItemController::updateSelectionHelper(mousetools::MainViewSelectionHelperBase* next)
{
    m_helpers.install(next);
}

void ModelItemController::pushUpdateViewCommand(QUndoCommand* command)
{
    Model* m = item()->model();
    // The wrapper takes ownership of command. Without a model its view is null, and nothing is
    // repainted.
    pushModifyCommand(new UpdateViewCommand(command, m ? m->view() : nullptr));
}

void ModelItemController::pushAttachChildAtFrontCommand(const QString& text, ModelItem* child)
{
    pushUpdateViewCommand(attachChildAtFrontCommand(text, child));
}

QUndoCommand* ModelItemController::deleteMeCommand(const QString& text) { return new DeleteMeCommand(text, item()); }

QUndoCommand* ModelItemController::attachChildAtFrontCommand(const QString& text, ModelItem* child)
{
    return new AttachChildAtFrontCommand(text, child, item());
}

void ModelItemController::moveUp()
{
    util::ErrorReport::guard(mainWindow(), [this] {
        pushUpdateViewCommand(new MoveUpCommand(tr("Move up %1").arg(item()->itemTypeName()), item()));
    });
}

void ModelItemController::moveDown()
{
    util::ErrorReport::guard(mainWindow(), [this] {
        pushUpdateViewCommand(new MoveDownCommand(tr("Move down %1").arg(item()->itemTypeName()), item()));
    });
}

void ModelItemController::deleteMe()
{
    // Both values go in with one arg() call, so a caption that contains "%1" is left as it is.
    const QString text = tr("Are you sure you want to delete %1 %2?").arg(item()->itemTypeName(), item()->caption());
    if (!item()->questions().askYesNo(tr("Warning"), text)) {
        return;
    }
    deleteMeSilently();
}

void ModelItemController::deleteMeSilently()
{
    util::ErrorReport::guard(mainWindow(), [this] {
        // DeleteMeCommand only detaches the item, so this controller is not destroyed in the
        // middle of its own call.
        pushUpdateViewCommand(deleteMeCommand(tr("Delete %1 %2").arg(item()->itemTypeName(), item()->caption())));
    });
}

void ModelItemController::deleteAllChildItems()
{
    if (item()->childItems().empty()) {
        return;
    }
    // With the type name "Item" the question speaks of "all Items"; the name is this item's own,
    // not that of its children.
    const QString text = tr("Are you sure you want to delete all %1s?").arg(item()->itemTypeName());
    if (!item()->questions().askYesNo(tr("Warning"), text)) {
        return;
    }
    deleteAllChildItemsSilently();
}

void ModelItemController::deleteAllChildItemsSilently()
{
    util::ErrorReport::guard(mainWindow(), [this] {
        pushUpdateViewCommand(new DeleteAllChildItemsCommand(tr("Delete all %1s").arg(item()->itemTypeName()), item()));
    });
}

void ModelItemController::showPropertyDialog()
{
    util::ErrorReport::guard(mainWindow(), [this] {
        QDialog* dialog = propertyDialog(mainWindow());
        if (!dialog) {
            return;
        }
        // Frees the dialog on every way out of the block, also when exec() or the accept hook
        // throws.
        struct Deleter {
            QDialog* d;
            ~Deleter() { delete d; }
        } deleter{dialog};
        if (dialog->exec() == QDialog::Accepted) {
            handlePropertyDialogAccepted(dialog);
        }
    });
}

void ModelItemController::doInformSelection(View*) {}
void ModelItemController::doInformDeselection(View*) {}
void ModelItemController::handlePropertyDialogAccepted(QDialog*) {}

// Commands

ModelItemController::DeleteAllChildItemsCommand::DeleteAllChildItemsCommand(const QString& text, ModelItem* item)
    : QUndoCommand(text), m_item(item)
{
    // The command needs its own copy of the list, since detachChild() shortens the item's list
    // while redo() walks through the children.
    for (ModelItem* child : item->childItems()) {
        m_children.emplace_back(child);
    }
}

ModelItemController::DeleteAllChildItemsCommand::~DeleteAllChildItemsCommand()
{
    // After redo() the detached children are the command's to delete; after undo() the tree has
    // them again.
    if (!m_attached) {
        for (auto& child : m_children) {
            delete child.data();
        }
    }
}

void ModelItemController::DeleteAllChildItemsCommand::redo()
{
    if (m_item) {
        for (auto& child : m_children) {
            if (child) {
                m_item->detachChild(child);
            }
        }
    }
    m_attached = false;
}

void ModelItemController::DeleteAllChildItemsCommand::undo()
{
    if (m_item) {
        // Going back to front restores the order: A, B, C return as C, then B, C, then A, B, C.
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            if (*it) {
                m_item->attachChildAtFront(*it);
            }
        }
    }
    m_attached = true;
}

ModelItemController::MoveUpCommand::MoveUpCommand(const QString& text, ModelItem* item)
    : QUndoCommand(text), m_item(item)
{}

void ModelItemController::MoveUpCommand::redo()
{
    if (m_item && m_item->parentItem()) {
        m_item->parentItem()->moveUpChild(m_item);
        // The move takes the row out of the tree for a moment, which drops its selection, so it is
        // selected again.
        m_item->selectBrowserItem();
    }
}

void ModelItemController::MoveUpCommand::undo()
{
    // A move leaves the object parent unchanged, so parentItem() leads to the same list for undo
    // as for redo.
    if (m_item && m_item->parentItem()) {
        m_item->parentItem()->moveDownChild(m_item);
        m_item->selectBrowserItem();
    }
}

ModelItemController::MoveDownCommand::MoveDownCommand(const QString& text, ModelItem* item)
    : QUndoCommand(text), m_item(item)
{}

void ModelItemController::MoveDownCommand::redo()
{
    if (m_item && m_item->parentItem()) {
        m_item->parentItem()->moveDownChild(m_item);
        m_item->selectBrowserItem();
    }
}

void ModelItemController::MoveDownCommand::undo()
{
    if (m_item && m_item->parentItem()) {
        m_item->parentItem()->moveUpChild(m_item);
        m_item->selectBrowserItem();
    }
}

ModelItemController::UpdateViewCommand::UpdateViewCommand(QUndoCommand* command, View* view)
    : QUndoCommand(command ? command->text() : QString()), m_command(command), m_view(view)
{}

ModelItemController::UpdateViewCommand::~UpdateViewCommand() { delete m_command; }

void ModelItemController::UpdateViewCommand::redo()
{
    m_command->redo();
    if (m_view) {
        m_view->update();
    }
}

void ModelItemController::UpdateViewCommand::undo()
{
    m_command->undo();
    if (m_view) {
        m_view->update();
    }
}

// QUndoStack tries to merge two commands only when their ids are equal and not -1, so the wrapper
// reports the id of the command inside.
int ModelItemController::UpdateViewCommand::id() const { return m_command->id(); }

bool ModelItemController::UpdateViewCommand::mergeWith(const QUndoCommand* other)
{
    // Both wrappers are opened, because the inner command has to compare itself with another inner
    // command and not with a wrapper.
    auto o = dynamic_cast<const UpdateViewCommand*>(other);
    return o ? m_command->mergeWith(o->m_command) : false;
}

} // namespace core
} // namespace mvc
