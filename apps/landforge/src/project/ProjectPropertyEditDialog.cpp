/*
 * Shows one edit form above a Close button. The constructor makes the frame and the button, but
 * only setWidget() puts them into a layout, so it has to run before the dialog is shown.
 */
#include "project/ProjectPropertyEditDialog.h"

#include "project/ProjectPropertyEditWidget.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace landforge {

ProjectPropertyEditDialog::ProjectPropertyEditDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ProjectPropertyEditDialog"));
    resize(508, 138);
    setWindowTitle(tr("Project Property"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ProjectPropertyEditDialog::~ProjectPropertyEditDialog() = default;

void ProjectPropertyEditDialog::setWidget(ProjectPropertyEditWidget* widget)
{
    // The form is built without a parent, so this hands its ownership to the dialog. Call
    // setWidget() once, as it also creates the dialog's layout.
    widget->setParent(this);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(widget);
    layout->addStretch();
    layout->addWidget(m_buttonBox);
}

} // namespace landforge
