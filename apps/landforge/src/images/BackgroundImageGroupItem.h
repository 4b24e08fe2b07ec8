#pragma once

// The background images of a project window (element "BackgroundImageGroup"
// of both roots) and the loading of image files; the import command is the
// controller's (BackgroundImageGroupItemController.h).

#include "mvc/core/ModelItem.h"

namespace landforge {

class BackgroundImageItem;

class BackgroundImageGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit BackgroundImageGroupItem(mvc::core::ModelItem* parent);
    ~BackgroundImageGroupItem() override;

    // Loads an image file (through an ASCII-named copy in the work folder,
    // world files included) into a new item whose parent is the group but
    // which is not yet one of its children. Throws
    // common::exception::RuntimeException.
    BackgroundImageItem* loadImageItem(const QString& path);

    QString itemTypeName() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemController* buildController() const override;
};

} // namespace landforge
