#pragma once

#include "../GuimiscExport.h"

#include <QWidget>

class QSlider;

namespace guimisc {
namespace widget {

// Edits an opacity in percent (0 transparent, 100 opaque) with a slider.
class GUIMISC_EXPORT TransparencyWidget : public QWidget {
    Q_OBJECT

public:
    explicit TransparencyWidget(QWidget* parent = nullptr);
    ~TransparencyWidget() override;

    int opacity() const;

public slots:
    void setOpacity(int opacity);

signals:
    void opacityChanged(int opacity);

private:
    QSlider* m_slider;
};

} // namespace widget
} // namespace guimisc
