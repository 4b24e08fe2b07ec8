#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <Poco/BinaryWriter.h>

#include "IoSupport.h"
#include "common/exception/InvalidFileFormatException.h"
#include "common/io/IoUtil.h"
#include "core/FlatMap.h"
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

void writeAscii(const char* path, const Tin& tin)
{
    std::ofstream out = common::io::IoUtil::openOutAscii(path);
    // The locale is set before the first byte: changing it later is not
    // allowed on every kind of file.
    detail::setNumberFormat(out, 10);
    out << StlTinExporter::ASCII_TITLE << '\n';
    for (const Triangle* t : detail::walkOrder(tin)) {
        const Facet f = facetOf(*t);
        out << "facet normal " << f.normal.x << ' ' << f.normal.y << ' ' << f.normal.z << '\n' << "outer loop\n";
        for (const Vec3& p : f.p) out << "vertex " << p.x << ' ' << p.y << ' ' << p.z << '\n';
        out << "endloop\nendfacet\n";
    }
    detail::closeOutput(out, path);
}

void putFloat(char*& cursor, double value)
{
    const float f = static_cast<float>(value);
    std::memcpy(cursor, &f, 4);
    cursor += 4;
}

void writeBinary(const char* path, const Tin& tin)
{
    std::ofstream out = common::io::IoUtil::openOutBinary(path);
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
    common::io::IoUtil::writeWithSize(&writer, StlTinExporter::BINARY_TITLE, BINARY_HEADER);
    writer << static_cast<std::uint32_t>(tin.allTriangles().size());

    // Facets go out in blocks of records in the native (little-endian) order.
    const std::size_t BLOCK = 4096;
    std::vector<char> buffer(BLOCK * FACET_BYTES);
    std::size_t filled = 0;
    for (const Triangle* t : detail::walkOrder(tin)) {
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
        }
    }
    writer.writeRaw(buffer.data(), static_cast<std::streamsize>(filled * FACET_BYTES));
    writer.flush();
    detail::closeOutput(out, path);
}

// Makes equal corners one shared point: the registry's point, or the first
// point of this import with exactly its values and id. A file repeats each
// corner once per facet; repeats of the very same values take the point
// found for their first occurrence without asking the registry again. The
// facets are kept as index triples into the points and enter the TIN at once.
class CornerSharer {
public:
    void share(double x, double y, double z)
    {
        const Key raw{plain(x), plain(y), plain(z), 0};
        auto known = m_read.find(raw);
        if (known != m_read.end()) {
            m_corners.push_back(known->second - 1);
            return;
        }
        std::shared_ptr<Point> p = m_factory.factory(Point(x, y, z), false);
        const Key key{plain(p->x()), plain(p->y()), plain(p->elevation()), p->id()};
        auto slot = m_points.emplace(key, static_cast<int>(m_shared.size()) + 1);
        if (slot.second) m_shared.push_back(p);
        const int index = slot.first->second;
        m_read.emplace(raw, index);
        m_corners.push_back(index - 1);
    }

    // Room for that many more facets.
    void reserve(std::size_t facets)
    {
        m_corners.reserve(m_corners.size() + 3 * facets);
        // A closed network has about half as many corners as facets.
        m_read.reserve(m_read.size() + facets / 2);
        m_points.reserve(m_points.size() + facets / 2);
        m_shared.reserve(m_shared.size() + facets / 2);
    }

    // The TIN of the facets shared so far.
    Tin build() const
    {
        Tin tin;
        tin.addTriangles(m_shared, m_corners.data(), m_corners.size() / 3);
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
            std::uint64_t word[3];
            std::memcpy(&word[0], &k.x, sizeof(double));
            std::memcpy(&word[1], &k.y, sizeof(double));
            std::memcpy(&word[2], &k.z, sizeof(double));
            std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.id));
            for (std::uint64_t w : word) {
                h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
                h ^= h >> 31;
            }
            return static_cast<std::size_t>(h);
        }
    };
    // -0 and +0 compare equal, so they must hash alike.
    static double plain(double v) { return v == 0 ? 0.0 : v; }

    // Values are positions in m_shared plus one; 0 marks a free slot.
    using IndexMap = core::FlatMap<Key, int, KeyHash, std::equal_to<Key>, core::VacantValue>;

    core::PointFactory& m_factory = core::PointFactory::instance();
    std::vector<std::shared_ptr<Point>> m_shared;
    std::vector<int> m_corners;
    IndexMap m_points;
    IndexMap m_read;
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

    CornerSharer sharer;
    sharer.reserve(count);
    const std::size_t BLOCK = 4096;
    std::vector<char> buffer(BLOCK * FACET_BYTES);
    std::uint64_t left = count;
    while (left > 0) {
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
            for (int c = 0; c < 3; ++c) sharer.share(v[3 * c], v[3 * c + 1], v[3 * c + 2]);
        }
        left -= n;
    }
    in.close();
    return sharer.build();
}

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

class AsciiReader {
public:
    explicit AsciiReader(const char* path) : m_path(path), m_in(common::io::IoUtil::openInAscii(path)) {}

    Tin read()
    {
        CornerSharer sharer;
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
                sharer.share(x, y, z);
            }
            expect("endloop");
            expect("endfacet");
        }
        if (m_in.bad()) throw InvalidFileFormatException("Invalid file format", m_path);
        m_in.close();
        return sharer.build();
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
    if (m_type == StlType::Ascii)
        writeAscii(path, tin);
    else
        writeBinary(path, tin);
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
