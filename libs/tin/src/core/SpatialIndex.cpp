#include "tin/core/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <geos/util/GEOSException.h>

namespace tin {
namespace core {

SpatialIndex::~SpatialIndex() = default;

namespace {

bool meets(const Envelope& a, const Envelope& b)
{
    return a.getMinX() <= b.getMaxX() && b.getMinX() <= a.getMaxX() && a.getMinY() <= b.getMaxY()
        && b.getMinY() <= a.getMaxY();
}

// Finite corners and a finite, non-negative extent.
bool finiteEnvelope(const Envelope& e)
{
    const double w = e.getMaxX() - e.getMinX();
    const double h = e.getMaxY() - e.getMinY();
    return std::isfinite(e.getMinX()) && std::isfinite(e.getMaxX()) && std::isfinite(e.getMinY())
        && std::isfinite(e.getMaxY()) && std::isfinite(w) && std::isfinite(h) && w >= 0 && h >= 0;
}

// GEOS's quadtree keys loop without end for boxes near the double range, so
// boxes beyond this magnitude are kept in a plain list.
const double QUADTREE_LIMIT = 1e15;

bool placeableInQuadtree(const Envelope& e)
{
    return finiteEnvelope(e) && std::abs(e.getMinX()) <= QUADTREE_LIMIT
        && std::abs(e.getMaxX()) <= QUADTREE_LIMIT && std::abs(e.getMinY()) <= QUADTREE_LIMIT
        && std::abs(e.getMaxY()) <= QUADTREE_LIMIT;
}

bool hasNaN(const Envelope& e)
{
    return std::isnan(e.getMinX()) || std::isnan(e.getMaxX()) || std::isnan(e.getMinY())
        || std::isnan(e.getMaxY());
}

bool eraseItem(std::vector<void*>& v, void* item)
{
    auto u = std::find(v.begin(), v.end(), item);
    if (u == v.end()) return false;
    v.erase(u);
    return true;
}

} // namespace

// ---------------------------------------------------------------- quadtree

QuadtreeIndex::QuadtreeIndex() : m_count(0) {}
QuadtreeIndex::~QuadtreeIndex() = default;

void QuadtreeIndex::insert(const Envelope& e, void* item)
{
    if (!placeableInQuadtree(e)) {
        m_unbounded.push_back(item);
        return;
    }
    Entry* entry;
    if (!m_free.empty()) {
        entry = m_free.back();
        m_free.pop_back();
        *entry = Entry{e, item};
    } else {
        m_entries.push_back(Entry{e, item});
        entry = &m_entries.back();
    }
    try {
        m_tree.insert(&entry->env, entry);
        ++m_count;
    } catch (const geos::util::GEOSException&) {
        entry->item = nullptr;
        m_free.push_back(entry);
        m_unbounded.push_back(item);
    }
}

void QuadtreeIndex::query(const Envelope& e, std::vector<void*>& items)
{
    items.insert(items.end(), m_unbounded.begin(), m_unbounded.end());
    if (hasNaN(e) || m_count == 0) return;
    m_found.clear();
    m_tree.query(&e, m_found);
    for (void* f : m_found) {
        const Entry* entry = static_cast<const Entry*>(f);
        if (entry->item && meets(entry->env, e)) items.push_back(entry->item);
    }
}

bool QuadtreeIndex::remove(const Envelope& e, void* item)
{
    if (eraseItem(m_unbounded, item)) return true;
    if (!placeableInQuadtree(e)) return false;
    m_found.clear();
    m_tree.query(&e, m_found);
    for (void* f : m_found) {
        Entry* entry = static_cast<Entry*>(f);
        if (entry->item != item) continue;
        if (!m_tree.remove(&entry->env, entry)) return false;
        entry->item = nullptr;
        m_free.push_back(entry);
        --m_count;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- STR-tree

STRtreeIndex::STRtreeIndex(unsigned int nodeCapacity) : m_tree(nodeCapacity), m_packed(false) {}

STRtreeIndex::~STRtreeIndex() = default;

void STRtreeIndex::insert(const Envelope& e, void* item)
{
    if (m_packed) throw std::logic_error("STR-tree insertion after it was packed");
    if (!finiteEnvelope(e)) {
        m_unbounded.push_back(item);
        return;
    }
    m_envelopes.push_back(e);
    m_tree.insert(&m_envelopes.back(), item);
}

void STRtreeIndex::query(const Envelope& e, std::vector<void*>& items)
{
    m_packed = true;
    items.insert(items.end(), m_unbounded.begin(), m_unbounded.end());
    if (hasNaN(e) || m_envelopes.empty()) return;
    if (m_removed.empty()) {
        m_tree.query(&e, items);
        return;
    }
    std::vector<void*> found;
    m_tree.query(&e, found);
    for (void* item : found) {
        if (!m_removed.count(item)) items.push_back(item);
    }
}

bool STRtreeIndex::remove(const Envelope& e, void* item)
{
    if (eraseItem(m_unbounded, item)) return true;
    if (!finiteEnvelope(e) || m_removed.count(item)) return false;
    // GEOS's removal from a packed tree is unreliable; removed items are
    // masked instead.
    m_packed = true;
    if (m_envelopes.empty()) return false;
    std::vector<void*> found;
    m_tree.query(&e, found);
    if (std::find(found.begin(), found.end(), item) == found.end()) return false;
    m_removed.insert(item);
    return true;
}

} // namespace core
} // namespace tin
