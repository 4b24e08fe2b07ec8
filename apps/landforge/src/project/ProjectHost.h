#pragma once

#include <string>

class QUndoStack;
class QWidget;

namespace guiproj {
class EllipseToPlaneProjectionPairBuilder;
}
namespace mvc {
namespace proj {
class ProjectItem;
}
namespace window {
class ProjectMdiArea;
class ProjectWindow;
} // namespace window
} // namespace mvc

namespace landforge {

// What a project asks of the window that holds it; the editor's main window
// implements it, so that a project knows no window class.
class ProjectHost {
public:
    virtual ~ProjectHost();

    // The area that shows the project's windows, or null.
    virtual mvc::window::ProjectMdiArea* mdiArea() const = 0;
    // The one undo stack of the editor.
    virtual QUndoStack* undoStack() = 0;
    // The builder of the coordinate systems the project property offers.
    virtual guiproj::EllipseToPlaneProjectionPairBuilder* projectionPairBuilder() const = 0;
    // A new project window of the type ("createMainWindow" or
    // "editMainWindow") in the parent, or null for another type.
    virtual mvc::window::ProjectWindow* createProjectWindow(const std::string& windowTypeName, QWidget* parent,
                                                            mvc::proj::ProjectItem* parentItem) = 0;
};

} // namespace landforge
