/*
 * Builds the window around the cross-section drawing and connects it to the project. The window
 * places the drawing, its tool bars and its controller, and passes snapshot, camera and edge focus
 * calls on to the drawing. The project item creates the window and reaches the drawing through it
 * to choose, load and save the zone.
 */
#include "PostCrosssectionWindow.h"
#include "PostCrosssectionInternalWindow.h"
#include "PostCrosssectionWindowProjectDataItem.h"
#include "PostSolutionInfo.h"

#include <QDockWidget>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QXmlStreamWriter>

#include "Umbo.h"

// The drawing is created first because its tool bars and controller are placed below. It is a
// child of this window, so Qt deletes it along with the window.
PostCrosssectionWindow::PostCrosssectionWindow(QWidget* parent, int index, PostProcessorWindowProjectDataItem* item)
    : PostProcessorWindow(parent, index, item), m_internalWindow(new PostCrosssectionInternalWindow(this))
{
    setWindowTitle(tr("Post Crosssection: %1").arg(index));
    m_icon = QIcon(":/libs/crosssection/images/iconRiverCrosssection.svg");

    setCentralWidget(m_internalWindow);
    addToolBar(m_internalWindow->viewToolBar());
    // Shown explicitly, so that the bar appears even if it was hidden before it moved to this
    // window.
    m_internalWindow->viewToolBar()->show();
    addToolBar(m_internalWindow->displayToolBar());
    m_internalWindow->displayToolBar()->show();

    auto dock = new QDockWidget(tr("Controller"), this);
    // Movable is the only feature, so the user can neither close the dock nor float it and can't
    // lose the controller.
    dock->setFeatures(QDockWidget::DockWidgetMovable);
    dock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    dock->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    dock->setWidget(m_internalWindow->controller());
    m_internalWindow->controller()->show();
    addDockWidget(Qt::BottomDockWidgetArea, dock);

    // New results and a step change only schedule a repaint. Without a results object there is
    // nothing to connect.
    if (PostSolutionInfo* info = postSolutionInfo()) {
        connect(info, &PostSolutionInfo::updated, m_internalWindow, QOverload<>::of(&QWidget::update));
        connect(info, &PostSolutionInfo::currentStepUpdated, m_internalWindow, QOverload<>::of(&QWidget::update));
    }
}

PostCrosssectionWindow::~PostCrosssectionWindow() {}

QPixmap PostCrosssectionWindow::snapshot() const { return m_internalWindow->snapshot(); }

QWidget* PostCrosssectionWindow::snapshotArea() const { return m_internalWindow->graphicsView(); }

void PostCrosssectionWindow::setupDefaultGeometry(int index)
{
    // Inside an MDI area the sub-window is the frame to move, otherwise the direct parent. Windows
    // are staggered by 30 pixels: index 2 goes to (60, 60).
    auto sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* target = sub != nullptr ? static_cast<QWidget*>(sub) : parentWidget();
    if (target != nullptr && !target->isMaximized()) {
        target->move(30 * index, 30 * index);
        target->resize(700, 500);
    }
    // Runs for a maximized window too, whose geometry is kept.
    m_internalWindow->update();
    m_internalWindow->cameraFit();
}

void PostCrosssectionWindow::cameraFit() { m_internalWindow->cameraFit(); }

void PostCrosssectionWindow::updateEdgeFocus() { m_internalWindow->updateEdgeFocus(); }

PostCrosssectionInternalWindow* PostCrosssectionWindow::internalWindow() const { return m_internalWindow; }

// project item

PostCrosssectionWindowProjectDataItem::PostCrosssectionWindowProjectDataItem(ProjectDataItem* parent, int index,
                                                                             QWidget* parentWindow)
    : PostProcessorWindowProjectDataItem(parent, parentWindow)
{
    m_window = new PostCrosssectionWindow(parentWindow, index, this);
}

PostCrosssectionWindowProjectDataItem::~PostCrosssectionWindowProjectDataItem() {}

namespace {

// Returns null for a null window as well as for one of another class, so one check by the callers
// covers both cases.
PostCrosssectionInternalWindow* internalWindowOf(PostProcessorWindow* window)
{
    auto w = qobject_cast<PostCrosssectionWindow*>(window);
    return w != nullptr ? w->internalWindow() : nullptr;
}

} // namespace

QString PostCrosssectionWindowProjectDataItem::windowId() const
{
    // For a window with index 2 this gives "postcrosssectionwindow2"; the index is 0 while there
    // is no window.
    return QString("postcrosssectionwindow%1").arg(m_window != nullptr ? m_window->index() : 0);
}

bool PostCrosssectionWindowProjectDataItem::setupInitialSetting()
{
    PostCrosssectionInternalWindow* w = internalWindowOf(m_window);
    return w != nullptr && w->setupInitialSetting();
}

void PostCrosssectionWindowProjectDataItem::doLoadFromProjectMainFile(const QDomNode& node)
{
    if (PostCrosssectionInternalWindow* w = internalWindowOf(m_window)) {
        w->loadFromProjectMainFile(node);
    }
}

void PostCrosssectionWindowProjectDataItem::doSaveToProjectMainFile(QXmlStreamWriter& writer)
{
    // Type and index are written first, then the drawing adds its own attributes to the same open
    // element.
    writer.writeAttribute("type", "postcrosssectionwindow");
    Umbo::setIntAttribute(writer, "index", m_window != nullptr ? m_window->index() : 0);
    if (PostCrosssectionInternalWindow* w = internalWindowOf(m_window)) {
        w->saveToProjectMainFile(writer);
    }
}
