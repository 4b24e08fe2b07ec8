/*
 * Supplies what the readers and writers share: a repeatable order of triangles, stream measuring
 * and skipping, text splitting and number parsing, and the opening and closing of output files.
 * The measuring functions move the stream to its end and back, and reserveFor uses them to limit
 * memory to what the data can fill. For output, openOutput clears errno, and closeOutput later
 * turns a failed stream into an exception with the system's reason.
 */
#include "IoSupport.h"

#include "core/AddressSort.h"

#include "common/exception/RuntimeException.h"
#include "common/io/IoUtil.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <locale>
#include <ostream>
#include <utility>

namespace tin {
namespace io {
namespace detail {

// Serials 5, 6, 7, 1, 2 in address order form runs starting at 5 and at 1. Sorting the runs gives
// 1, 2, 5, 6, 7 without sorting single triangles. The pointers are borrowed from tin and are valid
// only while it keeps its triangles.
std::vector<const core::Triangle*> walkOrder(const core::Tin& tin)
{
    std::vector<const core::Triangle*> order;
    order.reserve(tin.allTriangles().size());
    for (const std::shared_ptr<core::Triangle>& t : tin.allTriangles()) order.push_back(t.get());
    // The numbers are read once, in address order, where the triangles lie
    // side by side. Triangles made one after another mostly lie so, in runs
    // (a slab of bulk memory each) that are put in order as whole runs; only
    // where runs interleave are the numbers sorted one by one.
    core::sortByAddress(order);
    std::vector<std::uint64_t> serials;
    serials.reserve(order.size());
    for (const core::Triangle* t : order) serials.push_back(t->serial());
    std::vector<std::pair<std::uint64_t, std::size_t>> runs;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // A drop in the serials starts a new run. Serials must be distinct: an equal neighbour
        // would end a run in the copy below without having started another.
        if (i == 0 || serials[i - 1] > serials[i]) runs.emplace_back(serials[i], i);
    }
    // No triangles, or one rising run: the address order is already the order of making.
    if (runs.size() < 2) return order;
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<std::uint64_t, const core::Triangle*>> made;
    made.reserve(order.size());
    for (const auto& run : runs) {
        std::size_t i = run.second;
        // The first triangle of a run goes in untested, since at index 0 there is no predecessor
        // to compare with.
        do {
            made.emplace_back(serials[i], order[i]);
            ++i;
        } while (i < order.size() && serials[i - 1] < serials[i]);
    }
    bool inOrder = true;
    // Runs 1, 5 and 3, 4 interleave: joined they read 1, 5, 3, 4, and the step from 5 to 3 calls
    // for the full sort.
    for (std::size_t i = 1; inOrder && i < made.size(); ++i) inOrder = made[i - 1].first < made[i].first;
    if (!inOrder) {
        core::sortByNumber(made, [](const std::pair<std::uint64_t, const core::Triangle*>& m) { return m.first; });
    }
    for (std::size_t i = 0; i < made.size(); ++i) order[i] = made[i].second;
    return order;
}

bool remainingBytes(std::istream& in, std::uint64_t* bytes)
{
    if (!in.good()) return false;
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1)) return false;
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (end == std::istream::pos_type(-1) || !in.good()) {
        // The failed seek left error bits that would block the seek back, so they are cleared
        // first. The caller can go on reading after a false result.
        in.clear();
        in.seekg(here);
        return false;
    }
    *bytes = end >= here ? static_cast<std::uint64_t>(end - here) : 0;
    return true;
}

std::uint64_t streamLength(std::istream& in)
{
    const std::istream::pos_type here = in.tellg();
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    // A stream that cannot tell its end counts as length 0, which the callers' size checks then
    // refuse.
    return end == std::istream::pos_type(-1) ? 0 : static_cast<std::uint64_t>(end);
}

// Works in chunks because n can exceed what streamsize holds. For n = 2500000 the steps are
// 1048576, 1048576 and 402848.
bool skipBytes(std::istream& in, std::uint64_t n)
{
    static const std::streamsize CHUNK = 1 << 20;
    while (n > 0) {
        const std::streamsize step = static_cast<std::streamsize>(std::min<std::uint64_t>(n, CHUNK));
        in.ignore(step);
        // Reaching the end early sets only the end-of-file bit in ignore, so the count is what
        // reveals a short skip.
        if (in.gcount() != step) return false;
        n -= static_cast<std::uint64_t>(step);
    }
    return !in.fail();
}

bool readExact(std::istream& in, char* data, std::size_t n)
{
    in.read(data, static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(in.gcount()) == n && !in.fail();
}

// With a count of 1000, 240 bytes left and records of 24, the result is 10. On a stream that
// cannot seek it is 0, and the container simply grows as it is filled.
std::size_t reserveFor(std::istream& in, std::uint64_t count, std::uint64_t recordSize)
{
    std::uint64_t left = 0;
    if (recordSize == 0 || !remainingBytes(in, &left)) return 0;
    return static_cast<std::size_t>(std::min(count, left / recordSize));
}

namespace {
// A fixed set of characters, so trimming does not depend on the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
} // namespace

std::string trim(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::vector<std::string> split(const std::string& s, const char* separators)
{
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    // A separator at the very end leaves pos equal to the size, which substr still accepts; the
    // empty piece is dropped. Splitting "a, ,b" at commas gives a and b, so positions of later
    // pieces can shift.
    while (pos <= s.size()) {
        const std::size_t next = s.find_first_of(separators, pos);
        const std::size_t end = next == std::string::npos ? s.size() : next;
        std::string piece = trim(s.substr(pos, end - pos));
        if (!piece.empty()) pieces.push_back(std::move(piece));
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    return pieces;
}

bool parseNumber(const std::string& text, double* value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no leading plus, so it is stepped over here; the second test keeps "+-5"
    // from passing as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return false;
    }
    if (first == last) return false;
    double v = 0;
    const std::from_chars_result r = std::from_chars(first, last, v);
    // Text left over, as in "1.5x", fails the pointer test. The words inf and nan do parse and are
    // stopped by isfinite.
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

std::ofstream openOutput(const char* path, bool binary)
{
    std::ofstream out = binary ? common::io::IoUtil::openOutBinary(path) : common::io::IoUtil::openOutAscii(path);
    // Cleared after the opening, since even a successful open may leave a stale code behind.
    errno = 0;
    return out;
}

std::string systemReason()
{
    // Copied first, as building the strings could change errno.
    const int code = errno;
    return code == 0 ? std::string() : std::string(": ") + std::strerror(code);
}

void closeOutput(std::ofstream& out, const char* path)
{
    // Closing writes out what is still buffered, so a full disk may show only now; failures of
    // earlier writes are still set in the stream as well.
    out.close();
    if (out.fail()) {
        throw common::exception::RuntimeException(std::string("Cannot write file: ") + path + systemReason());
    }
}

void setNumberFormat(std::ostream& out, int precision)
{
    // The classic locale gives a decimal point and no digit grouping, and clearing floatfield
    // drops an earlier fixed or scientific setting. With precision 6, 1234567.0 is written as
    // 1.23457e+06.
    out.imbue(std::locale::classic());
    out.unsetf(std::ios::floatfield);
    out.precision(precision);
}

} // namespace detail
} // namespace io
} // namespace tin
