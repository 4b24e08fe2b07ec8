/*
 * Holds one node of the item tree and keeps three structures in step: m_childItems, the rows of
 * the browser tree and the QObject parents. A constructor sets the object parent and may append a
 * row, but only attachChildAt() puts a child into the list. detachChild() takes a child out of the
 * list and the rows yet leaves its object parent, so parentItem() still leads back to the old
 * place for an undo. Bounding boxes, contained files and expand state are gathered by walking
 * m_childItems. View and controller are built on first request.
 */
#include "mvc/core/ModelItem.h"

#include "mvc/core/Model.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/core/ModelItemView.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/UserQuestions.h"
#include "guimisc/xml/XmlSupport.h"

#include <QStandardItem>
#include <QStandardItemModel>
#include <QXmlStreamWriter>

#include <algorithm>

namespace mvc {
namespace core {

namespace {

// The standard icons are read once and shared by every item (kept to the
// end of the process, past the application object).
QIcon standardIcon(ModelItem::StandardIcon icon)
{
    static const QIcon* const folder = new QIcon(QStringLiteral(":/libs/mvc/images/iconFolder.png"));
    static const QIcon* const paper = new QIcon(QStringLiteral(":/libs/mvc/images/iconPaper.png"));
    switch (icon) {
    case ModelItem::Folder: return *folder;
    case ModelItem::Paper: return *paper;
    }
    return QIcon();
}

// The row under which a browser item hangs, or null when it hangs nowhere.
QStandardItem* rowParentOf(QStandardItem* item)
{
    if (!item) {
        return nullptr;
    }
    // QStandardItem::parent() is null for a top-level row too, so the model is asked to tell such
    // a row from one that hangs nowhere.
    if (QStandardItem* p = item->parent()) {
        return p;
    }
    if (QStandardItemModel* m = item->model()) {
        return m->invisibleRootItem();
    }
    return nullptr;
}

} // namespace

ModelItem::ModelItem(const QIcon& icon, const QString& caption, ModelItem* parent, int options) : ProjectItem(parent)
{
    init(icon, caption, parent, options);
}

ModelItem::ModelItem(StandardIcon icon, const QString& caption, ModelItem* parent, int options) : ProjectItem(parent)
{
    init(standardIcon(icon), caption, parent, options);
}

ModelItem::ModelItem(ModelItem* parent) : ProjectItem(parent) {}

ModelItem::ModelItem(RootTag, proj::ProjectItem* parent) : ProjectItem(parent) {}

void ModelItem::init(const QIcon& icon, const QString& caption, ModelItem* parent, int options)
{
    m_browserItem = new QStandardItem(icon, caption);
    m_browserItem->setCheckable(true);
    m_browserItem->setCheckState(Qt::Checked);
    m_browserItem->setEditable((options & Editable) != 0);
    m_isDeletable = (options & Deletable) != 0;
    m_isReorderable = (options & Reorderable) != 0;
    m_isAttachedToModel = true;
    // Under a parent that has no row of its own, the new row hangs nowhere until attachChildAt()
    // places it.
    if (parent && parent->browserItem()) {
        parent->browserItem()->appendRow(m_browserItem);
    }
}

ModelItem::~ModelItem()
{
    if (Model* m = model()) {
        m->forgetItem(this);
    }
    // Leave the parent's list first, so that no walk of the tree (a repaint
    // started by a row removal below) reaches this half-destroyed item.
    if (ModelItem* p = parentItem()) {
        p->unregisterChild(this);
    }
    clearChildItems();
    if (m_browserItem) {
        // removeRow() deletes the items of the row, m_browserItem among them; a row that hangs
        // nowhere has to be deleted directly.
        if (QStandardItem* rp = rowParentOf(m_browserItem)) {
            rp->removeRow(m_browserItem->row());
        } else {
            delete m_browserItem;
        }
        m_browserItem = nullptr;
    }
    delete m_controller;
    m_controller = nullptr;
    delete m_view;
    m_view = nullptr;
}

QStandardItem* ModelItem::browserItem() const { return m_browserItem; }

const std::vector<ModelItem*>& ModelItem::childItems() const { return m_childItems; }

// Null when the QObject parent is of another class, which marks the top of the item tree.
ModelItem* ModelItem::parentItem() const { return qobject_cast<ModelItem*>(QObject::parent()); }

QString ModelItem::caption() const { return m_browserItem ? m_browserItem->text() : QString(); }

std::set<QString> ModelItem::childItemCaptions() const
{
    std::set<QString> captions;
    for (ModelItem* child : m_childItems) {
        captions.insert(child->caption());
    }
    return captions;
}

UserQuestions& ModelItem::questions() const
{
    Model* m = model();
    return m ? m->questions() : questionsWithoutWindow();
}

ModelItemController* ModelItem::controller() const
{
    if (!m_controller) {
        // Stored before setup() runs, because setup() calls code of derived classes that may ask
        // for controller() again and would otherwise build a second one. Building here and not in
        // the constructor lets an override of buildController() take effect.
        m_controller = buildController();
        m_controller->setup();
    }
    return m_controller;
}

ModelItemView* ModelItem::view() const
{
    if (!m_view) {
        m_view = buildView();
    }
    return m_view;
}

// An item at the top without a row puts its children at the top level of the model. An item
// without a row that does have a parent gives null, and its children's rows are then placed
// nowhere.
QStandardItem* ModelItem::childRowParent() const
{
    if (m_browserItem) {
        return m_browserItem;
    }
    if (!parentItem()) {
        if (Model* m = model()) {
            return m->qStandardItemModel()->invisibleRootItem();
        }
    }
    return nullptr;
}

void ModelItem::attachChildAtFront(ModelItem* child) { attachChildAt(child, 0); }

void ModelItem::attachChildAtBack(ModelItem* child) { attachChildAt(child, static_cast<int>(m_childItems.size())); }

// Null, the item itself and a child already in the list are ignored, so a repeated call changes
// nothing.
void ModelItem::attachChildAt(ModelItem* child, int index)
{
    if (!child || child == this || std::find(m_childItems.begin(), m_childItems.end(), child) != m_childItems.end()) {
        return;
    }
    // With three children, an index of 7 becomes 3 and -2 becomes 0.
    index = std::max(0, std::min(index, static_cast<int>(m_childItems.size())));
    if (QStandardItem* row = child->browserItem()) {
        // A row made under this item at construction is placed anew.
        if (QStandardItem* old = rowParentOf(row)) {
            old->takeRow(row->row());
        }
        if (QStandardItem* rp = childRowParent()) {
            rp->insertRow(rowIndexAt(index, rp), row);
        }
    }
    m_childItems.insert(m_childItems.begin() + index, child);
    child->setAttachedToModel(true);
    updateItemMap();
}

// Children without a row make list index and row index differ: with A in row 0, B without a row
// and index 2, the first loop passes over B and returns 1.
int ModelItem::rowIndexAt(int index, QStandardItem* rp) const
{
    // The children's rows come first under rp, in the children's order: the
    // nearest child before index that has a row tells the place at once.
    for (int i = index - 1; i >= 0; --i) {
        if (QStandardItem* r = m_childItems[static_cast<size_t>(i)]->browserItem()) {
            if (rowParentOf(r) == rp) {
                return r->row() + 1;
            }
            break;
        }
    }
    int rowIndex = 0;
    for (int i = 0; i < index; ++i) {
        if (m_childItems[static_cast<size_t>(i)]->browserItem()) {
            ++rowIndex;
        }
    }
    return rowIndex;
}

void ModelItem::detachChild(ModelItem* child)
{
    auto it = std::find(m_childItems.begin(), m_childItems.end(), child);
    if (it == m_childItems.end()) {
        return;
    }
    if (QStandardItem* row = child->browserItem()) {
        if (QStandardItem* rp = rowParentOf(row)) {
            // takeRow() gives the row up without deleting it, so it stays with the child and can
            // be inserted again.
            rp->takeRow(row->row());
        }
    }
    // Taking the row sends signals whose slots may change the list, so the iterator is looked up
    // anew.
    it = std::find(m_childItems.begin(), m_childItems.end(), child);
    if (it != m_childItems.end()) {
        m_childItems.erase(it);
    }
    child->setAttachedToModel(false);
    updateItemMap();
}

// Frees the child at once, with no way to undo it. A pointer that is not in the list is left
// alone.
void ModelItem::deleteChild(ModelItem* child)
{
    if (std::find(m_childItems.begin(), m_childItems.end(), child) == m_childItems.end()) {
        return;
    }
    detachChild(child);
    delete child;
}

void ModelItem::moveUpChild(ModelItem* child)
{
    auto it = std::find(m_childItems.begin(), m_childItems.end(), child);
    if (it == m_childItems.end() || it == m_childItems.begin()) {
        return;
    }
    const int index = static_cast<int>(it - m_childItems.begin());
    detachChild(child);
    // Moving C in A, B, C: its index is 2, detaching leaves A, B, and inserting at 1 gives A, C,
    // B.
    attachChildAt(child, index - 1);
}

void ModelItem::moveDownChild(ModelItem* child)
{
    auto it = std::find(m_childItems.begin(), m_childItems.end(), child);
    if (it == m_childItems.end() || it + 1 == m_childItems.end()) {
        return;
    }
    const int index = static_cast<int>(it - m_childItems.begin());
    detachChild(child);
    // After detaching, the next sibling has slid into index, so index + 1 lies just behind it: B
    // in A, B, C is inserted at 2 and gives A, C, B.
    attachChildAt(child, index + 1);
}

bool ModelItem::isAttachedToModel() const { return m_isAttachedToModel; }
void ModelItem::setAttachedToModel(bool attached) { m_isAttachedToModel = attached; }
bool ModelItem::isDeletable() const { return m_isDeletable; }
bool ModelItem::isReorderable() const { return m_isReorderable; }

// An item without a row cannot be unchecked, so it counts as checked.
bool ModelItem::isChecked() const { return !m_browserItem || m_browserItem->checkState() == Qt::Checked; }

void ModelItem::setChecked()
{
    if (m_browserItem) {
        m_browserItem->setCheckState(Qt::Checked);
    }
}

void ModelItem::setUnchecked()
{
    if (m_browserItem) {
        m_browserItem->setCheckState(Qt::Unchecked);
    }
}

// Looks at the ancestors only, not at this item. A partly checked ancestor does not stop the walk,
// which ends with true at a parent without a row.
bool ModelItem::isAncientChecked() const
{
    ModelItem* p = parentItem();
    if (!p || !p->browserItem()) {
        return true;
    }
    if (p->browserItem()->isCheckable() && p->browserItem()->checkState() == Qt::Unchecked) {
        return false;
    }
    return p->isAncientChecked();
}

void ModelItem::selectBrowserItem() const
{
    Model* m = model();
    // A detached row has no model and so no usable index; expanding and collapsing need the same
    // check.
    if (m && m_browserItem && m->objectBrowserView() && m_browserItem->model()) {
        m->objectBrowserView()->select(m_browserItem->index());
    }
}

void ModelItem::expandBrowserItem() const
{
    Model* m = model();
    if (m && m_browserItem && m->objectBrowserView() && m_browserItem->model()) {
        m->objectBrowserView()->expand(m_browserItem->index());
    }
}

void ModelItem::collapseBrowserItem() const
{
    Model* m = model();
    if (m && m_browserItem && m->objectBrowserView() && m_browserItem->model()) {
        m->objectBrowserView()->collapse(m_browserItem->index());
    }
}

void ModelItem::applyExpandState(ObjectBrowserView* view) const
{
    if (view && m_browserItem && m_browserItem->model()) {
        view->setExpanded(m_browserItem->index(), m_isExpanded);
    }
    for (ModelItem* child : m_childItems) {
        child->applyExpandState(view);
    }
}

void ModelItem::saveExpandState(ObjectBrowserView* view)
{
    if (view && m_browserItem && m_browserItem->model()) {
        m_isExpanded = view->isExpanded(m_browserItem->index());
    }
    for (ModelItem* child : m_childItems) {
        child->saveExpandState(view);
    }
}

QRectF ModelItem::boundingBox() const
{
    // A partly checked item counts as hidden here too, and its whole subtree is left out with it.
    if (m_browserItem && m_browserItem->checkState() != Qt::Checked) {
        return QRectF();
    }
    QRectF box = myBoundingBox();
    for (ModelItem* child : m_childItems) {
        const QRectF r = child->boundingBox();
        // Only a box with neither width nor height is skipped; a flat one, 10 wide and 0 high,
        // still counts.
        if (r.width() == 0 && r.height() == 0) {
            continue;
        }
        // Child boxes (0, 0, 10, 10) and (5, 5, 10, 10), given as x, y, width and height, join to
        // (0, 0, 15, 15).
        box = box.isNull() ? r : box.united(r);
    }
    return box;
}

void ModelItem::saveState(QXmlStreamWriter* writer) const
{
    if (m_browserItem && m_browserItem->isCheckable()) {
        guimisc::xml::XmlSupport::setIntAttribute(writer, QStringLiteral("checkState"),
                                                  static_cast<int>(m_browserItem->checkState()));
    }
    guimisc::xml::XmlSupport::setBooleanAttribute(writer, QStringLiteral("isExpanded"), m_isExpanded);
}

void ModelItem::loadState(const QDomElement& element)
{
    // Without the attribute the state is 0, unchecked, although a new item starts out checked.
    const int state = guimisc::xml::XmlSupport::getIntAttribute(element, QStringLiteral("checkState"), 0);
    if (m_browserItem && m_browserItem->isCheckable()) {
        // Only 1 and 2 pass through; 0, -1 or 5 all become unchecked.
        const int s = (state == Qt::PartiallyChecked || state == Qt::Checked) ? state : Qt::Unchecked;
        m_browserItem->setCheckState(static_cast<Qt::CheckState>(s));
    }
    m_isExpanded = guimisc::xml::XmlSupport::getBooleanAttribute(element, QStringLiteral("isExpanded"), false);
}

void ModelItem::loadFromProjectMainFile(const QDomElement& element)
{
    loadState(element);
    ProjectItem::loadFromProjectMainFile(element);
}

void ModelItem::saveToProjectMainFile(QXmlStreamWriter* writer)
{
    // XML attributes have to be written before the element gets any content, so the state goes out
    // ahead of the base class's part.
    saveState(writer);
    ProjectItem::saveToProjectMainFile(writer);
}

std::vector<std::string> ModelItem::containedFiles() const
{
    std::vector<std::string> files = ProjectItem::containedFiles();
    for (ModelItem* child : m_childItems) {
        const std::vector<std::string> c = child->containedFiles();
        files.insert(files.end(), c.begin(), c.end());
    }
    return files;
}

// Passes the call up to the top item; no map is kept at this level.
void ModelItem::updateItemMap()
{
    if (ModelItem* p = parentItem()) {
        p->updateItemMap();
    }
}

QString ModelItem::itemTypeName() const { return tr("Item"); }

// Climbs the parents and gives null at an item without one, so the model has to come from an
// override further up.
Model* ModelItem::model() const
{
    ModelItem* p = parentItem();
    return p ? p->model() : nullptr;
}

// Called by a dying child, which removes its own row. A child that was already detached is not
// found, and nothing changes.
void ModelItem::unregisterChild(ModelItem* child)
{
    auto it = std::find(m_childItems.begin(), m_childItems.end(), child);
    if (it != m_childItems.end()) {
        m_childItems.erase(it);
        updateItemMap();
    }
}

void ModelItem::clearChildItems()
{
    // The list is taken whole: no walk of the tree reaches a child being
    // destroyed, and no child's destructor shifts the list.
    std::vector<ModelItem*> children;
    children.swap(m_childItems);
    if (children.empty()) {
        return;
    }
    // Runs with the list already empty, so that a map rebuilt further up cannot take in the dying
    // children.
    updateItemMap();
    // The children's rows leave their parents back first, where a removal
    // shifts nothing; each row then goes with its item.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (QStandardItem* row = (*it)->m_browserItem) {
            if (QStandardItem* rp = rowParentOf(row)) {
                rp->takeRow(row->row());
            }
        }
    }
    // Front first: the children leave the object tree in the order they
    // joined it, which costs the same for every child.
    for (ModelItem* child : children) {
        delete child;
    }
}

QRectF ModelItem::myBoundingBox() const { return QRectF(); }

ModelItemView* ModelItem::buildView() const { return new ModelItemView(this); }

ModelItemController* ModelItem::buildController() const { return new ModelItemController(this); }

} // namespace core
} // namespace mvc
