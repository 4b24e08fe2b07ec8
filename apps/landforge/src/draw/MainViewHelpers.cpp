/*
 * Draws vector overlays and the coloured triangles of a TIN onto a QPainter, taking points in
 * world coordinates and converting them through the view just before drawing. The edge and
 * polyline helpers hand painting over to a templated inner helper, while an angle is painted by
 * building an arc helper and a text helper on the spot. TIN painting runs in two stages, a query
 * for the triangles that meet the drawn area and then a loop that fills them, so a caller can also
 * run the stages itself and paint the list in parts. Several helpers keep references to their
 * points, TIN or mapper, so those objects must outlive the helper.
 */
#include "draw/MainViewHelpers.h"

#include "guimisc/colormapper/ColorMapper.h"
#include "guimisc/colormapper/ElevationColorMapper.h"
#include "tin/core/PlaneGeometry.h"
#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"
#include "vec/Vector2D.h"

#include <QSettings>

#include <cmath>
#include <cstdint>

namespace landforge {

EdgesMainViewHelper::EdgesMainViewHelper(const std::vector<tin::core::Edge*>& edges, mvc::core::View* view,
                                         const QPen& pen)
    : EdgesMainViewHelper(edges, view, pen, QBrush())
{}

// The pen and brush go to the base and again to the inner helper, because the inner one paints
// with its own. The inner helper copies the vector but not the edges behind the pointers, so the
// edges must still exist when paint runs.
EdgesMainViewHelper::EdgesMainViewHelper(const std::vector<tin::core::Edge*>& edges, mvc::core::View* view,
                                         const QPen& pen, const QBrush& brush)
    : MainViewHelperI(view, pen, brush), m_inner(new EdgesMainViewHelperT<tin::core::Edge*>(edges, view, pen, brush))
{}

EdgesMainViewHelper::~EdgesMainViewHelper() = default;

void EdgesMainViewHelper::paint(QPainter* painter, const QTransform& transform, const QRectF& area)
{
    m_inner->paint(painter, transform, area);
}

// The element type of the vector picks the template instance: shared points here, plain points in
// the overloads below. The group size pointer is handed on as it is and is null when the caller
// gives none.
PolylineMainViewHelper::PolylineMainViewHelper(const SharedPoints& points, mvc::core::View* view, const int* groupSize)
    : MainViewHelperI(view),
      m_inner(new PolylineMainViewHelperT<std::shared_ptr<tin::core::Point>>(points, view, groupSize))
{}

PolylineMainViewHelper::PolylineMainViewHelper(const SharedPoints& points, mvc::core::View* view, const QPen& pen,
                                               const QBrush& brush, const int* groupSize)
    : MainViewHelperI(view, pen, brush),
      m_inner(new PolylineMainViewHelperT<std::shared_ptr<tin::core::Point>>(points, view, pen, brush, groupSize))
{}

PolylineMainViewHelper::PolylineMainViewHelper(const Points& points, mvc::core::View* view, const int* groupSize)
    : MainViewHelperI(view), m_inner(new PolylineMainViewHelperT<tin::core::Point>(points, view, groupSize))
{}

PolylineMainViewHelper::PolylineMainViewHelper(const Points& points, mvc::core::View* view, const QPen& pen,
                                               const int* groupSize)
    : MainViewHelperI(view, pen), m_inner(new PolylineMainViewHelperT<tin::core::Point>(points, view, pen, groupSize))
{}

PolylineMainViewHelper::PolylineMainViewHelper(const Points& points, mvc::core::View* view, const QPen& pen,
                                               const QBrush& brush, const int* groupSize)
    : MainViewHelperI(view, pen, brush),
      m_inner(new PolylineMainViewHelperT<tin::core::Point>(points, view, pen, brush, groupSize))
{}

PolylineMainViewHelper::~PolylineMainViewHelper() = default;

void PolylineMainViewHelper::paint(QPainter* painter, const QTransform& transform, const QRectF& area)
{
    m_inner->paint(painter, transform, area);
}

namespace {

// Counter-clockwise angle in degrees from a to b; 0 where an arm has no
// length (the measure is then undefined).
double ccwAngle(const tin::core::Point2D& a, const tin::core::Point2D& b)
{
    // A NaN let through here would reach the conversions to int in the arc code, where the result
    // is undefined.
    const double d = tin::core::angle(a, b);
    return std::isfinite(d) ? d : 0.0;
}

} // namespace

// Works out both ways round the circle and lets the mode choose. A measured 270 degrees gives v =
// 4320, p = 4320 and n = -1440, so mode 3 returns -1440 and mode 4 returns 4320. At 180 degrees
// the two tie at 2880, and mode 3 takes the clockwise one, mode 4 the other.
int arcSweep16(double sweepDegrees, int arcMode)
{
    const int v = static_cast<int>(std::trunc(sweepDegrees * 16));
    // A full turn is 360 * 16 = 5760. The remainder keeps the sign of v, so adding or subtracting
    // a turn and reducing again puts p in [0, 5760) and n in (-5760, 0].
    const int w = v % 5760;
    const int p = (w + 5760) % 5760;
    const int n = (w - 5760) % 5760;
    switch (arcMode) {
    case 1: return p;
    case 2: return n;
    case 3: return std::abs(p) < std::abs(n) ? p : n;
    case 4: return std::abs(p) < std::abs(n) ? n : p;
    // Not reduced, so a full turn stays 5760 here, whereas modes 1 to 4 turn it into 0.
    default: return v;
    }
}

// The three points are kept as references, not copies, and are read again at each paint.
ArcMainViewHelper::ArcMainViewHelper(const tin::core::Point2DI& center, const tin::core::Point2DI& p1,
                                     const tin::core::Point2DI& p2, mvc::core::View* view, const QPen& pen,
                                     const QBrush& brush)
    : MainViewHelperI(view, pen, brush), m_center(center), m_p1(p1), m_p2(p2)
{}

// Measures radius and angles on the converted points, so they are in screen units. The second
// point gives a direction only; its distance from the centre has no effect.
void ArcMainViewHelper::paint(QPainter* painter, const QTransform&, const QRectF&)
{
    const QPointF c = view()->conv(worldPoint(m_center));
    const QPointF a1 = view()->conv(worldPoint(m_p1));
    const QPointF a2 = view()->conv(worldPoint(m_p2));
    const float r = static_cast<float>(std::hypot(a1.x() - c.x(), a1.y() - c.y()));
    // Screen y negated, so that angles run counter-clockwise as on paper.
    const tin::core::Point2D arm1(a1.x() - c.x(), -(a1.y() - c.y()));
    const tin::core::Point2D arm2(a2.x() - c.x(), -(a2.y() - c.y()));
    const double start = ccwAngle(tin::core::Point2D(1, 0), arm1);
    const double sweep = ccwAngle(arm1, arm2);
    guimisc::restorer::QPainterPenBrushChanger changer(painter, pen(), brush());
    // Qt takes the square around the circle, then start and sweep in sixteenths of a degree,
    // positive being counter-clockwise from three o'clock. A start of 90 degrees is passed as
    // 1440.
    painter->drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), static_cast<int>(std::trunc(start * 16)),
                     arcSweep16(sweep, m_arcMode));
}

