// Opening and saving an edit-mode project whose base TIN and edited TIN have
// 1,002,528 triangles each, against the TIN archive reader and writer (and
// zip) alone in the same run; and the open as a user waits for it, from the
// program's start to the settled screen.

#include "BenchApp.h"

#include "BenchSupport.h"

#include "guimisc/ZipSupport.h"
#include "mainwindow/MainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "mvc/core/View.h"
#include "preferences/Settings.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"
#include "tin/core/Point.h"
#include "tin/core/Tin.h"
#include "tin/io/TinTinExporter.h"
#include "tin/io/TinTinImporter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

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

// The share of the screen's pixels (every fourth in each direction) in
// strong colours: the terrain's elevation colours, not the window's greys.
double colouredShare(const QImage& screen)
{
    int coloured = 0, all = 0;
    for (int y = 0; y < screen.height(); y += 4) {
        const QRgb* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); x += 4, ++all) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            coloured += std::max({r, g, b}) - std::min({r, g, b}) > 80 ? 1 : 0;
        }
    }
    return all > 0 ? double(coloured) / all : 0;
}

// The program, started with posix_spawn (a fork of this large process would
// load the machine with its page faults) with this process's environment
// and the given variables in place of its own; ended with SIGTERM.
class Program {
public:
    Program(const QString& path, const QStringList& args, const QStringList& variables)
    {
        std::vector<std::string> argStrings = {path.toStdString()};
        for (const QString& a : args) argStrings.push_back(a.toStdString());
        QStringList environment = variables;
        for (char** e = environ; *e; ++e) {
            const QString entry = QString::fromLocal8Bit(*e);
            const QString name = entry.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
            bool replaced = false;
            for (const QString& v : variables) replaced = replaced || v.startsWith(name);
            if (!replaced) environment << entry;
        }
        std::vector<std::string> envStrings;
        for (const QString& e : environment) envStrings.push_back(e.toLocal8Bit().toStdString());
        std::vector<char*> argv, envp;
        for (std::string& a : argStrings) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        for (std::string& e : envStrings) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    }
    ~Program()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    bool started() const { return m_pid > 0; }
    // False once it has ended (and been reaped, so that no other process is
    // signalled in its place).
    bool running()
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) != 0) m_pid = -1;
        return m_pid > 0;
    }

private:
    pid_t m_pid = -1;
};

// What the screen showed when, counted from the program's start.
struct ScreenTimes {
    double window = -1;  // the first change of the screen
    double terrain = -1; // the first screen mostly in terrain colours
    double settled = -1; // the last change before the screen stayed still
};

// Polls the whole screen until it has stayed still for quiet seconds after
// the terrain showed (the status bar's "Ready" goes 3 s after it came, which
// a shorter quiet leaves out), or until limit seconds have passed.
ScreenTimes pollScreen(const QElapsedTimer& sinceStart, Program& program, double quiet, double limit)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ScreenTimes times;
    QImage last = screen->grabWindow(0).toImage();
    double lastChange = 0;
    for (;;) {
        const QImage now = screen->grabWindow(0).toImage();
        const double t = sinceStart.nsecsElapsed() * 1e-9;
        if (now != last) {
            lastChange = t;
            if (times.window < 0) times.window = t;
            if (times.terrain < 0 && colouredShare(now) > 0.2) times.terrain = t;
            last = now;
        }
        if ((times.terrain >= 0 && t - lastChange >= quiet) || t > limit || !program.running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    if (times.terrain >= 0) times.settled = lastChange;
    return times;
}

// The open as a user waits for it: `landforge P.eklp` on the X server of
// this benchmark (xcb), from the program's start until the screen, polled,
// has stopped changing, against reading the two archives in this process in
// the same iteration. The settled screen is checked to show the terrain.
void BM_OpenFromProgramStart(benchmark::State& state)
{
    Files& f = files();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs QT_QPA_PLATFORM=xcb and an X server");
        return;
    }
    const QString home = f.dir.filePath(QStringLiteral("home"));
    {
        QDir().mkpath(home + QStringLiteral("/.config/TAFO"));
        QSettings conf(home + QStringLiteral("/.config/TAFO/Kelpa.conf"), landforge::settings::editorFormat());
        conf.setValue(QStringLiteral("general/workspace"), home + QStringLiteral("/.kelpa_workspace"));
        conf.setValue(QStringLiteral("general/locale"), QStringLiteral("en_US"));
    }
    // Another build of the program may be timed against the same reference.
    const QString program = qEnvironmentVariableIsSet("LANDFORGE_BENCH_PROGRAM")
                                ? qEnvironmentVariable("LANDFORGE_BENCH_PROGRAM")
                                : QCoreApplication::applicationDirPath() + QStringLiteral("/landforge");
    std::vector<double> read, window, terrain, settled, ratio;
    for (auto _ : state) {
        {
            malloc_trim(0);
            QElapsedTimer t;
            t.start();
            tin::core::Tin a = tin::io::TinTinImporter().importTin(QFile::encodeName(f.base).constData());
            tin::core::Tin b = tin::io::TinTinImporter().importTin(QFile::encodeName(f.edited).constData());
            read.push_back(t.nsecsElapsed() * 1e-9);
        }
        malloc_trim(0);
        QElapsedTimer sinceStart;
        sinceStart.start();
        Program editor(program, {f.eklp},
                       {QStringLiteral("HOME=") + home, QStringLiteral("XDG_CONFIG_HOME=") + home + "/.config",
                        QStringLiteral("QT_QPA_PLATFORM=xcb")});
        if (!editor.started()) {
            state.SkipWithError("the landforge program could not be started");
            return;
        }
        const ScreenTimes times = pollScreen(sinceStart, editor, 2.5, 120.0);
        if (times.settled < 0) {
            state.SkipWithError("the screen never showed the terrain");
            return;
        }
        window.push_back(times.window);
        terrain.push_back(times.terrain);
        settled.push_back(times.settled);
        ratio.push_back(times.settled / (1.25 * read.back() + 1));
        state.SetIterationTime(times.settled);
    }
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["load"] = load[0];
    state.counters["read_two_archives_s"] = bench::median(read);
    state.counters["window_shown_s"] = bench::median(window);
    state.counters["terrain_shown_s"] = bench::median(terrain);
    state.counters["settled_s"] = bench::median(settled);
    state.counters["settled_to_limit"] = bench::median(ratio);
}
BENCHMARK(BM_OpenFromProgramStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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
