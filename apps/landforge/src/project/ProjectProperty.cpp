/*
 * Holds the coordinate system chosen for a project and keeps it in the project file by name.
 * Saving writes the name of the current pair; loading asks the builder of the main window for the
 * pair of that name. The two modes share all of this and add their own edit widget.
 */
#include "project/ProjectProperty.h"
#include "project/ProjectPropertyEditWidget.h"

#include "project/ProjectHost.h"

#include "mvc/proj/ProjectMainWindowI.h"

#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"
#include "mvc/proj/Project.h"
#include "proj/ProjectionPair.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace landforge {

// Holds a borrowed pointer: the pair is never deleted here.
struct ProjectProperty::Holder {
    proj::ProjectionPair* pair = nullptr;
};

ProjectProperty::ProjectProperty(mvc::proj::ProjectItem* parent) : ProjectItem(parent), m_holder(new Holder) {}

// Defined here because unique_ptr needs the complete Holder to delete it, and the header only
// declares that type.
ProjectProperty::~ProjectProperty() = default;

proj::ProjectionPair* ProjectProperty::projectionPair() const { return m_holder->pair; }

// Sets the pair without marking the project modified; changeProjectionPair adds that mark.
void ProjectProperty::setProjectionPair(proj::ProjectionPair* pair) { m_holder->pair = pair; }

void ProjectProperty::changeProjectionPair(proj::ProjectionPair* pair)
{
    // Compared before the assignment, so choosing the same pair again leaves the project
    // unmodified.
    const bool changed = pair != m_holder->pair;
    setProjectionPair(pair);
    if (changed) {
        setModified(true);
    }
}

// Gives null when the item has no project or when the main window does not implement ProjectHost.
guiproj::EllipseToPlaneProjectionPairBuilder* ProjectProperty::projectionPairBuilder() const
{
    mvc::proj::Project* p = project();
    auto w = p ? dynamic_cast<ProjectHost*>(p->projectMainWindow()) : nullptr;
    return w ? w->projectionPairBuilder() : nullptr;
}

void ProjectProperty::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    // Without a pair no attribute is written, and loading such a file then returns early.
    if (m_holder->pair) {
        writer->writeAttribute(QStringLiteral("CSR"), QString::fromStdString(m_holder->pair->name()));
    }
}

void ProjectProperty::doLoadFromProjectMainFile(const QDomElement& element)
{
    const QString name = element.attribute(QStringLiteral("CSR"));
    // A missing or empty attribute keeps the current pair, whereas a name that cannot be looked up
    // for want of a builder clears it.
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

} // namespace landforge
