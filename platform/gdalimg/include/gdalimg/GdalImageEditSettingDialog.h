/*
 * Lets the user type an image's position, angle and scale, and shows the resulting size in world
 * units. Text fields hold the edits; readValues() checks them for both setting() and accept(), and
 * updateExtent() follows the scale as it is typed.
 */
#pragma once

#include "GdalimgExport.h"
#include "GdalImageSetting.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace gdalimg {

// Edits the placement of an image of a given width and height in pixels.
class GDALIMG_EXPORT GdalImageEditSettingDialog : public QDialog {
    Q_OBJECT

public:
    explicit GdalImageEditSettingDialog(QWidget* parent = nullptr);
    ~GdalImageEditSettingDialog() override;

    void setSetting(const GdalImageSetting& setting);
    GdalImageSetting setting() const;

    void setWidth(int width);
    void setHeight(int height);

public slots:
    void accept() override;

private slots:
    void updateExtent();

private:
    bool readValues(GdalImageSetting* setting) const;

    QLineEdit* m_xEdit;
    QLineEdit* m_yEdit;
    QLineEdit* m_angleEdit;
    QLineEdit* m_scaleEdit;
    QLabel* m_extentLabel;
    int m_width;
    int m_height;
    // The setting last given or accepted; setting() falls back to it while the fields cannot be
    // read.
    GdalImageSetting m_setting;
};

} // namespace gdalimg
