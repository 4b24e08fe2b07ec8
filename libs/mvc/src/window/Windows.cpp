/*
 * Ties main windows to project items and manages these windows in an MDI area. A window deletes
 * its item when it goes, while the item just points back. The area finds its windows through the
 * frames around them and answers in creation order.
 */
#include "mvc/window/ProjectMdiArea.h"
#include "mvc/window/ProjectWindow.h"
#include "mvc/window/ProjectWindowItem.h"

#include <QMdiSubWindow>
#include <QPointer>

namespace mvc {
namespace window {

struct ProjectWindow::Impl {
    // The item is also a child of its parent item, which may go first.
    QPointer<ProjectWindowItem> item;
    std::string windowId;
};

ProjectWindow::ProjectWindow(ProjectWindowItem* item, QWidget* parent) : QMainWindow(parent), impl_(new Impl)
{
    impl_->item = item;
}

// The pointer is null if the parent item has already deleted the item, and deleting null does
// nothing.
ProjectWindow::~ProjectWindow() { delete impl_->item.data(); }

ProjectWindowItem* ProjectWindow::windowItem() const { return impl_->item; }
std::string ProjectWindow::windowId() const { return impl_->windowId; }
void ProjectWindow::setWindowId(const std::string& id) { impl_->windowId = id; }

// Type name "Map" and number 3 give "Map3". The id is not stored; that takes setWindowId().
std::string ProjectWindow::generateWindowId(int number) const { return windowTypeName() + std::to_string(number); }

ProjectWindowItem::ProjectWindowItem(ProjectWindow* window, proj::ProjectItem* parent)
    : ProjectItem(parent), m_window(window)
{}

ProjectWindow* ProjectWindowItem::window() const { return m_window; }

ProjectMdiArea::ProjectMdiArea(QWidget* parent) : QMdiArea(parent) {}

ProjectMdiArea::~ProjectMdiArea() = default;

std::vector<ProjectWindow*> ProjectMdiArea::allSubWindows() const
{
    std::vector<ProjectWindow*> windows;
    for (QMdiSubWindow* sub : subWindowList(QMdiArea::CreationOrder)) {
        // Frames that are empty or hold another kind of widget are skipped.
        if (auto w = dynamic_cast<ProjectWindow*>(sub->widget())) {
            windows.push_back(w);
        }
    }
    return windows;
}

void ProjectMdiArea::closeAllSubWindows()
{
    for (QMdiSubWindow* sub : subWindowList(QMdiArea::CreationOrder)) {
        // Fetched before the frame is taken out, and deleted before it: the frame would delete a
        // widget it still holds. Deleting sends no close event, so the windows cannot refuse.
        QWidget* widget = sub->widget();
        removeSubWindow(sub);
        delete widget;
        delete sub;
    }
}

ProjectWindow* ProjectMdiArea::findByWindowId(const std::string& id) const
{
    for (ProjectWindow* w : allSubWindows()) {
        // With equal ids the window created first wins.
        if (w->windowId() == id) {
            return w;
        }
    }
    return nullptr;
}

} // namespace window
} // namespace mvc
