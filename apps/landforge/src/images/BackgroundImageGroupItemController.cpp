/*
 * Offers the import and deletion of background images through menus and a toolbar, and runs the
 * import from file dialog to attached, selected item. The group item does the loading, while this
 * class puts the result into the model through a command and reports the outcome to the user.
 */
#include "images/BackgroundImageGroupItemController.h"
#include "images/BackgroundImageItem.h"

#include "gdalimg/GdalImage.h"

#include "common/exception/RuntimeException.h"
#include "guimisc/LastIODirectory.h"
#include "mvc/util/AutoFitter.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>

namespace landforge {

BackgroundImageGroupItemController::BackgroundImageGroupItemController(const BackgroundImageGroupItem* item)
    : ModelItemControllerT(item)
{
    m_importAction = new QAction(QIcon(QStringLiteral(":/images/iconImport.png")), tr("Import"), this);
    // Shares icon and slot with the import action; it differs in its text, which has to name the
    // kind of item when it stands in a menu of things to add.
    m_addAction = new QAction(QIcon(QStringLiteral(":/images/iconImport.png")), tr("Background image"), this);
    m_deleteAllAction = new QAction(QIcon(QStringLiteral(":/images/iconDeleteItem.png")), tr("Delete all"), this);
    connect(m_importAction, &QAction::triggered, this, &BackgroundImageGroupItemController::importImage);
    connect(m_addAction, &QAction::triggered, this, &BackgroundImageGroupItemController::importImage);
    connect(m_deleteAllAction, &QAction::triggered, this, &ModelItemController::deleteAllChildItems);
}

BackgroundImageGroupItemController::~BackgroundImageGroupItemController() = default;

// QMenu and QToolBar do not take ownership of an added QAction, so one action can sit in several
// of them and stays owned by this controller.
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
    // A cancelled dialog returns a null string, which ends the import without a message.
    if (path.isNull()) {
        return;
    }
    try {
        // Loading comes before any change to the model, so a file that fails to load goes straight
        // to the handler below with nothing attached. The item returned here is not yet a child of
        // the group; the push attaches it.
        BackgroundImageItem* image = item()->loadImageItem(path);
        // Created before the push and destroyed at the end of the try block, hence after the
        // information box has been closed.
        mvc::util::AutoFitter fitter(item()->model());
        pushAttachChildAtFrontCommand(tr("Add new background image"), image);
        item()->expandBrowserItem();
        image->selectBrowserItem();
        guimisc::LastIODirectory::setFromAbsoluteFileName(path);
        // The item's constructor has already applied an automatic setting, so this test relies on
        // setSetting leaving the loaded flag false.
        if (image->image() && !image->image()->isSettingLoaded()) {
            // The user is told that the editor chose the placement.
            QMessageBox::information(
                parent, tr("Information"),
                tr("%1 has no georeference (no GeoTIFF tags, no world file). It is placed at %2 m per pixel. Move "
                   "and scale it, or georeference it with ground control points, to put it in place.")
                    .arg(QDir::toNativeSeparators(path), QString::number(image->image()->setting().scale, 'g', 6)),
                QMessageBox::Ok);
        }
    } catch (const common::exception::RuntimeException& e) {
        // Both values go into one arg call, which substitutes them in a single pass, so a path
        // such as "a%2b.png" is not mistaken for a placeholder.
        QMessageBox::critical(parent, tr("Error"),
                              tr("Error occured while loading %1 : %2").arg(path, QString::fromLocal8Bit(e.what())),
                              QMessageBox::Ok);
    }
}

} // namespace landforge
