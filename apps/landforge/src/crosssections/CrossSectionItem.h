#pragma once

#include "draw/OtherViewHelpers.h"

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemView.h"
#include "tin/core/Point.h"
#include "tin/core/Point2D.h"
#include "tin/core/Polygon.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tin {
namespace core {
class Tin;
}
} // namespace tin

namespace landforge {

class CrossSectionItemController;
class GeoDataPolygonItem;
class GeoDataPolylineItem;

// A named straight line between two plan points of an edit-mode project,
// a child of the cross-section group. It keeps only its name and its two
// ends (elevation 0, id -1); profiles and crossings are computed on demand.
class CrossSectionItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    using PolylineLs = std::unordered_map<GeoDataPolylineItem*, std::vector<double>>;
    using PolygonLs = std::vector<std::pair<GeoDataPolygonItem*, std::vector<std::pair<double, double>>>>;

    CrossSectionItem(const QString& name, const tin::core::Point& start, const tin::core::Point& end,
                     mvc::core::ModelItem* parent);
    // The loading form: empty name, both ends at (0, 0).
    explicit CrossSectionItem(mvc::core::ModelItem* parent);
    ~CrossSectionItem() override;

    CrossSectionItemController* itemController() const;

    QString name() const;
    // The caption is left as it is (the browser already shows the text).
    void setName(const QString& name);
    const tin::core::Point& startPoint() const;
    const tin::core::Point& endPoint() const;
    double startX() const;
    double startY() const;
    double endX() const;
    double endY() const;
    // {start, end}.
    std::vector<tin::core::Point2D> path() const;
    // start := first, end := last point; those between are ignored. The path
    // must not be empty.
    void setPath(const std::vector<tin::core::Point2D>& path);
    // The line from start to end, or, extended, from 2 start - end to
    // 2 end - start.
    tin::core::Polyline polyline(bool extended) const;
    // Plan distance from the start, negative behind it: the sign is that of
    // the larger (in magnitude) of the two terms of the dot product with the
    // section's direction, and a zero term counts as behind.
    double distanceFromStart(const tin::core::Point2DI& p) const;

    // The profile on the TIN: one row per profile point of the line (or of
    // the extended line), L measured from the start, sorted by L.
    std::vector<CrossSectionLhTableRow> lhTableOf(const tin::core::Tin* tin, bool extended) const;
    // lhTableOf on the edited TIN ("Tin") and on the base TIN ("BaseTin")
    // of the edit-mode root; empty outside an edit-mode tree.
    std::vector<CrossSectionLhTableRow> lhTable(bool extended) const;
    std::vector<CrossSectionLhTableRow> originalLhTable(bool extended) const;
    // Whether the TIN has a triangle that the (unextended) line meets.
    bool intersectsTin(const tin::core::Tin& tin) const;

    // For every geodata polyline of the project (groups and polylines in
    // child order), the L values where the extended line meets it, in the
    // order of the intersection; an empty list when they do not meet.
    PolylineLs polylineIntersectionLs() const;
    // For the polygons of the groups with the name key, last polygon first:
    // the (lower L, upper L) pieces of the line inside each polygon that the
    // line enters.
    PolygonLs polygonIntersectionLs(const QString& groupName) const;

    // The profile points of the segment a-b on the TIN: the ends where the
    // TIN has an elevation, then the crossing with every TIN edge that the
    // segment meets (touching counts; found through the spatial index in
    // short boxes along the segment). An edge lying along the segment gives
    // its end points that lie on the segment instead of a crossing.
    static std::vector<tin::core::Point> profilePoints(const tin::core::Point& a, const tin::core::Point& b,
                                                       const tin::core::Tin& tin);

    QString itemTypeName() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    QRectF myBoundingBox() const override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Draws a section as a thick black line; while it is selected, the start
// (magenta, "L") and the end (green, "R") are marked.
class CrossSectionItemView : public mvc::core::ModelItemViewT<CrossSectionItem> {
public:
    explicit CrossSectionItemView(const CrossSectionItem* item);
    ~CrossSectionItemView() override;

protected:
    void doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const override;
    void doPaintMainViewOnSelected(QPainter* painter, const QTransform& transform, const QRectF& area) const override;

private:
    QString m_left;
    QString m_right;
};

} // namespace landforge
