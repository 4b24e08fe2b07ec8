#pragma once

// The own arrays of layerflow_zonewind (ZonewindArrayList.h): allocated,
// sized and released with the model record, through the same size pass.

#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow::zonewind {

struct ZonewindArrays : ArrayList {
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) solver::FArray<TYPE, RANK> NAME;
#include "layerflow/zonewind/ZonewindArrayList.h"
#undef LF_ARRAY

    void forEachSize(const ArrayExtents& x, const ArraySizeVisitor& f) const override;
    void allocate(const ArrayExtents& x, const char*& current) override;
    void release() override;
    std::int64_t allocatedBytes() const override;
};

// The model record and the field rows of layerflow_zonewind with its own
// arrays z: TEMPERATURE, CHLORINITY, DENSITY and DO6 have NNODE rows.
ArrayOptions arrayOptions(ZonewindArrays& z);

} // namespace layerflow::zonewind
