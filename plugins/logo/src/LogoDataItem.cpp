/*
 * Keeps a 2-D actor for the logo in step with a LogoSetting, both owned by the item. The setting's
 * imageSetting does the work: apply() brings the actor up to date after construction, loading and
 * edits, and its controller receives the mouse and resize events. The property dialog edits the
 * same setting object.
 */
#include "LogoDataItem.h"
#include "LogoSetting.h"
#include "LogoSettingEditWidget.h"

#include "GraphicsWindowDataItemUpdateActorSettingDialog.h"
#include "GraphicsWindowSimpleDataModel.h"
#include "VTKGraphicsView.h"

#include <QDomElement>
#include <vtkActor2D.h>
#include <vtkActor2DCollection.h>
#include <vtkRenderer.h>

namespace {

// Null while the item has no data model; apply() is given that null as it stands.
VTKGraphicsView* viewOf(const GraphicsWindowDataItem* item)
{
    return item->dataModel() != nullptr ? item->dataModel()->graphicsView() : nullptr;
}

} // namespace

LogoDataItem::LogoDataItem(GraphicsWindowDataItem* parent)
    : GraphicsWindowDataItem(tr("Logo"), QIcon(":/libs/guibase/images/iconPaper.svg"), parent),
      m_setting(new LogoSetting()), m_actor(vtkActor2D::New())
{
    m_isDeletable = false;
    if (vtkRenderer* r = renderer()) {
        r->AddActor2D(m_actor);
    }
    // The image setting must know its actor and its item before apply() is called below.
    m_setting->imageSetting.setActor(m_actor);
    m_setting->imageSetting.controller()->setItem(this);
    actor2DCollection()->AddItem(m_actor);
    m_setting->imageSetting.apply(viewOf(this));
    updateVisibilityOfActor2DCollection(true);
}

LogoDataItem::~LogoDataItem()
{
    // The actor leaves the renderer and the collection first; Delete() then gives up the reference
    // taken by New() in the constructor. The setting, which was handed the actor, goes last.
    if (vtkRenderer* r = renderer()) {
        r->RemoveActor2D(m_actor);
    }
    actor2DCollection()->RemoveItem(m_actor);
    m_actor->Delete();
    delete m_setting;
}

LogoSetting* LogoDataItem::setting() const { return m_setting; }

vtkActor2D* LogoDataItem::actor() const { return m_actor; }

void LogoDataItem::doLoadFromProjectMainFile(const QDomNode& node)
{
    m_setting->load(node.toElement());
    // Loading changes only the setting; this step carries the loaded values to the actor.
    updateActorSetting();
}

void LogoDataItem::doSaveToProjectMainFile(QXmlStreamWriter& writer) { m_setting->save(&writer); }

void LogoDataItem::mouseMoveEvent(QMouseEvent* event, VTKGraphicsView* view)
{
    m_setting->imageSetting.controller()->handleMouseMoveEvent(event, view, false);
}

void LogoDataItem::mousePressEvent(QMouseEvent* event, VTKGraphicsView* view)
{
    m_setting->imageSetting.controller()->handleMousePressEvent(event, view, false);
}

void LogoDataItem::mouseReleaseEvent(QMouseEvent* event, VTKGraphicsView* view)
{
    m_setting->imageSetting.controller()->handleMouseReleaseEvent(event, view, false);
}

QDialog* LogoDataItem::propertyDialog(QWidget* parent)
{
    auto dialog = new GraphicsWindowDataItemUpdateActorSettingDialog(this, parent);
    // As a child of the dialog the widget is deleted with it, whereas m_setting stays the item's
    // own.
    auto widget = new LogoSettingEditWidget(dialog);
    widget->setSetting(m_setting);
    dialog->setWidget(widget);
    dialog->setWindowTitle(tr("Logo Setting"));
    dialog->resize(100, 100);
    return dialog;
}

void LogoDataItem::showPropertyDialog() { showPropertyDialogModeless(); }

void LogoDataItem::doUpdateActorSetting() { m_setting->imageSetting.apply(viewOf(this)); }

void LogoDataItem::doHandleResize(QResizeEvent* event, VTKGraphicsView* view)
{
    m_setting->imageSetting.controller()->handleResize(event, view);
}
