#include "export/CommonMPExportItem.h"

#include <QDir>
#include <QMainWindow>
#include <QMessageBox>

#include "export/CommonMPGridExporter.h"

namespace landforge {

CommonMPExportItem::CommonMPExportItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("CommonMP export setting"), parent, 0)
{}

CommonMPExportItem::~CommonMPExportItem() = default;

void CommonMPExportItem::exportCommonMPGrid()
{
    CommonMPExportDialog dialog(mainWindow());
    dialog.setSetting(m_setting);
    if (dialog.exec() != QDialog::Accepted) return;
    // Stored before the export runs, so it stays when a check stops it.
    m_setting = dialog.setting();
    if (!CommonMPGridExporter::exportFiles(m_setting, model())) return;
    QMessageBox::information(
        mainWindow(), tr("Information"),
        tr("Grid data is successfully exported to %1.").arg(QDir::toNativeSeparators(m_setting.folderName.value())));
}

void CommonMPExportItem::doLoadFromProjectMainFile(const QDomElement& element) { m_setting.load(element); }

void CommonMPExportItem::doSaveToProjectMainFile(QXmlStreamWriter* writer) { m_setting.save(writer); }

} // namespace landforge
