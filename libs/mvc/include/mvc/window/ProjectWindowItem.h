#pragma once

#include "mvc/proj/ProjectItem.h"

namespace mvc {
namespace window {

class ProjectWindow;

// The project item through which a project window saves its state.
class ProjectWindowItem : public proj::ProjectItem {
public:
    ProjectWindow* window() const;

protected:
    ProjectWindowItem(ProjectWindow* window, proj::ProjectItem* parent);

private:
    ProjectWindow* m_window;
};

} // namespace window
} // namespace mvc
