/*
 * Forms the top of the item tree, answers for the model it holds and finds the item that belongs
 * to a browser row. The lookup uses a map that updateItemMap only empties and marks stale; the
 * next fromBrowserItem rebuilds it from all descendants.
 */
#include "mvc/core/ModelRootItem.h"

#include "mvc/core/Model.h"

namespace mvc {
namespace core {

ModelRootItem::ModelRootItem(Model* model) : ModelItem(RootTag{}, model), m_model(model) {}

ModelRootItem::~ModelRootItem()
{
    // Children go while the map and the model pointer still exist; the base destructor runs after
    // these members are gone.
    clearChildItems();
    m_itemMap.clear();
}

ModelItem* ModelRootItem::fromBrowserItem(QStandardItem* item) const
{
    if (m_itemMapStale) {
        m_itemMap.clear();
        for (ModelItem* child : m_childItems) {
            addToMap(child);
        }
        m_itemMapStale = false;
    }
    auto it = m_itemMap.find(item);
    return it == m_itemMap.end() ? nullptr : it->second;
}

void ModelRootItem::updateItemMap()
{
    m_itemMap.clear();
    m_itemMapStale = true;
}

void ModelRootItem::addToMap(ModelItem* item) const
{
    if (item->browserItem()) {
        // If two items share a row, emplace keeps the first.
        m_itemMap.emplace(item->browserItem(), item);
    }
    for (ModelItem* child : item->childItems()) {
        addToMap(child);
    }
}

Model* ModelRootItem::model() const { return m_model; }

bool ModelRootItem::isModified() const
{
    return m_model ? static_cast<const proj::ProjectItem*>(m_model)->isModified() : false;
}

void ModelRootItem::setModified(bool modified)
{
    if (m_model) {
        static_cast<proj::ProjectItem*>(m_model)->setModified(modified);
    }
}

bool ModelRootItem::isAncientChecked() const { return false; }

QStandardItemModel* ModelRootItem::qStandardItemModel() const
{
    return m_model ? m_model->qStandardItemModel() : nullptr;
}

} // namespace core
} // namespace mvc
