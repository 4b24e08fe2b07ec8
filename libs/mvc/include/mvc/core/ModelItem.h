#pragma once

#include "mvc/proj/ProjectItem.h"

#include <QIcon>
#include <QRectF>
#include <QString>

#include <set>
#include <vector>

class QMainWindow;
class QStandardItem;

namespace mvc {
namespace core {

class Model;
class ModelItemController;
class ModelItemView;
class ObjectBrowserView;
class UserQuestions;

// A node of the editor's item tree, mirrored by one row of the object
// browser. Owns its children, its controller and its view.
class ModelItem : public proj::ProjectItem {
    Q_OBJECT

public:
    enum StandardIcon { Folder = 0, Paper = 1 };
    enum Option { Editable = 1, Deletable = 2, Reorderable = 4 };

    ModelItem(const QIcon& icon, const QString& caption, ModelItem* parent, int options);
    ModelItem(StandardIcon icon, const QString& caption, ModelItem* parent, int options);
    explicit ModelItem(ModelItem* parent);
    ~ModelItem() override;

    QStandardItem* browserItem() const;
    const std::vector<ModelItem*>& childItems() const;
    ModelItem* parentItem() const;
    QString caption() const;
    std::set<QString> childItemCaptions() const;

    // The door through which the item and its commands ask the user: its
    // model's, else (outside a model) one whose boxes have no parent.
    UserQuestions& questions() const;
    ModelItemController* controller() const;
    ModelItemView* view() const;

    void attachChildAtFront(ModelItem* child);
    void attachChildAtBack(ModelItem* child);
    void attachChildAt(ModelItem* child, int index);
    void detachChild(ModelItem* child);
    void deleteChild(ModelItem* child);
    void moveUpChild(ModelItem* child);
    void moveDownChild(ModelItem* child);

    bool isAttachedToModel() const;
    void setAttachedToModel(bool attached);
    bool isDeletable() const;
    bool isReorderable() const;

    bool isChecked() const;
    void setChecked();
    void setUnchecked();

    void selectBrowserItem() const;
    void expandBrowserItem() const;
    void collapseBrowserItem() const;
    void applyExpandState(ObjectBrowserView* view) const;
    void saveExpandState(ObjectBrowserView* view);

    QRectF boundingBox() const;

    void loadFromProjectMainFile(const QDomElement& element) override;
    void saveToProjectMainFile(QXmlStreamWriter* writer) override;
    std::vector<std::string> containedFiles() const override;

    // Called whenever the item's children change (attach, detach, move, a
    // child destroyed), so that items keeping lookup tables of their
    // descendants can rebuild them. Default: passes the call up to the
    // parent item.
    virtual void updateItemMap();
    // The kind of item as the user reads it, used in the texts of the
    // standard commands and questions ("Delete <kind> <caption>").
    // Default: "Item".
    virtual QString itemTypeName() const;
    // The model the item belongs to, or null while it is outside one.
    // Default: the parent item's model; the root item answers its own. Not
    // owned.
    virtual Model* model() const;

protected:
    struct RootTag {};
    // Used by the root item, whose parent is the model.
    ModelItem(RootTag, proj::ProjectItem* parent);

    // Whether no ancestor's row is unchecked in the object browser. Default:
    // walks up the parents; the root, without a row, counts as checked.
    virtual bool isAncientChecked() const;
    // Called by a child that is being destroyed, before it deletes its own
    // children. Default: drops child from the list of children and calls
    // updateItemMap; the child is not deleted here.
    virtual void unregisterChild(ModelItem* child);

    void clearChildItems();
    void saveState(QXmlStreamWriter* writer) const;
    void loadState(const QDomElement& element);

    // The row under which the children's rows hang: the own row, or the
    // item model's top level for the root.
    QStandardItem* childRowParent() const;

    std::vector<ModelItem*> m_childItems;

private:
    void init(const QIcon& icon, const QString& caption, ModelItem* parent, int options);
    // Row under rp at which a child placed at index goes: after the rows of
    // the children before it.
    int rowIndexAt(int index, QStandardItem* rp) const;

    // The item's own extent in model coordinates, without its children;
    // boundingBox() unites it with the children's. Called only while the
    // item is checked. Default: a null rectangle (nothing to show).
    virtual QRectF myBoundingBox() const;
    // Called once, on the first call of view(), to make the item's view. The
    // item owns the returned view and deletes it with itself. Default: a
    // ModelItemView that draws nothing of its own.
    virtual ModelItemView* buildView() const;
    // Called once, on the first call of controller(), to make the item's
    // controller; setup() runs on it right after. The item owns the returned
    // controller and deletes it with itself. Default: a ModelItemController
    // with no commands of its own.
    virtual ModelItemController* buildController() const;

    QStandardItem* m_browserItem = nullptr;
    mutable ModelItemView* m_view = nullptr;
    mutable ModelItemController* m_controller = nullptr;
    bool m_isAttachedToModel = false;
    bool m_isDeletable = false;
    bool m_isReorderable = false;
    bool m_isExpanded = false;
};

} // namespace core
} // namespace mvc
