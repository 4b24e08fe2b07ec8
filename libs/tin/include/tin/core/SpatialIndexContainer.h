#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "common/exception/RuntimeException.h"
#include "tin/core/Rect.h"
#include "tin/core/SpatialIndex.h"

namespace tin {
namespace core {

enum class ContainerType : std::int32_t {
    Quadtree = 0,
    STRtree = 1,
};

namespace detail {

inline Envelope boxEnvelope(const Rect& b) { return rectToEnvelope(b); }

inline Envelope boxEnvelope(const RectRef& b) { return rectRefToEnvelope(b); }

inline bool boxInside(const Rect& b, const Rect& r) { return b.isInside(r); }

inline bool boxInside(const RectRef& b, const Rect& r)
{
    return r.isValid() && r.xMin() <= b.xMin() && b.xMax() <= r.xMax() && r.yMin() <= b.yMin() && b.yMax() <= r.yMax();
}

inline bool boxMeets(const Rect& b, const Rect& r) { return b.intersects(r); }

inline bool boxMeets(const RectRef& b, const Rect& r)
{
    return r.isValid() && r.xMax() >= b.xMin() && b.xMax() >= r.xMin() && r.yMax() >= b.yMin() && b.yMax() >= r.yMin();
}

template <class Box>
bool boxMeets(const Box& b, const Envelope& e)
{
    return b.isValid() && b.xMin() <= e.getMaxX() && b.xMax() >= e.getMinX() && b.yMin() <= e.getMaxY() &&
           b.yMax() >= e.getMinY();
}

// Index item of the slot at pos (never null), and the position back. Slot
// positions, unlike slot addresses, outlive a move of the slot vector.
inline void* slotKey(std::size_t pos) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(pos) + 1); }
inline std::size_t slotPosition(void* key)
{
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(key) - 1);
}

} // namespace detail

// Vector of shared objects with a lazily built spatial index over their boxes.
// Index items are slot positions, so the index outlives a move of the slot
// vector. Removal empties a slot; more than half empty slots compact.
template <class T>
class SpatialIndexContainerT {
public:
    using Slot = std::shared_ptr<T>;

    virtual ~SpatialIndexContainerT() = default;
    virtual std::unique_ptr<SpatialIndexContainerT<T>> clone() const = 0;

    // The slot holding o, or null.
    Slot* find(const T* o)
    {
        bool pending = false;
        return locate(o, detail::boxEnvelope(o->boundingRect()), pending);
    }

    Slot* add(const std::shared_ptr<T>& o)
    {
        if (Slot* held = find(o.get())) return held;
        m_slots.push_back(o);
        Slot* slot = &m_slots.back();
        if (!m_index)
            rebuildIndex();
        else
            insertToIndex(slot);
        return slot;
    }

    bool remove(const T* o)
    {
        const Envelope e = detail::boxEnvelope(o->boundingRect());
        bool pending = false;
        Slot* slot = locate(o, e, pending);
        if (!slot) return false;
        if (!pending)
            m_index->remove(e, keyOf(slot));
        else if (m_pending->remove(e, keyOf(slot)))
            --m_pendingCount;
        slot->reset();
        ++m_removedCount;
        if (static_cast<std::size_t>(m_removedCount) > m_slots.size() / 2) compact();
        return true;
    }

    std::vector<Slot> items()
    {
        if (m_removedCount > 0) compact();
        return m_slots;
    }

    std::vector<Slot> findInRect(const Rect& r)
    {
        std::vector<Slot> result;
        for (void* c : query(rectToEnvelope(r))) {
            Slot* s = slotOf(c);
            if (*s && detail::boxInside((*s)->boundingRect(), r)) result.push_back(*s);
        }
        return result;
    }

    std::vector<Slot> findIntersectRect(const Rect& r)
    {
        std::vector<Slot> result;
        for (void* c : query(rectToEnvelope(r))) {
            Slot* s = slotOf(c);
            if (*s && detail::boxMeets((*s)->boundingRect(), r)) result.push_back(*s);
        }
        return result;
    }

    // The envelope is used as given, without widening.
    std::vector<Slot> findIntersectRect(const Envelope& e)
    {
        std::vector<Slot> result;
        for (void* c : query(e)) {
            Slot* s = slotOf(c);
            if (*s && detail::boxMeets((*s)->boundingRect(), e)) result.push_back(*s);
        }
        return result;
    }

