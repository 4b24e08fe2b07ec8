#pragma once

// Support of the editor's main-window tests: an isolated settings store and
// workspace, a script of answers to the modal dialogs that open, TINs
// compared as sets of coordinate triples, STL files, outside tools and the
// saved project files.

#include "LandforgeTestSupport.h"

#include "tin/core/Tin.h"

#include <QAction>
#include <QByteArray>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <set>

#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace landforge {
class MainWindow;
}

namespace landforgetest {

// Answers the modal dialogs that open, one step per dialog, in order.
class DialogScript : public QObject {
public:
    DialogScript();
    ~DialogScript() override;

    // A message box: the button is clicked; its text is kept in texts.
    // whileUp, when given, runs first, with the box shown.
    DialogScript& box(QMessageBox::StandardButton answer, std::function<void()> whileUp = {});
    // A file dialog: the file is chosen (an empty name cancels).
    DialogScript& file(const QString& path);
    // Any other dialog: the routine answers it (and closes it).
    DialogScript& dialog(std::function<void(QDialog*)> answer);

    bool done() const { return m_steps.empty(); }
    QStringList texts;
    QStringList titles;
    // Dialogs that came when no step was left (each was cancelled).
    int unexpected = 0;

private:
    void poll();
    // A step answers the dialog and tells whether it is done with it; one
    // that is not is tried again at the next poll, at most kMaxTries times.
    static constexpr int kMaxTries = 250;
    std::deque<std::function<bool(QWidget*)>> m_steps;
    int m_tries = 0;
    QTimer m_timer;
};

// Settings and workspace in a temporary folder; locale set, so that the
// first-start run of the preferences does not move the workspace.
class EditorSandbox {
public:
    EditorSandbox();
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString workspace() const { return path(QStringLiteral("workspace")); }

private:
    SettingsSandbox m_settings;
    QTemporaryDir m_dir;
};

using Triple = std::array<double, 9>;
// A triangle as its three corners (x, y, z) in sorted order.
Triple tripleOf(const tin::core::Triangle& t);
// Each triangle as tripleOf gives it.
std::set<Triple> triangleSet(const tin::core::Tin& tin);

// An ASCII STL terrain of nx by ny cells of 10 x 10 from (x0, y0); z
// varies with the position. Returns the facet count.
int writeStlTerrain(const QString& path, int nx, int ny, double x0 = 1000, double y0 = 2000);
// The same grid with z(i, j) at the corner of cell column i and row j.
int writeStlTerrain(const QString& path, int nx, int ny, double x0, double y0,
                    const std::function<double(int, int)>& z);
// A binary STL terrain of n by n cells of 1 x 1 m from the origin, two
// facets each, over hills from -50 to 150 m. Returns the facet count.
int writeLargeStlTerrain(const QString& path, int n);
// A plane z = 10 + 0.01 x over 0..100 in cells of 10 m (from the origin).
void writePlaneStl(const QString& path);

// Runs a program; returns its standard output, and the exit code in code.
QString runTool(const QString& program, const QStringList& args, int* code = nullptr);

// Saves the window's project through Save As into the file, the file dialog
// answered: the save succeeds and no other dialog opens.
void saveAs(landforge::MainWindow& w, const QString& file);
// The bytes of a member of a project file (unzip -p).
QByteArray member(const QString& archive, const QString& name);
// The member of a project file written to the target file; returns the
// target.
QString extract(const QString& archive, const QString& name, const QString& target);
// The XML file in canonical form (xmllint --c14n).
QString canonical(const QString& file);
// Saves the window's project into its file (archive) and returns the saved
// "project.xml" in canonical form (unpacked beside the archive).
QString snapshot(landforge::MainWindow& w, const QString& archive);

// The action of the menu (searched through submenus) with the text.
QAction* findAction(QWidget* menuOrBar, const QString& text);

// Work folders in the workspace.
QStringList workFolders(const QString& workspace);

// Lets the event loop run a few turns, deferred deletes included.
void settleEvents();
// Keeps the picture for a person to look at when KELPA_SCREENSHOT_DIR is set.
void keepScreenshot(const QImage& image, const QString& name);

} // namespace landforgetest
