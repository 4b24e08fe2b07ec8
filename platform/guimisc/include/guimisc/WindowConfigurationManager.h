#pragma once

#include "GuimiscExport.h"

#include <QByteArray>
#include <QObject>

#include <map>

class QMainWindow;
class QMdiSubWindow;

namespace guimisc {

// Keeps, per MDI sub window, the layout of the main window's tool bars and
// dock widgets, and brings it back when that sub window becomes active.
class GUIMISC_EXPORT WindowConfigurationManager : public QObject {
    Q_OBJECT

public:
    explicit WindowConfigurationManager(QMainWindow* mainWindow);
    ~WindowConfigurationManager() override;

    // Starts keeping the configuration of w (the current layout).
    void init(QMdiSubWindow* w);
    // Stores the current layout for w.
    void saveConfiguration(QMdiSubWindow* w);
    // Restores the layout stored for w; an unknown w changes nothing.
    void restoreConfiguration(QMdiSubWindow* w);

    bool hasConfiguration(QMdiSubWindow* w) const;

private slots:
    void forget(QObject* w);

private:
    QMainWindow* m_mainWindow;
    QMdiSubWindow* m_current;
    std::map<QObject*, QByteArray> m_states;
};

} // namespace guimisc
