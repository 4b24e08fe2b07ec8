/*
 * Declares the controller whose actions and import slot work on the group item given to the
 * constructor.
 */
#pragma once

// The controller of the background images: the import of image files.

#include "images/BackgroundImageGroupItem.h"

#include "mvc/core/ModelItemController.h"

class QAction;
class QMenu;
class QToolBar;

namespace landforge {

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
    // The three actions are created in the constructor with the controller as QObject parent,
    // which deletes them; callers of the accessors must not.
    QAction* m_importAction;
    QAction* m_addAction;
    QAction* m_deleteAllAction;
};

} // namespace landforge
