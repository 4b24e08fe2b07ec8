#pragma once

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemController.h"

#include <QPointer>

namespace landforge {

class MoldItem;
class MoldsContainer;
class MoldsContainerBrowser;

// The surface edits of an edit-mode project and their molds. Holds no edits
// yet: it writes an empty "GeoEditSurfaces" followed by its molds in
// "MoldsContainer"; its files lie below "geoEditSurfaceGroupItem".
class GeoEditSurfaceGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit GeoEditSurfaceGroupItem(mvc::core::ModelItem* parent);
    ~GeoEditSurfaceGroupItem() override;

    MoldsContainer* moldsContainer() const { return m_moldsContainer; }
    static class GeoEditSurfaceGroupItemController* groupController(const GeoEditSurfaceGroupItem* item);

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemController* buildController() const override;

    MoldsContainer* m_moldsContainer;
};

// Docks the mold browser on the right of the group's main window and shows
// the group's molds in it.
class GeoEditSurfaceGroupItemController : public mvc::core::ModelItemControllerT<GeoEditSurfaceGroupItem> {
    Q_OBJECT

public:
    explicit GeoEditSurfaceGroupItemController(const GeoEditSurfaceGroupItem* item);
    ~GeoEditSurfaceGroupItemController() override;

    MoldsContainerBrowser* moldsContainerBrowser() const { return m_browser; }
    // The mold selected in the browser, or null.
    MoldItem* selectedMoldItem() const;

private:
    QPointer<MoldsContainerBrowser> m_browser;
};

} // namespace landforge
