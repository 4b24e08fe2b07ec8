/*
 * Computes the texts and angles shown along a path being edited, draws them, and lets the user
 * turn a reference line with the mouse. guideLabels works in world positions, and
 * GuideMainViewHelper calls it again at each paint, so the labels follow the current path and
 * lines. The two selection helpers pass control through their return values: this keeps the
 * current helper, a new object replaces it. Hovering picks a vertex, a left press opens the edit
 * helper, and a release stores the new direction. Both helpers change their own fields and call
 * updateView, because the line and grid helpers read those fields through pointers.
 */
#include "edits/PathEditGuides.h"

#include "draw/MainViewHelpers.h"
#include "mousetools/ScreenPicking.h"
#include "preferences/Settings.h"

#include "guimisc/restorer/QPainterFontChanger.h"
#include "tin/core/PlaneGeometry.h"

#include <QKeyEvent>
#include <QMouseEvent>

using tin::core::Point;
using tin::core::Point2D;

namespace landforge {

using Controller = GeoEditSurfaceItemController;

namespace {

QPen magentaPen(int width) { return QPen(Qt::magenta, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); }

} // namespace

// lines[i] belongs to the segment from path[i] to path[i + 1]. With fewer lines than segments, the
// later segments get a length but no angle. An empty path gives no labels, and a single vertex
// gives just its elevation.
GuideLabels guideLabels(const std::vector<Point>& path, const std::vector<ReferenceLine>& lines,
                        const mvc::core::View* view, int precision)
{
    GuideLabels labels;
    const std::size_t n = path.size();
    const QPointF origin = view->rconv(QPointF(0, 0));
    const QPointF below = view->rconv(QPointF(0, 1));
    // This is the world direction of one pixel down the screen. Taking the difference of two
    // converted points cancels the view's offset and leaves its orientation, so the texts turn
    // with a rotated view.
    const Point2D down(below.x() - origin.x(), below.y() - origin.y());
    for (std::size_t i = 1; i < n; ++i) {
        const double dx = path[i].x() - path[i - 1].x();
        const double dy = path[i].y() - path[i - 1].y();
        GuideLabels::Text t;
        t.anchor = QPointF((path[i].x() + path[i - 1].x()) / 2, (path[i].y() + path[i - 1].y()) / 2);
        t.text = QString::number(std::hypot(dx, dy), 'f', precision);
        if (dx != 0 || dy != 0) {
            const double a = tin::core::angle(down, Point2D(dx, dy));
            // Folding the angle into 0..180 gives a segment the same rotation whichever way it
            // runs, and keeps the text within -90..90 so that it is not upside down. For a = 90
            // the remainder of 450 is 90, and for a = 270 the remainder of 630 is also 90, so both
            // give rotation 0.
            t.rotation = 90 - std::fmod(a + 360, 180);
        }
        labels.distances.push_back(t);
    }
    for (const Point& p : path) {
        labels.elevations.push_back({QPointF(p.x(), p.y()), QString::number(p.elevation(), 'f', precision), 0});
    }
    for (std::size_t i = 0; i + 1 < n && i < lines.size(); ++i) {
        const double sx = path[i + 1].x() - path[i].x();
        const double sy = path[i + 1].y() - path[i].y();
        const double rx = lines[i].direction.x();
        const double ry = lines[i].direction.y();
        const double sl = std::hypot(sx, sy);
        const double rl = std::hypot(rx, ry);
        // Without a segment or a direction there is no angle to show.
        if (!(sl > 0) || !(rl > 0) || !std::isfinite(sl) || !std::isfinite(rl)) {
            continue;
        }
        // The arm is half as long as the segment and is flipped when the direction points away
        // from it, so the angle drawn is the one up to 90 degrees. For segment (10, 0) and
        // direction (-3, 4), the dot product is -30 and k is -0.5 * 10 / 5 = -1, so the arm runs
        // by (3, -4). The cosine below is then 30 / 50 = 0.6, about 53.1 degrees.
        const double k = (sx * rx + sy * ry) < 0 ? -0.5 * sl / rl : 0.5 * sl / rl;
        // Rounding can push the ratio slightly above 1 for parallel vectors, and acos would then
        // return NaN.
        const double c = std::min(1.0, std::abs(sx * rx + sy * ry) / (sl * rl));
        labels.angles.push_back({i, std::acos(c) * 180.0 / M_PI, QPointF(path[i].x() + k * rx, path[i].y() + k * ry)});
    }
    return labels;
}

Controller::GuideMainViewHelper::GuideMainViewHelper(const std::vector<Point>* path,
                                                     const std::vector<ReferenceLine>* lines, mvc::core::View* view,
                                                     int precision)
    : MainViewHelperI(view), m_path(path), m_lines(lines), m_precision(precision)
{}

// The path and the lines are read through pointers that this helper does not own, so both must
// outlive it. The inner blocks limit each font change to its own group of texts.
void Controller::GuideMainViewHelper::paint(QPainter* painter, const QTransform& transform, const QRectF& area)
{
    const GuideLabels l = labels();
    guimisc::restorer::QPainterPenBrushChanger changer(painter, pen(), brush());
    {
        guimisc::restorer::QPainterFontChanger font(painter,
                                                    settings::readInt(QStringLiteral("font/distance_fontsize"), 12));
        for (const GuideLabels::Text& t : l.distances) {
            const Point2D anchor(t.anchor.x(), t.anchor.y());
            TextMainViewHelper text(anchor, t.text, view(), pen(), brush());
            text.setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            text.setAngle(t.rotation);
            text.paint(painter, transform, area);
        }
    }
    {
        guimisc::restorer::QPainterFontChanger font(painter,
                                                    settings::readInt(QStringLiteral("font/elevation_fontsize"), 12));
        for (const GuideLabels::Text& t : l.elevations) {
            const Point2D anchor(t.anchor.x(), t.anchor.y());
            TextMainViewHelper text(anchor, t.text, view(), pen(), brush());
            text.setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            text.paint(painter, transform, area);
        }
    }
    const int angleFont = settings::readInt(QStringLiteral("font/angle_fontsize"), 12);
    const std::vector<Point>& path = *m_path;
    for (const GuideLabels::Angle& a : l.angles) {
        const Point& p = path[a.vertex];
        const Point2D vertex(p.x(), p.y());
        const Point2D armEnd(a.armEnd.x(), a.armEnd.y());
        // The angle mark ends at 60% of the arm. For a segment of length 10 the arm is 5 long and
        // this point lies 3 from the vertex, the same 0.3 share that ReferenceLineSelectionHelper
        // uses while hovering.
        const Point2D short60(p.x() + 0.6 * (armEnd.x() - p.x()), p.y() + 0.6 * (armEnd.y() - p.y()));
        // The next vertex exists, because guideLabels makes angles just for vertices that start a
        // segment.
        const Point2D next(path[a.vertex + 1].x(), path[a.vertex + 1].y());
        {
            guimisc::restorer::QPainterPenBrushChanger arm(painter, magentaPen(1), brush());
            painter->drawLine(view()->conv(QPointF(p.x(), p.y())), view()->conv(a.armEnd));
        }
        AngleMainViewHelper angle(vertex, short60, next, view(), magentaPen(1), brush());
        angle.setFontSize(angleFont);
        angle.paint(painter, transform, area);
    }
}

// ReferenceLine

Controller::ReferenceLineSelectionHelper::ReferenceLineSelectionHelper(SelectionHelper* previous)
    : SelectionHelper(previous)
{
    addPathOverlays();
    m_remainAfterFinish = false;
    const std::vector<Point>& p = path();
    // Before the first mouse move the guide shows the first segment. The arm end starts on the
    // segment itself, and mouseMoveEvent moves it onto the reference line.
    if (p.size() >= 2 && !referenceLines().empty()) {
        m_vertex = p[0];
        m_next = p[1];
        m_direction = referenceLines()[0].direction;
        m_armEnd = p[1];
    }
    if (mvc::core::View* v = mainView()) {
        viewHelpers().push_back(std::make_unique<AngleMainViewHelper>(m_vertex, m_armEnd, m_next, v, magentaPen(3)));
        // The line helper keeps the addresses of these two fields, so it must not be used after
        // this object is gone, and assigning to the fields is enough to move the line.
        viewHelpers().push_back(
            std::make_unique<LineMainViewHelperT<Point, Point2D>>(&m_vertex, &m_direction, v, magentaPen(3)));
    }
}

Controller::HelperBase* Controller::ReferenceLineSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                 mvc::core::View* view)
{
    const std::vector<Point>& p = path();
    // There must be a segment, and a reference line for each one: four vertices need at least
    // three lines. Adding 1 on the left avoids subtracting from an unsigned size.
    if (p.size() < 2 || referenceLines().size() + 1 < p.size()) {
        return this;
    }
    // The last vertex starts no segment, so it is left out of the search. That keeps m_hovered + 1
    // a valid index below.
    const std::vector<Point> starts(p.begin(), p.end() - 1);
    const long i = nearestPathPointIndex(starts, QPointF(event->pos()), view);
    if (i < 0) {
        return this;
    }
    m_hovered = static_cast<std::size_t>(i);
    m_vertex = p[m_hovered];
    m_direction = referenceLines()[m_hovered].direction;
    m_next = p[m_hovered + 1];
    const double sx = m_next.x() - m_vertex.x(), sy = m_next.y() - m_vertex.y();
    const double rl = std::hypot(m_direction.x(), m_direction.y());
    // The arm gets 0.3 of the segment's length, whatever the length of the stored direction. A
    // zero direction gives k = 0, which puts the arm end on the vertex instead of dividing by
    // zero.
    double k = rl > 0 ? 0.3 * std::hypot(sx, sy) / rl : 0.0;
    if (sx * m_direction.x() + sy * m_direction.y() < 0) {
        k = -k;
    }
    m_armEnd = Point(m_vertex.x() + k * m_direction.x(), m_vertex.y() + k * m_direction.y(), 0.0);
    view->updateView();
    return this;
}

