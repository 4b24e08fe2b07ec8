/*
 * Implements the placement dialog around four text fields. setSetting() fills them, readValues()
 * turns them back into a setting, and accept() closes the dialog only when that succeeds. Until
 * then m_setting keeps the last good values, which setting() returns when the fields are not
 * usable.
 */
#include "gdalimg/GdalImageEditSettingDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <cmath>

namespace gdalimg {

namespace {

QString numberText(double v) { return QString::number(v, 'g', 15); }

bool readNumber(QLineEdit* edit, double* v)
{
    bool ok;
    *v = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(*v);
}

} // namespace

GdalImageEditSettingDialog::GdalImageEditSettingDialog(QWidget* parent)
    : QDialog(parent), m_xEdit{new QLineEdit(this)}, m_yEdit{new QLineEdit(this)}, m_angleEdit{new QLineEdit(this)},
      m_scaleEdit{new QLineEdit(this)}, m_extentLabel{new QLabel(this)}, m_width{0}, m_height{0}
{
    setObjectName("GdalImageEditSettingDialog");
    setWindowTitle(tr("Image Position"));
    m_xEdit->setObjectName("xEdit");
    m_yEdit->setObjectName("yEdit");
    m_angleEdit->setObjectName("angleEdit");
    m_scaleEdit->setObjectName("scaleEdit");
    m_extentLabel->setObjectName("extentLabel");

    auto form = new QFormLayout();
    form->addRow(tr("X (top left):"), m_xEdit);
    form->addRow(tr("Y (top left):"), m_yEdit);
    form->addRow(tr("Angle (degrees):"), m_angleEdit);
    form->addRow(tr("Scale (per pixel):"), m_scaleEdit);
    form->addRow(tr("Size:"), m_extentLabel);

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));

    auto layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Only the scale is watched, as the extent does not depend on position or angle; width and
    // height arrive through their setters.
    connect(m_scaleEdit, SIGNAL(textChanged(QString)), this, SLOT(updateExtent()));
    // Starts with the default placement, so the fields hold readable numbers even if the caller
    // sets none.
    setSetting(GdalImageSetting());
}

GdalImageEditSettingDialog::~GdalImageEditSettingDialog() {}

void GdalImageEditSettingDialog::setSetting(const GdalImageSetting& setting)
{
    m_setting = setting;
    m_xEdit->setText(numberText(setting.position.value().x()));
    m_yEdit->setText(numberText(setting.position.value().y()));
    m_angleEdit->setText(numberText(setting.angle.value()));
    m_scaleEdit->setText(numberText(setting.scale.value()));
    // Needed although the scale field is connected: textChanged is not emitted when the new text
    // equals the old.
    updateExtent();
}

GdalImageSetting GdalImageEditSettingDialog::setting() const
{
    // Starts from a copy of m_setting, so whatever readValues() does not write is kept. The result
    // follows the fields even before OK is pressed.
    GdalImageSetting ret(m_setting);
    if (!readValues(&ret)) {
        return m_setting;
    }
    return ret;
}

void GdalImageEditSettingDialog::setWidth(int width)
{
    // A negative width counts as 0, so the shown extent is never turned negative by it.
    m_width = std::max(0, width);
    updateExtent();
}

void GdalImageEditSettingDialog::setHeight(int height)
{
    m_height = std::max(0, height);
    updateExtent();
}

void GdalImageEditSettingDialog::accept()
{
    // Reads into a copy, so that refused input leaves m_setting untouched. Returning without
    // QDialog::accept() keeps the dialog open for correction.
    GdalImageSetting s(m_setting);
    if (!readValues(&s)) {
        QMessageBox::warning(
            this, tr("Warning"),
            tr("Please input numbers. The scale must be at least %1.").arg(GdalImageSetting::scaleMin));
        return;
    }
    m_setting = s;
    QDialog::accept();
}

void GdalImageEditSettingDialog::updateExtent()
{
    double sc;
    // While the scale is half typed, such as "" or "-", the label is blank instead of showing an
    // outdated size.
    if (!readNumber(m_scaleEdit, &sc)) {
        m_extentLabel->setText(QString());
        return;
    }
    // An image of 100 by 50 pixels at scale 0.25 shows "25 x 12.5".
    m_extentLabel->setText(tr("%1 x %2").arg(numberText(m_width * sc)).arg(numberText(m_height * sc)));
}

// All or nothing: the target is written only after all four fields have been read and the scale
// checked, so on false it is unchanged.
bool GdalImageEditSettingDialog::readValues(GdalImageSetting* setting) const
{
    double x, y, angle, scale;
    if (!readNumber(m_xEdit, &x) || !readNumber(m_yEdit, &y) || !readNumber(m_angleEdit, &angle) ||
        !readNumber(m_scaleEdit, &scale)) {
        return false;
    }
    if (scale < GdalImageSetting::scaleMin) {
        return false;
    }
    setting->position = QPointF(x, y);
    setting->angle = angle;
    setting->scale = scale;
    return true;
}

} // namespace gdalimg
