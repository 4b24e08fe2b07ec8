/*
 * Supplies the wind and the working copies that the base surface heat exchange reads. Wind speeds
 * held per triangle are averaged onto the nodes, and the exchange hands the base routine pointers
 * to that result and to the temperature, density and thickness copies, so all of these must be
 * filled beforehand.
 */
#include "layerflow/zonewind/Heat.h"

#include "layerflow/core/Extents.h"
#include "layerflow/mixing/HeatBudget.h"

#include <cstdint>
#include <vector>

namespace layerflow::zonewind {

void nodeWindSpeeds(const Grid& grid, const ModelArrays& m, ZonewindArrays& z)
{
    const std::int32_t nnode = grid.nnode(), nelem = grid.nelem();
    requireTable(z.NODE_WIND_SPEED, "NODE_WIND_SPEED", nnode);
    requireTable(z.ELEM_WIND_SPEED, "ELEM_WIND_SPEED", nelem);
    requireTable(m.ELEM_AREA, "ELEM_AREA", nelem);
    std::vector<double> weighted(static_cast<std::size_t>(nnode) + 1, 0.0), area(weighted.size(), 0.0);
    std::vector<double> first(weighted.size(), 0.0);
    std::vector<char> seen(weighted.size(), 0), same(weighted.size(), 1);
    for (std::int32_t e = 1; e <= nelem; ++e) {
        const double w = z.ELEM_WIND_SPEED(e), a = m.ELEM_AREA(e);
        for (const std::int32_t n : {grid.ELEM_N1(e), grid.ELEM_N2(e), grid.ELEM_N3(e)}) {
            const auto i = static_cast<std::size_t>(n);
            if (!seen[i]) {
                seen[i] = 1;
                first[i] = w;
            } else if (w != first[i]) {
                same[i] = 0;
            }
            weighted[i] += a * w;
            area[i] += a;
        }
    }
    // Where all triangles of a node agree, their speed is taken as it stands, free of the rounding
    // of a * w / a. Otherwise areas 2 and 1 with speeds 3 and 6 give 12 / 3 = 4. A node without
    // triangles gets 0.
    for (std::int32_t n = 1; n <= nnode; ++n) {
        const auto i = static_cast<std::size_t>(n);
        if (!seen[i])
            z.NODE_WIND_SPEED(n) = 0.0;
        else if (same[i] || area[i] == 0.0)
            z.NODE_WIND_SPEED(n) = first[i];
        else
            z.NODE_WIND_SPEED(n) = weighted[i] / area[i];
    }
}

void SURFACE_HEAT_EXCHANGE(ModelArrays& m, const ZonewindArrays& z, const GlobalConditions& gc, const Constants& c)
{
    HeatExchangeInputs in;
    in.nodeWind = &z.NODE_WIND_SPEED;
    in.temperature = &z.TEMPERATURE_PREV;
    in.density = &z.DENSITY_PREV;
    in.thick = &z.LAYER_THICK_STEP;
    in.index = Tensor4Index::Second;
    layerflow::SURFACE_HEAT_EXCHANGE(m, gc, c, in);
}

} // namespace layerflow::zonewind
