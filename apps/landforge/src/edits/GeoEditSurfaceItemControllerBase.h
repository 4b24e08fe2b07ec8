#pragma once

// The controller base of the surface edits of both kinds.

#include "edits/GeoEditSurfaceItemI.h"

#include "mvc/core/ModelItemController.h"

class QAction;
class QMenu;
class QUndoCommand;

namespace landforge {

// What the controllers of both kinds of edit share: "Edit name", the
// caption as the name, and the deletion refused while a newer edit
// overlaps the edit.
class GeoEditSurfaceItemControllerBase : public mvc::core::ModelItemControllerT<GeoEditSurfaceItemI> {
    Q_OBJECT

public:
    explicit GeoEditSurfaceItemControllerBase(const GeoEditSurfaceItemI* item);
    ~GeoEditSurfaceItemControllerBase() override;

    QAction* editNameAction() const { return m_editNameAction; }
    void handleStandardItemChange() override;
    void addCustomMenuItems(QMenu* menu) override;
    // Warns "%1 is overlapped with %2." and answers false when a newer edit
    // removed one of this edit's added triangles.
    bool checkNotOverlapped();

public slots:
    void editName();
    void deleteMe() override;

protected:
    QUndoCommand* deleteMeCommand(const QString& text) override;

private:
    QAction* m_editNameAction;
};

template <class Item>
class GeoEditSurfaceItemControllerT : public GeoEditSurfaceItemControllerBase {
public:
    explicit GeoEditSurfaceItemControllerT(const Item* item) : GeoEditSurfaceItemControllerBase(item) {}
    Item* item() const { return static_cast<Item*>(GeoEditSurfaceItemControllerBase::item()); }
};

} // namespace landforge
