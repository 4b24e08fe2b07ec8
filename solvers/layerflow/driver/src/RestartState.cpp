// The tie of a restart file's run state to its run, the seal's sum, and the
// checks of the integer tables that a restart file gives.
#include "RestartState.h"

#include "layerflow/driver/RunFiles.h"
#include "layerflow/driver/Variant.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// The count r must stay within 1 to 63, as a shift of a 64-bit value by 64 is undefined; the
// callers here pass constants from 1 to 31.
std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// The 64-bit finish of MurmurHash3.
std::uint64_t finish(std::uint64_t h)
{
    // Each step can be undone (a xor with the value's own high bits, a product with an odd
    // constant), so two different inputs never meet in one result.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// Sums the bytes as they lie in storage, without the array's shape. Arrays added one after another
// to the same sum therefore count as one run of bytes, and their order matters.
template <typename A>
void addArray(RestartSum& sum, const A& a)
{
    sum.add(a.data(), a.bytes());
}

std::string where(const char* name, I32 i) { return std::string(name) + "(" + std::to_string(i) + ")"; }
std::string where(const char* name, I32 i, I32 k)
{
    return std::string(name) + "(" + std::to_string(i) + ", " + std::to_string(k) + ")";
}

// Both ends count as inside; with hi below lo nothing passes.
bool within(I32 v, I32 lo, I32 hi) { return v >= lo && v <= hi; }

// "<where> = <value>, not <what> (lo to hi)".
std::string outOfRange(const std::string& at, I32 value, const char* what, I32 lo, I32 hi)
{
    return at + " = " + std::to_string(value) + ", not " + what + " (" + std::to_string(lo) + " to " +
           std::to_string(hi) + ")";
}

// Every entry of rows 1..rows (and layers 1..layers) of a table within lo..hi.
std::string rangeFault(const solver::FArray<I32, 1>& a, const char* name, I32 rows, const char* what, I32 lo, I32 hi)
{
    // The first bad entry ends the search, so a message names one entry only; zero rows give no
    // fault.
    for (I32 i = 1; i <= rows; ++i)
        if (!within(a(i), lo, hi)) return outOfRange(where(name, i), a(i), what, lo, hi);
    return {};
}
std::string rangeFault(const solver::FArray<I32, 2>& a, const char* name, I32 rows, I32 layers, const char* what,
                       I32 lo, I32 hi)
{
    for (I32 k = 1; k <= layers; ++k)
        for (I32 i = 1; i <= rows; ++i)
            if (!within(a(i, k), lo, hi)) return outOfRange(where(name, i, k), a(i, k), what, lo, hi);
    return {};
}

// The nodes whose bottom layer is k: counts that fit the mesh together,
// node numbers ascending in each column, no node in two columns.
std::string bottomNodesFault(const ModelArrays& m, I32 nnode, I32 nlayer)
{
    // Node numbers index this directly, with slot 0 unused, so a number has to pass its range
    // check before it is looked up here.
    std::vector<char> seen(static_cast<std::size_t>(nnode) + 1, 0);
    I32 total = 0;
    for (I32 k = 1; k <= nlayer; ++k) {
        const I32 count = m.LAYER_BOT_NNODE(k);
        // The bound shrinks by what earlier layers took: with 10 nodes and 6 in layer 1, layer 2
        // may hold at most 4. It keeps total from passing nnode and bounds the row index j before
        // the list is read.
        if (!within(count, 0, nnode - total))
            return outOfRange(where("LAYER_BOT_NNODE", k), count, "a count the nodes left allow", 0, nnode - total);
        total += count;
        for (I32 j = 1; j <= count; ++j) {
            const I32 n = m.LAYER_BOT_NODES(j, k);
            if (!within(n, 1, nnode)) return outOfRange(where("LAYER_BOT_NODES", j, k), n, "a node number", 1, nnode);
            // The seen mark catches a node repeated from another layer, the comparison a wrong
            // order within this one. Testing j > 1 first keeps row 0 from being read.
            if (seen[static_cast<std::size_t>(n)] || (j > 1 && n <= m.LAYER_BOT_NODES(j - 1, k)))
                return where("LAYER_BOT_NODES", j, k) + " = " + std::to_string(n) +
                       ": the bottom lists hold a node once, ascending";
            seen[static_cast<std::size_t>(n)] = 1;
        }
    }
    return {};
}

// The triangle list: LAYER_NELEM within the triangles and not rising with
// the layer, ELEM_LIST every triangle once, ELEM_LIST_NODES the corners of
// the triangle of each position, ACTIVE_ELEM_NLAYER the layers whose
// LAYER_NELEM reaches the position.
std::string elementListFault(const Grid& grid, const ModelArrays& m, I32 nelem, I32 nlayer)
{
    for (I32 k = 1; k <= nlayer; ++k) {
        // Each layer is held against the one before, which has already passed. With 8 triangles,
        // counts of 8, 5, 5 pass, while 5, 6 fails at layer 2.
        const I32 top = k == 1 ? nelem : m.LAYER_NELEM(k - 1);
        if (!within(m.LAYER_NELEM(k), 0, top))
            return outOfRange(where("LAYER_NELEM", k), m.LAYER_NELEM(k), "a count of the list above", 0, top);
    }
    std::vector<char> seen(static_cast<std::size_t>(nelem) + 1, 0);
    for (I32 p = 1; p <= nelem; ++p) {
        const I32 e = m.ELEM_LIST(p);
        if (!within(e, 1, nelem)) return outOfRange(where("ELEM_LIST", p), e, "a triangle number", 1, nelem);
        // With nelem positions, every number in range and none repeated, the list must be a
        // permutation of the triangles, so no separate search for absent ones is needed.
        if (seen[static_cast<std::size_t>(e)])
            return where("ELEM_LIST", p) + " = " + std::to_string(e) + ": the list holds every triangle once";
        seen[static_cast<std::size_t>(e)] = 1;
        // The corners come from the run's own grid, and reading them is in bounds only because e
        // was checked above.
        const I32 corners[3] = {grid.ELEM_N1(e), grid.ELEM_N2(e), grid.ELEM_N3(e)};
        for (I32 a = 1; a <= 3; ++a) {
            if (m.ELEM_LIST_NODES(p, a) != corners[a - 1])
                return where("ELEM_LIST_NODES", p, a) + " = " + std::to_string(m.ELEM_LIST_NODES(p, a)) +
                       ", not corner " + std::to_string(a) + " of triangle " + std::to_string(e) + " (" +
                       std::to_string(corners[a - 1]) + ")";
        }
        // Counting can stop at the first layer that falls short because the counts were shown not
        // to rise. With LAYER_NELEM 8, 5, 2, position 4 gets 2 layers and position 6 gets 1.
        I32 layers = 0;
        while (layers < nlayer && p <= m.LAYER_NELEM(layers + 1)) ++layers;
        if (m.ACTIVE_ELEM_NLAYER(p) != layers)
            return where("ACTIVE_ELEM_NLAYER", p) + " = " + std::to_string(m.ACTIVE_ELEM_NLAYER(p)) +
                   ", where LAYER_NELEM gives " + std::to_string(layers) + " layers";
    }
    return {};
}

// The edge nodes of every layer: a count within the nodes, node numbers
// and edge neighbours in range, each node once, its flag set exactly where
// the list holds it.
std::string edgeListFault(const ModelArrays& m, I32 nnode, I32 nlayer)
{
    std::vector<char> listed(static_cast<std::size_t>(nnode) + 1);
    for (I32 L = 1; L <= nlayer; ++L) {
        const I32 count = m.LAYER_EDGE_COUNT(L);
        if (!within(count, 0, nnode)) return outOfRange(where("LAYER_EDGE_COUNT", L), count, "a node count", 0, nnode);
        // The marks are per layer, since a node may be an edge node in several layers.
        std::fill(listed.begin(), listed.end(), 0);
        for (I32 j = 1; j <= count; ++j) {
            const I32 n = m.LAYER_EDGE_NODE(j, L);
            if (!within(n, 1, nnode)) return outOfRange(where("LAYER_EDGE_NODE", j, L), n, "a node number", 1, nnode);
            if (listed[static_cast<std::size_t>(n)])
                return where("LAYER_EDGE_NODE", j, L) + " = " + std::to_string(n) + ": a layer lists a node once";
            listed[static_cast<std::size_t>(n)] = 1;
            // The two neighbours are checked for range only; they need not be in the layer's list
            // themselves.
            for (const auto& [name, end] : {std::pair<const char*, I32>{"LAYER_EDGE_END1", m.LAYER_EDGE_END1(j, L)},
                                            std::pair<const char*, I32>{"LAYER_EDGE_END2", m.LAYER_EDGE_END2(j, L)}}) {
                if (!within(end, 1, nnode)) return outOfRange(where(name, j, L), end, "a node number", 1, nnode);
            }
        }
        for (I32 n = 1; n <= nnode; ++n) {
            // The marks are 0 or 1, so this also rejects a flag of any other value.
            if (m.LAYER_EDGE_FLAG(n, L) != listed[static_cast<std::size_t>(n)])
                return where("LAYER_EDGE_FLAG", n, L) + " = " + std::to_string(m.LAYER_EDGE_FLAG(n, L)) +
                       ", where the edge list of the layer " +
                       (listed[static_cast<std::size_t>(n)] ? "holds" : "lacks") + " the node";
        }
    }
    return {};
}

} // namespace

