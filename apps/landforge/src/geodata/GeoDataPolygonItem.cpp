#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataPolygonItemController.h"
#include "geodata/GeoDataShapeSetting.h"

#include "geodata/GeoDataGroupItem.h"

#include "guimisc/xml/XmlSupport.h"
#include "mvc/core/UserQuestions.h"
#include "mvc/core/View.h"
#include "tin/core/Polygon.h"
#include "tin/io/BinPolygonExporter.h"
#include "tin/io/BinPolygonImporter.h"

#include <QDomElement>
#include <QPainter>
#include <QStandardItem>
#include <QXmlStreamWriter>

namespace landforge {

// Painting

void paintGeoDataShape(QPainter* painter, mvc::core::View* view, const tin::core::PlaneShape& shape,
                       const GeoDataShapeSetting& setting, bool closed, bool selected)
{
    const std::vector<tin::core::Point2D>& points = shape.points();
    if (points.empty() || !view) {
        return;
    }
    QPolygonF screen;
    screen.reserve(static_cast<int>(points.size()) + 1);
    for (const tin::core::Point2D& p : points) {
        screen << view->conv(QPointF(p.x(), p.y()));
    }
    const QColor color = setting.color.value();
    if (closed) {
        painter->save();
        painter->setBrush(QBrush(color, Qt::SolidPattern));
        painter->setOpacity(setting.opacity.toReal());
        QPolygonF ring = screen;
        ring << screen.front();
        painter->drawPolygon(ring, Qt::OddEvenFill);
        painter->restore();
    }
    painter->save();
    painter->setPen(QPen(color, setting.lineWidth.value(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (!closed) {
        painter->setOpacity(setting.opacity.toReal());
    }
    const int n = screen.size();
    if (closed) {
        painter->drawLine(screen[n - 1], screen[0]);
    }
    for (int i = 0; i + 1 < n; ++i) {
        painter->drawLine(screen[i], screen[i + 1]);
    }
    painter->restore();
    if (selected) {
        painter->save();
        painter->setPen(QPen(color, setting.lineWidth.value() + 4));
        painter->drawPoints(screen);
        painter->restore();
    }
}

// Item

GeoDataPolygonItem::GeoDataPolygonItem(const QString& caption, mvc::core::ModelItem* parent)
    : ModelItem(QIcon(QStringLiteral(":images/iconPolygon.png")), caption, parent, Editable | Deletable | Reorderable),
      m_polygon(new tin::core::Polygon())
{}

GeoDataPolygonItem::~GeoDataPolygonItem() = default;

tin::core::Polygon* GeoDataPolygonItem::polygon() const { return m_polygon.get(); }

void GeoDataPolygonItem::setPolygon(tin::core::Polygon* polygon) { m_polygon.reset(polygon); }

QVariant GeoDataPolygonItem::value() const { return m_value; }

void GeoDataPolygonItem::setValue(const QVariant& value) { m_value = value; }

const GeoDataPolygonSetting& GeoDataPolygonItem::setting() const { return m_setting; }

void GeoDataPolygonItem::setSetting(const GeoDataPolygonSetting& setting) { m_setting.copyValue(setting); }

GeoDataGroupItem* GeoDataPolygonItem::groupItem() const { return dynamic_cast<GeoDataGroupItem*>(parentItem()); }

void GeoDataPolygonItem::showDefineMessage()
{
    questions().tellUnlessSilenced(
        tr("Information"),
        tr("Please define polygon by mouse-clicking. Finish definining by double clicking, or pressing return key."),
        QStringLiteral("geodatapolygoninit"));
}

QString GeoDataPolygonItem::itemTypeName() const { return tr("polygon"); }

void GeoDataPolygonItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    m_setting.load(element);
    browserItem()->setText(guimisc::xml::XmlSupport::getStringAttribute(element, QStringLiteral("caption")));
    m_value = guimisc::xml::XmlSupport::getStringAttribute(element, QStringLiteral("value"), QString(""));
}

void GeoDataPolygonItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    m_setting.save(writer);
    writer->writeAttribute(QStringLiteral("caption"), caption());
    writer->writeAttribute(QStringLiteral("value"), m_value.toString());
}

void GeoDataPolygonItem::loadExternalData(const std::string& path)
{
    m_polygon.reset(tin::io::BinPolygonImporter().importPolygon(path.c_str()));
}

void GeoDataPolygonItem::saveExternalData(const std::string& path)
{
    tin::io::BinPolygonExporter().exportPolygon(path.c_str(), *m_polygon);
}

QRectF GeoDataPolygonItem::myBoundingBox() const
{
    if (m_polygon->empty()) {
        return QRectF();
    }
    const tin::core::Rect r = m_polygon->boundingRect();
    return QRectF(r.xMin(), r.yMin(), r.xMax() - r.xMin(), r.yMax() - r.yMin());
}

mvc::core::ModelItemView* GeoDataPolygonItem::buildView() const { return new GeoDataPolygonItemView(this); }

mvc::core::ModelItemController* GeoDataPolygonItem::buildController() const
{
    return new GeoDataPolygonItemController(this);
}

// View

GeoDataPolygonItemView::GeoDataPolygonItemView(const GeoDataPolygonItem* item) : ModelItemViewT(item) {}
GeoDataPolygonItemView::~GeoDataPolygonItemView() = default;

void GeoDataPolygonItemView::doPaintMainView(QPainter* painter, const QTransform&, const QRectF&) const
{
    paintGeoDataShape(painter, view(), *item()->polygon(), item()->setting(), true, false);
}

void GeoDataPolygonItemView::doPaintMainViewOnSelected(QPainter* painter, const QTransform&, const QRectF&) const
{
    paintGeoDataShape(painter, view(), *item()->polygon(), item()->setting(), true, true);
}

} // namespace landforge
