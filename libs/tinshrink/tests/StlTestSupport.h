/*
 * Makes test surfaces, writes and reads them as STL and measures them. The helpers pass plain
 * vectors of facets that each hold their own three corners, with no shared vertices. A test
 * typically takes gridFacets through writeAsciiStl to the program under test, then readBinaryStl
 * to planArea or a SurfaceProbe. The probe sorts its facets into buckets once, at construction,
 * and is only read after that.
 */
#pragma once

// Small STL tools for the tests, independent of the TIN library: a binary
// and ASCII writer, a binary reader and a surface probe.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace stltest {

struct Facet {
    double v[3][3];
};

// Two facets per cell of an nx by ny grid of square cells; cells for which
// keep(centre x, centre y) is false are left out.
inline std::vector<Facet> gridFacets(int nx, int ny, double cell, const std::function<double(double, double)>& z,
                                     const std::function<bool(double, double)>& keep = nullptr)
{
    std::vector<Facet> facets;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            // An empty function counts as false, so without keep the whole grid is made.
            if (keep && !keep((i + 0.5) * cell, (j + 0.5) * cell)) continue;
            // Corners are computed from whole grid steps, so a corner shared by neighbouring cells
            // gets exactly the same coordinates in each of them, and an importer can match them.
            auto corner = [&](int di, int dj, double* p) {
                p[0] = (i + di) * cell;
                p[1] = (j + dj) * cell;
                p[2] = z(p[0], p[1]);
            };
            // The diagonal runs from the lower left to the upper right corner, and both facets
            // turn counter-clockwise in plan. A 10 m cell gives two facets of 50 m2.
            Facet a;
            Facet b;
            corner(0, 0, a.v[0]);
            corner(1, 0, a.v[1]);
            corner(1, 1, a.v[2]);
            corner(0, 0, b.v[0]);
            corner(1, 1, b.v[1]);
            corner(0, 1, b.v[2]);
            facets.push_back(a);
            facets.push_back(b);
        }
    }
    return facets;
}

inline void writeAsciiStl(const std::string& path, const std::vector<Facet>& facets)
{
    std::ofstream out(path);
    // 17 significant digits bring a double back unchanged from text.
    out.precision(17);
    out << "solid test\n";
    for (const Facet& f : facets) {
        out << "facet normal 0 0 1\nouter loop\n";
        for (const auto& v : f.v) out << "vertex " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
        out << "endloop\nendfacet\n";
    }
    out << "endsolid test\n";
}

inline std::vector<Facet> readBinaryStl(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[80];
    std::uint32_t count = 0;
    // The count is read straight into memory, which relies on a little-endian host, the byte order
    // of binary STL.
    if (!in.read(header, 80) || !in.read(reinterpret_cast<char*>(&count), 4)) {
        throw std::runtime_error("not a binary STL: " + path);
    }
    std::vector<Facet> facets(count);
    for (Facet& f : facets) {
        // A record is 12 bytes of normal, nine 4-byte floats and 2 attribute bytes. Value k = 4,
        // the second corner's y, starts at 12 + 16 = 28.
        char record[50];
        if (!in.read(record, 50)) throw std::runtime_error("short binary STL: " + path);
        for (int k = 0; k < 9; ++k) {
            float value;
            std::memcpy(&value, record + 12 + 4 * k, 4);
            f.v[k / 3][k % 3] = value;
        }
    }
    // The count in the header must match the file's length exactly: too few records fail above,
    // extra bytes fail here.
    if (in.peek() != std::char_traits<char>::eof()) throw std::runtime_error("trailing bytes: " + path);
    return facets;
}

inline double planArea(const Facet& f)
{
    return 0.5 * std::fabs((f.v[1][0] - f.v[0][0]) * (f.v[2][1] - f.v[0][1]) -
                           (f.v[2][0] - f.v[0][0]) * (f.v[1][1] - f.v[0][1]));
}

