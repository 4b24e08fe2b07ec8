/*
 * Keeps a brush edit as two finished TINs, added and removed, and stores them in an archive beside
 * the project file, which itself holds just the name. Loading therefore has two stages: the name
 * comes from the project XML, the TINs from the archive. The view paints the added TIN, and the
 * controller adjusts the edit's context menu.
 */
#include "edits/GeoEditSurfaceByBrushItem.h"

#include "draw/MainViewHelpers.h"
#include "edits/EditArchive.h"
#include "project/Project.h"
#include "edits/GeoEditSurfaceItemControllerBase.h"

#include "mvc/core/Model.h"
#include "mvc/core/ObjectBrowserView.h"
#include "tin/io/TinTinExporter.h"
#include "tin/io/TinTinImporter.h"

#include <QAction>
#include <Poco/BinaryReader.h>

#include <QDomElement>
#include <QPainter>
#include <QStandardItem>

using tin::core::Tin;

namespace landforge {

GeoEditSurfaceByBrushItem::GeoEditSurfaceByBrushItem(const QString& name, const Tin& addedTin, const Tin& removedTin,
                                                     mvc::core::ModelItem* parent)
    : GeoEditSurfaceItemI(name, parent)
{
    setAddedTin(addedTin);
    setRemovedTin(removedTin);
    forwardRootTinChanged();
}

// Makes an empty edit for loading; the name and the TINs are filled in afterwards.
GeoEditSurfaceByBrushItem::GeoEditSurfaceByBrushItem(mvc::core::ModelItem* parent)
    : GeoEditSurfaceItemI(QString(), parent)
{
    forwardRootTinChanged();
}

GeoEditSurfaceByBrushItem::~GeoEditSurfaceByBrushItem() = default;

const QString& GeoEditSurfaceByBrushItem::filenamePattern() const
{
    static const QString pattern = QStringLiteral("geoedit%1.geb");
    return pattern;
}

void GeoEditSurfaceByBrushItem::doSaveToProjectMainFile(QXmlStreamWriter* writer) { nameContainer().save(writer); }

void GeoEditSurfaceByBrushItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    nameContainer().load(element);
    markNotLinked();
    // The browser row was made while the name was still empty, so its text has to be set again.
    browserItem()->setText(name());
}

void GeoEditSurfaceByBrushItem::saveExternalData(const std::string& filename)
{
    writeArchive(filename, *addedTin(), *removedTin());
}

// Both TINs are read before either is set, so an archive that fails to read leaves the edit's TINs
// as they were.
void GeoEditSurfaceByBrushItem::loadExternalData(const std::string& filename)
{
    Tin added;
    Tin removed;
    readArchive(filename, &added, &removed);
    setAddedTin(added);
    setRemovedTin(removed);
}

// The entry order (meta, added, removed) is what readArchive() depends on, because names are
// ignored when reading. Change both together.
void GeoEditSurfaceByBrushItem::writeArchive(const std::string& path, const Tin& addedTin, const Tin& removedTin)
{
    // The lambdas below hold references to these exporters. That works because writeEditArchive()
    // runs every body before it returns.
    const tin::io::TinTinExporter added(addedTin);
    const tin::io::TinTinExporter removed(removedTin);
    writeEditArchive(path,
                     {metaEntry(),
                      {"addedtin.tin", added.size(), [&added](Poco::BinaryWriter* w) { added.exportTin(w); }},
                      {"removedtin.tin", removed.size(), [&removed](Poco::BinaryWriter* w) { removed.exportTin(w); }}});
}

// Fills the outputs only after all three entries have been read; if anything throws, the caller's
// TINs are untouched.
void GeoEditSurfaceByBrushItem::readArchive(const std::string& path, Tin* addedTin, Tin* removedTin)
{
    Tin added;
    Tin removed;
    // The meta entry's content is not used, but its bytes must still be consumed, or the size
    // check in readEditArchive() would throw.
    readEditArchive(path, {[](Poco::BinaryReader* r, unsigned long long size) {
                               std::vector<char> skipped(size);
                               r->readRaw(skipped.data(), static_cast<std::streamsize>(size));
                           },
                           [&added](Poco::BinaryReader* r, unsigned long long size) {
                               added = tin::io::TinTinImporter().importTin(r, size);
                           },
                           [&removed](Poco::BinaryReader* r, unsigned long long size) {
                               removed = tin::io::TinTinImporter().importTin(r, size);
                           }});
    *addedTin = std::move(added);
    *removedTin = std::move(removed);
}

mvc::core::ModelItemView* GeoEditSurfaceByBrushItem::buildView() const
{
    return new GeoEditSurfaceByBrushItemView(this);
}

mvc::core::ModelItemController* GeoEditSurfaceByBrushItem::buildController() const
{
    return new GeoEditSurfaceByBrushItemController(this);
}

GeoEditSurfaceByBrushItemView::GeoEditSurfaceByBrushItemView(const GeoEditSurfaceByBrushItem* item)
    : ModelItemViewT(item)
{}

// Draws faces coloured by elevation and then the outline of the added TIN. An edit without a view,
// marked unusable or failing to supply its TIN is skipped, so painting goes on for the rest.
void GeoEditSurfaceByBrushItemView::doPaintMainView(QPainter* painter, const QTransform& transform,
                                                    const QRectF& area) const
{
    auto edit = const_cast<GeoEditSurfaceByBrushItem*>(item());
    mvc::core::View* v = view();
    if (!v || edit->isUnusable()) {
        return;
    }
    const Tin* added = nullptr;
    try {
        added = edit->addedTin();
    } catch (const std::exception&) {
        // Reported when the edit is used; nothing is painted.
        return;
    }
    // Used when the edit does not sit in a Project; static, so it is built once and not at each
    // paint.
    static const guimisc::colormapper::ElevationColorMapper fallback;
    auto project = dynamic_cast<Project*>(edit->project());
    paintTinFaces(painter, transform, area, *added, project ? *project->elevationColorMapper() : fallback, v);
    // Painted after the faces, which would otherwise cover the inner half of the line.
    EdgesMainViewHelper edges(added->outerEdges(), v, QPen(Qt::black, 2));
    edges.paint(painter, transform, area);
}

GeoEditSurfaceByBrushItemController::GeoEditSurfaceByBrushItemController(const GeoEditSurfaceByBrushItem* item)
    : GeoEditSurfaceItemControllerT(item)
{}

void GeoEditSurfaceByBrushItemController::addCustomMenuItems(QMenu* menu)
{
    // The base class goes first, so that the disabling below has the last word on the two move
    // actions.
    GeoEditSurfaceItemControllerBase::addCustomMenuItems(menu);
    // Both the model and its browser view may be absent; then there are no actions to disable.
    if (mvc::core::Model* m = item()->model()) {
        if (mvc::core::ObjectBrowserView* b = m->objectBrowserView()) {
            b->moveUpAction()->setEnabled(false);
            b->moveDownAction()->setEnabled(false);
        }
    }
}

} // namespace landforge
