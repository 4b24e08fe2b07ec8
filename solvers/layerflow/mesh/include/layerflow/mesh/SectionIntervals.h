#pragma once

// The interval search of FTORYU without the node lists: IPAT of every node
// of group K (0 on entry) after the containment and nearest-interval
// passes; nodes that no interval takes keep 0. Callers use it to size the
// node lists before calling FTORYU.

#include "layerflow/mesh/SectionGeometry.h"

namespace layerflow {

void assignSectionIntervals(std::int32_t NNODE, std::int32_t K, std::int32_t N, const SectionReals& XL,
                            const SectionReals& YL, const SectionReals& XR, const SectionReals& YR, SectionInts& IPAT,
                            const SectionReals& X, const SectionReals& Y, const SectionInts& GROUP);

} // namespace layerflow
