/*
 * Holds the background images of a project as child items and creates them by two routes. An
 * import builds a finished item from an image file and leaves attaching it to the caller's
 * command. A project load builds empty items from the XML, attaches them at once and lets them
 * read their own data. Saving and loading both number the images from 1 in child order, which ties
 * an item to its external PNG.
 */
#include "images/BackgroundImageGroupItem.h"
#include "images/BackgroundImageGroupItemController.h"

#include "images/BackgroundImageItem.h"

#include "common/exception/RuntimeException.h"
#include "gdalimg/GdalImage.h"
#include "gdalimg/GdalImageLoadError.h"
#include "gdalimg/GdalImageLoader.h"
#include "guimisc/TmpFileCopyerToAscii.h"
#include "mvc/core/Model.h"
#include "mvc/proj/Project.h"

#include <QDomElement>
#include <QFileInfo>
#include <QStandardItem>
#include <QXmlStreamWriter>

namespace landforge {

BackgroundImageGroupItem::BackgroundImageGroupItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("Background images"), parent, 0)
{
    setSubPath("backgroundImageGroup");
}

BackgroundImageGroupItem::~BackgroundImageGroupItem() = default;

QString BackgroundImageGroupItem::itemTypeName() const { return tr("background image"); }

BackgroundImageItem* BackgroundImageGroupItem::loadImageItem(const QString& path)
{
    mvc::proj::Project* p = project();
    if (!p) {
        throw common::exception::RuntimeException("Images can only be loaded within an open project.");
    }
    std::unique_ptr<gdalimg::GdalImage> image;
    try {
        // The copy lives until the end of the try block, so the file it names outlasts the load
        // that reads it.
        guimisc::TmpFileCopyerToAscii copy(path, p->workFolder(), true);
        image.reset(gdalimg::GdalImageLoader::load(copy.filename()));
    } catch (const gdalimg::GdalImageLoadError& e) {
        throw common::exception::RuntimeException(e.what());
    } catch (const std::exception& e) {
        throw common::exception::RuntimeException(e.what());
    }
    // Ownership of the pixels passes to the item here; until then the unique_ptr frees them if
    // anything above throws.
    auto item = new BackgroundImageItem(QFileInfo(path).fileName(), image.release(), this);
    // The constructor appended the row to the group's; the attach command
    // puts it at the front.
    browserItem()->takeRow(item->browserItem()->row());
    return item;
}

void BackgroundImageGroupItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    unsigned n = 1;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement e = node.toElement();
        // Text and comment nodes are skipped without using up a number; element tags are not
        // compared, so each child element becomes an image.
        if (e.isNull()) {
            continue;
        }
        auto item = new BackgroundImageItem(this);
        attachChildAtBack(item);
        item->setExternalFileIndex(n++);
        item->loadFromProjectMainFile(e);
    }
}

void BackgroundImageGroupItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    unsigned n = 1;
    for (mvc::core::ModelItem* child : childItems()) {
        auto item = dynamic_cast<BackgroundImageItem*>(child);
        if (!item) {
            continue;
        }
        // Numbers are given afresh on each save: after the second of three images is deleted, the
        // former third is written as number 2, matching what loading will count.
        item->setExternalFileIndex(n++);
        writer->writeStartElement(QStringLiteral("BackgroundImage"));
        item->saveToProjectMainFile(writer);
        writer->writeEndElement();
    }
}

mvc::core::ModelItemController* BackgroundImageGroupItem::buildController() const
{
    return new BackgroundImageGroupItemController(this);
}

} // namespace landforge
