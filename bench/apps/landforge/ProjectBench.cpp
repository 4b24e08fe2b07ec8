// Opening and saving an edit-mode project whose base TIN and edited TIN have
// 1,002,528 triangles each, against the TIN archive reader and writer (and
// zip) alone in the same run.

#include "BenchApp.h"

#include "BenchSupport.h"

#include "guimisc/ZipSupport.h"
#include "mainwindow/MainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "mvc/core/View.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"
#include "tin/core/Point.h"
#include "tin/core/Tin.h"
#include "tin/io/TinTinExporter.h"
#include "tin/io/TinTinImporter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

using landforgebench::app;

struct Files {
    QTemporaryDir dir;
    QString eklp;
    QString base;
    QString edited;

    Files()
    {
        app();
        QCoreApplication::setOrganizationName(QStringLiteral("TAFO-bench"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings s;
        s.setValue(QStringLiteral("general/workspace"), dir.filePath(QStringLiteral("workspace")));
        s.setValue(QStringLiteral("general/locale"), QStringLiteral("en_US"));

        const int n = 708;
        std::vector<std::shared_ptr<tin::core::Point>> points;
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                const double x = i * 10.0, y = j * 10.0;
                points.push_back(
                    std::make_shared<tin::core::Point>(x, y, 50 + 100 * std::sin(x / 700) * std::cos(y / 900)));
            }
        }
        std::vector<int> corners;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                corners.insert(corners.end(), {a, b, d, a, d, c});
            }
        }
        tin::core::Tin tin;
        tin.addTriangles(points, corners.data(), corners.size() / 3);

        base = dir.filePath(QStringLiteral("base.tin"));
        edited = dir.filePath(QStringLiteral("edited.tin"));
        tin::io::TinTinExporter().exportTin(QFile::encodeName(base).constData(), tin);
        tin::io::TinTinExporter().exportTin(QFile::encodeName(edited).constData(), tin);

        eklp = dir.filePath(QStringLiteral("bench.eklp"));
        landforge::MainWindow w;
        w.newEditProject();
        dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow())->setBaseTinAndTin(tin);
        w.saveProjectTo(w.project(), eklp);
        w.closeProject();
    }
};

Files& files()
{
    static Files f;
    return f;
}

// From the project file to the first painted frame of the fitted view (a
// grab afterwards checks it, outside the timing). The
// counters are the medians over the iterations; the ratios are taken within
// each iteration first.
void BM_OpenEditProject(benchmark::State& state)
{
    Files& f = files();
    landforge::MainWindow w;
    w.resize(1280, 900);
    w.show();
    std::vector<double> read, open, afterOpen, timeRatio, residentRead, residentOpen, memoryRatio, peakRead, peakOpen,
        peakRatio;
    for (auto _ : state) {
        // Each phase starts from a trimmed heap, so that neither reuses pages
        // the other (or the last iteration) left resident and its growth is
        // its own footprint; its peak is counted from there too.
        const double beforeRead = bench::startGrowth();
        {
            QElapsedTimer t;
            t.start();
            tin::core::Tin a = tin::io::TinTinImporter().importTin(QFile::encodeName(f.base).constData());
            tin::core::Tin b = tin::io::TinTinImporter().importTin(QFile::encodeName(f.edited).constData());
            read.push_back(t.nsecsElapsed() * 1e-9);
            residentRead.push_back(bench::residentMegabytes() - beforeRead);
            peakRead.push_back(bench::growthSince(beforeRead));
        }
        const double before = bench::startGrowth();
        QElapsedTimer t;
        t.start();
        w.openProject(f.eklp);
        // Up to the first frame of the fitted view: the open paints it before
        // it ends, or leaves it to the next turn of the event loop.
        const qint64 opened = t.nsecsElapsed();
        QCoreApplication::processEvents();
        open.push_back(t.nsecsElapsed() * 1e-9);
        afterOpen.push_back((t.nsecsElapsed() - opened) * 1e-9);
        auto window = dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow());
        QImage frame = window->view()->grab().toImage();
        benchmark::DoNotOptimize(frame.bits());
        residentOpen.push_back(bench::residentMegabytes() - before);
        peakOpen.push_back(bench::growthSince(before));
        timeRatio.push_back(open.back() / (1.25 * read.back() + 1));
        memoryRatio.push_back(residentRead.back() > 0 ? residentOpen.back() / residentRead.back() : 0);
        peakRatio.push_back(peakRead.back() > 0 ? peakOpen.back() / peakRead.back() : 0);
        state.SetIterationTime(open.back());
        w.closeProject();
    }
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["load"] = load[0];
    state.counters["read_two_archives_s"] = bench::median(read);
    state.counters["open_s"] = bench::median(open);
    state.counters["events_after_open_s"] = bench::median(afterOpen);
    state.counters["open_to_limit"] = bench::median(timeRatio);
    state.counters["resident_read_mb"] = bench::median(residentRead);
    state.counters["resident_open_mb"] = bench::median(residentOpen);
    state.counters["memory_ratio"] = bench::median(memoryRatio);
    state.counters["peak_read_mb"] = bench::median(peakRead);
    state.counters["peak_open_mb"] = bench::median(peakOpen);
    state.counters["peak_ratio"] = bench::median(peakRatio);
}
BENCHMARK(BM_OpenEditProject)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Saving the open project against writing the two archives and packing
// them with zip.
void BM_SaveEditProject(benchmark::State& state)
{
    Files& f = files();
    landforge::MainWindow w;
    w.show();
    w.openProject(f.eklp);
    auto window = dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow());
    const tin::core::Tin& tin = *window->tinItem()->tin();
    double reference = 0;
    double save = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QString a = f.dir.filePath(QStringLiteral("w_base.tin"));
        const QString b = f.dir.filePath(QStringLiteral("w_edited.tin"));
        tin::io::TinTinExporter().exportTin(QFile::encodeName(a).constData(), tin);
        tin::io::TinTinExporter().exportTin(QFile::encodeName(b).constData(), tin);
        QFile::remove(f.dir.filePath(QStringLiteral("w.zip")));
        // Spawned, not forked: after a fork every page of this large process
        // faults again on its next write, which would load the save below.
        guimisc::ZipProcess zip(
            QStandardPaths::findExecutable(QStringLiteral("zip")),
            {QStringLiteral("-q"), QStringLiteral("-j"), f.dir.filePath(QStringLiteral("w.zip")), a, b}, false);
        zip.waitForFinished(-1);
        reference = t.nsecsElapsed() * 1e-9;

        t.restart();
        w.saveProjectTo(w.project(), f.dir.filePath(QStringLiteral("saved.eklp")));
        save = t.nsecsElapsed() * 1e-9;
        state.SetIterationTime(save);
    }
    state.counters["write_and_zip_s"] = reference;
    state.counters["save_s"] = save;
    state.counters["ratio"] = reference > 0 ? save / reference : 0;
    w.closeProject();
}
BENCHMARK(BM_SaveEditProject)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
