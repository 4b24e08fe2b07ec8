/*
 * Checks the bird's-eye view at three levels: the elevation bands as plain geometry, the colours
 * of rendered pixels, and the window whose tool bar and dialogs edit the setting. Grid TINs
 * computed from a height function supply surfaces whose areas, bands and colours can be worked out
 * by hand. The pixel tests build a scene that sets the TINs, turns the camera straight down,
 * applies a setting and shows the widget; a frame is then grabbed and read at projected world
 * points. That order matters, because the first surface frames the camera and would undo an
 * earlier camera position. The rendering and window tests need a running Qt application and a
 * working OpenGL context.
 */
#include "LandforgeTestSupport.h"
#include "TestSupport.h"
#include "birdeye/BirdEyeMainWindow.h"

#include "guimisc/colormapper/ColorMapper.h"
#include "guimisc/colormapper/ElevationColorMapper.h"
#include "guimisc/widget/ColorEditWidget.h"
#include "tin/core/Tin.h"
#include "tinvtk/TinToVtk.h"

#include <QDoubleSpinBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellData.h>
#include <vtkColorTransferFunction.h>
#include <vtkDataArray.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolygon.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

using namespace landforgetest;
using Setting = landforge::BirdEyeViewSetting;

namespace {

// A grid TIN over the x and y nodes with z = f(x, y).
tin::core::Tin gridTin(const std::vector<double>& xs, const std::vector<double>& ys,
                       const std::function<double(double, double)>& f)
{
    // Points are stored row by row with x running fastest, so node (i, j) has index j * nx + i,
    // which the corner computation below relies on.
    std::vector<std::shared_ptr<tin::core::Point>> points;
    for (double y : ys) {
        for (double x : xs) {
            points.push_back(std::make_shared<tin::core::Point>(x, y, f(x, y)));
        }
    }
    std::vector<int> corners;
    const int nx = static_cast<int>(xs.size());
    for (int j = 0; j + 1 < static_cast<int>(ys.size()); ++j) {
        for (int i = 0; i + 1 < nx; ++i) {
            // Corners of one grid cell: a and b on the lower row, c and d above them. With 11
            // nodes per row, cell i = 2, j = 1 gives a = 13, b = 14, c = 24, d = 25.
            const int a = j * nx + i, b = a + 1, c = a + nx, d = c + 1;
            // Both triangles share the diagonal a-d and run counter-clockwise seen from above,
            // provided the node lists ascend.
            corners.insert(corners.end(), {a, b, d, a, d, c});
        }
    }
    tin::core::Tin tin;
    tin.addTriangles(points, corners.data(), corners.size() / 3);
    return tin;
}

// Returns steps + 1 evenly spaced values including both ends: nodes(0, 10, 10) gives 0, 1, ...,
// 10. steps must be positive, since zero would divide zero by zero and yield NaN.
std::vector<double> nodes(double from, double to, int steps)
{
    std::vector<double> v;
    for (int i = 0; i <= steps; ++i) {
        v.push_back(from + (to - from) * i / steps);
    }
    return v;
}

// A bird's-eye view of 300 x 300 pixels, shown after its first TINs are
// set, as the main window shows it: the first frame frames the surface.
struct Scene {
    // Declared before the view because members are initialised in this order and the view's
    // initialiser takes the mapper's address; destruction runs in reverse, so the mapper also
    // outlives the view.
    guimisc::colormapper::ElevationColorMapper mapper;
    landforge::BirdEyeView view{&mapper, nullptr};

