/*
 * Wraps calls into GEOS and builds small GEOS objects for the geometry classes. Covering tests,
 * preparation and creation run through geosRun under a short operation name, and throwGeosError
 * turns a GEOS exception and such a name into an exception of this program. geosSegment fills a
 * sequence from geosCoordSeq, and both use the shared default factory.
 */
#include "tin/core/Geometry.h"

#include <string>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequenceFactory.h>
#include <geos/geom/prep/PreparedGeometryFactory.h>
#include <geos/util/TopologyException.h>

#include "common/exception/RuntimeException.h"

namespace tin {
namespace core {

Geometry::~Geometry() = default;

const geos::geom::GeometryFactory* defaultGeometryFactory()
{
    return geos::geom::GeometryFactory::getDefaultInstance();
}

// Does not return, since both paths throw. A topology failure gets a type of its own so that
// callers can catch it apart from other GEOS errors.
void throwGeosError(const char* operation, const std::exception& e)
{
    std::string text = std::string("GEOS ") + operation + " failed";
    const std::string what = e.what();
    if (!what.empty()) text += ": " + what;
    if (dynamic_cast<const geos::util::TopologyException*>(&e)) throw GeosTopologyError(text);
    throw common::exception::RuntimeException(text);
}

bool geosCovers(const geos::geom::Geometry& container, const geos::geom::Geometry& g)
{
    return geosRun("covers", [&] { return container.covers(&g); });
}

// The prepared form refers to g instead of copying it, so g must outlive the result.
GeosPreparedPtr geosPrepare(const geos::geom::Geometry& g)
{
    return geosRun("prepare", [&] { return geos::geom::prep::PreparedGeometryFactory::prepare(&g); });
}

bool geosPreparedCovers(const geos::geom::prep::PreparedGeometry& container, const geos::geom::Geometry& g)
{
    return geosRun("prepared covers", [&] { return container.covers(&g); });
}

std::unique_ptr<geos::geom::CoordinateSequence> geosCoordSeq(std::size_t size)
{
    return geosRun("coordinate sequence",
                   [&] { return defaultGeometryFactory()->getCoordinateSequenceFactory()->create(size, 2); });
}

std::unique_ptr<geos::geom::LineString> geosSegment(double x1, double y1, double x2, double y2)
{
    std::unique_ptr<geos::geom::CoordinateSequence> seq = geosCoordSeq(2);
    seq->setAt(geos::geom::Coordinate(x1, y1), 0);
    seq->setAt(geos::geom::Coordinate(x2, y2), 1);
    return geosRun("create line string", [&] { return defaultGeometryFactory()->createLineString(std::move(seq)); });
}

} // namespace core
} // namespace tin
