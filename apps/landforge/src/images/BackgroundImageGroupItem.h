#pragma once

// The background images of a project window (element "BackgroundImageGroup"
// of both roots) and the import of image files.

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemController.h"

class QAction;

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

class BackgroundImageGroupItemController : public mvc::core::ModelItemControllerT<BackgroundImageGroupItem> {
    Q_OBJECT

public:
    explicit BackgroundImageGroupItemController(const BackgroundImageGroupItem* item);
    ~BackgroundImageGroupItemController() override;

    void addCustomMenuItems(QMenu* menu) override;
    void addToolBarButtons(QToolBar* toolBar) override;
    void appendAddActionToMenu(QMenu* menu) const override;

    QAction* importAction() const { return m_importAction; }
    QAction* addAction() const { return m_addAction; }

public slots:
    void importImage();

private:
    QAction* m_importAction;
    QAction* m_addAction;
    QAction* m_deleteAllAction;
};

} // namespace landforge
