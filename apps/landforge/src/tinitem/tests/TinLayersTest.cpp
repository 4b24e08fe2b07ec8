// The edit-mode window paints its two TINs side by side on threads, each
// into layers drawn in turn: the frame must be the one that painting the
// items in turn gives.
#include "EditorTestSupport.h"
#include "mainwindow/MainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"

#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "tin/core/Point.h"
#include "tin/core/Tin.h"

#include <QImage>
#include <QPainter>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace landforgetest;

namespace {

// A grid TIN of n x n cells of the given width from (x0, 0), heights from a
// wave of the given phase.
tin::core::Tin gridTin(int n, double cell, double x0, double phase)
{
    std::vector<std::shared_ptr<tin::core::Point>> points;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double x = x0 + i * cell, y = j * cell;
            points.push_back(std::make_shared<tin::core::Point>(
                x, y, 50 + 40 * std::sin(x / (7 * cell) + phase) * std::cos(y / (9 * cell))));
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
    return tin;
}

struct LayerCase {
    int cells;
    bool edges;
};

void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.cells << " cells" << (c.edges ? ", edges" : ""); }

std::string layerCaseName(const testing::TestParamInfo<LayerCase>& info)
{
    return std::to_string(info.param.cells) + (info.param.edges ? "CellsEdges" : "CellsFaces");
}

// The model painted as the view paints it, onto a picture of the view's
// size; a clip on the painter makes the items paint in turn, without layers.
QImage paintModel(mvc::core::View* view, bool clipped)
{
    QImage picture(view->size(), QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    if (clipped) {
        painter.setClipRect(picture.rect());
    }
    const QRectF area = mvc::core::View::drawnArea(*view, view->transform(), view->localOrigin());
    view->model()->paintMainView(&painter, view->transform(), area);
    return picture;
}

// The largest difference of one colour channel between the two images, and
// the number of pixels that differ.
std::pair<int, int> difference(const QImage& a, const QImage& b)
{
    int largest = 0, pixels = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            largest = std::max(largest, d);
            pixels += d > 0;
        }
    }
    return {largest, pixels};
}

class TinLayers : public testing::TestWithParam<LayerCase> {};

// The base TIN and an edited TIN that covers half of it with other heights,
// both drawn; coarse cells give solid edges, fine ones faded edges.
TEST_P(TinLayers, FrameIsThatOfTheItemsPaintedInTurn)
{
    EditorSandbox sandbox;
    QSettings().setValue(QStringLiteral("graphics/show_tin_edges"), GetParam().edges);
    landforge::MainWindow window;
    window.resize(900, 700);
    window.show();
    window.newEditProject();
    auto edit = dynamic_cast<landforge::EditModeMainWindow*>(window.project()->projectWindow());
    ASSERT_NE(edit, nullptr);
    const int n = GetParam().cells;
    edit->setBaseTinAndTin(gridTin(n, 1000.0 / n, 0, 0));
    edit->tinItem()->setTin(new tin::core::Tin(gridTin(n / 2, 1000.0 / n, 500, 1.3)));
    edit->view()->fit();

    const QImage inTurn = paintModel(edit->view(), true);
    const QImage layered = paintModel(edit->view(), false);
    const auto [largest, pixels] = difference(inTurn, layered);
    if (GetParam().edges) {
        // Faded edges that overlap across layers may blend one step apart.
        EXPECT_LE(largest, 1);
        EXPECT_LT(pixels, inTurn.width() * inTurn.height() / 100);
    } else {
        EXPECT_EQ(pixels, 0);
    }
    // Both TINs are in the frame: it is not the base TIN's alone.
    edit->tinItem()->setUnchecked();
    const auto [baseLargest, basePixels] = difference(paintModel(edit->view(), true), layered);
    EXPECT_GT(basePixels, inTurn.width() * inTurn.height() / 10);
    edit->tinItem()->setChecked();
    // A later paint takes fresh layers, not those of the last one.
    edit->view()->zoomIn();
    const auto [zoomLargest, zoomPixels] = difference(paintModel(edit->view(), true), paintModel(edit->view(), false));
    EXPECT_LE(zoomLargest, GetParam().edges ? 1 : 0);
    (void)baseLargest;
    (void)zoomPixels;
}

INSTANTIATE_TEST_SUITE_P(Grids, TinLayers,
                         testing::Values(LayerCase{40, false}, LayerCase{40, true}, LayerCase{400, false},
                                         LayerCase{400, true}),
                         layerCaseName);

} // namespace
