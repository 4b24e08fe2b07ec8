#pragma once

#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

#include "mold/core/Mold.h"
#include "tin/core/Point.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"

namespace tincreator {
namespace util {

// Lays a mold across a path: at the ends and corners of the path, and at the
// path vertices that do not bend it, a section of the profile is placed
// perpendicular to the path (L to the right of the direction of travel, H
// added to the path's elevation). Corners are cut back so that the inside
// edges of the band meet, and legs too short for that are merged into their
// neighbours. The sections become a TIN or the band's outline.
//
// The creator keeps the mold's address: the mold must outlive it. Every
// request sweeps afresh. A mold with no vertex, or whose L and H lists differ
// in length, is refused with common::exception::RuntimeException.
class TinFromMoldPathCreator {
public:
    // What the first and the last section of an open sweep are levelled to.
    enum FlattenTo { Highest = 0, Lowest = 1, None = 2 };

    TinFromMoldPathCreator(const mold::core::Mold& mold, const std::vector<tin::core::Point>& path);
    TinFromMoldPathCreator(const TinFromMoldPathCreator& other);
    ~TinFromMoldPathCreator();

    // The swept surface: consecutive sections joined by two triangles per
    // profile step, the last to the first when closed. Points are registered
    // through tin::core::PointFactory, so they are shared with other TINs.
    // Path vertices named in indexSet do not bend an open path. Levelling the
    // ends of a closed sweep throws common::exception::RuntimeException.
    tin::core::Tin createTin(bool closed, const std::unordered_set<std::size_t>& indexSet, FlattenTo flattenTo);
    // Whether the last createTin gave at least one section.
    bool isValid() const;

    // The band's footprint: the sections' first points in order, then their
    // last points back; a closed band also crosses over at its first two
    // sections. Empty when the sweep gives no section.
    tin::core::Polygon createOutlinePolygon(bool closed);
    // The sections' first points (side true) or last points, in order.
    std::vector<tin::core::Point> createOutlineSide(bool side, bool closed);

private:
    std::vector<std::pair<tin::core::Point, tin::core::Point>> createOutline(bool closed);

    const mold::core::Mold* m_mold;
    std::vector<tin::core::Point> m_path;
    bool m_valid;
};

} // namespace util
} // namespace tincreator
