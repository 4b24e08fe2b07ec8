#include "layerflow/core/Extents.h"

#include <algorithm>
#include <string>

namespace layerflow {

ListExtent listExtent(std::int32_t nact, const solver::FArray<std::int32_t, 1>& ELEM_LIST,
                      const solver::FArray<std::int32_t, 1>& ACTIVE_ELEM_NLAYER,
                      const solver::FArray<std::int32_t, 2>* ELEM_LIST_NODES)
{
    requireTable(ELEM_LIST, "ELEM_LIST", nact);
    requireTable(ACTIVE_ELEM_NLAYER, "ACTIVE_ELEM_NLAYER", nact);
    if (ELEM_LIST_NODES) requireTable(*ELEM_LIST_NODES, "ELEM_LIST_NODES", nact, 3);
    auto bad = [](const char* table, std::int32_t i, std::int32_t v) {
        stopWith({std::string(" Table ") + table + " holds" + iw(v, 10) + " at position" + iw(i, 10) + "."});
    };
    ListExtent x;
    for (std::int32_t i = 1; i <= nact; ++i) {
        if (ELEM_LIST(i) < 1) bad("ELEM_LIST", i, ELEM_LIST(i));
        if (ACTIVE_ELEM_NLAYER(i) < 0) bad("ACTIVE_ELEM_NLAYER", i, ACTIVE_ELEM_NLAYER(i));
        x.maxElem = std::max(x.maxElem, ELEM_LIST(i));
        x.maxLayer = std::max(x.maxLayer, ACTIVE_ELEM_NLAYER(i));
        if (ELEM_LIST_NODES) {
            for (int r = 1; r <= 3; ++r) {
                const std::int32_t n = (*ELEM_LIST_NODES)(i, r);
                if (n < 1) bad("ELEM_LIST_NODES", i, n);
                x.maxNode = std::max(x.maxNode, n);
            }
        }
    }
    return x;
}

} // namespace layerflow
