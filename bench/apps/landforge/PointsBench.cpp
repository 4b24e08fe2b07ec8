// Survey points to TIN on a million points:
// - BM_CreateTinWithoutSimplification: the TIN of the points for the TIN
//   (1M random points, 1,000 breakline segments; breaklines set, the
//   triangulation, the boundary slivers removed) against
//   tin::util::PointSetToTin::convertCleanPointSet on the same set in the
//   same run (target: at most 1.3, reported as ratio_to_convert);
// - BM_SliverChain: the sliver removal on a TIN whose boundary holds a chain
//   of 10,000 slivers, each exposed only by the removal of the one before,
//   against one pass of the rule over the same TIN (target: at most 3,
//   ratio_to_one_pass);
// - BM_PaintPointsOnePercent: the repaint of a 1M-point item at 1 % of its
//   extent (target: under 50 ms);
// - BM_NearestPoint: the nearest point to a click among 1M points (target:
//   under 5 ms).

#include "BenchApp.h"
#include "mainwindow/MainWindow.h"
#include "modelroots/CreateModeMainWindowModelRootItem.h"
#include "modewindows/CreateModeMainWindow.h"
#include "mousetools/ScreenPicking.h"
#include "points/CoordinatePointsForTinItem.h"
#include "project/Project.h"

#include "mvc/core/View.h"
#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"
#include "tin/util/PointSetToTin.h"

#include <QCoreApplication>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace {

using landforgebench::app;
using Clock = std::chrono::steady_clock;
using PointPtr = std::shared_ptr<tin::core::Point>;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Processor time of the calling thread: the machine's other load does not
// count in it.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
}

// 1000 x 1000 points jittered inside the cells of a 10-unit grid, and 1,000
// breakline segments between diagonal neighbours far apart from each other.
struct PointScene {
    tin::core::PointSet set;
    std::vector<PointPtr> grid;
    std::vector<landforge::BreaklineItem::Points> chains;

    PointScene()
    {
        const int n = 1000;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> jitter(1, 9);
        set.reserve(n * n, 1000);
        grid.reserve(n * n);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                grid.push_back(set.addPoint(tin::core::Point(i * 10 + jitter(random), j * 10 + jitter(random),
                                                             std::sin(i * 0.01) * 20 + j * 0.01)));
            }
        }
        for (int k = 0; k < 1000; ++k) {
            const int i = 15 + (k % 40) * 24, j = 15 + (k / 40) * 38;
            chains.push_back({grid[j * n + i], grid[(j + 1) * n + i + 1]});
        }
    }
};

PointScene& pointScene()
{
    static PointScene* scene = new PointScene();
    return *scene;
}

void BM_CreateTinWithoutSimplification(benchmark::State& state)
{
    PointScene& s = pointScene();
    std::vector<const landforge::BreaklineItem::Points*> chains;
    for (const auto& c : s.chains) {
        chains.push_back(&c);
    }
    double total = 0, reference = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        tin::core::Tin tin = landforge::triangulatePointsForTin(&s.set, chains);
        const auto t1 = Clock::now();
        tin::core::Tin plain = tin::util::PointSetToTin::convertCleanPointSet(s.set, false, false);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(tin);
        benchmark::DoNotOptimize(plain);
        total += seconds(t0, t1);
        reference += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ratio_to_convert"] = total / reference;
    state.counters["convert_s"] = reference / state.iterations();
}
BENCHMARK(BM_CreateTinWithoutSimplification)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

// A strip of good triangles on top of a fan of 10,000 slivers below it: the
// end slivers lie on the boundary, every other one only once its neighbour
// is gone.
tin::core::Tin sliverChain()
{
    const int n = 10000;
    std::vector<PointPtr> points;
    for (int i = 0; i <= n; ++i) {
        points.push_back(std::make_shared<tin::core::Point>(i * 10.0, 0.0, 0.0));
    }
    for (int i = 0; i <= n; ++i) {
        points.push_back(std::make_shared<tin::core::Point>(i * 10.0, 10.0, 0.0));
    }
    points.push_back(std::make_shared<tin::core::Point>(n * 5.0, -1e7, 0.0));
    const int apex = 2 * (n + 1);
    std::vector<int> corners;
    for (int i = 0; i < n; ++i) {
        const int a = i, b = i + 1, c = n + 1 + i, d = c + 1;
        corners.insert(corners.end(), {a, b, d, a, d, c, a, apex, b});
    }
    tin::core::Tin tin;
    tin.addTriangles(points, corners.data(), corners.size() / 3);
    return tin;
}

