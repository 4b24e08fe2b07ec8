#include "tin/core/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <geos/util/GEOSException.h>

#include <sys/mman.h>

namespace tin {
namespace core {

SpatialIndex::~SpatialIndex() = default;

namespace {

// Finite corners and a finite, non-negative extent.
bool finiteEnvelope(const Envelope& e)
{
    const double w = e.getMaxX() - e.getMinX();
    const double h = e.getMaxY() - e.getMinY();
    return std::isfinite(e.getMinX()) && std::isfinite(e.getMaxX()) && std::isfinite(e.getMinY()) &&
           std::isfinite(e.getMaxY()) && std::isfinite(w) && std::isfinite(h) && w >= 0 && h >= 0;
}

bool hasNaN(const Envelope& e)
{
    return std::isnan(e.getMinX()) || std::isnan(e.getMaxX()) || std::isnan(e.getMinY()) || std::isnan(e.getMaxY());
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

namespace {

using Entry = QuadtreeIndex::Entry;

// Smallest cell worth making for an item centred at (cx, cy).
double minimumCell(double cx, double cy) { return std::max({std::abs(cx), std::abs(cy), 1.0}) * std::ldexp(1.0, -40); }

const int MAX_GROWTH = 2200;
// A cell holds this many entries before it passes entries down to its children.
const std::uint32_t NODE_CAPACITY = 8;

struct Placement {
    double cx;
    double cy;
    double h;
    double minCell;
};

Placement placementOf(const Entry& e)
{
    const QuadtreeIndex::Bounds& b = e.box;
    const double cx = (b.x0 + b.x1) / 2;
    const double cy = (b.y0 + b.y1) / 2;
    return Placement{cx, cy, std::max(b.x1 - b.x0, b.y1 - b.y0) / 2, minimumCell(cx, cy)};
}

// An entry fits a cell of the given size when the loose cell still covers it.
bool fitsCell(const Placement& p, double cellSize) { return p.h <= cellSize / 2 && cellSize >= p.minCell; }

// A square cell: its lower-left corner and its size.
struct Cell {
    double x0;
    double y0;
    double size;

    bool holds(double cx, double cy) const { return x0 <= cx && cx < x0 + size && y0 <= cy && cy < y0 + size; }

    int quadrant(double cx, double cy) const
    {
        const double half = size / 2;
        int q = 0;
        if (cx >= x0 + half) q |= 1;
        if (cy >= y0 + half) q |= 2;
        return q;
    }

    Cell child(int q) const
    {
        const double half = size / 2;
        return Cell{x0 + ((q & 1) ? half : 0), y0 + ((q & 2) ? half : 0), half};
    }
};

} // namespace

// A cell of the tree. Its geometry is not stored: walks from the root work it
// out on the way down. Its first entries lie in a run of the index's entry
// storage that fits them, its children side by side in a quad of the index.
struct QuadtreeIndex::Node {
    // Box of every entry held by this cell and its children, as they came
    // in (removals do not shrink it). A query passes by a cell whose entries
    // all lie elsewhere, which the loose cell alone would not tell: the loose
    // cells of neighbours overlap by half their size.
    Bounds bounds;
    // The quad of children, once the cell has passed entries down.
    Quad* children = nullptr;
    // The run of the first NODE_CAPACITY entries (room for `room` of them),
    // and those past them.
    Entry* entries = nullptr;
    std::unique_ptr<std::vector<Entry>> more;
    std::uint32_t count = 0;
    std::uint8_t room = 0;

    Entry& at(std::uint32_t i) const;
};

// The four children of a cell, in quadrant order, read together.
struct QuadtreeIndex::Quad {
    Node node[4];
};

static_assert(std::is_trivially_copyable<QuadtreeIndex::Entry>::value, "entries are moved as plain bytes");

// Names the entry storage: runs of 1 to NODE_CAPACITY entries (see below).
struct QuadtreeIndex::Slab {};

QuadtreeIndex::Entry& QuadtreeIndex::Node::at(std::uint32_t i) const
{
    return i < NODE_CAPACITY ? entries[i] : (*more)[i - NODE_CAPACITY];
}

// Objects in blocks that never move: a first block of about 2 KiB, twice as
// many objects in each next one, then blocks of HUGE_PAGE bytes. A small
// index costs little, and a large one makes no allocation per object. The
// large blocks are aligned to and asked to be backed by huge pages: a walk
// down a large tree reads objects far apart, and with small pages nearly
// every step would also miss the address translation cache.
template <class T>
class QuadtreeIndex::Pool {
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool()
    {
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            T* objects = m_blocks[b];
            const std::size_t made = b + 1 == m_blocks.size() ? m_used : blockSize(b);
            for (std::size_t i = 0; i < made; ++i) objects[i].~T();
            std::free(objects);
        }
    }

    T* make()
    {
        if (!m_free.empty()) {
            T* t = m_free.back();
            m_free.pop_back();
            return t;
        }
        if (m_blocks.empty() || m_used == blockSize(m_blocks.size() - 1)) addBlock();
        return new (m_blocks.back() + m_used++) T();
    }

    // t is no longer used; make() may hand it out again.
    void release(T* t) { m_free.push_back(t); }

private:
    static const std::size_t HUGE_PAGE = std::size_t(2) << 20;
    static const std::size_t FIRST_BLOCK = sizeof(T) < 2048 ? 2048 / sizeof(T) : 1;
    static const std::size_t LARGE_BLOCK = HUGE_PAGE / sizeof(T);
    static_assert(LARGE_BLOCK > FIRST_BLOCK, "objects far smaller than a huge page");

    static bool large(std::size_t block) { return block >= 32 || (FIRST_BLOCK << block) >= LARGE_BLOCK; }
    static std::size_t blockSize(std::size_t block) { return large(block) ? LARGE_BLOCK : FIRST_BLOCK << block; }

    void addBlock()
    {
        const std::size_t b = m_blocks.size();
        void* raw = nullptr;
        if (!large(b)) {
            raw = std::malloc(blockSize(b) * sizeof(T));
        } else {
            raw = std::aligned_alloc(HUGE_PAGE, HUGE_PAGE);
            // Only a hint: without huge pages the block works the same.
            if (raw) madvise(raw, HUGE_PAGE, MADV_HUGEPAGE);
        }
        if (!raw) throw std::bad_alloc();
        try {
            m_blocks.push_back(static_cast<T*>(raw));
        } catch (...) {
            std::free(raw);
            throw;
        }
        m_used = 0;
    }

    std::vector<T*> m_blocks;
    // Objects made in the last block.
    std::size_t m_used = 0;
    std::vector<T*> m_free;
};

// Runs of entries, one pool of blocks for each run length from 1 to
// NODE_CAPACITY: a cell's run is exactly as long as its entries (a cell
// that grows moves to the next length and hands its run back, to be taken
// by the next cell that grows to that length), so that the entries of a
// large index take their own size, not that of the longest run. Blocks are
// made as in Pool.
template <>
class QuadtreeIndex::Pool<QuadtreeIndex::Slab> {
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool()
    {
        for (Length& length : m_lengths) {
            for (Entry* block : length.blocks) std::free(block);
        }
    }

