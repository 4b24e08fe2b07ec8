#pragma once

// The bird's-eye window: a main window around a BirdEyeView with a tool bar
// for the background colour, the z scale and the colour mode; its two
// dialogs of the add/sub colours and of the colour map are in
// BirdEyeSettingDialogs.h.

#include "birdeye/BirdEyeView.h"

#include <QMainWindow>

#include <memory>

class QDoubleSpinBox;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace guimisc {
namespace widget {
class ColorEditWidget;
}
} // namespace guimisc

namespace landforge {

class BirdEyeMainWindow : public QMainWindow {
    Q_OBJECT

public:
    struct ToolBarWidgets {
        guimisc::widget::ColorEditWidget* backgroundColorWidget;
        QDoubleSpinBox* zScaleSpinBox;
        QRadioButton* singleColorRadioButton;
        guimisc::widget::ColorEditWidget* singleColorWidget;
        QRadioButton* addOrSubRadioButton;
        QPushButton* addOrSubSettingButton;
        QRadioButton* colorMapRadioButton;
        QPushButton* colorMapSettingButton;
    };

    // The add/sub colours (BirdEyeSettingDialogs.h).
    class AddOrSubSettingDialog;

    // The colour-map mode and band interval (BirdEyeSettingDialogs.h).
    class ColorMapSettingDialog;

    BirdEyeMainWindow(guimisc::colormapper::ElevationColorMapper* mapper, QWidget* parent);
    ~BirdEyeMainWindow() override;

    static QMdiSubWindow* openInMdiArea(guimisc::colormapper::ElevationColorMapper* mapper, QMdiArea* area);

    BirdEyeView* view() const;
    const ToolBarWidgets& toolBarWidgets() const { return *m_widgets; }

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void applyToolBarSetting();
    void editAddOrSubSetting();
    void editColorMapSetting();

private:
    void updateToolBar();

    QToolBar* m_toolBar;
    std::unique_ptr<ToolBarWidgets> m_widgets;
    BirdEyeView* m_view;
};

} // namespace landforge
