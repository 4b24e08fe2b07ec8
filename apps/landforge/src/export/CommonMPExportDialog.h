#pragma once

#include "export/CommonMPExportSetting.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace guimisc {
namespace widget {
class DirnameEditWidget;
}
} // namespace guimisc

namespace landforge {

// "Export CommonMP Grid": folder, river name, survey date, coordinate system
// and zone number. Nothing is validated.
class CommonMPExportDialog : public QDialog {
    Q_OBJECT

public:
    explicit CommonMPExportDialog(QWidget* parent);
    ~CommonMPExportDialog() override;

    void setSetting(const CommonMPExportSetting& setting);
    CommonMPExportSetting setting() const;

public slots:
    void handleCsChange(int index);

private:
    guimisc::widget::DirnameEditWidget* m_folderWidget;
    QLineEdit* m_riverNameEdit;
    QLineEdit* m_dateEdit;
    QComboBox* m_csComboBox;
    QComboBox* m_systemNumberComboBox;
};

} // namespace landforge
