#include "tin/core/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <geos/util/GEOSException.h>

namespace tin {
namespace core {

SpatialIndex::~SpatialIndex() = default;

namespace {

bool meets(const Envelope& a, const Envelope& b)
{
    return a.getMinX() <= b.getMaxX() && b.getMinX() <= a.getMaxX() && a.getMinY() <= b.getMaxY() &&
           b.getMinY() <= a.getMaxY();
}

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

struct Entry {
    Envelope env;
    void* item;
};

// Smallest cell worth making for an item centred at (cx, cy).
double minimumCell(double cx, double cy) { return std::max({std::abs(cx), std::abs(cy), 1.0}) * std::ldexp(1.0, -40); }

const int MAX_GROWTH = 2200;
// A cell holds this many entries before it passes entries down to its children.
const std::size_t NODE_CAPACITY = 8;

struct Placement {
    double cx;
    double cy;
    double h;
    double minCell;
};

Placement placementOf(const Envelope& e)
{
    const double cx = (e.getMinX() + e.getMaxX()) / 2;
    const double cy = (e.getMinY() + e.getMaxY()) / 2;
    return Placement{cx, cy, std::max(e.getMaxX() - e.getMinX(), e.getMaxY() - e.getMinY()) / 2, minimumCell(cx, cy)};
}

// An entry fits a cell of the given size when the loose cell still covers it.
bool fitsCell(const Placement& p, double cellSize) { return p.h <= cellSize / 2 && cellSize >= p.minCell; }

} // namespace

struct QuadtreeIndex::Node {
    double x0;
    double y0;
    double size;
    std::vector<Entry> entries;
    std::unique_ptr<Node> children[4];
    bool split = false;

    Node(double x, double y, double s) : x0(x), y0(y), size(s) {}

    bool holds(double cx, double cy) const { return x0 <= cx && cx < x0 + size && y0 <= cy && cy < y0 + size; }

    int quadrant(double cx, double cy) const
    {
        double half = size / 2;
        int q = 0;
        if (cx >= x0 + half) q |= 1;
        if (cy >= y0 + half) q |= 2;
        return q;
    }

    Node* child(int q, bool create)
    {
        if (!children[q] && create) {
            double half = size / 2;
            children[q].reset(new Node(x0 + ((q & 1) ? half : 0), y0 + ((q & 2) ? half : 0), half));
        }
        return children[q].get();
    }

    // Box of every entry held by this cell and its children, as they came
    // in (removals do not shrink it). A query passes by a cell whose entries
    // all lie elsewhere, which the loose cell alone would not tell: the loose
    // cells of neighbours overlap by half their size.
    double bx0 = std::numeric_limits<double>::infinity();
    double by0 = std::numeric_limits<double>::infinity();
    double bx1 = -std::numeric_limits<double>::infinity();
    double by1 = -std::numeric_limits<double>::infinity();

    void include(double minX, double minY, double maxX, double maxY)
    {
        bx0 = std::min(bx0, minX);
        by0 = std::min(by0, minY);
        bx1 = std::max(bx1, maxX);
        by1 = std::max(by1, maxY);
    }
    void include(const Envelope& e) { include(e.getMinX(), e.getMinY(), e.getMaxX(), e.getMaxY()); }

    bool boundsMeet(const Envelope& e) const
    {
        return bx0 <= e.getMaxX() && e.getMinX() <= bx1 && by0 <= e.getMaxY() && e.getMinY() <= by1;
    }

    void query(const Envelope& e, std::vector<void*>& out) const
    {
        if (!boundsMeet(e)) return;
        for (const Entry& entry : entries) {
            if (meets(entry.env, e)) out.push_back(entry.item);
        }
        for (const auto& c : children) {
            if (c) c->query(e, out);
        }
    }
};

QuadtreeIndex::QuadtreeIndex() = default;
QuadtreeIndex::~QuadtreeIndex() = default;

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
        m_root.reset(new Node(std::floor(cx / s) * s, std::floor(cy / s) * s, s));
    }
    int growth = 0;
    while (!m_root->holds(cx, cy) || m_root->size / 2 < h || m_root->size < minCell) {
        const double s = m_root->size * 2;
        if (!std::isfinite(s) || ++growth > MAX_GROWTH) {
            m_unbounded.push_back(item);
            return;
        }
        // The old root becomes the quadrant that lies away from the item.
        const double oldSize = m_root->size;
        const double px = (cx < m_root->x0) ? m_root->x0 - oldSize : m_root->x0;
        const double py = (cy < m_root->y0) ? m_root->y0 - oldSize : m_root->y0;
        std::unique_ptr<Node> parent(new Node(px, py, s));
        parent->include(m_root->bx0, m_root->by0, m_root->bx1, m_root->by1);
        int q = parent->quadrant(m_root->x0 + oldSize / 2, m_root->y0 + oldSize / 2);
        parent->split = true;
        parent->children[q] = std::move(m_root);
        m_root = std::move(parent);
    }
    Node* node = m_root.get();
    const Placement place{cx, cy, h, minCell};
    for (;;) {
        node->include(e);
        const double childSize = node->size / 2;
        if (!fitsCell(place, childSize)) break;
        if (!node->split) {
            if (node->entries.size() < NODE_CAPACITY) break;
            // Full: pass down every entry that fits a child cell.
            node->split = true;
            std::vector<Entry> keep;
            for (const Entry& entry : node->entries) {
                Placement p = placementOf(entry.env);
                if (fitsCell(p, childSize)) {
                    Node* c = node->child(node->quadrant(p.cx, p.cy), true);
                    c->include(entry.env);
                    c->entries.push_back(entry);
                } else {
                    keep.push_back(entry);
                }
            }
            node->entries.swap(keep);
        }
        node = node->child(node->quadrant(cx, cy), true);
    }
    node->entries.push_back(Entry{e, item});
}

void QuadtreeIndex::query(const Envelope& e, std::vector<void*>& items)
{
    items.insert(items.end(), m_unbounded.begin(), m_unbounded.end());
    if (m_root) m_root->query(e, items);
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
    while (node) {
        auto it = std::find_if(node->entries.begin(), node->entries.end(),
                               [item](const Entry& entry) { return entry.item == item; });
        if (it != node->entries.end()) {
            node->entries.erase(it);
            return true;
        }
        node = node->child(node->quadrant(cx, cy), false);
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
