#include "crosssections/CrossSectionItem.h"

#include "crosssections/CrossSectionItemController.h"
#include "draw/MainViewHelpers.h"
#include "geodata/GeoDataGroupItem.h"
#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataTopItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "tinitem/TinItem.h"

#include "guimisc/restorer/QPainterFontChanger.h"
#include "guimisc/restorer/QPainterPenBrushChanger.h"
#include "guimisc/xml/DoubleContainer.h"
#include "guimisc/xml/StringContainer.h"
#include "mvc/core/View.h"
#include "tin/core/Edge.h"
#include "tin/core/Edge2D.h"
#include "tin/core/Tin.h"

#include <QPainter>
#include <QPolygonF>
#include <QStandardItem>

#include <algorithm>
#include <cmath>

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

EditModeMainWindowModelRootItem* rootOf(const mvc::core::ModelItem* item)
{
    mvc::core::ModelItem* group = item->parentItem();
    return group ? dynamic_cast<EditModeMainWindowModelRootItem*>(group->parentItem()) : nullptr;
}

// An edge whose direction differs from the segment's by less than this sine
// counts as lying along it: its crossing parameter is undefined or
// meaningless.
constexpr double kParallelSine = 1e-10;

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
    impl_->start = planPoint(path.front().x(), path.front().y());
    impl_->end = planPoint(path.back().x(), path.back().y());
}

tin::core::Polyline CrossSectionItem::polyline(bool extended) const
{
    Point a = impl_->start;
    Point b = impl_->end;
    if (extended) {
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
    const double cx = dx * (e.x() - s.x());
    const double cy = dy * (e.y() - s.y());
    const double c = std::abs(cy) > std::abs(cx) ? cy : cx;
    return c > 0 ? d : -d;
}

std::vector<Point> CrossSectionItem::profilePoints(const Point& a, const Point& b, const tin::core::Tin& tin)
{
    std::vector<Point> points;
    if (tin.empty()) {
        return points;
    }
    const tin::core::Polyline line{Point2D(a.x(), a.y(), -1), Point2D(b.x(), b.y(), -1)};
    for (const Point* end : {&a, &b}) {
        double z = 0;
        if (tin.interpolatedElevation(*end, &z)) {
            points.emplace_back(end->x(), end->y(), z);
        }
    }
    const double sx = b.x() - a.x();
    const double sy = b.y() - a.y();
    const double segmentSqr = sx * sx + sy * sy;
    for (const std::shared_ptr<tin::core::Edge>& edge : tin.findEdgesIntersectPolyline(line)) {
        const Point& p1 = *edge->point1();
        const Point& p2 = *edge->point2();
        const double ex = p2.x() - p1.x();
        const double ey = p2.y() - p1.y();
        const double cross = ex * sy - ey * sx;
        if (std::abs(cross) <= kParallelSine * std::sqrt((ex * ex + ey * ey) * segmentSqr)) {
            // Along the segment (or a segment of no length): the edge's ends
            // that lie on the segment, with their own elevations.
            for (const Point* p : {&p1, &p2}) {
                const double t = segmentSqr > 0 ? ((p->x() - a.x()) * sx + (p->y() - a.y()) * sy) / segmentSqr : 0;
                const bool on = segmentSqr > 0 ? (t >= 0 && t <= 1) : (p->x() == a.x() && p->y() == a.y());
                if (on) {
                    points.emplace_back(p->x(), p->y(), p->elevation());
                }
            }
            continue;
        }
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
    EditModeMainWindowModelRootItem* root = rootOf(this);
    return root ? lhTableOf(root->tinItem()->tin(), extended) : std::vector<CrossSectionLhTableRow>();
}

std::vector<CrossSectionLhTableRow> CrossSectionItem::originalLhTable(bool extended) const
{
    EditModeMainWindowModelRootItem* root = rootOf(this);
    return root ? lhTableOf(root->baseTinItem()->tin(), extended) : std::vector<CrossSectionLhTableRow>();
}

bool CrossSectionItem::intersectsTin(const tin::core::Tin& tin) const
{
    return !tin.findTrianglesIntersectPolyline(polyline(false)).empty();
}

CrossSectionItem::PolylineLs CrossSectionItem::polylineIntersectionLs() const
{
    PolylineLs result;
    EditModeMainWindowModelRootItem* root = rootOf(this);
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
    EditModeMainWindowModelRootItem* root = rootOf(this);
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
    doPaintMainView(painter, transform, area);
    mvc::core::View* v = view();
    if (!v) {
        return;
    }
    guimisc::restorer::QPainterFontChanger font(painter, slopeFontSize());
    const QPointF s = v->conv(QPointF(item()->startX(), item()->startY()));
    const QPointF e = v->conv(QPointF(item()->endX(), item()->endY()));
    const double dx = e.x() - s.x();
    const double dy = e.y() - s.y();
    const QPen magenta(Qt::magenta);
    TextMainViewHelper left(item()->startPoint(), m_left, v, magenta);
    TextMainViewHelper right(item()->endPoint(), m_right, v, magenta);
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
