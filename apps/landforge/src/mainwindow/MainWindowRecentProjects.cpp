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

void MainWindow::addToRecentProjects(const QString& filename)
{
    QSettings settings;
    QStringList list = settings.value(QLatin1String(RECENT_PROJECTS)).toStringList();
    list.removeAll(filename);
    list.prepend(filename);
    while (list.size() > MAX_RECENT_PROJECTS) {
        list.removeLast();
    }
    settings.setValue(QLatin1String(RECENT_PROJECTS), list);
}

void MainWindow::removeFromRecentProjects(const QString& filename)
{
    QSettings settings;
    QStringList list = settings.value(QLatin1String(RECENT_PROJECTS)).toStringList();
    list.removeAll(filename);
    while (list.size() > MAX_RECENT_PROJECTS) {
        list.removeLast();
    }
    settings.setValue(QLatin1String(RECENT_PROJECTS), list);
}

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
