/*
 * Encodes, checks and replays records of the byte ranges that a commit overwrites in a file. One
 * body format, built by encodeBody and parsed by decodeBody, goes either into a tail at the end of
 * the file (tailBytes, readTail) or into frames of a journal beside it (journalFrame,
 * readJournal). A record read back is compared with the file by fitOf, and applyRecordPieces then
 * writes its post bytes. The readers and writers here never sync by themselves: the caller orders
 * the writes, syncData and the hiding and showing of the signature.
 */
#include "JournalRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace umbolib::journal {

// ---- plain file operations ----

bool writeAll(int fd, const void* data, std::size_t size, off_t at)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // pwrite may take less than it is given, so the loop goes on from where it stopped: if 60
        // of 100 bytes were written, p and at move 60 on and 40 remain.
        const ssize_t n = ::pwrite(fd, p, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO is put there for callers that report it.
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t size, off_t at)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            // Only the part not yet read is cleared: 8 bytes asked for where the file has 5 left
            // give those 5 and three zeros. Success therefore doesn't prove that the bytes exist;
            // readTail compares with the file's size for that.
            std::memset(p, 0, size);
            return true;
        }
        p += n;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

bool syncData(int fd)
{
    while (::fdatasync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
}

void syncFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "a/b" gives "a", "b" gives "." and "/b" gives "/", for which the substring would be empty.
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t w)
{
    h ^= w;
    h *= 0x9E3779B97F4A7C15ull;
    // Multiplying carries a changed bit only upwards; the shift brings the high bits back down, so
    // that they count in the next round too.
    return h ^ (h >> 29);
}

// Numbers are stored in the byte order of the machine, and get64 reads them the same way.
void put64(Bytes& out, std::uint64_t v)
{
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    out.insert(out.end(), b, b + 8);
}

std::uint64_t get64(const unsigned char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

const char kTailMagic[8] = {'U', 'M', 'B', 'O', 'T', 'A', 'I', 'L'};
const char kJournalMagic[8] = {'U', 'M', 'B', 'O', 'J', 'R', 'N', '2'};
const char kEarlierMagic[8] = {'U', 'M', 'B', 'O', 'J', 'R', 'N', '1'};
// Eight bytes of magic and three 64-bit numbers make 32, for the footer and the journal's head
// alike; a frame's head is two numbers, 16 bytes.
const std::size_t kFooter = 32;
const std::size_t kHead = 32;
const std::size_t kFrameHead = 16;

// The record's body: sizes, then each piece's address, length, post and
// pre bytes.
Bytes encodeBody(const Record& r)
{
    Bytes out;
    put64(out, r.before);
    put64(out, r.size);
    put64(out, r.post.size());
    // A record with a single piece of 10 bytes takes 24 + 16 + 2 * 10 = 60 bytes.
    for (const auto& [at, bytes] : r.post) {
        put64(out, at);
        put64(out, bytes.size());
        out.insert(out.end(), bytes.begin(), bytes.end());
        const std::size_t from = out.size();
        out.resize(from + bytes.size());
        // The pre bytes are looked up by address, so r.pre need not be split into the same pieces
        // as r.post. What it doesn't cover stays zero from the resize.
        overlay(r.pre, at, bytes.size(), out.data() + from);
    }
    return out;
}

// Expects a fresh record, since the pieces are joined to those already in r. On failure r may be
// partly filled, so callers decode into a local one and drop it.
bool decodeBody(const unsigned char* p, std::size_t n, Record& r)
{
    const unsigned char* end = p + n;
    if (n < 24) return false;
    r.before = get64(p);
    r.size = get64(p + 8);
    const std::uint64_t count = get64(p + 16);
    p += 24;
    // A wrong count can't run past the end: each round first needs 16 bytes more.
    for (std::uint64_t k = 0; k < count; ++k) {
        if (end - p < 16) return false;
        const haddr_t at = get64(p);
        const std::uint64_t len = get64(p + 8);
        p += 16;
        // Post and pre bytes follow, so len may be at most half of what is left: 20 when 40 bytes
        // remain. Dividing the rest, instead of doubling len, keeps a huge len from overflowing;
        // the second test catches an address that wraps round.
        if (len > std::uint64_t(end - p) / 2 || at + len < at || at + len > r.size) return false;
        place(r.post, at, p, std::size_t(len));
        place(r.pre, at, p + len, std::size_t(len));
        p += 2 * len;
    }
    return p == end;
}

// The whole record of an earlier build's journal: "UMBOJRN1", checksum and
// byte count of the rest; then the new size, the count of pieces and each
// piece (address, length, bytes).
bool decodeEarlier(const Bytes& in, Record& r)
{
    // 40 bytes are the 24 of magic, checksum and count plus the 16 of size and piece count, so the
    // fixed reads below stay inside the buffer even when rest is smaller.
    if (in.size() < 40 || std::memcmp(in.data(), kEarlierMagic, 8) != 0) return false;
    const std::uint64_t rest = get64(in.data() + 16);
    if (rest > in.size() - 24) return false;
    // Its checksum is this one's without a seed.
    if (checksum(in.data() + 24, std::size_t(rest)) != get64(in.data() + 8)) return false;
    const unsigned char* p = in.data() + 24;
    const unsigned char* end = p + rest;
    r.size = get64(p);
    const std::uint64_t count = get64(p + 8);
    p += 16;
    for (std::uint64_t k = 0; k < count; ++k) {
        if (end - p < 16) return false;
        const haddr_t at = get64(p);
        const std::uint64_t len = get64(p + 8);
        p += 16;
        if (std::uint64_t(end - p) < len || at + len < at) return false;
        // Only post is filled; fitOf takes the empty pre as the mark of such a record.
        place(r.post, at, p, std::size_t(len));
        p += len;
    }
    return p == end;
}

bool readWhole(const std::string& path, Bytes& in)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        in.resize(std::size_t(st.st_size));
        ok = readAll(fd, in.data(), in.size(), 0);
    }
    ::close(fd);
    return ok;
}

} // namespace

