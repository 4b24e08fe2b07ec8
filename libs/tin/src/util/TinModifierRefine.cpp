/*
 * Refines a TIN's mesh with the Triangle library. The distinct corners and edges become flat
 * arrays, with the edges as segments that the new mesh must respect, and the output triangles are
 * built into a new TIN. Elevations do not pass through the library: each output point gets its
 * height by interpolation on the input TIN.
 */
#include "tin/util/TinModifier.h"

#include <unordered_set>
#include <vector>

#include <meshworker/TriangleProcess.h>

#include "util/TriangleBridge.h"

namespace tin {
namespace util {

namespace {

// The z switch makes Triangle count from zero, on which both the ids used as segment ends and the
// look-ups through trianglelist rely.
const char* const REFINE_SWITCHES = "epjzQYa10";

} // namespace

core::Tin TinModifier::refine(const core::Tin& tin, bool* ok)
{
    if (tin.empty()) {
        if (ok) *ok = true;
        return core::Tin();
    }
    const std::vector<std::shared_ptr<core::Triangle>> triangles(tin.allTriangles().begin(), tin.allTriangles().end());
    // Sets of shared pointers list a shared corner or edge once: two triangles with a common edge
    // give 4 points and 5 edges, not 6 and 6.
    std::unordered_set<std::shared_ptr<core::Point>> points;
    std::unordered_set<std::shared_ptr<core::Edge>> edges;
    for (const auto& t : triangles) {
        for (int i = 0; i < 3; ++i) {
            points.insert(t->point(i));
            edges.insert(t->edge(i));
        }
    }

    std::vector<double> coordinates;
    coordinates.reserve(points.size() * 2);
    int index = 0;
    for (const auto& p : points) {
        coordinates.push_back(p->x());
        coordinates.push_back(p->y());
        // The id is the point's place in the array, with point n at entries 2n and 2n + 1. It
        // replaces the id that the input TIN's point had.
        p->setId(index++);
    }
    std::vector<int> segments;
    std::vector<int> markers;
    segments.reserve(edges.size() * 2);
    markers.reserve(edges.size());
    for (const auto& e : edges) {
        segments.push_back(e->point(0)->id());
        segments.push_back(e->point(1)->id());
        markers.push_back(e->id());
    }

    OutputGuard run;
    const triangleio_t& out = run.out;
    meshworker::TriangleProcess::execute(REFINE_SWITCHES, coordinates, {}, segments, markers, {}, {}, &run.out, true);
    core::Tin result;
    std::vector<core::Point> values;
    values.reserve(static_cast<std::size_t>(out.numberofpoints));
    for (int j = 0; j < out.numberofpoints; ++j) {
        core::Point v(out.pointlist[2 * j], out.pointlist[2 * j + 1], 0.0, core::Point::UNDEFINED_ID);
        tin.interpolateElevation(&v);
        values.push_back(v);
    }
    for (int k = 0; k < out.numberoftriangles; ++k) {
        const int* c = out.trianglelist + 3 * k;
        result.addTriangle(values[c[0]], values[c[1]], values[c[2]]);
    }
    if (ok) *ok = true;
    return result;
}

} // namespace util
} // namespace tin
