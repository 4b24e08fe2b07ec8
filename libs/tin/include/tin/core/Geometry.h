#pragma once

#include <cstddef>
#include <exception>
#include <memory>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/prep/PreparedGeometry.h>

#include "common/exception/RuntimeException.h"

namespace tin {
namespace core {

// Base of every shape that has a GEOS form. The GEOS object is built on first
// request, cached and owned by the shape; callers never delete it.
class Geometry {
public:
    virtual ~Geometry();
    virtual const geos::geom::Geometry* geosGeometry() const = 0;
};

// GEOS's default geometry factory (not owned); every GEOS object of the
// library is made with it.
const geos::geom::GeometryFactory* defaultGeometryFactory();

// A topology failure of GEOS (geos::util::TopologyException) passed on by
// geosRun: the kind of GEOS failure that the overlay operations report.
class GeosTopologyError : public common::exception::RuntimeException {
public:
    using common::exception::RuntimeException::RuntimeException;
};

// Throws common::exception::RuntimeException "GEOS <operation> failed: <what>",
// as GeosTopologyError when e is a GEOS topology failure.
[[noreturn]] void throwGeosError(const char* operation, const std::exception& e);

// Runs f; an exception out of GEOS leaves as common::exception::RuntimeException.
template <class F>
auto geosRun(const char* operation, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const std::exception& e) {
        throwGeosError(operation, e);
    }
}

using GeosPreparedPtr = std::unique_ptr<geos::geom::prep::PreparedGeometry>;

// GEOS covers(container, g); throws on a GEOS error.
bool geosCovers(const geos::geom::Geometry& container, const geos::geom::Geometry& g);

// A prepared form of g for repeated predicates; g must outlive it.
GeosPreparedPtr geosPrepare(const geos::geom::Geometry& g);
bool geosPreparedCovers(const geos::geom::prep::PreparedGeometry& container, const geos::geom::Geometry& g);

// A 2D coordinate sequence of the given size from the default factory.
std::unique_ptr<geos::geom::CoordinateSequence> geosCoordSeq(std::size_t size);

// A two-point GEOS line string.
std::unique_ptr<geos::geom::LineString> geosSegment(double x1, double y1, double x2, double y2);

} // namespace core
} // namespace tin
