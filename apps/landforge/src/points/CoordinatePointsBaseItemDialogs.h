/*
 * Both dialogs work in the same order: set the value, run the dialog, read the value back. After a
 * cancel the getter returns the value that was set, so a caller can tell a confirmed value from an
 * old one only by the dialog's result.
 */
#pragma once

// The point items' two small dialogs: the display setting and the elevation
// of the selected points.

#include "points/CoordinatePointsBaseItem.h"

#include <QDialog>

class QDoubleSpinBox;
class QRadioButton;
class QWidget;

namespace guimisc {
namespace widget {
class ColorEditWidget;
}
} // namespace guimisc

namespace landforge {

class CoordinatePointsBaseItemPropertyDialog : public QDialog {
    Q_OBJECT

public:
    explicit CoordinatePointsBaseItemPropertyDialog(QWidget* parent);
    ~CoordinatePointsBaseItemPropertyDialog() override;

    void setSetting(const CoordinatePointsBaseItemViewSetting& setting);
    CoordinatePointsBaseItemViewSetting setting() const;

public slots:
    void accept() override;
    void reject() override;

private:
    CoordinatePointsBaseItemViewSetting m_setting;
    // Copy of the value last passed to setSetting, written nowhere else, which reject restores.
    CoordinatePointsBaseItemViewSetting m_initial;
    // The widgets are children of the dialog's widget tree, so Qt deletes them and these pointers
    // own nothing.
    QRadioButton* m_byValue;
    QRadioButton* m_arbitrary;
    guimisc::widget::ColorEditWidget* m_color;
};

class CoordinatePointsBaseItemEditElevationDialog : public QDialog {
    Q_OBJECT

public:
    explicit CoordinatePointsBaseItemEditElevationDialog(QWidget* parent = nullptr);
    ~CoordinatePointsBaseItemEditElevationDialog() override;

    void setElevation(double value);
    double elevation() const;

public slots:
    void accept() override;
    void reject() override;

private:
    double m_elevation = 0;
    double m_initial = 0;
    QDoubleSpinBox* m_spinBox;
};

} // namespace landforge
