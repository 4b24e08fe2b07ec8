#pragma once

#include "ImageSettingContainer.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

// Edits an image placement: position, margins, fixed size, width and height
// (the size only when the setting does not force the image's own size).
class ImageSettingWidget : public QWidget {
    Q_OBJECT

public:
    explicit ImageSettingWidget(QWidget* parent = nullptr);
    ~ImageSettingWidget() override;

    // Shows the values of the setting.
    void setSetting(ImageSettingContainer* setting);
    // The values shown.
    ImageSettingContainer setting() const;

private:
    QComboBox* m_positionComboBox;
    QDoubleSpinBox* m_horizontalMarginSpinBox;
    QDoubleSpinBox* m_verticalMarginSpinBox;
    QCheckBox* m_fixSizeCheckBox;
    QSpinBox* m_widthSpinBox;
    QSpinBox* m_heightSpinBox;
};
