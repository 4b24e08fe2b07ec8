/*
 * Both dialogs are used alike: setSetting fills the widgets, and setting gives back that same
 * setting with the shown values replaced.
 */
#pragma once

// The two setting dialogs of the bird's-eye window: the add/sub colours and
// the colour map.

#include "birdeye/BirdEyeMainWindow.h"
#include "birdeye/BirdEyeView.h"

#include <QDialog>

#include <memory>

class QWidget;

namespace landforge {

class BirdEyeMainWindow::AddOrSubSettingDialog : public QDialog {
public:
    explicit AddOrSubSettingDialog(QWidget* parent);
    ~AddOrSubSettingDialog() override;
    void setSetting(const BirdEyeViewSetting& setting);
    BirdEyeViewSetting setting() const;

private:
    // Defined in the source file, which keeps the widget types out of this header.
    struct Form;
    std::unique_ptr<Form> m_form;
    // The setting last passed in, the base of what setting() returns.
    BirdEyeViewSetting m_setting;
};

class BirdEyeMainWindow::ColorMapSettingDialog : public QDialog {
public:
    explicit ColorMapSettingDialog(QWidget* parent);
    ~ColorMapSettingDialog() override;
    void setSetting(const BirdEyeViewSetting& setting);
    BirdEyeViewSetting setting() const;

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    BirdEyeViewSetting m_setting;
};

} // namespace landforge
