#include "items/GeoEditSurfaceGroupItem.h"

#include "molds/MoldsContainer.h"
#include "molds/MoldsContainerBrowser.h"

#include <QDomElement>
#include <QMainWindow>
#include <QXmlStreamWriter>

namespace landforge {

GeoEditSurfaceGroupItem::GeoEditSurfaceGroupItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("GeoEdit Surfaces"), parent, 0), m_moldsContainer(new MoldsContainer(this))
{
    setSubPath("geoEditSurfaceGroupItem");
}

GeoEditSurfaceGroupItem::~GeoEditSurfaceGroupItem() = default;

GeoEditSurfaceGroupItemController* GeoEditSurfaceGroupItem::groupController(const GeoEditSurfaceGroupItem* item)
{
    return static_cast<GeoEditSurfaceGroupItemController*>(item->controller());
}

void GeoEditSurfaceGroupItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    writer->writeStartElement(QStringLiteral("GeoEditSurfaces"));
    writer->writeEndElement();
    writer->writeStartElement(QStringLiteral("MoldsContainer"));
    m_moldsContainer->saveToProjectMainFile(writer);
    writer->writeEndElement();
}

void GeoEditSurfaceGroupItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    const QDomElement molds = element.firstChildElement(QStringLiteral("MoldsContainer"));
    if (!molds.isNull()) {
        m_moldsContainer->loadFromProjectMainFile(molds);
    }
}

mvc::core::ModelItemController* GeoEditSurfaceGroupItem::buildController() const
{
    return new GeoEditSurfaceGroupItemController(this);
}

GeoEditSurfaceGroupItemController::GeoEditSurfaceGroupItemController(const GeoEditSurfaceGroupItem* item)
    : ModelItemControllerT(item)
{
    QMainWindow* window = item->mainWindow();
    m_browser = new MoldsContainerBrowser(window);
    if (window) {
        window->addDockWidget(Qt::RightDockWidgetArea, m_browser);
    }
    m_browser->show();
    m_browser->moldsContainerWidget()->setMoldsContainer(item->moldsContainer());
}

GeoEditSurfaceGroupItemController::~GeoEditSurfaceGroupItemController() { delete m_browser.data(); }

MoldItem* GeoEditSurfaceGroupItemController::selectedMoldItem() const
{
    return m_browser ? m_browser->moldsContainerWidget()->selectedMoldItem() : nullptr;
}

} // namespace landforge
