/*
 * Reads shapes and attributes of a shapefile through shapelib. open() takes the shape file and the
 * table beside it; the polygon and polyline readers then build one new object per record from
 * readPoints(), which refills a single vertex buffer owned by the reader. close() releases the
 * handles and that buffer, and runs before each open() and on destruction.
 */
#include "tinshp/ShpReader.h"
#include "tinshp/ShpPolygonReader.h"
#include "tinshp/ShpPolylineReader.h"

#include "ShpFiles.h"

#include "tin/core/Polygon.h"

#include <QTextCodec>

namespace tinshp {

// A vertex closer than this to the last kept one on both axes is dropped: after (1, 1), the vertex
// (1, 1.0000005) goes and (1.000002, 1) stays.
const double ShpReader::LOCATION_DELTA = 1e-6;

struct ShpReader::Impl {
    SHPHandle shp = nullptr;
    DBFHandle dbf = nullptr;
    int count = 0;
    QTextCodec* codec = QTextCodec::codecForLocale();
    std::vector<tin::core::Point2D> points;
};

ShpReader::ShpReader() : m_impl(new Impl) {}

ShpReader::~ShpReader()
{
    close();
    delete m_impl;
}

bool ShpReader::open(const std::string& path)
{
    close();
    m_impl->shp = SHPOpen(path.c_str(), "rb");
    if (m_impl->shp == nullptr) return false;
    // Records are copied as soon as they are read: shapelib may keep one
    // object and its arrays for all reads.
    SHPSetFastModeReadObject(m_impl->shp, 1);
    m_impl->dbf = DBFOpen(detail::dbfPath(path).c_str(), "rb");
    // The shape handle stays open here with count still 0; close(), the next open() or the
    // destructor releases it.
    if (m_impl->dbf == nullptr) return false;
    int records = 0;
    SHPGetInfo(m_impl->shp, &records, nullptr, nullptr, nullptr);
    m_impl->count = records;
    return true;
}

int ShpReader::count() const { return m_impl->count; }

int ShpReader::getIntAttribute(int record, int field)
{
    if (m_impl->dbf == nullptr) return 0;
    return DBFReadIntegerAttribute(m_impl->dbf, record, field);
}

double ShpReader::getDoubleAttribute(int record, int field)
{
    if (m_impl->dbf == nullptr) return 0;
    return DBFReadDoubleAttribute(m_impl->dbf, record, field);
}

QString ShpReader::getStringAttribute(int record, int field)
{
    return detail::readString(m_impl->dbf, record, field, m_impl->codec);
}

void ShpReader::setCodec(const QString& name) { m_impl->codec = detail::codecOrDefault(name, m_impl->codec); }

void ShpReader::close()
{
    detail::closeFiles(m_impl->shp, m_impl->dbf);
    m_impl->count = 0;
    // The swap gives the memory back, which clear() would keep.
    std::vector<tin::core::Point2D>().swap(m_impl->points);
}

SHPInfo* ShpReader::shpHandle() const { return m_impl->shp; }

const std::vector<tin::core::Point2D>& ShpReader::readPoints(int index)
{
    detail::readVertices(m_impl->shp, index, LOCATION_DELTA, m_impl->points);
    return m_impl->points;
}

ShpPolygonReader::~ShpPolygonReader() = default;

// The caller owns the returned object.
tin::core::Polygon* ShpPolygonReader::getPolygon(int index) { return new tin::core::Polygon(readPoints(index)); }

ShpPolylineReader::~ShpPolylineReader() = default;

tin::core::Polyline* ShpPolylineReader::getPolyline(int index) { return new tin::core::Polyline(readPoints(index)); }

} // namespace tinshp
