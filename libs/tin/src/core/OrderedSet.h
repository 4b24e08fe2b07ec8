#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "core/FlatMap.h"

namespace tin {
namespace core {

// Shared objects held once each, by identity, listed in the order they
// were added: walks over the set follow that order, never the objects'
// addresses. Removing leaves a hole in the list, and the holes are closed
// in one pass once they make up half of it, so that removing many costs
// what they are.
template <class T>
class OrderedSet {
public:
    using Ptr = std::shared_ptr<T>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Ptr;
        using difference_type = std::ptrdiff_t;
        using pointer = const Ptr*;
        using reference = const Ptr&;

        const_iterator(const Ptr* at, const Ptr* end) : m_at(at), m_end(end) { skipHoles(); }
        reference operator*() const { return *m_at; }
        pointer operator->() const { return m_at; }
        const_iterator& operator++()
        {
            ++m_at;
            skipHoles();
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_at == o.m_at; }
        bool operator!=(const const_iterator& o) const { return m_at != o.m_at; }

    private:
        void skipHoles()
        {
            while (m_at != m_end && !*m_at) ++m_at;
        }
        const Ptr* m_at;
        const Ptr* m_end;
    };

    const_iterator begin() const { return const_iterator(m_items.data(), m_items.data() + m_items.size()); }
    const_iterator end() const
    {
        return const_iterator(m_items.data() + m_items.size(), m_items.data() + m_items.size());
    }

    std::size_t size() const { return m_places.size(); }
    bool empty() const { return m_places.empty(); }
    std::size_t count(const Ptr& p) const { return p && m_places.count(p.get()) ? 1 : 0; }

    void reserve(std::size_t n)
    {
        m_items.reserve(n);
        m_places.reserve(n);
    }

    // False when p is empty or held already.
    bool insert(const Ptr& p)
    {
        if (!p || !m_places.emplace(p.get(), m_items.size()).second) return false;
        m_items.push_back(p);
        return true;
    }

    // The number of objects removed (0 or 1).
    std::size_t erase(const Ptr& p)
    {
        if (!p) return 0;
        auto it = m_places.find(p.get());
        if (it == m_places.end()) return 0;
        m_items[it->second].reset();
        m_places.erase(it);
        if (2 * size() < m_items.size() && m_items.size() > MIN_ITEMS) closeHoles();
        return 1;
    }

    void clear()
    {
        m_items.clear();
        m_places.clear();
    }

    std::vector<Ptr> toVector() const { return std::vector<Ptr>(begin(), end()); }

private:
    // The number of slots up to which the list keeps its holes. A walk over
    // such a list steps over at most 64 empty slots (1 KiB of pointers), and
    // a small set from which points or breaklines go one by one never pays
    // for the pass that moves the objects and rewrites their places. Above
    // it the holes are closed once they make up half of the list, so a walk
    // visits at most twice the objects held (or these 64 slots).
    static constexpr std::size_t MIN_ITEMS = 64;

    void closeHoles()
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (!m_items[i]) continue;
            m_places[m_items[i].get()] = kept;
            if (i != kept) m_items[kept] = std::move(m_items[i]);
            ++kept;
        }
        m_items.resize(kept);
    }

    std::vector<Ptr> m_items;
    FlatMap<const T*, std::size_t> m_places;
};

} // namespace core
} // namespace tin
