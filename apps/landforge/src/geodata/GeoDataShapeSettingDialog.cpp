/*
 * Builds one form for a shape's colour, line width and opacity, which the polygon and polyline
 * dialogs reuse with their own object name and title. A caller fills the widgets with setSetting,
 * runs the dialog and reads them back with getSetting. The setting itself is not held in between,
 * so edits stay in the widgets until getSetting is called.
 */
#include "geodata/GeoDataShapeSettingDialog.h"

#include "guimisc/widget/ColorEditWidget.h"
#include "guimisc/widget/TransparencyWidget.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace landforge {

GeoDataShapeSettingDialog::GeoDataShapeSettingDialog(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    // The object name doubles as the translation context, so the same label can be translated
    // differently for polygon and polyline. Renaming a dialog therefore also changes where its
    // texts are looked up. The lambda holds context by reference and must not outlive this
    // constructor.
    const QByteArray context = objectName.toLatin1();
    const auto tr = [&context](const char* text) { return QCoreApplication::translate(context.constData(), text); };
    setObjectName(objectName);
    setWindowTitle(title);
    resize(198, 133);
    auto layout = new QVBoxLayout(this);
    auto grid = new QGridLayout();
    auto colorLabel = new QLabel(tr("Color:"), this);
    colorLabel->setObjectName(QStringLiteral("colorLabel"));
    m_color = new guimisc::widget::ColorEditWidget(this);
    m_color->setObjectName(QStringLiteral("colorEditWidget"));
    m_color->setText(QString());
    auto widthLabel = new QLabel(tr("Width:"), this);
    widthLabel->setObjectName(QStringLiteral("widthLabel"));
    m_width = new QSpinBox(this);
    m_width->setObjectName(QStringLiteral("widthSpinBox"));
    // QSpinBox clamps to its range: a setting with width 20 is shown as 15, and getSetting then
    // writes 15 back.
    m_width->setRange(1, 15);
    m_transparency = new guimisc::widget::TransparencyWidget(this);
    m_transparency->setObjectName(QStringLiteral("transparencyWidget"));
    grid->addWidget(colorLabel, 0, 0);
    grid->addWidget(m_color, 0, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addWidget(widthLabel, 1, 0);
    grid->addWidget(m_width, 1, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addWidget(m_transparency, 2, 0, 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);
    layout->addLayout(grid);
    layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    // OK and Cancel only close the dialog with their result; neither writes a setting.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

GeoDataShapeSettingDialog::~GeoDataShapeSettingDialog() = default;

void GeoDataShapeSettingDialog::setSetting(const GeoDataShapeSetting& setting)
{
    m_color->setColor(setting.color.value());
    m_width->setValue(setting.lineWidth.value());
    m_transparency->setOpacity(setting.opacity.value());
}

// Overwrites all three values, whatever the dialog's result was; setting must not be null.
void GeoDataShapeSettingDialog::getSetting(GeoDataShapeSetting* setting) const
{
    setting->color = m_color->color();
    setting->lineWidth = m_width->value();
    setting->opacity = m_transparency->opacity();
}

// The title is translated with a literal context because the base, which derives its context from
// the object name, is not yet constructed when the arguments are evaluated. Keep both names equal
// so that title and labels share one context.
GeoDataPolygonSettingDialog::GeoDataPolygonSettingDialog(QWidget* parent)
    : GeoDataShapeSettingDialog(QStringLiteral("GeoDataPolygonSettingDialog"),
                                QCoreApplication::translate("GeoDataPolygonSettingDialog", "Polygon Setting"), parent)
{}

GeoDataPolygonSettingDialog::~GeoDataPolygonSettingDialog() = default;

GeoDataPolylineSettingDialog::GeoDataPolylineSettingDialog(QWidget* parent)
    : GeoDataShapeSettingDialog(QStringLiteral("GeoDataPolylineSettingDialog"),
                                QCoreApplication::translate("GeoDataPolylineSettingDialog", "Polyline Setting"), parent)
{}
GeoDataPolylineSettingDialog::~GeoDataPolylineSettingDialog() = default;

} // namespace landforge
