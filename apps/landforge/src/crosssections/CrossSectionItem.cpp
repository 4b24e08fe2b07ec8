/*
 * Stores a cross section as a straight line between two plan points and computes what it meets.
 * Results are distances from the section's start, negative behind it, so profiles, crossed lines
 * and crossed polygons share one axis, made by distanceFromStart. For a profile, lhTableOf picks
 * the ends, profilePoints collects raw points from the TIN edges that edgesMeetingSegment finds,
 * and sorting comes last. The project's TINs and geographic data are reached through the edit-mode
 * project model; without one the results are empty. The view draws the line, and adds end marks
 * and labels when it is selected.
 */
#include "crosssections/CrossSectionItem.h"

#include "crosssections/CrossSectionItemController.h"
#include "draw/MainViewHelpers.h"
#include "geodata/GeoDataGroupItem.h"
#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataTopItem.h"
#include "model/ProjectModel.h"
#include "tinitem/TinItem.h"

#include "guimisc/restorer/QPainterFontChanger.h"
#include "guimisc/restorer/QPainterPenBrushChanger.h"
#include "guimisc/xml/DoubleContainer.h"
#include "guimisc/xml/StringContainer.h"
#include "mvc/core/View.h"
#include "tin/core/Edge.h"
#include "tin/core/Edge2D.h"
#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"

#include <geos/algorithm/Orientation.h>
#include <geos/geom/Coordinate.h>

#include <QPainter>
#include <QPolygonF>
#include <QStandardItem>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace landforge {

using tin::core::Point;
using tin::core::Point2D;

struct CrossSectionItem::Impl {
    guimisc::xml::StringContainer name{QStringLiteral("name")};
    Point start{0, 0};
    Point end{0, 0};
};