    // Room for n entries (1 to NODE_CAPACITY), unset.
    Entry* make(std::size_t n)
    {
        Length& length = m_lengths[n - 1];
        if (!length.free.empty()) {
            Entry* run = length.free.back();
            length.free.pop_back();
            return run;
        }
        if (length.blocks.empty() || length.used == runsIn(length.blocks.size() - 1, n)) addBlock(length, n);
        Entry* run = length.blocks.back() + length.used * n;
        ++length.used;
        return run;
    }

    // The run of n entries is no longer used.
    void release(Entry* run, std::size_t n)
    {
        if (run) m_lengths[n - 1].free.push_back(run);
    }

private:
    static const std::size_t HUGE_PAGE = std::size_t(2) << 20;
    static const std::size_t FIRST_BLOCK = 2048;

    struct Length {
        std::vector<Entry*> blocks;
        // Runs made in the last block.
        std::size_t used = 0;
        std::vector<Entry*> free;
    };

    static bool large(std::size_t block) { return block >= 32 || (FIRST_BLOCK << block) >= HUGE_PAGE; }
    static std::size_t bytes(std::size_t block) { return large(block) ? HUGE_PAGE : FIRST_BLOCK << block; }
    static std::size_t runsIn(std::size_t block, std::size_t n) { return bytes(block) / (n * sizeof(Entry)); }

