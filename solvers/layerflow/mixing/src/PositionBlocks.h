#pragma once

// The blocks of list positions that the momentum sweeps take through every
// layer: what a block reads of its positions is gathered once (triangles,
// corner nodes, layer counts, the corners the thread adds into), the terms
// of a layer are formed for every position of the block at once, lane by
// lane with the operations of a position-by-position sweep (loops the
// compiler turns into vector code), and then added into the corner nodes
// position by position in list order. Every node layer therefore takes the
// same terms in the same order as before, whatever the lane width.

#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Threads.h"

#include <algorithm>
#include <cstdint>

namespace layerflow::blocks {

// Positions per block.
constexpr std::int32_t kPositions = 128;

// A table by position as the block reads it: the rows of its positions,
// copied into a run.
using Lane = double[kPositions];

struct PositionBlock {
    std::int32_t count = 0;                       // positions in the block
    std::int32_t deepest = 0;                     // their largest layer count
    bool run = false;                             // consecutive positions pos[0], pos[0] + 1, ...
    alignas(64) std::int32_t pos[kPositions];     // list positions (0-based)
    alignas(64) std::int32_t elem[kPositions];    // triangles (0-based)
    alignas(64) std::int32_t node[3][kPositions]; // corner nodes (0-based)
    alignas(64) std::int32_t layers[kPositions];  // ACTIVE_ELEM_NLAYER
    alignas(64) std::uint8_t mine[kPositions];    // bit r: the thread adds into corner r

    // Positions pos[j0] .. pos[j1 - 1] of thread t's share.
    void fill(const ModelArrays& m, const CornerOwners& own, int t, const std::int32_t* p, std::int64_t j0,
              std::int64_t j1)
    {
        const std::int64_t ld = m.ELEM_LIST_NODES.extent(1);
        const std::int32_t* corner = m.ELEM_LIST_NODES.data();
        const std::int32_t* list = m.ELEM_LIST.data();
        const std::int32_t* nl = m.ACTIVE_ELEM_NLAYER.data();
        count = static_cast<std::int32_t>(j1 - j0);
        deepest = 0;
        for (std::int32_t j = 0; j < count; ++j) {
            const std::int32_t i = p[j0 + j];
            pos[j] = i;
            elem[j] = list[i] - 1;
            layers[j] = nl[i];
            deepest = std::max(deepest, nl[i]);
            std::uint8_t bits = 0;
            for (int r = 0; r < 3; ++r) {
                node[r][j] = corner[i + r * ld] - 1;
                bits = static_cast<std::uint8_t>(bits | (own.owns(t, node[r][j]) ? 1 << r : 0));
            }
            mine[j] = bits;
        }
        run = count > 0 && pos[count - 1] - pos[0] == count - 1;
    }

    // The rows of the block's positions in column: the column itself from
    // the block's first position where the positions are consecutive, else
    // a copy into lane.
    const double* rows(const double* column, double* lane) const
    {
        if (run) return column + pos[0];
        gather(column, lane);
        return lane;
    }

    // out[j] = column[pos[j]] for every position of the block.
    void gather(const double* column, double* out) const
    {
        for (std::int32_t j = 0; j < count; ++j) out[j] = column[pos[j]];
    }
    // out[j] = column[elem[j]].
    void gatherElements(const double* column, double* out) const
    {
        for (std::int32_t j = 0; j < count; ++j) out[j] = column[elem[j]];
    }
    // out[r][j] = field[node[r][j]], the field at the corners.
    void gatherCorners(const double* field, Lane* out) const
    {
        for (int r = 0; r < 3; ++r)
            for (std::int32_t j = 0; j < count; ++j) out[r][j] = field[node[r][j]];
    }

    // accX/Y at the thread's corners of every position with layer k:
    // += tx[r][j] and ty[r][j], position by position, corner by corner.
    void add(std::int32_t k, const Lane* tx, const Lane* ty, double* accX, double* accY) const
    {
        for (std::int32_t j = 0; j < count; ++j) {
            if (layers[j] < k) continue;
            for (int r = 0; r < 3; ++r) {
                if (!(mine[j] >> r & 1)) continue;
                accX[node[r][j]] += tx[r][j];
                accY[node[r][j]] += ty[r][j];
            }
        }
    }
};

// Runs body(block) on every thread for the positions of its share below
// `count`, block by block in list order, with the block filled.
template <typename Body>
void eachBlock(const ModelArrays& m, const CornerOwners& own, std::int32_t count, Body body)
{
    eachOwner(own, [&](int t) {
        PositionBlock b;
        const std::int32_t* p = own.begin(t);
        const std::int64_t len = own.end(t, count) - p;
        for (std::int64_t j0 = 0; j0 < len; j0 += kPositions) {
            b.fill(m, own, t, p, j0, std::min(len, j0 + kPositions));
            body(b);
        }
    });
}

} // namespace layerflow::blocks
