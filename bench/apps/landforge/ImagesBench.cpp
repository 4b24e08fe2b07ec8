// Repaint of a background image of 8000 x 8000 pixels turned by 30 degrees
// on a 1600 x 1000 main view (target: under 30 ms each):
// - BM_PaintImageFullExtent: the view fitted to the whole image;
// - BM_PaintImageZoom100: the same view zoomed in 100 times.

#include "BenchApp.h"
#include "images/BackgroundImageGroupItem.h"
#include "images/BackgroundImageItem.h"
#include "mainwindow/MainWindow.h"
#include "modewindows/CreateModeMainWindow.h"
#include "project/Project.h"

#include "gdalimg/GdalImage.h"
#include "gdalimg/GdalImageSetting.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using landforgebench::app;

// One project with the turned image and a view of fixed size, shared by both benchmarks. They
// differ only in the view's scale, so each has to set it before painting.
struct ImageScene {
    QTemporaryDir dir;
    std::unique_ptr<landforge::MainWindow> window;
    landforge::BackgroundImageGroupItem* group = nullptr;
    mvc::core::View* view = nullptr;
    QRectF box;

    ImageScene()
    {
        app();
        QCoreApplication::setOrganizationName(QStringLiteral("TAFO-bench"));
        // Both formats are redirected because the default constructor of QSettings uses the native
        // one unless told otherwise. This and the organization name must be set before the
        // settings object and the window are created.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings settings;
        settings.setValue(QStringLiteral("general/workspace"), dir.filePath(QStringLiteral("workspace")));
        settings.setValue(QStringLiteral("general/locale"), QStringLiteral("en_US"));
        window.reset(new landforge::MainWindow());
        window->newCreateProject();
        auto c = dynamic_cast<landforge::CreateModeMainWindow*>(window->project()->projectWindow());
        group = c->backgroundImageGroupItem();
        // Four bytes per pixel make this 256 MB.
        QImage pixels(8000, 8000, QImage::Format_ARGB32);
        for (int y = 0; y < pixels.height(); ++y) {
            auto line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                // A pattern without flat areas that repeats every 256 pixels. The pixel x = 300, y
                // = 10 gets red 44, green 10 and blue 38.
                line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
            }
        }
        gdalimg::GdalImageSetting setting;
        setting.position = QPointF(10000, 20000);
        setting.angle = 30.0;
        setting.scale = 0.5;
        auto item = new landforge::BackgroundImageItem(QStringLiteral("big.png"),
                                                       new gdalimg::GdalImage(pixels, setting), group);
        group->attachChildAtBack(item);
        // Asked from the item once it has its position, angle and scale, so fit() later frames the
        // turned image.
        box = item->boundingBox();
        view = c->view();
        view->resize(1600, 1000);
    }

    // Paints into an image of the view's size instead of the screen. Transform and region are read
    // from the view on each call, so a change of scale takes effect at the next paint. Allocating
    // and filling the image are part of the measured time.
    void paintOnce()
    {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::darkGray);
        QPainter painter(&image);
        group->view()->paintMainView(&painter, view->transform(), view->drawnRegion());
        benchmark::DoNotOptimize(image.bits());
    }
};

// The scene is never deleted, so its window is not torn down among the static objects at exit.
ImageScene& imageScene()
{
    static ImageScene* scene = new ImageScene();
    return *scene;
}

void BM_PaintImageFullExtent(benchmark::State& state)
{
    ImageScene& s = imageScene();
    s.view->fit(s.box);
    // One paint before the timing takes over whatever is built on first use at this scale.
    s.paintOnce();
    for (auto _ : state) {
        s.paintOnce();
    }
}
BENCHMARK(BM_PaintImageFullExtent)->Unit(benchmark::kMillisecond);

void BM_PaintImageZoom100(benchmark::State& state)
{
    ImageScene& s = imageScene();
    s.view->fit(s.box);
    // Multiplies the fitted scale, so fit() must come first. Without it a repeated call would zoom
    // in further from the scale left before.
    s.view->setScale(s.view->scale() * 100);
    s.paintOnce();
    for (auto _ : state) {
        s.paintOnce();
    }
}
BENCHMARK(BM_PaintImageZoom100)->Unit(benchmark::kMillisecond);

} // namespace
