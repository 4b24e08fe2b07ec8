/*
 * Lets the user import, export and delete the TIN of an item, with every replacement made through
 * an undoable command. Import reads the whole file before a SetTinCommand is built, and delete
 * pushes the same command with an empty TIN, so both can be undone alike. Export changes nothing
 * in the item and pushes no command. The command hands the item new TIN copies that the item then
 * owns, and keeps its own two for later undo and redo.
 */
#include "tinitem/ReadOnlyTinItemController.h"
#include "tinitem/TinStlFiles.h"

#include "guimisc/LastIODirectory.h"
#include "mvc/proj/Project.h"
#include "mvc/proj/ProjectMainWindowI.h"
#include "mvc/util/ErrorReport.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>

namespace landforge {

// SetTinCommand

ReadOnlyTinItemController::SetTinCommand::SetTinCommand(const QString& text, ReadOnlyTinItem* item,
                                                        const tin::core::Tin& tin)
    : QUndoCommand(text), m_newTin(tin), m_item(item)
{}

ReadOnlyTinItemController::SetTinCommand::~SetTinCommand() = default;

void ReadOnlyTinItemController::SetTinCommand::redo()
{
    // The first redo finds m_oldTin empty and moves the item's TIN into it, which spares a copy. A
    // later redo must not swap again, as m_oldTin already holds what undo needs. If the item had
    // no triangles before, m_oldTin stays empty and the swap simply runs again.
    if (m_oldTin.empty()) {
        m_item->swapTin(new tin::core::Tin(m_newTin), m_oldTin);
    } else {
        m_item->setTin(new tin::core::Tin(m_newTin));
    }
}

// Gives the item a copy, so m_oldTin survives for the next undo. Where the item held no TIN
// before, it now holds an empty one rather than null.
void ReadOnlyTinItemController::SetTinCommand::undo() { m_item->setTin(new tin::core::Tin(m_oldTin)); }

// ReadOnlyTinItemController

struct ReadOnlyTinItemController::Impl {
    // Plain pointers suffice, because the actions are created with the controller as their QObject
    // parent and are deleted with it.
    QAction* importAction;
    QAction* exportAction;
    QAction* deleteAction;
};

// The cast is unchecked, so item must be a ReadOnlyTinItem; its buildController() passes itself.
ReadOnlyTinItemController::ReadOnlyTinItemController(mvc::core::ModelItem* item)
    : ModelItemControllerT(static_cast<ReadOnlyTinItem*>(item)), impl_(new Impl)
{
    impl_->importAction = new QAction(QIcon(QStringLiteral(":images/iconImport.png")), tr("Import"), this);
    impl_->exportAction = new QAction(QIcon(QStringLiteral(":images/iconExport.png")), tr("Export"), this);
    impl_->deleteAction = new QAction(QIcon(QStringLiteral(":images/iconDeleteItem.png")), tr("Delete"), this);
    connect(impl_->importAction, &QAction::triggered, this, &ReadOnlyTinItemController::importTin);
    connect(impl_->exportAction, &QAction::triggered, this, &ReadOnlyTinItemController::exportTin);
    connect(impl_->deleteAction, &QAction::triggered, this, &ReadOnlyTinItemController::deleteTin);
}

// Defined here, where Impl is complete, as the unique_ptr needs the full type to delete it.
ReadOnlyTinItemController::~ReadOnlyTinItemController() = default;

QAction* ReadOnlyTinItemController::importAction() const { return impl_->importAction; }
QAction* ReadOnlyTinItemController::exportAction() const { return impl_->exportAction; }
QAction* ReadOnlyTinItemController::deleteAction() const { return impl_->deleteAction; }

void ReadOnlyTinItemController::setTin(const tin::core::Tin& tin, const QString& text)
{
    pushUpdateViewCommand(new SetTinCommand(text, item(), tin));
}

void ReadOnlyTinItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(impl_->exportAction);
    menu->addSeparator();
}

void ReadOnlyTinItemController::addToolBarButtons(QToolBar* toolBar)
{
    toolBar->addAction(impl_->exportAction);
    toolBar->addSeparator();
}

void ReadOnlyTinItemController::exportTin()
{
    // tin() also waits for an index still being built after a load.
    if (!item()->tin()) {
        return;
    }
    QWidget* parent = item()->projectMainWindow();
    // An exporter without a project can list its filters, but could not export. Qt expects ";;"
    // between filters.
    const QString file =
        QFileDialog::getSaveFileName(parent, tr("Select file name to export"), guimisc::LastIODirectory::get(),
                                     TinExporter(nullptr).fileDialogFilters().join(QStringLiteral(";;")));
    if (file.isEmpty()) {
        return;
    }
    QString notice;
    try {
        notice = item()->exportTin(file);
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, tr("Error"),
                              tr("Exporting TIN to %1 failed.\n%2").arg(file, QString::fromUtf8(e.what())));
        return;
    }
    // Reached only after a successful export, so a failed one leaves the remembered folder as it
    // was.
    guimisc::LastIODirectory::setFromAbsoluteFileName(file);
    if (!notice.isEmpty()) {
        QMessageBox::warning(parent, tr("Warning"), notice);
    }
}

void ReadOnlyTinItemController::importTin()
{
    QWidget* parent = item()->projectMainWindow();
    const QString file =
        QFileDialog::getOpenFileName(parent, tr("Select file to import"), guimisc::LastIODirectory::get(),
                                     TinImporter(nullptr).fileDialogFilters().join(QStringLiteral(";;")));
    if (file.isEmpty()) {
        return;
    }
    const QString text = tr("Import TIN from %1").arg(file);
    // Filled completely before the command is pushed: a file that cannot be read leaves both the
    // item and the undo history untouched.
    tin::core::Tin tin;
    try {
        TinImporter importer(item()->project());
        tin = importer.importTin(file);
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, tr("Error"),
                              tr("Importing TIN from %1 failed.\n%2").arg(file, QString::fromUtf8(e.what())));
        return;
    }
    mvc::util::ErrorReport::guard(parent, [&] { setTin(tin, text); });
    guimisc::LastIODirectory::setFromAbsoluteFileName(file);
}

void ReadOnlyTinItemController::deleteTin()
{
    if (!item()->tin()) {
        return;
    }
    QWidget* parent = item()->projectMainWindow();
    const auto answer = QMessageBox::warning(parent, tr("Warning"), tr("Are you sure you want to delete TIN?"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // No is the default button, so pressing Enter by habit keeps the TIN.
    if (answer == QMessageBox::No) {
        return;
    }
    mvc::util::ErrorReport::guard(parent, [&] { setTin(tin::core::Tin(), tr("Delete TIN")); });
}

ReadOnlyTinItemController* readOnlyTinItemController(mvc::core::ModelItem* item)
{
    return item ? dynamic_cast<ReadOnlyTinItemController*>(item->controller()) : nullptr;
}

} // namespace landforge
