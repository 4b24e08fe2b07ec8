#pragma once

// Small inputs of the layerflow tests: 1-based arrays from lists, meshes
// of a polygon by the triangulation engine, and a fresh set of globals.

#include <solver/FArray.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lftest {

constexpr double kPi = 3.141592653589793;

solver::FArray<double, 1> reals(const std::vector<double>& v);
solver::FArray<std::int32_t, 1> ints(const std::vector<int>& v);

// A mesh: 1-based node coordinates and triangles.
struct Mesh {
    std::vector<double> x, y;   // node n at index n - 1
    std::vector<int> triangles; // three 1-based node numbers per triangle
    int nnode() const { return static_cast<int>(x.size()); }
};

// A regular mesh of nx x ny nodes dx and dy apart from the origin, node
// (i, j) numbered j * nx + i + 1, two counter-clockwise triangles per cell
// split along the diagonal from (i, j) to (i + 1, j + 1).
Mesh gridMesh(int nx, int ny, double dx, double dy);

// Meshes the polygon (closed, counter-clockwise) with triangles of at most
// maxArea by the triangulation engine.
Mesh meshPolygon(const std::vector<std::pair<double, double>>& outline, double maxArea);

// Meshes the region inside the closed rings (the first the outline, the
// others inner boundaries) less the holes that contain the hole points.
using Ring = std::vector<std::pair<double, double>>;
Mesh meshRegion(const std::vector<Ring>& rings, const std::vector<std::pair<double, double>>& holePoints,
                double maxArea);

// The mesh as the node and element files of the Triangle mesh generator
// (`stem`.node, `stem`.ele), the layouts umbo_casebuilder reads.
void writeTriangleFiles(const std::string& stem, const Mesh& mesh);

// Resets the global conditions and the constants block.
void resetGlobals();

} // namespace lftest
