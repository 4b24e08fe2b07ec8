#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"

#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include <Poco/BinaryWriter.h>

#include "IoSupport.h"
#include "common/exception/InvalidFileFormatException.h"
#include "common/io/IoUtil.h"
#include "core/BulkMemory.h"
#include "core/FlatMap.h"
#include "core/MadeOrder.h"
#include "tin/core/PointFactory.h"

using common::exception::InvalidFileFormatException;
using tin::core::Point;
using tin::core::Tin;
using tin::core::Triangle;

namespace tin {
namespace io {

const char* const StlTinExporter::ASCII_TITLE = "solid TIN exported by tin::io::StlTinExporter";
const char* const StlTinExporter::BINARY_TITLE = "TIN exported by tin::io::StlTinExporter";

namespace {
const std::size_t BINARY_HEADER = 80;
const std::size_t FACET_BYTES = 50;

struct Vec3 {
    double x, y, z;
};

Vec3 corner(const Triangle& t, int i)
{
    const Point& p = *t.point(i);
    return Vec3{p.x(), p.y(), p.elevation()};
}

// A facet as written: unit normal pointing up (or level) and corners
// counter-clockwise seen from above.
struct Facet {
    Vec3 normal;
    Vec3 p[3];
};

Facet facetOf(const Triangle& t)
{
    Facet f{{0, 0, 0}, {corner(t, 0), corner(t, 1), corner(t, 2)}};
    const Vec3 u{f.p[1].x - f.p[0].x, f.p[1].y - f.p[0].y, f.p[1].z - f.p[0].z};
    const Vec3 v{f.p[2].x - f.p[0].x, f.p[2].y - f.p[0].y, f.p[2].z - f.p[0].z};
    const Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0 && std::isfinite(length)) f.normal = Vec3{n.x / length, n.y / length, n.z / length};
    if (f.normal.z < 0) {
        std::swap(f.p[1], f.p[2]);
        // 0 - v rather than -v: no negative zeros in the file.
        f.normal = Vec3{0.0 - f.normal.x, 0.0 - f.normal.y, 0.0 - f.normal.z};
    }
    return f;
}

void writeAscii(std::ostream& out, const Tin& tin)
{
    // The locale is set before the first byte: changing it later is not
    // allowed on every kind of file.
    detail::setNumberFormat(out, 10);
    out << StlTinExporter::ASCII_TITLE << '\n';
    for (const Triangle* t : core::madeOrder(tin)) {
        const Facet f = facetOf(*t);
        out << "facet normal " << f.normal.x << ' ' << f.normal.y << ' ' << f.normal.z << '\n' << "outer loop\n";
        for (const Vec3& p : f.p) out << "vertex " << p.x << ' ' << p.y << ' ' << p.z << '\n';
        out << "endloop\nendfacet\n";
        if (!out) return;
    }
    out.flush();
}

void putFloat(char*& cursor, double value)
{
    const float f = static_cast<float>(value);
    std::memcpy(cursor, &f, 4);
    cursor += 4;
}

void writeBinary(std::ostream& out, const Tin& tin)
{
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
    common::io::IoUtil::writeWithSize(&writer, StlTinExporter::BINARY_TITLE, BINARY_HEADER);
    writer << static_cast<std::uint32_t>(tin.allTriangles().size());

    // Facets go out in blocks of records in the native (little-endian) order.
    const std::size_t BLOCK = 4096;
    std::vector<char> buffer(BLOCK * FACET_BYTES);
    std::size_t filled = 0;
    for (const Triangle* t : core::madeOrder(tin)) {
        const Facet f = facetOf(*t);
        char* cursor = buffer.data() + filled * FACET_BYTES;
        putFloat(cursor, f.normal.x);
        putFloat(cursor, f.normal.y);
        putFloat(cursor, f.normal.z);
        for (const Vec3& p : f.p) {
            putFloat(cursor, p.x);
            putFloat(cursor, p.y);
            putFloat(cursor, p.z);
        }
        cursor[0] = cursor[1] = 0;
        if (++filled == BLOCK) {
            writer.writeRaw(buffer.data(), static_cast<std::streamsize>(filled * FACET_BYTES));
            filled = 0;
            if (!out) return;
        }
    }
    writer.writeRaw(buffer.data(), static_cast<std::streamsize>(filled * FACET_BYTES));
    writer.flush();
}

// -0 and +0 compare equal, so they must hash alike.
double plain(double v) { return v == 0 ? 0.0 : v; }

std::size_t hashWords(const double* values, int count, std::uint64_t seed)
{
    std::uint64_t h = seed;
    for (int i = 0; i < count; ++i) {
        std::uint64_t w;
        std::memcpy(&w, &values[i], sizeof(double));
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return static_cast<std::size_t>(h);
}

// The corners of a file's facets merged by exact value: each distinct corner
// once, in order of first appearance, and for every facet corner its
// position among them. The distinct corners are kept in blocks that never
// move and their count is published, so that another thread may register
// the first ones while later ones are still being read.
class RawCorners {
public:
    // facets: how many facets the file holds, when known (0: not known).
    explicit RawCorners(std::size_t facets) : m_blocks(facets == 0 ? 1 : 3 * facets / BLOCK + 1)
    {
        m_corners.reserve(3 * facets);
        // A closed network has about half as many corners as facets.
        m_index.reserve(facets / 2);
    }

    void add(double x, double y, double z)
    {
        const Key key{plain(x), plain(y), plain(z)};
        auto slot = m_index.emplace(key, static_cast<int>(m_count) + 1);
        if (slot.second) {
            if (m_count / BLOCK >= m_blocks.size()) m_blocks.resize(m_count / BLOCK + 1);
            std::unique_ptr<Block>& block = m_blocks[m_count / BLOCK];
            if (!block) block.reset(new Block);
            (*block)[m_count % BLOCK] = Vec3{x, y, z};
            ++m_count;
            m_published.store(m_count, std::memory_order_release);
        }
        m_corners.push_back(slot.first->second - 1);
    }

    // Distinct corners that may be read; safe from another thread.
    std::size_t published() const { return m_published.load(std::memory_order_acquire); }
    const Vec3& distinct(std::size_t k) const { return (*m_blocks[k / BLOCK])[k % BLOCK]; }
    std::vector<int>& corners() { return m_corners; }

private:
    struct Key {
        double x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return hashWords(&k.x, 3, 0); }
    };
    static const std::size_t BLOCK = 1 << 16;
    using Block = std::array<Vec3, BLOCK>;

    // Values are positions plus one; 0 marks a free slot.
    core::FlatMap<Key, int, KeyHash, std::equal_to<Key>, core::VacantValue> m_index;
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::size_t m_count = 0;
    std::atomic<std::size_t> m_published{0};
    std::vector<int> m_corners;
};

// Makes the distinct corners shared points, in their order: the registry's
// point, or the first point of this import with exactly its values and id.
class CornerSharer {
public:
    explicit CornerSharer(std::size_t facets)
    {
        m_points.reserve(facets / 2);
        // A closed network has about half as many corners as facets.
        m_factory.reserve(facets / 2 + 3);
    }

