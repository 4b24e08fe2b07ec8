/*
 * Draws a graphics window and runs its tree of data items. The data model filters the view's
 * events: mouse events go only to the active item, while a resize starts at the root item and
 * descends through the tree. Items reach the view, its renderer and the undo stack through the
 * model they take from their parent. A setting is changed by pushing a command, which is wrapped
 * so that redo and undo also refresh the item's actors and draw the view again. Items remove
 * themselves from the parent and the model when destroyed, so the model has to outlive its tree.
 */
#include "GraphicsWindowDataItem.h"
#include "GraphicsWindowDataItemUpdateActorSettingDialog.h"
#include "GraphicsWindowSimpleDataModel.h"
#include "VTKGraphicsView.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <memory>
#include <vtkActor2D.h>
#include <vtkActor2DCollection.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderer.h>

// view

VTKGraphicsView::VTKGraphicsView(QWidget* parent)
    : QVTKOpenGLNativeWidget(parent), m_mainRenderer(vtkSmartPointer<vtkRenderer>::New())
{
    auto window = vtkSmartPointer<vtkGenericOpenGLRenderWindow>::New();
    setRenderWindow(window);
    m_mainRenderer->SetBackground(1, 1, 1);
    window->AddRenderer(m_mainRenderer);
}

VTKGraphicsView::~VTKGraphicsView() {}

vtkRenderer* VTKGraphicsView::mainRenderer() const { return m_mainRenderer; }

// An immediate VTK render is done only while the widget is shown; update() then asks Qt to repaint
// the widget.
void VTKGraphicsView::render()
{
    if (isVisible()) {
        renderWindow()->Render();
    }
    update();
}

// data model

namespace {

class RootDataItem : public GraphicsWindowDataItem {
public:
    explicit RootDataItem(GraphicsWindowSimpleDataModel* model) : GraphicsWindowDataItem(QString(), model) {}
};

} // namespace

// The root item receives this model while the model is still under construction, which works
// because the item's constructor only stores the pointer. The view may be null; then no events
// arrive and renderer() of the items returns null.
GraphicsWindowSimpleDataModel::GraphicsWindowSimpleDataModel(VTKGraphicsView* view, QUndoStack* undoStack,
                                                             QObject* parent)
    : QObject(parent), m_view(view), m_undoStack(undoStack), m_rootDataItem(new RootDataItem(this))
{
    if (m_view != nullptr) {
        m_view->installEventFilter(this);
    }
}

GraphicsWindowSimpleDataModel::~GraphicsWindowSimpleDataModel()
{
    if (m_view != nullptr) {
        m_view->removeEventFilter(this);
    }
    // The root has no QObject parent, so it is deleted by hand. It must happen in this body,
    // because the destructors of the items still call activeDataItem() and setActiveDataItem() on
    // the model.
    delete m_rootDataItem;
}

VTKGraphicsView* GraphicsWindowSimpleDataModel::graphicsView() const { return m_view; }

QUndoStack* GraphicsWindowSimpleDataModel::undoStack() const { return m_undoStack; }

GraphicsWindowDataItem* GraphicsWindowSimpleDataModel::rootDataItem() const { return m_rootDataItem; }

GraphicsWindowDataItem* GraphicsWindowSimpleDataModel::activeDataItem() const { return m_activeDataItem; }

// The model does not own the active item. Null means that mouse events reach no item, and an item
// that is destroyed while active resets this to null itself.
void GraphicsWindowSimpleDataModel::setActiveDataItem(GraphicsWindowDataItem* item) { m_activeDataItem = item; }

// Always returns false, so the view still handles each event after the items have seen it.
bool GraphicsWindowSimpleDataModel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (m_activeDataItem != nullptr) {
            m_activeDataItem->mousePressEvent(static_cast<QMouseEvent*>(event), m_view);
        }
        break;
    case QEvent::MouseMove:
        if (m_activeDataItem != nullptr) {
            m_activeDataItem->mouseMoveEvent(static_cast<QMouseEvent*>(event), m_view);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_activeDataItem != nullptr) {
            m_activeDataItem->mouseReleaseEvent(static_cast<QMouseEvent*>(event), m_view);
        }
        break;
    // The resize goes to the whole tree, not just the active item. Qt has already given the view
    // its new size at this point, so items may use view->size().
    case QEvent::Resize: m_rootDataItem->handleResize(static_cast<QResizeEvent*>(event), m_view); break;
    default: break;
    }
    return false;
}

// data item

