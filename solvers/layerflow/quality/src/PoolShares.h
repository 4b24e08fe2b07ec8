#pragma once

// What the kinetics of the ecosystem models share to keep a step's
// withdrawal within what a pool holds: the value the update leaves at a
// node layer (the update's own formula, on every present node layer with a
// volume), the share of a withdrawal that the pool can give, and the node
// layers where a pool falls short.

#include "layerflow/core/Extents.h"
#include "layerflow/core/ModelArrays.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace layerflow::kinetics {

// c - (loss - gain) f and c - loss f: what the update makes of a node
// layer's concentration before its floor at 0.
inline double afterUpdate(double c, double loss, double gain, double f) { return c - (loss - gain) * f; }
inline double afterUpdate(double c, double loss, double f) { return c - loss * f; }

// The share (0 to 1) of a withdrawal W (mass per second, W > 0) that a
// pool gives when the update would leave `left` of it with the whole of W:
// 1 where nothing is short; where it is, W is cut to what the pool holds
// beside its other terms (0 where those alone overdraw it).
inline double keptShare(double left, double f, double W)
{
    if (!(left < 0.0) || !(W > 0.0) || !(f > 0.0)) return 1.0;
    return std::clamp(1.0 + left / (f * W), 0.0, 1.0);
}

// The node layers that the update changes (k up to NODE_NLAYER(n) and
// `nlayer`, a volume that is not 0), as the update checks them, with their
// factor NODE_DT_VOLUME.
inline void requireVolumes(const ModelArrays& m, std::int32_t nnode, std::int32_t nlayer)
{
    requireTable(m.NODE_NLAYER, "NODE_NLAYER", nnode);
    requireTable(m.NODE_VOLUME, "NODE_VOLUME", nnode, nlayer);
    requireTable(m.NODE_DT_VOLUME, "NODE_DT_VOLUME", nnode, nlayer);
}

inline bool updated(const ModelArrays& m, std::int32_t n, std::int32_t k, std::int32_t nlayer)
{
    return k <= std::min(m.NODE_NLAYER(n), nlayer) && m.NODE_VOLUME(n, k) != 0.0;
}

// A set of node layers, each with its slot (0, 1, ... in the order marked)
// and its entry of type T; the sets are kept between calls, so that a step
// allocates nothing once they have grown.
template <typename T>
class ShortLayers {
public:
    void reset(std::int32_t nnode, std::int32_t nlayer)
    {
        for (const std::int64_t at : marked_) slot_[static_cast<std::size_t>(at)] = -1;
        marked_.clear();
        entries_.clear();
        nnode_ = nnode;
        slot_.resize(static_cast<std::size_t>(nnode) * static_cast<std::size_t>(std::max(nlayer, 1)), -1);
    }
    void mark(std::int32_t n, std::int32_t k)
    {
        const std::int64_t at = position(n, k);
        if (slot_[static_cast<std::size_t>(at)] >= 0) return;
        slot_[static_cast<std::size_t>(at)] = static_cast<std::int32_t>(entries_.size());
        marked_.push_back(at);
        entries_.push_back(T{n, k});
    }
    // The entry of (n, k), nullptr when it is not marked.
    T* at(std::int32_t n, std::int32_t k)
    {
        const std::int32_t s = slot_[static_cast<std::size_t>(position(n, k))];
        return s < 0 ? nullptr : &entries_[static_cast<std::size_t>(s)];
    }
    bool empty() const { return entries_.empty(); }
    std::vector<T>& entries() { return entries_; }

private:
    std::int64_t position(std::int32_t n, std::int32_t k) const
    {
        return static_cast<std::int64_t>(k - 1) * nnode_ + (n - 1);
    }
    std::int32_t nnode_ = 0;
    std::vector<std::int32_t> slot_;
    std::vector<std::int64_t> marked_;
    std::vector<T> entries_;
};

} // namespace layerflow::kinetics