    static void addBlock(Length& length, std::size_t n)
    {
        const std::size_t b = length.blocks.size();
        if (runsIn(b, n) == 0) throw std::logic_error("quadtree entry block smaller than a run");
        void* raw = nullptr;
        if (!large(b)) {
            raw = std::malloc(bytes(b));
        } else {
            raw = std::aligned_alloc(HUGE_PAGE, HUGE_PAGE);
            if (raw) madvise(raw, HUGE_PAGE, MADV_HUGEPAGE);
        }
        if (!raw) throw std::bad_alloc();
        try {
            length.blocks.push_back(static_cast<Entry*>(raw));
        } catch (...) {
            std::free(raw);
            throw;
        }
        length.used = 0;
    }

    Length m_lengths[NODE_CAPACITY];
};

QuadtreeIndex::QuadtreeIndex() : m_quads(new Pool<Quad>()), m_slabs(new Pool<Slab>()) {}
QuadtreeIndex::~QuadtreeIndex() = default;

void QuadtreeIndex::push(Node& node, const Entry& e)
{
    if (node.count < NODE_CAPACITY) {
        if (node.count == node.room) {
            // Entries are trivially copied: a run holds them as plain bytes.
            Entry* longer = m_slabs->make(node.count + 1);
            std::copy(node.entries, node.entries + node.count, longer);
            m_slabs->release(node.entries, node.room);
            node.entries = longer;
            node.room = static_cast<std::uint8_t>(node.count + 1);
        }
        node.entries[node.count] = e;
    } else {
        if (!node.more) node.more.reset(new std::vector<Entry>());
        node.more->push_back(e);
    }
    ++node.count;
}

QuadtreeIndex::Node& QuadtreeIndex::child(Node& parent, int q)
{
    if (!parent.children) parent.children = m_quads->make();
    return parent.children->node[q];
}

void QuadtreeIndex::insert(const Envelope& e, void* item)
{
    if (!finiteEnvelope(e)) {
        m_unbounded.push_back(item);
        return;
    }
    const double cx = (e.getMinX() + e.getMaxX()) / 2;
    const double cy = (e.getMinY() + e.getMaxY()) / 2;
    const double h = std::max(e.getMaxX() - e.getMinX(), e.getMaxY() - e.getMinY()) / 2;
    const double minCell = minimumCell(cx, cy);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(h)) {
        m_unbounded.push_back(item);
        return;
    }
    if (!m_root) {
        double s = 1;
        while (s < minCell) s *= 2;
        while (s / 2 < h) s *= 2;
        m_root.reset(new Node());
        m_rootCell[0] = std::floor(cx / s) * s;
        m_rootCell[1] = std::floor(cy / s) * s;
        m_rootCell[2] = s;
    }
    Cell root{m_rootCell[0], m_rootCell[1], m_rootCell[2]};
    int growth = 0;
    while (!root.holds(cx, cy) || root.size / 2 < h || root.size < minCell) {
        const double s = root.size * 2;
        if (!std::isfinite(s) || ++growth > MAX_GROWTH) {
            m_unbounded.push_back(item);
            return;
        }
        // The old root becomes the quadrant that lies away from the item.
        const double px = (cx < root.x0) ? root.x0 - root.size : root.x0;
        const double py = (cy < root.y0) ? root.y0 - root.size : root.y0;
        const Cell parentCell{px, py, s};
        std::unique_ptr<Node> parent(new Node());
        parent->bounds = m_root->bounds;
        child(*parent, parentCell.quadrant(root.x0 + root.size / 2, root.y0 + root.size / 2)) = std::move(*m_root);
        m_root = std::move(parent);
        root = parentCell;
        m_rootCell[0] = root.x0;
        m_rootCell[1] = root.y0;
        m_rootCell[2] = root.size;
    }