    Scene(const tin::core::Tin& tin, const tin::core::Tin& reference, const Setting& setting = Setting())
    {
        // Has to come before the camera changes: the first surface frames the camera obliquely,
        // while later ones leave it as it is.
        view.setTins(tin, reference);
        // Colours are read head-on: the camera looks straight down (the
        // first view is oblique, which the light shades).
        vtkCamera* camera = view.renderer()->GetActiveCamera();
        // These three calls only fix the direction, looking down the z axis with y up in the
        // picture. ResetCamera then keeps that direction and moves the camera back until the
        // surface fits.
        camera->SetFocalPoint(0, 0, 0);
        camera->SetPosition(0, 0, 1);
        camera->SetViewUp(0, 1, 0);
        view.renderer()->ResetCamera();
        view.setSetting(setting);
        view.resize(300, 300);
        view.show();
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The frame as the render window holds it (origin at the bottom left).
    vtkSmartPointer<vtkImageData> frame()
    {
        view.renderWindow()->Render();
        auto filter = vtkSmartPointer<vtkWindowToImageFilter>::New();
        filter->SetInput(view.renderWindow());
        filter->SetInputBufferTypeToRGB();
        // Read the back buffer, where the Render call above has just drawn.
        filter->ReadFrontBufferOff();
        filter->Update();
        // The smart pointer takes its own reference to the output, so the image survives the
        // filter, which goes away at the end of this method.
        vtkSmartPointer<vtkImageData> image = filter->GetOutput();
        return image;
    }

    // Projects a world point with the renderer's current camera and size, so the image must come
    // from a frame taken since either last changed. The camera has perspective, hence z matters
    // away from the centre: pass the elevation as drawn. The point must land inside the image.
    QColor pixelAtWorld(vtkImageData* image, double x, double y, double z)
    {
        vtkRenderer* r = view.renderer();
        r->SetWorldPoint(x, y, z, 1);
        r->WorldToDisplay();
        double d[3];
        r->GetDisplayPoint(d);
        return pixel(image, static_cast<int>(d[0]), static_cast<int>(d[1]));
    }

    static QColor pixel(vtkImageData* image, int x, int y)
    {
        auto p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
        return QColor(p[0], p[1], p[2]);
    }
};

// Compares channel by channel with an inclusive limit: at the default tolerance, a red of 204
// matches 200 and 205 does not.
bool near(const QColor& a, const QColor& b, int tolerance = 4)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string text(const QColor& c) { return c.name().toStdString(); }

// Returns the cell's area in space, not its projection onto the xy plane, and stores the lowest
// and highest z of its corners. The normal is an output that ComputeArea demands and is dropped
// here.
double cellArea(vtkPolyData* data, vtkIdType cell, double* zlo, double* zhi)
{
    vtkIdType n = 0;
    const vtkIdType* ids = nullptr;
    data->GetCellPoints(cell, n, ids);
    double normal[3];
    *zlo = 1e300;
    *zhi = -1e300;
    for (vtkIdType i = 0; i < n; ++i) {
        const double z = data->GetPoint(ids[i])[2];
        *zlo = std::min(*zlo, z);
        *zhi = std::max(*zhi, z);
    }
    return vtkPolygon::ComputeArea(data->GetPoints(), n, ids, normal);
}

} // namespace

TEST(BirdEye, SingleColourShowsTheColourOnTheSurfaceAndTheBackgroundAround)
{
    const tin::core::Tin tin = gridTin(nodes(0, 10, 10), nodes(0, 10, 10), [](double, double) { return 5.0; });
    Setting s;
    s.singleColor = QColor(200, 120, 40);
    s.backgroundColor = QColor(10, 30, 90);
    Scene scene(tin, tin, s);
    auto image = scene.frame();
    int dims[3];
    image->GetDimensions(dims);
    // Fatal, because the corner positions below are computed from the frame's size. It is a lower
    // limit, as the frame's pixel count can differ from the widget's 300 on scaled displays.
    ASSERT_GE(dims[0], 100);
    const QColor centre = scene.pixelAtWorld(image, 5, 5, 5);
    EXPECT_TRUE(near(centre, QColor(200, 120, 40))) << text(centre);
    // One pixel in from two opposite corners. The camera fits the sphere around the surface, of
    // radius about 7.07, whereas the square reaches only 5 from its centre, so background remains
    // around it.
    for (auto corner : {std::make_pair(1, 1), std::make_pair(dims[0] - 2, dims[1] - 2)}) {
        const QColor c = Scene::pixel(image, corner.first, corner.second);
        EXPECT_TRUE(near(c, QColor(10, 30, 90), 1)) << text(c);
    }
}

TEST(BirdEye, AddOrSubShowsTheAddColourOnTheRaisedPatchOnly)
{
    auto flat = [](double, double) { return 0.0; };
    // Raises the nine nodes with x and y in 4, 5, 6. The limits lie 0.1 outside those nodes, so
    // rounding in the node positions cannot drop one.
    auto patch = [](double x, double y) { return (x >= 3.9 && x <= 6.1 && y >= 3.9 && y <= 6.1) ? 1.0 : 0.0; };
    const tin::core::Tin reference = gridTin(nodes(0, 10, 10), nodes(0, 10, 10), flat);
    const tin::core::Tin raised = gridTin(nodes(0, 10, 10), nodes(0, 10, 10), patch);
    Setting s;
    s.colorMode = Setting::AddOrSub;
    s.addOrSubAddColor = QColor(230, 20, 20);
    s.addOrSubNormalColor = QColor(40, 200, 40);
    Scene scene(raised, reference, s);
    auto image = scene.frame();
    // Each sample lies in a cell between 4 and 6, where all four corners are raised. The cells
    // around the patch slope from 0 to 1 and are left out.
    for (auto p : {std::make_pair(4.5, 4.5), std::make_pair(5.5, 5.2), std::make_pair(4.3, 5.8)}) {
        const QColor c = scene.pixelAtWorld(image, p.first, p.second, 1);
        EXPECT_TRUE(near(c, QColor(230, 20, 20))) << p.first << "," << p.second << " " << text(c);
    }
    for (auto p : {std::make_pair(1.5, 1.5), std::make_pair(8.5, 1.2), std::make_pair(1.3, 8.7)}) {
        const QColor c = scene.pixelAtWorld(image, p.first, p.second, 0);
        EXPECT_TRUE(near(c, QColor(40, 200, 40))) << p.first << "," << p.second << " " << text(c);
    }
    // With the TIN as its own reference every triangle is unchanged.
    scene.view.setTins(raised, raised);
    scene.view.setSetting(s);
    image = scene.frame();
    // Replacing the surface keeps the camera, so the centre of the patch, still at elevation 1,
    // projects as before; only its colour turns to the normal one.
    const QColor c = scene.pixelAtWorld(image, 5, 5, 1);
    EXPECT_TRUE(near(c, QColor(40, 200, 40))) << text(c);
}

TEST(BirdEye, DiscreteBandsAreExactlyTheStripsBetweenTheirCuts)
{
    // The plane z = x over x from 0.3 to 5.7 (nodes off the cuts) and y from 0 to 2.
    const tin::core::Tin tin = gridTin(nodes(0.3, 5.7, 12), nodes(0, 2, 3), [](double x, double) { return x; });
    // toVtkPolyData returns a raw pointer; TakeReference adopts the reference it carries, where a
    // plain assignment would add a second one and leak the data.
    vtkSmartPointer<vtkPolyData> surface;
    surface.TakeReference(tinvtk::TinToVtk::toVtkPolyData(tin, tin));
    guimisc::colormapper::ElevationColorMapper mapper;
    mapper.setRange(0, 6);
    auto colors = vtkSmartPointer<vtkColorTransferFunction>::New();
    auto bands = landforge::buildElevationBands(surface, 1.0, mapper.colorMapper(), colors);
    auto values = vtkIntArray::SafeDownCast(bands->GetCellData()->GetArray("VALUES"));
    ASSERT_TRUE(values);
    // The band indices must also be the active cell scalars, not merely an array of that name.
    EXPECT_EQ(bands->GetCellData()->GetScalars(), values);
    std::map<int, double> area;
    for (vtkIdType c = 0; c < bands->GetNumberOfCells(); ++c) {
        const int band = values->GetValue(c);
        double lo, hi;
        area[band] += cellArea(bands, c, &lo, &hi);
        // Band 2 must stay within [2, 3]. Band 0 starts at the surface's bottom, 0.3, rather than
        // at its base 0. The 1e-12 allows for rounding at interpolated cut points.
        EXPECT_GE(lo, (band == 0 ? 0.3 : band) - 1e-12) << band;
        EXPECT_LE(hi, band + 1 + 1e-12) << band;
    }
    // Base 0, six bands; the strips [0.3, 1], [1, 2], ..., [5, 5.7], 2 wide, sloped by 45 degrees.
    ASSERT_EQ(area.size(), 6u);
    for (int band = 0; band < 6; ++band) {
        // Bands 0 and 5 are cut short by the ends of the surface and are 0.7 wide, the others 1.
        // Their expected areas are 0.7 * 2 * 1.414 = 1.98 and 2.83.
        const double width = std::min(5.7, band + 1.0) - std::max(0.3, double(band));
        const double expected = width * 2 * std::sqrt(2.0);
        EXPECT_NEAR(area[band] / expected, 1.0, 1e-9) << band;
        double rgb[3];
        colors->GetColor(band, rgb);
        // The colour is that of the band's middle elevation: band 2 takes the mapper's colour at
        // 2.5.
        const QColor middle = mapper.color(band + 0.5);
        EXPECT_NEAR(rgb[0], middle.redF(), 1e-9);
        EXPECT_NEAR(rgb[2], middle.blueF(), 1e-9);
    }
    // Neighbouring band polygons share their points: nothing to merge.
    EXPECT_LT(bands->GetNumberOfPoints(), 2 * surface->GetNumberOfPoints());
}

TEST(BirdEye, BandCountAndBaseFollowTheCutRules)
{
    struct Case {
        double zmin, zmax;
        std::set<int> bands;
    };
    // In the first case the base is trunc(10.7) = 10 and 16 bands are needed to reach 25.3, hence
    // indices 0 to 15. In the last, the surface ends at the cut 1, which must not open a band 1.
    const Case cases[] = {
        {10.7, 25.3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {-2.5, -1.2, {0}}, // base -2, two bands; band 0 up to -1 holds everything
        {0.9, 1.0, {0}},
    };
    // A default mapper is enough, since this test compares band indices and not colours.
    const guimisc::colormapper::ColorMapper colours;
    for (const Case& c : cases) {
        const double span = c.zmax - c.zmin;
        const tin::core::Tin tin =
            gridTin(nodes(0, 1, 4), nodes(0, 1, 2), [&](double x, double) { return c.zmin + span * x; });
        vtkSmartPointer<vtkPolyData> surface;
        surface.TakeReference(tinvtk::TinToVtk::toVtkPolyData(tin, tin));
        auto f = vtkSmartPointer<vtkColorTransferFunction>::New();
        auto bands = landforge::buildElevationBands(surface, 1.0, colours, f);
        auto values = vtkIntArray::SafeDownCast(bands->GetCellData()->GetArray("VALUES"));
        std::set<int> seen;
        for (vtkIdType i = 0; i < values->GetNumberOfTuples(); ++i) {
            seen.insert(values->GetValue(i));
        }
        // Set equality catches a missing band as well as a surplus one; how many polygons a band
        // has does not matter.
        EXPECT_EQ(seen, c.bands) << c.zmin;
    }
    // An interval that is no positive number, or a surface without points: no band.
    const tin::core::Tin empty;
    vtkSmartPointer<vtkPolyData> none;
    none.TakeReference(tinvtk::TinToVtk::toVtkPolyData(empty, empty));
    auto f = vtkSmartPointer<vtkColorTransferFunction>::New();
    EXPECT_EQ(landforge::buildElevationBands(none, 1.0, colours, f)->GetNumberOfCells(), 0);
    const tin::core::Tin one = gridTin(nodes(0, 1, 1), nodes(0, 1, 1), [](double x, double) { return x; });
    vtkSmartPointer<vtkPolyData> surface;
    surface.TakeReference(tinvtk::TinToVtk::toVtkPolyData(one, one));
    // NaN needs its own case because every ordered comparison with it is false, so a test such as
    // a <= 0 would let it through. The result is an object without cells, not null.
    for (double a : {0.0, -1.0, std::nan("")}) {
        EXPECT_EQ(landforge::buildElevationBands(surface, a, colours, f)->GetNumberOfCells(), 0) << a;
    }
}

TEST(BirdEye, EmptySurfaceDrawsNothingInEveryMode)
{
    const tin::core::Tin empty;
    Scene scene(empty, empty);
    Setting s;
    s.backgroundColor = QColor(0, 0, 80);
    // Mode 3 is none of the named colour modes, so this also covers a setting that holds an
    // unknown value.
    for (int mode : {0, 1, 2, 3}) {
        for (int mapMode : {0, 1}) {
            s.colorMode = static_cast<Setting::ColorMode>(mode);
            s.colorMapMode = static_cast<Setting::ColorMapMode>(mapMode);
            scene.view.setSetting(s);
            auto image = scene.frame();
            const QColor c = Scene::pixel(image, 150, 150);
            EXPECT_TRUE(near(c, QColor(0, 0, 80), 1)) << mode << " " << mapMode << " " << text(c);
        }
    }
}

TEST(BirdEye, OnlyCtrlDragsMoveTheCamera)
{
    const tin::core::Tin tin =
        gridTin(nodes(0, 10, 10), nodes(0, 10, 10), [](double x, double y) { return x * y / 20; });
    Scene scene(tin, tin);
    scene.frame();
    vtkCamera* camera = scene.view.renderer()->GetActiveCamera();
    auto position = [&] {
        double p[3];
        camera->GetPosition(p);
        return std::vector<double>(p, p + 3);
    };
    auto drag = [&](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        // Each drag is compared with the position just before it, so the motion left by earlier
        // drags does not matter. The comparison is exact: the smallest movement counts.
        const std::vector<double> before = position();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(150, 150), button, button, modifiers);
        QApplication::sendEvent(&scene.view, &press);
        for (int i = 1; i <= 5; ++i) {
            // As in real mouse input, a move names no button of its own and reports the held one
            // in the buttons argument. The five moves run from (162, 157) to (210, 185), where the
            // release happens.
            QMouseEvent move(QEvent::MouseMove, QPointF(150 + 12 * i, 150 + 7 * i), Qt::NoButton, button, modifiers);
            QApplication::sendEvent(&scene.view, &move);
        }
        // Released without modifiers on purpose: a drag has to end even when Ctrl was let go
        // before the button.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(210, 185), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&scene.view, &release);
        return position() != before;
    };
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        EXPECT_FALSE(drag(button, Qt::NoModifier)) << button;
        // Ctrl together with another modifier must not start a drag, as exactly Ctrl is required.
        EXPECT_FALSE(drag(button, Qt::ControlModifier | Qt::ShiftModifier)) << button;
        EXPECT_TRUE(drag(button, Qt::ControlModifier)) << button;
        EXPECT_EQ(scene.view.cursor().shape(), Qt::ArrowCursor);
    }
}

