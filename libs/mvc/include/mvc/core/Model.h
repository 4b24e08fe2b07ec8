#pragma once

#include "mvc/proj/ProjectItem.h"

#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QStandardItemModel>
#include <QTransform>

#include <memory>

class QMainWindow;
class QMenu;
class QPainter;
class QStandardItem;
class QToolBar;

namespace mvc {
namespace core {

class ModelItem;
class ModelRootItem;
class ObjectBrowserView;
class UserQuestions;
class View;

// Ties one item tree to the object browser, the main view and the operation
// tool bar of a project window.
class Model : public proj::ProjectItem {
    Q_OBJECT

public:
    Model(ObjectBrowserView* objectBrowserView, View* view, QMainWindow* mainWindow, proj::ProjectItem* parent);
    ~Model() override;

    ModelRootItem* rootItem() const;
    void deleteRootItem();

    View* view() const;
    QMainWindow* mainWindow() const;
    // The door through which the model's items and their commands ask the
    // user: the one the application gave, else one over the main window.
    UserQuestions& questions() const;
    // The application gives the model its door (owned from then on).
    void setQuestions(std::unique_ptr<UserQuestions> questions);
    ObjectBrowserView* objectBrowserView() const;
    QToolBar* operationToolBar();
    ModelItem* selectedItem() const;
    QStandardItemModel* qStandardItemModel();

    void select(ModelItem* item) const;
    QRectF boundingBox() const;

    bool preparePaintMainView(const QTransform& transform, const QRectF& area);
    void paintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const;

    void loadFromProjectMainFile(const QDomElement& element) override;
    void saveToProjectMainFile(QXmlStreamWriter* writer) override;
    std::vector<std::string> containedFiles() const override;

    // Called by the main view on a right click (press and release at one
    // place) while an item is selected. Default: shows the selected item's
    // controller's right-click menu at globalPos; nothing without a
    // selection. The menu stays the controller's.
    virtual void showRightClickMenu(const QPoint& globalPos);

    // Called by an item that is being destroyed.
    void forgetItem(ModelItem* item);

protected:
    void setRootItem(ModelRootItem* root);

private slots:
    void handleObjectBrowserPress(QModelIndex index, QPoint globalPos);
    void handleObjectBrowserClick(QModelIndex index);
    void handleObjectBrowserDoubleClick(QModelIndex index);
    void handleObjectBrowserChange(QStandardItem* changeditem);
    // Called when the object browser's selection changed, after the
    // selection and deselection hooks. Default: updates the main view.
    virtual void handleObjectBrowserSelectionChange();
    void handleObjectBrowserSelection(QModelIndex current);
    void handleObjectBrowserDeselection(QModelIndex previous);
    void updateOperationToolBar(QModelIndex index);

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;

    ModelItem* itemFromIndex(const QModelIndex& index) const;
    void addSeparatorIfNeeded();

    QMainWindow* m_mainWindow;
    mutable std::unique_ptr<UserQuestions> m_questions;
    QPointer<View> m_view;
    QPointer<ObjectBrowserView> m_objectBrowserView;
    QStandardItemModel m_itemModel;
    ModelRootItem* m_rootItem = nullptr;
    QPointer<QToolBar> m_operationToolBar;
    QPointer<QMenu> m_rightClickMenu;
    ModelItem* m_selectedItem = nullptr;
};

} // namespace core
} // namespace mvc
