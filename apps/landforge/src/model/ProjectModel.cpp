/*
 * Finds the mode-specific accessors of a project from its model or from an item in its tree. Both
 * ways end at a top item, which is then asked by a runtime cast whether it implements the wanted
 * interface.
 */
#include "model/ProjectModel.h"

#include "mvc/core/Model.h"
#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelRootItem.h"

namespace landforge {

namespace {

const mvc::core::ModelItem* topOf(const mvc::core::ModelItem* item)
{
    // A null item falls straight through and is returned as null.
    while (item && item->parentItem()) {
        item = item->parentItem();
    }
    return item;
}

template <typename Accessors>
Accessors* accessorsOf(const mvc::core::ModelItem* top)
{
    // The interfaces are unrelated to ModelItem, so only dynamic_cast can cross over from the
    // item; it gives null for a null top or another kind of root.
    return dynamic_cast<Accessors*>(const_cast<mvc::core::ModelItem*>(top));
}

} // namespace

EditModeProjectModel::~EditModeProjectModel() = default;

CreateModeProjectModel::~CreateModeProjectModel() = default;

EditModeProjectModel* editModeProjectModel(const mvc::core::Model* model)
{
    return model ? accessorsOf<EditModeProjectModel>(model->rootItem()) : nullptr;
}

EditModeProjectModel* editModeProjectModelOf(const mvc::core::ModelItem* item)
{
    return accessorsOf<EditModeProjectModel>(topOf(item));
}

CreateModeProjectModel* createModeProjectModel(const mvc::core::Model* model)
{
    return model ? accessorsOf<CreateModeProjectModel>(model->rootItem()) : nullptr;
}

CreateModeProjectModel* createModeProjectModelOf(const mvc::core::ModelItem* item)
{
    return accessorsOf<CreateModeProjectModel>(topOf(item));
}

} // namespace landforge
