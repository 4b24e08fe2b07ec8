#pragma once

// The coordinate system's edit form, one per project mode.

#include <QSize>
#include <QWidget>

class QLabel;

namespace landforge {

class ProjectProperty;

// The form that shows the coordinate system with an Edit button.
class ProjectPropertyEditWidget : public QWidget {
    Q_OBJECT

public:
    ~ProjectPropertyEditWidget() override;
    ProjectProperty* property() const { return m_property; }
    void updateCoordinateSystemLabel();

protected:
    ProjectPropertyEditWidget(ProjectProperty* property, const char* objectName, const QSize& size);

private slots:
    void editCoordinateSystem();

private:
    ProjectProperty* m_property;
    QLabel* m_csTextLabel;
};

class CreateModeProjectPropertyEditWidget : public ProjectPropertyEditWidget {
    Q_OBJECT

public:
    explicit CreateModeProjectPropertyEditWidget(ProjectProperty* property);
    ~CreateModeProjectPropertyEditWidget() override;
};

class EditModeProjectPropertyEditWidget : public ProjectPropertyEditWidget {
    Q_OBJECT

public:
    explicit EditModeProjectPropertyEditWidget(ProjectProperty* property);
    ~EditModeProjectPropertyEditWidget() override;
};

} // namespace landforge
