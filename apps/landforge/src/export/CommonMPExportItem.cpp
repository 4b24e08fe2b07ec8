/*
 * Connects the CommonMP export with the project: it keeps one setting, lets the user edit it,
 * hands it to the exporter and reports success. The same stored setting is what loading fills and
 * saving writes, so the dialog opens with the values used last.
 */
#include "export/CommonMPExportItem.h"

#include "export/CommonMPGridExporter.h"
#include "export/ExportQuestions.h"

#include "mvc/core/UserQuestions.h"

#include <QDir>

namespace landforge {

CommonMPExportItem::CommonMPExportItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("CommonMP export setting"), parent, 0)
{}

CommonMPExportItem::~CommonMPExportItem() = default;

void CommonMPExportItem::exportCommonMPGrid()
{
    mvc::core::UserQuestions& user = questions();
    const std::optional<CommonMPExportSetting> asked = askCommonMPExportSetting(user, m_setting);
    // No answer leaves the stored setting as it was.
    if (!asked) return;
    // Stored before the export runs, so it stays when a check stops it.
    m_setting = *asked;
    // A false result ends the export without a message from here.
    if (!CommonMPGridExporter::exportFiles(m_setting, model())) return;
    user.information(
        tr("Information"),
        tr("Grid data is successfully exported to %1.").arg(QDir::toNativeSeparators(m_setting.folderName.value())));
}

void CommonMPExportItem::doLoadFromProjectMainFile(const QDomElement& element) { m_setting.load(element); }

void CommonMPExportItem::doSaveToProjectMainFile(QXmlStreamWriter* writer) { m_setting.save(writer); }

} // namespace landforge
