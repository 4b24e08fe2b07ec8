#pragma once

#include "LogoSetting.h"
#include "ModifyCommandWidget.h"

#include <QObject>

namespace Ui {
class LogoSettingEditWidget;
}

// Edits the logo's setting in its property dialog: the size and the
// placement.
class LogoSettingEditWidget : public ModifyCommandWidget {
    Q_OBJECT

public:
    explicit LogoSettingEditWidget(QWidget* parent = nullptr);
    ~LogoSettingEditWidget() override;

    // The setting edited (not owned); the widget shows its values.
    void setSetting(LogoSetting* setting);
    // The values shown, as a setting.
    LogoSetting setting() const;

    QUndoCommand* createModifyCommand(bool apply) override;

public slots:
    // Shows the edited setting's placement again.
    void updateImageSetting();

private:
    LogoSetting* m_setting = nullptr;
    Ui::LogoSettingEditWidget* ui;
};