TEST(BirdEye, WindowToolBarAndDialogsEditTheSetting)
{
    guimisc::colormapper::ElevationColorMapper mapper;
    QMdiArea area;
    QMdiSubWindow* sub = landforge::BirdEyeMainWindow::openInMdiArea(&mapper, &area);
    auto window = qobject_cast<landforge::BirdEyeMainWindow*>(sub->widget());
    ASSERT_TRUE(window);
    // 600 x 600 at the area's corner, wider when the tool bar needs it.
    EXPECT_EQ(sub->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(sub->height(), 600);
    EXPECT_GE(sub->width(), 600);
    // The tool bar's wish is capped by the viewport's width, because the window cannot be expected
    // to exceed the area.
    EXPECT_GE(sub->width(), std::min(window->findChild<QToolBar*>()->sizeHint().width(), area.viewport()->width()));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Bird's eye window"));
    const auto& w = window->toolBarWidgets();
    EXPECT_TRUE(w.singleColorRadioButton->isChecked());
    EXPECT_TRUE(w.singleColorWidget->isEnabled());
    EXPECT_FALSE(w.addOrSubSettingButton->isEnabled());
    EXPECT_FALSE(w.colorMapSettingButton->isEnabled());
    EXPECT_EQ(w.zScaleSpinBox->value(), 1.0);
    EXPECT_EQ(w.zScaleSpinBox->minimum(), 0.1);
    EXPECT_EQ(w.zScaleSpinBox->maximum(), 100.0);

    const tin::core::Tin tin = gridTin(nodes(0, 4, 4), nodes(0, 4, 4), [](double x, double) { return x; });
    window->view()->setTins(tin, tin);
    w.colorMapRadioButton->click();
    EXPECT_EQ(window->view()->setting().colorMode.value(), Setting::ColorMap);
    EXPECT_TRUE(w.colorMapSettingButton->isEnabled());
    EXPECT_FALSE(w.singleColorWidget->isEnabled());
    w.zScaleSpinBox->setValue(2.5);
    double scale[3];
    // The z scale is applied to the actor, so the elevations stored in the surface stay unscaled.
    window->view()->item()->view()->actor()->GetScale(scale);
    EXPECT_EQ(scale[2], 2.5);

    // The colour-map dialog: Discrete with interval 0.5 rebuilds the bands.
    QTimer::singleShot(50, [] {
        auto dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto spin = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("intervalSpinBox"));
        EXPECT_FALSE(spin->isEnabled());
        EXPECT_EQ(spin->value(), 1.0);
        EXPECT_EQ(spin->minimum(), 0.01);
        dialog->findChild<QRadioButton*>(QStringLiteral("discreteRadioButton"))->setChecked(true);
        EXPECT_TRUE(spin->isEnabled());
        spin->setValue(0.5);
        dialog->accept();
    });
    // Returns once the queued lambda has accepted the dialog, so the checks below already see the
    // new setting.
    w.colorMapSettingButton->click();
    const Setting& s = window->view()->setting();
    EXPECT_EQ(s.colorMapMode.value(), Setting::Discrete);
    EXPECT_EQ(s.colorMapDistanceInterval.value(), 0.5);
    // The "VALUES" cell array marks the band polygons, which shows that the mapper now draws these
    // instead of the plain surface.
    vtkDataSet* input = window->view()->item()->view()->mapper()->GetInput();
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->GetCellData()->GetArray("VALUES"));

    // Cancel in the add/sub dialog changes nothing.
    w.addOrSubRadioButton->click();
    QTimer::singleShot(50, [] {
        auto dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // Changes a colour before rejecting, since a cancel without any edit would prove nothing.
        dialog->findChildren<guimisc::widget::ColorEditWidget*>().at(0)->setColor(Qt::yellow);
        dialog->reject();
    });
    w.addOrSubSettingButton->click();
    EXPECT_EQ(window->view()->setting().addOrSubAddColor.value(), QColor(Qt::red));

    // Back to one colour: the mapper draws the surface itself again.
    w.singleColorRadioButton->click();
    // Compares pointers: the very same data object must be the input, not a copy of it.
    EXPECT_EQ(window->view()->item()->view()->mapper()->GetInput(), window->view()->item()->polyData());

    // Closing only hides the window.
    area.show();
    // The window has to be visible first, or the check after closing would pass without the close
    // doing anything.
    sub->show();
    window->close();
    EXPECT_FALSE(sub->isVisible());
    // Still listed in the area, so closing neither deleted nor removed the sub-window.
    EXPECT_NE(area.subWindowList().indexOf(sub), -1);
}

TEST(BirdEye, SettingCopiesOnlyFromItsOwnKind)
{
    Setting s;
    EXPECT_EQ(s.backgroundColor.value(), QColor(Qt::white));
    EXPECT_EQ(s.singleColor.value(), QColor(0xa0, 0xa0, 0xa4));
    EXPECT_EQ(s.addOrSubSubColor.value(), QColor(Qt::blue));
    EXPECT_EQ(s.colorMapDistanceInterval.value(), 1.0);
    Setting other;
    other.zScale = 3.0;
    other.colorMode = Setting::AddOrSub;
    // Through a reference to the base class the assignment picks the virtual operator that accepts
    // any container; s = other would choose the setting's own overload and leave that path
    // untested.
    guimisc::xml::XmlAttributeContainer& base = s;
    base = other;
    EXPECT_EQ(s.zScale.value(), 3.0);
    EXPECT_EQ(s.colorMode.value(), Setting::AddOrSub);
    guimisc::xml::DoubleContainer stranger(QStringLiteral("x"), 9.0);
    EXPECT_THROW(base = stranger, std::bad_cast);
    // Still the 3.0 copied above: a rejected assignment must not leave the setting half changed.
    EXPECT_EQ(s.zScale.value(), 3.0);
}
