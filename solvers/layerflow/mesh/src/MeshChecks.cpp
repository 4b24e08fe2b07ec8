#include "layerflow/mesh/MeshChecks.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/LoopThreads.h"
#include "layerflow/core/PrintFile.h"

#include <solver/Stop.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <parallel/algorithm>

namespace layerflow {

namespace {

// Sorts on the threads of a long range. The orders sorted here are strict
// and total (ties broken by number), so the result is the one of std::sort.
template <typename It, typename Less>
void sortOnThreads(It first, It last, Less less)
{
    const int threads = loopThreads(static_cast<std::int64_t>(last - first));
    if (threads > 1)
        __gnu_parallel::sort(first, last, less, __gnu_parallel::parallel_tag(threads));
    else
        std::sort(first, last, less);
}

} // namespace

std::vector<std::pair<std::int32_t, std::int32_t>> findSamePositionNodes(const solver::FArray<double, 1>& NODE_X,
                                                                         const solver::FArray<double, 1>& NODE_Y)
{
    const std::int32_t n = static_cast<std::int32_t>(NODE_X.size());
    std::vector<std::int32_t> order;
    order.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!std::isnan(NODE_X(i)) && !std::isnan(NODE_Y(i))) order.push_back(i);
    }
    // Equal positions become neighbours; -0.0 and 0.0 compare equal, as in
    // the pairwise comparison.
    sortOnThreads(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        if (NODE_X(a) != NODE_X(b)) return NODE_X(a) < NODE_X(b);
        if (NODE_Y(a) != NODE_Y(b)) return NODE_Y(a) < NODE_Y(b);
        return a < b;
    });
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (std::size_t s = 0; s < order.size();) {
        std::size_t t = s + 1;
        while (t < order.size() && NODE_X(order[t]) == NODE_X(order[s]) && NODE_Y(order[t]) == NODE_Y(order[s])) ++t;
        for (std::size_t a = s + 1; a < t; ++a) {
            for (std::size_t b = s; b < a; ++b) pairs.emplace_back(order[a], order[b]);
        }
        s = t;
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

void CHECK_NODE_CODES(const solver::FArray<double, 1>& NODE_X, const solver::FArray<double, 1>& NODE_Y,
                      const solver::FArray<std::int32_t, 1>& NODE_CODE, GlobalConditions& gc)
{
    for (const auto& p : findSamePositionNodes(NODE_X, NODE_Y)) {
        printLine("");
        printLine(" INPUT DATA OF COORDINATE OF NODE IS ERROR NODE(" + iw(p.first, 5) + ") AND (" + iw(p.second, 5) +
                  ") ARE THE SAME POSITION");
    }
    gc.NCODE1 = 0;
    gc.NCODE2 = 0;
    const std::int64_t n = NODE_CODE.size();
    for (std::int64_t i = 1; i <= n; ++i) {
        switch (NODE_CODE(i)) {
        case 0: break;
        case 1: ++gc.NCODE1; break;
        case 2: ++gc.NCODE2; break;
        case 3:
            ++gc.NCODE1;
            ++gc.NCODE2;
            break;
        default: std::fflush(printFile()); stopText(" NODE CODE ERROR ");
        }
    }
}

namespace {

// The lexicographically smallest rotation: equal for triangles with the
// same nodes in the same cyclic order.
std::array<std::int32_t, 3> cyclicKey(std::int32_t a, std::int32_t b, std::int32_t c)
{
    std::array<std::int32_t, 3> r0{a, b, c}, r1{b, c, a}, r2{c, a, b};
    return std::min({r0, r1, r2});
}

} // namespace

std::pair<std::int32_t, std::int32_t> findSameElements(const Grid& grid)
{
    // Sorting by (key, number) puts triangles of one key together in
    // ascending number; the first pair of the pairwise scan is the group
    // whose second member has the smallest number, with its first member.
    const std::int32_t n = grid.nelem();
    struct Entry {
        std::array<std::int32_t, 3> key;
        std::int32_t index;
        bool operator<(const Entry& o) const { return key != o.key ? key < o.key : index < o.index; }
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) {
        entries.push_back({cyclicKey(grid.ELEM_N1(i), grid.ELEM_N2(i), grid.ELEM_N3(i)), i});
    }
    sortOnThreads(entries.begin(), entries.end(), std::less<Entry>());
    std::pair<std::int32_t, std::int32_t> best{0, 0};
    for (std::size_t q = 1; q < entries.size(); ++q) {
        if (entries[q].key != entries[q - 1].key) continue;
        if (q >= 2 && entries[q - 2].key == entries[q].key) continue; // only the second member of a group
        if (best.first == 0 || entries[q].index < best.first) best = {entries[q].index, entries[q - 1].index};
    }
    return best;
}

void CHECK_SAME_ELEMENTS(const Grid& grid)
{
    const auto p = findSameElements(grid);
    if (p.first == 0) return;
    const std::int32_t i = p.first;
    printLine("");
    printLine("ELEMENT(" + iw(i, 5) + ") AND (" + iw(p.second, 5) + ") ARE SAME COMPOSED OF THE SAME NODES" +
              iw(grid.ELEM_N1(i), 5) + iw(grid.ELEM_N2(i), 5) + iw(grid.ELEM_N3(i), 5));
    std::fflush(printFile());
    stopText("SAME NODE OF ELEMENT");
}

namespace {

// Value of a product by the multiplicities of the three nodes among its
// indices: 2 a! b! c! / (a + b + c + 2)!, stored single and widened.
double integralValue(const int* idx, int count)
{
    int mult[3] = {0, 0, 0};
    for (int q = 0; q < count; ++q) ++mult[idx[q] - 1];
    std::array<int, 3> s{mult[0], mult[1], mult[2]};
    std::sort(s.begin(), s.end(), std::greater<int>());
    if (count == 2) return s[0] == 2 ? widen(1.0f / 6.0f) : widen(1.0f / 12.0f);
    if (count == 3) {
        if (s[0] == 3) return widen(0.1f);
        if (s[0] == 2) return widen(1.0f / 30.0f);
        return widen(1.0f / 60.0f);
    }
    if (s[0] == 4) return widen(1.0f / 15.0f);
    if (s[0] == 3) return widen(1.0f / 60.0f);
    if (s[0] == 2 && s[1] == 2) return widen(1.0f / 90.0f);
    return widen(1.0f / 180.0f);
}

} // namespace

void FEM_CONSTANTS(FemIntegrals& t)
{
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            const int idx[2] = {i, j};
            t.m2[(i - 1) + 3 * (j - 1)] = integralValue(idx, 2);
            for (int k = 1; k <= 3; ++k) {
                const int idx3[3] = {i, j, k};
                t.m3[(i - 1) + 3 * (j - 1) + 9 * (k - 1)] = integralValue(idx3, 3);
                for (int l = 1; l <= 3; ++l) {
                    const int idx4[4] = {i, j, k, l};
                    t.m4[(i - 1) + 3 * (j - 1) + 9 * (k - 1) + 27 * (l - 1)] = integralValue(idx4, 4);
                }
            }
        }
}

FemIntegrals& femIntegrals()
{
    static FemIntegrals tables{};
    return tables;
}

} // namespace layerflow