AngleMainViewHelper::AngleMainViewHelper(const tin::core::Point2DI& vertex, const tin::core::Point2DI& p1,
                                         const tin::core::Point2DI& p2, mvc::core::View* view, const QPen& pen)
    : AngleMainViewHelper(vertex, p1, p2, view, pen, QBrush())
{}

AngleMainViewHelper::AngleMainViewHelper(const tin::core::Point2DI& vertex, const tin::core::Point2DI& p1,
                                         const tin::core::Point2DI& p2, mvc::core::View* view, const QPen& pen,
                                         const QBrush& brush)
    : MainViewHelperI(view, pen, brush), m_vertex(vertex), m_p1(p1), m_p2(p2)
{}

// Chooses between the two ways round as arc mode 3 does, but in world coordinates and without
// rounding. For 270 degrees up is 270 and down is -90, so -90 is returned; a tie at 180 gives
// -180.
double AngleMainViewHelper::signedAngle(const tin::core::Point2DI& vertex, const tin::core::Point2DI& p1,
                                        const tin::core::Point2DI& p2)
{
    const double b = std::fmod(ccwAngle(p1 - vertex, p2 - vertex), 360.0);
    const double up = std::fmod(b + 360, 360);
    const double down = std::fmod(b - 360, 360);
    return std::abs(up) < std::abs(down) ? up : down;
}