    // Slots, empty ones included, and the count of emptied slots.
    std::size_t slotCount() const { return m_slots.size(); }
    int removedCount() const { return m_removedCount; }
    // Reserves room for n slots.
    void reserve(std::size_t n) { m_slots.reserve(n); }
    // Appends an object known not to be held, without touching the index;
    // call rebuildIndex() after a run of these.
    void append(const std::shared_ptr<T>& o)
    {
        m_slots.push_back(o);
        if (m_index) insertToIndex(&m_slots.back());
    }

    void rebuildIndex()
    {
        clearPending();
        m_index.reset(createIndex());
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i]) m_index->insert(detail::boxEnvelope(m_slots[i]->boundingRect()), keyOf(i));
        }
    }

protected:
    SpatialIndexContainerT() : m_removedCount(0) {}
    SpatialIndexContainerT(const SpatialIndexContainerT& other)
        : m_slots(other.m_slots), m_removedCount(other.m_removedCount)
    {}
    SpatialIndexContainerT& operator=(const SpatialIndexContainerT&) = delete;

    virtual SpatialIndex* createIndex() const = 0;

    void insertToIndex(Slot* slot)
    {
        if (!m_index) {
            rebuildIndex();
            return;
        }
        if (!m_index->acceptsInsert()) {
            // A packed index cannot take the slot: it goes to a second index
            // that takes insertions, searched by every query as well, until
            // it holds three quarters of the slots and both are rebuilt as
            // one. Each rebuild packs at least four times the slots of the
            // one before, so over a run of additions the rebuilds pack at
            // most 4/3 times the slots held at the end.
            if (!m_pending) m_pending.reset(new QuadtreeIndex());
            m_pending->insert(detail::boxEnvelope((*slot)->boundingRect()), keyOf(slot));
            ++m_pendingCount;
            if (m_pendingCount > MAX_PENDING && m_pendingCount * 4 > m_slots.size() * 3) {
                m_index.reset();
                clearPending();
            } else if (!m_heldListed && m_pendingCount * HELD_LIST_SHARE >= m_slots.size()) {
                listHeld();
            }
            return;
        }
        m_index->insert(detail::boxEnvelope((*slot)->boundingRect()), keyOf(slot));
    }

    static void* keyOf(std::size_t pos) { return detail::slotKey(pos); }
    void* keyOf(const Slot* slot) const { return detail::slotKey(static_cast<std::size_t>(slot - m_slots.data())); }
    Slot* slotOf(void* key) { return &m_slots[detail::slotPosition(key)]; }

    void compact()
    {
        std::vector<Slot> live;
        live.reserve(m_slots.size() - static_cast<std::size_t>(m_removedCount));
        for (Slot& s : m_slots) {
            if (s) live.push_back(std::move(s));
        }
        m_slots.swap(live);
        rebuildIndex();
        m_removedCount = 0;
    }

private:
    static const std::size_t MAX_PENDING = 64;
    // The pending index holds at least this share of the slots (one in
    // HELD_LIST_SHARE) before the held objects are listed.
    static const std::size_t HELD_LIST_SHARE = 32;

    // The first slot holding o that the indexes give for e (the packed
    // index first, then the pending one in slot order), or null; pending
    // tells which index holds it.
    Slot* locate(const T* o, const Envelope& e, bool& pending)
    {
        if (!m_index) rebuildIndex();
        std::vector<void*> candidates;
        if (!m_heldListed || std::binary_search(m_held.begin(), m_held.end(), o, std::less<const T*>())) {
            m_index->query(e, candidates);
            for (void* c : candidates) {
                Slot* slot = slotOf(c);
                if (slot->get() == o) return slot;
            }
            candidates.clear();
        }
        if (!m_pending) return nullptr;
        m_pending->query(e, candidates);
        Slot* first = nullptr;
        for (void* c : candidates) {
            Slot* slot = slotOf(c);
            if (slot->get() == o && (!first || slot < first)) first = slot;
        }
        pending = first != nullptr;
        return first;
    }

    // Lists the objects now held, so that looking for an object added later
    // can skip the packed index.
    void listHeld()
    {
        m_held.clear();
        m_held.reserve(m_slots.size());
        for (const Slot& s : m_slots) {
            if (s) m_held.push_back(s.get());
        }
        std::sort(m_held.begin(), m_held.end(), std::less<const T*>());
        m_heldListed = true;
    }

    std::vector<void*> query(const Envelope& e)
    {
        if (!m_index) rebuildIndex();
        std::vector<void*> candidates;
        m_index->query(e, candidates);
        if (m_pending) {
            const std::size_t first = candidates.size();
            m_pending->query(e, candidates);
            // Slots added later lie further on: this is the order they came in.
            std::sort(candidates.begin() + static_cast<std::ptrdiff_t>(first), candidates.end(),
                      [](void* a, void* b) { return std::less<void*>()(a, b); });
        }
        return candidates;
    }

    void clearPending()
    {
        m_pending.reset();
        m_pendingCount = 0;
        m_held = std::vector<const T*>();
        m_heldListed = false;
    }

    std::vector<Slot> m_slots;
    std::unique_ptr<SpatialIndex> m_index;
    std::int32_t m_removedCount;
    // Slots added after the index was packed, and their count.
    std::unique_ptr<QuadtreeIndex> m_pending;
    std::size_t m_pendingCount = 0;
    // While the pending index is in use: the objects held at some moment
    // after it was started (sorted addresses). An object missing here was
    // added later, so it is not in the packed index.
    std::vector<const T*> m_held;
    bool m_heldListed = false;
};

