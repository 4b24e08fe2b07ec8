/*
 * Checks the overlay figures by painting them into images and then asking whether a world
 * position, converted by the view, is black, how large the painted box is, or whether two images
 * are equal. The main view's figures and the same templates on a small primitive view are both
 * covered. Arc sweeps, signed angles and slope labels are also compared with tables of values,
 * without painting. The helpers refer to points, rectangles and texts without copying them, so
 * each figure is a local declared before its helper and outlives it.
 */
#include "LandforgeTestSupport.h"
#include "draw/MainViewHelpers.h"
#include "draw/OtherViewHelpers.h"

#include "tin/core/Point2D.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace landforgetest;

namespace {

const QRgb black = qRgb(0, 0, 0);

// The family instantiated for a small primitive view of the tests, as the
// profile, mold and georeference views instantiate it.
using V = SmallPrimitiveView;

// The least a mold needs for MultipleSlopeMoldViewHelperT: a count and access by index. The helper
// asks for indices 0 to pointCount() - 1 only, so pointAt does no range check.
struct TestMold {
    std::vector<QPointF> points;
    int pointCount() const { return static_cast<int>(points.size()); }
    QPointF pointAt(int i) const { return points[i]; }
};

// Takes a world position, so that a test can name a spot on the figure instead of a pixel. The
// tests on V call colorNear with their own view's conv.
bool drawnAt(const QImage& image, const mvc::core::View& view, double x, double y)
{
    return colorNear(image, view.conv(QPointF(x, y)), black);
}

} // namespace

TEST(DrawHelpers, MarkersKeepTheirPixelRadiusAtEveryZoom)
{
    std::vector<tin::core::Point> points = {tin::core::Point(0, 0), tin::core::Point(2, 1)};
    for (double zoom : {1.0, 4.0}) {
        auto view = makeMainView();
        // Zoom 4 shows a quarter of the world extent, x from -2.5 to 2.5 and y from -1.25 to 1.25,
        // which still holds both points. A radius in world units would grow fourfold here.
        view->fit(QRectF(-10 / zoom, -5 / zoom, 20 / zoom, 10 / zoom));
        landforge::PointsMainViewHelper helper(points, view.get(), QBrush(Qt::black));
        for (int radius : {3, 4}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " radius " << radius);
            // Radius 3 is the helper's default and is tested without calling the setter. The
            // setter returns the helper itself, so calls can be chained.
            if (radius != 3) {
                EXPECT_EQ(helper.setRadius(radius), &helper);
            }
            const QImage image = paintHelper(helper);
            const QPointF c = view->conv(QPointF(0, 0));
            // The clip keeps a 20 pixel square around the first marker; without it the box would
            // span both markers and say nothing about the radius.
            const QRect box = nonWhiteBox(paintImage(view->size(), [&](QPainter* p) {
                p->setClipRect(QRectF(c.x() - 10, c.y() - 10, 20, 20));
                helper.paint(p, QTransform(), QRectF());
            }));
            // A radius of 3 gives 7 pixels and 4 gives 9: the diameter plus the outline, with one
            // pixel of tolerance for rasterizing.
            EXPECT_NEAR(box.width(), 2 * radius + 1, 1);
            EXPECT_NEAR(box.height(), 2 * radius + 1, 1);
            EXPECT_TRUE(colorNear(image, view->conv(QPointF(2, 1)), black));
        }
    }
    // The same figure on another view type.
    V view;
    std::vector<QPointF> qpoints = {QPointF(1, 1)};
    landforge::PointsViewHelperT<V, QPointF> other(qpoints, &view, QPen(), QBrush(Qt::black));
    other.setRadius(5);
    const QRect box = nonWhiteBox(paintHelper(other));
    EXPECT_NEAR(box.width(), 11, 1);
    EXPECT_EQ(box.center(), view.conv(QPointF(1, 1)).toPoint());
}