    // Shares the distinct corners up to (not including) end.
    void shareUpTo(const RawCorners& raw, std::size_t end)
    {
        // The corners of a network are many: new points go in bulk memory.
        core::BulkScope bulk;
        for (; m_rawToShared.size() < end;) {
            const Vec3& c = raw.distinct(m_rawToShared.size());
            std::shared_ptr<Point> p = m_factory.factory(Point(c.x, c.y, c.z), false);
            const double values[3] = {plain(p->x()), plain(p->y()), plain(p->elevation())};
            const Key key{values[0], values[1], values[2], p->id()};
            auto slot = m_points.emplace(key, static_cast<int>(m_shared.size()) + 1);
            if (slot.second) m_shared.push_back(p);
            m_rawToShared.push_back(slot.first->second - 1);
        }
    }

    std::size_t shared() const { return m_rawToShared.size(); }

    // The TIN of the facets, once every distinct corner is shared.
    Tin build(RawCorners& raw) const
    {
        std::vector<int>& corners = raw.corners();
        for (int& c : corners) c = m_rawToShared[static_cast<std::size_t>(c)];
        Tin tin;
        tin.addTriangles(m_shared, corners.data(), corners.size() / 3);
        return tin;
    }

private:
    struct Key {
        double x, y, z;
        int id;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z && id == o.id; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            return hashWords(&k.x, 3, static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.id)));
        }
    };

    core::PointFactory& m_factory = core::PointFactory::instance();
    std::vector<std::shared_ptr<Point>> m_shared;
    std::vector<int> m_rawToShared;
    // Values are positions in m_shared plus one; 0 marks a free slot.
    core::FlatMap<Key, int, KeyHash, std::equal_to<Key>, core::VacantValue> m_points;
};

