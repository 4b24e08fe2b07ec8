#include "core/MadeOrder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/AddressSort.h"

namespace tin {
namespace core {

std::vector<const Triangle*> madeOrder(const Tin& tin)
{
    std::vector<const Triangle*> order;
    order.reserve(tin.allTriangles().size());
    for (const std::shared_ptr<Triangle>& t : tin.allTriangles()) order.push_back(t.get());
    // The numbers are read once, in address order, where the triangles lie
    // side by side. Triangles made one after another mostly lie so, in runs
    // (a slab of bulk memory each) that are put in order as whole runs; only
    // where runs interleave are the numbers sorted one by one.
    sortByAddress(order);
    std::vector<std::uint64_t> serials;
    serials.reserve(order.size());
    for (const Triangle* t : order) serials.push_back(t->serial());
    std::vector<std::pair<std::uint64_t, std::size_t>> runs;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || serials[i - 1] > serials[i]) runs.emplace_back(serials[i], i);
    }
    if (runs.size() < 2) return order;
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<std::uint64_t, const Triangle*>> made;
    made.reserve(order.size());
    for (const auto& run : runs) {
        std::size_t i = run.second;
        do {
            made.emplace_back(serials[i], order[i]);
            ++i;
        } while (i < order.size() && serials[i - 1] < serials[i]);
    }
    bool inOrder = true;
    for (std::size_t i = 1; inOrder && i < made.size(); ++i) inOrder = made[i - 1].first < made[i].first;
    if (!inOrder) {
        sortByNumber(made, [](const std::pair<std::uint64_t, const Triangle*>& m) { return m.first; });
    }
    for (std::size_t i = 0; i < made.size(); ++i) order[i] = made[i].second;
    return order;
}

} // namespace core
} // namespace tin
