/*
 * Puts together the window of an edit-mode project and passes its requests on to the item tree.
 * The model's constructor builds the tree; the window looks up the root at each call instead of
 * keeping item pointers. Mold files and the mold browser belong to the surface-edit group, so the
 * window reaches them through that group. Saving and loading go through the window item to a
 * ModeWindowState. The view and browser must exist before the model, and the tree is deleted
 * before all three.
 */
#include "modewindows/EditModeMainWindow.h"

#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "images/BackgroundImageGroupItem.h"
#include "export/CommonMPExportItem.h"
#include "crosssections/CrossSectionGroupItem.h"
#include "geodata/GeoDataTopItem.h"
#include "edits/GeoEditSurfaceGroupItem.h"
#include "edits/GeoEditSurfaceGroupItemController.h"
#include "export/LandXmlExportItem.h"
#include "modewindows/ModeWindowSupport.h"
#include "molds/MoldsContainer.h"
#include "molds/MoldsContainerBrowser.h"
#include "tinitem/TinItem.h"

#include <QCloseEvent>
#include <QMdiArea>

namespace landforge {

EditModeMainWindowView::EditModeMainWindowView(QWidget* parent) : View(parent) {}
EditModeMainWindowView::~EditModeMainWindowView() = default;

EditModeMainWindowObjectBrowserView::EditModeMainWindowObjectBrowserView(QWidget* parent) : ObjectBrowserView(parent) {}
EditModeMainWindowObjectBrowserView::~EditModeMainWindowObjectBrowserView() = default;

EditModeMainWindowObjectBrowser::EditModeMainWindowObjectBrowser(QWidget* parent) : ObjectBrowser(parent)
{
    setView(new EditModeMainWindowObjectBrowserView(this));
}
EditModeMainWindowObjectBrowser::~EditModeMainWindowObjectBrowser() = default;

// Model and window item

EditModeMainWindowModel::EditModeMainWindowModel(mvc::core::ObjectBrowserView* browserView, mvc::core::View* view,
                                                 QMainWindow* window, mvc::proj::ProjectItem* windowItem)
    : Model(browserView, view, window, windowItem)
{
    // Made in the constructor body, because the root receives this model and needs its Model base
    // to be complete.
    setRootItem(new EditModeMainWindowModelRootItem(this));
}

EditModeMainWindowModel::~EditModeMainWindowModel() = default;

EditModeMainWindowItem::EditModeMainWindowItem(mvc::window::ProjectWindow* window, mvc::proj::ProjectItem* parentItem)
    : ProjectWindowItem(window, parentItem), m_state(new ModeWindowState(window))
{}

EditModeMainWindowItem::~EditModeMainWindowItem() = default;

std::vector<std::string> EditModeMainWindowItem::containedFiles() const
{
    auto w = static_cast<EditModeMainWindow*>(window());
    // The project's file list has two sources: the mold container's files come first and the
    // model's are appended. Molds {a, b} and model {c} give {a, b, c}; a name found in both would
    // appear twice.
    std::vector<std::string> files = w->moldsContainer()->containedFiles();
    const std::vector<std::string> model = w->model()->containedFiles();
    files.insert(files.end(), model.begin(), model.end());
    return files;
}

void EditModeMainWindowItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    auto w = static_cast<EditModeMainWindow*>(window());
    m_state->save(writer, w->view(), w->model());
}

void EditModeMainWindowItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    auto w = static_cast<EditModeMainWindow*>(window());
    m_state->load(element, w->view(), w->model());
}

// Window

