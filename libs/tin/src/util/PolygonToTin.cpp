/*
 * Triangulates a polygon's interior into a flat TIN at elevation 0, by passing its sides to the
 * triangulation engine as fixed segments and copying the resulting triangles back.
 */
#include "tin/util/PolygonToTin.h"

#include <cstring>

#include <meshworker/TriangleProcess.h>

#include "util/TriangleBridge.h"

namespace tin {
namespace util {

core::Tin PolygonToTin::convert(const core::Polygon& polygon)
{
    const std::vector<core::Point2D> points = polygon.points();
    const int n = static_cast<int>(points.size());
    const core::Rect box = polygon.boundingRect();
    // Coordinates are taken relative to the box centre to keep digits in the engine's arithmetic:
    // x from 500000 to 500010 becomes -5 to 5, and cx is added back on output.
    const double cx = (box.xMin() + box.xMax()) * 0.5;
    const double cy = (box.yMin() + box.yMax()) * 0.5;

    std::vector<double> coordinates;
    coordinates.reserve(2 * points.size());
    for (const core::Point2D& p : points) {
        coordinates.push_back(p.x() - cx);
        coordinates.push_back(p.y() - cy);
    }
    std::vector<int> segments;
    segments.reserve(2 * points.size());
    for (int i = 0; i + 1 < n; ++i) {
        segments.push_back(i);
        segments.push_back(i + 1);
    }
    // Closes the ring: four points give 0-1, 1-2, 2-3 and then 3-0.
    if (n > 0) {
        segments.push_back(n - 1);
        segments.push_back(0);
    }

    OutputGuard run;
    const triangleio_t& out = run.out;
    // The p switch enforces the segments and z numbers points from zero, as the segment list does.
    meshworker::TriangleProcess::execute("epjzQ", coordinates, std::vector<int>(), segments, std::vector<int>(),
                                         std::vector<int>(), std::vector<int>(), &run.out, true);
    core::Tin result;
    const int* tri = out.trianglelist;
    for (int t = 0; t < out.numberoftriangles; ++t, tri += 3) {
        core::Point corners[3] = {core::Point(0, 0, 0.0), core::Point(0, 0, 0.0), core::Point(0, 0, 0.0)};
        for (int k = 0; k < 3; ++k) {
            // Corners come from the output's own points, since the engine adds vertices where
            // sides cross.
            const core::Point2D p = outputPoint(out, tri[k]);
            corners[k] = core::Point(cx + p.x(), cy + p.y(), 0.0);
        }
        result.addTriangle(corners[0], corners[1], corners[2]);
    }
    return result;
}

} // namespace util
} // namespace tin
