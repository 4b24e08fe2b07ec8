#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <memory>
#include <utility>

namespace tin {
namespace core {

// Hash of an address or an address pair; the table mixes it further.
struct AddressHash {
    template <class T>
    std::uint64_t operator()(const T* p) const
    {
        return reinterpret_cast<std::uintptr_t>(p);
    }
    template <class T>
    std::uint64_t operator()(const std::shared_ptr<T>& p) const
    {
        return reinterpret_cast<std::uintptr_t>(p.get());
    }
    std::uint64_t operator()(const std::pair<const void*, const void*>& k) const
    {
        return reinterpret_cast<std::uintptr_t>(k.first) * 0xC2B2AE3D27D4EB4Full ^
               reinterpret_cast<std::uintptr_t>(k.second);
    }
};

// A slot is free while its key is the value-initialized key.
struct VacantKey {
    template <class Slot>
    static bool test(const Slot& s)
    {
        return s.first == decltype(s.first)();
    }
};

// A slot is free while its value is empty (for maps whose every key is
// valid and whose values are never null); fill such maps with emplace.
struct VacantValue {
    template <class Slot>
    static bool test(const Slot& s)
    {
        return !s.second;
    }
};

// Open-addressing hash map (linear probing, at most 3/4 full) for the
// library's large lookup tables, where a node-based map costs one
// allocation and a scattered node per entry. A default slot is free (see
// Vacant) and is never stored. Erasing moves later entries back, so it
// invalidates iterators; use eraseIf to drop many entries.
template <class Key, class Value, class Hash = AddressHash, class Equal = std::equal_to<Key>, class Vacant = VacantKey>
class FlatMap {
public:
    using value_type = std::pair<Key, Value>;

    template <class Slot>
    class Iter {
    public:
        Iter(Slot* at, Slot* end) : m_at(at), m_end(end) { skip(); }
        Slot& operator*() const { return *m_at; }
        Slot* operator->() const { return m_at; }
        Iter& operator++()
        {
            ++m_at;
            skip();
            return *this;
        }
        bool operator==(const Iter& o) const { return m_at == o.m_at; }
        bool operator!=(const Iter& o) const { return m_at != o.m_at; }

    private:
        friend class FlatMap;
        void skip()
        {
            while (m_at != m_end && Vacant::test(*m_at)) ++m_at;
        }
        Slot* m_at;
        Slot* m_end;
    };
    using iterator = Iter<value_type>;
    using const_iterator = Iter<const value_type>;

