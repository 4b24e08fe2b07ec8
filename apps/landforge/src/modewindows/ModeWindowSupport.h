#pragma once

// What the create-mode and edit-mode windows do alike: saving and loading
// the window's state with its item tree, the Add menu walk and the window frame.

#include <QString>

#include <memory>

class QDomElement;
class QMainWindow;
class QMenu;
class QXmlStreamWriter;

namespace guimisc {
namespace xml {
class WindowGeometryContainer;
}
} // namespace guimisc

namespace mvc {
namespace core {
class Model;
class ModelItem;
class ObjectBrowser;
class View;
} // namespace core
namespace window {
class ProjectWindow;
}
namespace xml {
class ViewSettingContainer;
}
} // namespace mvc

namespace landforge {

// The window item's state: geometry, view setting and the data model.
struct ModeWindowState {
    std::unique_ptr<guimisc::xml::WindowGeometryContainer> geometry;
    std::unique_ptr<mvc::xml::ViewSettingContainer> viewSetting;
    mvc::window::ProjectWindow* window = nullptr;

    explicit ModeWindowState(mvc::window::ProjectWindow* w);
    ~ModeWindowState();

    // Attribute "name", then "WindowGeometry", "View" and "DataModel".
    void save(QXmlStreamWriter* writer, mvc::core::View* view, mvc::core::Model* model);
    // "WindowGeometry", "View" and "DataModel" when present; then fits the
    // view to the model.
    void load(const QDomElement& element, mvc::core::View* view, mvc::core::Model* model);
};

// Every item of the model's tree, depth first from the root, appends its
// add actions to the menu.
void appendAddActions(mvc::core::Model* model, QMenu* menu);

// Central view, the object browser docked left and the window icon; the
// model is bound to the view and asks the user through the window.
void setupModeWindow(QMainWindow* window, mvc::core::View* view, mvc::core::ObjectBrowser* browser,
                     mvc::core::Model* model);

} // namespace landforge
