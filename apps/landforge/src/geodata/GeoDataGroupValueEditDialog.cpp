/*
 * Shows a geodata group's value editor above OK and Cancel buttons and passes values to and from
 * it. The editor has to be set first: without one, setValue does nothing and value returns 0.
 */
#include "geodata/GeoDataGroupValueEditDialog.h"

#include "guimisc/widget/WidgetContainerWidget.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace landforge {

GeoDataGroupValueEditDialog::GeoDataGroupValueEditDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GeoDataGroupValueEditDialog"));
    resize(248, 66);
    setWindowTitle(tr("Edit value"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_container = new guimisc::widget::WidgetContainerWidget(this);
    m_container->setObjectName(QStringLiteral("widgetContainer"));
    layout->addWidget(m_container);
    layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GeoDataGroupValueEditDialog::reject);
}

// The editor is a child widget of the container, deleted with it.
GeoDataGroupValueEditDialog::~GeoDataGroupValueEditDialog() = default;

void GeoDataGroupValueEditDialog::setWidget(GeoDataGroupValueEditWidget* widget)
{
    m_widget = widget;
    // The container needs the editor as a QWidget, so the cast goes across to its other base
    // class. m_widget keeps the interface to the same object and does not own it.
    m_container->setWidget(dynamic_cast<QWidget*>(widget));
}

void GeoDataGroupValueEditDialog::setValue(const QVariant& value)
{
    if (m_widget) {
        m_widget->setValue(value);
    }
}

QVariant GeoDataGroupValueEditDialog::value() const { return m_widget ? m_widget->value() : QVariant(0); }

void GeoDataGroupValueEditDialog::disableCancel() { m_cancelDisabled = true; }

void GeoDataGroupValueEditDialog::reject()
{
    // QDialog also sends the Escape key and the window's close button through reject, so this one
    // test blocks those ways out together with the Cancel button.
    if (!m_cancelDisabled) {
        QDialog::reject();
    }
}

} // namespace landforge
