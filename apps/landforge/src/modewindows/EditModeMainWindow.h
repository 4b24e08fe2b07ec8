/*
 * Declares the edit-mode window, its view, object browser and model, and the item that represents
 * it in the project. The window owns the three parts and serves as a front for the tree inside the
 * model: getters, exports and setters all go through the model's root. Beside the interfaces for
 * tool bar, view and object browser it offers a second dock, the mold browser, which it does not
 * own. Types of the tree are only forward declared, so users of the returned items include their
 * headers themselves.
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

#include <QImage>

#include <memory>
#include <vector>

namespace gdalimg {
class GdalImageSetting;
}
namespace tin {
namespace core {
class Tin;
}
} // namespace tin

class QMdiArea;
class QMenu;

namespace landforge {

class BackgroundImageGroupItem;
class CommonMPExportItem;
class CrossSectionGroupItem;
class GeoDataTopForEditItem;
class GeoEditSurfaceGroupItem;
class LandXmlExportItem;
struct ModeWindowState;
class MoldsContainer;
// The incomplete type is enough to name the dock interface below; calling into the browser needs
// its own header.
class MoldsContainerBrowser;
class ReadOnlyTinItem;
class TinItem;

class EditModeMainWindowView : public mvc::core::View {
public:
    explicit EditModeMainWindowView(QWidget* parent);
    ~EditModeMainWindowView() override;
};

class EditModeMainWindowObjectBrowserView : public mvc::core::ObjectBrowserView {
    Q_OBJECT

public:
    explicit EditModeMainWindowObjectBrowserView(QWidget* parent);
    ~EditModeMainWindowObjectBrowserView() override;
};

class EditModeMainWindowObjectBrowser : public mvc::core::ObjectBrowser {
public:
    explicit EditModeMainWindowObjectBrowser(QWidget* parent);
    ~EditModeMainWindowObjectBrowser() override;
};

// The MDI area that shows a project window (the third parent widget up), or
// null.
QMdiArea* mdiAreaOf(QWidget* window);

// Its constructor installs the edit-mode root on which the window's item methods depend.
class EditModeMainWindowModel : public mvc::core::Model {
public:
    EditModeMainWindowModel(mvc::core::ObjectBrowserView* browserView, mvc::core::View* view, QMainWindow* window,
                            mvc::proj::ProjectItem* windowItem);
    ~EditModeMainWindowModel() override;
};

// Usable only with an EditModeMainWindow, because its methods cast window() to that type without a
// check.
class EditModeMainWindowItem : public mvc::window::ProjectWindowItem {
public:
    EditModeMainWindowItem(mvc::window::ProjectWindow* window, mvc::proj::ProjectItem* parentItem);
    // Kept out of line because deleting m_state needs the full definition of ModeWindowState.
    ~EditModeMainWindowItem() override;
    // Joins the files of the mold container with those of the model, so a file kept by either is
    // reported to the project.
    std::vector<std::string> containedFiles() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;

    std::unique_ptr<ModeWindowState> m_state;
};

// The project window of an edit-mode project, with the object browser dock
// and the mold browser dock of its surface-edit group.
class EditModeMainWindow : public mvc::window::ProjectWindow,
                           public mvc::window::WindowProvidingOperationToolBarI,
                           public mvc::window::WindowWithViewI,
                           public mvc::window::WindowWithObjectBrowserI,
                           public mvc::window::WindowWithQDockWidgetI<MoldsContainerBrowser> {
    Q_OBJECT
    Q_INTERFACES(mvc::window::WindowProvidingOperationToolBarI mvc::window::WindowWithViewI
                     mvc::window::WindowWithObjectBrowserI)

public:
    EditModeMainWindow(QWidget* parent, mvc::proj::ProjectItem* parentItem);
    ~EditModeMainWindow() override;

    QSize sizeHint() const override;
    std::string windowTypeName() const override;
    QToolBar* operationToolBar() override;
    mvc::core::View* view() override;

    mvc::core::Model* model() const;
    void appendAddActionsToMenu(QMenu* menu);
    // Returns the TIN that stands beside the edited one from tinItem(). Both are owned by the tree
    // and end with the model's root.
    ReadOnlyTinItem* baseTinItem() const;
    TinItem* tinItem() const;
    // Belongs to the surface-edit group, not to the window.
    MoldsContainer* moldsContainer() const;
    void exportCommonMPGrid();
    void exportLandXml();
    // Gives both TIN items separate copies, so the caller keeps its own tin and later edits of one
    // copy do not reach the other.
    void setBaseTinAndTin(const tin::core::Tin& tin);
    // The three lists run in parallel: entry i of each describes the same image. Lists of unequal
    // length cause an exception.
    void setBackgroundImages(const std::vector<QString>& fileNames, const std::vector<QImage>& images,
                             const std::vector<gdalimg::GdalImageSetting>& settings);

protected:
    // Turns a close into hiding the parent widget; the window itself lives on.
    void closeEvent(QCloseEvent* event) override;

private:
    // Raw pointers assigned in the window's constructor body and deleted in its destructor, after
    // the tree. They hold no value while the base classes are being constructed, so the dock
    // callbacks must not run that early.
    struct Impl {
        EditModeMainWindowView* view;
        EditModeMainWindowObjectBrowser* browser;
        EditModeMainWindowModel* model;
    };
    Impl impl_;
};

} // namespace landforge
