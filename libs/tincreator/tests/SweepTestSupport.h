#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "mold/core/Mold.h"
#include "tin/core/Point.h"

// The mold l = {-3, 0, 3}, h = {-1, 1, 1}: 3 m to either side, corner margin 0.6 m.
inline const mold::core::Mold& symmetricMold()
{
    static const mold::core::Mold mold(mold::core::Mold::Add, {-3, 0, 3}, {-1, 1, 1}, 0, 0);
    return mold;
}

// A path from (x, y, elevation) triples.
inline std::vector<tin::core::Point> path(std::initializer_list<std::array<double, 3>> xyz)
{
    std::vector<tin::core::Point> points;
    for (const auto& p : xyz) points.emplace_back(p[0], p[1], p[2]);
    return points;
}
