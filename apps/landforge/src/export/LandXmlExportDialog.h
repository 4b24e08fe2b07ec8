#pragma once

#include "export/LandXmlExportSetting.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace guimisc {
namespace widget {
class FilenameEditWidget;
}
} // namespace guimisc

namespace proj {
class ProjectionPair;
}

namespace landforge {

// A plane-rectangular zone recognised from an EPSG code: the index of its
// horizontal-datum preset and its zone number; datumIndex -1 when the code is
// none of them.
struct LandXmlEpsgZone {
    int datumIndex = -1;
    int zone = 0;
};
LandXmlEpsgZone landXmlEpsgZone(int epsgCode);

// The EPSG code at the beginning of a projection name ("EPSG:2451",
// "EPSG: 2451"); -1 when the name does not begin with one.
int landXmlEpsgCode(const QString& projectionName);

// "Export to LandXML": file, project name, horizontal and vertical datum with
// their presets, coordinate-system name and differTP.
class LandXmlExportDialog : public QDialog {
    Q_OBJECT

public:
    explicit LandXmlExportDialog(QWidget* parent);
    ~LandXmlExportDialog() override;

    // Presets the horizontal datum and the coordinate-system name from the
    // EPSG code of the pair's name; a null pair or another name does nothing.
    void setProjectionPair(const proj::ProjectionPair* pair);
    LandXmlExportSetting setting() const;

public slots:
    void accept() override;
    void handleHorizontalDatumChanged(int index);
    void handleVerticalDatumChanged(int index);

private:
    void setHorizontalDatumIndex(int index);
    void setHorizontalCoordinateSystemName(const QString& name);
    void enableHorizontalDatumList(bool on);
    void enableHorizontalDatumText(bool on);
    void applyHorizontalDatumPreset(bool on);
    void enableVerticalDatumList(bool on);
    void enableVerticalDatumText(bool on);
    void applyVerticalDatumPreset(bool on);
    void clearDifferTp(bool on);

    guimisc::widget::FilenameEditWidget* m_filenameWidget;
    QLineEdit* m_projectNameLineEdit;
    QRadioButton* m_horizontalDatumRadioButton1;
    QRadioButton* m_horizontalDatumRadioButton2;
    QComboBox* m_horizontalDatumComboBox;
    QLineEdit* m_horizontalDatumLineEdit;
    QRadioButton* m_verticalDatumRadioButton1;
    QRadioButton* m_verticalDatumRadioButton2;
    QComboBox* m_verticalDatumComboBox;
    QLineEdit* m_verticalDatumLineEdit;
    QLineEdit* m_horizontalCoordinateSystemNameLineEdit;
    QLineEdit* m_differTpLineEdit;
};

} // namespace landforge