// Each probe is the midpoint of a side that only some groupings draw, so a black or white pixel
// there tells a ring, a bridge between groups and a plain line apart.
TEST(DrawHelpers, PolylineGroupSizesDrawRingsSegmentsOrOneLine)
{
    auto view = makeMainView();
    // Triangles at the left and the middle, a seventh point at the top right.
    const std::vector<tin::core::Point> seven = {
        {-8, -4}, {-6, -4}, {-7, -2}, {0, -4}, {2, -4}, {1, -2}, {8, 4},
    };
    const int three = 3, two = 2;
    struct Case {
        const int* groupSize;
        bool closingSide; // (-7, -2) back to (-8, -4)
        bool bridge;      // (-7, -2) on to (0, -4)
        bool lastSegment; // (1, -2) on to (8, 4)
    };
    // Without a group size all seven points form one open line: both links are drawn, the closing
    // side is not. With size 3 the points give two closed rings, and the seventh starts a group
    // that never fills, so nothing leads to it.
    for (const Case& c : {Case{nullptr, false, true, true}, Case{&three, true, false, false}}) {
        landforge::PolylineMainViewHelper helper(seven, view.get(), c.groupSize);
        const QImage image = paintHelper(helper);
        EXPECT_EQ(drawnAt(image, *view, -7.5, -3), c.closingSide);
        EXPECT_EQ(drawnAt(image, *view, -3.5, -3), c.bridge);
        EXPECT_EQ(drawnAt(image, *view, 4.5, 1), c.lastSegment);
        // The middle of the first side, (-8, -4) to (-6, -4), is drawn in either case.
        EXPECT_TRUE(drawnAt(image, *view, -7, -4));
    }
    // Group size 2: two separate segments.
    const std::vector<tin::core::Point> four = {{-8, 0}, {-4, 0}, {0, 2}, {4, 2}};
    // A ring of two points runs out and back over the same segment. The gap between the pairs,
    // with its midpoint at (-2, 1), must stay white.
    landforge::PolylineMainViewHelper pairs(four, view.get(), &two);
    const QImage image = paintHelper(pairs);
    EXPECT_TRUE(drawnAt(image, *view, -6, 0));
    EXPECT_TRUE(drawnAt(image, *view, 2, 2));
    EXPECT_FALSE(drawnAt(image, *view, -2, 1));

    // One point draws nothing, as a polyline, over shared points, or as a polygon.
    const std::vector<tin::core::Point> one = {{0, 0}};
    // Shared pointers go through another worldPoint overload, but the limit of two points applies
    // to them as well.
    const std::vector<std::shared_ptr<tin::core::Point>> sharedOne = {std::make_shared<tin::core::Point>(0, 0)};
    landforge::PolylineMainViewHelper single(one, view.get());
    landforge::PolylineMainViewHelper sharedSingle(sharedOne, view.get());
    tin::core::Polygon polygon(std::vector<tin::core::Point2D>{tin::core::Point2D(0, 0)});
    landforge::PolygonMainViewHelper polygonHelper(&polygon, view.get());
    landforge::PolygonMainViewHelper nullPolygon(nullptr, view.get());
    EXPECT_EQ(countNonWhite(paintHelper(single)), 0);
    EXPECT_EQ(countNonWhite(paintHelper(sharedSingle)), 0);
    EXPECT_EQ(countNonWhite(paintHelper(polygonHelper)), 0);
    EXPECT_EQ(countNonWhite(paintHelper(nullPolygon)), 0);
}