std::uint64_t checksum(const unsigned char* p, std::size_t n, std::uint64_t seed)
{
    std::uint64_t h = (0x6A09E667F3BCC908ull ^ n) ^ seed;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) h = mix(h, get64(p + i));
    // The last 0 to 7 bytes are padded with zeros to a full word. The length goes into both the
    // start value and the last round, so data that differ only in trailing zeros don't look alike.
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + i, n - i);
    return mix(mix(h, tail), n);
}

// ---- pieces ----

void overlay(const Pieces& pieces, haddr_t from, std::size_t n, unsigned char* out)
{
    auto it = pieces.upper_bound(from);
    // The piece that starts at or before from may reach into the range, so the search begins
    // there; the a < b test skips it when it ends earlier.
    if (it != pieces.begin()) --it;
    for (; it != pieces.end() && it->first < from + n; ++it) {
        const haddr_t a = std::max(from, it->first), b = std::min<haddr_t>(from + n, it->first + it->second.size());
        if (a < b) std::memcpy(out + (a - from), it->second.data() + (a - it->first), b - a);
    }
}

void place(Pieces& pieces, haddr_t at, const unsigned char* data, std::size_t n)
{
    if (n == 0) return;
    haddr_t first = at, last = at + n;
    auto it = pieces.upper_bound(at);
    // The >= and the <= below also take pieces that only touch the new range: bytes 4 to 7 placed
    // next to a piece holding 0 to 3 give one piece of 8. This keeps the pieces disjoint.
    if (it != pieces.begin() && std::prev(it)->first + std::prev(it)->second.size() >= at) --it;
    auto end = it;
    while (end != pieces.end() && end->first <= last) {
        first = std::min(first, end->first);
        last = std::max<haddr_t>(last, end->first + end->second.size());
        ++end;
    }
    Bytes joined(last - first);
    for (auto k = it; k != end; ++k) std::copy(k->second.begin(), k->second.end(), joined.begin() + (k->first - first));
    // Copied after the old pieces, so the new bytes win where they overlap.
    std::memcpy(joined.data() + (at - first), data, n);
    pieces.erase(it, end);
    pieces.emplace(first, std::move(joined));
}

