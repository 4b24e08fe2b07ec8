#pragma once

#include "mvc/proj/ProjectItem.h"

#include <memory>

namespace guiproj {
class EllipseToPlaneProjectionPairBuilder;
}

namespace proj {
class ProjectionPair;
}

namespace landforge {

class ProjectPropertyEditWidget;

// The project's coordinate system: a projection pair of the main window's
// builder (not owned), or none. Kept as the attribute "CSR" of "Property".
class ProjectProperty : public mvc::proj::ProjectItem {
    Q_OBJECT

public:
    ~ProjectProperty() override;

    proj::ProjectionPair* projectionPair() const;
    void setProjectionPair(proj::ProjectionPair* pair);
    // The change the user makes in the edit widget: applied at once, not
    // undoable, and it marks the project modified.
    void changeProjectionPair(proj::ProjectionPair* pair);
    guiproj::EllipseToPlaneProjectionPairBuilder* projectionPairBuilder() const;
    // A new edit widget of the mode, without parent; the caller owns it.
    virtual ProjectPropertyEditWidget* createEditWidget() = 0;

protected:
    explicit ProjectProperty(mvc::proj::ProjectItem* parent);

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;

    struct Holder;
    std::unique_ptr<Holder> m_holder;
};

class CreateModeProjectProperty : public ProjectProperty {
    Q_OBJECT

public:
    explicit CreateModeProjectProperty(mvc::proj::ProjectItem* parent);
    ~CreateModeProjectProperty() override;
    ProjectPropertyEditWidget* createEditWidget() override;
};

class EditModeProjectProperty : public ProjectProperty {
    Q_OBJECT

public:
    explicit EditModeProjectProperty(mvc::proj::ProjectItem* parent);
    ~EditModeProjectProperty() override;
    ProjectPropertyEditWidget* createEditWidget() override;
};

} // namespace landforge
