#include "project/ProjectProperty.h"
#include "project/ProjectPropertyEditDialog.h"

#include "project/ProjectHost.h"

#include "mvc/proj/ProjectMainWindowI.h"

#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"
#include "guiproj/EllipseToPlaneProjectionPairSelectDialog.h"
#include "mvc/proj/Project.h"
#include "proj/ProjectionPair.h"

#include <QDialogButtonBox>
#include <QDomElement>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

namespace landforge {

struct ProjectProperty::Holder {
    proj::ProjectionPair* pair = nullptr;
};

ProjectProperty::ProjectProperty(mvc::proj::ProjectItem* parent) : ProjectItem(parent), m_holder(new Holder) {}

ProjectProperty::~ProjectProperty() = default;

proj::ProjectionPair* ProjectProperty::projectionPair() const { return m_holder->pair; }

void ProjectProperty::setProjectionPair(proj::ProjectionPair* pair) { m_holder->pair = pair; }

void ProjectProperty::changeProjectionPair(proj::ProjectionPair* pair)
{
    const bool changed = pair != m_holder->pair;
    setProjectionPair(pair);
    if (changed) {
        setModified(true);
    }
}

guiproj::EllipseToPlaneProjectionPairBuilder* ProjectProperty::projectionPairBuilder() const
{
    mvc::proj::Project* p = project();
    auto w = p ? dynamic_cast<ProjectHost*>(p->projectMainWindow()) : nullptr;
    return w ? w->projectionPairBuilder() : nullptr;
}

void ProjectProperty::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    if (m_holder->pair) {
        writer->writeAttribute(QStringLiteral("CSR"), QString::fromStdString(m_holder->pair->name()));
    }
}

void ProjectProperty::doLoadFromProjectMainFile(const QDomElement& element)
{
    const QString name = element.attribute(QStringLiteral("CSR"));
    if (name.isEmpty()) {
        return;
    }
    guiproj::EllipseToPlaneProjectionPairBuilder* builder = projectionPairBuilder();
    m_holder->pair = builder ? builder->projectionPair(name.toStdString()) : nullptr;
}

CreateModeProjectProperty::CreateModeProjectProperty(mvc::proj::ProjectItem* parent) : ProjectProperty(parent) {}
CreateModeProjectProperty::~CreateModeProjectProperty() = default;
ProjectPropertyEditWidget* CreateModeProjectProperty::createEditWidget()
{
    return new CreateModeProjectPropertyEditWidget(this);
}

EditModeProjectProperty::EditModeProjectProperty(mvc::proj::ProjectItem* parent) : ProjectProperty(parent) {}
EditModeProjectProperty::~EditModeProjectProperty() = default;
ProjectPropertyEditWidget* EditModeProjectProperty::createEditWidget()
{
    return new EditModeProjectPropertyEditWidget(this);
}

// Edit widgets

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

// Edit dialog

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
    widget->setParent(this);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(widget);
    layout->addStretch();
    layout->addWidget(m_buttonBox);
}

} // namespace landforge
