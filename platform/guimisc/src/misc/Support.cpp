/*
 * Small helpers for undo command ids, mouse distances and Enter keys, and a store of main window
 * layouts per subwindow. A subwindow has to go through init() first; until then saving or
 * restoring does nothing for it. Restoring also saves the layout of the subwindow being left.
 */
#include "guimisc/MouseSupport.h"
#include "guimisc/QUndoCommandSupport.h"
#include "guimisc/WindowConfigurationManager.h"
#include "guimisc/WindowSupport.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMutex>
#include <QMutexLocker>

#include <map>

namespace guimisc {

namespace {

QMutex idMutex;
std::map<QString, int>& idMap()
{
    static std::map<QString, int> ids;
    return ids;
}

const int FIRST_COMMAND_ID = 1000;

} // namespace

int QUndoCommandSupport::generateCommandId(const QString& text)
{
    QMutexLocker lock(&idMutex);
    auto& ids = idMap();
    auto it = ids.find(text);
    if (it != ids.end()) {
        return it->second;
    }
    // Entries are not removed, so the map's size yields an unused number: the first text gets
    // 1000, the second 1001. A repeated text gets its old id back.
    int id = FIRST_COMMAND_ID + static_cast<int>(ids.size());
    ids.insert({text, id});
    return id;
}

int MouseSupport::nearRadius() { return 5; }

bool MouseSupport::isNear(const QPointF& p1, const QPointF& p2, double limit)
{
    double dx = p1.x() - p2.x();
    double dy = p1.y() - p2.y();
    // Comparing squares avoids a root, and the border counts as near: an offset of (3, 4) with
    // limit 5 gives 25 <= 25.
    return dx * dx + dy * dy <= limit * limit;
}

bool MouseSupport::isNear(const QPoint& p1, const QPoint& p2) { return isNear(QPointF(p1), QPointF(p2), nearRadius()); }

bool KeyboardSupport::isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

WindowConfigurationManager::WindowConfigurationManager(QMainWindow* mainWindow)
    : QObject(mainWindow), m_mainWindow{mainWindow}, m_current{nullptr}
{}

WindowConfigurationManager::~WindowConfigurationManager() {}

void WindowConfigurationManager::init(QMdiSubWindow* w)
{
    if (w == nullptr || m_mainWindow == nullptr) {
        return;
    }
    // Connects on first registration alone, so a repeated init() refreshes the layout without a
    // second connection.
    if (m_states.count(w) == 0) {
        connect(w, SIGNAL(destroyed(QObject*)), this, SLOT(forget(QObject*)));
    }
    m_states[w] = m_mainWindow->saveState();
    m_current = w;
}

void WindowConfigurationManager::saveConfiguration(QMdiSubWindow* w)
{
    if (w == nullptr || m_mainWindow == nullptr) {
        return;
    }
    auto it = m_states.find(w);
    if (it == m_states.end()) {
        return;
    }
    it->second = m_mainWindow->saveState();
}

void WindowConfigurationManager::restoreConfiguration(QMdiSubWindow* w)
{
    if (m_mainWindow == nullptr) {
        return;
    }
    // keep what the window left behind before switching
    if (m_current != nullptr && m_current != w) {
        // Going from A to B stores A's layout before B's is loaded. If B is unknown, A is still
        // saved and stays current.
        saveConfiguration(m_current);
    }
    auto it = m_states.find(w);
    if (it == m_states.end()) {
        return;
    }
    m_mainWindow->restoreState(it->second);
    m_current = w;
}

bool WindowConfigurationManager::hasConfiguration(QMdiSubWindow* w) const { return m_states.count(w) > 0; }

void WindowConfigurationManager::forget(QObject* w)
{
    // The object is already being destroyed, so w serves just as an address to look up and must
    // not be used as a window.
    m_states.erase(w);
    if (m_current == w) {
        m_current = nullptr;
    }
}

} // namespace guimisc
