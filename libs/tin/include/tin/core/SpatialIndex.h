#pragma once

#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include <geos/index/quadtree/Quadtree.h>
#include <geos/index/strtree/STRtree.h>

#include "tin/core/Rect.h"

namespace tin {
namespace core {

// Index of opaque items keyed by envelopes. A query returns every item whose
// envelope meets the query envelope (closed intervals), possibly more.
class SpatialIndex {
public:
    virtual ~SpatialIndex();
    virtual void insert(const Envelope& e, void* item) = 0;
    virtual void query(const Envelope& e, std::vector<void*>& items) = 0;
    // e must be the envelope the item was inserted with.
    virtual bool remove(const Envelope& e, void* item) = 0;
    // False once the index can take no more insertions.
    virtual bool acceptsInsert() const = 0;
};

// GEOS quadtree; takes insertions and removals at any time. Queries return
// exactly the entries whose envelopes meet the query envelope.
class QuadtreeIndex : public SpatialIndex {
public:
    QuadtreeIndex();
    ~QuadtreeIndex() override;
    QuadtreeIndex(const QuadtreeIndex&) = delete;
    QuadtreeIndex& operator=(const QuadtreeIndex&) = delete;
    void insert(const Envelope& e, void* item) override;
    void query(const Envelope& e, std::vector<void*>& items) override;
    bool remove(const Envelope& e, void* item) override;
    bool acceptsInsert() const override { return true; }

private:
    struct Entry {
        Envelope env;
        void* item;
    };
    geos::index::quadtree::Quadtree m_tree;
    // Entries live here (stable addresses); removed ones are reused.
    std::deque<Entry> m_entries;
    std::vector<Entry*> m_free;
    // Entries in the tree (GEOS's own size() walks the whole tree).
    std::size_t m_count;
    // Items whose envelopes GEOS cannot place (non-finite or beyond its range).
    std::vector<void*> m_unbounded;
    std::vector<void*> m_found;
};

// GEOS STR-tree. It is packed on its first query or removal and takes no
// insertion afterwards (acceptsInsert() turns false).
class STRtreeIndex : public SpatialIndex {
public:
    explicit STRtreeIndex(unsigned int nodeCapacity);
    ~STRtreeIndex() override;
    STRtreeIndex(const STRtreeIndex&) = delete;
    STRtreeIndex& operator=(const STRtreeIndex&) = delete;
    void insert(const Envelope& e, void* item) override;
    void query(const Envelope& e, std::vector<void*>& items) override;
    bool remove(const Envelope& e, void* item) override;
    bool acceptsInsert() const override { return !m_packed; }

private:
    // The tree keeps pointers to the envelopes it was given.
    std::deque<Envelope> m_envelopes;
    geos::index::strtree::STRtree m_tree;
    bool m_packed;
    std::vector<void*> m_unbounded;
    std::unordered_set<void*> m_removed;
};

} // namespace core
} // namespace tin
