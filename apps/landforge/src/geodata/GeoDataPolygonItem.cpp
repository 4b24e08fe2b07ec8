/*
 * Holds one geodata polygon with its value and drawing settings, stores it and paints it. Caption,
 * value and settings go into the project's main file, while the vertices are kept in a data file
 * of their own. The painting function works on a plain list of vertices and can draw open lines as
 * well as closed rings; the polygon's view calls it for closed ones, with or without the marks of
 * a selection.
 */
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
#include "tinshp/ShpPolygonWriter.h"

#include <QDomElement>
#include <QPainter>
#include <QPainterPath>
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
    // A closed shape is its rings: the outer one and its holes, each closed
    // by its first vertex, filled together, so that the holes stay open.
    std::vector<int> starts{0};
    if (closed) {
        starts = tinshp::polygonRingStarts(points);
    }
    // The end is added as one more start, so ring r runs from starts[r] to starts[r + 1] - 1. An
    // outer ring of 5 vertices and a hole of 4 give 0, 5, 9: the rings are 0 to 4 and 5 to 8.
    starts.push_back(static_cast<int>(screen.size()));
    if (closed) {
        painter->save();
        painter->setBrush(QBrush(color, Qt::SolidPattern));
        painter->setOpacity(setting.opacity.toReal());
        // Two entries mean a single ring, which can be drawn as a plain polygon without building a
        // path.
        if (starts.size() == 2) {
            QPolygonF ring = screen;
            ring << screen.front();
            painter->drawPolygon(ring, Qt::OddEvenFill);
        } else {
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (std::size_t r = 0; r + 1 < starts.size(); ++r) {
                // Under the odd-even rule a point inside a hole lies within two rings and stays
                // unfilled. The last ring may be open, so closing the subpath joins its ends.
                path.addPolygon(screen.mid(starts[r], starts[r + 1] - starts[r]));
                path.closeSubpath();
            }
            painter->drawPath(path);
        }
        painter->restore();
    }
    painter->save();
    painter->setPen(QPen(color, setting.lineWidth.value(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // For a closed shape the opacity applies to the fill alone and the outline keeps the painter's
    // own. An open line has no fill, so it takes the opacity itself.
    if (!closed) {
        painter->setOpacity(setting.opacity.toReal());
    }
    for (std::size_t r = 0; r + 1 < starts.size(); ++r) {
        const int first = starts[r];
        const int last = starts[r + 1] - 1;
        if (closed) {
            // Draws the edge from the last vertex back to the first, which an open ring lacks. For
            // a ring that repeats its first vertex this line has no length.
            painter->drawLine(screen[last], screen[first]);
        }
        for (int i = first; i < last; ++i) {
            painter->drawLine(screen[i], screen[i + 1]);
        }
    }
    painter->restore();
    if (selected) {
        painter->save();
        // The vertices are drawn 4 wider than the line, so that they stand out on the outline.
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

// Takes ownership and deletes the polygon held before, so pointers obtained earlier from polygon()
// are no longer valid. The new one must not be null, since painting and the bounding box use it
// without a check.
void GeoDataPolygonItem::setPolygon(tin::core::Polygon* polygon) { m_polygon.reset(polygon); }

QVariant GeoDataPolygonItem::value() const { return m_value; }

void GeoDataPolygonItem::setValue(const QVariant& value) { m_value = value; }

const GeoDataPolygonSetting& GeoDataPolygonItem::setting() const { return m_setting; }

void GeoDataPolygonItem::setSetting(const GeoDataPolygonSetting& setting) { m_setting.copyValue(setting); }

// Null when the parent is not a geodata group.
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
    // Without vertices there are no bounds to report, so the result is a null rectangle.
    if (m_polygon->empty()) {
        return QRectF();
    }
    const tin::core::Rect r = m_polygon->boundingRect();
    // QRectF takes a corner and a size, not two corners: x from 10 to 25 becomes an x of 10 and a
    // width of 15.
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
    // Paints the same shape as the plain view, with the last flag adding the vertex marks.
    paintGeoDataShape(painter, view(), *item()->polygon(), item()->setting(), true, true);
}

} // namespace landforge
