#pragma once

// What the sweeps keep for the record's active triangle lists between
// calls (the extents of the surface list, each thread's share of it), as
// the next sweep takes it and as it is computed afresh.

#include "layerflow/core/Extents.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Threads.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace lftest {

struct KeptLists {
    layerflow::ListExtent extent;
    // Each thread's list positions and whether it leads each of them.
    std::vector<std::vector<std::pair<std::int32_t, bool>>> shares;

    bool operator==(const KeptLists& o) const
    {
        return extent.maxElem == o.extent.maxElem && extent.maxLayer == o.extent.maxLayer &&
               extent.maxNode == o.extent.maxNode && shares == o.shares;
    }
    bool operator!=(const KeptLists& o) const { return !(*this == o); }
};

// As the next sweep of m takes it (kept values where the list generation
// allows).
inline KeptLists keptLists(const layerflow::ModelArrays& m)
{
    KeptLists k;
    k.extent = layerflow::listExtent(m, m.LAYER_NELEM(1), true);
    const layerflow::CornerOwners& own = layerflow::cornerOwners(m);
    k.shares.resize(static_cast<std::size_t>(own.threads()));
    for (int t = 0; t < own.threads(); ++t)
        for (const std::int32_t* p = own.begin(t); p != own.end(t); ++p)
            k.shares[static_cast<std::size_t>(t)].emplace_back(*p, own.leads(t, *p));
    return k;
}

// Computed afresh: from a copy of m whose lists carry no generation.
inline KeptLists freshLists(const layerflow::ModelArrays& m)
{
    layerflow::ModelArrays copy = m;
    copy.listGeneration = 0;
    return keptLists(copy);
}

} // namespace lftest
