#pragma once

#include <QPointer>
#include <QUndoCommand>

namespace mvc {
namespace core {

class ModelItem;

// Attaches a child at the front of a parent; undo detaches it. A command
// destroyed while its child is detached deletes the child.
class AttachChildAtFrontCommand : public QUndoCommand {
public:
    AttachChildAtFrontCommand(const QString& text, ModelItem* child, ModelItem* parent);
    ~AttachChildAtFrontCommand() override;
    void redo() override;
    void undo() override;

protected:
    ModelItem* item() const;
    ModelItem* parentItem() const;

private:
    QPointer<ModelItem> m_child;
    QPointer<ModelItem> m_parent;
    bool m_attached = false;
};

// Detaches an item from its parent; undo puts it back at its old row. A
// command destroyed while its item is detached deletes the item.
class DeleteMeCommand : public QUndoCommand {
public:
    DeleteMeCommand(const QString& text, ModelItem* item);
    ~DeleteMeCommand() override;
    void redo() override;
    void undo() override;

protected:
    ModelItem* item() const;

private:
    QPointer<ModelItem> m_item;
    QPointer<ModelItem> m_parent;
    int m_row;
    bool m_attached = true;
};

} // namespace core
} // namespace mvc
