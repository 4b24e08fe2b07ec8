#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "mold/core/Mold.h"
#include "tin/core/Point.h"

namespace tincreator {
namespace util {

using Section = std::vector<tin::core::Point>;

// The sections of a mold laid along a path, in order along the band: two at
// every corner of the settled chain (the end of the incoming leg and the start
// of the outgoing one) and one at every path vertex that does not bend the
// chain and falls inside its leg's trimmed part. Empty when the path gives no
// band. Throws common::exception::RuntimeException for a mold with no vertex
// or with L and H lists of different length.
std::vector<Section> sweepMold(const mold::core::Mold& mold, const std::vector<tin::core::Point>& path, bool closed,
                               const std::unordered_set<std::size_t>& indexSet);

} // namespace util
} // namespace tincreator
