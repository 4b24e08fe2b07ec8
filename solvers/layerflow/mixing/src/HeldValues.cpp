#include "layerflow/mixing/HeldValues.h"

#include "layerflow/core/Extents.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

using Real2 = solver::FArray<double, 2>;

namespace {

// The excess content of a held node layer (n, k) of a field.
struct Excess {
    Real2* field;
    std::int32_t n, k;
    double content;
};

// Per node: 1 held, 2 around the held ones; the nodes around, ring after
// ring (ringEnd: where each ring ends in `around`); the excesses.
struct ReturnLists {
    std::vector<char> mark;
    std::vector<std::int32_t> around;
    std::vector<std::size_t> ringEnd;
    std::vector<Excess> excess;
};

// The rings of nodes around the held ones that an excess may go to, the
// nearest first: the excess goes to as many as it needs for room.
constexpr std::size_t kReturnRings = 8;

ReturnLists& lists()
{
    thread_local ReturnLists l;
    return l;
}

} // namespace

void heldNodes(const ModelArrays& m, std::int32_t g, std::vector<HeldNode>& held)
{
    held.clear();
    const std::int32_t nn = m.BND_NNODE(g);
    for (std::int32_t j = 1; j <= nn; ++j) held.push_back({m.BND_NODES(g, j), j});
    if (nn != 2) return;
    // On the counter-clockwise boundary, ring entry 2 of a boundary node is
    // the next boundary node and entry X - 1 the previous one.
    const std::int32_t first = m.BND_NODES(g, 1), last = m.BND_NODES(g, 2);
    if (m.NODE_RING_COUNT(first) >= 3) held.push_back({m.NODE_RING(first, m.NODE_RING_COUNT(first) - 1), 1});
    if (m.NODE_RING_COUNT(last) >= 3) held.push_back({m.NODE_RING(last, 2), 2});
}

std::vector<HeldNode>& heldNodeList()
{
    thread_local std::vector<HeldNode> held;
    return held;
}

void requireHeldTables(const ModelArrays& m, const std::vector<HeldNode>& held,
                       std::initializer_list<const Real2*> fields)
{
    const std::int64_t nodes = m.NODE_NLAYER.extent(1);
    requireTable(m.NODE_RING_COUNT, "NODE_RING_COUNT", nodes);
    std::int32_t top = 0;
    for (const HeldNode& h : held) {
        requireTable(m.NODE_NLAYER, "held node", h.node);
        requireExtent(m.NODE_RING, "NODE_RING", 2, m.NODE_RING_COUNT(h.node));
        top = std::max(top, m.NODE_NLAYER(h.node));
    }
    for (const Real2* f : fields) requireTable(*f, "boundary field", nodes, top);
    for (const auto* a : {&m.LUMPED_MASS, &m.LAYER_THICK}) requireTable(*a, "node layers", nodes, top);
    for (const auto* a : {&m.WET_LAYER, &m.ACTIVE_LAYER}) requireTable(*a, "node layer flags", nodes, top);
    requireTable(m.H_SURF, "H_SURF", nodes);
}

BasinReturn::BasinReturn(const ModelArrays& m, const std::vector<HeldNode>& held, bool keep, SurfaceVolume surface)
    : m_(m), keep_(keep), surface_(std::move(surface))
{
    ReturnLists& l = lists();
    l.mark.assign(static_cast<std::size_t>(m.NODE_NLAYER.extent(1)) + 1, 0);
    for (const HeldNode& h : held) l.mark[static_cast<std::size_t>(h.node)] = 1;
    l.around.clear();
    l.ringEnd.clear();
    for (const HeldNode& h : held) addRing(h.node);
    l.ringEnd.push_back(l.around.size());
    l.excess.clear();
}

// Adds the nodes around node n that no ring holds yet to the ring being built.
void BasinReturn::addRing(std::int32_t n) const
{
    ReturnLists& l = lists();
    for (std::int32_t q = 2; q <= m_.NODE_RING_COUNT(n) - 1; ++q) {
        const std::int32_t r = m_.NODE_RING(n, q);
        if (l.mark[static_cast<std::size_t>(r)]) continue;
        l.mark[static_cast<std::size_t>(r)] = 2;
        l.around.push_back(r);
    }
}