    const Entry entry{QuadtreeIndex::Bounds{e.getMinX(), e.getMinY(), e.getMaxX(), e.getMaxY()}, item};
    const Placement place{cx, cy, h, minCell};
    Node* node = m_root.get();
    Cell cell = root;
    for (;;) {
        node->bounds.include(entry.box);
        const double childSize = cell.size / 2;
        if (!fitsCell(place, childSize)) break;
        if (!node->children) {
            if (node->count < NODE_CAPACITY) break;
            // Full: pass down every entry that fits a child cell.
            std::vector<Entry> held;
            held.reserve(node->count);
            for (std::uint32_t i = 0; i < node->count; ++i) held.push_back(node->at(i));
            m_slabs->release(node->entries, node->room);
            node->entries = nullptr;
            node->room = 0;
            node->count = 0;
            node->more.reset();
            node->children = m_quads->make();
            for (const Entry& moved : held) {
                const Placement p = placementOf(moved);
                if (fitsCell(p, childSize)) {
                    Node& c = child(*node, cell.quadrant(p.cx, p.cy));
                    c.bounds.include(moved.box);
                    push(c, moved);
                } else {
                    push(*node, moved);
                }
            }
        }
        const int q = cell.quadrant(cx, cy);
        node = &child(*node, q);
        cell = cell.child(q);
    }
    push(*node, entry);
}

void QuadtreeIndex::queryNode(const Node& node, const Envelope& e, std::vector<void*>& out) const
{
    if (!node.bounds.meets(e)) return;
    if (node.children) {
        // The children are asked for first: their read overlaps the entries'.
        const char* at = reinterpret_cast<const char*>(node.children);
        for (std::size_t line = 0; line < sizeof(Quad); line += 64) __builtin_prefetch(at + line);
    }
    const std::uint32_t first = std::min(node.count, NODE_CAPACITY);
    for (std::uint32_t i = 0; i < first; ++i) {
        const Entry& entry = node.entries[i];
        if (entry.box.meets(e)) out.push_back(entry.item);
    }
    for (std::uint32_t i = first; i < node.count; ++i) {
        const Entry& entry = (*node.more)[i - NODE_CAPACITY];
        if (entry.box.meets(e)) out.push_back(entry.item);
    }
    if (node.children) {
        for (const Node& c : node.children->node) queryNode(c, e, out);
    }
}

void QuadtreeIndex::query(const Envelope& e, std::vector<void*>& items)
{
    items.insert(items.end(), m_unbounded.begin(), m_unbounded.end());
    if (m_root) queryNode(*m_root, e, items);
}

bool QuadtreeIndex::remove(const Envelope& e, void* item)
{
    auto u = std::find(m_unbounded.begin(), m_unbounded.end(), item);
    if (u != m_unbounded.end()) {
        m_unbounded.erase(u);
        return true;
    }
    if (!m_root) return false;
    const double cx = (e.getMinX() + e.getMaxX()) / 2;
    const double cy = (e.getMinY() + e.getMaxY()) / 2;
    // Walk the cells along the centre's path, as insert chose them, and look
    // for the item in each.
    Node* node = m_root.get();
    Cell cell{m_rootCell[0], m_rootCell[1], m_rootCell[2]};
    for (;;) {
        for (std::uint32_t i = 0; i < node->count; ++i) {
            if (node->at(i).item != item) continue;
            // The others keep their order.
            for (; i + 1 < node->count; ++i) node->at(i) = node->at(i + 1);
            if (node->count > NODE_CAPACITY) node->more->pop_back();
            --node->count;
            return true;
        }
        if (!node->children) return false;
        const int q = cell.quadrant(cx, cy);
        node = &node->children->node[q];
        cell = cell.child(q);
    }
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
