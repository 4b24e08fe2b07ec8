/*
 * Implements the plain 2D and 3D value points, their arithmetic and the hash used to look points
 * up by position. Comparison and hash both go by x and y and leave the id out, and they must stay
 * in step: points that compare equal have to hash alike. The hash writes both coordinates into a
 * byte buffer with putDouble and runs fnv1aFolded over it.
 */
#include "tin/core/Point2D.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <geos/geom/Point.h>

#include "tin/core/Geometry.h"

namespace tin {
namespace core {

Point2DI::~Point2DI() = default;

double Point2DI::length() const { return std::sqrt(lengthSqr()); }

Point2D::Point2D() : m_x(0), m_y(0), m_id(-1) {}
Point2D::Point2D(double x, double y) : m_x(x), m_y(y), m_id(-1) {}
Point2D::Point2D(double x, double y, int id) : m_x(x), m_y(y), m_id(id) {}
// Copying from the interface keeps the id, whereas the arithmetic operators below build results
// with id -1.
Point2D::Point2D(const Point2DI& p) : m_x(p.x()), m_y(p.y()), m_id(p.id()) {}
Point2D::Point2D(const Point2D& p) : Point2DI(), m_x(p.m_x), m_y(p.m_y), m_id(p.m_id) {}

Point2D::Point2D(const geos::geom::Point& geosPoint) : m_x(0), m_y(0), m_id(-1)
{
    // Read through geosRun because GEOS throws when an empty point is asked for a coordinate.
    m_x = geosRun("point x", [&] { return geosPoint.getX(); });
    m_y = geosRun("point y", [&] { return geosPoint.getY(); });
}

Point2D& Point2D::operator=(const Point2D& p)
{
    m_x = p.m_x;
    m_y = p.m_y;
    m_id = p.m_id;
    return *this;
}

Rect Point2D::boundingRect() const { return Rect(m_x, m_y, m_x, m_y); }

Point3DI::~Point3DI() = default;

Point3D::Point3D() : m_x(0), m_y(0), m_z(0) {}
Point3D::Point3D(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}
Point3D::Point3D(const Point3D& p) : Point3DI(), m_x(p.x()), m_y(p.y()), m_z(p.z()) {}

Point3D& Point3D::operator=(const Point3D& p)
{
    m_x = p.m_x;
    m_y = p.m_y;
    m_z = p.m_z;
    return *this;
}

bool operator==(const Point2DI& a, const Point2DI& b) { return a.x() == b.x() && a.y() == b.y(); }

bool operator!=(const Point2DI& a, const Point2DI& b) { return !(a == b); }

// Orders by x, then y. A NaN coordinate breaks the strict ordering that sorting needs.
bool operator<(const Point2DI& a, const Point2DI& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); }

Point2D operator+(const Point2DI& a, const Point2DI& b) { return Point2D(a.x() + b.x(), a.y() + b.y()); }

Point2D operator-(const Point2DI& a, const Point2DI& b) { return Point2D(a.x() - b.x(), a.y() - b.y()); }

Point2D operator-(const Point2DI& a) { return Point2D(-a.x(), -a.y()); }

Point2D operator*(double s, const Point2DI& a) { return Point2D(s * a.x(), s * a.y()); }

Point2D operator/(const Point2DI& a, double s) { return Point2D(a.x() / s, a.y() / s); }

std::size_t fnv1aFolded(const unsigned char* bytes, std::size_t n)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < n; ++i) {
        // FNV-1a takes the xor before the multiplication; swapping the two would give other
        // hashes.
        h ^= bytes[i];
        h *= 1099511628211ULL;
    }
    // Folds the upper half into the lower, so that it still counts where size_t has 32 bits.
    return static_cast<std::size_t>(h ^ (h >> 32));
}

namespace {
// Little-endian bytes of a double; both zeros give the bytes of +0.0.
void putDouble(unsigned char* out, double v)
{
    // 0.0 and -0.0 compare equal but differ in the sign bit, so without this line equal points
    // could hash differently.
    if (v == 0) v = 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Shifting fixes the byte order whatever the machine: 1.0 gives six zero bytes, then F0 and
    // 3F.
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}
} // namespace

std::size_t Point2DIHash::operator()(const Point2DI& p) const
{
    unsigned char bytes[16];
    putDouble(bytes, p.x());
    putDouble(bytes + 8, p.y());
    return fnv1aFolded(bytes, 16);
}

} // namespace core
} // namespace tin
