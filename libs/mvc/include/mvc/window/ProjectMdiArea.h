#pragma once

#include <QMdiArea>

#include <string>
#include <vector>

namespace mvc {
namespace window {

class ProjectWindow;

// The area that holds the project windows.
class ProjectMdiArea : public QMdiArea {
public:
    explicit ProjectMdiArea(QWidget* parent);
    ~ProjectMdiArea() override;

    std::vector<ProjectWindow*> allSubWindows() const;
    void closeAllSubWindows();
    ProjectWindow* findByWindowId(const std::string& id) const;
};

} // namespace window
} // namespace mvc