void cutPieces(Pieces& pieces, haddr_t size)
{
    auto it = pieces.lower_bound(size);
    pieces.erase(it, pieces.end());
    if (!pieces.empty()) {
        // Every piece left starts below size, and as they don't overlap only the last can cross
        // it: a piece of 8 bytes at 6, cut at 10, keeps 4.
        auto& last = *pieces.rbegin();
        if (last.first + last.second.size() > size) last.second.resize(size - last.first);
    }
}

void merge(Pieces& into, const Pieces& from)
{
    for (const auto& [at, bytes] : from) place(into, at, bytes.data(), bytes.size());
}

// ---- fit and replay ----

namespace {

const unsigned char kSignature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
const unsigned char kHidden[8] = {0x89, 'U', 'M', 'B', 'O', 'C', 'U', 'T'};
const haddr_t kSignatureSize = 8;

} // namespace

bool hideSignature(int fd) { return writeAll(fd, kHidden, kSignatureSize, 0); }
bool showSignature(int fd) { return writeAll(fd, kSignature, kSignatureSize, 0); }

// Hidden also in part: a cut may fall within the write that hides it.
bool signatureHidden(int fd)
{
    unsigned char first[8];
    if (!readAll(fd, first, sizeof first, 0) || std::memcmp(first, kSignature, sizeof first) == 0) return false;
    for (std::size_t i = 0; i < sizeof first; ++i)
        if (first[i] != kHidden[i] && first[i] != kSignature[i]) return false;
    return true;
}

void showSignatureIn(haddr_t addr, std::size_t n, unsigned char* bytes)
{
    // Works byte by byte, so a half-hidden signature is restored too, while a byte that is neither
    // value stays and still shows as foreign in fitOf.
    for (haddr_t i = addr; i < kSignatureSize && i < addr + n; ++i)
        if (bytes[i - addr] == kHidden[i]) bytes[i - addr] = kSignature[i];
}

Fit fitOf(int fd, haddr_t physical, const Record& r)
{
    if (physical < r.size) return Fit::Foreign;
    bool allPost = true;
    Bytes disk, pre;
    for (const auto& [at, post] : r.post) {
        disk.resize(post.size());
        if (!readAll(fd, disk.data(), disk.size(), off_t(at))) return Fit::Foreign;
        showSignatureIn(at, disk.size(), disk.data());
        if (disk == post) continue;
        // An earlier build's journal knows only what it writes: it fits a
        // file that holds all of that already (new space may follow).
        if (r.pre.empty()) return Fit::Foreign;
        allPost = false;
        pre.assign(post.size(), 0);
        overlay(r.pre, at, pre.size(), pre.data());
        // Each byte is judged alone, since a cut may leave a piece partly old and partly new.
        for (std::size_t i = 0; i < disk.size(); ++i)
            if (disk[i] != post[i] && disk[i] != pre[i]) return Fit::Foreign;
    }
    // A file longer than r.size, as when the tail still follows, is Belongs even if every byte is
    // written.
    return allPost && physical == r.size ? Fit::Done : Fit::Belongs;
}

bool applyRecordPieces(int fd, const Record& r)
{
    for (const auto& [at, bytes] : r.post) {
        // A piece of 10 bytes at address 4 is written from 8 on: its first 4 bytes are skipped and
        // 6 go out.
        const haddr_t from = std::max(at, kSignatureSize);
        if (from >= at + bytes.size()) continue;
        if (!writeAll(fd, bytes.data() + (from - at), std::size_t(at + bytes.size() - from), off_t(from))) return false;
    }
    return true;
}

// ---- the tail: the body, then "UMBOTAIL", the body's length and checksum,
// and the checksum of those 24 bytes ----