namespace {

// A command of an item's dialog: undo and redo also update the item's actors.
class UpdateActorSettingCommand : public QUndoCommand {
public:
    // Takes ownership of the command and copies its text, so the undo stack shows the same
    // description as for the bare command.
    UpdateActorSettingCommand(QUndoCommand* command, GraphicsWindowDataItem* item)
        : QUndoCommand(command->text()), m_command(command), m_item(item)
    {}
    void redo() override
    {
        m_command->redo();
        if (m_item != nullptr) {
            m_item->updateActorSetting();
        }
    }
    void undo() override
    {
        m_command->undo();
        if (m_item != nullptr) {
            m_item->updateActorSetting();
        }
    }
    // QUndoStack tries to merge two commands only when their ids are equal and not -1, so the
    // wrapper has to report the id of the inner command.
    int id() const override { return m_command->id(); }
    bool mergeWith(const QUndoCommand* other) override
    {
        auto o = dynamic_cast<const UpdateActorSettingCommand*>(other);
        if (o == nullptr || o->m_item != m_item) {
            return false;
        }
        // The inner command is handed the other inner command, not its wrapper, since it knows
        // nothing of the wrapper type. Commands for different items are refused above.
        return m_command->mergeWith(o->m_command.get());
    }

private:
    std::unique_ptr<QUndoCommand> m_command;
    // Turns null when the item is deleted, as a command can stay on the undo stack longer than its
    // item.
    QPointer<GraphicsWindowDataItem> m_item;
};

} // namespace

// Adds itself to the parent's child list and takes over the parent's data model. The model is read
// once, here, so the parent must already have it. With a null parent the item has no model, and
// functions that need the view return null or do nothing.
GraphicsWindowDataItem::GraphicsWindowDataItem(const QString& caption, const QIcon& icon,
                                               GraphicsWindowDataItem* parent)
    : QObject(parent), m_caption(caption), m_icon(icon), m_parentItem(parent),
      m_dataModel(parent != nullptr ? parent->dataModel() : nullptr),
      m_actor2DCollection(vtkSmartPointer<vtkActor2DCollection>::New())
{
    if (parent != nullptr) {
        parent->m_childItems.push_back(this);
    }
}

GraphicsWindowDataItem::GraphicsWindowDataItem(const QString& caption, GraphicsWindowSimpleDataModel* model)
    : m_caption(caption), m_dataModel(model), m_actor2DCollection(vtkSmartPointer<vtkActor2DCollection>::New())
{}