namespace {

// Both ends are kept as plan points: x and y only, elevation 0, id -1.
Point planPoint(double x, double y) { return Point(x, y); }

EditModeProjectModel* rootOf(const mvc::core::ModelItem* item) { return editModeProjectModelOf(item); }

// An edge whose direction differs from the segment's by less than this sine
// counts as lying along it: its crossing parameter is undefined or
// meaningless.
constexpr double kParallelSine = 1e-10;

// Whether the closed segments p-q and r-s share a point (touching counts),
// with GEOS's robust orientation predicate.
bool segmentsMeet(const geos::geom::Coordinate& p, const geos::geom::Coordinate& q, const geos::geom::Coordinate& r,
                  const geos::geom::Coordinate& s)
{
    using geos::algorithm::Orientation;
    // Each index tells on which side of a line a point lies: 1 left, -1 right, 0 on it. For
    // (0,0)-(4,0) and (2,-1)-(2,1) the values are -1, 1, 1, -1: each segment has its ends on both
    // sides of the other, so they cross.
    const int o1 = Orientation::index(p, q, r);
    const int o2 = Orientation::index(p, q, s);
    const int o3 = Orientation::index(r, s, p);
    const int o4 = Orientation::index(r, s, q);
    if (o1 != o2 && o3 != o4) {
        return true;
    }
    // A point with index 0 is on the endless line, so comparing coordinates is enough to tell
    // whether it lies within the segment. This settles segments on one line: (0,0)-(4,0) meets
    // (3,0)-(9,0) but not (5,0)-(9,0).
    auto within = [](const geos::geom::Coordinate& a, const geos::geom::Coordinate& b,
                     const geos::geom::Coordinate& c) {
        return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
               c.y <= std::max(a.y, b.y);
    };
    return (o1 == 0 && within(p, q, r)) || (o2 == 0 && within(p, q, s)) || (o3 == 0 && within(r, s, p)) ||
           (o4 == 0 && within(r, s, q));
}

// The TIN edges that the segment a-b meets (touching counts), each once. The
// triangles come from the TIN's spatial index in boxes along the segment, a
// few typical edge lengths long each, so that a long oblique section does
// not sweep every triangle of its whole bounding box.
std::vector<const tin::core::Edge*> edgesMeetingSegment(const tin::core::Tin& tin, const Point& a, const Point& b)
{
    std::vector<const tin::core::Edge*> result;
    const std::size_t triangles = tin.allTriangles().size();
    if (triangles == 0) {
        return result;
    }
    const tin::core::Rect box = tin.boundingRect();
    // Takes the average triangle as half a square: its area is e * e / 2, so e is the root of
    // twice the box area per triangle. A box of 100 by 100 with 200 triangles gives 10.
    const double typicalEdge = std::sqrt(2 * std::max(box.area(), 0.0) / static_cast<double>(triangles));
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    double pieces = 1;
    if (typicalEdge > 0 && std::isfinite(length / typicalEdge)) {
        // One piece for each four edge lengths: with edges of 10, a length of 130 gives ceil(3.25)
        // = 4. The upper bound keeps the cast to int in range and limits the loop; a zero edge
        // length or a quotient that is not finite leaves one piece.
        pieces = std::min(std::max(std::ceil(length / (4 * typicalEdge)), 1.0), 1048576.0);
    }
    const int n = static_cast<int>(pieces);
    // The boxes overlap a little, so that rounding in their corners loses
    // no edge that only touches the segment.
    const double margin = 1e-9 * (std::abs(a.x()) + std::abs(a.y()) + std::abs(b.x()) + std::abs(b.y()) + length);
    const geos::geom::Coordinate ca(a.x(), a.y());
    const geos::geom::Coordinate cb(b.x(), b.y());
    std::unordered_set<const tin::core::Edge*> seen;
    for (int k = 0; k < n; ++k) {
        const double t0 = static_cast<double>(k) / n;
        const double t1 = static_cast<double>(k + 1) / n;
        const double x0 = a.x() + t0 * (b.x() - a.x());
        const double y0 = a.y() + t0 * (b.y() - a.y());
        // The last box takes b itself, since a + 1 * (b - a) can miss it by rounding.
        const double x1 = k + 1 == n ? b.x() : a.x() + t1 * (b.x() - a.x());
        const double y1 = k + 1 == n ? b.y() : a.y() + t1 * (b.y() - a.y());
        // The margin grows with the coordinates, as rounding errors do: with x and y near 1000000
        // it is about 0.004.
        const tin::core::Envelope piece(std::min(x0, x1) - margin, std::max(x0, x1) + margin, std::min(y0, y1) - margin,
                                        std::max(y0, y1) + margin);
        for (const std::shared_ptr<tin::core::Triangle>& t : tin.findTrianglesIntersectRect(piece)) {
            for (int i = 0; i < 3; ++i) {
                const tin::core::Edge* edge = t->edge(i).get();
                // Neighbouring triangles share an edge, and a triangle can fall in several boxes.
                // The edge is marked before the test, because the test uses the whole segment, not
                // the piece, and would give the same answer again.
                if (!seen.insert(edge).second) {
                    continue;
                }
                const Point& p1 = *edge->point1();
                const Point& p2 = *edge->point2();
                if (segmentsMeet(ca, cb, geos::geom::Coordinate(p1.x(), p1.y()),
                                 geos::geom::Coordinate(p2.x(), p2.y()))) {
                    result.push_back(edge);
                }
            }
        }
    }
    return result;
}

} // namespace

CrossSectionItem::CrossSectionItem(const QString& name, const Point& start, const Point& end,
                                   mvc::core::ModelItem* parent)
    : ModelItem(QIcon(), name, parent, Editable | Deletable | Reorderable), impl_(std::make_unique<Impl>())
{
    impl_->name = name;
    impl_->start = planPoint(start.x(), start.y());
    impl_->end = planPoint(end.x(), end.y());
}

CrossSectionItem::CrossSectionItem(mvc::core::ModelItem* parent)
    : ModelItem(QIcon(), QString(), parent, Editable | Deletable | Reorderable), impl_(std::make_unique<Impl>())
{}

