/*
 * Paints small TINs onto images and checks the pixels, either by calling landforge::paintTinColors
 * directly or through TinMainViewHelper. The tests share one pattern: build a Tin and a colour
 * mapper, paint an image of the view's size, then count colours or probe pixels at world points
 * that view->conv turns into screen points. White counts as unpainted background. Exact colour
 * comparisons work because a face has one flat colour, the mean of its corner colours in each
 * channel.
 */
#include "LandforgeTestSupport.h"
#include "draw/MainViewHelpers.h"

#include "guimisc/colormapper/ColorMapper.h"
#include "guimisc/colormapper/ElevationColorMapper.h"
#include "tin/core/Tin.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace landforgetest;

namespace {

guimisc::colormapper::ColorMapper rgbMap()
{
    guimisc::colormapper::ColorMapper map;
    map.setColor(0, QColor(255, 0, 0));
    map.setColor(1, QColor(0, 255, 0));
    map.setColor(2, QColor(0, 0, 255));
    return map;
}

// The face from (-5, -3) to (5, -3) to (0, 4) whose corners map to red,
// green and blue.
tin::core::Tin rgbFace()
{
    tin::core::Tin tin;
    // The elevations 0, 1 and 2 are exactly the keys of rgbMap, so the corners get pure colours
    // and the face gets 255 / 3 = 85 in each channel.
    tin.addTriangle(tin::core::Point(-5, -3, 0.0), tin::core::Point(5, -3, 1.0), tin::core::Point(0, 4, 2.0));
    return tin;
}

// Spans x from -10 to 10 and y from -5 to 5, which holds every face that the tests paint with it.
// New test faces have to stay within it to be drawn whole.
QRectF wholeWorld() { return QRectF(-10, -5, 20, 10); }

} // namespace

TEST(PaintTin, FaceIsTheChannelMeanOfItsCornerColoursAndEdgesAreBlackOnlyWhenAsked)
{
    auto view = makeMainView();
    const tin::core::Tin tin = rgbFace();
    const auto map = rgbMap();
    for (bool edges : {false, true}) {
        SCOPED_TRACE(edges);
        const QImage image = paintImage(view->size(), [&](QPainter* p) {
            landforge::paintTinColors(p, wholeWorld(), tin, map, view.get(), edges);
        });
        EXPECT_EQ(image.pixel(view->conv(QPointF(0, -1)).toPoint()), qRgb(85, 85, 85));
        const int grey = countColor(image, qRgb(85, 85, 85));
        const int black = countColor(image, qRgb(0, 0, 0));
        EXPECT_GT(grey, 500);
        // Without edges every painted pixel is the face colour.
        EXPECT_EQ(countNonWhite(image), grey + black);
        if (edges) {
            EXPECT_GT(black, 30);
            // The two probes are midpoints of sides: (0, -3) on the bottom side and (2.5, 0.5) on
            // the side from (5, -3) to (0, 4).
            EXPECT_TRUE(colorNear(image, view->conv(QPointF(0, -3)), qRgb(0, 0, 0)));
            EXPECT_TRUE(colorNear(image, view->conv(QPointF(2.5, 0.5)), qRgb(0, 0, 0)));
        } else {
            EXPECT_EQ(black, 0);
        }
    }
}

TEST(PaintTin, PaintsOnlyInsideTheExtentOfTheTinWithTheMapperColours)
{
    SettingsSandbox settings;
    auto view = makeMainView();
    // A 4 x 3 grid of squares from (1, -2) to (7, 2.5), two triangles each.
    tin::core::Tin tin;
    // Over the grid this runs from 10 * 1 - 5 * 2.5 = -2.5 to 10 * 7 + 5 * 2 = 80, so the corners
    // stay within the range of -20 to 80 given to the mapper.
    auto z = [](double x, double y) { return 10 * x - 5 * y; };
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double x0 = 1 + 1.5 * i, x1 = x0 + 1.5, y0 = -2 + 1.5 * j, y1 = y0 + 1.5;
            tin.addTriangle(tin::core::Point(x0, y0, z(x0, y0)), tin::core::Point(x1, y0, z(x1, y0)),
                            tin::core::Point(x1, y1, z(x1, y1)));
            tin.addTriangle(tin::core::Point(x0, y0, z(x0, y0)), tin::core::Point(x1, y1, z(x1, y1)),
                            tin::core::Point(x0, y1, z(x0, y1)));
        }
    }
    guimisc::colormapper::ElevationColorMapper mapper;
    mapper.setRange(-20, 80);
    // World y grows upwards and screen y downwards, so the upper left world corner (1, 2.5)
    // becomes the top left of this rectangle.
    const QRectF extent(view->conv(QPointF(1, 2.5)), view->conv(QPointF(7, -2)));
    for (bool edges : {false, true}) {
        SCOPED_TRACE(edges);
        // The setting is written before the helper is built, and each pass builds a new helper, so
        // the result does not depend on whether the setting is read at construction or at
        // painting.
        QSettings().setValue(QStringLiteral("graphics/show_tin_edges"), edges);
        landforge::TinMainViewHelper helper(tin, view.get(), mapper);
        const QImage image =
            paintImage(view->size(), [&](QPainter* p) { helper.paint(p, QTransform(), wholeWorld()); });
        const QRect box = nonWhiteBox(image);
        EXPECT_NEAR(box.left(), extent.left(), 1);
        EXPECT_NEAR(box.right(), extent.right(), 1);
        EXPECT_NEAR(box.top(), extent.top(), 1);
        EXPECT_NEAR(box.bottom(), extent.bottom(), 1);
        // The lower triangle of the first square: mean of its corner colours.
        QColor c[3] = {mapper.color(z(1, -2)), mapper.color(z(2.5, -2)), mapper.color(z(2.5, -0.5))};
        // The corner elevations are 20, 35 and 27.5. Each channel is summed as int and divided by
        // 3, which drops the remainder; a rounded mean could differ by one and fail the exact
        // comparison.
        const QRgb expected =
            qRgb((c[0].red() + c[1].red() + c[2].red()) / 3, (c[0].green() + c[1].green() + c[2].green()) / 3,
                 (c[0].blue() + c[1].blue() + c[2].blue()) / 3);
        // The point (2, -1.5) is below the diagonal y = x - 3 of the first square, hence in its
        // lower triangle.
        EXPECT_EQ(image.pixel(view->conv(QPointF(2.0, -1.5)).toPoint()), expected);
        EXPECT_EQ(countColor(image, qRgb(0, 0, 0)) > 0, edges);
    }
}

