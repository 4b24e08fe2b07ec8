// The main window's list of recent project files (the setting and the
// File menu's entries).

#include "mainwindow/MainWindow.h"

#include "mainwindow/MainWindowActionManager.h"
#include "mainwindow/MainWindowImpl.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace landforge {

namespace {

// The number of recent project files kept and listed at the most.
constexpr int MAX_RECENT_PROJECTS = 10;

// Rewrites the recent project list without filename, with it first when
// prepend is set, cut to its length at the most.
void storeRecentProjects(const QString& filename, bool prepend)
{
    QSettings settings;
    QStringList list = settings.value(QLatin1String(RECENT_PROJECTS)).toStringList();
    list.removeAll(filename);
    if (prepend) {
        list.prepend(filename);
    }
    while (list.size() > MAX_RECENT_PROJECTS) {
        list.removeLast();
    }
    settings.setValue(QLatin1String(RECENT_PROJECTS), list);
}

} // namespace

void MainWindow::addToRecentProjects(const QString& filename) { storeRecentProjects(filename, true); }

void MainWindow::removeFromRecentProjects(const QString& filename) { storeRecentProjects(filename, false); }

void MainWindow::setupRecentProjectsMenu()
{
    QMenu* menu = impl_->actionManager->recentProjectsMenu();
    const QList<QAction*> old = menu->actions();
    menu->clear();
    qDeleteAll(old);
    const QStringList list = QSettings().value(QLatin1String(RECENT_PROJECTS)).toStringList();
    for (int i = 0; i < std::min(list.size(), MAX_RECENT_PROJECTS); ++i) {
        auto action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(list.at(i))), menu);
        action->setData(list.at(i));
        connect(action, &QAction::triggered, this, &MainWindow::openRecentProject);
        menu->addAction(action);
    }
}

} // namespace landforge
