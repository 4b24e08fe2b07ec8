#pragma once

#include <memory>
#include <vector>

#include "tin/core/Point.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"

namespace tin {
namespace util {

// Operations that derive or edit TINs. Each group of operations has its own
// source file.
class TinModifier {
public:
    // Local edits.
    static core::Tin clipByPolygon(const core::Tin& tin, const core::Polygon& polygon);
    static void divideTriangle(core::Tin* tin, const std::shared_ptr<core::Triangle>& triangle,
                               const std::shared_ptr<core::Point>& point);
    static void divideTriangleAndNeighbors(core::Tin* tin, const std::shared_ptr<core::Triangle>& triangle,
                                           const std::shared_ptr<core::Point>& point);
    static core::Tin leastCoverage(const core::Tin& bigTin, const core::Tin& smallTin);

    // Refinement.
    static core::Tin refine(const core::Tin& tin, bool* ok);

    // Overlay of a second TIN on a first: add keeps the higher surface, sub
    // the lower, overwrite the second where both lie. The success flag is
    // false (and the result empty) when the overlay fails; the optional
    // outputs receive the triangles taken from the second TIN and the
    // triangles added to and removed from the first.
    static core::Tin add(const core::Tin& first, const core::Tin& second,
                         const std::vector<const geos::geom::Polygon*>& polygons, bool* ok,
                         core::Tin* takenFromSecond = nullptr, core::Tin* addedTriangles = nullptr,
                         core::Tin* removedTriangles = nullptr);
    static core::Tin add(const core::Tin& first, const core::Tin& second, bool* ok,
                         core::Tin* takenFromSecond = nullptr, core::Tin* addedTriangles = nullptr,
                         core::Tin* removedTriangles = nullptr);
    static core::Tin addOver(const core::Tin& first, const core::Tin& second, bool* ok,
                             core::Tin* takenFromSecond = nullptr, core::Tin* addedTriangles = nullptr,
                             core::Tin* removedTriangles = nullptr);
    static core::Tin sub(const core::Tin& first, const core::Tin& second,
                         const std::vector<const geos::geom::Polygon*>& polygons, bool* ok,
                         core::Tin* takenFromSecond = nullptr, core::Tin* addedTriangles = nullptr,
                         core::Tin* removedTriangles = nullptr);
    static core::Tin sub(const core::Tin& first, const core::Tin& second, bool* ok,
                         core::Tin* takenFromSecond = nullptr, core::Tin* addedTriangles = nullptr,
                         core::Tin* removedTriangles = nullptr);
    static core::Tin subOver(const core::Tin& first, const core::Tin& second, bool* ok,
                             core::Tin* takenFromSecond = nullptr, core::Tin* addedTriangles = nullptr,
                             core::Tin* removedTriangles = nullptr);
    static core::Tin overwrite(const core::Tin& first, const core::Tin& second, bool* ok,
                               core::Tin* takenFromSecond = nullptr, core::Tin* addedTriangles = nullptr,
                               core::Tin* removedTriangles = nullptr);
    static core::Tin overwrite_deleteLonelyRegions(const core::Tin& first, const core::Tin& second, bool* ok,
                                                   core::Tin* takenFromSecond = nullptr,
                                                   core::Tin* addedTriangles = nullptr,
                                                   core::Tin* removedTriangles = nullptr);

    // Cut and fill.
    static void calculateDifferences(const core::Tin& first, const core::Tin& second, bool* ok, double* secondAbove,
                                     double* secondBelow);

private:
    TinModifier() = delete;
    static void divideTriangleOnEdge(core::Tin* from, core::Tin* to, const std::shared_ptr<core::Triangle>& triangle,
                                     const std::shared_ptr<core::Point>& point, int edgeIndex);
    static void divideTriangleInThree(core::Tin* from, core::Tin* to, const std::shared_ptr<core::Triangle>& triangle,
                                      const std::shared_ptr<core::Point>& point);
};

} // namespace util
} // namespace tin
