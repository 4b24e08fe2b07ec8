#pragma once

#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

namespace tinshrink {

struct Vertex {
    double x;
    double y;
    double z;
};

// A TIN by index: distinct vertices and facets of three vertex indices.
struct IndexedTin {
    std::vector<Vertex> vertices;
    std::vector<std::array<int, 3>> facets;
};

// An input that is no TIN (an edge of three facets, two vertices at one plan
// position, a crossing of outline or feature edges).
class NotATinError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sides of the input: outline sides (one facet) and the inner sides where the
// facets fold to an angle below angleThreshold degrees (180 for a plane; a
// negative threshold finds none), both facets at least minimumArea in plan,
// grouped into connected lines of which those shorter in plan than lineLength
// are dropped (none when lineLength is negative).
struct Sides {
    std::vector<std::array<int, 2>> outline;
    std::vector<std::array<int, 2>> features;
};
Sides findSides(const IndexedTin& tin, double minimumArea, double lineLength, double angleThreshold);

// Greedy thinning: starts from the constrained Delaunay triangulation of the
// outline and feature sides and inserts, one at a time, the vertex farthest
// from the surface in the vertical, until no vertex is farther than
// maximumError. The result's facets refer to the input's vertices.
// progress receives the share of the work done, 0 to 1.
std::vector<std::array<int, 3>> thin(const IndexedTin& tin, const Sides& sides, double maximumError,
                                     const std::function<void(double)>& progress);

} // namespace tinshrink