Controller::HelperBase* Controller::ReferenceLineSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                  mvc::core::View* view)
{
    // The bound check matters because the edit helper's constructor uses at(), which throws on an
    // index outside the list.
    if (event->button() != Qt::LeftButton || m_hovered >= referenceLines().size()) {
        return this;
    }
    pressPosition() = event->pos();
    auto edit = new ReferenceLineEditSelectionHelper(this, m_hovered);
    // Forwarding the press turns the line towards the cursor at once, so a click without any
    // movement also sets a direction.
    edit->mouseMoveEvent(event, view);
    return edit;
}

Controller::HelperBase* Controller::ReferenceLineSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View*)
{
    if (event->key() == Qt::Key_Escape) {
        return new WaitingSelectionHelper(this);
    }
    return this;
}

// ReferenceLineEdit

Controller::ReferenceLineEditSelectionHelper::ReferenceLineEditSelectionHelper(SelectionHelper* previous,
                                                                               std::size_t index)
    : SelectionHelper(previous), m_index(index)
{
    addPathOverlays();
    m_remainAfterFinish = false;
    m_vertex = path().at(index);
    // This is a working copy. The shared reference line stays as it was until the mouse is
    // released.
    m_direction = referenceLines().at(index).direction;
    if (mvc::core::View* v = mainView()) {
        viewHelpers().push_back(
            std::make_unique<LineMainViewHelperT<Point, Point2D>>(&m_vertex, &m_direction, v, magentaPen(3)));
        viewHelpers().push_back(std::make_unique<GridMainViewHelperT<Point, Point2D>>(
            &m_vertex, &m_direction, &m_spacingAlong, &m_spacingAcross, v, magentaPen(1)));
    }
}

Controller::HelperBase* Controller::ReferenceLineEditSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                     mvc::core::View* view)
{
    const QPointF w = view->rconv(QPointF(event->pos()));
    // The vector from the vertex to the cursor is kept at its full length. That does no harm, as
    // guideLabels divides by the length and the grid normalises it. With the cursor exactly on the
    // vertex it is zero, and the line and grid helpers draw nothing.
    m_direction = Point2D(w.x() - m_vertex.x(), w.y() - m_vertex.y(), -1);
    view->updateView();
    return this;
}

Controller::HelperBase* Controller::ReferenceLineEditSelectionHelper::mouseReleaseEvent(QMouseEvent*,
                                                                                        mvc::core::View* view)
{
    // The drag reaches the shared list here, and the next paint of the guide computes its angle
    // from it.
    ReferenceLine& line = referenceLines().at(m_index);
    line.direction = m_direction;
    line.userDefined = true;
    view->updateView();
    return new WaitingSelectionHelper(this);
}

Controller::HelperBase* Controller::ReferenceLineEditSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View*)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape drops the working direction without storing it and goes back to choosing a
        // vertex.
        return new ReferenceLineSelectionHelper(this);
    }
    return this;
}

} // namespace landforge
