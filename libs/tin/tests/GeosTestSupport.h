#pragma once

#include <memory>
#include <string>

#include <geos/geom/Geometry.h>
#include <geos/io/WKTReader.h>
#include <geos/io/WKTWriter.h>

#include "tin/core/Geometry.h"

// A GEOS geometry from well-known text, made with the library's factory.
inline std::unique_ptr<geos::geom::Geometry> readWkt(const std::string& wkt)
{
    geos::io::WKTReader reader(*tin::core::defaultGeometryFactory());
    return reader.read(wkt);
}

// Well-known text of g, without trailing zeros.
inline std::string writeWkt(const geos::geom::Geometry& g)
{
    geos::io::WKTWriter writer;
    writer.setTrim(true);
    return writer.write(&g);
}
