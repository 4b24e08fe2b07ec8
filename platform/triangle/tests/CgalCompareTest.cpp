// Random point sets with segments: the engine's triangles are those of
// CGAL's own constrained Delaunay triangulation of the same points and
// segments, built with CGAL's plain types.
#include "MeshRun.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// Builds one mesh with the engine and one with CGAL from the same input, then compares them as
// sets of corner-index triples. Input indices are the common language: the engine must return the
// points unchanged, and each CGAL vertex carries its index as info.
typedef CGAL::Exact_predicates_inexact_constructions_kernel K;
typedef CGAL::Triangulation_vertex_base_with_info_2<int, K> Vb;
typedef CGAL::Constrained_triangulation_face_base_2<K> Fb;
typedef CGAL::Triangulation_data_structure_2<Vb, Fb> Tds;
typedef CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag> Cdt;

// Makes a triple independent of starting corner and orientation: (7, 2, 5) and (5, 7, 2) both
// become {2, 5, 7}.
std::array<int, 3> sorted(int a, int b, int c)
{
    std::array<int, 3> t = {a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

TEST(CgalCompare, RandomPointsWithSegmentsMatchCgal)
{
    // The square's corners, three segments across it, random points.
    std::vector<double> pts = {0,   0,     1000, 0,     1000, 1000,  0,   1000,  50,  150.5,
                               950, 150.5, 200,  500.5, 700,  900.5, 100, 850.5, 400, 820.5};
    // The three inner segments don't cross one another; a crossing would add a vertex that has no
    // input index.
    std::vector<int> segs = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 6, 7, 8, 9};
    std::mt19937 gen(77);
    std::uniform_real_distribution<double> d(1.0, 999.0);
    for (int i = 0; i < 20000; ++i) {
        pts.push_back(d(gen));
        pts.push_back(d(gen));
    }
    const MeshRun r = MeshRun::run("pjzQ", pts, segs);
    ASSERT_EQ(r.createCode, TRI_OK);
    // Triangle indices can be compared with CGAL's only if no point was dropped, added or moved.
    ASSERT_EQ(r.points, pts);
    std::set<std::array<int, 3>> ours;
    for (int t = 0; t < r.triangleCount(); ++t) {
        ours.insert(sorted(r.triangles[3 * t], r.triangles[3 * t + 1], r.triangles[3 * t + 2]));
    }

    Cdt cdt;
    std::vector<std::pair<K::Point_2, int>> input;
    for (std::size_t i = 0; i < pts.size() / 2; ++i) input.emplace_back(K::Point_2(pts[2 * i], pts[2 * i + 1]), int(i));
    // Range insertion may reorder the points, so the info, not the insertion order, identifies a
    // vertex.
    cdt.insert(input.begin(), input.end());
    std::vector<Cdt::Vertex_handle> vertex(input.size());
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) vertex[v->info()] = v;
    for (std::size_t s = 0; s < segs.size(); s += 2) cdt.insert_constraint(vertex[segs[s]], vertex[segs[s + 1]]);
    std::set<std::array<int, 3>> theirs;
    // The ring is the convex hull, so the finite faces cover just the square and none needs
    // filtering out as exterior.
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        theirs.insert(sorted(f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()));
    }
    EXPECT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs);
}

} // namespace