TEST(DrawHelpers, RectanglesDrawOnlyWhileValid)
{
    auto view = makeMainView();
    tin::core::Rect invalid;
    tin::core::Rect valid(-2, -1, 3, 2);
    // The helper reads the rectangle at paint time and asks isValid() first; a default constructed
    // Rect counts as invalid and leaves the image white.
    landforge::RectMainViewHelper none(invalid, view.get(), QPen());
    landforge::RectMainViewHelper some(valid, view.get(), QPen(), QBrush(Qt::black));
    EXPECT_EQ(countNonWhite(paintHelper(none)), 0);
    const QRect box = nonWhiteBox(paintHelper(some));
    // World y points up and widget y down, so the top left corner of the expected box comes from
    // xMin and yMax, (-2, 2), and the bottom right one from (3, -1).
    const QRectF expected(view->conv(QPointF(-2, 2)), view->conv(QPointF(3, -1)));
    EXPECT_NEAR(box.left(), expected.left(), 1);
    EXPECT_NEAR(box.bottom(), expected.bottom(), 1);
}

TEST(DrawHelpers, ArcSweepsFollowTheArcMode)
{
    struct Case {
        double sweep;
        int mode;
        int expected;
    };
    // Sweeps come out in sixteenths of a degree, the unit of QPainter's arcs, positive
    // counterclockwise: 90 becomes 1440, and its complement, 90 - 360 = -270, becomes -4320. Mode
    // 3 takes the shorter way, so 270 turns into -90, or -1440, and mode 4 the longer one. At
    // exactly 180 mode 3 goes negative and mode 4 positive. 359.99 * 16 = 5759.84 is cut to 5759,
    // and a zero sweep stays 0 in mode 2 instead of becoming a full turn.
    const Case cases[] = {
        {90, 0, 1440},  {90, 1, 1440},     {90, 2, -4320},  {90, 3, 1440},  {270, 3, -1440},
        {90, 4, -4320}, {270, 4, 4320},    {180, 3, -2880}, {180, 4, 2880}, {270, 7, 4320},
        {0, 3, 0},      {359.99, 0, 5759}, {0, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(landforge::arcSweep16(c.sweep, c.mode), c.expected) << c.sweep << " mode " << c.mode;
    }

    // Arms along +x and +y, swapped: mode 3 draws the same quarter; mode 4
    // the rest of the circle.
    auto view = makeMainView();
    const tin::core::Point2D centre(0, 0), east(4, 0), north(0, 4);
    for (int mode : {3, 4}) {
        landforge::ArcMainViewHelper arc(centre, north, east, view.get(), QPen(), QBrush());
        arc.setArcMode(mode);
        const QImage image = paintHelper(arc);
        // Both probes lie on the circle of radius 4: (d, d) at 45 degrees, inside the quarter
        // between the arms, and (-d, -d) at 225 degrees, on the rest of the circle.
        const double d = 4 / std::sqrt(2.0);
        EXPECT_EQ(drawnAt(image, *view, d, d), mode == 3);
        EXPECT_EQ(drawnAt(image, *view, -d, -d), mode == 4);
    }
}

TEST(DrawHelpers, AngleIsSignedAndLabelledWithItsMagnitude)
{
    const tin::core::Point2D o(0, 0), east(1, 0), north(0, 1), west(-1, 0);
    EXPECT_DOUBLE_EQ(landforge::AngleMainViewHelper::signedAngle(o, east, north), 90);
    EXPECT_DOUBLE_EQ(landforge::AngleMainViewHelper::signedAngle(o, north, east), -90);
    // Opposite arms give -180, not 180. Coinciding arms, and an arm of zero length as in the last
    // check, give 0.
    EXPECT_DOUBLE_EQ(landforge::AngleMainViewHelper::signedAngle(o, east, west), -180);
    EXPECT_EQ(landforge::AngleMainViewHelper::signedAngle(o, east, east), 0);
    EXPECT_EQ(landforge::AngleMainViewHelper::signedAngle(o, o, east), 0);

    // Both arm orders put the same label on the same bisector; coinciding
    // arms draw no label (only the arc of zero sweep).
    auto view = makeMainView();
    // Both arms are 8 long, along +x and +y from the vertex, so the signed angle is 90 one way
    // round and -90 the other. Equal images show that the sign reaches neither the arc nor the
    // label.
    const tin::core::Point2D vertex(-5, -3), p1(3, -3), p2(-5, 5);
    landforge::AngleMainViewHelper ccw(vertex, p1, p2, view.get(), QPen());
    landforge::AngleMainViewHelper cw(vertex, p2, p1, view.get(), QPen());
    const QImage a = paintHelper(ccw);
    const QImage b = paintHelper(cw);
    EXPECT_EQ(a, b);
    // The label is expected on the 45 degree bisector, 8 from the vertex, which is the length of
    // the arms.
    const tin::core::Point2D onBisector(-5 + 8 / std::sqrt(2.0), -3 + 8 / std::sqrt(2.0));
    const QString ninety = QStringLiteral("90.00") + QChar(0x00B0);
    landforge::TextMainViewHelper label(onBisector, ninety, view.get(), QPen());
    const QImage labelOnly = paintImage(view->size(), [&](QPainter* p) {
        // The text helper draws with whatever font the painter has, so the size expected for the
        // angle label is set here by hand.
        guimisc::restorer::QPainterFontChanger font(p, 12);
        label.paint(p, QTransform(), QRectF());
    });
    const QRect labelBox = nonWhiteBox(labelOnly);
    // The angle's image must reach over the whole label and also have more painted pixels than the
    // label alone, since the arc is there too.
    EXPECT_TRUE(nonWhiteBox(a).contains(labelBox));
    EXPECT_GT(countNonWhite(a), countNonWhite(labelOnly));

    landforge::AngleMainViewHelper zero(vertex, p1, p1, view.get(), QPen());
    landforge::ArcMainViewHelper arc(vertex, p1, p1, view.get(), QPen(), QBrush());
    arc.setArcMode(3);
    // Identical images mean that nothing is drawn beyond what the bare arc in mode 3 draws, so
    // there is no "0.00" label.
    EXPECT_EQ(paintHelper(zero), paintHelper(arc));
}

TEST(DrawHelpers, TextOffsetsFollowTheAlignment)
{
    V view;
    const QPointF anchor(0, 0);
    const QString text = QStringLiteral("Wg 12.5");
    // Only the alignment changes between calls. The offsets are whole pixels, so the glyphs keep
    // their shape and the boxes can be compared exactly rather than with a tolerance.
    auto boxFor = [&](int alignment) {
        landforge::TextViewHelperT<V, QPointF> helper(&anchor, &text, &view, QPen());
        helper.setAlignment(alignment);
        return nonWhiteBox(paintHelper(helper));
    };
    const QRect base = boxFor(Qt::AlignLeft | Qt::AlignBottom);
    QImage device(1, 1, QImage::Format_ARGB32);
    // The metrics are taken for an image device because the tests paint into images, and a font's
    // size in pixels depends on the resolution of its device.
    const QFontMetrics metrics(QFont(), &device);
    const int w = metrics.horizontalAdvance(text), h = metrics.height();
    struct Case {
        int alignment, dx, dy;
    };
    // Shifts relative to left and bottom, which add nothing: right moves the text back by its
    // width, top moves it down by its height. The halves use integer division, as paintAlignedText
    // does, or an odd width would be off by one. No flags at all behave like left and bottom.
    const Case cases[] = {
        {Qt::AlignLeft | Qt::AlignTop, 0, h},
        {Qt::AlignRight | Qt::AlignBottom, -w, 0},
        {Qt::AlignHCenter | Qt::AlignTop, -(w / 2), h},
        {Qt::AlignRight | Qt::AlignVCenter, -w, h / 2},
        {Qt::AlignHCenter | Qt::AlignVCenter, -(w / 2), h / 2},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        const QRect box = boxFor(c.alignment);
        EXPECT_EQ(box.topLeft() - base.topLeft(), QPoint(c.dx, c.dy)) << c.alignment;
    }
    // The baseline starts at the anchor for the default alignment.
    EXPECT_NEAR(base.left(), view.conv(anchor).x(), 2);
    // Widget y grows downwards, so the text rises from the anchor.
    EXPECT_LE(base.top(), view.conv(anchor).y());
}

TEST(DrawHelpers, SlopeLabelsSitOutsideTheTriangle)
{
    struct Case {
        QPointF start, end;
        const char* run;
        const char* rise;
        const char* ratio;
        int runAlignment, riseAlignment, ratioAlignment;
    };
    // The plain numbers are sums of Qt's alignment flags: 36 is AlignHCenter with AlignTop, 68
    // AlignHCenter with AlignBottom, 129 AlignVCenter with AlignLeft and 130 AlignVCenter with
    // AlignRight. For the rising slope to (4, 2) the run text hangs below its leg, the rise text
    // stands to the right and the ratio text ends at the slope's middle, above it. A difference of
    // zero takes the same side as a negative one and leaves the ratio empty.
    const Case cases[] = {
        {{0, 0}, {4, 2}, "4.00", "2.00", "1 : 2.00", 36, 129, Qt::AlignBottom | Qt::AlignRight},
        {{0, 0}, {-4, -2}, "4.00", "2.00", "1 : 2.00", 68, 130, Qt::AlignTop | Qt::AlignLeft},
        {{0, 0}, {3, 0}, "3.00", "0.00", "", 68, 129, Qt::AlignTop | Qt::AlignRight},
        {{1, 0}, {1, 2}, "0.00", "2.00", "", 36, 130, Qt::AlignBottom | Qt::AlignLeft},
    };
    for (const Case& c : cases) {
        landforge::SlopeLabels labels;
        ASSERT_TRUE(landforge::computeSlopeLabels(c.start, c.end, &labels));
        EXPECT_EQ(labels.run, QString::fromUtf8(c.run));
        EXPECT_EQ(labels.rise, QString::fromUtf8(c.rise));
        EXPECT_EQ(labels.ratio, QString::fromUtf8(c.ratio));
        EXPECT_EQ(labels.runAlignment, c.runAlignment);
        EXPECT_EQ(labels.riseAlignment, c.riseAlignment);
        EXPECT_EQ(labels.ratioAlignment, c.ratioAlignment);
    }
    landforge::SlopeLabels labels;
    // 1e-13 is below the limit of 1e-12, so the segment counts as having no length and the labels
    // are not filled in.
    EXPECT_FALSE(landforge::computeSlopeLabels(QPointF(1, 1), QPointF(1 + 1e-13, 1), &labels));

    landforge::computeSlopeLabels(QPointF(0, 0), QPointF(4, 2), &labels);
    // Run and rise sit at the middles of the legs that meet at (4, 0), the ratio at the middle of
    // the sloped side.
    EXPECT_EQ(labels.runPos, QPointF(2, 0));
    EXPECT_EQ(labels.risePos, QPointF(4, 1));
    EXPECT_EQ(labels.ratioPos, QPointF(2, 1));
}

TEST(DrawHelpers, SlopeOfTheProfileClosesTheTriangleAndTheMoldDrawsOnlyTheLegs)
{
    // Slope helpers read their font size from the settings in their constructor, so this has to
    // come before them.
    SettingsSandbox settings;
    V view;
    const QPointF segment[2] = {QPointF(0, 0), QPointF(4, 2)};
    landforge::SlopeViewHelperT<V, true> closed(segment, &view, QPen(), QBrush());
    landforge::SlopeViewHelperT<V, false> legs(segment, &view, QPen(), QBrush());
    const QImage closedImage = paintHelper(closed);
    const QImage legsImage = paintHelper(legs);
    // The outline is rebuilt by paint, so it can be checked only after the images are made. The
    // corner takes the end's x and the start's y.
    EXPECT_EQ(closed.outline(), (std::vector<QPointF>{{0, 0}, {4, 0}, {4, 2}, {0, 0}}));
    EXPECT_EQ(legs.outline(), (std::vector<QPointF>{{0, 0}, {4, 0}, {4, 2}}));
    // On the sloped side, since 0.3 is half of 0.6, but near the start and away from (2, 1), where
    // the ratio text is anchored and could darken the pixel. The probes on the legs keep away from
    // their label anchors, (2, 0) and (4, 1), in the same way.
    const QPointF onSlope = view.conv(QPointF(0.6, 0.3));
    EXPECT_TRUE(colorNear(closedImage, onSlope, black));
    EXPECT_FALSE(colorNear(legsImage, onSlope, black));
    for (const QImage* image : {&closedImage, &legsImage}) {
        EXPECT_TRUE(colorNear(*image, view.conv(QPointF(1, 0)), black));
        EXPECT_TRUE(colorNear(*image, view.conv(QPointF(4, 0.5)), black));
    }
    // A zero-length segment draws nothing.
    const QPointF point[2] = {QPointF(1, 1), QPointF(1, 1)};
    landforge::SlopeViewHelperT<V, true> none(point, &view, QPen(), QBrush());
    EXPECT_EQ(countNonWhite(paintHelper(none)), 0);
}

TEST(DrawHelpers, SeveralSlopesBridgeDisabledRowsAndFollowMoldPoints)
{
    SettingsSandbox settings;
    V view;
    // The disabled middle row lies well off the line between its neighbours, so using it would
    // change the image. Skipping it leaves one pair, (-6, -3) to (4, 1), drawn exactly like a
    // single closed slope.
    const std::vector<landforge::CrossSectionLhTableRow> rows = {{true, -6, -3}, {false, -2, 3}, {true, 4, 1}};
    landforge::MultipleSlopeRowsViewHelperT<V, landforge::CrossSectionLhTableRow> several(rows, &view, QPen());
    const QPointF bridge[2] = {QPointF(-6, -3), QPointF(4, 1)};
    landforge::SlopeViewHelperT<V, true> single(bridge, &view, QPen(), QBrush());
    EXPECT_EQ(paintHelper(several), paintHelper(single));

    // One enabled row makes no pair, hence no slope.
    const std::vector<landforge::CrossSectionLhTableRow> lonely = {{true, 0, 0}, {false, 4, 2}};
    landforge::MultipleSlopeRowsViewHelperT<V, landforge::CrossSectionLhTableRow> none(lonely, &view, QPen());
    EXPECT_EQ(countNonWhite(paintHelper(none)), 0);

    // Three points give two slopes that share the middle point, each with its own legs and labels.
    TestMold mold{{QPointF(-8, -3), QPointF(-2, 0), QPointF(6, 2)}};
    landforge::MultipleSlopeMoldViewHelperT<V, TestMold> moldSlopes(&mold, &view, QPen());
    const QPointF first[2] = {mold.points[0], mold.points[1]};
    const QPointF second[2] = {mold.points[1], mold.points[2]};
    landforge::SlopeViewHelperT<V, false> a(first, &view, QPen(), QBrush());
    landforge::SlopeViewHelperT<V, false> b(second, &view, QPen(), QBrush());
    // Both slopes go onto one image in the order in which the mold helper paints them, so that
    // overlapping labels blend alike and the images can be equal.
    const QImage both = paintImage(view.size(), [&](QPainter* p) {
        a.paint(p, QTransform(), QRectF());
        b.paint(p, QTransform(), QRectF());
    });
    EXPECT_EQ(paintHelper(moldSlopes), both);
    // The loop over pairs starts at index 1, so a mold of one point never enters it.
    TestMold onePoint{{QPointF(0, 0)}};
    landforge::MultipleSlopeMoldViewHelperT<V, TestMold> nothing(&onePoint, &view, QPen());
    EXPECT_EQ(countNonWhite(paintHelper(nothing)), 0);
}