namespace {

// Both are odd, so a product with either, modulo 2^64, maps different words to different words.
constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87ull, kPrime2 = 0xc2b2ae3d27d4eb4full;

// The copy allows p to have any alignment. The word takes the machine's byte order, so the sum of
// the same bytes depends on it.
std::uint64_t word(const unsigned char* p)
{
    std::uint64_t w = 0;
    std::memcpy(&w, p, 8);
    return w;
}

// The old lane enters before the rotation and product, which makes the result depend on the order
// of the words as well as their values.
std::uint64_t round(std::uint64_t lane, std::uint64_t w) { return rotl(lane + w * kPrime2, 31) * kPrime1; }

} // namespace

void RestartSum::block(const unsigned char* p)
{
    for (int i = 0; i < 4; ++i) lanes_[i] = round(lanes_[i], word(p + 8 * i));
}

// The sum depends on the bytes and their order, not on how calls split them. Between calls fill_
// is below 32 and counts the bytes waiting in pending_. Adding 20 bytes twice, the second call
// takes 12 to complete a block and leaves 8 waiting.
void RestartSum::add(const void* data, std::size_t bytes)
{
    if (bytes == 0) return; // an empty array may have no data at all
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // Must come before the steps below, which count bytes down.
    bytes_ += bytes;
    if (fill_ != 0) {
        const std::size_t take = std::min<std::size_t>(32 - fill_, bytes);
        std::memcpy(pending_ + fill_, p, take);
        fill_ += static_cast<unsigned>(take);
        p += take;
        bytes -= take;
        // The input is used up here; going on would set fill_ to 0 and drop the waiting bytes.
        if (fill_ < 32) return;
        block(pending_);
        fill_ = 0;
    }
    for (; bytes >= 32; bytes -= 32, p += 32) block(p);
    if (bytes > 0) std::memcpy(pending_, p, bytes);
    fill_ = static_cast<unsigned>(bytes);
}