    FlatMap() = default;
    FlatMap(const FlatMap& o) { *this = o; }
    FlatMap(FlatMap&& o) noexcept { swap(o); }
    FlatMap& operator=(const FlatMap& o)
    {
        if (this == &o) return *this;
        FlatMap copy;
        copy.allocate(o.m_capacity);
        for (const value_type& e : o) copy.insertEntry(e);
        swap(copy);
        return *this;
    }
    FlatMap& operator=(FlatMap&& o) noexcept
    {
        FlatMap moved(std::move(o));
        swap(moved);
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    iterator begin() { return iterator(m_slots.get(), m_slots.get() + m_capacity); }
    iterator end() { return iterator(m_slots.get() + m_capacity, m_slots.get() + m_capacity); }
    const_iterator begin() const { return const_iterator(m_slots.get(), m_slots.get() + m_capacity); }
    const_iterator end() const { return const_iterator(m_slots.get() + m_capacity, m_slots.get() + m_capacity); }

    iterator find(const Key& k)
    {
        value_type* s = lookup(k);
        return s ? iterator(s, m_slots.get() + m_capacity) : end();
    }
    const_iterator find(const Key& k) const
    {
        const value_type* s = lookup(k);
        return s ? const_iterator(s, m_slots.get() + m_capacity) : end();
    }
    std::size_t count(const Key& k) const { return lookup(k) ? 1 : 0; }

    // Hints the cache that k will be looked up soon.
    void prefetch(const Key& k) const
    {
        if (m_capacity) __builtin_prefetch(&m_slots[home(k)]);
    }

    // The entry of k, made with a value-initialized value if missing.
    Value& operator[](const Key& k) { return tryEmplace(k).first->second; }

    // The entry of k, made with value v if missing; an existing entry is
    // left as it is.
    std::pair<iterator, bool> emplace(const Key& k, Value v)
    {
        if (value_type* s = lookup(k)) return {iterator(s, m_slots.get() + m_capacity), false};
        if ((m_size + 1) * 4 > m_capacity * 3) grow(2 * m_size + 1);
        value_type& s = insertSlot(k, std::move(v));
        return {iterator(&s, m_slots.get() + m_capacity), true};
    }

    std::pair<iterator, bool> tryEmplace(const Key& k)
    {
        static_assert(std::is_same<Vacant, VacantKey>::value, "a map free by value is filled with emplace");
        if (value_type* s = lookup(k)) return {iterator(s, m_slots.get() + m_capacity), false};
        if ((m_size + 1) * 4 > m_capacity * 3) grow(2 * m_size + 1);
        value_type& s = insertSlot(k);
        return {iterator(&s, m_slots.get() + m_capacity), true};
    }

    void erase(iterator it) { eraseSlot(static_cast<std::size_t>(it.m_at - m_slots.get())); }
    std::size_t erase(const Key& k)
    {
        value_type* s = lookup(k);
        if (!s) return 0;
        eraseSlot(static_cast<std::size_t>(s - m_slots.get()));
        return 1;
    }

    // Drops every entry for which pred(entry) holds, with room for room more
    // entries after it. When any goes or the room falls short, the table is
    // rebuilt for what remains; it keeps its room unless that is far more
    // than the rest needs.
    template <class Pred>
    void eraseIf(Pred pred, std::size_t room = 0)
    {
        std::size_t kept = 0;
        for (const value_type& e : *this) {
            if (!pred(e)) ++kept;
        }
        const bool fits = this->fits(kept + room);
        if (kept == m_size && fits) return;
        const std::size_t needed = capacityFor(kept + room);
        FlatMap fresh;
        fresh.allocate(!fits || needed * 8 < m_capacity ? needed : m_capacity);
        for (value_type& e : *this) {
            if (!pred(e)) fresh.insertEntry(std::move(e));
        }
        swap(fresh);
    }

    // Whether n entries fit without growth.
    bool fits(std::size_t n) const { return n * 4 <= m_capacity * 3; }

    // Room for n entries. A table that must grow takes at least twice its
    // entries, so that a run of reserves for a few more entries each (small
    // batches into a large network) grows it a few times, not at every one.
    void reserve(std::size_t n)
    {
        if (n * 4 > m_capacity * 3) grow(std::max(n, 2 * m_size));
    }

    void clear()
    {
        FlatMap empty;
        swap(empty);
    }

    void swap(FlatMap& o) noexcept
    {
        std::swap(m_slots, o.m_slots);
        std::swap(m_capacity, o.m_capacity);
        std::swap(m_size, o.m_size);
    }

private:
    static bool isVacantKey(const Key& k)
    {
        if constexpr (std::is_same<Vacant, VacantKey>::value) return k == Key();
        return false;
    }

    static std::size_t capacityFor(std::size_t n) { return std::max<std::size_t>(16, n / 3 * 4 + 8); }

    // The mixed hash scaled onto [0, capacity).
    std::size_t home(const Key& k) const
    {
        const std::uint64_t h = Hash()(k) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>((static_cast<unsigned __int128>(h ^ (h >> 29)) * m_capacity) >> 64);
    }

    std::size_t next(std::size_t i) const { return i + 1 == m_capacity ? 0 : i + 1; }

    void allocate(std::size_t capacity)
    {
        m_slots.reset(capacity ? new value_type[capacity]() : nullptr);
        m_capacity = capacity;
        m_size = 0;
    }

    void grow(std::size_t n)
    {
        FlatMap bigger;
        bigger.allocate(capacityFor(n));
        for (value_type& e : *this) bigger.insertEntry(std::move(e));
        swap(bigger);
    }

    value_type* lookup(const Key& k) const
    {
        if (m_size == 0 || isVacantKey(k)) return nullptr;
        for (std::size_t i = home(k);; i = next(i)) {
            value_type& s = m_slots[i];
            if (Vacant::test(s)) return nullptr;
            if (Equal()(s.first, k)) return &s;
        }
    }

    // k is known to be absent and there is room.
    template <class K>
    value_type& insertSlot(K&& k, Value v = Value())
    {
        std::size_t i = home(k);
        while (!Vacant::test(m_slots[i])) i = next(i);
        m_slots[i].first = std::forward<K>(k);
        m_slots[i].second = std::move(v);
        ++m_size;
        return m_slots[i];
    }
    // Moves entry e into a table known not to hold its key.
    void insertEntry(value_type&& e) { insertSlot(std::move(e.first), std::move(e.second)); }
    void insertEntry(const value_type& e) { insertSlot(e.first, e.second); }

    // Backward-shift deletion: later entries of the probe run move into the
    // hole when their home position allows it.
    void eraseSlot(std::size_t hole)
    {
        for (std::size_t i = next(hole); !Vacant::test(m_slots[i]); i = next(i)) {
            const std::size_t h = home(m_slots[i].first);
            // The entry may move when its home is not in (hole, i].
            const bool stays = hole <= i ? (hole < h && h <= i) : (hole < h || h <= i);
            if (stays) continue;
            m_slots[hole] = std::move(m_slots[i]);
            hole = i;
        }
        m_slots[hole] = value_type();
        --m_size;
    }

    std::unique_ptr<value_type[]> m_slots;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

} // namespace core
} // namespace tin