EditModeMainWindow::EditModeMainWindow(QWidget* parent, mvc::proj::ProjectItem* parentItem)
    : ProjectWindow(new EditModeMainWindowItem(this, parentItem), parent)
{
    // Two base classes each have a member called dockWidget, so each assignment must name its
    // base; the plain name would be ambiguous. The browser pointer is read at call time, which
    // allows setting this before the browser is created.
    mvc::window::WindowWithObjectBrowserI::dockWidget = [this]() -> mvc::core::ObjectBrowser* { return impl_.browser; };
    // The window keeps no pointer to the mold browser. Each call finds it through the root and the
    // controller of the surface-edit group, so it may be called only while the model has its root.
    mvc::window::WindowWithQDockWidgetI<MoldsContainerBrowser>::dockWidget = [this]() -> MoldsContainerBrowser* {
        GeoEditSurfaceGroupItem* group = editModeRootItem(impl_.model)->geoEditSurfaceGroupItem();
        return GeoEditSurfaceGroupItem::groupController(group)->moldsContainerBrowser();
    };
    impl_.view = new EditModeMainWindowView(this);
    impl_.browser = new EditModeMainWindowObjectBrowser(this);
    // Takes the view and the browser's own view, which is why the model is created last.
    impl_.model = new EditModeMainWindowModel(impl_.browser->view(), impl_.view, this, windowItem());
    // Needs all three parts, so it follows their creation.
    setupModeWindow(this, impl_.view, impl_.browser, impl_.model);
    setWindowTitle(tr("Main Window"));
}

EditModeMainWindow::~EditModeMainWindow()
{
    // The items are removed while the view, browser and model still exist, because their clean-up
    // may refer to them. This also ends the use of every accessor that goes through the root.
    impl_.model->deleteRootItem();
    delete impl_.view;
    delete impl_.browser;
    delete impl_.model;
}

QSize EditModeMainWindow::sizeHint() const { return QSize(800, 600); }

std::string EditModeMainWindow::windowTypeName() const { return "editMainWindow"; }

QToolBar* EditModeMainWindow::operationToolBar() { return impl_.model->operationToolBar(); }

mvc::core::View* EditModeMainWindow::view() { return impl_.view; }

mvc::core::Model* EditModeMainWindow::model() const { return impl_.model; }

void EditModeMainWindow::appendAddActionsToMenu(QMenu* menu) { appendAddActions(impl_.model, menu); }

// Like the other methods that go through editModeRootItem, this has no null check and relies on
// the edit-mode root set by the model's constructor.
ReadOnlyTinItem* EditModeMainWindow::baseTinItem() const { return editModeRootItem(impl_.model)->baseTinItem(); }

TinItem* EditModeMainWindow::tinItem() const { return editModeRootItem(impl_.model)->tinItem(); }

MoldsContainer* EditModeMainWindow::moldsContainer() const
{
    return editModeRootItem(impl_.model)->geoEditSurfaceGroupItem()->moldsContainer();
}

void EditModeMainWindow::exportCommonMPGrid()
{
    editModeRootItem(impl_.model)->commonMPExportItem()->exportCommonMPGrid();
}

void EditModeMainWindow::exportLandXml() { editModeRootItem(impl_.model)->landXmlExportItem()->exportLandXml(); }

void EditModeMainWindow::setBaseTinAndTin(const tin::core::Tin& tin)
{
    editModeRootItem(impl_.model)->setBaseTinAndTin(tin);
}

void EditModeMainWindow::setBackgroundImages(const std::vector<QString>& fileNames, const std::vector<QImage>& images,
                                             const std::vector<gdalimg::GdalImageSetting>& settings)
{
    // The root throws when the lists differ in length, and the exception passes through to the
    // caller.
    editModeRootItem(impl_.model)->setBackgroundImages(fileNames, images, settings);
}

void EditModeMainWindow::closeEvent(QCloseEvent* event)
{
    // The parent is the frame around the window, so hiding it takes the whole window off the
    // screen. Ignoring the event keeps the window and its tree alive to be shown again.
    if (parentWidget()) {
        parentWidget()->hide();
    }
    event->ignore();
}

QMdiArea* mdiAreaOf(QWidget* window)
{
    QWidget* w = window;
    // In Qt the steps are window to its QMdiSubWindow, then to the area's viewport, then to the
    // QMdiArea. The loop stops early when a parent is missing.
    for (int i = 0; i < 3 && w; ++i) {
        w = w->parentWidget();
    }
    // Gives null both for a null w and for a third ancestor of another class. An area at any other
    // distance is not found.
    return qobject_cast<QMdiArea*>(w);
}

} // namespace landforge
