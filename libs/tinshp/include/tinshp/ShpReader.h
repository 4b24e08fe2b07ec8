#pragma once

#include "TinshpExport.h"

#include <shapefil.h>

#include <QString>

#include <string>
#include <vector>

namespace tin {
namespace core {
class Point2D;
} // namespace core
} // namespace tin

namespace tinshp {

// Reads the records of a shapefile (".shp" with its ".dbf" attribute table).
// String attributes are decoded by the codec, the locale's unless setCodec
// names another one. One owner; not copied.
class TINSHP_EXPORT ShpReader {
public:
    // A vertex closer than this on both axes to the vertex kept before it is
    // read as a repeat of that vertex and dropped.
    static const double LOCATION_DELTA;

    ShpReader();
    // Closes the files if the owner has not.
    virtual ~ShpReader();
    ShpReader(const ShpReader&) = delete;
    ShpReader& operator=(const ShpReader&) = delete;

    // Opens the ".shp" named by path and the ".dbf" beside it; true when both
    // are open. A file that shapelib cannot open as a shapefile gives false.
    bool open(const std::string& path);
    // Number of records of the ".shp" (its header); 0 before a successful open.
    int count() const;
    // Attribute values; 0 or an empty text where the table has no such cell.
    int getIntAttribute(int record, int field);
    double getDoubleAttribute(int record, int field);
    QString getStringAttribute(int record, int field);
    // A name that Qt does not know leaves the codec unchanged.
    void setCodec(const QString& name);
    void close();

protected:
    SHPInfo* shpHandle() const;
    // The vertices of a record as the derived readers take them, in a
    // buffer that the next call reuses.
    const std::vector<tin::core::Point2D>& readPoints(int index);

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace tinshp