GraphicsWindowDataItem::~GraphicsWindowDataItem()
{
    // children go first, while this item can still answer them
    const std::vector<GraphicsWindowDataItem*> children = m_childItems;
    // Runs over a copy because each child's destructor erases the child from m_childItems. Leaving
    // the deletion to QObject would be too late: it happens after m_childItems has been destroyed,
    // which those destructors still change.
    for (auto child : children) {
        delete child;
    }
    if (m_parentItem != nullptr) {
        auto& siblings = m_parentItem->m_childItems;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // Without this the event filter would send the next mouse event to a deleted item.
    if (m_dataModel != nullptr && m_dataModel->activeDataItem() == this) {
        m_dataModel->setActiveDataItem(nullptr);
    }
}

const QString& GraphicsWindowDataItem::caption() const { return m_caption; }

const QIcon& GraphicsWindowDataItem::icon() const { return m_icon; }

GraphicsWindowDataItem* GraphicsWindowDataItem::parentItem() const { return m_parentItem; }

const std::vector<GraphicsWindowDataItem*>& GraphicsWindowDataItem::childItems() const { return m_childItems; }

GraphicsWindowSimpleDataModel* GraphicsWindowDataItem::dataModel() const { return m_dataModel; }

vtkRenderer* GraphicsWindowDataItem::renderer() const
{
    if (m_dataModel == nullptr || m_dataModel->graphicsView() == nullptr) {
        return nullptr;
    }
    return m_dataModel->graphicsView()->mainRenderer();
}

vtkActor2DCollection* GraphicsWindowDataItem::actor2DCollection() const { return m_actor2DCollection; }

bool GraphicsWindowDataItem::isDeletable() const { return m_isDeletable; }

bool GraphicsWindowDataItem::isVisible() const { return m_visible; }

// Passes true so that the stored flag alone decides whether the actors show, then draws the view.
void GraphicsWindowDataItem::setVisible(bool visible)
{
    m_visible = visible;
    updateVisibilityOfActor2DCollection(true);
    renderGraphicsView();
}

// Actors show only if both the argument and the item's own flag are true: an item switched off
// stays hidden when called with true. Only this item's collection is changed; child items are not
// visited.
void GraphicsWindowDataItem::updateVisibilityOfActor2DCollection(bool visible)
{
    const bool show = visible && m_visible;
    // The collection keeps its own traversal position, so it must be rewound before each pass.
    m_actor2DCollection->InitTraversal();
    for (vtkActor2D* actor = m_actor2DCollection->GetNextActor2D(); actor != nullptr;
         actor = m_actor2DCollection->GetNextActor2D()) {
        actor->SetVisibility(show ? 1 : 0);
    }
}

void GraphicsWindowDataItem::loadFromProjectMainFile(const QDomNode& node) { doLoadFromProjectMainFile(node); }

void GraphicsWindowDataItem::saveToProjectMainFile(QXmlStreamWriter& writer) { doSaveToProjectMainFile(writer); }

void GraphicsWindowDataItem::updateActorSetting()
{
    doUpdateActorSetting();
    renderGraphicsView();
}

// The item handles the resize before its children do, so a child can rely on what its parent has
// already adjusted.
void GraphicsWindowDataItem::handleResize(QResizeEvent* event, VTKGraphicsView* view)
{
    doHandleResize(event, view);
    // Iterates the live list, so a child must not leave or join this item while it handles the
    // resize.
    for (auto child : m_childItems) {
        child->handleResize(event, view);
    }
}

// Takes ownership of the command and executes it at once, since QUndoStack::push() calls redo().
// Without a stack the command is run once and deleted, so it can't be undone. The caller must not
// run the command beforehand or use the pointer afterwards: the stack may delete it on a merge.
void GraphicsWindowDataItem::pushCommand(QUndoCommand* command)
{
    auto wrapped = new UpdateActorSettingCommand(command, this);
    if (m_dataModel != nullptr && m_dataModel->undoStack() != nullptr) {
        m_dataModel->undoStack()->push(wrapped);
    } else {
        wrapped->redo();
        delete wrapped;
    }
}

void GraphicsWindowDataItem::renderGraphicsView()
{
    if (m_dataModel != nullptr && m_dataModel->graphicsView() != nullptr) {
        m_dataModel->graphicsView()->render();
    }
}

void GraphicsWindowDataItem::doLoadFromProjectMainFile(const QDomNode&) {}

void GraphicsWindowDataItem::doSaveToProjectMainFile(QXmlStreamWriter&) {}

void GraphicsWindowDataItem::mouseMoveEvent(QMouseEvent*, VTKGraphicsView*) {}

void GraphicsWindowDataItem::mousePressEvent(QMouseEvent*, VTKGraphicsView*) {}

void GraphicsWindowDataItem::mouseReleaseEvent(QMouseEvent*, VTKGraphicsView*) {}

QDialog* GraphicsWindowDataItem::propertyDialog(QWidget*) { return nullptr; }

void GraphicsWindowDataItem::showPropertyDialog() {}

void GraphicsWindowDataItem::doUpdateActorSetting() {}

void GraphicsWindowDataItem::doHandleResize(QResizeEvent*, VTKGraphicsView*) {}

// Does nothing for an item without a dialog. The dialog is shown without blocking and deletes
// itself on closing, so no pointer to it is kept here.
void GraphicsWindowDataItem::showPropertyDialogModeless()
{
    QWidget* parent = m_dataModel != nullptr ? m_dataModel->graphicsView() : nullptr;
    QDialog* dialog = propertyDialog(parent != nullptr ? parent->window() : nullptr);
    if (dialog == nullptr) {
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// property dialog

GraphicsWindowDataItemUpdateActorSettingDialog::GraphicsWindowDataItemUpdateActorSettingDialog(
    GraphicsWindowDataItem* item, QWidget* parent)
    : ModifyCommandDialog(parent), m_item(item)
{
    // the dialog edits the item's setting: it goes with the item
    connect(item, &QObject::destroyed, this, &QObject::deleteLater);
}

GraphicsWindowDataItemUpdateActorSettingDialog::~GraphicsWindowDataItemUpdateActorSettingDialog() {}

void GraphicsWindowDataItemUpdateActorSettingDialog::pushCommand(QUndoCommand* command)
{
    if (m_item == nullptr) {
        // The dialog was given ownership of the command, so with the item gone it has to free it.
        delete command;
        return;
    }
    m_item->pushCommand(command);
    m_item->updateActorSetting();
}

// Undoes the top entry of the shared undo stack, so the command applied by the dialog must still
// be the latest one there.
void GraphicsWindowDataItemUpdateActorSettingDialog::cancelAppliedCommand()
{
    if (m_item == nullptr) {
        return;
    }
    QUndoStack* stack = m_item->dataModel() != nullptr ? m_item->dataModel()->undoStack() : nullptr;
    if (stack != nullptr && stack->canUndo()) {
        stack->undo();
    }
    m_item->updateActorSetting();
}
