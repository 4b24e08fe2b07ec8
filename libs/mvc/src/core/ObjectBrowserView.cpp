/*
 * Shows items as a tree, turns presses and changes of the current row into signals, and ties four
 * actions to one item at a time. A press is stored with its global position before the base class
 * handles it, so that the signal sent on carries both row and position. The actions are shared by
 * all items: connectActions wires them to one item's controller, and disconnectActions has to run
 * before the next item is wired.
 */
#include "mvc/core/ObjectBrowserView.h"

#include <QHelpEvent>
#include <QToolTip>

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemController.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStandardItem>

namespace mvc {
namespace core {

ObjectBrowserView::ObjectBrowserView(QWidget* parent)
    : QTreeView(parent),
      m_moveUpAction(new QAction(QIcon(QStringLiteral(":/libs/mvc/images/iconItemMoveUp.png")), tr("Move up"), this)),
      m_moveDownAction(
          new QAction(QIcon(QStringLiteral(":/libs/mvc/images/iconItemMoveDown.png")), tr("Move down"), this)),
      m_deleteAction(new QAction(QIcon(QStringLiteral(":/libs/mvc/images/iconDeleteItem.png")), tr("Delete"), this)),
      m_propertyAction(new QAction(QIcon(QStringLiteral(":/libs/mvc/images/iconProperty.png")), tr("Property"), this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderHidden(true);
    connect(this, QOverload<const QModelIndex&>::of(&QAbstractItemView::pressed), this,
            &ObjectBrowserView::handlePress);
}

ObjectBrowserView::~ObjectBrowserView() = default;

void ObjectBrowserView::mousePressEvent(QMouseEvent* event)
{
    // The base class emits its pressed signal from within the call below, and handlePress then
    // reads this position, so it must be stored first.
    m_pressGlobalPos = event->globalPos();
    QTreeView::mousePressEvent(event);
}

void ObjectBrowserView::handlePress(QModelIndex index) { emit pressed(index, m_pressGlobalPos); }

bool ObjectBrowserView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        // Rows with a tool tip of their own are left to the base class.
        if (index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
            const QString text = index.data(Qt::DisplayRole).toString();
            // The row's width as the view lays it out against what it shows.
            const int needed = sizeHintForIndex(index).width();
            // A row that starts at 40 and needs 200 pixels gets the tip in a 220 pixel viewport,
            // since 240 exceeds it; in one of 240 or more it gets none.
            if (visualRect(index).left() + needed > viewport()->width()) {
                QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
            } else {
                QToolTip::hideText();
            }
            return true;
        }
    }
    return QTreeView::viewportEvent(event);
}

void ObjectBrowserView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The old row is announced before the new one, so a listener can let go of the first item
    // before it takes up the second.
    if (previous.isValid()) {
        emit itemDeselected(previous);
    }
    if (current.isValid()) {
        emit itemSelected(current);
    }
    emit selectionChanged();
}

void ObjectBrowserView::select(const QModelIndex& index)
{
    QItemSelectionModel* sm = selectionModel();
    if (!sm) {
        return;
    }
    // Clearing makes the current index invalid, so choosing the row that is already current still
    // leads to a new itemSelected.
    sm->clear();
    sm->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
}

void ObjectBrowserView::connectActions(ModelItem* item)
{
    QStandardItem* row = item->browserItem();
    ModelItemController* controller = item->controller();
    if (row && row->parent()) {
        QStandardItem* parentRow = row->parent();
        // With three siblings, row 0 can only move down and row 2 only up; an only child can do
        // neither.
        if (row->row() > 0) {
            connect(m_moveUpAction, &QAction::triggered, controller, &ModelItemController::moveUp);
        } else {
            m_moveUpAction->setEnabled(false);
        }
        if (row->row() == parentRow->rowCount() - 1) {
            m_moveDownAction->setEnabled(false);
        } else {
            connect(m_moveDownAction, &QAction::triggered, controller, &ModelItemController::moveDown);
        }
    }
    if (item->isDeletable()) {
        connect(m_deleteAction, &QAction::triggered, controller, &ModelItemController::deleteMe);
    }
    connect(m_propertyAction, &QAction::triggered, controller, &ModelItemController::showPropertyDialog);
}

void ObjectBrowserView::disconnectActions()
{
    for (QAction* a : {m_moveUpAction, m_moveDownAction, m_deleteAction, m_propertyAction}) {
        // The null receiver and slot drop all connections of triggered. Otherwise one click would
        // also reach the controllers of items wired earlier. Enabling the action undoes the limits
        // set for a first or last row.
        disconnect(a, &QAction::triggered, nullptr, nullptr);
        a->setEnabled(true);
    }
}

QAction* ObjectBrowserView::moveUpAction() const { return m_moveUpAction; }
QAction* ObjectBrowserView::moveDownAction() const { return m_moveDownAction; }
QAction* ObjectBrowserView::deleteAction() const { return m_deleteAction; }
QAction* ObjectBrowserView::propertyAction() const { return m_propertyAction; }

} // namespace core
} // namespace mvc