template <class T>
class QuadtreeContainerT : public SpatialIndexContainerT<T> {
public:
    QuadtreeContainerT() = default;
    QuadtreeContainerT(const QuadtreeContainerT& other) : SpatialIndexContainerT<T>(other) {}
    std::unique_ptr<SpatialIndexContainerT<T>> clone() const override
    {
        return std::unique_ptr<SpatialIndexContainerT<T>>(new QuadtreeContainerT<T>(*this));
    }

protected:
    SpatialIndex* createIndex() const override { return new QuadtreeIndex(); }
};

template <class T>
class STRtreeContainerT : public SpatialIndexContainerT<T> {
public:
    static const unsigned int NODE_CAPACITY = 10;

    STRtreeContainerT() = default;
    STRtreeContainerT(const STRtreeContainerT& other) : SpatialIndexContainerT<T>(other) {}
    std::unique_ptr<SpatialIndexContainerT<T>> clone() const override
    {
        return std::unique_ptr<SpatialIndexContainerT<T>>(new STRtreeContainerT<T>(*this));
    }

protected:
    SpatialIndex* createIndex() const override { return new STRtreeIndex(NODE_CAPACITY); }
};

// A container of the given kind; throws common::exception::RuntimeException
// for any other value.
template <class T>
std::unique_ptr<SpatialIndexContainerT<T>> makeContainer(ContainerType type)
{
    switch (type) {
    case ContainerType::Quadtree: return std::unique_ptr<SpatialIndexContainerT<T>>(new QuadtreeContainerT<T>());
    case ContainerType::STRtree: return std::unique_ptr<SpatialIndexContainerT<T>>(new STRtreeContainerT<T>());
    }
    throw common::exception::RuntimeException("Unknown spatial container type.");
}

// Weak references to objects, with a spatial index over their boxes. Expired
// slots are noted as lookups meet them; every 50000th append sweeps all slots
// and compacts when a third or more have expired.
template <class T>
class SpatialIndexWeakContainerT {
public:
    using Slot = std::weak_ptr<T>;
    static const int SWEEP_INTERVAL = 50000;

    virtual ~SpatialIndexWeakContainerT() = default;
    virtual std::unique_ptr<SpatialIndexWeakContainerT<T>> clone() const = 0;

    std::shared_ptr<T> add(const std::shared_ptr<T>& o)
    {
        if (Slot* held = find(o.get())) {
            if (std::shared_ptr<T> live = held->lock()) return live;
        }
        return addNew(o);
    }

    // Adds an object known not to be held (one just made), without looking
    // for it first.
    std::shared_ptr<T> addNew(const std::shared_ptr<T>& o)
    {
        m_slots.push_back(o);
        const bool compacted = sweepExpired();
        if (!m_index)
            rebuildIndex();
        else if (!compacted)
            insertToIndex(&m_slots.back());
        return o;
    }

