/*
 * Puts together the window of a create-mode project from a view, an object browser and a model,
 * whose constructor builds the item tree. The window holds these three parts and answers most
 * calls by asking the model or its root. Its window item turns saving and loading over to a
 * ModeWindowState, giving it the window's current view and model. The parts must be built with the
 * model last, and the tree must be taken down before any of them.
 */
#include "modewindows/CreateModeMainWindow.h"

#include "modelroots/CreateModeMainWindowModelRootItem.h"
#include "images/BackgroundImageGroupItem.h"
#include "points/CoordinatePointsForTinItem.h"
#include "points/CoordinatePointsGroupItem.h"
#include "geodata/GeoDataTopItem.h"
#include "modewindows/ModeWindowSupport.h"
#include "tinitem/TinItem.h"

#include <QCloseEvent>

namespace landforge {

CreateModeMainWindowView::CreateModeMainWindowView(QWidget* parent) : View(parent) {}
CreateModeMainWindowView::~CreateModeMainWindowView() = default;

CreateModeMainWindowObjectBrowserView::CreateModeMainWindowObjectBrowserView(QWidget* parent)
    : ObjectBrowserView(parent)
{}
CreateModeMainWindowObjectBrowserView::~CreateModeMainWindowObjectBrowserView() = default;

CreateModeMainWindowObjectBrowser::CreateModeMainWindowObjectBrowser(QWidget* parent) : ObjectBrowser(parent)
{
    setView(new CreateModeMainWindowObjectBrowserView(this));
}
CreateModeMainWindowObjectBrowser::~CreateModeMainWindowObjectBrowser() = default;

// Model and window item

CreateModeMainWindowModel::CreateModeMainWindowModel(mvc::core::ObjectBrowserView* browserView, mvc::core::View* view,
                                                     QMainWindow* window, mvc::proj::ProjectItem* windowItem)
    : Model(browserView, view, window, windowItem)
{
    // The root takes this model in its constructor, so it is made in the body, when the Model base
    // is already complete.
    setRootItem(new CreateModeMainWindowModelRootItem(this));
}

CreateModeMainWindowModel::~CreateModeMainWindowModel() = default;

CreateModeMainWindowItem::CreateModeMainWindowItem(mvc::window::ProjectWindow* window,
                                                   mvc::proj::ProjectItem* parentItem)
    : ProjectWindowItem(window, parentItem), m_state(new ModeWindowState(window))
{}

CreateModeMainWindowItem::~CreateModeMainWindowItem() = default;

std::vector<std::string> CreateModeMainWindowItem::containedFiles() const
{
    // The cast holds because CreateModeMainWindow creates this item and passes itself as the
    // window.
    auto w = static_cast<CreateModeMainWindow*>(window());
    return w->model()->containedFiles();
}

void CreateModeMainWindowItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    auto w = static_cast<CreateModeMainWindow*>(window());
    m_state->save(writer, w->view(), w->model());
}

void CreateModeMainWindowItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    auto w = static_cast<CreateModeMainWindow*>(window());
    m_state->load(element, w->view(), w->model());
}

// Window

CreateModeMainWindow::CreateModeMainWindow(QWidget* parent, mvc::proj::ProjectItem* parentItem)
    : ProjectWindow(new CreateModeMainWindowItem(this, parentItem), parent)
{
    // The lambda reads impl_.browser when it is called, not now, so it can be set before the
    // browser exists; it must not be called before the browser is assigned below.
    dockWidget = [this]() -> mvc::core::ObjectBrowser* { return impl_.browser; };
    impl_.view = new CreateModeMainWindowView(this);
    impl_.browser = new CreateModeMainWindowObjectBrowser(this);
    // Needs the view and the browser's own view, so both are made first.
    impl_.model = new CreateModeMainWindowModel(impl_.browser->view(), impl_.view, this, windowItem());
    setupModeWindow(this, impl_.view, impl_.browser, impl_.model);
    setWindowTitle(tr("Main Window"));
}

CreateModeMainWindow::~CreateModeMainWindow()
{
    // The tree goes first, while the view, browser and model that its items may still refer to are
    // alive. Deleting the two widgets by hand is compatible with Qt parentage, since a deleted
    // child leaves its parent's list.
    impl_.model->deleteRootItem();
    delete impl_.view;
    delete impl_.browser;
    delete impl_.model;
}

QSize CreateModeMainWindow::sizeHint() const { return QSize(800, 600); }

std::string CreateModeMainWindow::windowTypeName() const { return "createMainWindow"; }

QToolBar* CreateModeMainWindow::operationToolBar() { return impl_.model->operationToolBar(); }

mvc::core::View* CreateModeMainWindow::view() { return impl_.view; }

mvc::core::Model* CreateModeMainWindow::model() const { return impl_.model; }

void CreateModeMainWindow::appendAddActionsToMenu(QMenu* menu) { appendAddActions(impl_.model, menu); }

// The result of createModeRootItem is used without a null check, which relies on the model's
// constructor having set a root of this kind.
ReadOnlyTinItem* CreateModeMainWindow::tinItem() const { return createModeRootItem(impl_.model)->tinItem(); }

BackgroundImageGroupItem* CreateModeMainWindow::backgroundImageGroupItem() const
{
    return createModeRootItem(impl_.model)->backgroundImageGroupItem();
}

bool CreateModeMainWindow::isTinEmpty() const
{
    ReadOnlyTinItem* item = tinItem();
    // No TIN at all and a TIN without content both count as empty; the null test must come first,
    // as the second test follows the pointer.
    return !item->tin() || item->tin()->empty();
}

void CreateModeMainWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides the surrounding widget. The ignored event keeps the window and its data
    // alive, so it can be shown again; without a parent the window simply stays open.
    if (parentWidget()) {
        parentWidget()->hide();
    }
    event->ignore();
}

} // namespace landforge
