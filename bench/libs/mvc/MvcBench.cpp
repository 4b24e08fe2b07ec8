// Costs of the item tree and of the main view: building a tree (4 times the
// items should cost at most 5 times the time), a full repaint, and a repaint
// during a drag, which only moves the cached picture. The repaint benchmarks
// report the time their scene took to build (scene_build_s, under 1 s for
// 10,000 items).

#include "mvc/core/Model.h"
#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemView.h"
#include "mvc/core/ModelRootItem.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/View.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

QApplication* app()
{
    // QApplication keeps references to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char name[] = "mvc_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // The platform is chosen when the application object is constructed, so the variable has
        // to be set before it. With it no display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return a;
}

class BoxItem : public mvc::core::ModelItem {
public:
    BoxItem(const QString& caption, ModelItem* parent, const QRectF& box)
        : ModelItem(Paper, caption, parent, 6), m_box(box)
    {}
    QRectF box() const { return m_box; }

private:
    QRectF myBoundingBox() const override { return m_box; }
    // Defined after BoxView, since creating one needs the complete type.
    mvc::core::ModelItemView* buildView() const override;
    QRectF m_box;
};

class BoxView : public mvc::core::ModelItemViewT<BoxItem> {
public:
    using ModelItemViewT::ModelItemViewT;

private:
    void doPaintMainView(QPainter* painter, const QTransform&, const QRectF&) const override
    {
        const QRectF b = item()->box();
        // Converting the corners can swap their order, for instance when an axis is flipped;
        // normalized() restores a rectangle of positive width and height.
        painter->drawRect(QRectF(view()->conv(b.topLeft()), view()->conv(b.bottomRight())).normalized());
    }
};

mvc::core::ModelItemView* BoxItem::buildView() const { return new BoxView(this); }

class BenchModel : public mvc::core::Model {
public:
    BenchModel(mvc::core::ObjectBrowserView* b, mvc::core::View* v) : Model(b, v, nullptr, nullptr)
    {
        setRootItem(new mvc::core::ModelRootItem(this));
        v->setModel(this);
    }
};

// Members are destroyed in reverse order, so the model goes first, while the browser and view
// whose pointers it was given still exist. Keep model last.
struct Scene {
    mvc::core::ObjectBrowserView browser{nullptr};
    mvc::core::View view{nullptr};
    std::unique_ptr<BenchModel> model;

    explicit Scene(int items)
    {
        // A fixed size keeps the painted area equal for every item count.
        view.resize(800, 600);
        model.reset(new BenchModel(&browser, &view));
        auto group = new BoxItem("group", model->rootItem(), QRectF());
        model->rootItem()->attachChildAtBack(group);
        for (int i = 0; i < items; ++i) {
            // Boxes fill rows of 100 with a gap of 0.2 between them: item 250 lies at (50, 2), and
            // 10,000 items make a 100 x 100 square.
            auto item = new BoxItem(QString::number(i), group, QRectF(i % 100, i / 100, 0.8, 0.8));
            group->attachChildAtBack(item);
        }
        // Fitting comes after the last item is attached, so that the whole grid counts.
        view.fit();
    }
};

void BM_BuildTree(benchmark::State& state)
{
    app();
    for (auto _ : state) {
        // The scene is built and destroyed within the iteration, so the time covers both.
        Scene scene(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(scene.model->boundingBox());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildTree)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

// Builds the scene of a repaint benchmark and reports how long that took.
std::unique_ptr<Scene> timedScene(benchmark::State& state)
{
    const auto start = std::chrono::steady_clock::now();
    auto scene = std::make_unique<Scene>(static_cast<int>(state.range(0)));
    state.counters["scene_build_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return scene;
}

void BM_FullRepaint(benchmark::State& state)
{
    app();
    const auto built = timedScene(state);
    Scene& scene = *built;
    for (auto _ : state) {
        // grab() renders the widget into a pixmap at once, so no event loop has to run.
        benchmark::DoNotOptimize(scene.view.grab());
    }
}
BENCHMARK(BM_FullRepaint)->Arg(1000)->Arg(10000);

void BM_RepaintDuringDrag(benchmark::State& state)
{
    app();
    const auto built = timedScene(state);
    Scene& scene = *built;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    // The press is sent once and no release follows, so every move in the loop belongs to the same
    // drag.
    QApplication::sendEvent(&scene.view, &press);
    int x = 100;
    for (auto _ : state) {
        // The position advances by one pixel a pass, from 101 up to 399, then wraps to 0, so each
        // repaint follows a real change of position and stays within the 800-pixel view.
        QMouseEvent move(QEvent::MouseMove, QPointF(++x % 400, 100), Qt::LeftButton, Qt::LeftButton,
                         Qt::ControlModifier);
        QApplication::sendEvent(&scene.view, &move);
        benchmark::DoNotOptimize(scene.view.grab());
    }
}
BENCHMARK(BM_RepaintDuringDrag)->Arg(1000)->Arg(10000);

} // namespace
