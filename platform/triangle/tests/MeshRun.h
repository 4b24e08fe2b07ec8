/*
 * Meshes a point set in one call and keeps the result in vectors, so that no engine memory has to
 * be managed by the caller. run() points an input struct at its own parameters, creates the mesh
 * in a fresh context, and moves the result through library arrays into the vectors. The other
 * methods read just those vectors, as flat arrays with two values per point and three indices per
 * triangle. They use the indices as zero-based, so the switches must ask for that numbering. When
 * creation fails the vectors stay empty, so check createCode first.
 */
#pragma once

#include <triangle.h>

#include <cstring>
#include <string>
#include <vector>

// Test helper: runs the engine on plain vectors and copies the result out.
struct MeshRun {
    int createCode = -1;
    // Stays -1 when creation fails, because no copy is attempted then.
    int copyCode = -1;
    std::vector<double> points;
    std::vector<int> triangles;
    // Three entries per triangle, in step with triangles; a negative entry means that no triangle
    // lies across that edge.
    std::vector<int> neighbors;
    std::vector<int> segments;
    std::vector<int> segmentMarkers;
    std::vector<int> edges;
    std::vector<int> edgeMarkers;

    // The vectors are taken by value because the input struct needs mutable pointers, and these
    // copies live until the return.
    static MeshRun run(const std::string& switches, std::vector<double> pts, std::vector<int> segs = {},
                       std::vector<int> markers = {})
    {
        MeshRun r;
        triangleio_t in;
        // Fields not set below must read as null lists and zero counts.
        std::memset(&in, 0, sizeof(in));
        in.pointlist = pts.empty() ? nullptr : pts.data();
        in.numberofpoints = static_cast<int>(pts.size() / 2);
        in.segmentlist = segs.empty() ? nullptr : segs.data();
        in.numberofsegments = static_cast<int>(segs.size() / 2);
        // The marker list has no count of its own here: give one marker per segment, or none at
        // all.
        in.segmentmarkerlist = markers.empty() ? nullptr : markers.data();

        triangle_context* ctx = triangle_context_create();
        triangle_context_options(ctx, switches.c_str());
        r.createCode = triangle_mesh_create(ctx, &in);
        if (r.createCode == TRI_OK) {
            triangleio_t out;
            // Lists that the copy does not fill must stay null for the checks below.
            std::memset(&out, 0, sizeof(out));
            r.copyCode = triangle_mesh_copy(ctx, &out, 1, 1);
            r.points.assign(out.pointlist, out.pointlist + 2 * out.numberofpoints);
            r.triangles.assign(out.trianglelist, out.trianglelist + 3 * out.numberoftriangles);
            if (out.neighborlist) {
                r.neighbors.assign(out.neighborlist, out.neighborlist + 3 * out.numberoftriangles);
            }
            if (out.segmentlist) {
                r.segments.assign(out.segmentlist, out.segmentlist + 2 * out.numberofsegments);
                r.segmentMarkers.assign(out.segmentmarkerlist, out.segmentmarkerlist + out.numberofsegments);
            }
            if (out.edgelist) {
                r.edges.assign(out.edgelist, out.edgelist + 2 * out.numberofedges);
                r.edgeMarkers.assign(out.edgemarkerlist, out.edgemarkerlist + out.numberofedges);
            }
            // The vectors hold their own copies by now, so the library's arrays can be released.
            for (void* p :
                 {(void*)out.pointlist, (void*)out.trianglelist, (void*)out.neighborlist, (void*)out.segmentlist,
                  (void*)out.segmentmarkerlist, (void*)out.edgelist, (void*)out.edgemarkerlist}) {
                triangle_free(p);
            }
        }
        triangle_context_destroy(ctx);
        return r;
    }

    int pointCount() const { return static_cast<int>(points.size() / 2); }
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    double x(int i) const { return points[2 * i]; }
    double y(int i) const { return points[2 * i + 1]; }

    double triangleArea(int t) const
    {
        const int a = triangles[3 * t], b = triangles[3 * t + 1], c = triangles[3 * t + 2];
        // Signed: (0, 0), (4, 0), (0, 3) gives 6, and swapping the last two points gives -6.
        return 0.5 * ((x(b) - x(a)) * (y(c) - y(a)) - (y(b) - y(a)) * (x(c) - x(a)));
    }

    double totalArea() const
    {
        double s = 0;
        for (int t = 0; t < triangleCount(); ++t) {
            // The areas keep their sign, so a clockwise triangle lowers the sum.
            s += triangleArea(t);
        }
        return s;
    }

    // Marker of the output segment joining the points at the two positions,
    // -1 when there is none.
    int segmentMarkerAt(double x0, double y0, double x1, double y1) const
    {
        for (size_t s = 0; s < segmentMarkers.size(); ++s) {
            const int a = segments[2 * s], b = segments[2 * s + 1];
            // Either direction matches, but the coordinates must be exactly equal, with no
            // tolerance.
            if ((x(a) == x0 && y(a) == y0 && x(b) == x1 && y(b) == y1) ||
                (x(a) == x1 && y(a) == y1 && x(b) == x0 && y(b) == y0)) {
                return segmentMarkers[s];
            }
        }
        return -1;
    }
};
