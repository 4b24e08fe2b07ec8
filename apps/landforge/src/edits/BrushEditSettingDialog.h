#pragma once

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;

namespace landforge {

// "Brush Setting": size, edit unit, limit, whether the limit applies, and
// level-off mode. The values are taken from the widgets on acceptance;
// Reset brings back the values the dialog was given.
class GeoEditSurfaceGroupItemControllerBrushEditSettingDialog : public QDialog {
    Q_OBJECT

public:
    explicit GeoEditSurfaceGroupItemControllerBrushEditSettingDialog(QWidget* parent);
    ~GeoEditSurfaceGroupItemControllerBrushEditSettingDialog() override;

    void setBrushSize(double size);
    void setEditUnit(double unit);
    void setLimit(double limit);
    void setLimitEnabled(bool enabled);
    void setLevelOff(bool levelOff);
    void setSizeEnabled(bool enabled);

    double brushSize() const { return m_size; }
    double editUnit() const { return m_editUnit; }
    double limit() const { return m_limit; }
    bool limitEnabled() const { return m_limitEnabled; }
    bool levelOff() const { return m_levelOff; }

public slots:
    void reset();
    void accept() override;
    void reject() override;

private:
    double m_size = 0, m_initialSize = 0;
    double m_editUnit = 0, m_initialEditUnit = 0;
    double m_limit = 0, m_initialLimit = 0;
    bool m_limitEnabled = false, m_initialLimitEnabled = false;
    bool m_levelOff = false, m_initialLevelOff = false;
    QDoubleSpinBox* m_sizeSpinBox;
    QDoubleSpinBox* m_editUnitSpinBox;
    QDoubleSpinBox* m_limitSpinBox;
    QCheckBox* m_limitCheckBox;
    QCheckBox* m_levelOffCheckBox;
};

} // namespace landforge
