#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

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

// Loose quadtree (an entry lies in the cell of its centre, which reaches half
// a cell beyond its borders); takes insertions and removals at any time and
// grows its root to fit what it is given. Used instead of GEOS's quadtree,
// which makes a chain of nodes down to the size of each tiny point box (about
// 15 times the memory on a registry of a million points).
class QuadtreeIndex : public SpatialIndex {
public:
    QuadtreeIndex();
    ~QuadtreeIndex() override;
    void insert(const Envelope& e, void* item) override;
    void query(const Envelope& e, std::vector<void*>& items) override;
    bool remove(const Envelope& e, void* item) override;
    bool acceptsInsert() const override { return true; }

    // A box (smallest and largest x and y) that grows to take the boxes it
    // is given; empty at first.
    struct Bounds {
        double x0 = std::numeric_limits<double>::infinity();
        double y0 = std::numeric_limits<double>::infinity();
        double x1 = -std::numeric_limits<double>::infinity();
        double y1 = -std::numeric_limits<double>::infinity();

        void include(const Bounds& b)
        {
            x0 = std::min(x0, b.x0);
            y0 = std::min(y0, b.y0);
            x1 = std::max(x1, b.x1);
            y1 = std::max(y1, b.y1);
        }
        // Closed intervals, as the queries.
        bool meets(const Envelope& e) const
        {
            return x0 <= e.getMaxX() && e.getMinX() <= x1 && y0 <= e.getMaxY() && e.getMinY() <= y1;
        }
    };

    // An entry's box and item.
    struct Entry {
        Bounds box;
        void* item;
    };

private:
    struct Node;
    struct Quad;
    struct Slab;
    template <class T>
    class Pool;

    void push(Node& node, const Entry& e);
    // Child q of parent; the parent's quad of children is made if missing.
    Node& child(Node& parent, int q);
    void queryNode(const Node& node, const Envelope& e, std::vector<void*>& out) const;

    std::unique_ptr<Pool<Quad>> m_quads;
    std::unique_ptr<Pool<Slab>> m_slabs;
    std::unique_ptr<Node> m_root;
    // The root cell: lower-left corner and size.
    double m_rootCell[3] = {0, 0, 0};
    // Items whose envelopes have no finite extent.
    std::vector<void*> m_unbounded;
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