CrossSectionItem::~CrossSectionItem() = default;

CrossSectionItemController* CrossSectionItem::itemController() const
{
    // The cast is unchecked and relies on buildController, which makes this type.
    return static_cast<CrossSectionItemController*>(controller());
}

QString CrossSectionItem::name() const { return impl_->name.value(); }
void CrossSectionItem::setName(const QString& name) { impl_->name = name; }
const Point& CrossSectionItem::startPoint() const { return impl_->start; }
const Point& CrossSectionItem::endPoint() const { return impl_->end; }
double CrossSectionItem::startX() const { return impl_->start.x(); }
double CrossSectionItem::startY() const { return impl_->start.y(); }
double CrossSectionItem::endX() const { return impl_->end.x(); }
double CrossSectionItem::endY() const { return impl_->end.y(); }

std::vector<Point2D> CrossSectionItem::path() const { return {Point2D(impl_->start), Point2D(impl_->end)}; }

void CrossSectionItem::setPath(const std::vector<Point2D>& path)
{
    // Only the first and last points count; those between are ignored. The path must not be empty,
    // and a single point gives a section of no length.
    impl_->start = planPoint(path.front().x(), path.front().y());
    impl_->end = planPoint(path.back().x(), path.back().y());
}

tin::core::Polyline CrossSectionItem::polyline(bool extended) const
{
    Point a = impl_->start;
    Point b = impl_->end;
    if (extended) {
        // lhTableOf makes the same two calls for its extended ends. Change both together, or
        // crossed lines and profiles would cover different stretches.
        a = tin::core::innerPoint(-1, impl_->start, impl_->end);
        b = tin::core::innerPoint(2, impl_->start, impl_->end);
    }
    return tin::core::Polyline{Point2D(a.x(), a.y(), -1), Point2D(b.x(), b.y(), -1)};
}

double CrossSectionItem::distanceFromStart(const tin::core::Point2DI& p) const
{
    const Point& s = impl_->start;
    const Point& e = impl_->end;
    const double dx = p.x() - s.x();
    const double dy = p.y() - s.y();
    const double d = std::sqrt(dx * dx + dy * dy);
    // cx and cy are the two terms of the dot product with the section's direction. For points on
    // the section's line they agree in sign, so the larger one decides and rounding noise in the
    // smaller does not matter.
    const double cx = dx * (e.x() - s.x());
    const double cy = dy * (e.y() - s.y());
    const double c = std::abs(cy) > std::abs(cx) ? cy : cx;
    // The size is the straight distance, and the sign tells the side of the start. From (0,0) to
    // (10,0), the point (3,0) gives 3 and (-3,0) gives -3; off the line, (3,4) gives 5, not 3.
    return c > 0 ? d : -d;
}

