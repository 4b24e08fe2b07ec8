#pragma once

#include <QDialog>

#include "guimisc/xml/CompositeContainer.h"
#include "guimisc/xml/IntContainer.h"
#include "guimisc/xml/StringContainer.h"

class QComboBox;
class QLineEdit;

namespace guimisc {
namespace widget {
class DirnameEditWidget;
}
} // namespace guimisc

namespace landforge {

// The five values of the CommonMP grid export, kept with the project.
class CommonMPExportSetting : public guimisc::xml::CompositeContainer {
public:
    CommonMPExportSetting();
    CommonMPExportSetting(const CommonMPExportSetting& other);
    CommonMPExportSetting& operator=(const CommonMPExportSetting& other);
    ~CommonMPExportSetting() override;

    guimisc::xml::StringContainer folderName;
    guimisc::xml::StringContainer surveyDate;
    guimisc::xml::StringContainer riverName;
    guimisc::xml::IntContainer coordinateSystem; // 1 to 6
    guimisc::xml::IntContainer systemNumber;     // zone; 0 when none is chosen
};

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
