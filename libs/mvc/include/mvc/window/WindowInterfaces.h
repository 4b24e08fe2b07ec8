#pragma once

#include <QObject>

#include <functional>

class QToolBar;

namespace mvc {
namespace core {
class ObjectBrowser;
class View;
} // namespace core
namespace window {

// A window that shows a main view.
class WindowWithViewI {
public:
    virtual ~WindowWithViewI() = default;
    virtual mvc::core::View* view() = 0;
};

// A window that offers its model's operation tool bar.
class WindowProvidingOperationToolBarI {
public:
    virtual ~WindowProvidingOperationToolBarI() = default;
    virtual QToolBar* operationToolBar() = 0;
};

// A window that offers a dock widget of type Dock.
template <class Dock, class Unused = void>
class WindowWithQDockWidgetI {
public:
    std::function<Dock*()> dockWidget;
};

// The same interface under a plain name: moc reads no template arguments
// in Q_DECLARE_INTERFACE and Q_INTERFACES.
using WindowWithObjectBrowserI = WindowWithQDockWidgetI<mvc::core::ObjectBrowser>;

} // namespace window
} // namespace mvc

Q_DECLARE_INTERFACE(mvc::window::WindowWithViewI, "mvc::window::WindowWithViewI")
Q_DECLARE_INTERFACE(mvc::window::WindowProvidingOperationToolBarI, "mvc::window::WindowProvidingOperationToolBarI")
Q_DECLARE_INTERFACE(mvc::window::WindowWithObjectBrowserI,
                    "mvc::window::WindowWithQDockWidgetI<mvc::core::ObjectBrowser>")