// Gathers points in no useful order and may repeat one, for instance a vertex where several
// crossed edges meet; lhTableOf does the sorting.
std::vector<Point> CrossSectionItem::profilePoints(const Point& a, const Point& b, const tin::core::Tin& tin)
{
    std::vector<Point> points;
    if (tin.empty()) {
        return points;
    }
    for (const Point* end : {&a, &b}) {
        double z = 0;
        // An end for which the TIN gives no elevation is left out; the profile then begins or
        // stops at the edges met.
        if (tin.interpolatedElevation(*end, &z)) {
            points.emplace_back(end->x(), end->y(), z);
        }
    }
    const double sx = b.x() - a.x();
    const double sy = b.y() - a.y();
    const double segmentSqr = sx * sx + sy * sy;
    for (const tin::core::Edge* edge : edgesMeetingSegment(tin, a, b)) {
        const Point& p1 = *edge->point1();
        const Point& p2 = *edge->point2();
        const double ex = p2.x() - p1.x();
        const double ey = p2.y() - p1.y();
        const double cross = ex * sy - ey * sx;
        // cross is the product of both lengths and the sine of their angle, so the limit is scaled
        // by the lengths. An edge (10,0) and a segment (0,5) give 50 against 5e-9. A segment of no
        // length gives 0 on both sides, which is why the test is <= and not <.
        if (std::abs(cross) <= kParallelSine * std::sqrt((ex * ex + ey * ey) * segmentSqr)) {
            // Along the segment (or a segment of no length): the edge's ends
            // that lie on the segment, with their own elevations.
            for (const Point* p : {&p1, &p2}) {
                // t is 0 at a and 1 at b. From (0,0) to (10,0), (4,0) gives 0.4 and is kept, while
                // (12,0) gives 1.2 and is dropped. With no length the division is avoided, and
                // only a vertex exactly at a counts.
                const double t = segmentSqr > 0 ? ((p->x() - a.x()) * sx + (p->y() - a.y()) * sy) / segmentSqr : 0;
                const bool on = segmentSqr > 0 ? (t >= 0 && t <= 1) : (p->x() == a.x() && p->y() == a.y());
                if (on) {
                    points.emplace_back(p->x(), p->y(), p->elevation());
                }
            }
            continue;
        }
        // The edge goes in as full points with elevations, the segment as plan points without any,
        // so the height has to come from the edge.
        points.push_back(tin::core::intersection(p1, p2, Point2D(a.x(), a.y(), -1), Point2D(b.x(), b.y(), -1)));
    }
    return points;
}

