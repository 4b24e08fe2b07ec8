#pragma once

#include <memory>

#include <geos_c.h>

namespace tin {
namespace core {

// Base of every shape that has a GEOS form. The GEOS object is built on first
// request, cached and owned by the shape; callers never delete it.
class Geometry {
public:
    virtual ~Geometry();
    virtual const GEOSGeometry* geosGeometry() const = 0;
};

// The library's GEOS context; every GEOS object of the library is made in it.
GEOSContextHandle_t geosContext();

// The GEOS context plays the part of the default geometry factory.
GEOSContextHandle_t defaultGeometryFactory();

// Throws common::exception::RuntimeException with the last GEOS error text.
[[noreturn]] void throwGeosError(const char* operation);

struct GeosGeometryDeleter {
    void operator()(GEOSGeometry* g) const;
};
using GeosGeometryPtr = std::unique_ptr<GEOSGeometry, GeosGeometryDeleter>;

struct GeosPreparedDeleter {
    void operator()(const GEOSPreparedGeometry* g) const;
};
using GeosPreparedPtr = std::unique_ptr<const GEOSPreparedGeometry, GeosPreparedDeleter>;

// Checked wrappers: a null result throws.
GeosGeometryPtr geosCheck(GEOSGeometry* g, const char* operation);

// GEOS covers(container, g); throws on a GEOS error.
bool geosCovers(const GEOSGeometry* container, const GEOSGeometry* g);

// A prepared form of g for repeated predicates; g must outlive it.
GeosPreparedPtr geosPrepare(const GEOSGeometry* g);
bool geosPreparedCovers(const GEOSPreparedGeometry* container, const GEOSGeometry* g);

// A 2D coordinate sequence of the given size; throws on failure.
GEOSCoordSequence* geosCoordSeq(unsigned int size);
void geosSetXY(GEOSCoordSequence* seq, unsigned int i, double x, double y);

// Normalizes g in place; throws on failure.
void geosNormalize(GEOSGeometry* g);

} // namespace core
} // namespace tin

namespace tin {
namespace core {

// A two-point GEOS line string (owned by the caller).
GEOSGeometry* geosSegment(double x1, double y1, double x2, double y2);

} // namespace core
} // namespace tin
