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

// Writes a shapefile (".shp", ".shx" and the ".dbf" attribute table). Add
// every field before the first record; write record i's shape, then its
// attributes. String values are encoded by the codec, the locale's unless
// setCodec names another one. One owner; not copied.
class TINSHP_EXPORT ShpWriter {
public:
    ShpWriter();
    // Closes the files if the owner has not, so that they are complete.
    virtual ~ShpWriter();
    ShpWriter(const ShpWriter&) = delete;
    ShpWriter& operator=(const ShpWriter&) = delete;

    void addIntAttribute(std::string name, int width);
    void addDoubleAttribute(std::string name, int width, int decimals);
    // A text field of the widest width the table allows (255 bytes).
    void addStringAttribute(std::string name);
    void writeIntAttribute(int record, int field, int value);
    void writeDoubleAttribute(int record, int field, double value);
    // A text longer than the field is cut on a character boundary of the
    // codec, so that the stored bytes stay valid text.
    void writeStringAttribute(int record, int field, QString value);
    // A name that Qt does not know leaves the codec unchanged.
    void setCodec(const QString& name);
    void close();

protected:
    bool open(const std::string& path, int shapeType);
    SHPInfo* shpHandle() const;
    // A shapelib object of one part through the points, closed by the first
    // point again when closeRing is set (std::out_of_range without points).
    SHPObject* onePartObject(int shapeType, int id, const std::vector<tin::core::Point2D>& points, bool closeRing);

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace tinshp
