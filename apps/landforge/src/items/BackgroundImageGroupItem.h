#pragma once

#include "mvc/core/ModelItem.h"

namespace landforge {

// The background images of a project window; new images are attached at its back. Writes nothing of its own into its element yet.
class BackgroundImageGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit BackgroundImageGroupItem(mvc::core::ModelItem* parent);
    ~BackgroundImageGroupItem() override;
};

} // namespace landforge
