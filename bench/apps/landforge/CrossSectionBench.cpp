// Cross sections:
// - BM_CrossSectionProfile: the profile of a 1 km section over a TIN of
//   about 1M triangles (lhTableOf, plain and extended). Goal: under 5 ms
//   each, through the TIN's spatial index.
// - BM_CrossSectionCsvImport: importing 1,000 and 10,000 sections from a CSV
//   file into a new edit-mode project of the real main window (the best of
//   three imports each). Goals: the 10,000 import at most 10 times the 1,000
//   one and under 2 s.

#include "BenchApp.h"
#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionItem.h"
#include "mainwindow/MainWindow.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "crosssections/CrossSectionGroupItemController.h"

#include "tin/core/Tin.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using landforgebench::app;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A 708 x 708 grid of squares over [0, 7080]^2, two triangles each
// (1,002,528 triangles).
tin::core::Tin gridTin()
{
    const int n = 708;
    const double step = 10;
    std::vector<std::shared_ptr<tin::core::Point>> points;
    points.reserve((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double x = i * step, y = j * step;
            points.push_back(
                std::make_shared<tin::core::Point>(x, y, 50 + 100 * std::sin(x / 700) * std::cos(y / 900)));
        }
    }
    std::vector<int> corners;
    corners.reserve(6 * n * n);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            corners.insert(corners.end(), {a, b, d, a, d, c});
        }
    }
    tin::core::Tin tin;
    tin.addTriangles(points, corners.data(), corners.size() / 3);
    // The spatial index is built on first use, not in the timed runs.
    tin.findTrianglesIntersectRect(tin::core::Rect(0, 0, 1, 1));
    return tin;
}

void BM_CrossSectionProfile(benchmark::State& state)
{
    app();
    static const tin::core::Tin tin = gridTin();
    const bool extended = state.range(0) != 0;
    // 1 km, at an angle to the grid, in the middle of the TIN (the extended
    // line stays inside it).
    const double angle = 0.3;
    const tin::core::Point s(3000.3, 3000.7);
    const tin::core::Point e(s.x() + 1000 * std::cos(angle), s.y() + 1000 * std::sin(angle));
    landforge::CrossSectionItem item(QStringLiteral("bench"), s, e, nullptr);
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto table = item.lhTableOf(&tin, extended);
        rows = table.size();
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CrossSectionProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

QString writeSections(const QString& folder, int n)
{
    const QString path = folder + QStringLiteral("/sections%1.csv").arg(n);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Text);
    QTextStream out(&f);
    for (int k = 0; k < n; ++k) {
        const double x = (k % 100) * 10.0, y = (k / 100) * 10.0;
        out << "section" << k << ',' << x << ',' << y << ',' << x + 8 << ',' << y + 3 << '\n';
    }
    return path;
}

double importSeconds(const QString& csv)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    auto window = new landforge::MainWindow();
    window->resize(1000, 800);
    window->show();
    window->newEditProject();
    auto e = dynamic_cast<landforge::EditModeMainWindow*>(window->project()->projectWindow());
    landforge::CrossSectionGroupItem* group = landforge::editModeRootItem(e->model())->crossSectionGroupItem();
    auto controller = dynamic_cast<landforge::CrossSectionGroupItemController*>(group->controller());
    const auto t0 = Clock::now();
    controller->importCsvFile(csv);
    const double t = seconds(t0, Clock::now());
    window->project()->mainfile()->setModified(false);
    delete window;
    return t;
}

void BM_CrossSectionCsvImport(benchmark::State& state)
{
    app();
    QTemporaryDir dir;
    const QString small = writeSections(dir.path(), 1000);
    const QString large = writeSections(dir.path(), 10000);
    double ratio = 0;
    // The best of three imports of each size: a loaded machine disturbs
    // the short 1,000-section import the most.
    auto best = [](const QString& csv) {
        double t = importSeconds(csv);
        for (int i = 0; i < 2; ++i) {
            t = std::min(t, importSeconds(csv));
        }
        return t;
    };
    for (auto _ : state) {
        const double a = best(small);
        const double b = best(large);
        state.SetIterationTime(b);
        state.counters["import1000_s"] = a;
        ratio = b / a;
    }
    state.counters["ratio_10000_to_1000"] = ratio;
}
BENCHMARK(BM_CrossSectionCsvImport)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
