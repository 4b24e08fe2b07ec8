#pragma once

#include <QPoint>
#include <QTreeView>

class QAction;

namespace mvc {
namespace core {

class ModelItem;

// The tree view of the object browser, with the standard item actions.
class ObjectBrowserView : public QTreeView {
    Q_OBJECT

public:
    explicit ObjectBrowserView(QWidget* parent);
    ~ObjectBrowserView() override;

    void select(const QModelIndex& index);
    void connectActions(ModelItem* item);
    void disconnectActions();

    QAction* moveUpAction() const;
    QAction* moveDownAction() const;
    QAction* deleteAction() const;
    QAction* propertyAction() const;

signals:
    void selectionChanged();
    void itemSelected(QModelIndex selected);
    void itemDeselected(QModelIndex deselected);
    void pressed(QModelIndex index, QPoint globalPos);

public slots:
    void handlePress(QModelIndex index);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    // A row whose name the view cuts short shows the whole name as its tool
    // tip.
    bool viewportEvent(QEvent* event) override;

private:
    using QTreeView::selectionChanged;

    QPoint m_pressGlobalPos;
    QAction* m_moveUpAction;
    QAction* m_moveDownAction;
    QAction* m_deleteAction;
    QAction* m_propertyAction;
};

} // namespace core
} // namespace mvc
