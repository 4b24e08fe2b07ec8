/*
 * Builds the two modal dialogs in code and moves values between their widgets and a setting. The
 * caller constructs a dialog, passes in the current setting, runs it, and after acceptance reads
 * back a copy in which just the values on show are replaced. The widgets are owned by the dialog
 * through Qt's parent links, while the Form structs merely hold pointers for later access. Texts
 * are looked up under an explicit translation context, because the classes have no Q_OBJECT and so
 * no tr of their own.
 */
#include "birdeye/BirdEyeSettingDialogs.h"

#include "guimisc/widget/ColorEditWidget.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace landforge {

namespace {

// The dialog owns the box. accept and reject end exec with the result the main window tests.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    box->setObjectName(QStringLiteral("buttonBox"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace

// Add/sub dialog -----------------------------------------------------------

struct BirdEyeMainWindow::AddOrSubSettingDialog::Form {
    // These pointers hold nothing usable until the constructor's loop fills them.
    guimisc::widget::ColorEditWidget* add;
    guimisc::widget::ColorEditWidget* normal;
    guimisc::widget::ColorEditWidget* sub;
};

BirdEyeMainWindow::AddOrSubSettingDialog::AddOrSubSettingDialog(QWidget* parent) : QDialog(parent), m_form(new Form)
{
    const char* context = "BirdEyeMainWindow_AddOrSubSettingDialog";
    setObjectName(QLatin1String(context));
    resize(191, 105);
    setWindowTitle(QCoreApplication::translate(context, "Add / Sub Color Setting"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Each entry carries the address of the Form field that receives its widget, so one loop can
    // build the three rows; the order of the entries is the order on screen.
    struct Entry {
        const char* label;
        const char* text;
        const char* widget;
        guimisc::widget::ColorEditWidget** target;
    };
    const Entry entries[] = {{"addLabel", "Add:", "addColorWidget", &m_form->add},
                             {"normalLabel", "Normal:", "normalColorWidget", &m_form->normal},
                             {"subLabel", "Sub:", "subColorWidget", &m_form->sub}};
    for (int r = 0; r < 3; ++r) {
        auto label = new QLabel(QCoreApplication::translate(context, entries[r].text), this);
        label->setObjectName(QLatin1String(entries[r].label));
        auto widget = new guimisc::widget::ColorEditWidget(this);
        widget->setObjectName(QLatin1String(entries[r].widget));
        grid->addWidget(label, r, 0);
        grid->addWidget(widget, r, 1);
        *entries[r].target = widget;
    }
    row->addLayout(grid);
    // This spacer and the next take up surplus width and height, so the grid stays at the top left
    // and the buttons at the bottom.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
    layout->addItem(new QSpacerItem(20, 3, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(okCancel(this));
}

// Defined here, where Form is complete: unique_ptr cannot delete an incomplete type, which is all
// the header has.
BirdEyeMainWindow::AddOrSubSettingDialog::~AddOrSubSettingDialog() = default;

void BirdEyeMainWindow::AddOrSubSettingDialog::setSetting(const BirdEyeViewSetting& setting)
{
    // The whole setting is kept, so that setting() can return the values this dialog does not show
    // unchanged.
    m_setting = setting;
    m_form->add->setColor(setting.addOrSubAddColor.value());
    m_form->normal->setColor(setting.addOrSubNormalColor.value());
    m_form->sub->setColor(setting.addOrSubSubColor.value());
}

BirdEyeViewSetting BirdEyeMainWindow::AddOrSubSettingDialog::setting() const
{
    BirdEyeViewSetting s = m_setting;
    s.addOrSubAddColor = m_form->add->color();
    s.addOrSubNormalColor = m_form->normal->color();
    s.addOrSubSubColor = m_form->sub->color();
    return s;
}

// Colour-map dialog --------------------------------------------------------

struct BirdEyeMainWindow::ColorMapSettingDialog::Form {
    QRadioButton* continuous;
    QRadioButton* discrete;
    QDoubleSpinBox* interval;
};

BirdEyeMainWindow::ColorMapSettingDialog::ColorMapSettingDialog(QWidget* parent) : QDialog(parent), m_form(new Form)
{
    const char* context = "BirdEyeMainWindow_ColorMapSettingDialog";
    setObjectName(QLatin1String(context));
    resize(204, 119);
    setWindowTitle(QCoreApplication::translate(context, "Colormap Setting"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_form->continuous = new QRadioButton(QCoreApplication::translate(context, "Continuous Mode"), this);
    m_form->continuous->setObjectName(QStringLiteral("continuousRadioButton"));
    m_form->continuous->setChecked(true);
    m_form->discrete = new QRadioButton(QCoreApplication::translate(context, "Discrete Mode"), this);
    m_form->discrete->setObjectName(QStringLiteral("discreteRadioButton"));
    layout->addWidget(m_form->continuous);
    layout->addWidget(m_form->discrete);
    auto row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    // Indents the interval row by a fixed 20 pixels beneath the radio buttons, as it belongs to
    // the discrete mode.
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto label = new QLabel(QCoreApplication::translate(context, "Interval:"), this);
    label->setObjectName(QStringLiteral("intervalLabel"));
    row->addWidget(label);
    m_form->interval = new QDoubleSpinBox(this);
    m_form->interval->setObjectName(QStringLiteral("intervalSpinBox"));
    m_form->interval->setEnabled(false);
    // An interval of zero would give no bands at all in buildElevationBands. The box otherwise
    // keeps Qt's defaults of two decimals and a maximum of 99.99.
    m_form->interval->setMinimum(0.01);
    row->addWidget(m_form->interval);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
    layout->addItem(new QSpacerItem(20, 3, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(okCancel(this));
    connect(m_form->discrete, &QRadioButton::toggled, m_form->interval, &QWidget::setEnabled);
}

BirdEyeMainWindow::ColorMapSettingDialog::~ColorMapSettingDialog() = default;

void BirdEyeMainWindow::ColorMapSettingDialog::setSetting(const BirdEyeViewSetting& setting)
{
    m_setting = setting;
    if (setting.colorMapMode.value() == BirdEyeViewSetting::Continuous) {
        m_form->continuous->setChecked(true);
    } else if (setting.colorMapMode.value() == BirdEyeViewSetting::Discrete) {
        // Checking this button sends toggled, which enables the interval box; no separate
        // setEnabled is needed.
        m_form->discrete->setChecked(true);
    }
    // The box rounds and clamps: 1.234 becomes 1.23 and 250 becomes 99.99, and setting() then
    // returns the value shown.
    m_form->interval->setValue(setting.colorMapDistanceInterval.value());
}

BirdEyeViewSetting BirdEyeMainWindow::ColorMapSettingDialog::setting() const
{
    BirdEyeViewSetting s = m_setting;
    if (m_form->continuous->isChecked()) {
        s.colorMapMode = BirdEyeViewSetting::Continuous;
    } else if (m_form->discrete->isChecked()) {
        s.colorMapMode = BirdEyeViewSetting::Discrete;
    }
    // Read in either mode, so an interval set earlier is not lost while continuous mode is chosen.
    s.colorMapDistanceInterval = m_form->interval->value();
    return s;
}

} // namespace landforge