void BM_SliverChain(benchmark::State& state)
{
    double total = 0, reference = 0, removals = 0, cpuTotal = 0, cpuReference = 0;
    for (auto _ : state) {
        tin::core::Tin tin = sliverChain();
        tin::core::Tin once = sliverChain();
        {
            // The library's removal of the same 10,000 triangles alone.
            tin::core::Tin bare = sliverChain();
            std::vector<std::shared_ptr<tin::core::Triangle>> slivers;
            for (const auto& t : bare.allTriangles()) {
                if (t->point1()->y() < -1 || t->point2()->y() < -1 || t->point3()->y() < -1) {
                    slivers.push_back(t);
                }
            }
            const auto r0 = Clock::now();
            for (const auto& t : slivers) {
                bare.removeTriangle(t);
            }
            removals += seconds(r0, Clock::now());
        }
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        landforge::removeSliverBoundaryTriangles(tin);
        const auto t1 = Clock::now();
        const double c1 = cpuSeconds();
        landforge::collectSliverBoundaryTriangles(once);
        const auto t2 = Clock::now();
        const double c2 = cpuSeconds();
        cpuTotal += c1 - c0;
        cpuReference += c2 - c1;
        if (tin.allTriangles().size() != 20000) {
            state.SkipWithError("the chain was not removed");
        }
        total += seconds(t0, t1);
        reference += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["ratio_to_one_pass"] = total / reference;
    state.counters["removals_to_one_pass"] = removals / reference;
    state.counters["cpu_ratio_to_one_pass"] = cpuTotal / cpuReference;
}
BENCHMARK(BM_SliverChain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A create-mode project in the main window whose points for the TIN hold the
// million points, with the view at 1 % of their extent.
struct PaintScene {
    QTemporaryDir dir;
    std::unique_ptr<landforge::MainWindow> window;
    landforge::CoordinatePointsForTinItem* forTin = nullptr;
    mvc::core::View* view = nullptr;
    PointScene& points = pointScene();

    PaintScene()
    {
        app();
        QCoreApplication::setOrganizationName(QStringLiteral("TAFO-bench"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings settings;
        settings.setValue(QStringLiteral("general/workspace"), dir.filePath(QStringLiteral("workspace")));
        settings.setValue(QStringLiteral("general/locale"), QStringLiteral("en_US"));
        window.reset(new landforge::MainWindow());
        window->newCreateProject();
        auto c = dynamic_cast<landforge::CreateModeMainWindow*>(window->project()->projectWindow());
        forTin = landforge::createModeRootItem(c->model())->coordinatePointsForTinItem();
        for (const PointPtr& p : points.grid) {
            forTin->pointSet()->addPoint(p);
        }
        view = c->view();
        view->resize(1920, 1080);
        view->fit(QRectF(0, 0, 1000, 1000)); // 1 % of the 10,000 x 10,000 extent
        // The first paint builds the set's spatial index.
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        forTin->view()->paintMainView(&painter, view->transform(), view->drawnRegion());
    }
};

PaintScene& paintScene()
{
    static PaintScene* scene = new PaintScene();
    return *scene;
}

void BM_PaintPointsOnePercent(benchmark::State& state)
{
    PaintScene& s = paintScene();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QRectF area = s.view->drawnRegion();
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        s.forTin->view()->paintMainView(&painter, s.view->transform(), area);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_PaintPointsOnePercent)->Unit(benchmark::kMillisecond);

void BM_NearestPoint(benchmark::State& state)
{
    PaintScene& s = paintScene();
    std::mt19937 random(3);
    std::uniform_int_distribution<int> x(0, 1919), y(0, 1079);
    for (auto _ : state) {
        const PointPtr p = landforge::findNearestPoint(*s.forTin->pointSet(), QPointF(x(random), y(random)), s.view);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_NearestPoint)->Unit(benchmark::kMillisecond);

} // namespace
