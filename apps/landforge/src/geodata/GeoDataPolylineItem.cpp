/*
 * Holds an open line with its drawing setting, stores both, and paints the line through
 * paintGeoDataShape(). The setting and the caption go into the project's main file, the points
 * into a binary file of their own. Changes reach the top item in two ways: setPolyline() and
 * setSetting() call emitTopChanged() directly, while code that edits the points in place emits
 * geoDataPolylineChanged(), which the constructor connects to the same method.
 */
#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataPolylineItemController.h"

#include "geodata/GeoDataTopItem.h"

#include "guimisc/xml/XmlSupport.h"
#include "mvc/core/UserQuestions.h"
#include "mvc/core/View.h"
#include "tin/core/Polygon.h"
#include "tin/io/BinPolylineExporter.h"
#include "tin/io/BinPolylineImporter.h"

#include <QDomElement>
#include <QStandardItem>
#include <QXmlStreamWriter>

namespace landforge {

// Item

GeoDataPolylineItem::GeoDataPolylineItem(const QString& caption, mvc::core::ModelItem* parent)
    : ModelItem(QIcon(QStringLiteral(":images/iconPolyline.png")), caption, parent, Editable | Deletable | Reorderable),
      m_polyline(new tin::core::Polyline())
{
    // The item starts with an empty line, not a null one, because the bounding box, saving and
    // painting dereference it unchecked.
    connect(this, &GeoDataPolylineItem::geoDataPolylineChanged, this, &GeoDataPolylineItem::emitTopChanged);
}

GeoDataPolylineItem::~GeoDataPolylineItem() = default;

// The top item is expected two levels up, as the parent of the group. If either level is absent or
// the grandparent is of another type, nothing is emitted.
void GeoDataPolylineItem::emitTopChanged() const
{
    mvc::core::ModelItem* group = parentItem();
    if (auto top = dynamic_cast<GeoDataTopItem*>(group ? group->parentItem() : nullptr)) {
        emit top->geoDataPolylineChanged();
    }
}

tin::core::Polyline* GeoDataPolylineItem::polyline() const { return m_polyline.get(); }

void GeoDataPolylineItem::setPolyline(tin::core::Polyline* polyline)
{
    // The previous line is deleted here, so a pointer obtained from polyline() earlier must not be
    // used afterwards.
    m_polyline.reset(polyline);
    emitTopChanged();
}

const GeoDataPolylineSetting& GeoDataPolylineItem::setting() const { return m_setting; }

void GeoDataPolylineItem::setSetting(const GeoDataPolylineSetting& setting)
{
    m_setting.copyValue(setting);
    emitTopChanged();
}

// The finishing gestures named in the text are the ones GeoDataShapeEditor accepts while defining;
// keep them in step.
void GeoDataPolylineItem::showDefineMessage()
{
    questions().tellUnlessSilenced(
        tr("Information"),
        tr("Please define polyline by mouse-clicking. Finish definining by double clicking, or pressing return key."),
        QStringLiteral("geodatapolylineinit"));
}

QString GeoDataPolylineItem::itemTypeName() const { return tr("polyline"); }

void GeoDataPolylineItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    m_setting.load(element);
    browserItem()->setText(guimisc::xml::XmlSupport::getStringAttribute(element, QStringLiteral("caption")));
}

void GeoDataPolylineItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    m_setting.save(writer);
    // QXmlStreamWriter takes attributes only while the start tag is open, so the setting's save()
    // must not write child elements before this.
    writer->writeAttribute(QStringLiteral("caption"), caption());
}

void GeoDataPolylineItem::loadExternalData(const std::string& path)
{
    // The imported line passes into the item's ownership, and the top item hears of it as of any
    // other replacement.
    setPolyline(tin::io::BinPolylineImporter().importPolyline(path.c_str()));
}

void GeoDataPolylineItem::saveExternalData(const std::string& path)
{
    tin::io::BinPolylineExporter().exportPolyline(path.c_str(), *m_polyline);
}

QRectF GeoDataPolylineItem::myBoundingBox() const
{
    if (m_polyline->empty()) {
        return QRectF();
    }
    const tin::core::Rect r = m_polyline->boundingRect();
    // QRectF wants a corner and a size, not two corners: x from 2 to 10 and y from 1 to 5 gives
    // QRectF(2, 1, 8, 4).
    return QRectF(r.xMin(), r.yMin(), r.xMax() - r.xMin(), r.yMax() - r.yMin());
}

mvc::core::ModelItemView* GeoDataPolylineItem::buildView() const { return new GeoDataPolylineItemView(this); }

mvc::core::ModelItemController* GeoDataPolylineItem::buildController() const
{
    return new GeoDataPolylineItemController(this);
}

// View

GeoDataPolylineItemView::GeoDataPolylineItemView(const GeoDataPolylineItem* item) : ModelItemViewT(item) {}
GeoDataPolylineItemView::~GeoDataPolylineItemView() = default;

void GeoDataPolylineItemView::doPaintMainView(QPainter* painter, const QTransform&, const QRectF&) const
{
    // The first flag says the line is not closed, the second that it is not selected, so the
    // vertices are not painted.
    paintGeoDataShape(painter, view(), *item()->polyline(), item()->setting(), false, false);
}

void GeoDataPolylineItemView::doPaintMainViewOnSelected(QPainter* painter, const QTransform&, const QRectF&) const
{
    paintGeoDataShape(painter, view(), *item()->polyline(), item()->setting(), false, true);
}

} // namespace landforge
