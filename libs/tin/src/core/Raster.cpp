/*
 * Stores a regular grid of elevations, with a validity flag for each node, and offers its outline
 * as a GEOS polygon. Node positions are not stored but computed from the origin, the spacing and
 * the column or row number. Flags and values lie in two parallel arrays addressed through
 * Impl::index. The outline is built at the first request and then kept, which works because it
 * depends only on the origin, spacing and counts, and setData changes none of these.
 */
#include "tin/core/Raster.h"

#include <stdexcept>

#include "common/exception/RuntimeException.h"

namespace tin {
namespace core {

struct Raster::Impl {
    double x0;
    double y0;
    double delta;
    int xCount;
    int yCount;
    std::vector<bool> valid;
    std::vector<double> values;
    std::unique_ptr<geos::geom::Polygon> geosShape;

    // Nodes are stored row by row. Neither number is checked, and a column that is too large lands
    // in another row: with xCount 4, column 4 of row 0 gives 4, the place of column 0 in row 1.
    std::size_t index(int col, int row) const
    {
        return static_cast<std::size_t>(col) + static_cast<std::size_t>(row) * xCount;
    }
};

Raster::Raster(double x0, double y0, double delta, int xCount, int yCount)
{
    // This has to come before the casts below, which would turn a negative count into a huge size.
    if (xCount < 0 || yCount < 0) {
        throw common::exception::RuntimeException("Raster counts must not be negative.");
    }
    std::size_t cells = static_cast<std::size_t>(xCount) * static_cast<std::size_t>(yCount);
    m_impl.reset(new Impl{x0, y0, delta, xCount, yCount, std::vector<bool>(cells, false),
                          std::vector<double>(cells, 0.0), nullptr});
}

// The copy starts without an outline and builds its own when asked, since the GEOS polygon has a
// single owner.
Raster::Raster(const Raster& other)
    : Geometry(), m_impl(new Impl{other.m_impl->x0, other.m_impl->y0, other.m_impl->delta, other.m_impl->xCount,
                                  other.m_impl->yCount, other.m_impl->valid, other.m_impl->values, nullptr})
{}

Raster& Raster::operator=(const Raster& other)
{
    if (this != &other) {
        // Copying first and swapping afterwards leaves this raster untouched if the copy throws.
        // The old data, with any outline handed out earlier, is destroyed along with copy.
        Raster copy(other);
        std::swap(m_impl, copy.m_impl);
    }
    return *this;
}

Raster::~Raster() = default;

int Raster::xCount() const { return m_impl->xCount; }

int Raster::yCount() const { return m_impl->yCount; }

// With x0 = 100 and delta = 10, column 3 lies at 130.
double Raster::x(int i) const
{
    if (i >= m_impl->xCount) throw std::out_of_range("i is must be smaller than xCount");
    return i * m_impl->delta + m_impl->x0;
}

double Raster::y(int j) const
{
    if (j >= m_impl->yCount) throw std::out_of_range("j is must be smaller than yCount");
    return j * m_impl->delta + m_impl->y0;
}

std::vector<double> Raster::xValues() const
{
    std::vector<double> v;
    v.reserve(m_impl->xCount);
    for (int i = 0; i < m_impl->xCount; ++i) v.push_back(x(i));
    return v;
}

std::vector<double> Raster::yValues() const
{
    std::vector<double> v;
    v.reserve(m_impl->yCount);
    for (int j = 0; j < m_impl->yCount; ++j) v.push_back(y(j));
    return v;
}

void Raster::setData(int col, int row, bool valid, double value)
{
    std::size_t k = m_impl->index(col, row);
    m_impl->valid[k] = valid;
    m_impl->values[k] = value;
}

// Both pointers are written unconditionally, so neither may be null.
void Raster::data(int col, int row, bool* valid, double* value) const
{
    std::size_t k = m_impl->index(col, row);
    *valid = m_impl->valid[k];
    *value = m_impl->values[k];
}

// Does not look at the validity flag; a node that was never set reads as 0.0, so ask isValid()
// first.
double Raster::elevation(int col, int row) const { return m_impl->values[m_impl->index(col, row)]; }

bool Raster::isValid(int col, int row) const { return m_impl->valid[m_impl->index(col, row)]; }

// The raster owns the polygon returned, which stays usable until the raster is assigned to or
// destroyed.
const geos::geom::Polygon* Raster::geosPolygon() const
{
    if (!m_impl->geosShape) {
        const Impl& d = *m_impl;
        // The outline runs through the outermost nodes, and n nodes span n - 1 steps: 4 columns
        // from 100 with a spacing of 10 end at 130.
        double x1 = d.x0 + (d.xCount - 1) * d.delta;
        double y1 = d.y0 + (d.yCount - 1) * d.delta;
        // The first corner is repeated at the end because a GEOS linear ring must be closed.
        const double xs[5] = {d.x0, x1, x1, d.x0, d.x0};
        const double ys[5] = {d.y0, d.y0, y1, y1, d.y0};
        std::unique_ptr<geos::geom::CoordinateSequence> seq = geosCoordSeq(5);
        for (std::size_t i = 0; i < 5; ++i) seq->setAt(geos::geom::Coordinate(xs[i], ys[i]), i);
        const geos::geom::GeometryFactory* factory = defaultGeometryFactory();
        std::unique_ptr<geos::geom::LinearRing> shell =
            geosRun("create linear ring", [&] { return factory->createLinearRing(std::move(seq)); });
        m_impl->geosShape = geosRun("create polygon", [&] { return factory->createPolygon(std::move(shell)); });
    }
    return m_impl->geosShape.get();
}

const geos::geom::Geometry* Raster::geosGeometry() const { return geosPolygon(); }

} // namespace core
} // namespace tin