float getFloat(const char*& cursor)
{
    float f;
    std::memcpy(&f, cursor, 4);
    cursor += 4;
    return f;
}

Tin readBinary(const char* path)
{
    std::ifstream in = common::io::IoUtil::openInBinary(path);
    const std::uint64_t length = detail::streamLength(in);
    char head[BINARY_HEADER + 4];
    if (!detail::readExact(in, head, sizeof(head))) throw InvalidFileFormatException("Invalid file size", path);
    std::uint32_t count = 0;
    std::memcpy(&count, head + BINARY_HEADER, 4);
    if (length != BINARY_HEADER + 4 + FACET_BYTES * static_cast<std::uint64_t>(count)) {
        throw InvalidFileFormatException("Invalid file size", path);
    }

    // The facets are read on a thread of their own while this one registers
    // the corners read so far; the registry stays on this thread.
    RawCorners raw(count);
    CornerSharer sharer(count);
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    std::exception_ptr failure;
    std::atomic<bool> stop{false};
    auto announce = [&](bool last) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = finished || last;
        }
        changed.notify_one();
    };
    auto readFacets = [&] {
        try {
            const std::size_t BLOCK = 4096;
            std::vector<char> buffer(BLOCK * FACET_BYTES);
            std::uint64_t left = count;
            while (left > 0 && !stop.load()) {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, BLOCK));
                if (!detail::readExact(in, buffer.data(), n * FACET_BYTES)) {
                    throw InvalidFileFormatException("Invalid file format", path);
                }
                for (std::size_t k = 0; k < n; ++k) {
                    const char* cursor = buffer.data() + k * FACET_BYTES + 12;
                    double v[9];
                    for (double& value : v) value = getFloat(cursor);
                    for (int c = 0; c < 3; ++c) {
                        if (!detail::finite3(v[3 * c], v[3 * c + 1], v[3 * c + 2])) {
                            throw InvalidFileFormatException("Invalid file format", path);
                        }
                    }
                    for (int c = 0; c < 3; ++c) raw.add(v[3 * c], v[3 * c + 1], v[3 * c + 2]);
                }
                left -= n;
                announce(false);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        announce(true);
    };
    std::thread reader;
    try {
        reader = std::thread(readFacets);
    } catch (const std::system_error&) {
        readFacets();
    }
    try {
        for (;;) {
            sharer.shareUpTo(raw, raw.published());
            std::unique_lock<std::mutex> lock(mutex);
            if (finished && raw.published() == sharer.shared()) break;
            changed.wait(lock, [&] { return finished || raw.published() > sharer.shared(); });
        }
    } catch (...) {
        stop = true;
        if (reader.joinable()) reader.join();
        throw;
    }
    if (reader.joinable()) reader.join();
    if (failure) std::rethrow_exception(failure);
    in.close();
    return sharer.build(raw);
}

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

class AsciiReader {
public:
    explicit AsciiReader(const char* path) : m_path(path), m_in(common::io::IoUtil::openInAscii(path)) {}

