#pragma once

// The dialogs that edit a geodata shape's drawing setting, for polygons and
// polylines.

#include "geodata/GeoDataShapeSetting.h"

#include <QDialog>
#include <QString>

class QSpinBox;
class QWidget;

namespace guimisc {
namespace widget {
class ColorEditWidget;
class TransparencyWidget;
} // namespace widget
} // namespace guimisc

namespace landforge {

// "Color:", "Width:" and the transparency of a geodata shape.
class GeoDataShapeSettingDialog : public QDialog {
public:
    GeoDataShapeSettingDialog(const QString& objectName, const QString& title, QWidget* parent);
    ~GeoDataShapeSettingDialog() override;

    void setSetting(const GeoDataShapeSetting& setting);
    // Writes the dialog's colour, width and opacity into setting.
    void getSetting(GeoDataShapeSetting* setting) const;

private:
    guimisc::widget::ColorEditWidget* m_color;
    QSpinBox* m_width;
    guimisc::widget::TransparencyWidget* m_transparency;
};

class GeoDataPolygonSettingDialog : public GeoDataShapeSettingDialog {
public:
    explicit GeoDataPolygonSettingDialog(QWidget* parent);
    ~GeoDataPolygonSettingDialog() override;
};

class GeoDataPolylineSettingDialog : public GeoDataShapeSettingDialog {
public:
    explicit GeoDataPolylineSettingDialog(QWidget* parent);
    ~GeoDataPolylineSettingDialog() override;
};

} // namespace landforge