void AngleMainViewHelper::paint(QPainter* painter, const QTransform& transform, const QRectF& area)
{
    ArcMainViewHelper arc(m_vertex, m_p1, m_p2, view(), pen(), brush());
    arc.setArcMode(3);
    arc.paint(painter, transform, area);

    guimisc::restorer::QPainterFontChanger font(painter, m_fontSize);
    const double c = signedAngle(m_vertex, m_p1, m_p2);
    // Reached with equal directions or an arm of no length; the arc has been painted by then, but
    // no label follows.
    if (c == 0) {
        return;
    }
    // Turning the first arm by half the signed angle keeps its length, so the anchor lies on the
    // arc midway between the arms. With the vertex at (0, 0) and arms to (10, 0) and (0, 10), c is
    // 90 and the anchor is about (7.07, 7.07).
    vec::Vector2D bisector(m_p1.x() - m_vertex.x(), m_p1.y() - m_vertex.y());
    bisector.rotate(c / 2);
    const tin::core::Point2D anchor(m_vertex.x() + bisector.x(), m_vertex.y() + bisector.y());
    // The sign only says which way to turn, so it is dropped: -90 is shown as 90.00 with a degree
    // sign.
    const QString label = QString::number(std::abs(c), 'f', m_decimals) + QChar(0x00B0);
    // Picks the text corner that touches the anchor from the quadrant of the bisector, so that the
    // label extends away from the vertex. World y points up, hence bottom alignment for a positive
    // y.
    const int alignment =
        (bisector.y() > 0 ? Qt::AlignBottom : Qt::AlignTop) | (bisector.x() < 0 ? Qt::AlignRight : Qt::AlignLeft);
    TextMainViewHelper text(anchor, label, view(), pen(), brush());
    text.setAlignment(alignment);
    text.paint(painter, transform, area);
}

void paintTin(QPainter* painter, const QTransform&, const QRectF& drawnArea, const tin::core::Tin& tin,
              const guimisc::colormapper::ElevationColorMapper& mapper, mvc::core::View* view, bool drawEdges)
{
    paintTinColors(painter, drawnArea, tin, mapper.colorMapper(), view, drawEdges);
}

void paintTinColors(QPainter* painter, const QRectF& drawnArea, const tin::core::Tin& tin,
                    const guimisc::colormapper::ColorMapper& colors, mvc::core::View* view, bool drawEdges)
{
    const auto triangles = tinTrianglesToPaint(drawnArea, tin);
    paintTinTriangles(painter, triangles.data(), triangles.data() + triangles.size(), colors, view, drawEdges);
}

std::vector<std::shared_ptr<tin::core::Triangle>> tinTrianglesToPaint(const QRectF& drawnArea,
                                                                      const tin::core::Tin& tin)
{
    const double x1 = drawnArea.x(), x2 = drawnArea.x() + drawnArea.width();
    const double y1 = drawnArea.y(), y2 = drawnArea.y() + drawnArea.height();
    // Checked before the min and max below, whose comparisons give no meaningful order with NaN.
    // Such an area paints nothing.
    if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2)) {
        return {};
    }
    // Width and height may be negative, so the corners are sorted first: y = 100 with height -40
    // becomes 60 to 100.
    const tin::core::Rect rect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    return tin.findTrianglesIntersectRect(rect);
}