    Tin read()
    {
        RawCorners raw(0);
        std::string line;
        if (!next(&line) || !startsWith(line, "solid")) missing("solid");
        while (next(&line)) {
            const std::string trimmed = detail::trim(line);
            if (startsWith(trimmed, "endsolid")) {
                // Other programs close the solid; only blank lines may follow.
                while (next(&line)) {
                    if (!detail::trim(line).empty()) missing("facet normal");
                }
                break;
            }
            if (!startsWith(trimmed, "facet normal")) missing("facet normal");
            expect("outer loop");
            for (int c = 0; c < 3; ++c) {
                double x = 0, y = 0, z = 0;
                vertex(&x, &y, &z);
                raw.add(x, y, z);
            }
            expect("endloop");
            expect("endfacet");
        }
        if (m_in.bad()) throw InvalidFileFormatException("Invalid file format", m_path);
        m_in.close();
        CornerSharer sharer(raw.corners().size() / 3);
        sharer.shareUpTo(raw, raw.published());
        return sharer.build(raw);
    }

private:
    bool next(std::string* line)
    {
        if (!std::getline(m_in, *line)) return false;
        ++m_line;
        return true;
    }

    [[noreturn]] void missing(const std::string& keyword) const
    {
        throw InvalidFileFormatException(keyword + " not found", m_path, m_line == 0 ? 1 : m_line);
    }

    void expect(const char* keyword)
    {
        std::string line;
        if (!next(&line)) {
            ++m_line;
            missing(keyword);
        }
        if (detail::trim(line) != keyword) missing(keyword);
    }

    void vertex(double* x, double* y, double* z)
    {
        std::string line;
        if (!next(&line)) {
            ++m_line;
            missing("vertex");
        }
        const std::vector<std::string> pieces = detail::split(line, " ");
        if (pieces.size() != 4) throw InvalidFileFormatException("Wrong vertex definition", m_path, m_line);
        if (pieces[0] != "vertex") missing("vertex");
        if (!detail::parseNumber(pieces[1], x) || !detail::parseNumber(pieces[2], y) ||
            !detail::parseNumber(pieces[3], z)) {
            throw InvalidFileFormatException("Wrong vertex definition", m_path, m_line);
        }
    }

    std::string m_path;
    std::ifstream m_in;
    int m_line = 0;
};
} // namespace

void StlTinExporter::exportTin(const char* path, const Tin& tin) const
{
    std::ofstream out = detail::openOutput(path, m_type != StlType::Ascii);
    write(out, tin);
    detail::closeOutput(out, path);
}

bool StlTinExporter::exportTin(std::ostream& out, const Tin& tin) const
{
    write(out, tin);
    return static_cast<bool>(out);
}

void StlTinExporter::write(std::ostream& out, const Tin& tin) const
{
    if (m_type == StlType::Ascii)
        writeAscii(out, tin);
    else
        writeBinary(out, tin);
}

bool StlTinImporter::isAscii(const char* path)
{
    // Only the start of the file is looked at: a binary file may hold no line end at all.
    std::ifstream in = common::io::IoUtil::openInAscii(path);
    std::vector<char> head(64 * 1024);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const std::string text(head.data(), static_cast<std::size_t>(in.gcount()));
    const std::size_t firstEnd = text.find('\n');
    if (!startsWith(text, "solid") || firstEnd == std::string::npos) return false;
    const std::size_t secondEnd = text.find('\n', firstEnd + 1);
    const std::string second =
        text.substr(firstEnd + 1, secondEnd == std::string::npos ? std::string::npos : secondEnd - firstEnd - 1);
    return startsWith(detail::trim(second), "facet normal");
}

Tin StlTinImporter::importTin(const char* path) const
{
    const bool ascii = m_type == StlType::Ascii || (m_type == StlType::Auto && isAscii(path));
    if (ascii) return AsciiReader(path).read();
    return readBinary(path);
}

} // namespace io
} // namespace tin
