#include "images/BackgroundImageGroupItem.h"

#include "images/BackgroundImageItem.h"

#include "common/exception/RuntimeException.h"
#include "gdalimg/GdalImage.h"
#include "gdalimg/GdalImageLoadError.h"
#include "gdalimg/GdalImageLoader.h"
#include "guimisc/LastIODirectory.h"
#include "guimisc/TmpFileCopyerToAscii.h"
#include "mvc/core/Model.h"
#include "mvc/proj/Project.h"
#include "mvc/util/AutoFitter.h"

#include <QAction>
#include <QDomElement>
#include <QFileDialog>
#include <QMainWindow>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItem>
#include <QToolBar>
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
        guimisc::TmpFileCopyerToAscii copy(path, p->workFolder(), true);
        image.reset(gdalimg::GdalImageLoader::load(copy.filename()));
    } catch (const gdalimg::GdalImageLoadError& e) {
        throw common::exception::RuntimeException(e.what());
    } catch (const std::exception& e) {
        throw common::exception::RuntimeException(e.what());
    }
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

BackgroundImageGroupItemController::BackgroundImageGroupItemController(const BackgroundImageGroupItem* item)
    : ModelItemControllerT(item)
{
    m_importAction = new QAction(QIcon(QStringLiteral(":/images/iconImport.png")), tr("Import"), this);
    m_addAction = new QAction(QIcon(QStringLiteral(":/images/iconImport.png")), tr("Background image"), this);
    m_deleteAllAction = new QAction(QIcon(QStringLiteral(":/images/iconDeleteItem.png")), tr("Delete all"), this);
    connect(m_importAction, &QAction::triggered, this, &BackgroundImageGroupItemController::importImage);
    connect(m_addAction, &QAction::triggered, this, &BackgroundImageGroupItemController::importImage);
    connect(m_deleteAllAction, &QAction::triggered, this, &ModelItemController::deleteAllChildItems);
}

BackgroundImageGroupItemController::~BackgroundImageGroupItemController() = default;

void BackgroundImageGroupItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(m_importAction);
    menu->addSeparator();
    menu->addAction(m_deleteAllAction);
}

void BackgroundImageGroupItemController::addToolBarButtons(QToolBar* toolBar)
{
    toolBar->addAction(m_importAction);
    toolBar->addAction(m_deleteAllAction);
}

void BackgroundImageGroupItemController::appendAddActionToMenu(QMenu* menu) const { menu->addAction(m_addAction); }

void BackgroundImageGroupItemController::importImage()
{
    QWidget* parent = mainWindow();
    const QString path =
        QFileDialog::getOpenFileName(parent, tr("Add background image"), guimisc::LastIODirectory::get(),
                                     tr("Image files(*.jpg *.jpeg *.png *.tif)"));
    if (path.isNull()) {
        return;
    }
    try {
        BackgroundImageItem* image = item()->loadImageItem(path);
        mvc::util::AutoFitter fitter(item()->model());
        pushAttachChildAtFrontCommand(tr("Add new background image"), image);
        item()->expandBrowserItem();
        image->selectBrowserItem();
        guimisc::LastIODirectory::setFromAbsoluteFileName(path);
    } catch (const common::exception::RuntimeException& e) {
        QMessageBox::critical(parent, tr("Error"),
                              tr("Error occured while loading %1 : %2").arg(path, QString::fromLocal8Bit(e.what())),
                              QMessageBox::Ok);
    }
}

} // namespace landforge
