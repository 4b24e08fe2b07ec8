#pragma once

// The directed edges of a counter-clockwise triangle mesh, by start node.

#include "layerflow/mesh/Grid.h"

#include <cstdint>
#include <vector>

namespace layerflow {

class DirectedEdges {
public:
    explicit DirectedEdges(const Grid& grid);

    struct Range {
        const std::int32_t* b;
        const std::int32_t* e;
        const std::int32_t* begin() const { return b; }
        const std::int32_t* end() const { return e; }
    };

    // End nodes of the directed edges that leave node a (a repeated end
    // when two triangles share the directed edge).
    Range targets(std::int32_t a) const;
    bool has(std::int32_t a, std::int32_t b) const;
    // a -> b is an edge of a triangle and no triangle has b -> a.
    bool isBoundary(std::int32_t a, std::int32_t b) const { return has(a, b) && !has(b, a); }

private:
    std::vector<std::int64_t> start_;
    std::vector<std::int32_t> to_;
};

} // namespace layerflow
