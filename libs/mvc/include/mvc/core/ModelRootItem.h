#pragma once

#include "mvc/core/ModelItem.h"

#include <map>

class QStandardItemModel;

namespace mvc {
namespace core {

// Root of the item tree; keeps the map from browser rows to items.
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
    void addToMap(ModelItem* item);

    Model* m_model;
    std::map<QStandardItem*, ModelItem*> m_itemMap;
};

} // namespace core
} // namespace mvc
