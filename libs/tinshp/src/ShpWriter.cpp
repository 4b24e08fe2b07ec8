/*
 * Writes polygons or polylines with their attributes as a shapefile that replaces an earlier one
 * as a set. open() starts the set and creates both files through its hooks, fields are added and
 * records appended, and close() commits the set. A failure in between is noted in the set, so that
 * it surfaces when close() commits; fail() then turns it into the message of errorString() and
 * discards the set. Coordinates pass through two buffers shared by the object builders.
 */
#include "tinshp/ShpWriter.h"
#include "tinshp/ShpPolygonWriter.h"
#include "tinshp/ShpPolylineWriter.h"

#include "ShpFileSet.h"
#include "ShpFiles.h"

#include "guimisc/ReplacingFile.h"
#include "tin/core/Polygon.h"

#include <QCoreApplication>
#include <QTextCodec>

#include <memory>
#include <vector>

namespace tinshp {

namespace {

const int POLYLINE_TYPE = SHPT_ARC;
const int POLYGON_TYPE = SHPT_POLYGON;
// Width asked for text fields; the table holds at most 255 bytes.
const int STRING_WIDTH = 1000;

QString text(const char* words) { return QCoreApplication::translate("tinshp::ShpWriter", words); }

} // namespace

struct ShpWriter::Impl {
    SHPHandle shp = nullptr;
    DBFHandle dbf = nullptr;
    // The set being written, which holds its failures, and the message of
    // the last failed open or close.
    std::unique_ptr<detail::ShpFileSet> set;
    QString error;
    QString notice;
    QTextCodec* codec = QTextCodec::codecForLocale();
    // Coordinate buffers reused from shape to shape.
    std::vector<double> xs;
    std::vector<double> ys;
};

ShpWriter::ShpWriter() : m_impl(new Impl) {}

ShpWriter::~ShpWriter()
{
    // This commits a set still open, but the result is lost; a caller who needs to know of a
    // failure calls close() first.
    close();
    delete m_impl;
}

bool ShpWriter::open(const std::string& path, int shapeType)
{
    // An earlier set is finished before its messages are cleared, so the new set starts with an
    // empty error and notice.
    close();
    m_impl->error.clear();
    m_impl->notice.clear();
    m_impl->set = std::make_unique<detail::ShpFileSet>(path);
    if (!m_impl->set->open()) {
        fail(m_impl->set->reason());
        return false;
    }
    m_impl->shp = SHPCreateLL(m_impl->set->shpName().c_str(), shapeType, detail::ShpFileSet::hooks());
    if (m_impl->shp != nullptr) {
        // The table is created only once the shape file exists; if either is null, the code below
        // fails the whole set.
        m_impl->dbf = DBFCreateLL(m_impl->set->dbfName().c_str(), "LDID/87", detail::ShpFileSet::hooks());
    }
    if (m_impl->shp != nullptr && m_impl->dbf != nullptr) return true;
    m_impl->set->fail(text("shapelib could not create the files"));
    fail(m_impl->set->reason());
    return false;
}

void ShpWriter::addField(const std::string& name, int type, int width, int decimals)
{
    if (m_impl->dbf == nullptr) return;
    if (DBFAddField(m_impl->dbf, name.c_str(), static_cast<DBFFieldType>(type), width, decimals) < 0) {
        // The failure is kept in the set, as there is no return value to carry it.
        m_impl->set->fail(text("the attribute table cannot take the field %1").arg(QString::fromStdString(name)));
    }
}

void ShpWriter::addIntAttribute(std::string name, int width) { addField(name, FTInteger, width, 0); }

void ShpWriter::addDoubleAttribute(std::string name, int width, int decimals)
{
    addField(name, FTDouble, width, decimals);
}

void ShpWriter::addStringAttribute(std::string name) { addField(name, FTString, STRING_WIDTH, 0); }

void ShpWriter::appendObject(SHPObject* object)
{
    // The object is taken over: the guard destroys it on each way out, also when no file is open
    // or the write fails.
    std::unique_ptr<SHPObject, void (*)(SHPObject*)> guard(object, SHPDestroyObject);
    if (m_impl->shp == nullptr || object == nullptr) return;
    SHPComputeExtents(object);
    // For polygons this turns outer rings clockwise and holes counter-clockwise, so callers may
    // pass either direction. Lines are left as they are.
    SHPRewindObject(m_impl->shp, object);
    // -1 appends the shape as a new record; the id given to the object does not choose its place.
    if (SHPWriteObject(m_impl->shp, -1, object) < 0) {
        m_impl->set->fail(
            text("the shape file cannot take record %1 (a shapefile holds at most 4 GiB)").arg(m_impl->shp->nRecords));
    }
}

void ShpWriter::writeIntAttribute(int record, int field, int value)
{
    // A field outside the table is skipped silently. With one field, only number 0 is written.
    if (m_impl->dbf == nullptr || field < 0 || field >= DBFGetFieldCount(m_impl->dbf)) return;
    DBFWriteIntegerAttribute(m_impl->dbf, record, field, value);
}

void ShpWriter::writeDoubleAttribute(int record, int field, double value)
{
    if (m_impl->dbf == nullptr || field < 0 || field >= DBFGetFieldCount(m_impl->dbf)) return;
    DBFWriteDoubleAttribute(m_impl->dbf, record, field, value);
}

void ShpWriter::writeStringAttribute(int record, int field, QString value)
{
    if (m_impl->dbf == nullptr || field < 0 || field >= DBFGetFieldCount(m_impl->dbf)) return;
    int width = 0;
    // The width is asked of the table, since a text field wider than 255 bytes is not stored as
    // asked. The text is then cut in encoded bytes: 300 characters of 3 bytes each in a 255-byte
    // field leave 85.
    DBFGetFieldInfo(m_impl->dbf, field, nullptr, &width, nullptr);
    const QByteArray bytes = detail::encodeWithin(m_impl->codec, value, width);
    DBFWriteStringAttribute(m_impl->dbf, record, field, bytes.constData());
}

void ShpWriter::setCodec(const QString& name) { m_impl->codec = detail::codecOrDefault(name, m_impl->codec); }

bool ShpWriter::close()
{
    // The handles are closed before commit(), so that what shapelib writes on closing is part of
    // the set.
    detail::closeFiles(m_impl->shp, m_impl->dbf);
    std::vector<double>().swap(m_impl->xs);
    std::vector<double>().swap(m_impl->ys);
    // Without a set there is nothing to commit. After a failed open or close this keeps answering
    // false, until the next open() clears the message.
    if (!m_impl->set) return m_impl->error.isEmpty();
    if (!m_impl->set->commit()) {
        fail(m_impl->set->reason());
        return false;
    }
    m_impl->notice = m_impl->set->notice();
    m_impl->set.reset();
    return true;
}

const QString& ShpWriter::errorString() const { return m_impl->error; }

const QString& ShpWriter::notice() const { return m_impl->notice; }

void ShpWriter::fail(const QString& reason)
{
    // Files are closed before the set is discarded, as shapelib still writes through the set's
    // hooks while closing.
    detail::closeFiles(m_impl->shp, m_impl->dbf);
    if (m_impl->set) {
        // The message needs the target from the set, and the reason may refer into it, so it is
        // built before discard() and reset().
        m_impl->error = guimisc::ReplacingFile::failure(m_impl->set->target(), m_impl->set->replacing(), reason);
        m_impl->set->discard();
        m_impl->set.reset();
    }
}

SHPInfo* ShpWriter::shpHandle() const { return m_impl->shp; }

SHPObject* ShpWriter::onePartObject(int shapeType, int id, const std::vector<tin::core::Point2D>& points,
                                    bool closeRing)
{
    // A ring is closed by its first point, which an empty list lacks.
    const tin::core::Point2D* first = closeRing ? &points.at(0) : nullptr;
    std::vector<double>& xs = m_impl->xs;
    std::vector<double>& ys = m_impl->ys;
    xs.clear();
    ys.clear();
    // One more than the list holds leaves room for the closing vertex.
    xs.reserve(points.size() + 1);
    ys.reserve(points.size() + 1);
    for (const tin::core::Point2D& p : points) {
        xs.push_back(p.x());
        ys.push_back(p.y());
    }
    if (first != nullptr) {
        xs.push_back(first->x());
        ys.push_back(first->y());
    }
    // The single part starts at vertex 0.
    const int partStart = 0;
    return SHPCreateObject(shapeType, id, 1, &partStart, nullptr, static_cast<int>(xs.size()), xs.data(), ys.data(),
                           nullptr, nullptr);
}

SHPObject* ShpWriter::ringsObject(int shapeType, int id, const std::vector<tin::core::Point2D>& points)
{
    // The starts are vertex indexes. An outer ring of 5 vertices, closed in the list, followed by
    // a hole of 4 gives {0, 5}; the 9 vertices then get points[5] once more as the tenth.
    const std::vector<int> starts = tin::core::polygonRingStarts(points);
    if (starts.size() == 1) return onePartObject(shapeType, id, points, true);
    // Each ring but the last stands closed in the list; the last is closed
    // by its first vertex again, as a ring of one part is.
    std::vector<double>& xs = m_impl->xs;
    std::vector<double>& ys = m_impl->ys;
    xs.clear();
    ys.clear();
    for (const tin::core::Point2D& p : points) {
        xs.push_back(p.x());
        ys.push_back(p.y());
    }
    xs.push_back(points[static_cast<size_t>(starts.back())].x());
    ys.push_back(points[static_cast<size_t>(starts.back())].y());
    return SHPCreateObject(shapeType, id, static_cast<int>(starts.size()), starts.data(), nullptr,
                           static_cast<int>(xs.size()), xs.data(), ys.data(), nullptr, nullptr);
}

// Gives callers the same split that ringsObject() writes by, so a polygon read back can be divided
// into its rings.
std::vector<int> polygonRingStarts(const std::vector<tin::core::Point2D>& points)
{
    return tin::core::polygonRingStarts(points);
}

ShpPolygonWriter::~ShpPolygonWriter() = default;

bool ShpPolygonWriter::open(const std::string& path) { return ShpWriter::open(path, POLYGON_TYPE); }

void ShpPolygonWriter::writePolygon(int id, tin::core::Polygon* polygon) { appendObject(getSHPObject(id, polygon)); }

SHPObject* ShpPolygonWriter::getSHPObject(int id, tin::core::Polygon* polygon)
{
    return ringsObject(POLYGON_TYPE, id, polygon->points());
}

ShpPolylineWriter::~ShpPolylineWriter() = default;

bool ShpPolylineWriter::open(const std::string& path) { return ShpWriter::open(path, POLYLINE_TYPE); }

void ShpPolylineWriter::writePolyline(int id, tin::core::Polyline* polyline)
{
    appendObject(getSHPObject(id, polyline));
}

SHPObject* ShpPolylineWriter::getSHPObject(int id, tin::core::Polyline* polyline)
{
    // A line is not closed, so an empty one is allowed and becomes a record without vertices.
    return onePartObject(POLYLINE_TYPE, id, polyline->points(), false);
}

} // namespace tinshp
