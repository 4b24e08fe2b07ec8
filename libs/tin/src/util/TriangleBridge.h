#pragma once

#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <triangle.h>

#include "tin/core/Breakline.h"
#include "tin/core/Edge.h"
#include "core/FlatMap.h"
#include "tin/core/Point.h"
#include "tin/core/PointRing.h"
#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"
#include "tin/core/AssertError.h"

// Between shared TIN objects and the flat arrays of the triangulation engine.
namespace tin {
namespace util {

struct PositionEqual {
    bool operator()(const core::Point2D& a, const core::Point2D& b) const { return a.x() == b.x() && a.y() == b.y(); }
};

// Registered point per exact plane position.
using PositionMap =
    core::FlatMap<core::Point2D, std::shared_ptr<core::Point>, core::Point2DIHash, PositionEqual, core::VacantValue>;
// Segments already written, as ordered pairs of registered points.
using SegmentSet = std::unordered_set<core::Breakline, core::BreaklineHash, core::BreaklineEqual>;
// Output point with the triangles at it.
using Candidate = std::pair<std::shared_ptr<core::Point>, std::vector<std::shared_ptr<core::Triangle>>>;
using PointEdgesMap = std::unordered_map<std::shared_ptr<core::Point>, std::vector<std::shared_ptr<core::Edge>>>;

// Filling the input. A registered point's id becomes its array index.
void registerPoint(const std::shared_ptr<core::Point>& p, std::vector<double>& coordinates,
                   std::vector<std::shared_ptr<core::Point>>& indexList, PositionMap& positions);
void registerPoints(const std::vector<std::shared_ptr<core::Point>>& points, std::vector<double>& coordinates,
                    std::vector<std::shared_ptr<core::Point>>& indexList, PositionMap& positions);
void registerRingPoints(const core::PointRing& ring, std::vector<double>& coordinates,
                        std::vector<std::shared_ptr<core::Point>>& indexList, PositionMap& positions);
void addSegment(const std::shared_ptr<core::Point>& a, const std::shared_ptr<core::Point>& b, int marker,
                std::vector<int>& segments, std::vector<int>& markers, const PositionMap& positions,
                SegmentSet& segmentSet);
void addBreaklineSegments(const std::vector<std::shared_ptr<core::Breakline>>& breaklines, int marker,
                          std::vector<int>& segments, std::vector<int>& markers, const PositionMap& positions,
                          SegmentSet& segmentSet);
void addRingSegments(const core::PointRing& ring, int marker, std::vector<int>& segments, std::vector<int>& markers,
                     const PositionMap& positions, SegmentSet& segmentSet);

// Reading the output.
// Throws AssertError when nothing is registered at p.
std::shared_ptr<core::Point> getPointAt(const core::Point2D& p, const PositionMap& positions);
core::Point2D outputPoint(const triangleio_t& out, int i);
core::Point2D triangleCentroid(const triangleio_t& out, const int* corners);
// The reference TIN's point at p (chosen by the hint), else a registered point
// at p with the TIN's elevation there; throws AssertError when it has none.
std::shared_ptr<core::Point> getOrCreatePoint(const core::Point2D& p, const core::Tin& reference,
                                              const core::Point2D& hint);
std::shared_ptr<core::Point> getOrCreatePoint(const triangleio_t& out, int i, const core::Tin& reference,
                                              const core::Point2D& hint);
// One candidate per TIN point or per surface level at p.
std::vector<Candidate> getOrCreatePoints(const core::Point2D& p, const core::Tin& reference);
// Releases every array of an output record and nulls it.
void freeTriangleOutput(triangleio_t& out);

// An output record, empty at first and freed when it goes out of scope.
struct OutputGuard {
    triangleio_t out;
    OutputGuard() { std::memset(&out, 0, sizeof(out)); }
    ~OutputGuard() { freeTriangleOutput(out); }
    OutputGuard(const OutputGuard&) = delete;
    OutputGuard& operator=(const OutputGuard&) = delete;
};

// Rings.
std::vector<std::shared_ptr<core::PointRing>> ringsFromMarkedEdges(const triangleio_t& out, const core::PointSet& set,
                                                                   const core::Tin& reference, int marker);
// Consumes the map; the map must hold closed loops.
std::vector<std::shared_ptr<core::PointRing>> buildRingsFromEdgeMap(PointEdgesMap& map);

} // namespace util
} // namespace tin
