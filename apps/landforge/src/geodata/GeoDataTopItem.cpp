/*
 * Sets up a fixed list of groups and keeps it in step with the project file. The two subclasses
 * fill the list in their constructors through appendGroup(). Saving writes one element for each
 * child, and loading goes the other way round: it takes each existing group and looks for its
 * element by name. The groups therefore have to exist before a project is read, since loading
 * creates none.
 */
#include "geodata/GeoDataTopItem.h"

#include "geodata/GeoDataGroupItem.h"

#include "guimisc/xml/XmlSupport.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace landforge {

GeoDataTopItem::GeoDataTopItem(mvc::core::ModelItem* parent) : ModelItem(Folder, tr("Geographic data"), parent, 0)
{
    setSubPath("geoData");
}

GeoDataTopItem::~GeoDataTopItem() = default;

void GeoDataTopItem::appendGroup(GeoDataGroupItem* group)
{
    m_childItems.push_back(group);
    // Runs after the push so that the map is brought up to date with the new group already in the
    // list.
    updateItemMap();
}

GeoDataGroupItem* GeoDataTopItem::findGroupItem(const QString& name) const
{
    for (mvc::core::ModelItem* child : childItems()) {
        auto group = dynamic_cast<GeoDataGroupItem*>(child);
        if (group && group->name() == name) {
            return group;
        }
    }
    return nullptr;
}

QString GeoDataTopItem::itemTypeName() const { return tr("Geographic data top"); }

void GeoDataTopItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    for (mvc::core::ModelItem* child : childItems()) {
        writer->writeStartElement(QStringLiteral("GeoDataGroup"));
        // The child fills the element opened above. QXmlStreamWriter takes attributes only
        // straight after the start tag, so the "name" that loading searches for has to come before
        // any nested element.
        child->saveToProjectMainFile(writer);
        writer->writeEndElement();
    }
}

void GeoDataTopItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    for (mvc::core::ModelItem* child : childItems()) {
        auto group = dynamic_cast<GeoDataGroupItem*>(child);
        if (!group) {
            continue;
        }
        const QDomElement e = guimisc::xml::XmlSupport::getChildNodeWithAttribute(
            element, QStringLiteral("GeoDataGroup"), QStringLiteral("name"), group->name());
        // A group without an element in the file stays as its constructor left it, and an element
        // whose name fits no group is passed over.
        if (!e.isNull()) {
            group->loadFromProjectMainFile(e);
        }
    }
}

mvc::core::ModelItemView* GeoDataTopItem::buildView() const { return new GeoDataTopItemView(this); }

mvc::core::ModelItemController* GeoDataTopItem::buildController() const { return new GeoDataTopItemController(this); }

GeoDataTopForEditItem::GeoDataTopForEditItem(mvc::core::ModelItem* parent) : GeoDataTopItem(parent)
{
    // The first argument is the key stored in project files and used by findGroupItem(), so it
    // stays untranslated; only the caption goes through tr().
    appendGroup(new GeoDataGroupItem(QStringLiteral("roughness"), tr("Roughness"), QString(), this));
    appendGroup(new GeoDataGroupItem(QStringLiteral("deadarea"), tr("Dead area"),
                                     GeoDataGroupItem::ValueList{{0, tr("Normal")}, {1, tr("Dead")}}, this));
    appendGroup(new GeoDataGroupItem(QStringLiteral("vegetationheight"), tr("Vegetation Height"), tr("m"), this));
    appendGroup(new GeoDataGroupItem(QStringLiteral("vegetationdensity"), tr("Vegetation Density"),
                                     GeoDataGroupItem::ValueList{{0, tr("Dense")}, {1, tr("Sparse")}}, this));
    appendGroup(new GeoDataGroupItem(QStringLiteral("referenceinformation"), tr("Reference Information"), this));
    expandBrowserItem();
}

GeoDataTopForEditItem::~GeoDataTopForEditItem() = default;

GeoDataTopForCreateItem::GeoDataTopForCreateItem(mvc::core::ModelItem* parent) : GeoDataTopItem(parent)
{
    appendGroup(new GeoDataGroupItem(QStringLiteral("referenceinformation"), tr("Reference Information"), this));
}

GeoDataTopForCreateItem::~GeoDataTopForCreateItem() = default;

GeoDataTopItemController::GeoDataTopItemController(const GeoDataTopItem* item) : ModelItemControllerT(item) {}
GeoDataTopItemController::~GeoDataTopItemController() = default;

GeoDataTopItemView::GeoDataTopItemView(const GeoDataTopItem* item) : ModelItemViewT(item) {}
GeoDataTopItemView::~GeoDataTopItemView() = default;

} // namespace landforge
