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
//
// The three files are written as one set of guimisc::ReplacingFile (the
// refusal rules of a user's file first: a read-only file of the set is
// refused; links followed; mode, group and other names kept) and replace an
// earlier set together only at close(), once all of them are on disk; a
// failure (a full disk, a record or field that shapelib refuses) leaves the
// earlier files byte for byte and errorString() names the file and the
// reason.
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
    // Closes the files and puts the set in place. False when a write, the
    // close or the replacement failed: nothing of the new set is left and
    // errorString() tells why.
    bool close();
    // "Could not write FILE: REASON" ("Could not overwrite" for a file that
    // existed) of the last failed open or close; empty otherwise.
    const QString& errorString() const;
    // After a close that put the set in place: what of the earlier files
    // could not be kept ("FILE was saved; its group G could not be kept"),
    // empty otherwise.
    const QString& notice() const;

protected:
    bool open(const std::string& path, int shapeType);
    SHPInfo* shpHandle() const;
    // A shapelib object of one part through the points, closed by the first
    // point again when closeRing is set (std::out_of_range without points).
    SHPObject* onePartObject(int shapeType, int id, const std::vector<tin::core::Point2D>& points, bool closeRing);
    // A shapelib object of the rings of a polygon's vertex list: one part
    // per ring where the list comes back to a ring's first vertex before
    // its end (an outer ring and its holes, as a read gives them), else one
    // part closed by the first point again (std::out_of_range without
    // points).
    SHPObject* ringsObject(int shapeType, int id, const std::vector<tin::core::Point2D>& points);

    // Appends the object (taking it) as the next record.
    void appendObject(SHPObject* object);

private:
    void fail(const QString& reason);
    void addField(const std::string& name, int type, int width, int decimals);

    struct Impl;
    Impl* m_impl;
};

} // namespace tinshp
