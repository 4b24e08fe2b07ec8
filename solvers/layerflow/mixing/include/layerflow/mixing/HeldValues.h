#pragma once

// The node layers that take a discharge group's values while the group gives
// water, and where what such a node layer held beyond its value goes: back
// to the basin around it. The boundary routines (ScalarBoundary.h) and the
// level rules of the discharge groups (hydro's OpenBoundaries.h) hold them.

#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace layerflow {

// A node that takes group values, with the group position whose values it
// takes.
struct HeldNode {
    std::int32_t node, position;
};

// The held nodes of group g into `held`: every node of the group (its ends
// too: the faces next to them carry the water in), and at a group of two
// nodes the wall nodes next to its ends, across whose wall edges part of
// its water enters (SET_DISCHARGE_BC). With them at the group's values,
// the water the group gives brings exactly those values.
void heldNodes(const ModelArrays& m, std::int32_t g, std::vector<HeldNode>& held);

// A list for heldNodes, kept between calls (one per thread).
std::vector<HeldNode>& heldNodeList();

// The tables the held nodes read and write (their rings, the volumes and
// the fields at their layers).
void requireHeldTables(const ModelArrays& m, const std::vector<HeldNode>& held,
                       std::initializer_list<const solver::FArray<double, 2>*> fields);

// The held node layers of a group take their values (take), and what they
// held beyond them (or short of them) goes back to the basin (finish): it
// is what the transport of the step, or a level rule's water, moved in
// from the node layers around (by diffusion, or with basin water that the
// flow carried in). It goes to the wet node layers of the nodes around the
// held ones that are not held (in every layer: the water that converges on
// the mouth leaves it with the group's water), and of as many rings of
// nodes beyond them as it needs for room (at most 8 rings in all), all of
// them moving towards the largest (or smallest) value of the field by the
// same share of the way, so that none leaves the field's range. What finds
// no room there stays in the node layers it was taken from while they were
// held before (what they took in since goes back once the water the group
// gives has made room), and leaves with the group's water when the group
// has just started to give water (the river's water takes the place of
// what its node layers held). Each scalar's content (LUMPED_MASS times the
// thickness, H_SURF in layer 1, times the value) is kept but for that. One
// at a time per thread (its lists are kept between uses).
class BasinReturn {
public:
    // The layer-1 water the scalars of node n stand for: LUMPED_MASS(n, 1)
    // H_SURF(n) unless `surface` gives it (a level rule between the level
    // update and the transport of a step).
    using SurfaceVolume = std::function<double(std::int32_t n)>;
    // `keep`: what finds no room stays in the node layers it was taken
    // from, to go back when the water the group gives has made room (they
    // were held before: it is what they took in since); else it leaves with
    // the group's water.
    BasinReturn(const ModelArrays& m, const std::vector<HeldNode>& held, bool keep, SurfaceVolume surface = {});

    // Held node layer (n, k) of c takes `value`.
    void take(solver::FArray<double, 2>& c, std::int32_t n, std::int32_t k, double value);

    // Content of c that held node layer (n, k) was given beyond its value.
    void add(solver::FArray<double, 2>& c, std::int32_t n, std::int32_t k, double content);

    // Hands every field's excess back.
    void finish();

private:
    double volume(std::int32_t n, std::int32_t k) const;
    std::pair<double, double> range(const solver::FArray<double, 2>& c) const;
    void addRing(std::int32_t n) const;
    bool nextRing() const;
    template <typename F>
    void eachAround(const solver::FArray<double, 2>& c, std::size_t rings, F&& f) const;

    const ModelArrays& m_;
    bool keep_;
    SurfaceVolume surface_;
};

} // namespace layerflow