void paintTinTriangles(QPainter* painter, const std::shared_ptr<tin::core::Triangle>* first,
                       const std::shared_ptr<tin::core::Triangle>* last,
                       const guimisc::colormapper::ColorMapper& colors, mvc::core::View* view, bool drawEdges)
{
    if (first == last) {
        return;
    }
    // The edges, when asked for, are black where they lie apart on the
    // screen. Where they crowd they would only blacken the faces: a
    // triangle's outline covers about 1 / r of it, r being the radius of
    // its inscribed circle in pixels, so its pen fades with r from solid
    // (r of 3 pixels, edges about 10 pixels apart) to none (r of 1 pixel,
    // edges about 3.5 pixels apart), in a few steps.
    constexpr double SOLID_RADIUS = 3.0, GONE_RADIUS = 1.0;
    constexpr int STEPS = 8;
    QPen pens[STEPS + 1];
    // A default QPen is solid black, so step 0 needs this to draw no outline.
    pens[0].setStyle(Qt::NoPen);
    for (int step = 1; step <= STEPS; ++step) {
        // Multiplying before dividing keeps the integer alpha from collapsing to 0: step 1 gives
        // 31, step 4 gives 127 and step 8 gives 255.
        pens[step].setColor(QColor(0, 0, 0, 255 * step / STEPS));
    }
    // Tracks the pen now on the painter. Since each triangle's step comes from its own shape, the
    // starting value doesn't affect the pixels, which lets a list be painted in parts.
    int shownStep = drawEdges ? STEPS : 0;
    guimisc::restorer::QPainterPenBrushChanger changer(painter, pens[shownStep], QBrush(Qt::SolidPattern));
    // Neighbouring triangles share their corners and the query returns them
    // close together, so a small cache of corner colours (by point) spares
    // most colour-map look-ups.
    struct CachedColor {
        const tin::core::Point* point = nullptr;
        int r = 0, g = 0, b = 0;
    };
    // Made anew for each call, so colours from an earlier map or elevation can't linger.
    std::vector<CachedColor> cache(4096);
    QPointF corners[3];
    for (const std::shared_ptr<tin::core::Triangle>* it = first; it != last; ++it) {
        const auto& t = *it;
        int r = 0, g = 0, b = 0;
        for (int i = 0; i < 3; ++i) {
            const tin::core::Point* p = t->point(i).get();
            corners[i] = view->conv(QPointF(p->x(), p->y()));
            // The slot comes from the address without its low four bits, which tend to be alike
            // for heap objects; the mask needs the cache size to stay 4096. Two points may share a
            // slot, and the pointer comparison below then reloads the colour instead of using the
            // other point's.
            CachedColor& c = cache[(reinterpret_cast<std::uintptr_t>(p) >> 4) & 4095];
            if (c.point != p) {
                const QColor color = colors.color(p->elevation());
                c = CachedColor{p, color.red(), color.green(), color.blue()};
            }
            r += c.r;
            g += c.g;
            b += c.b;
        }
        if (drawEdges) {
            const QPointF u = corners[1] - corners[0], v = corners[2] - corners[0], w = corners[2] - corners[1];
            const double perimeter = std::sqrt(u.x() * u.x() + u.y() * u.y()) +
                                     std::sqrt(v.x() * v.x() + v.y() * v.y()) +
                                     std::sqrt(w.x() * w.x() + w.y() * w.y());
            // The inscribed radius is twice the area over the perimeter. Sides of 6, 8 and 10
            // pixels give 48 / 24 = 2, a share of 0.5 and step 4.
            const double twiceArea = std::abs(u.x() * v.y() - u.y() * v.x());
            // Corners that all fall on one spot have no perimeter; radius 0 avoids the division
            // and leads to no outline.
            const double radius = perimeter > 0 ? twiceArea / perimeter : 0;
            const double share = (radius - GONE_RADIUS) / (SOLID_RADIUS - GONE_RADIUS);
            // Rounding up gives any share above 0 at least step 1, so the outline vanishes only at
            // the lower radius itself.
            const int step = share >= 1 ? STEPS : share <= 0 ? 0 : static_cast<int>(std::ceil(share * STEPS));
            // The pen is set only when the step changes, sparing a painter state change for runs
            // of similar triangles.
            if (step != shownStep) {
                shownStep = step;
                painter->setPen(pens[step]);
            }
        }
        // Averages the corner colours, not the elevations, so the fill may be a colour that the
        // map itself does not hold. Integer division drops the remainder: 10, 20 and 31 give 20.
        painter->setBrush(QColor(r / 3, g / 3, b / 3, 255));
        painter->drawPolygon(corners, 3, Qt::OddEvenFill);
    }
}

void paintTinFaces(QPainter* painter, const QTransform& transform, const QRectF& drawnArea, const tin::core::Tin& tin,
                   const guimisc::colormapper::ElevationColorMapper& mapper, mvc::core::View* view)
{
    paintTin(painter, transform, drawnArea, tin, mapper, view, false);
}

// Keeps references to the TIN and the mapper, so later changes to either show at the next paint.
TinMainViewHelper::TinMainViewHelper(const tin::core::Tin& tin, mvc::core::View* view,
                                     const guimisc::colormapper::ElevationColorMapper& mapper)
    : MainViewHelperI(view), m_tin(tin), m_mapper(mapper)
{}

void TinMainViewHelper::paint(QPainter* painter, const QTransform& transform, const QRectF& area)
{
    // Read at every paint, so a changed setting takes effect without rebuilding the helper. A
    // missing key yields an invalid QVariant, which toBool turns into false.
    QSettings settings;
    const bool edges = settings.value(QStringLiteral("graphics/show_tin_edges")).toBool();
    paintTin(painter, transform, area, m_tin, m_mapper, view(), edges);
}

} // namespace landforge
