/*
 * Builds both dialogs' widgets in code and keeps an accepted value apart from what the widgets
 * show. A setter seeds the stored value, a backup of it and the widgets. Edits then stay in the
 * widgets until accept copies them into the stored value, while reject puts the backup back. The
 * getters return the stored value, so they show an edit only after OK.
 */
#include "points/CoordinatePointsBaseItemDialogs.h"

#include "guimisc/widget/ColorEditWidget.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace landforge {

// Property dialog

CoordinatePointsBaseItemPropertyDialog::CoordinatePointsBaseItemPropertyDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CoordinatePointsBaseItemPropertyDialog"));
    resize(268, 153);
    setWindowTitle(tr("Polygon Color Setting"));
    auto outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto group = new QGroupBox(tr("Color"), this);
    group->setObjectName(QStringLiteral("colorGroupBox"));
    auto inner = new QVBoxLayout(group);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    m_byValue = new QRadioButton(tr("Color by value"), group);
    m_byValue->setObjectName(QStringLiteral("byValueRadioButton"));
    inner->addWidget(m_byValue);
    // The row gets no parent here; addLayout below hands it to the group's layout.
    auto row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    // Both radio buttons have the group box as parent, although this one sits in a nested row. Qt
    // makes radio buttons exclusive among siblings, so another parent would let both be checked at
    // once.
    m_arbitrary = new QRadioButton(tr("Custom Color"), group);
    m_arbitrary->setObjectName(QStringLiteral("arbitraryRadioButton"));
    m_color = new guimisc::widget::ColorEditWidget(group);
    m_color->setObjectName(QStringLiteral("colorEditWidget"));
    m_color->setMinimumWidth(50);
    row->addWidget(m_arbitrary);
    row->addWidget(m_color);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    inner->addLayout(row);
    outer->addWidget(group);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttons);
    // QDialog::accept and reject are virtual, so these connections reach the overrides below,
    // which store or restore the value before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CoordinatePointsBaseItemPropertyDialog::~CoordinatePointsBaseItemPropertyDialog() = default;

void CoordinatePointsBaseItemPropertyDialog::setSetting(const CoordinatePointsBaseItemViewSetting& setting)
{
    m_setting = setting;
    m_initial = setting;
    // The colour is filled in for both modes, so a custom colour is still there when the user
    // switches over from colouring by value.
    m_color->setColor(setting.color);
    if (setting.useColorByValue) {
        m_byValue->click();
    } else {
        m_arbitrary->click();
    }
}

CoordinatePointsBaseItemViewSetting CoordinatePointsBaseItemPropertyDialog::setting() const { return m_setting; }

void CoordinatePointsBaseItemPropertyDialog::accept()
{
    // Only the colour and the mode are taken from the widgets; the other parts of the setting keep
    // what setSetting passed in.
    m_setting.color = m_color->color();
    m_setting.useColorByValue = m_byValue->isChecked();
    QDialog::accept();
}

// Escape and the window's close button also end here, as QDialog routes both to reject.
void CoordinatePointsBaseItemPropertyDialog::reject()
{
    m_setting = m_initial;
    QDialog::reject();
}

// Edit-elevation dialog

CoordinatePointsBaseItemEditElevationDialog::CoordinatePointsBaseItemEditElevationDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CoordinatePointsBaseItemEditElevationDialog"));
    resize(268, 153);
    setWindowTitle(tr("Edit Elevation"));
    auto outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto group = new QGroupBox(tr("Elevation"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto inner = new QVBoxLayout(group);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    m_spinBox = new QDoubleSpinBox(group);
    m_spinBox->setObjectName(QStringLiteral("doubleSpinBox"));
    // The box limits what can come back: 12.3456789 is shown as 12.34568, and a value of 250000 is
    // cut to 100000.
    m_spinBox->setDecimals(5);
    m_spinBox->setRange(-100000, 100000);
    inner->addWidget(m_spinBox);
    outer->addWidget(group);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CoordinatePointsBaseItemEditElevationDialog::~CoordinatePointsBaseItemEditElevationDialog() = default;

void CoordinatePointsBaseItemEditElevationDialog::setElevation(double value)
{
    m_elevation = value;
    m_initial = value;
    m_spinBox->setValue(value);
}

double CoordinatePointsBaseItemEditElevationDialog::elevation() const { return m_elevation; }

void CoordinatePointsBaseItemEditElevationDialog::accept()
{
    // Taking the value from the box means that even an untouched elevation comes back rounded and
    // limited by it.
    m_elevation = m_spinBox->value();
    QDialog::accept();
}

void CoordinatePointsBaseItemEditElevationDialog::reject()
{
    // The backup is the value from the last setElevation call, not from the last accept.
    m_elevation = m_initial;
    QDialog::reject();
}

} // namespace landforge