// The next ring: the nodes around the last one; false when there is none.
bool BasinReturn::nextRing() const
{
    ReturnLists& l = lists();
    if (l.ringEnd.size() >= kReturnRings) return false;
    const std::size_t from = l.ringEnd.size() >= 2 ? l.ringEnd[l.ringEnd.size() - 2] : 0, to = l.ringEnd.back();
    for (std::size_t i = from; i < to; ++i) addRing(l.around[i]);
    if (l.around.size() == to) return false;
    l.ringEnd.push_back(l.around.size());
    return true;
}

void BasinReturn::take(Real2& c, std::int32_t n, std::int32_t k, double value)
{
    const double v = volume(n, k), excess = v > 0.0 ? v * (c(n, k) - value) : 0.0;
    c(n, k) = value;
    add(c, n, k, excess);
}

void BasinReturn::add(Real2& c, std::int32_t n, std::int32_t k, double content)
{
    if (content != 0.0) lists().excess.push_back({&c, n, k, content});
}

void BasinReturn::finish()
{
    std::vector<Excess>& all = lists().excess;
    for (std::size_t first = 0; first < all.size(); ++first) {
        if (!all[first].field) continue;
        Real2& c = *all[first].field;
        double content = 0.0;
        for (std::size_t i = first; i < all.size(); ++i)
            if (all[i].field == &c) content += all[i].content;
        const auto [low, high] = range(c);
        const double bound = content > 0.0 ? high : low;
        // As many rings as the excess needs for room.
        std::size_t rings = 1;
        double room = 0.0;
        for (;;) {
            room = 0.0;
            eachAround(c, rings, [&](std::int32_t r, std::int32_t l) { room += volume(r, l) * (bound - c(r, l)); });
            if (std::fabs(room) >= std::fabs(content)) break;
            if (rings == lists().ringEnd.size() && !nextRing()) break;
            ++rings;
        }
        const double share = room * content > 0.0 ? std::min(1.0, content / room) : 0.0;
        if (share > 0.0)
            eachAround(c, rings, [&](std::int32_t r, std::int32_t l) { c(r, l) += share * (bound - c(r, l)); });
        const double kept = keep_ ? 1.0 - share * room / content : 0.0;
        for (std::size_t i = first; i < all.size(); ++i) {
            Excess& e = all[i];
            if (e.field != &c) continue;
            const double v = volume(e.n, e.k);
            if (kept > 0.0 && v > 0.0) c(e.n, e.k) += kept * e.content / v;
            e.field = nullptr;
        }
    }
    all.clear();
}

double BasinReturn::volume(std::int32_t n, std::int32_t k) const
{
    if (k == 1 && surface_) return surface_(n);
    return m_.LUMPED_MASS(n, k) * (k == 1 ? m_.H_SURF(n) : m_.LAYER_THICK(n, k));
}

// The smallest and largest value of c over the wet node layers.
std::pair<double, double> BasinReturn::range(const Real2& c) const
{
    double low = 0.0, high = 0.0;
    bool seen = false;
    const std::int32_t nodes = static_cast<std::int32_t>(std::min(c.extent(1), m_.NODE_NLAYER.extent(1)));
    for (std::int32_t n = 1; n <= nodes; ++n)
        for (std::int32_t k = 1; k <= std::min<std::int32_t>(m_.NODE_NLAYER(n), c.extent(2)); ++k) {
            if (m_.WET_LAYER(n, k) != 1) continue;
            low = seen ? std::min(low, c(n, k)) : c(n, k);
            high = seen ? std::max(high, c(n, k)) : c(n, k);
            seen = true;
        }
    return {low, high};
}

// The wet node layers (r, l) of the nodes of the first `rings` rings around
// the held ones, in every layer of c.
template <typename F>
void BasinReturn::eachAround(const Real2& c, std::size_t rings, F&& f) const
{
    const ReturnLists& l = lists();
    for (std::size_t i = 0; i < l.ringEnd[rings - 1]; ++i) {
        const std::int32_t r = l.around[i];
        for (std::int32_t k = 1; k <= std::min<std::int32_t>(m_.NODE_NLAYER(r), c.extent(2)); ++k)
            if (m_.ACTIVE_LAYER(r, k) == 1 && m_.WET_LAYER(r, k) == 1 && volume(r, k) > 0.0) f(r, k);
    }
}

} // namespace layerflow
