// Drawing a TIN of about 1M triangles into a 1920 x 1080 image:
// landforge::paintTin at the full extent against a plain QPainter loop over
// precomputed screen positions and colours of the same triangles (target:
// at most 3 times the loop, reported as ratio_to_plain), and at 1 % of the
// extent (target: under 50 ms), each with and without edges.

#include "BenchApp.h"
#include "draw/MainViewHelpers.h"

#include "guimisc/colormapper/ElevationColorMapper.h"
#include "mvc/core/View.h"
#include "tin/core/Tin.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using landforgebench::app;

// A 708 x 708 grid of squares over [0, 7080]^2, two triangles each
// (1,002,528 triangles), with a wavy relief from -50 to 150.
struct Scene {
    tin::core::Tin tin;
    guimisc::colormapper::ElevationColorMapper mapper;
    std::unique_ptr<mvc::core::View> view;
    // The ground plan of the TIN, to which the shared view is fitted and from which the 1 % area
    // is derived.
    QRectF extent;

    Scene()
    {
        app();
        // n counts cells here, so there are 709 points per side, 502,681 in all.
        const int n = 708;
        const double step = 10;
        std::vector<std::shared_ptr<tin::core::Point>> points;
        points.reserve((n + 1) * (n + 1));
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                const double x = i * step, y = j * step;
                // The product of sine and cosine stays within -1 and 1, so the elevations stay
                // within the range of -50 to 150 that is given to the mapper below.
                const double z = 50 + 100 * std::sin(x / 700) * std::cos(y / 900);
                points.push_back(std::make_shared<tin::core::Point>(x, y, z));
            }
        }
        std::vector<int> corners;
        corners.reserve(6 * n * n);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                // A row holds n + 1 = 709 points. The first cell has a = 0, b = 1, c = 709 and d =
                // 710 and gives the triangles 0, 1, 710 and 0, 710, 709, which share the diagonal
                // from a to d.
                const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                corners.insert(corners.end(), {a, b, d, a, d, c});
            }
        }
        tin.addTriangles(points, corners.data(), corners.size() / 3);
        mapper.setRange(-50, 150);
        mapper.setWaterSurfaceValue(0);
        extent = QRectF(0, 0, n * step, n * step);
        view.reset(new mvc::core::View(nullptr));
        view->resize(1920, 1080);
        // Comes after resize, because the scale that fits the extent depends on the size of the
        // view.
        view->fit(extent);
        // The spatial index is built on first use, not in the timed runs.
        tin.findTrianglesIntersectRect(tin::core::Rect(0, 0, 1, 1));
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

// Seconds of the plain loop over precomputed positions and colours.
double plainLoopSeconds(bool edges, int repeats = 3)
{
    Scene& s = scene();
    // Filled on the first call and kept. The positions belong to the scale of the shared view at
    // that moment, so nobody may resize or refit that view afterwards, or the loop would draw
    // another picture than paintTin.
    static std::vector<QPointF> corners;
    static std::vector<QColor> colors;
    if (corners.empty()) {
        for (const auto& t : s.tin.allTriangles()) {
            // The colour of a triangle is the mean of its corners' colours per channel, in whole
            // numbers: reds of 10, 20 and 31 give 20.
            int r = 0, g = 0, b = 0;
            for (int i = 0; i < 3; ++i) {
                corners.push_back(s.view->conv(QPointF(t->point(i)->x(), t->point(i)->y())));
                const QColor c = s.mapper.color(t->point(i)->elevation());
                r += c.red();
                g += c.green();
                b += c.blue();
            }
            colors.emplace_back(r / 3, g / 3, b / 3);
        }
    }
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // Starts above any real duration, so the first pass always replaces it.
    double best = 1e9;
    for (int k = 0; k < repeats; ++k) {
        QPainter painter(&image);
        QPen pen;
        if (edges) {
            pen.setColor(Qt::black);
        } else {
            // Without edges the pen must be switched off explicitly, as a default pen draws a
            // line.
            pen.setStyle(Qt::NoPen);
        }
        painter.setPen(pen);
        const auto start = std::chrono::steady_clock::now();
        // Only this loop is timed. Creating the painter and filling the two vectors are outside.
        for (std::size_t i = 0; i < colors.size(); ++i) {
            painter.setBrush(colors[i]);
            // The corners lie in threes in the order of the colours: triangle 4 uses the positions
            // 12, 13 and 14.
            painter.drawPolygon(&corners[3 * i], 3, Qt::OddEvenFill);
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // The fastest pass counts, which keeps disturbances by other processes out of the reference.
    return best;
}

void BM_PlainLoopFullExtent(benchmark::State& state)
{
    const bool edges = state.range(0) != 0;
    for (auto _ : state) {
        // One pass per iteration. The function returns the seconds of the loop alone, so filling
        // the vectors on the first call does not appear in the manual time.
        state.SetIterationTime(plainLoopSeconds(edges, 1));
    }
    state.counters["triangles"] = static_cast<double>(scene().tin.allTriangles().size());
}

void BM_PaintTinFullExtent(benchmark::State& state)
{
    Scene& s = scene();
    const bool edges = state.range(0) != 0;
    // Measured with the same edge setting right before the timed loop, so the ratio compares like
    // with like even when this benchmark runs alone.
    const double plain = plainLoopSeconds(edges);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QRectF area = s.view->drawnRegion();
    double total = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        const auto start = std::chrono::steady_clock::now();
        landforge::paintTin(&painter, s.view->transform(), area, s.tin, s.mapper, s.view.get(), edges);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(t);
        total += t;
    }
    state.counters["plain_loop_s"] = plain;
    // The mean of the paintTin runs over the best plain pass. Runs of 0.6 s in total over 3
    // iterations against 0.1 s give 2.
    state.counters["ratio_to_plain"] = total / state.iterations() / plain;
}

// A tenth of the width and of the height make a hundredth of the area. With an extent of 7080 the
// area starts at 3186 and is 708 wide, centred on 3540.
void BM_PaintTinOnePercent(benchmark::State& state)
{
    Scene& s = scene();
    const bool edges = state.range(0) != 0;
    // 1 % of the extent's area, in its middle, shown at the full image size.
    const QRectF area(s.extent.center() - QPointF(s.extent.width() / 20, s.extent.height() / 20),
                      QSizeF(s.extent.width() / 10, s.extent.height() / 10));
    // A view of its own, because the plain loop's stored positions depend on the shared one
    // staying as it is.
    mvc::core::View view(nullptr);
    view.resize(1920, 1080);
    view.fit(area);
    // Read after the fit and used for both the painting and the count below, so the counter
    // matches what paintTin was asked to draw.
    const QRectF drawn = view.drawnRegion();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        const auto start = std::chrono::steady_clock::now();
        landforge::paintTin(&painter, view.transform(), drawn, s.tin, s.mapper, &view, edges);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Counted after the loop, so the query is not part of the measured time.
    state.counters["drawn_triangles"] = static_cast<double>(
        s.tin.findTrianglesIntersectRect(tin::core::Rect(drawn.left(), drawn.top(), drawn.right(), drawn.bottom()))
            .size());
}

} // namespace

// Argument 0 draws without edges, 1 with them. UseManualTime is needed for the times set by
// SetIterationTime to be the reported ones.
BENCHMARK(BM_PlainLoopFullExtent)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaintTinFullExtent)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaintTinOnePercent)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
