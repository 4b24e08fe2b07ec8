/*
 * Starts the in-place rename of a surface edit, copies the browser row's text back as its name,
 * and guards its deletion. A deletion goes on to the base class only after the edit's triangles
 * are linked, the edit is usable and no newer edit has taken one of its triangles.
 */
#include "edits/GeoEditSurfaceItemControllerBase.h"

#include "mvc/core/Model.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/util/ErrorReport.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItem>

namespace landforge {

// GeoEditSurfaceItemControllerBase

GeoEditSurfaceItemControllerBase::GeoEditSurfaceItemControllerBase(const GeoEditSurfaceItemI* item)
    : ModelItemControllerT(item), m_editNameAction(new QAction(GeoEditSurfaceItemI::tr("Edit name"), this))
{
    connect(m_editNameAction, &QAction::triggered, this, &GeoEditSurfaceItemControllerBase::editName);
}

GeoEditSurfaceItemControllerBase::~GeoEditSurfaceItemControllerBase() = default;

void GeoEditSurfaceItemControllerBase::editName()
{
    mvc::core::Model* m = item()->model();
    QStandardItem* row = item()->browserItem();
    if (m && m->objectBrowserView() && row) {
        m->objectBrowserView()->edit(row->index());
    }
}

void GeoEditSurfaceItemControllerBase::handleStandardItemChange()
{
    if (QStandardItem* row = item()->browserItem()) {
        item()->setName(row->text());
    }
}

void GeoEditSurfaceItemControllerBase::addCustomMenuItems(QMenu* menu) { menu->addAction(m_editNameAction); }

bool GeoEditSurfaceItemControllerBase::checkNotOverlapped()
{
    // The search stops at the first overlapping edit in group order, so the message names just
    // that one when there are several.
    GeoEditSurfaceItemI* newer = overlappingNewerEdit(item());
    if (!newer) {
        return true;
    }
    QMessageBox::warning(mainWindow(), GeoEditSurfaceItemI::tr("Warning"),
                         GeoEditSurfaceItemI::tr("%1 is overlapped with %2.").arg(item()->caption(), newer->caption()));
    return false;
}

void GeoEditSurfaceItemControllerBase::deleteMe()
{
    mvc::util::ErrorReport::guard(mainWindow(), [this] {
        // Linking comes first: it throws when a triangle has no match. Later calls return quietly
        // although the edit is unusable, so checkUsable has to follow.
        item()->addedTin();
        item()->checkUsable();
        if (checkNotOverlapped()) {
            ModelItemController::deleteMe();
        }
    });
}

QUndoCommand* GeoEditSurfaceItemControllerBase::deleteMeCommand(const QString& text)
{
    return new GeoEditSurfaceItemDeleteCommand(text, item());
}

} // namespace landforge
