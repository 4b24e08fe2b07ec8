#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tin {
namespace core {

// Sorts items by the unsigned number key(item) gives (items of equal keys
// stay in their order) with a radix sort: a few sequential passes over the
// bits in which the numbers differ, far cheaper than a comparison sort of
// many items, and linear in their count. The digit width follows the count,
// so that small lists do not pay for a large table of counters.
template <class Item, class Key>
void sortByNumber(std::vector<Item>& order, Key key)
{
    if (order.size() < 2) return;
    auto number = [&](const Item& item) { return static_cast<std::uint64_t>(key(item)); };
    const std::uint64_t first = number(order.front());
    std::uint64_t lowest = first;
    std::uint64_t highest = first;
    std::uint64_t differ = 0;
    for (const Item& item : order) {
        const std::uint64_t a = number(item);
        lowest = std::min(lowest, a);
        highest = std::max(highest, a);
        differ |= a ^ first;
    }
    if (differ == 0) return;
    // Bits below the lowest one that differs are the same in every number.
    int shift = 0;
    while (((differ >> shift) & 1) == 0) ++shift;
    const std::uint64_t span = (highest - lowest) >> shift;
    int keyBits = 0;
    while (keyBits < 64 - shift && (span >> keyBits) != 0) ++keyBits;

    int digitBits = 8;
    while (digitBits < 16 && (std::size_t(1) << (digitBits + 2)) <= order.size()) ++digitBits;
    const std::size_t radix = std::size_t(1) << digitBits;
    const std::uint64_t mask = radix - 1;

    std::vector<Item> scratch(order.size());
    std::vector<std::size_t> start(radix);
    for (int done = 0; done < keyBits; done += digitBits) {
        const int at = shift + done;
        auto digit = [&](const Item& item) { return static_cast<std::size_t>(((number(item) - lowest) >> at) & mask); };
        std::fill(start.begin(), start.end(), 0);
        for (const Item& item : order) ++start[digit(item)];
        // A pass in which every number has the same digit changes nothing.
        if (start[digit(order.front())] == order.size()) continue;
        std::size_t next = 0;
        for (std::size_t& s : start) {
            const std::size_t n = s;
            s = next;
            next += n;
        }
        for (const Item& item : order) scratch[start[digit(item)]++] = item;
        order.swap(scratch);
    }
}

// Sorts items by the address key(item) gives, equal keys in their order.
template <class Item, class Key>
void sortByAddress(std::vector<Item>& order, Key key)
{
    sortByNumber(order, [&](const Item& item) { return reinterpret_cast<std::uintptr_t>(key(item)); });
}

// Sorts pointers by address.
template <class T>
void sortByAddress(std::vector<T*>& order)
{
    sortByAddress(order, [](T* p) { return p; });
}

} // namespace core
} // namespace tin