TEST(PaintTin, DegenerateInputDrawsNothingWrong)
{
    auto view = makeMainView();
    const auto map = rgbMap();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // No triangle in the drawn area, and an empty TIN.
    const tin::core::Tin face = rgbFace();
    const tin::core::Tin empty;
    for (const tin::core::Tin* tin : {&face, &empty}) {
        const QImage image = paintImage(view->size(), [&](QPainter* p) {
            landforge::paintTinColors(p, QRectF(100, 100, 5, 5), *tin, map, view.get(), true);
        });
        EXPECT_EQ(countNonWhite(image), 0);
    }

    // A zero-area face without edges leaves no pixel.
    tin::core::Tin flat;
    flat.addTriangle(tin::core::Point(-5, 0, 0.0), tin::core::Point(0, 0, 1.0), tin::core::Point(5, 0, 2.0));
    QImage image = paintImage(
        view->size(), [&](QPainter* p) { landforge::paintTinColors(p, wholeWorld(), flat, map, view.get(), false); });
    EXPECT_EQ(countNonWhite(image), 0);

    // Non-finite elevations still fill the face with a colour of the map.
    tin::core::Tin wild;
    wild.addTriangle(tin::core::Point(-5, -3, nan), tin::core::Point(5, -3, inf), tin::core::Point(0, 4, -inf));
    EXPECT_NO_THROW(image = paintImage(view->size(), [&](QPainter* p) {
                        landforge::paintTinColors(p, wholeWorld(), wild, map, view.get(), false);
                    }));
    EXPECT_GT(countNonWhite(image), 500);
    // The painted pixels all share the colour of the probe, so the face is filled flat whatever
    // colour the map gives for NaN and infinity.
    EXPECT_EQ(countNonWhite(image), countColor(image, image.pixel(view->conv(QPointF(0, -1)).toPoint())));

    // A drawn area that is no rectangle of numbers draws nothing.
    image = paintImage(view->size(), [&](QPainter* p) {
        landforge::paintTinColors(p, QRectF(nan, 0, 1, 1), face, map, view.get(), false);
    });
    EXPECT_EQ(countNonWhite(image), 0);
}

// Edges are black where they lie far apart on the screen, fainter where
// they crowd and left out where they would only blacken the faces, which
// keep their colour at every scale.
TEST(PaintTin, EdgesFadeWhereTheyCrowdOnTheScreen)
{
    // A flat grid of 40 x 40 unit squares, two triangles each, all red.
    tin::core::Tin tin;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            tin.addTriangle(tin::core::Point(i, j, 0.0), tin::core::Point(i + 1, j, 0.0),
                            tin::core::Point(i + 1, j + 1, 0.0));
            tin.addTriangle(tin::core::Point(i, j, 0.0), tin::core::Point(i + 1, j + 1, 0.0),
                            tin::core::Point(i, j + 1, 0.0));
        }
    }
    const auto map = rgbMap();
    auto view = makeMainView();
    view->setCenterPoint(QPointF(20, 20));
    struct Case {
        double pixelsPerUnit;
        bool black;
        bool faint;
    };
    // Neighbouring grid lines are 2, 6 and 30 pixels apart in the three cases, which give no
    // edges, blended edges and fully black edges.
    for (const Case& c : {Case{2, false, false}, Case{6, false, true}, Case{30, true, false}}) {
        SCOPED_TRACE(c.pixelsPerUnit);
        view->setScale(c.pixelsPerUnit);
        view->updateView();
        const QImage image = paintImage(view->size(), [&](QPainter* p) {
            landforge::paintTinColors(p, view->drawnRegion(), tin, map, view.get(), true);
        });
        const int face = countColor(image, qRgb(255, 0, 0));
        const int black = countColor(image, qRgb(0, 0, 0));
        EXPECT_GT(face, 5000);
        EXPECT_EQ(black > 0, c.black);
        // Pixels that are neither white, pure red nor pure black are edges blended with the face;
        // at 2 and 30 pixels per unit there must be none.
        EXPECT_EQ(countNonWhite(image) > face + black, c.faint);
    }
}
