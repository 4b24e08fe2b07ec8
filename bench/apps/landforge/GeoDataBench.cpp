// Geodata shapefile exchange: importing 2,000 and 20,000 polygons from one
// shapefile into a group through the real main window (the file dialog and
// the wizard answered by a timer) and exporting 20,000.
// Goals: the 20,000 import at most 10 times the 2,000 one and under 5 s; the
// 20,000 export under 2 s.

#include "BenchApp.h"
#include "geodata/GeoDataGroupItem.h"
#include "geodata/GeoDataGroupItemController.h"
#include "geodata/GeoDataTopItem.h"
#include "mainwindow/MainWindow.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"

#include "guimisc/dialog/InformationDialog.h"
#include "tin/core/Polygon.h"
#include "tinshp/ShpPolygonWriter.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWizard>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using landforgebench::app;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Writes n square polygons with a name and a value and returns the path. The count is part of the
// file name, so the small and the large file can share a folder.
QString writeSquares(const QString& folder, int n)
{
    const QString path = folder + QStringLiteral("/squares%1.shp").arg(n);
    tinshp::ShpPolygonWriter writer;
    writer.open(path.toStdString());
    writer.addStringAttribute("Name");
    writer.addDoubleAttribute("Value", 40, 6);
    for (int k = 0; k < n; ++k) {
        // Squares of 8 m stand on a 10 m pitch, 200 to a row, so they never touch. Number 405
        // starts at x = 50, y = 20.
        const double x = (k % 200) * 10.0, y = (k / 200) * 10.0;
        tin::core::Polygon square{{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}};
        writer.writePolygon(k, &square);
        // The attribute numbers follow the order of the add calls above: 0 is Name, 1 is Value.
        writer.writeStringAttribute(k, 0, QStringLiteral("square%1").arg(k));
        writer.writeDoubleAttribute(k, 1, 0.03);
    }
    writer.close();
    return path;
}

// Answers the file dialog with path and the wizard with "all records".
class Answerer : public QObject {
public:
    // The triggered action blocks in a modal dialog, whose own event loop still delivers timer
    // ticks. That lets this object answer a dialog while the caller waits inside trigger().
    explicit Answerer(const QString& path) : m_path(path)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Null while no dialog is open. Both casts then give null and the tick does nothing.
            QWidget* w = QApplication::activeModalWidget();
            if (auto f = qobject_cast<QFileDialog*>(w)) {
                // An overwrite question would be neither a file dialog nor a wizard, so no branch
                // here would answer it. The second export iteration writes over the file of the
                // first.
                f->setOption(QFileDialog::DontConfirmOverwrite);
                f->selectFile(m_path);
                // accept is a protected slot of QFileDialog, so it is called by name through the
                // meta object.
                QMetaObject::invokeMethod(f, "accept");
            } else if (auto wizard = qobject_cast<QWizard*>(w)) {
                // The order matters: leave the first page, choose all records, then finish. The
                // wizard must hold a radio button of exactly this name, as the pointer is used
                // directly.
                wizard->next();
                wizard->findChild<QRadioButton*>(QStringLiteral("allRadioButton"))->setChecked(true);
                wizard->button(QWizard::FinishButton)->click();
            }
        });
        // The wait for a tick is part of the measured time, about 5 ms for each step that needs an
        // answer.
        m_timer.start(5);
    }

private:
    QString m_path;
    QTimer m_timer;
};

// A main window with a new edit-mode project and its settings in a temporary folder. The
// destructor deletes the window first; dir, as a member, goes after the destructor's body.
struct Editor {
    QTemporaryDir dir;
    landforge::MainWindow* window;

    Editor()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        window = new landforge::MainWindow();
        window->resize(1000, 800);
        window->show();
        window->newEditProject();
    }
    ~Editor()
    {
        // Done before the deletion, so the project no longer counts as modified when its window
        // goes.
        window->project()->mainfile()->setModified(false);
        delete window;
    }
    landforge::GeoDataGroupItem* roughness()
    {
        auto e = dynamic_cast<landforge::EditModeMainWindow*>(window->project()->projectWindow());
        return landforge::editModeRootItem(e->model())->geoDataTopItem()->findGroupItem(QStringLiteral("roughness"));
    }
    landforge::GeoDataGroupItemController* controller()
    {
        return dynamic_cast<landforge::GeoDataGroupItemController*>(roughness()->controller());
    }
};

// Each call starts a new editor, so the import goes into a fresh project and the two sizes do not
// influence each other. Building the editor stays outside the timing.
double importSeconds(const QString& shp)
{
    Editor editor;
    Answerer answer(shp);
    const auto t0 = Clock::now();
    editor.controller()->importAction()->trigger();
    return seconds(t0, Clock::now());
}

void BM_GeoDataImport(benchmark::State& state)
{
    app();
    QTemporaryDir dir;
    const QString small = writeSquares(dir.path(), 2000);
    const QString large = writeSquares(dir.path(), 20000);
    double ratio = 0;
    for (auto _ : state) {
        const double a = importSeconds(small);
        const double b = importSeconds(large);
        // The large import is the reported time, the small one only a counter. A cost that grows
        // in proportion to the records gives a ratio near 10.
        state.SetIterationTime(b);
        state.counters["import2000_s"] = a;
        ratio = b / a;
    }
    state.counters["ratio_20000_to_2000"] = ratio;
}
BENCHMARK(BM_GeoDataImport)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_GeoDataExport(benchmark::State& state)
{
    app();
    QTemporaryDir dir;
    const QString large = writeSquares(dir.path(), 20000);
    Editor editor;
    {
        // The block ends this answerer's timer before the export starts. Were it still running, it
        // could answer the export's file dialog with the path of the input file.
        Answerer answer(large);
        editor.controller()->importAction()->trigger();
    }
    const QString out = dir.path() + QStringLiteral("/out.shp");
    for (auto _ : state) {
        Answerer answer(out);
        const auto t0 = Clock::now();
        editor.controller()->exportAction()->trigger();
        state.SetIterationTime(seconds(t0, Clock::now()));
    }
}
BENCHMARK(BM_GeoDataExport)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

} // namespace
