// Reshaping a path edit of 1,000 vertices (a gentle wave 600 m long,
// the trapezoid mold L -3, -1, 1, 3, H 0, 1, 1, 0) in an edit-mode project
// whose terrain is about 1M triangles (flat, 1 m cells): one mouse move
// while a vertex is dragged (the outline rebuilt, the elevations queried),
// and the edit command that re-applies the edit after the drag against the
// first application of the same edit, with its undo and redo.

#include "BenchApp.h"

#include "edits/GeoEditSurfaceGroupItem.h"
#include "edits/GeoEditSurfaceItem.h"
#include "mainwindow/MainWindow.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "molds/MoldItem.h"
#include "molds/MoldsContainerBrowser.h"
#include "edits/GeoEditSurfaceItemController.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"
#include "edits/GeoEditSurfaceGroupItemController.h"

#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "tin/core/PointFactory.h"

#include <QAction>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

using tin::core::Point;
using tin::core::Tin;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Builds n by n cells of 1 m at elevation 0, two triangles each. With 708 cells these are
// 1,002,528 triangles.
Tin flatTerrain(int n)
{
    Tin tin;
    auto& factory = tin::core::PointFactory::instance();
    std::vector<std::shared_ptr<Point>> points;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            points.push_back(factory.factory(Point(i, j, 0.0), false));
        }
    }
    // Row-major lookup with n + 1 points per row: for n = 708 the point i = 2, j = 1 is number
    // 711. Neighbouring cells get the same shared point, not a copy at the same place.
    auto at = [&](int i, int j) { return points[static_cast<std::size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            tin.addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            tin.addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return tin;
}

// The project with the terrain and the path edit applied once.
struct Project {
    // Declared first and so destroyed last: the window goes before the folder that holds its
    // settings and workspace.
    QTemporaryDir dir;
    std::unique_ptr<landforge::MainWindow> w;
    // Stays null if the path edit could not be created. Both benchmarks check it before they call
    // controller(), which uses it directly.
    landforge::GeoEditSurfaceItem* edit = nullptr;
    double firstApply = 0;

    Project()
    {
        landforgebench::app();
        QCoreApplication::setOrganizationName(QStringLiteral("TAFO-bench"));
        // Settings are redirected for both formats before the window is created, since setPath has
        // no effect on QSettings objects that already exist.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings().setValue(QStringLiteral("general/workspace"), dir.filePath(QStringLiteral("workspace")));
        QSettings().setValue(QStringLiteral("general/locale"), QStringLiteral("en_US"));
        w = std::make_unique<landforge::MainWindow>();
        w->resize(1280, 900);
        w->show();
        w->newEditProject();
        auto window = dynamic_cast<landforge::EditModeMainWindow*>(w->project()->projectWindow());
        window->setBaseTinAndTin(flatTerrain(708));
        window->showMaximized();
        // Lets the maximised window handle its pending layout and paint events now, not during a
        // measurement.
        QApplication::processEvents();
        auto root = landforge::editModeRootItem(window->model());
        landforge::GeoEditSurfaceGroupItem* group = root->geoEditSurfaceGroupItem();
        // The editor's TIN has its spatial index from the first paint.
        root->tinItem()->tin()->findTrianglesIntersectRect(tin::core::Rect(0, 0, 1, 1));

        std::vector<Point> path;
        for (int k = 0; k < 1000; ++k) {
            // The vertices stand 0.6 m apart from x = 50.5 to 649.9, so the whole path lies within
            // the 708 m terrain. At y = 354.3 it runs between two grid rows.
            const double x = 50.5 + 0.6 * k;
            path.emplace_back(x, 354.3, 0.0);
        }
        const landforge::MoldItem mold(QStringLiteral("Trapezoid"),
                                       mold::core::Mold(mold::core::Mold::Add, {-3, -1, 1, 3}, {0, 1, 1, 0}, 0, 0),
                                       nullptr);
        edit = group->createPathEdit(QStringLiteral("GeoEdit 1 (Add)"), path, &mold);
        // Leaves the constructor early, with the terrain in place but no edit and firstApply at 0.
        if (!edit) {
            return;
        }
        using Attach = landforge::GeoEditSurfaceGroupItemController::AttachChildAtFrontAndSetTinCommand;
        auto attach = new Attach(QStringLiteral("Add new GeoEdit surface"), edit, group, false);
        const auto t0 = Clock::now();
        // Run by hand so that the first application is timed alone, without the work of the undo
        // stack.
        attach->redo();
        firstApply = seconds(t0, Clock::now());
        // QUndoStack::push calls redo() itself. The flag has to be set before the push, or the
        // edit would be applied a second time.
        attach->setSkipRedo(true);
        w->undoStack()->push(attach);
        window->model()->select(edit);
        // The view's scale must be settled before the drag benchmark turns the vertex into a pixel
        // position.
        window->view()->fit();
        QApplication::processEvents();
    }

    landforge::GeoEditSurfaceItemController* controller() const
    {
        return static_cast<landforge::GeoEditSurfaceItemController*>(edit->controller());
    }
    mvc::core::View* view() const
    {
        return dynamic_cast<landforge::EditModeMainWindow*>(w->project()->projectWindow())->view();
    }
};

// One project serves both benchmarks, so what the first leaves behind is the starting state of the
// second.
Project& project()
{
    static Project p;
    return p;
}

// Calls the controller's handlers directly instead of sending the event through Qt, so a measured
// move holds the handler's work but not the delivery. Types other than press and move are treated
// as a release.
void mouse(QEvent::Type type, const QPoint& pos, mvc::core::View* view, landforge::GeoEditSurfaceItemController* c)
{
    // The set of held buttons excludes the button just released, as Qt reports it, hence NoButton
    // for a release and LeftButton otherwise.
    QMouseEvent event(type, pos, view->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    if (type == QEvent::MouseButtonPress) {
        c->mousePressEvent(&event, view);
    } else if (type == QEvent::MouseMove) {
        c->mouseMoveEvent(&event, view);
    } else {
        c->mouseReleaseEvent(&event, view);
    }
}

// One mouse move of a dragged vertex (vertex 500).
void BM_PathEditDragMove(benchmark::State& state)
{
    Project& p = project();
    if (!p.edit) {
        state.SkipWithError("no path edit");
        return;
    }
    landforge::GeoEditSurfaceItemController* c = p.controller();
    mvc::core::View* v = p.view();
    const Point& vertex = p.edit->path()[500];
    // The vertex in view pixels, rounded to whole ones. The press has to land on it for a drag to
    // start.
    const QPoint start = v->conv(QPointF(vertex.x(), vertex.y())).toPoint();
    mouse(QEvent::MouseButtonPress, start, v, c);
    // The press must have started a move of the selection. Otherwise the loop would time plain
    // mouse moves and report a figure far from that of a drag.
    if (!dynamic_cast<landforge::GeoEditSurfaceItemController::TranslationSelectionHelper*>(c->helper())) {
        state.SkipWithError("no drag started");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        // Steps through offsets of 1, 2, 3 and again 1 pixels from the start, so no two moves in a
        // row have the same position and each is a real change.
        mouse(QEvent::MouseMove, start + QPoint(1 + k % 3, 0), v, c);
        ++k;
    }
    // The order matters: the mode is on for the release and the revert and goes off only
    // afterwards. The reapply benchmark uses the same edit and expects each pushEdit to add one
    // command.
    c->batchApplyAction()->setChecked(true);
    mouse(QEvent::MouseButtonRelease, start, v, c);
    c->revertEditAction()->trigger();
    c->batchApplyAction()->setChecked(false);
}
BENCHMARK(BM_PathEditDragMove)->Unit(benchmark::kMillisecond)->Iterations(20);

// The edit command's first redo after vertex 500 moved by 2 m, against the
// first application; then its undo and redo. Each iteration moves the
// vertex back and forth.
void BM_PathEditReapply(benchmark::State& state)
{
    Project& p = project();
    if (!p.edit) {
        state.SkipWithError("no path edit");
        return;
    }
    landforge::GeoEditSurfaceItemController* c = p.controller();
    QUndoStack* stack = p.w->undoStack();
    double reapply = 0, undo = 0, redo = 0;
    int k = 0;
    // The iteration time reported by the library covers the push, the undo and the redo together.
    // The counters below separate them.
    for (auto _ : state) {
        // Works on a copy, so the edit keeps its old path until pushEdit receives the new one.
        std::vector<Point> path = p.edit->path();
        // Even rounds add 2 m and odd ones take them back: from 354.3 the vertex goes to 356.3,
        // then 354.3, then 356.3. The path so never drifts away over the iterations.
        path[500].setPosition(path[500].x(), path[500].y() + (k++ % 2 ? -2.0 : 2.0));
        c->markEdited();
        const int before = stack->count();
        auto t0 = Clock::now();
        c->pushEdit(path);
        auto t1 = Clock::now();
        // Exactly one command must have been added. After a refused edit the undo below would take
        // back an earlier command, such as the first application, and the times would mean
        // nothing.
        if (stack->count() != before + 1) {
            state.SkipWithError("edit refused");
            return;
        }
        stack->undo();
        auto t2 = Clock::now();
        // Besides being measured, the redo puts the edit back, so the next round starts from an
        // applied edit with the latest path.
        stack->redo();
        auto t3 = Clock::now();
        reapply += seconds(t0, t1);
        undo += seconds(t1, t2);
        redo += seconds(t2, t3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_apply_s"] = p.firstApply;
    state.counters["reapply_s"] = reapply / n;
    // The mean of the re-applications over the single first application. A value near 1 means that
    // changing the edit costs as much as adding it.
    state.counters["reapply_ratio"] = reapply / n / p.firstApply;
    // Both sums run over the same iterations, so the count cancels out and no division by n is
    // needed.
    state.counters["undo_ratio"] = undo / reapply;
    state.counters["redo_ratio"] = redo / reapply;
}
BENCHMARK(BM_PathEditReapply)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
