/*
 * Undo steps that put a child into an item's child list or take one out. Neither step frees
 * anything while it runs; m_attached records whether the tree holds the item, and a command
 * destroyed while it is false deletes the item itself.
 */
#include "mvc/core/Commands.h"

#include "mvc/core/ModelItem.h"

#include <QStandardItem>

#include <algorithm>

namespace mvc {
namespace core {

AttachChildAtFrontCommand::AttachChildAtFrontCommand(const QString& text, ModelItem* child, ModelItem* parent)
    : QUndoCommand(text), m_child(child), m_parent(parent)
{}

AttachChildAtFrontCommand::~AttachChildAtFrontCommand()
{
    if (!m_attached) {
        delete m_child.data();
    }
}

void AttachChildAtFrontCommand::redo()
{
    if (m_parent && m_child) {
        m_parent->attachChildAtFront(m_child);
    }
    m_attached = true;
}

void AttachChildAtFrontCommand::undo()
{
    if (m_parent && m_child) {
        m_parent->detachChild(m_child);
    }
    m_attached = false;
}

ModelItem* AttachChildAtFrontCommand::item() const { return m_child; }
ModelItem* AttachChildAtFrontCommand::parentItem() const { return m_parent; }

namespace {

// Gives 0 for a null parent and for an item that is not in the list.
int positionOf(ModelItem* parent, ModelItem* item)
{
    if (!parent) {
        return 0;
    }
    const auto& children = parent->childItems();
    auto it = std::find(children.begin(), children.end(), item);
    return it == children.end() ? 0 : static_cast<int>(it - children.begin());
}

} // namespace

// Members are initialised in the order they are declared, so m_parent has to come before m_row.
// With children A, B, C, deleting B stores row 1, and undo() puts it back there.
DeleteMeCommand::DeleteMeCommand(const QString& text, ModelItem* item)
    : QUndoCommand(text), m_item(item), m_parent(item ? item->parentItem() : nullptr), m_row(positionOf(m_parent, item))
{}

DeleteMeCommand::~DeleteMeCommand()
{
    if (!m_attached) {
        delete m_item.data();
    }
}

void DeleteMeCommand::redo()
{
    if (m_parent && m_item) {
        m_parent->detachChild(m_item);
    }
    m_attached = false;
}

void DeleteMeCommand::undo()
{
    if (m_parent && m_item) {
        m_parent->attachChildAt(m_item, m_row);
    }
    m_attached = true;
}

ModelItem* DeleteMeCommand::item() const { return m_item; }

} // namespace core
} // namespace mvc
