#pragma once

#include "mvc/core/ModelItem.h"

#include <map>

class QStandardItemModel;

namespace mvc {
namespace core {

// Root of the item tree; keeps the map from browser rows to items. The map
// is rebuilt from the tree at the first look-up after a change, so that
// building a tree of n items costs n attaches, not n map rebuilds.
class ModelRootItem : public ModelItem {
    Q_OBJECT

public:
    explicit ModelRootItem(Model* model);
    ~ModelRootItem() override;

    ModelItem* fromBrowserItem(QStandardItem* item) const;

    void updateItemMap() override;
    Model* model() const override;

protected:
    bool isModified() const override;
    void setModified(bool modified) override;
    bool isAncientChecked() const override;

    QStandardItemModel* qStandardItemModel() const;

private:
    void addToMap(ModelItem* item) const;

    Model* m_model;
    mutable std::map<QStandardItem*, ModelItem*> m_itemMap;
    mutable bool m_itemMapStale = true;
};

} // namespace core
} // namespace mvc