// Works on copies and leaves the state alone, so more bytes can be added afterwards.
std::uint64_t RestartSum::value() const
{
    std::uint64_t h = rotl(lanes_[0], 1) + rotl(lanes_[1], 7) + rotl(lanes_[2], 12) + rotl(lanes_[3], 18);
    // Zeros fill up the last word: 20 waiting bytes give words at 0, 8 and 16, the last with 4
    // bytes of data. Only fill_ bytes are copied, as pending_ may hold old ones beyond them.
    unsigned char rest[32] = {};
    std::memcpy(rest, pending_, fill_);
    for (unsigned i = 0; i < fill_; i += 8) h = rotl(h ^ round(0, word(rest + i)), 27) * kPrime1 + kPrime2;
    // The length tells data that ends in zero bytes from the zeros of the padding.
    return finish(h ^ bytes_);
}

// Keeps four separate sums so that tieMismatch can say which part of the set-up differs.
RunStateTie runStateTie(const Run& r)
{
    RunStateTie t;
    t.nnode = r.d.NNODE;
    t.nelem = r.d.NELEM;
    t.nlayer = r.d.NLAYER;
    t.layerMode = r.gc.LAYER_MODE;
    RestartSum nodes, triangles, layers, program;
    addArray(nodes, r.grid.NODE_X);
    addArray(nodes, r.grid.NODE_Y);
    addArray(triangles, r.grid.ELEM_N1);
    addArray(triangles, r.grid.ELEM_N2);
    addArray(triangles, r.grid.ELEM_N3);
    addArray(layers, r.m.LAY_DEP);
    // The extra byte is the terminating null, which separates the names: "ab", "c" and "a", "bc"
    // would otherwise sum alike. The order of the names counts too.
    for (const std::string& name : r.variant.runState) program.add(name.c_str(), name.size() + 1);
    t.nodes = nodes.value();
    t.triangles = triangles.value();
    t.layers = layers.value();
    t.program = program.value();
    return t;
}

