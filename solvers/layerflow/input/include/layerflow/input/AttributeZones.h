#pragma once

// Zone numbers of the grid: the group of every triangle or node from a
// grid attribute, checked against the groups of its condition before any
// reader indexes a group table with it.

#include "layerflow/core/CalcAccess.h"
#include "layerflow/core/Messages.h"

#include <solver/FArray.h>

#include <cstdint>
#include <string>

namespace layerflow {

// Where a zone attribute of the grid is given.
enum class Attribute { Cell, Node };

// Zone of every triangle (Cell) or node (Node) from the grid attribute
// `key`, each checked against 1 .. groups before it is used; a zone outside
// stops the run with a message that calls it a `word` ("group", "region").
inline solver::FArray<std::int32_t, 1> attributeZones(CalcAccess& calc, Attribute where, const char* key,
                                                      std::int32_t count, std::int32_t groups, const char* word)
{
    solver::FArray<std::int32_t, 1> zone(count);
    if (where == Attribute::Cell) {
        calc.cellGroups(key, zone.data(), count);
    } else {
        calc.nodeGroups(key, zone.data(), count);
    }
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::int32_t g = zone(i);
        if (g < 1 || g > groups) {
            const bool cell = where == Attribute::Cell;
            stopWith({std::string(cell ? " Cell attribute \"" : " Node attribute \"") + key +
                      (cell ? "\": triangle" : "\": node") + iw(i, 10) + " has " + word + iw(g, 12) + ", outside 1 .." +
                      iw(groups, 6) + "."});
        }
    }
    return zone;
}

// Zone of every triangle from the cell attribute `key` (1 .. groups).
inline solver::FArray<std::int32_t, 1> cellZones(CalcAccess& calc, const char* key, std::int32_t nelem,
                                                 std::int32_t groups)
{
    return attributeZones(calc, Attribute::Cell, key, nelem, groups, "group");
}

} // namespace layerflow