    Slot* find(const T* o)
    {
        std::vector<void*> candidates = query(detail::boxEnvelope(o->boundingRect()));
        for (void* c : candidates) {
            Slot* slot = slotOf(c);
            std::shared_ptr<T> live = slot->lock();
            if (!live) {
                noteExpired(slot);
                continue;
            }
            if (live.get() == o) return slot;
        }
        return nullptr;
    }

    std::vector<std::shared_ptr<T>> findIntersectRect(const Rect& r)
    {
        std::vector<std::shared_ptr<T>> result;
        for (void* c : query(rectToEnvelope(r))) {
            Slot* slot = slotOf(c);
            std::shared_ptr<T> live = slot->lock();
            if (!live) {
                noteExpired(slot);
                continue;
            }
            if (detail::boxMeets(live->boundingRect(), r)) result.push_back(std::move(live));
        }
        return result;
    }

    std::vector<std::shared_ptr<T>> items()
    {
        std::vector<std::shared_ptr<T>> result;
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            std::shared_ptr<T> live = m_slots[i].lock();
            if (live)
                result.push_back(std::move(live));
            else
                m_expired.insert(i);
        }
        return result;
    }

    std::size_t slotCount() const { return m_slots.size(); }

    void rebuildIndex()
    {
        m_index.reset(createIndex());
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (std::shared_ptr<T> live = m_slots[i].lock()) {
                m_index->insert(detail::boxEnvelope(live->boundingRect()), keyOf(i));
            }
        }
    }

protected:
    SpatialIndexWeakContainerT() = default;
    SpatialIndexWeakContainerT(const SpatialIndexWeakContainerT& other)
        : m_slots(other.m_slots), m_expired(other.m_expired)
    {}
    SpatialIndexWeakContainerT& operator=(const SpatialIndexWeakContainerT&) = delete;

    virtual SpatialIndex* createIndex() const = 0;

    static int& sweepCounter()
    {
        static int counter = 0;
        return counter;
    }

    // Returns true when it compacted.
    bool sweepExpired()
    {
        if (++sweepCounter() != SWEEP_INTERVAL) return false;
        bool compacted = false;
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].expired()) m_expired.insert(i);
        }
        if (m_expired.size() >= m_slots.size() / 3) {
            compact();
            compacted = true;
        }
        sweepCounter() = 0;
        return compacted;
    }

    void compact()
    {
        std::vector<Slot> live;
        for (Slot& s : m_slots) {
            if (!s.expired()) live.push_back(s);
        }
        m_slots.swap(live);
        rebuildIndex();
        m_expired.clear();
    }

    void insertToIndex(Slot* slot)
    {
        if (!m_index) {
            rebuildIndex();
            return;
        }
        std::shared_ptr<T> live = slot->lock();
        if (!live) return;
        if (!m_index->acceptsInsert()) {
            m_index.reset();
            return;
        }
        m_index->insert(detail::boxEnvelope(live->boundingRect()), keyOf(slot));
    }

    static void* keyOf(std::size_t pos) { return detail::slotKey(pos); }
    void* keyOf(const Slot* slot) const { return detail::slotKey(static_cast<std::size_t>(slot - m_slots.data())); }
    Slot* slotOf(void* key) { return &m_slots[detail::slotPosition(key)]; }

private:
    void noteExpired(const Slot* slot) { m_expired.insert(static_cast<std::uint64_t>(slot - m_slots.data())); }

    std::vector<void*> query(const Envelope& e)
    {
        if (!m_index) rebuildIndex();
        std::vector<void*> candidates;
        m_index->query(e, candidates);
        return candidates;
    }

    std::vector<Slot> m_slots;
    std::unique_ptr<SpatialIndex> m_index;
    std::unordered_set<std::uint64_t> m_expired;
};

template <class T>
class QuadtreeWeakContainerT : public SpatialIndexWeakContainerT<T> {
public:
    QuadtreeWeakContainerT() = default;
    QuadtreeWeakContainerT(const QuadtreeWeakContainerT& other) : SpatialIndexWeakContainerT<T>(other) {}
    std::unique_ptr<SpatialIndexWeakContainerT<T>> clone() const override
    {
        return std::unique_ptr<SpatialIndexWeakContainerT<T>>(new QuadtreeWeakContainerT<T>(*this));
    }

protected:
    SpatialIndex* createIndex() const override { return new QuadtreeIndex(); }
};

} // namespace core
} // namespace tin
