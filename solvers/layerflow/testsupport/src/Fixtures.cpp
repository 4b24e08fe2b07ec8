/*
 * Builds small inputs for tests: one-based arrays, regular grids, and triangle meshes of polygons
 * with or without holes. The polygon path hands the rings to the Triangle library, then removes
 * the hole triangles itself and renumbers the remaining nodes. Triangles are kept as flat triples
 * of node numbers starting at 1, which the file writer and the grid code also expect.
 */
#include "layerflow/testsupport/Fixtures.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"

#include <triangle.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace lftest {

solver::FArray<double, 1> reals(const std::vector<double>& v)
{
    solver::FArray<double, 1> a(static_cast<std::int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int64_t>(i) + 1) = v[i];
    return a;
}

solver::FArray<std::int32_t, 1> ints(const std::vector<int>& v)
{
    solver::FArray<std::int32_t, 1> a(static_cast<std::int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int64_t>(i) + 1) = v[i];
    return a;
}

namespace {

// Point in polygon by the crossing rule.
bool inside(const Ring& ring, double x, double y)
{
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const double xi = ring[i].first, yi = ring[i].second, xj = ring[j].first, yj = ring[j].second;
        // The first test is true only if the edge's ends lie on different sides of y, so a
        // horizontal edge is skipped and the division never meets zero. For the edge (4,0)-(4,4)
        // and the point (1,2), the crossing is at x = 4, to the right of 1, and the state flips.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

} // namespace

Mesh gridMesh(int nx, int ny, double dx, double dy)
{
    Mesh m;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            m.x.push_back(dx * i);
            m.y.push_back(dy * j);
        }
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            // With nx = 3 the first cell has a = 1, b = 2, c = 4, d = 5 and gives 1 2 5 and 1 5 4,
            // both counterclockwise for positive spacings.
            const int a = j * nx + i + 1, b = a + 1, c = a + nx, d = c + 1;
            m.triangles.insert(m.triangles.end(), {a, b, d, a, d, c});
        }
    return m;
}

Mesh meshPolygon(const std::vector<std::pair<double, double>>& outline, double maxArea)
{
    return meshRegion({outline}, {}, maxArea);
}

Mesh meshRegion(const std::vector<Ring>& rings, const std::vector<std::pair<double, double>>& holePoints,
                double maxArea)
{
    std::vector<double> pts;
    std::vector<int> segs;
    for (const Ring& ring : rings) {
        // Points of all rings share one list, so each ring's segments are offset by the points
        // before it; the modulo below closes the ring back to its first point.
        const int base = static_cast<int>(pts.size() / 2);
        const int n = static_cast<int>(ring.size());
        for (int i = 0; i < n; ++i) {
            pts.push_back(ring[static_cast<std::size_t>(i)].first);
            pts.push_back(ring[static_cast<std::size_t>(i)].second);
            segs.push_back(base + i);
            segs.push_back(base + (i + 1) % n);
        }
    }
    triangleio_t in;
    // Fields not set below must be zero or null, as the library reads them as absent.
    std::memset(&in, 0, sizeof(in));
    in.pointlist = pts.data();
    in.numberofpoints = static_cast<int>(pts.size() / 2);
    in.segmentlist = segs.data();
    in.numberofsegments = static_cast<int>(segs.size() / 2);
    triangle_context* ctx = triangle_context_create();
    // Mesh the segments (p), count from zero (z), stay quiet (Q), keep angles of at least 30
    // degrees (q30) and limit the triangle area (a). The area is written with six decimals.
    const std::string switches = "pzQq30a" + std::to_string(maxArea);
    triangle_context_options(ctx, switches.c_str());
    Mesh m;
    // If the library fails, the mesh stays empty and no error is raised here, so callers should
    // check that it has nodes.
    if (triangle_mesh_create(ctx, &in) == TRI_OK) {
        triangleio_t out;
        std::memset(&out, 0, sizeof(out));
        triangle_mesh_copy(ctx, &out, 0, 0);
        for (int i = 0; i < out.numberofpoints; ++i) {
            m.x.push_back(out.pointlist[2 * i]);
            m.y.push_back(out.pointlist[2 * i + 1]);
        }
        for (int i = 0; i < 3 * out.numberoftriangles; ++i) m.triangles.push_back(out.trianglelist[i] + 1);
        for (void* p : {(void*)out.pointlist, (void*)out.trianglelist, (void*)out.segmentlist,
                        (void*)out.segmentmarkerlist, (void*)out.pointmarkerlist})
            triangle_free(p);
    }
    triangle_context_destroy(ctx);
    // The engine meshes the holes too: drop the triangles inside a ring that
    // holds a hole point, then the nodes no triangle uses.
    std::vector<const Ring*> holes;
    // Ring 0 is the outline and is never a hole; a hole point counts only if it lies in one of the
    // later rings.
    for (const auto& h : holePoints)
        for (std::size_t r = 1; r < rings.size(); ++r)
            if (inside(rings[r], h.first, h.second)) holes.push_back(&rings[r]);
    if (holes.empty()) return m;
    Mesh kept;
    // Indexed by the old node number; 0 means not kept yet, which cannot clash with a new number
    // because those start at 1.
    std::vector<int> renumber(m.x.size() + 1, 0);
    for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        double cx = 0, cy = 0;
        for (int k = 0; k < 3; ++k) {
            // The centroid decides for the whole triangle. This works because the ring edges are
            // segments of the mesh, so no triangle straddles them.
            cx += m.x[static_cast<std::size_t>(m.triangles[t + k] - 1)] / 3;
            cy += m.y[static_cast<std::size_t>(m.triangles[t + k] - 1)] / 3;
        }
        bool drop = false;
        for (const Ring* h : holes) drop = drop || inside(*h, cx, cy);
        if (drop) continue;
        for (int k = 0; k < 3; ++k) {
            const int n = m.triangles[t + k];
            if (renumber[static_cast<std::size_t>(n)] == 0) {
                kept.x.push_back(m.x[static_cast<std::size_t>(n - 1)]);
                kept.y.push_back(m.y[static_cast<std::size_t>(n - 1)]);
                renumber[static_cast<std::size_t>(n)] = kept.nnode();
            }
            kept.triangles.push_back(renumber[static_cast<std::size_t>(n)]);
        }
    }
    return kept;
}

void writeTriangleFiles(const std::string& stem, const Mesh& mesh)
{
    std::ofstream node(stem + ".node"), ele(stem + ".ele");
    // Seventeen digits let a double be read back exactly.
    node.precision(17);
    node << mesh.nnode() << " 2 0 0\n";
    for (int n = 1; n <= mesh.nnode(); ++n) {
        node << n << ' ' << mesh.x[std::size_t(n - 1)] << ' ' << mesh.y[std::size_t(n - 1)] << '\n';
    }
    const std::size_t nelem = mesh.triangles.size() / 3;
    ele << nelem << " 3 0\n";
    for (std::size_t e = 0; e < nelem; ++e) {
        ele << e + 1 << ' ' << mesh.triangles[3 * e] << ' ' << mesh.triangles[3 * e + 1] << ' '
            << mesh.triangles[3 * e + 2] << '\n';
    }
}

void resetGlobals()
{
    layerflow::resetConditions();
    layerflow::setConstantsBlock(layerflow::constants());
}

} // namespace lftest