std::vector<CrossSectionLhTableRow> CrossSectionItem::lhTableOf(const tin::core::Tin* tin, bool extended) const
{
    std::vector<CrossSectionLhTableRow> rows;
    if (!tin) {
        return rows;
    }
    Point a = impl_->start;
    Point b = impl_->end;
    if (extended) {
        a = tin::core::innerPoint(-1, impl_->start, impl_->end);
        b = tin::core::innerPoint(2, impl_->start, impl_->end);
    }
    const std::vector<Point> points = profilePoints(a, b, *tin);
    std::vector<std::pair<double, double>> lh;
    lh.reserve(points.size());
    for (const Point& p : points) {
        lh.emplace_back(distanceFromStart(p), p.elevation());
    }
    // Points behind the start have negative l and come first. Only l is compared, and std::sort is
    // not stable, so rows with equal l come in no fixed order.
    std::sort(lh.begin(), lh.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    rows.reserve(lh.size());
    for (const auto& v : lh) {
        CrossSectionLhTableRow row;
        row.enabled = true;
        row.l = v.first;
        row.h = v.second;
        rows.push_back(row);
    }
    return rows;
}

std::vector<CrossSectionLhTableRow> CrossSectionItem::lhTable(bool extended) const
{
    EditModeProjectModel* root = rootOf(this);
    return root ? lhTableOf(root->tinItem()->tin(), extended) : std::vector<CrossSectionLhTableRow>();
}

std::vector<CrossSectionLhTableRow> CrossSectionItem::originalLhTable(bool extended) const
{
    EditModeProjectModel* root = rootOf(this);
    return root ? lhTableOf(root->baseTinItem()->tin(), extended) : std::vector<CrossSectionLhTableRow>();
}

bool CrossSectionItem::intersectsTin(const tin::core::Tin& tin) const
{
    return !tin.findTrianglesIntersectPolyline(polyline(false)).empty();
}

CrossSectionItem::PolylineLs CrossSectionItem::polylineIntersectionLs() const
{
    PolylineLs result;
    EditModeProjectModel* root = rootOf(this);
    if (!root) {
        return result;
    }
    const tin::core::Polyline line = polyline(true);
    for (mvc::core::ModelItem* g : root->geoDataTopItem()->childItems()) {
        if (!dynamic_cast<GeoDataGroupItem*>(g)) {
            continue;
        }
        for (mvc::core::ModelItem* child : g->childItems()) {
            auto item = dynamic_cast<GeoDataPolylineItem*>(child);
            if (!item) {
                continue;
            }
            // The entry is made before the shape is checked, so a line that is unfinished or not
            // crossed is in the result with an empty list.
            std::vector<double>& ls = result[item];
            // A line still being drawn (fewer than two vertices) meets nothing.
            const tin::core::Polyline* shape = item->polyline();
            if (!shape || shape->pointsCount() < 2) {
                continue;
            }
            for (const Point2D& p : line.intersectionPoints(shape->geosGeometry())) {
                ls.push_back(distanceFromStart(p));
            }
        }
    }
    return result;
}

CrossSectionItem::PolygonLs CrossSectionItem::polygonIntersectionLs(const QString& groupName) const
{
    PolygonLs result;
    EditModeProjectModel* root = rootOf(this);
    if (!root) {
        return result;
    }
    std::vector<GeoDataPolygonItem*> polygons;
    for (mvc::core::ModelItem* g : root->geoDataTopItem()->childItems()) {
        auto group = dynamic_cast<GeoDataGroupItem*>(g);
        if (!group || group->name() != groupName) {
            continue;
        }
        for (mvc::core::ModelItem* child : group->childItems()) {
            if (auto polygon = dynamic_cast<GeoDataPolygonItem*>(child)) {
                polygons.push_back(polygon);
            }
        }
    }
    const tin::core::Polyline line = polyline(false);
    // Goes from the last polygon collected to the first, across all groups of that name, and this
    // fixes the order of the result. Polygons that are not crossed get no entry, unlike polylines.
    for (auto it = polygons.rbegin(); it != polygons.rend(); ++it) {
        // A ring still being drawn (fewer than three vertices) holds no area.
        const tin::core::Polygon* shape = (*it)->polygon();
        if (!shape || shape->pointsCount() < 3) {
            continue;
        }
        std::vector<std::pair<double, double>> pieces;
        for (tin::core::Edge2D* edge : shape->intersectionEdges(line.geosGeometry())) {
            const double l1 = distanceFromStart(*edge->point1());
            const double l2 = distanceFromStart(*edge->point2());
            delete edge;
            // An edge can run against the section, so the pair is put in order: 7 and 3 become (3,
            // 7).
            pieces.emplace_back(std::min(l1, l2), std::max(l1, l2));
        }
        if (!pieces.empty()) {
            result.emplace_back(*it, std::move(pieces));
        }
    }
    return result;
}

QString CrossSectionItem::itemTypeName() const { return tr("cross section"); }

void CrossSectionItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    // These names have to match those in doSaveToProjectMainFile, or saved coordinates are not
    // found again.
    guimisc::xml::DoubleContainer startX(QStringLiteral("startX"));
    guimisc::xml::DoubleContainer startY(QStringLiteral("startY"));
    guimisc::xml::DoubleContainer endX(QStringLiteral("endX"));
    guimisc::xml::DoubleContainer endY(QStringLiteral("endY"));
    impl_->name.load(element);
    for (guimisc::xml::DoubleContainer* c : {&startX, &startY, &endX, &endY}) {
        c->load(element);
    }
    impl_->start = planPoint(startX, startY);
    impl_->end = planPoint(endX, endY);
    browserItem()->setText(impl_->name.value());
}

void CrossSectionItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    guimisc::xml::DoubleContainer startX(QStringLiteral("startX"), impl_->start.x());
    guimisc::xml::DoubleContainer startY(QStringLiteral("startY"), impl_->start.y());
    guimisc::xml::DoubleContainer endX(QStringLiteral("endX"), impl_->end.x());
    guimisc::xml::DoubleContainer endY(QStringLiteral("endY"), impl_->end.y());
    impl_->name.save(writer);
    for (const guimisc::xml::DoubleContainer* c : {&startX, &startY, &endX, &endY}) {
        c->save(writer);
    }
}

