#pragma once

// File access shared by the readers, the writers, the wizard and the dialog.

#include <shapefil.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

class QTextCodec;

namespace tin {
namespace core {
class Point2D;
} // namespace core
} // namespace tin

namespace tinshp {
namespace detail {

// The attribute table beside a ".shp": a final ".shp" becomes ".dbf"; any
// other path (a name ending in ".SHP" included) is handed on unchanged, and
// shapelib then puts its own ".dbf" in place of the extension.
std::string dbfPath(const std::string& shpPath);

// Closes whichever of the two files is open and clears the handles.
void closeFiles(SHPHandle& shp, DBFHandle& dbf);

// The codec of that name, or fallback when Qt knows no such codec.
QTextCodec* codecOrDefault(const QString& name, QTextCodec* fallback);

// Text of a string cell decoded by the codec; empty for a missing cell.
QString readString(DBFHandle dbf, int record, int field, QTextCodec* codec);

// The bytes of value in the codec's encoding, cut on a character boundary so
// that they fit into maxBytes.
QByteArray encodeWithin(QTextCodec* codec, const QString& value, int maxBytes);

// Vertices of a record, all parts as one list: a vertex closer than delta on
// both axes to the last vertex kept is dropped. A null or unreadable record
// gives no vertices. points is cleared first.
void readVertices(SHPHandle shp, int record, double delta, std::vector<tin::core::Point2D>& points);

// Attribute table of a shapefile as field labels and one row of values per
// record (string, int, double, logical as text; null for other types).
struct AttributeTable {
    QStringList labels;
    QList<QList<QVariant>> rows;
};

// Reads the ".dbf" beside the ".shp" path; empty when it cannot be opened.
AttributeTable readAttributeTable(const std::string& shpPath, QTextCodec* codec);

} // namespace detail
} // namespace tinshp
