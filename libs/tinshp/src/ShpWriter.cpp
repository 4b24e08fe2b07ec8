#include "tinshp/ShpWriter.h"
#include "tinshp/ShpPolygonWriter.h"
#include "tinshp/ShpPolylineWriter.h"

#include "ShpFiles.h"

#include "tin/core/Polygon.h"

#include <QTextCodec>

#include <memory>
#include <vector>

namespace tinshp {

namespace {

const int POLYLINE_TYPE = SHPT_ARC;
const int POLYGON_TYPE = SHPT_POLYGON;
// Width asked for text fields; the table holds at most 255 bytes.
const int STRING_WIDTH = 1000;

// A shapelib object of one part through the points, closed by the first
// point again when closeRing is set (std::out_of_range without points).
SHPObject* onePartObject(int type, int id, const std::vector<tin::core::Point2D>& points, bool closeRing)
{
    const size_t n = points.size() + (closeRing ? 1 : 0);
    std::vector<double> xs;
    std::vector<double> ys;
    xs.reserve(n);
    ys.reserve(n);
    for (const tin::core::Point2D& p : points) {
        xs.push_back(p.x());
        ys.push_back(p.y());
    }
    if (closeRing) {
        const tin::core::Point2D& first = points.at(0);
        xs.push_back(first.x());
        ys.push_back(first.y());
    }
    const int partStart = 0;
    return SHPCreateObject(type, id, 1, &partStart, nullptr, static_cast<int>(n), xs.data(), ys.data(), nullptr,
                           nullptr);
}

void appendObject(SHPHandle shp, SHPObject* object)
{
    std::unique_ptr<SHPObject, void (*)(SHPObject*)> guard(object, SHPDestroyObject);
    if (shp == nullptr || object == nullptr) return;
    SHPComputeExtents(object);
    SHPRewindObject(shp, object);
    SHPWriteObject(shp, -1, object);
}

} // namespace

struct ShpWriter::Impl {
    SHPHandle shp = nullptr;
    DBFHandle dbf = nullptr;
    QTextCodec* codec = QTextCodec::codecForLocale();
};

ShpWriter::ShpWriter() : m_impl(new Impl) {}

ShpWriter::~ShpWriter()
{
    close();
    delete m_impl;
}

bool ShpWriter::open(const std::string& path, int shapeType)
{
    close();
    m_impl->shp = SHPCreate(path.c_str(), shapeType);
    if (m_impl->shp == nullptr) return false;
    m_impl->dbf = DBFCreate(detail::dbfPath(path).c_str());
    return m_impl->dbf != nullptr;
}

void ShpWriter::addIntAttribute(std::string name, int width)
{
    if (m_impl->dbf != nullptr) DBFAddField(m_impl->dbf, name.c_str(), FTInteger, width, 0);
}

void ShpWriter::addDoubleAttribute(std::string name, int width, int decimals)
{
    if (m_impl->dbf != nullptr) DBFAddField(m_impl->dbf, name.c_str(), FTDouble, width, decimals);
}

void ShpWriter::addStringAttribute(std::string name)
{
    if (m_impl->dbf != nullptr) DBFAddField(m_impl->dbf, name.c_str(), FTString, STRING_WIDTH, 0);
}

void ShpWriter::writeIntAttribute(int record, int field, int value)
{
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
    DBFGetFieldInfo(m_impl->dbf, field, nullptr, &width, nullptr);
    const QByteArray bytes = detail::encodeWithin(m_impl->codec, value, width);
    DBFWriteStringAttribute(m_impl->dbf, record, field, bytes.constData());
}

void ShpWriter::setCodec(const QString& name) { m_impl->codec = detail::codecOrDefault(name, m_impl->codec); }

void ShpWriter::close()
{
    if (m_impl->shp != nullptr) SHPClose(m_impl->shp);
    if (m_impl->dbf != nullptr) DBFClose(m_impl->dbf);
    m_impl->shp = nullptr;
    m_impl->dbf = nullptr;
}

SHPInfo* ShpWriter::shpHandle() const { return m_impl->shp; }

ShpPolygonWriter::~ShpPolygonWriter() = default;

bool ShpPolygonWriter::open(const std::string& path) { return ShpWriter::open(path, POLYGON_TYPE); }

void ShpPolygonWriter::writePolygon(int id, tin::core::Polygon* polygon)
{
    appendObject(shpHandle(), getSHPObject(id, polygon));
}

SHPObject* ShpPolygonWriter::getSHPObject(int id, tin::core::Polygon* polygon)
{
    return onePartObject(POLYGON_TYPE, id, polygon->points(), true);
}

ShpPolylineWriter::~ShpPolylineWriter() = default;

bool ShpPolylineWriter::open(const std::string& path) { return ShpWriter::open(path, POLYLINE_TYPE); }

void ShpPolylineWriter::writePolyline(int id, tin::core::Polyline* polyline)
{
    appendObject(shpHandle(), getSHPObject(id, polyline));
}

SHPObject* ShpPolylineWriter::getSHPObject(int id, tin::core::Polyline* polyline)
{
    return onePartObject(POLYLINE_TYPE, id, polyline->points(), false);
}

} // namespace tinshp
