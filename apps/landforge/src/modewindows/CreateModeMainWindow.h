/*
 * Declares the create-mode window and the parts it is made of. The window owns a view, an object
 * browser and a model through raw pointers, and the model holds the tree from which the window's
 * item accessors take their results. A separate window item links the window to the project file
 * and reaches back to the window for its view and model. The interfaces the window inherits let
 * other code ask for its tool bar, view or browser without knowing this class.
 */
#pragma once

#include "mvc/core/Model.h"
#include "mvc/core/ModelItemView.h"
#include "mvc/core/ModelRootItem.h"
#include "mvc/core/ObjectBrowser.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/View.h"
#include "mvc/window/ProjectWindow.h"
#include "mvc/window/ProjectWindowItem.h"
#include "mvc/window/WindowInterfaces.h"

#include <memory>

class QMenu;

namespace landforge {

class BackgroundImageGroupItem;
class CoordinatePointsForTinItem;
class CoordinatePointsGroupItem;
class GeoDataTopForCreateItem;
struct ModeWindowState;
class ReadOnlyTinItem;

class CreateModeMainWindowView : public mvc::core::View {
public:
    explicit CreateModeMainWindowView(QWidget* parent);
    ~CreateModeMainWindowView() override;
};

class CreateModeMainWindowObjectBrowserView : public mvc::core::ObjectBrowserView {
    Q_OBJECT

public:
    explicit CreateModeMainWindowObjectBrowserView(QWidget* parent);
    ~CreateModeMainWindowObjectBrowserView() override;
};

class CreateModeMainWindowObjectBrowser : public mvc::core::ObjectBrowser {
public:
    explicit CreateModeMainWindowObjectBrowser(QWidget* parent);
    ~CreateModeMainWindowObjectBrowser() override;
};

// Sets its create-mode root in the constructor, so the window's accessors can count on that root
// until deleteRootItem() is called.
class CreateModeMainWindowModel : public mvc::core::Model {
public:
    CreateModeMainWindowModel(mvc::core::ObjectBrowserView* browserView, mvc::core::View* view, QMainWindow* window,
                              mvc::proj::ProjectItem* windowItem);
    ~CreateModeMainWindowModel() override;
};

// Stands for the window in the project tree. It works only with a CreateModeMainWindow, since its
// methods cast window() to that type.
class CreateModeMainWindowItem : public mvc::window::ProjectWindowItem {
public:
    CreateModeMainWindowItem(mvc::window::ProjectWindow* window, mvc::proj::ProjectItem* parentItem);
    // Defined in the source file, where ModeWindowState is a complete type; the unique_ptr member
    // could not be destroyed with the forward declaration alone.
    ~CreateModeMainWindowItem() override;
    std::vector<std::string> containedFiles() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;

    std::unique_ptr<ModeWindowState> m_state;
};

// The project window of a create-mode project.
class CreateModeMainWindow : public mvc::window::ProjectWindow,
                             public mvc::window::WindowProvidingOperationToolBarI,
                             public mvc::window::WindowWithViewI,
                             public mvc::window::WindowWithObjectBrowserI {
    Q_OBJECT
    Q_INTERFACES(mvc::window::WindowProvidingOperationToolBarI mvc::window::WindowWithViewI
                     mvc::window::WindowWithObjectBrowserI)

public:
    CreateModeMainWindow(QWidget* parent, mvc::proj::ProjectItem* parentItem);
    ~CreateModeMainWindow() override;

    QSize sizeHint() const override;
    std::string windowTypeName() const override;
    QToolBar* operationToolBar() override;
    mvc::core::View* view() override;

    mvc::core::Model* model() const;
    void appendAddActionsToMenu(QMenu* menu);
    // The item belongs to the tree, so the pointer is good only as long as the window's model
    // keeps its root.
    ReadOnlyTinItem* tinItem() const;
    BackgroundImageGroupItem* backgroundImageGroupItem() const;
    // Also true while no TIN has been set.
    bool isTinEmpty() const;

protected:
    // Hides the window and refuses the close, so the object is not destroyed by it.
    void closeEvent(QCloseEvent* event) override;

private:
    // Filled in the body of the window's constructor, so none of these pointers may be read while
    // the base classes are being built. The window's destructor deletes all three.
    struct Impl {
        CreateModeMainWindowView* view;
        CreateModeMainWindowObjectBrowser* browser;
        CreateModeMainWindowModel* model;
    };
    Impl impl_;
};

} // namespace landforge
