#pragma once

#include <memory>
#include <vector>

#include <geos/geom/Polygon.h>

#include "tin/core/Geometry.h"

namespace tin {
namespace core {

// Regular grid of elevations at (x0 + i delta, y0 + j delta) with a validity flag per cell.
class Raster : public Geometry {
public:
    Raster(double x0, double y0, double delta, int xCount, int yCount);
    Raster(const Raster& other);
    Raster& operator=(const Raster& other);
    ~Raster() override;

    int xCount() const;
    int yCount() const;
    // Throw std::out_of_range for i >= xCount (j >= yCount).
    double x(int i) const;
    double y(int j) const;
    std::vector<double> xValues() const;
    std::vector<double> yValues() const;

    void setData(int col, int row, bool valid, double value);
    void data(int col, int row, bool* valid, double* value) const;
    double elevation(int col, int row) const;
    bool isValid(int col, int row) const;

    const geos::geom::Polygon* geosPolygon() const;
    const geos::geom::Geometry* geosGeometry() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace core
} // namespace tin