QRectF CrossSectionItem::myBoundingBox() const
{
    const Point& s = impl_->start;
    const Point& e = impl_->end;
    // The ends can lie in any order, so the sizes are taken as absolute values. A level section
    // from (0,0) to (10,0) has height 0, which QRectF calls empty though not null.
    return QRectF(std::min(s.x(), e.x()), std::min(s.y(), e.y()), std::abs(e.x() - s.x()), std::abs(e.y() - s.y()));
}

mvc::core::ModelItemView* CrossSectionItem::buildView() const { return new CrossSectionItemView(this); }

mvc::core::ModelItemController* CrossSectionItem::buildController() const
{
    return new CrossSectionItemController(this);
}

// View

CrossSectionItemView::CrossSectionItemView(const CrossSectionItem* item)
    : ModelItemViewT(item), m_left(QStringLiteral("L")), m_right(QStringLiteral("R"))
{}

CrossSectionItemView::~CrossSectionItemView() = default;

void CrossSectionItemView::doPaintMainView(QPainter* painter, const QTransform&, const QRectF&) const
{
    mvc::core::View* v = view();
    if (!v) {
        return;
    }
    const QPointF s = v->conv(QPointF(item()->startX(), item()->startY()));
    const QPointF e = v->conv(QPointF(item()->endX(), item()->endY()));
    guimisc::restorer::QPainterPenBrushChanger changer(painter, QPen(Qt::black, 3), Qt::NoBrush);
    painter->drawLine(s, e);
}

void CrossSectionItemView::doPaintMainViewOnSelected(QPainter* painter, const QTransform& transform,
                                                     const QRectF& area) const
{
    // The line comes first, so that the end marks and labels lie over it.
    doPaintMainView(painter, transform, area);
    mvc::core::View* v = view();
    if (!v) {
        return;
    }
    guimisc::restorer::QPainterFontChanger font(painter, slopeFontSize());
    const QPointF s = v->conv(QPointF(item()->startX(), item()->startY()));
    const QPointF e = v->conv(QPointF(item()->endX(), item()->endY()));
    // These are differences on the screen, where y grows downwards: dy < 0 means the end is drawn
    // above the start.
    const double dx = e.x() - s.x();
    const double dy = e.y() - s.y();
    const QPen magenta(Qt::magenta);
    TextMainViewHelper left(item()->startPoint(), m_left, v, magenta);
    TextMainViewHelper right(item()->endPoint(), m_right, v, magenta);
    // The subtractions below swap flags: AlignBottom (0x40) minus AlignTop (0x20) is AlignTop, and
    // AlignRight (2) minus AlignLeft (1) is AlignLeft. This works once per flag, so both must
    // start as right and bottom. With dx = 30 and dy = -20 the left label gets right and top, the
    // right label left and bottom.
    int leftAlignment = Qt::AlignRight | Qt::AlignBottom;
    int rightAlignment = Qt::AlignRight | Qt::AlignBottom;
    if (dy < 0) {
        leftAlignment -= Qt::AlignTop;
    }
    if (dx < 0) {
        leftAlignment -= Qt::AlignLeft;
    }
    if (dy > 0) {
        rightAlignment -= Qt::AlignTop;
    }
    if (dx > 0) {
        rightAlignment -= Qt::AlignLeft;
    }
    {
        // The inner block ends the life of this pen and brush change before the label is painted.
        guimisc::restorer::QPainterPenBrushChanger changer(painter, QPen(Qt::black, 3), QBrush(Qt::magenta));
        painter->drawEllipse(s, 3, 3);
    }
    left.setAlignment(leftAlignment);
    left.paint(painter, transform, area);
    {
        guimisc::restorer::QPainterPenBrushChanger changer(painter, QPen(Qt::black, 3), QBrush(Qt::green));
        painter->drawEllipse(e, 3, 3);
    }
    right.setAlignment(rightAlignment);
    right.paint(painter, transform, area);
}

} // namespace landforge
