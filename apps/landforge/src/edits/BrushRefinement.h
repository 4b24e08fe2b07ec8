#pragma once

#include "tin/core/Edge.h"
#include "tin/core/Point.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace landforge {

using PointList = std::vector<std::shared_ptr<tin::core::Point>>;

// The points from p1 to p2: the ends, and between them ceil(len / h) - 1
// equally spaced points of the point factory when the edge is at least s
// long. A size of 0 or less leaves every edge whole.
PointList splitSegment(const std::shared_ptr<tin::core::Point>& p1, const std::shared_ptr<tin::core::Point>& p2,
                       double s, double h);
tin::core::Tin fanTriangles(const std::shared_ptr<tin::core::Point>& apex, const PointList& list);
// Fills the region between two lists that share one end point.
tin::core::Tin subdivideTriangle2(const PointList& l1, const PointList& l2);
tin::core::Tin subdivideTriangle3(const PointList& e1, const PointList& e2, const PointList& e3, double s, double h);
tin::core::Tin refineTriangle(const std::shared_ptr<tin::core::Triangle>& t, double s, double h);
tin::core::Tin refineTriangles(const std::vector<std::shared_ptr<tin::core::Triangle>>& list, double s, double h);
// An upper bound of the triangles that refineTriangles would make.
double refinedTriangleBound(const std::vector<std::shared_ptr<tin::core::Triangle>>& list, double s, double h);

std::shared_ptr<tin::core::Point> centroidPoint(const std::shared_ptr<tin::core::Point>& p1,
                                                const std::shared_ptr<tin::core::Point>& p2,
                                                const std::shared_ptr<tin::core::Point>& p3);
tin::core::Tin subdividePeripheryTriangle1(const tin::core::Edge& e, const std::shared_ptr<tin::core::Point>& o,
                                           double s, double h);
tin::core::Tin subdividePeripheryTriangle2(const tin::core::Edge& e, const tin::core::Edge& f, double s, double h);
tin::core::Tin subdividePeripheryTriangle3(const tin::core::Edge& e1, const tin::core::Edge& e2,
                                           const tin::core::Edge& e3, double s, double h);

tin::core::Polygon brushSquarePolygon(const tin::core::Point& p, double size);
// The region the square sweeps from previous to current, less the square
// at current; empty when the two coincide.
tin::core::Polygon sweptBrushPolygon(const tin::core::Point& previous, const tin::core::Point& current, double size);

// While one lives, the points that the refinement and the repair make
// anew through the point factory are added to the set.
class NewPointCollector {
public:
    explicit NewPointCollector(std::unordered_set<const tin::core::Point*>* points);
    ~NewPointCollector();
    NewPointCollector(const NewPointCollector&) = delete;
    NewPointCollector& operator=(const NewPointCollector&) = delete;
};

// The most triangles a brush stroke may add before it is refused.
constexpr double kMaxBrushTriangles = 4.0e6;

} // namespace landforge
