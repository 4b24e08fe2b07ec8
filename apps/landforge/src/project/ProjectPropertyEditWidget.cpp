/*
 * Shows the caption of a project's projection pair and lets the user replace the pair through a
 * selection dialog. The base class builds the whole form and keeps no copy of the pair: the label
 * is refreshed from the ProjectProperty after an accepted choice. The create-mode and edit-mode
 * classes differ only in object name and initial size.
 */
#include "project/ProjectPropertyEditWidget.h"

#include "project/ProjectProperty.h"

#include "guiproj/EllipseToPlaneProjectionPairSelectDialog.h"
#include "proj/ProjectionPair.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace landforge {

// The property must not be null, because the label is filled from it during construction. The form
// keeps the plain pointer and never deletes it, so the property has to stay alive as long as the
// form is used.
ProjectPropertyEditWidget::ProjectPropertyEditWidget(ProjectProperty* property, const char* objectName,
                                                     const QSize& size)
    : QWidget(nullptr), m_property(property)
{
    setObjectName(QLatin1String(objectName));
    resize(size);
    setWindowTitle(tr("Form"));
    auto grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    auto csLabel = new QLabel(tr("Coordinate System:"), this);
    csLabel->setObjectName(QStringLiteral("csLabel"));
    grid->addWidget(csLabel, 0, 0);
    auto row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_csTextLabel = new QLabel(tr("TextLabel"), this);
    m_csTextLabel->setObjectName(QStringLiteral("csTextLabel"));
    row->addWidget(m_csTextLabel);
    auto button = new QPushButton(tr("Edit"), this);
    button->setObjectName(QStringLiteral("csEditButton"));
    row->addWidget(button);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(row, 0, 1);
    updateCoordinateSystemLabel();
    connect(button, &QPushButton::clicked, this, &ProjectPropertyEditWidget::editCoordinateSystem);
}

ProjectPropertyEditWidget::~ProjectPropertyEditWidget() = default;

// Nothing here watches the property, so code that changes the pair elsewhere has to call this to
// bring the label up to date.
void ProjectPropertyEditWidget::updateCoordinateSystemLabel()
{
    proj::ProjectionPair* pair = m_property->projectionPair();
    m_csTextLabel->setText(pair ? QString::fromStdString(pair->caption()) : tr("(Not specified)"));
}

void ProjectPropertyEditWidget::editCoordinateSystem()
{
    guiproj::EllipseToPlaneProjectionPairSelectDialog dialog(this);
    dialog.setBuilder(m_property->projectionPairBuilder());
    dialog.setProjectionPair(m_property->projectionPair());
    // Cancelling leaves property and label as they were; accepting changes the property at once,
    // with no later save step in this form.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    m_property->changeProjectionPair(dialog.projectionPair());
    updateCoordinateSystemLabel();
}

CreateModeProjectPropertyEditWidget::CreateModeProjectPropertyEditWidget(ProjectProperty* property)
    : ProjectPropertyEditWidget(property, "CreateModeProjectPropertyEditWidget", QSize(281, 25))
{}
CreateModeProjectPropertyEditWidget::~CreateModeProjectPropertyEditWidget() = default;

EditModeProjectPropertyEditWidget::EditModeProjectPropertyEditWidget(ProjectProperty* property)
    : ProjectPropertyEditWidget(property, "EditModeProjectPropertyEditWidget", QSize(400, 43))
{}
EditModeProjectPropertyEditWidget::~EditModeProjectPropertyEditWidget() = default;

} // namespace landforge
