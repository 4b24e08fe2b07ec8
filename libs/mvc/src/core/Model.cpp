/*
 * Ties the object browser's tree, the main view and the tree of items together. Signals from the
 * browser arrive as indexes, itemFromIndex() turns them into items, and the item's controller then
 * does the work inside ErrorReport::guard(). m_selectedItem is shared: the selection handlers set
 * and clear it, showRightClickMenu() reads it, and forgetItem() drops it when the item dies.
 * Painting, loading and saving are passed on to the root item, and its part is skipped while there
 * is none.
 */
#include "mvc/core/Model.h"

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/core/ModelItemView.h"
#include "mvc/core/ModelRootItem.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/View.h"
#include "mvc/proj/ProjectMainWindowI.h"
#include "mvc/util/ErrorReport.h"
#include "mvc/util/WindowQuestions.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

namespace mvc {
namespace core {

Model::Model(ObjectBrowserView* objectBrowserView, View* view, QMainWindow* mainWindow, proj::ProjectItem* parent)
    : ProjectItem(parent), m_mainWindow(mainWindow), m_view(view), m_objectBrowserView(objectBrowserView)
{
    m_operationToolBar = new QToolBar(tr("Operation ToolBar"), projectMainWindow());
    // QMainWindow::saveState() identifies a tool bar by its object name, so this name has to stay
    // stable.
    m_operationToolBar->setObjectName(QStringLiteral("mvc::core::Model::m_operationToolBar"));
    m_operationToolBar->setIconSize(QSize(16, 16));
    m_rightClickMenu = new QMenu(mainWindow);

    if (m_objectBrowserView) {
        // The model is set before the signals are connected, so setting it cannot call the
        // handlers.
        m_objectBrowserView->setModel(&m_itemModel);
        connect(m_objectBrowserView, QOverload<QModelIndex, QPoint>::of(&ObjectBrowserView::pressed), this,
                &Model::handleObjectBrowserPress);
        connect(m_objectBrowserView, &QAbstractItemView::clicked, this, &Model::handleObjectBrowserClick);
        connect(m_objectBrowserView, &QAbstractItemView::doubleClicked, this, &Model::handleObjectBrowserDoubleClick);
        connect(m_objectBrowserView, QOverload<>::of(&ObjectBrowserView::selectionChanged), this,
                &Model::handleObjectBrowserSelectionChange);
        connect(m_objectBrowserView, &ObjectBrowserView::itemSelected, this, &Model::handleObjectBrowserSelection);
        connect(m_objectBrowserView, &ObjectBrowserView::itemDeselected, this, &Model::handleObjectBrowserDeselection);
    }
    // Connected even without a browser, because check states can also change from code.
    connect(&m_itemModel, &QStandardItemModel::itemChanged, this, &Model::handleObjectBrowserChange);
}

Model::~Model()
{
    // The connections go first: clearing the browser's model and deleting the items both cause
    // signals that would otherwise reach the handlers of an object being destroyed.
    disconnect(&m_itemModel, nullptr, this, nullptr);
    if (m_objectBrowserView) {
        disconnect(m_objectBrowserView, nullptr, this, nullptr);
        // The browser may show another model by now, and that one must stay in place.
        if (m_objectBrowserView->model() == &m_itemModel) {
            m_objectBrowserView->setModel(nullptr);
        }
    }
    if (m_view && m_view->model() == this) {
        m_view->setModel(nullptr);
    }
    // Items remove their rows from m_itemModel as they die, so they have to go while that member
    // still exists.
    deleteRootItem();
    delete m_rightClickMenu.data();
    delete m_operationToolBar.data();
}

ModelRootItem* Model::rootItem() const { return m_rootItem; }

void Model::setRootItem(ModelRootItem* root) { m_rootItem = root; }

void Model::deleteRootItem()
{
    // Cleared first, so that it never points into a tree that is being deleted.
    m_selectedItem = nullptr;
    delete m_rootItem;
    m_rootItem = nullptr;
}

View* Model::view() const { return m_view; }
QMainWindow* Model::mainWindow() const { return m_mainWindow; }

// The default is made on first use, so setQuestions() can put in another one before that; after
// setQuestions(nullptr) the next call makes the default again. A returned reference is good until
// the next setQuestions().
UserQuestions& Model::questions() const
{
    if (!m_questions) {
        m_questions = std::make_unique<util::WindowQuestions>(m_mainWindow);
    }
    return *m_questions;
}

void Model::setQuestions(std::unique_ptr<UserQuestions> questions) { m_questions = std::move(questions); }
ObjectBrowserView* Model::objectBrowserView() const { return m_objectBrowserView; }
QToolBar* Model::operationToolBar() { return m_operationToolBar; }
ModelItem* Model::selectedItem() const { return m_selectedItem; }
QStandardItemModel* Model::qStandardItemModel() { return &m_itemModel; }

// Called from the destructor of ModelItem; only the selected item has browser actions to unhook.
void Model::forgetItem(ModelItem* item)
{
    if (m_selectedItem == item) {
        m_selectedItem = nullptr;
        if (m_objectBrowserView) {
            m_objectBrowserView->disconnectActions();
        }
    }
}

void Model::select(ModelItem* item) const
{
    // The row of a detached item belongs to no model and has no valid index to select.
    if (item && item->browserItem() && item->browserItem()->model() && m_objectBrowserView) {
        m_objectBrowserView->select(item->browserItem()->index());
    }
}

QRectF Model::boundingBox() const { return m_rootItem ? m_rootItem->boundingBox() : QRectF(); }

std::vector<std::string> Model::containedFiles() const
{
    return m_rootItem ? m_rootItem->containedFiles() : std::vector<std::string>();
}

bool Model::preparePaintMainView(const QTransform& transform, const QRectF& area)
{
    // With no root there is nothing to prepare, so the answer is true.
    return m_rootItem ? m_rootItem->view()->preparePaintMainView(transform, area) : true;
}

void Model::paintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const
{
    if (m_rootItem) {
        m_rootItem->view()->paintMainView(painter, transform, area);
    }
}

void Model::loadFromProjectMainFile(const QDomElement& element)
{
    // loadState() reads the expand flags during the load, so they can be applied to the tree only
    // afterwards.
    ProjectItem::loadFromProjectMainFile(element);
    if (m_objectBrowserView && m_rootItem) {
        m_objectBrowserView->collapseAll();
        m_rootItem->applyExpandState(m_objectBrowserView);
    }
}

void Model::saveToProjectMainFile(QXmlStreamWriter* writer)
{
    // Copies the open and closed state of the rows into the items first, so that saveState()
    // writes the current flags and not older ones.
    if (m_rootItem) {
        m_rootItem->saveExpandState(m_objectBrowserView);
    }
    ProjectItem::saveToProjectMainFile(writer);
}

void Model::doLoadFromProjectMainFile(const QDomElement& element)
{
    if (m_rootItem) {
        m_rootItem->loadFromProjectMainFile(element);
    }
}

void Model::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    if (m_rootItem) {
        m_rootItem->saveToProjectMainFile(writer);
    }
}

void Model::showRightClickMenu(const QPoint& globalPos)
{
    if (!m_selectedItem) {
        return;
    }
    // This menu belongs to the controller and was filled once by setup(), unlike m_rightClickMenu,
    // which is rebuilt at each right press.
    QMenu* menu = m_selectedItem->controller()->rightClickMenu();
    if (menu) {
        menu->move(globalPos);
        menu->show();
    }
}

ModelItem* Model::itemFromIndex(const QModelIndex& index) const
{
    // An index from another model must not be looked up in m_itemModel.
    if (!index.isValid() || !m_rootItem || index.model() != &m_itemModel) {
        return nullptr;
    }
    return m_rootItem->fromBrowserItem(m_itemModel.itemFromIndex(index));
}

// Keeps groups of entries apart without a leading or doubled line: an empty menu gets no
// separator, nor does one that already ends in one.
void Model::addSeparatorIfNeeded()
{
    const QList<QAction*> actions = m_rightClickMenu->actions();
    if (!actions.isEmpty() && !actions.last()->isSeparator()) {
        m_rightClickMenu->addSeparator();
    }
}

void Model::handleObjectBrowserPress(QModelIndex index, QPoint globalPos)
{
    // The comparison is exact, so the right button held together with the left one opens no menu.
    if (QApplication::mouseButtons() != Qt::RightButton) {
        return;
    }
    m_rightClickMenu->clear();
    ModelItem* item = itemFromIndex(index);
    if (!item) {
        return;
    }
    util::ErrorReport::guard(m_mainWindow, [&] {
        ModelItemController* controller = item->controller();
        controller->addCustomMenuItems(m_rightClickMenu);
        if (item->isReorderable() && m_objectBrowserView) {
            addSeparatorIfNeeded();
            m_rightClickMenu->addAction(m_objectBrowserView->moveUpAction());
            m_rightClickMenu->addAction(m_objectBrowserView->moveDownAction());
        }
        if (item->isDeletable() && m_objectBrowserView) {
            addSeparatorIfNeeded();
            m_rightClickMenu->addAction(m_objectBrowserView->deleteAction());
        }
        // The dialog is built only to learn whether the item has one, and is deleted without being
        // shown.
        if (QDialog* dialog = controller->propertyDialog(nullptr)) {
            if (m_objectBrowserView) {
                addSeparatorIfNeeded();
                m_rightClickMenu->addAction(m_objectBrowserView->propertyAction());
            }
            delete dialog;
        }
        m_rightClickMenu->move(globalPos);
        m_rightClickMenu->show();
    });
}

void Model::handleObjectBrowserClick(QModelIndex index)
{
    if (ModelItem* item = itemFromIndex(index)) {
        util::ErrorReport::guard(m_mainWindow, [item] { item->controller()->handleStandardItemClicked(); });
    }
}

void Model::handleObjectBrowserDoubleClick(QModelIndex index)
{
    if (ModelItem* item = itemFromIndex(index)) {
        util::ErrorReport::guard(m_mainWindow, [item] { item->controller()->handleStandardItemDoubleClicked(); });
    }
}

// Runs for clicks on a check box and also for setCheckState() calls from code, such as those in
// loadState().
void Model::handleObjectBrowserChange(QStandardItem* changeditem)
{
    if (!m_rootItem) {
        return;
    }
    ModelItem* item = m_rootItem->fromBrowserItem(changeditem);
    if (!item) {
        return;
    }
    util::ErrorReport::guard(m_mainWindow, [item] { item->controller()->handleStandardItemChange(); });
    if (m_view) {
        m_view->updateView();
    }
}

void Model::handleObjectBrowserSelectionChange()
{
    if (m_view) {
        m_view->updateView();
    }
}

void Model::handleObjectBrowserSelection(QModelIndex current)
{
    ModelItem* item = itemFromIndex(current);
    if (!item) {
        return;
    }
    util::ErrorReport::guard(m_mainWindow, [&] {
        // If informSelection() throws, the lines after it do not run and m_selectedItem keeps its
        // earlier value.
        item->controller()->informSelection(m_view);
        m_selectedItem = item;
        if (m_objectBrowserView) {
            m_objectBrowserView->connectActions(item);
        }
        // Added once: adding a tool bar the window already holds would move
        // it to the end of the top area, onto another row, and so change the
        // size of everything below it.
        QMainWindow* w = projectMainWindow();
        if (w && w->toolBarArea(m_operationToolBar) == Qt::NoToolBarArea) {
            w->addToolBar(m_operationToolBar);
        }
        m_operationToolBar->show();
        updateOperationToolBar(current);
    });
}

void Model::handleObjectBrowserDeselection(QModelIndex previous)
{
    // Cleared whatever it holds, so on a move from row A to row B this handler has to run before
    // handleObjectBrowserSelection().
    m_selectedItem = nullptr;
    ModelItem* item = itemFromIndex(previous);
    if (!item) {
        return;
    }
    util::ErrorReport::guard(m_mainWindow, [&] { item->controller()->informDeselection(m_view); });
    if (m_objectBrowserView) {
        m_objectBrowserView->disconnectActions();
    }
}

void Model::updateOperationToolBar(QModelIndex index)
{
    // The buttons of the earlier item go even when index leads to no item.
    m_operationToolBar->clear();
    if (ModelItem* item = itemFromIndex(index)) {
        util::ErrorReport::guard(m_mainWindow, [&] { item->controller()->addToolBarButtons(m_operationToolBar); });
    }
}

} // namespace core
} // namespace mvc