// Gives the first difference found, or an empty string when the ties agree. Counts go first
// because they can be shown as numbers, where a differing sum only tells that something changed.
std::string tieMismatch(const RunStateTie& file, const RunStateTie& run)
{
    auto counts = [](const RunStateTie& t) {
        return std::to_string(t.nnode) + " nodes, " + std::to_string(t.nelem) + " triangles and " +
               std::to_string(t.nlayer) + " layers";
    };
    if (file.nnode != run.nnode || file.nelem != run.nelem || file.nlayer != run.nlayer)
        return "another mesh (" + counts(file) + "; this run has " + counts(run) + ")";
    if (file.nodes != run.nodes) return "another mesh (its node coordinates differ)";
    if (file.triangles != run.triangles) return "another mesh (its triangle table differs)";
    // Either difference leads here, so the two LAY_FRX values printed can be equal; the ending
    // then names the depths as the cause.
    if (file.layerMode != run.layerMode || file.layers != run.layers)
        return "another layer set-up (LAY_FRX " + std::to_string(file.layerMode) + "; this run has " +
               std::to_string(run.layerMode) + (file.layers != run.layers ? ", other layer depths)" : ")");
    if (file.program != run.program) return "another program (other arrays of its own run state)";
    return {};
}

// Returns the first fault as text, or an empty string. Without runState only NODE_NLAYER and
// WET_LAYER are checked.
std::string restartStateFault(const Run& r, bool runState)
{
    const ModelArrays& m = r.m;
    const I32 nnode = r.d.NNODE, nelem = r.d.NELEM, nlayer = r.d.NLAYER;
    std::string fault = rangeFault(m.NODE_NLAYER, "NODE_NLAYER", nnode, "a layer count", 1, nlayer);
    if (fault.empty()) fault = rangeFault(m.WET_LAYER, "WET_LAYER", nnode, nlayer, "a flag", 0, 1);
    if (!fault.empty() || !runState) return fault;
    // The largest I32, so as an upper bound it rejects nothing and only negative counts fail.
    const I32 large = 2147483647;
    if (fault.empty()) fault = rangeFault(m.NODE_STEP_COUNT, "NODE_STEP_COUNT", nnode, "a step count", 0, large);
    if (fault.empty()) fault = rangeFault(m.NODE_STEP_LIMIT, "NODE_STEP_LIMIT", nnode, "a step count", 0, large);
    if (fault.empty()) fault = rangeFault(m.ACTIVE_LAYER, "ACTIVE_LAYER", nnode, nlayer, "a flag", 0, 1);
    // Zero is allowed here, unlike in NODE_NLAYER, where a node has at least one layer.
    if (fault.empty()) fault = rangeFault(m.REMAP_NLAYER, "REMAP_NLAYER", nnode, "a layer count", 0, nlayer);
    if (fault.empty()) fault = bottomNodesFault(m, nnode, nlayer);
    if (fault.empty()) fault = elementListFault(r.grid, m, nelem, nlayer);
    if (fault.empty()) fault = edgeListFault(m, nnode, nlayer);
    return fault;
}

} // namespace layerflow
