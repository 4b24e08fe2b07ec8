#include "tin/core/Geometry.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "common/exception/RuntimeException.h"

namespace tin {
namespace core {

namespace {

std::string& lastGeosError()
{
    static std::string text;
    return text;
}

void geosErrorHandler(const char* message, void*)
{
    lastGeosError() = message ? message : "";
}

// The context is never finished: shapes held by static objects may free their
// GEOS forms after every other static is gone.
GEOSContextHandle_t makeContext()
{
    GEOSContextHandle_t handle = GEOS_init_r();
    GEOSContext_setErrorMessageHandler_r(handle, geosErrorHandler, nullptr);
    return handle;
}

} // namespace

Geometry::~Geometry() = default;

GEOSContextHandle_t geosContext()
{
    static GEOSContextHandle_t handle = makeContext();
    return handle;
}

GEOSContextHandle_t defaultGeometryFactory()
{
    return geosContext();
}

void throwGeosError(const char* operation)
{
    std::string text = std::string("GEOS ") + operation + " failed";
    if (!lastGeosError().empty()) {
        text += ": " + lastGeosError();
        lastGeosError().clear();
    }
    throw common::exception::RuntimeException(text);
}

void GeosGeometryDeleter::operator()(GEOSGeometry* g) const
{
    if (g) GEOSGeom_destroy_r(geosContext(), g);
}

void GeosPreparedDeleter::operator()(const GEOSPreparedGeometry* g) const
{
    if (g) GEOSPreparedGeom_destroy_r(geosContext(), g);
}

GeosGeometryPtr geosCheck(GEOSGeometry* g, const char* operation)
{
    if (!g) throwGeosError(operation);
    return GeosGeometryPtr(g);
}

bool geosCovers(const GEOSGeometry* container, const GEOSGeometry* g)
{
    char r = GEOSCovers_r(geosContext(), container, g);
    if (r == 2) throwGeosError("covers");
    return r == 1;
}

GeosPreparedPtr geosPrepare(const GEOSGeometry* g)
{
    const GEOSPreparedGeometry* p = GEOSPrepare_r(geosContext(), g);
    if (!p) throwGeosError("prepare");
    return GeosPreparedPtr(p);
}

bool geosPreparedCovers(const GEOSPreparedGeometry* container, const GEOSGeometry* g)
{
    char r = GEOSPreparedCovers_r(geosContext(), container, g);
    if (r == 2) throwGeosError("prepared covers");
    return r == 1;
}

GEOSCoordSequence* geosCoordSeq(unsigned int size)
{
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geosContext(), size, 2);
    if (!seq) throwGeosError("coordinate sequence");
    return seq;
}

void geosSetXY(GEOSCoordSequence* seq, unsigned int i, double x, double y)
{
    if (!GEOSCoordSeq_setXY_r(geosContext(), seq, i, x, y)) throwGeosError("set coordinate");
}

void geosNormalize(GEOSGeometry* g)
{
    if (GEOSNormalize_r(geosContext(), g) == -1) throwGeosError("normalize");
}

} // namespace core
} // namespace tin

namespace tin {
namespace core {

GEOSGeometry* geosSegment(double x1, double y1, double x2, double y2)
{
    GEOSCoordSequence* seq = geosCoordSeq(2);
    try {
        geosSetXY(seq, 0, x1, y1);
        geosSetXY(seq, 1, x2, y2);
    } catch (...) {
        GEOSCoordSeq_destroy_r(geosContext(), seq);
        throw;
    }
    GEOSGeometry* g = GEOSGeom_createLineString_r(geosContext(), seq);
    if (!g) throwGeosError("create line string");
    return g;
}

} // namespace core
} // namespace tin
