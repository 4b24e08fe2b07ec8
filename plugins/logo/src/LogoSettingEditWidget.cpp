/*
 * Shows a LogoSetting in radio buttons and a placement widget and turns what is shown into an undo
 * command. The setting itself is not written here: setting() collects the values into a copy, and
 * the command puts them into the target on redo. The updated signal brings changes made elsewhere,
 * such as moving the logo, back into the placement widget.
 */
#include "LogoSettingEditWidget.h"
#include "ValueModifyCommmand.h"
#include "ui_logosettingeditwidget.h"

#include "Umbo.h"

LogoSettingEditWidget::LogoSettingEditWidget(QWidget* parent)
    : ModifyCommandWidget(parent), ui(new Ui::LogoSettingEditWidget)
{
    ui->setupUi(this);
}

LogoSettingEditWidget::~LogoSettingEditWidget() { delete ui; }

void LogoSettingEditWidget::setSetting(LogoSetting* setting)
{
    // Without this, the previous setting would go on triggering updates after the change.
    if (m_setting != nullptr) {
        disconnect(&m_setting->imageSetting, &ImageSettingContainer::updated, this,
                   &LogoSettingEditWidget::updateImageSetting);
    }
    m_setting = setting;
    if (setting == nullptr) {
        return;
    }
    switch (setting->imageSize.value()) {
    case LogoSetting::Small: ui->smallRadioButton->setChecked(true); break;
    case LogoSetting::Standard: ui->standardRadioButton->setChecked(true); break;
    case LogoSetting::Large: ui->largeRadioButton->setChecked(true); break;
    default: break;
    }
    ui->imageSettingWidget->setSetting(&setting->imageSetting);
    connect(&setting->imageSetting, &ImageSettingContainer::updated, this, &LogoSettingEditWidget::updateImageSetting);
}

LogoSetting LogoSettingEditWidget::setting() const
{
    LogoSetting s;
    if (ui->smallRadioButton->isChecked()) {
        s.imageSize = LogoSetting::Small;
    } else if (ui->standardRadioButton->isChecked()) {
        s.imageSize = LogoSetting::Standard;
    } else if (ui->largeRadioButton->isChecked()) {
        s.imageSize = LogoSetting::Large;
    }
    s.imageSetting = ui->imageSettingWidget->setting();
    // Set again after the assignment, as setupImageSetting does for a new setting, so they hold
    // whatever the placement widget returns.
    s.imageSetting.setAutoSizeForced(true);
    s.imageSetting.setNegativePositionForbidden(true);
    return s;
}

void LogoSettingEditWidget::updateImageSetting()
{
    if (m_setting != nullptr) {
        ui->imageSettingWidget->setSetting(&m_setting->imageSetting);
    }
}

QUndoCommand* LogoSettingEditWidget::createModifyCommand(bool apply)
{
    if (m_setting == nullptr) {
        return nullptr;
    }
    // The command copies the new and the present values now but keeps a pointer to m_setting,
    // which must outlive it.
    return new ValueModifyCommmand<LogoSetting>(Umbo::generateCommandId("LogoSetting"), apply, setting(), m_setting);
}
