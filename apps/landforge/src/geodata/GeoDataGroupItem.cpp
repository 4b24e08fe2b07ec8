/*
 * Manages a folder of polygons and polylines: it creates and names them, counts them by kind, and
 * saves and loads them with the project main file. The constructor chosen fixes the value type,
 * which later selects the edit widget. New items start without a row in the browser tree, and
 * loading attaches each one only after it has been read. Data file names follow from an item's
 * position, so saving and loading have to count alike.
 */
#include "geodata/GeoDataGroupItem.h"

#include "geodata/GeoDataGroupItemController.h"
#include "geodata/GeoDataGroupValueEditWidgets.h"
#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataTopItem.h"

#include <QDomElement>
#include <QStandardItem>
#include <QXmlStreamWriter>

namespace landforge {

GeoDataGroupValueEditWidget::~GeoDataGroupValueEditWidget() = default;

// Group

GeoDataGroupItem::GeoDataGroupItem(const QString& name, const QString& caption, mvc::core::ModelItem* parent)
    : ModelItem(Folder, caption, parent, 0)
{
    init(name, ValueNone);
}

GeoDataGroupItem::GeoDataGroupItem(const QString& name, const QString& caption, const QString& unit,
                                   mvc::core::ModelItem* parent)
    : ModelItem(Folder, caption, parent, 0), m_unit(unit)
{
    init(name, ValueReal);
}

GeoDataGroupItem::GeoDataGroupItem(const QString& name, const QString& caption, const ValueList& values,
                                   mvc::core::ModelItem* parent)
    : ModelItem(Folder, caption, parent, 0), m_values(values)
{
    init(name, ValueEnumeration);
}

GeoDataGroupItem::~GeoDataGroupItem() = default;

// Common end of the three constructors. The parent is looked up when the signal is emitted, not
// here, and a group whose parent is no GeoDataTopItem passes nothing on.
void GeoDataGroupItem::init(const QString& name, int valueType)
{
    m_name = name;
    m_valueType = valueType;
    connect(this, &GeoDataGroupItem::geoDataPolylineChanged, this, [this] {
        if (auto top = dynamic_cast<GeoDataTopItem*>(parentItem())) {
            emit top->geoDataPolylineChanged();
        }
    });
    setSubPath(name.toStdString());
}

const QString& GeoDataGroupItem::name() const { return m_name; }

int GeoDataGroupItem::valueType() const { return m_valueType; }

// Makes a new widget without a parent at each call, so the caller takes it over. A group without
// values gives null, which the caller has to expect.
GeoDataGroupValueEditWidget* GeoDataGroupItem::buildValueEditWidget() const
{
    switch (m_valueType) {
    case ValueReal: return new RealValueEditWidget(m_unit);
    case ValueEnumeration: return new EnumValueEditWidget(m_values);
    default: return nullptr;
    }
}

void GeoDataGroupItem::countItems(int* polygons, int* polylines) const
{
    *polygons = 0;
    *polylines = 0;
    for (mvc::core::ModelItem* child : childItems()) {
        if (dynamic_cast<GeoDataPolygonItem*>(child)) {
            ++*polygons;
        } else if (dynamic_cast<GeoDataPolylineItem*>(child)) {
            ++*polylines;
        }
    }
}

namespace {

// Takes the new item's row out from under the group's row.
void takeRow(mvc::core::ModelItem* item)
{
    QStandardItem* row = item->browserItem();
    if (row && row->parent()) {
        // QStandardItem::takeRow() detaches the row without deleting it, so the item keeps a valid
        // row that can be inserted again later. A top-level row has no parent item and is left
        // alone.
        row->parent()->takeRow(row->row());
    }
}

} // namespace

GeoDataPolygonItem* GeoDataGroupItem::createPolygonItem(const QString& caption)
{
    auto item = new GeoDataPolygonItem(caption, this);
    takeRow(item);
    return item;
}

GeoDataPolylineItem* GeoDataGroupItem::createPolylineItem(const QString& caption)
{
    auto item = new GeoDataPolylineItem(caption, this);
    takeRow(item);
    return item;
}

// Returns the first free name counting from 1, so gaps are filled: with Polygon1 and Polygon3
// taken, the result is Polygon2. A given set replaces the group's own captions and is not added to
// them. The pattern, translations included, must contain %1, or a taken name would keep the loop
// running forever.
QString GeoDataGroupItem::newName(const QString& pattern, const std::set<QString>* taken) const
{
    std::set<QString> own;
    if (!taken) {
        own = childItemCaptions();
        taken = &own;
    }
    for (int n = 1;; ++n) {
        const QString name = pattern.arg(n);
        if (taken->count(name) == 0) {
            return name;
        }
    }
}

QString GeoDataGroupItem::newPolygonName(const std::set<QString>* taken) const
{
    return newName(tr("Polygon%1"), taken);
}

QString GeoDataGroupItem::newPolylineName(const std::set<QString>* taken) const
{
    return newName(tr("Polyline%1"), taken);
}

void GeoDataGroupItem::markModified() { setModified(true); }

QString GeoDataGroupItem::itemTypeName() const { return tr("Geographic data"); }

void GeoDataGroupItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    // Has to come before the children, since the stream writer accepts attributes only directly
    // after a start element.
    writer->writeAttribute(QStringLiteral("name"), m_name);
    int n = 1;
    for (mvc::core::ModelItem* child : childItems()) {
        const bool polyline = dynamic_cast<GeoDataPolylineItem*>(child) != nullptr;
        const bool polygon = dynamic_cast<GeoDataPolygonItem*>(child) != nullptr;
        if (polyline || polygon) {
            writer->writeStartElement(polyline ? QStringLiteral("GeoDataPolyLine") : QStringLiteral("GeoDataPolygon"));
            child->setFilename(QStringLiteral("geodata%1.dat").arg(n).toStdString());
            child->saveToProjectMainFile(writer);
            writer->writeEndElement();
        }
        ++n;
    }
}

void GeoDataGroupItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    const QDomNodeList nodes = element.childNodes();
    for (int i = 0; i < nodes.count(); ++i) {
        const QDomElement e = nodes.at(i).toElement();
        // Derived from the position and not read from the element: index 0 gives geodata1.dat, the
        // name the first child gets on saving.
        const std::string file = QStringLiteral("geodata%1.dat").arg(i + 1).toStdString();
        mvc::core::ModelItem* item = nullptr;
        if (e.nodeName() == QLatin1String("GeoDataPolyLine")) {
            item = createPolylineItem(QString());
        } else if (e.nodeName() == QLatin1String("GeoDataPolygon")) {
            item = createPolygonItem(QString());
        } else {
            continue;
        }
        item->setFilename(file);
        try {
            item->loadFromProjectMainFile(e);
        } catch (...) {
            // The item is not attached yet, so it is deleted here before the error goes on to the
            // caller. Items loaded before it stay in the group.
            delete item;
            throw;
        }
        attachChildAtBack(item);
    }
}

mvc::core::ModelItemView* GeoDataGroupItem::buildView() const { return new GeoDataGroupItemView(this); }

mvc::core::ModelItemController* GeoDataGroupItem::buildController() const
{
    return new GeoDataGroupItemController(this);
}

GeoDataGroupItemView::GeoDataGroupItemView(const GeoDataGroupItem* item) : ModelItemViewT(item) {}
GeoDataGroupItemView::~GeoDataGroupItemView() = default;

} // namespace landforge
