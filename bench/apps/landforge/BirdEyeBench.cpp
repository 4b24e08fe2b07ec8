// The bird's-eye discrete colour map with 1,000 bands over a surface of about
// 1M triangles against the continuous colour map on the same surface, each
// as applySetting alone (a hidden view: setSetting renders nothing there)
// and as applySetting with its render (a shown view; run under an X server
// with QT_QPA_PLATFORM=xcb). Target: discrete at most 5 times continuous,
// reported as ratio_to_continuous.

#include "BenchApp.h"
#include "birdeye/BirdEyeView.h"

#include "guimisc/colormapper/ElevationColorMapper.h"
#include "tin/core/Tin.h"

#include <QGuiApplication>
#include <QTest>

#include <vtkColorTransferFunction.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Setting = landforge::BirdEyeViewSetting;

// 708 x 708 squares (1,002,528 triangles) over [0, 7080]^2, relief -50 to 150.
struct Surface {
    tin::core::Tin tin;
    guimisc::colormapper::ElevationColorMapper mapper;

    // Builds the grid row by row, 709 points to a row and 502,681 in all, so the point in column i
    // of row j has index j * 709 + i.
    Surface()
    {
        landforgebench::app();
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
                // The corners of one square: for i = j = 0 they are 0, 1, 709 and 710, giving the
                // triangles 0, 1, 710 and 0, 710, 709, both counterclockwise.
                const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                corners.insert(corners.end(), {a, b, d, a, d, c});
            }
        }
        tin.addTriangles(points, corners.data(), corners.size() / 3);
        // Matches the heights, which are 50 plus or minus at most 100.
        mapper.setRange(-50, 150);
    }
};

// Built on the first call and shared by the benchmarks, which call it before their timed loops.
Surface& surface()
{
    static Surface s;
    return s;
}

Setting colorMap(bool discrete)
{
    Setting s;
    s.colorMode = Setting::ColorMap;
    s.colorMapMode = discrete ? Setting::Discrete : Setting::Continuous;
    s.colorMapDistanceInterval = 0.2; // 1,000 bands over the 200 m of relief
    return s;
}

// Returns the shortest of the timed calls, to lessen the effect of other load on the machine. With
// repeats below 1 it would return the starting value 1e9.
double secondsOf(landforge::BirdEyeView& view, const Setting& setting, int repeats)
{
    double best = 1e9;
    for (int k = 0; k < repeats; ++k) {
        // Goes back to the default setting outside the timing, so each timed call starts from the
        // same state.
        view.setSetting(Setting());
        const auto start = std::chrono::steady_clock::now();
        view.setSetting(setting);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void run(benchmark::State& state, bool shown)
{
    Surface& s = surface();
    // Only the shown variant needs a real window; the hidden one runs on any platform.
    if (shown && QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs QT_QPA_PLATFORM=xcb under an X server");
        return;
    }
    landforge::BirdEyeView view(&s.mapper, nullptr);
    view.setTins(s.tin, s.tin);
    if (shown) {
        view.resize(800, 600);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) {
            state.SkipWithError("the view was not shown");
            return;
        }
        // Renders once in advance, so that the work of a first render is not timed.
        view.renderWindow()->Render();
    }
    const bool discrete = state.range(0) != 0;
    // The reference is measured on the same view before the loop, also when the benchmark itself
    // runs the continuous map.
    const double continuous = secondsOf(view, colorMap(false), 2);
    double total = 0;
    for (auto _ : state) {
        view.setSetting(Setting());
        const auto start = std::chrono::steady_clock::now();
        view.setSetting(colorMap(discrete));
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Reports only the second setSetting; the benchmarks are registered with UseManualTime for
        // this.
        state.SetIterationTime(t);
        total += t;
    }
    state.counters["continuous_s"] = continuous;
    // Counts what the last applied setting left to draw.
    vtkPolyData* drawn = view.item()->view()->mapper()->GetInput();
    state.counters["drawn_cells"] = static_cast<double>(drawn->GetNumberOfCells());
    state.counters["drawn_points"] = static_cast<double>(drawn->GetNumberOfPoints());
    // Mean time per iteration over the best continuous time: 1.5 s over 3 iterations against 0.1 s
    // gives 5.
    state.counters["ratio_to_continuous"] = total / state.iterations() / continuous;
}

void BM_BirdEyeApplySetting(benchmark::State& state) { run(state, false); }

// The band builder alone.
void BM_BuildElevationBands(benchmark::State& state)
{
    Surface& s = surface();
    // Made once, outside the loop, so its construction is not timed.
    landforge::BirdEyeItem item(s.tin, s.tin);
    for (auto _ : state) {
        // A new function for each pass, so no colours remain from the pass before.
        auto colors = vtkSmartPointer<vtkColorTransferFunction>::New();
        auto bands = landforge::buildElevationBands(item.polyData(), 0.2, s.mapper.colorMapper(), colors);
        benchmark::DoNotOptimize(bands.GetPointer());
    }
}
BENCHMARK(BM_BuildElevationBands)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_BirdEyeApplySettingAndRender(benchmark::State& state) { run(state, true); }

} // namespace

// Argument 0 times the continuous map and 1 the discrete one.
BENCHMARK(BM_BirdEyeApplySetting)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BirdEyeApplySettingAndRender)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