// Elevation of a facet surface at plan positions, through a bucket grid.
class SurfaceProbe {
public:
    explicit SurfaceProbe(std::vector<Facet> facets) : m_facets(std::move(facets))
    {
        m_x0 = m_y0 = INFINITY;
        double x1 = -INFINITY;
        double y1 = -INFINITY;
        for (const Facet& f : m_facets) {
            for (const auto& v : f.v) {
                m_x0 = std::min(m_x0, v[0]);
                m_y0 = std::min(m_y0, v[1]);
                x1 = std::max(x1, v[0]);
                y1 = std::max(y1, v[1]);
            }
        }
        // Aims at about one facet per bucket: 200 facets give a grid of 14 by 14.
        m_n = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(m_facets.size()))));
        // The small addition keeps the divisor above zero when all corners share one x.
        m_dx = (x1 - m_x0) / m_n + 1e-9;
        m_dy = (y1 - m_y0) / m_n + 1e-9;
        m_buckets.resize(static_cast<size_t>(m_n) * m_n);
        for (size_t k = 0; k < m_facets.size(); ++k) {
            const Facet& f = m_facets[k];
            double lx = INFINITY, ly = INFINITY, hx = -INFINITY, hy = -INFINITY;
            for (const auto& v : f.v) {
                lx = std::min(lx, v[0]);
                ly = std::min(ly, v[1]);
                hx = std::max(hx, v[0]);
                hy = std::max(hy, v[1]);
            }
            // Enters the facet in every bucket its bounding box touches, slightly widened, so that
            // a position just beside a bucket border still meets it.
            for (int i = cellX(lx - 1e-6); i <= cellX(hx + 1e-6); ++i) {
                for (int j = cellY(ly - 1e-6); j <= cellY(hy + 1e-6); ++j) m_buckets[i * m_n + j].push_back(k);
            }
        }
    }

    // False outside every facet (with a tolerance of 1e-7 in barycentric terms).
    bool elevation(double x, double y, double* z) const
    {
        for (size_t k : m_buckets[cellX(x) * m_n + cellY(y)]) {
            const Facet& f = m_facets[k];
            const double d =
                (f.v[1][0] - f.v[0][0]) * (f.v[2][1] - f.v[0][1]) - (f.v[2][0] - f.v[0][0]) * (f.v[1][1] - f.v[0][1]);
            // A facet that is a line in plan has no single elevation and would divide by zero.
            if (d == 0) continue;
            // s and t are the weights of the second and third corner. For (0,0,0), (10,0,1),
            // (10,10,3) at (5,2): d = 100, s = 0.3, t = 0.2, so z = 0.3 * 1 + 0.2 * 3 = 0.9. The
            // first facet that holds the position decides.
            const double s =
                ((x - f.v[0][0]) * (f.v[2][1] - f.v[0][1]) - (f.v[2][0] - f.v[0][0]) * (y - f.v[0][1])) / d;
            const double t =
                ((f.v[1][0] - f.v[0][0]) * (y - f.v[0][1]) - (x - f.v[0][0]) * (f.v[1][1] - f.v[0][1])) / d;
            if (s < -1e-7 || t < -1e-7 || s + t > 1 + 1e-7) continue;
            *z = f.v[0][2] + s * (f.v[1][2] - f.v[0][2]) + t * (f.v[2][2] - f.v[0][2]);
            return true;
        }
        return false;
    }

    // Largest vertical distance of the facets' corners from this surface;
    // infinity when a corner lies outside it.
    double largestError(const std::vector<Facet>& others) const
    {
        double largest = 0;
        for (const Facet& f : others) {
            for (const auto& v : f.v) {
                double z = 0;
                if (!elevation(v[0], v[1], &z)) return INFINITY;
                largest = std::max(largest, std::fabs(z - v[2]));
            }
        }
        return largest;
    }

private:
    // Positions outside the grid go to a border cell, where the weights then reject them.
    int cellX(double x) const { return std::clamp(static_cast<int>((x - m_x0) / m_dx), 0, m_n - 1); }
    int cellY(double y) const { return std::clamp(static_cast<int>((y - m_y0) / m_dy), 0, m_n - 1); }

    std::vector<Facet> m_facets;
    double m_x0, m_y0, m_dx, m_dy;
    int m_n;
    std::vector<std::vector<size_t>> m_buckets;
};

} // namespace stltest