Bytes tailBytes(const Record& r)
{
    Bytes out = encodeBody(r);
    const std::uint64_t length = out.size(), sum = checksum(out.data(), out.size());
    const std::size_t foot = out.size();
    out.insert(out.end(), kTailMagic, kTailMagic + 8);
    put64(out, length);
    put64(out, sum);
    put64(out, checksum(out.data() + foot, 24));
    return out;
}

bool readTail(int fd, haddr_t physical, Record& r)
{
    if (physical < kFooter) return false;
    unsigned char foot[kFooter];
    if (!readAll(fd, foot, kFooter, off_t(physical - kFooter)) || std::memcmp(foot, kTailMagic, 8) != 0 ||
        checksum(foot, 24) != get64(foot + 24))
        return false;
    const std::uint64_t length = get64(foot + 8);
    // The length comes from the file, so it is bounded before memory is taken for the body;
    // physical is at least kFooter here, so the subtraction can't wrap.
    if (length > physical - kFooter) return false;
    const haddr_t at = physical - kFooter - length;
    Bytes body(static_cast<std::size_t>(length));
    if (!readAll(fd, body.data(), body.size(), off_t(at)) || checksum(body.data(), body.size()) != get64(foot + 16))
        return false;
    Record read;
    // The body must begin at or past the size the commit leaves, or the record would lie over the
    // file's own data. r is set only once all checks have passed.
    if (!decodeBody(body.data(), body.size(), read) || read.size > at) return false;
    r = std::move(read);
    return true;
}

// ---- the journal beside the file: "UMBOJRN2", the size its frames build
// on, a salt and the checksum of those 24 bytes; then frames, each its
// body's length and its checksum seeded with the one before ----

Bytes journalHead(haddr_t applied, std::uint64_t salt)
{
    Bytes out(kJournalMagic, kJournalMagic + 8);
    put64(out, applied);
    put64(out, salt);
    put64(out, checksum(out.data(), 24));
    return out;
}

Bytes journalFrame(const Record& r, std::uint64_t& chain)
{
    const Bytes body = encodeBody(r);
    // The new chain value is both this frame's checksum and the seed of the next, so frames must
    // be made in the order they are written.
    chain = checksum(body.data(), body.size(), chain);
    Bytes out;
    put64(out, body.size());
    put64(out, chain);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool readJournal(const std::string& path, Journal& j)
{
    Bytes in;
    if (!readWhole(path, in)) return false;
    j = Journal();
    if (in.size() >= 8 && std::memcmp(in.data(), kEarlierMagic, 8) == 0) {
        j.earlier = true;
        j.frames = decodeEarlier(in, j.merged) ? 1 : 0;
        j.end = off_t(in.size());
        return j.frames > 0;
    }
    if (in.size() < kHead || std::memcmp(in.data(), kJournalMagic, 8) != 0 ||
        checksum(in.data(), 24) != get64(in.data() + 24))
        return false;
    j.applied = get64(in.data() + 8);
    // The salt seeds the first frame's checksum, so frames written under another salt don't match.
    j.chain = get64(in.data() + 16);
    std::size_t at = kHead;
    j.end = off_t(at);
    for (;;) {
        if (in.size() - at < kFrameHead) break;
        const std::uint64_t length = get64(in.data() + at);
        if (length > in.size() - at - kFrameHead) break;
        const unsigned char* body = in.data() + at + kFrameHead;
        const std::uint64_t sum = checksum(body, std::size_t(length), j.chain);
        Record frame;
        // The first frame that is cut or doesn't match ends the series, and nothing after it is
        // used.
        if (sum != get64(in.data() + at + 8) || !decodeBody(body, std::size_t(length), frame)) break;
        if (j.frames == 0) j.merged.before = frame.before;
        merge(j.merged.post, frame.post);
        merge(j.merged.pre, frame.pre);
        j.merged.size = frame.size;
        j.chain = sum;
        ++j.frames;
        at += kFrameHead + std::size_t(length);
        // Moves only past whole frames, so it stays at the end of the last good one, or at 32 when
        // there is none. In that case the result is false, though applied, chain and end are set.
        j.end = off_t(at);
    }
    return j.frames > 0;
}

} // namespace umbolib::journal
