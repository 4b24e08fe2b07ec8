/*
 * Manages the list of surface edits and their molds: it creates edits, writes them to the project
 * file and restores them. New edits are made as children of the group but taken out of the browser
 * until a command attaches them, while loaded edits are attached at once. File indexes are
 * numbered from 1 in list order on both saving and loading, and that shared order is what ties
 * each XML element to its archive.
 */
#include "edits/GeoEditSurfaceGroupItem.h"
#include "edits/GeoEditSurfaceGroupItemController.h"

#include "edits/GeoEditSurfaceByBrushItem.h"
#include "edits/GeoEditSurfaceItem.h"
#include "molds/MoldItem.h"
#include "molds/MoldsContainer.h"

#include "common/exception/InvalidFileFormatException.h"
#include "common/exception/RuntimeException.h"

#include <QDomElement>
#include <QStandardItem>
#include <QXmlStreamWriter>

using tin::core::Point;
using tin::core::Tin;

namespace landforge {

namespace {

// Takes the row that a new child made under the group back out, so that
// the child is not shown until a command attaches it.
void hideNewChild(mvc::core::ModelItem* child)
{
    if (QStandardItem* row = child->browserItem()) {
        if (QStandardItem* parent = row->parent()) {
            // takeRow() removes the row without deleting its items, so the child's browser item
            // can be inserted again later.
            parent->takeRow(row->row());
        }
    }
}

} // namespace

GeoEditSurfaceGroupItem::GeoEditSurfaceGroupItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("GeoEdit Surfaces"), parent, 0), m_moldsContainer(new MoldsContainer(this))
{
    setSubPath("geoEditSurfaceGroupItem");
}

GeoEditSurfaceGroupItem::~GeoEditSurfaceGroupItem() = default;

GeoEditSurfaceGroupItemController* GeoEditSurfaceGroupItem::groupController(const GeoEditSurfaceGroupItem* item)
{
    // The unchecked cast holds because buildController() creates exactly this type.
    return static_cast<GeoEditSurfaceGroupItemController*>(item->controller());
}

QString GeoEditSurfaceGroupItem::itemTypeName() const { return tr("GeoEdit surface"); }

std::vector<GeoEditSurfaceItemI*> GeoEditSurfaceGroupItem::edits() const
{
    std::vector<GeoEditSurfaceItemI*> list;
    for (mvc::core::ModelItem* child : childItems()) {
        // Children of other kinds are passed over, and list order is kept.
        if (auto e = dynamic_cast<GeoEditSurfaceItemI*>(child)) {
            list.push_back(e);
        }
    }
    return list;
}

// The sweep is tested only after construction, so a refused edit exists briefly. Its row is
// already out of the browser when it is deleted, and the caller must be ready for null.
GeoEditSurfaceItem* GeoEditSurfaceGroupItem::createPathEdit(const QString& name, const std::vector<Point>& path,
                                                            const MoldItem* moldItem)
{
    auto edit = new GeoEditSurfaceItem(name, path, false, moldItem, this);
    hideNewChild(edit);
    if (!edit->valid() || !edit->tin() || !edit->extendedTin()) {
        delete edit;
        return nullptr;
    }
    return edit;
}

GeoEditSurfaceItemI* GeoEditSurfaceGroupItem::createBrushEdit(const QString& name, const Tin& addedTin,
                                                              const Tin& removedTin)
{
    auto edit = new GeoEditSurfaceByBrushItem(name, addedTin, removedTin, this);
    hideNewChild(edit);
    return edit;
}

void GeoEditSurfaceGroupItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    writer->writeStartElement(QStringLiteral("GeoEditSurfaces"));
    int k = 0;
    for (GeoEditSurfaceItemI* edit : edits()) {
        // Set before saving and renumbered each time from the current order: three edits get 1, 2
        // and 3, and after the first is gone the others become 1 and 2.
        edit->setFileIndex(++k);
        const bool path = dynamic_cast<GeoEditSurfaceItem*>(edit) != nullptr;
        writer->writeStartElement(path ? QStringLiteral("GeoEditSurface") : QStringLiteral("GeoEditSurfaceByBrush"));
        edit->saveToProjectMainFile(writer);
        writer->writeEndElement();
    }
    writer->writeEndElement();
    writer->writeStartElement(QStringLiteral("MoldsContainer"));
    m_moldsContainer->saveToProjectMainFile(writer);
    writer->writeEndElement();
}

void GeoEditSurfaceGroupItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    // If this element is absent it is null, the loop does not run and the group has no edits.
    const QDomElement surfaces = element.firstChildElement(QStringLiteral("GeoEditSurfaces"));
    int i = 0;
    for (QDomElement e = surfaces.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        GeoEditSurfaceItemI* edit = nullptr;
        if (e.tagName() == QStringLiteral("GeoEditSurface")) {
            // Any tag other than "GeoEditSurface" is taken as a brush edit.
            edit = new GeoEditSurfaceItem(this);
        } else {
            edit = new GeoEditSurfaceByBrushItem(this);
        }
        // Attaching at the back keeps the order of the file, which the numbering relies on.
        attachChildAtBack(edit);
        // Must count exactly as saving does, or an edit would be matched with another edit's
        // archive.
        edit->setFileIndex(++i);
        edit->loadFromProjectMainFile(e);
    }
    // Every added TIN is tied to the live triangles now, so that archives
    // that disagree fail the open naming the file instead of corrupting the
    // edited TIN later.
    for (GeoEditSurfaceItemI* edit : edits()) {
        try {
            edit->buildAddedTin();
        } catch (const std::exception& ex) {
            // The rethrow adds the archive's file name, which the inner exception need not
            // contain.
            throw common::exception::InvalidFileFormatException(ex.what(), edit->absoluteFilename());
        }
    }
    const QDomElement molds = element.firstChildElement(QStringLiteral("MoldsContainer"));
    // The molds element is optional; without it the container stays as constructed.
    if (!molds.isNull()) {
        m_moldsContainer->loadFromProjectMainFile(molds);
    }
}

mvc::core::ModelItemController* GeoEditSurfaceGroupItem::buildController() const
{
    return new GeoEditSurfaceGroupItemController(this);
}

} // namespace landforge
