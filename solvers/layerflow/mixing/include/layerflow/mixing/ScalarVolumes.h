#pragma once

// The volumes the scalar transport works in. Continuity moves the water of
// a node layer over its lumped area (LUMPED_MASS): the layer's volume is
// that area times its thickness, and the surface layer's changes in a step
// by what the layer fluxes and the level update moved. The transport's
// terms carry the scalar with the same fluxes; taken into that new volume,
// each scalar's content (area times thickness times value, summed over the
// node layers) is kept in a closed basin without sources, and a uniform
// field stays uniform.

#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>
#include <vector>

namespace layerflow {

// Scales the terms (node, layer) of the first `nodes` nodes, added by the
// transport to terms that were 0 before it, so that the update's
// NODE_DT_VOLUME (DT over the volume at the start of the step) applies
// DT over the node layer's volume after the step's water level:
// LUMPED_MASS(n, k) times H_SURF(n) in layer 1, LAYER_THICK(n, k) below.
// Node layers without such a volume keep their terms.
void transportIntoNewVolumes(const ModelArrays& m, std::int32_t nodes,
                             const std::vector<solver::FArray<double, 2>*>& terms);

// The factor transportIntoNewVolumes applies to a node layer's terms: its
// volume at the start of the step `vol` over its volume `v` after the level
// update; 1 for a layer the node does not have or without either volume.
inline double newVolumeFactor(bool present, double vol, double v)
{
    return present && v > 0.0 && vol != 0.0 ? vol / v : 1.0;
}

// The layer's volume after the level update: the lumped area times H_SURF
// in layer 1, LAYER_THICK below.
inline double newVolume(const ModelArrays& m, std::int32_t n, std::int32_t k)
{
    return m.LUMPED_MASS(n, k) * (k == 1 ? m.H_SURF(n) : m.LAYER_THICK(n, k));
}

// What the update moves node n's layer k per unit of a term the transport
// added, once transportIntoNewVolumes has taken the terms in: NODE_DT_VOLUME
// (DT over the volume at the start of the step) times that factor, so DT
// over the new volume.
inline double transportRate(const ModelArrays& m, std::int32_t n, std::int32_t k)
{
    return m.NODE_DT_VOLUME(n, k) * newVolumeFactor(m.NODE_NLAYER(n) >= k, m.NODE_VOLUME(n, k), newVolume(m, n, k));
}

// transportRate of the layers 1 .. top of the first `nodes` nodes into
// rates(n, k), 0 in the layers below a node's last (rates is sized here
// when it is smaller).
void transportRates(const ModelArrays& m, std::int32_t nodes, std::int32_t top, solver::FArray<double, 2>& rates);

} // namespace layerflow
