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

    QMainWindow* mainWindow() const;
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

    virtual void updateItemMap();
    virtual QString itemTypeName() const;
    virtual Model* model() const;

protected:
    struct RootTag {};
    // Used by the root item, whose parent is the model.
    ModelItem(RootTag, proj::ProjectItem* parent);

    virtual bool isAncientChecked() const;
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

    virtual QRectF myBoundingBox() const;
    virtual ModelItemView* buildView() const;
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
