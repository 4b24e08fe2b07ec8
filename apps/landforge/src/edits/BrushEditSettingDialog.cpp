/*
 * Lets the user edit five brush values in widgets while storing two copies of each: the initial
 * value that a setter gave and the accepted value that the getter returns. A setter writes both
 * copies and then refreshes the widgets through reset(). accept() copies the widgets into the
 * accepted values, while reject() leaves both copies alone. Each refresh reloads all five widgets,
 * so the setters belong before the dialog is shown; called later, they wipe what the user has
 * typed.
 */
#include "edits/BrushEditSettingDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace landforge {

namespace {

// Decimals are set before the range because Qt rounds the bounds to them. Later values are rounded
// and clamped too: 0.126 becomes 0.13, and 150 in a box that ends at 99.99 becomes 99.99.
QDoubleSpinBox* spinBox(QWidget* parent, const char* name, double min, double max, double step)
{
    auto box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(2);
    box->setRange(min, max);
    box->setSingleStep(step);
    return box;
}

} // namespace

GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::GeoEditSurfaceGroupItemControllerBrushEditSettingDialog(
    QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GeoEditSurfaceGroupItemControllerBrushEditSettingDialog"));
    resize(255, 254);
    setWindowTitle(tr("Brush Setting"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto group = new QGroupBox(tr("Brush"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    auto row = new QHBoxLayout(group);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto form = new QFormLayout();
    form->setObjectName(QStringLiteral("formLayout"));
    m_sizeSpinBox = spinBox(group, "brushSizeSpinBox", 0.0, 99.99, 1.0);
    // The unit may be negative: a plain stroke then lowers the points, and level-off works down
    // from the highest point instead of up from the lowest.
    m_editUnitSpinBox = spinBox(group, "brushEditUnitSpinBox", -99.99, 99.99, 0.1);
    m_limitSpinBox = spinBox(group, "brushLimitSpinBox", -99999.0, 99999.0, 1.0);
    auto sizeLabel = new QLabel(tr("Size (m)"), group);
    sizeLabel->setObjectName(QStringLiteral("brushSizeLabel"));
    auto unitLabel = new QLabel(tr("Edit unit (m)"), group);
    unitLabel->setObjectName(QStringLiteral("brushEditUnitLabel"));
    m_limitCheckBox = new QCheckBox(tr("Limit (m)"), group);
    m_limitCheckBox->setObjectName(QStringLiteral("brushUseLimitCheckBox"));
    m_levelOffCheckBox = new QCheckBox(tr("Level off"), group);
    m_levelOffCheckBox->setObjectName(QStringLiteral("brushLevelOffCheckBox"));
    form->addRow(sizeLabel, m_sizeSpinBox);
    form->addRow(unitLabel, m_editUnitSpinBox);
    form->addRow(m_limitCheckBox, m_limitSpinBox);
    form->addRow(m_levelOffCheckBox);
    row->addLayout(form);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(group);
    layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The Reset button emits neither accepted nor rejected from the box, so its click is connected
    // directly.
    connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this,
            &GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::reset);
    connect(m_limitCheckBox, &QCheckBox::stateChanged, this,
            [this](int state) { m_limitSpinBox->setEnabled(state == Qt::Checked); });
    // Must come after the widgets are created, since it writes to every one of them.
    reset();
}

GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::~GeoEditSurfaceGroupItemControllerBrushEditSettingDialog() =
    default;

// Until accept() runs, brushSize() returns exactly the number given here, even if the spin box
// shows it rounded or clamped.
void GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::setBrushSize(double size)
{
    m_size = m_initialSize = size;
    reset();
}

void GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::setEditUnit(double unit)
{
    m_editUnit = m_initialEditUnit = unit;
    reset();
}

void GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::setLimit(double limit)
{
    m_limit = m_initialLimit = limit;
    reset();
}

// Switching the limit off keeps its number, and limit() goes on returning it, so callers have to
// ask limitEnabled() first.
void GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::setLimitEnabled(bool enabled)
{
    m_limitEnabled = m_initialLimitEnabled = enabled;
    reset();
}

void GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::setLevelOff(bool levelOff)
{
    m_levelOff = m_initialLevelOff = levelOff;
    reset();
}

// Affects the widget's enabled state alone: reset() does not change it, and accept() still reads
// the size from a disabled box.
void GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::setSizeEnabled(bool enabled)
{
    m_sizeSpinBox->setEnabled(enabled);
}

void GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::reset()
{
    m_sizeSpinBox->setValue(m_initialSize);
    m_editUnitSpinBox->setValue(m_initialEditUnit);
    m_limitSpinBox->setValue(m_initialLimit);
    // Set here as well as in the stateChanged handler, because that signal fires only on a change.
    // On the first call the check box is already unchecked, and without this line the limit box
    // would stay enabled.
    m_limitSpinBox->setEnabled(m_initialLimitEnabled);
    m_limitCheckBox->setCheckState(m_initialLimitEnabled ? Qt::Checked : Qt::Unchecked);
    m_levelOffCheckBox->setCheckState(m_initialLevelOff ? Qt::Checked : Qt::Unchecked);
}

// The values are copied before the base call, since that call closes the dialog and emits
// accepted; a listener then already reads the new ones. The initial values stay as they were, so a
// later reset() goes back to what the setters gave.
void GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::accept()
{
    m_size = m_sizeSpinBox->value();
    m_editUnit = m_editUnitSpinBox->value();
    m_limit = m_limitSpinBox->value();
    m_limitEnabled = m_limitCheckBox->checkState() == Qt::Checked;
    m_levelOff = m_levelOffCheckBox->checkState() == Qt::Checked;
    QDialog::accept();
}

void GeoEditSurfaceGroupItemControllerBrushEditSettingDialog::reject() { QDialog::reject(); }

} // namespace landforge
