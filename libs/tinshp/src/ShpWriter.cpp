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
    // Coordinate buffers reused from shape to shape.
    std::vector<double> xs;
    std::vector<double> ys;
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
    detail::closeFiles(m_impl->shp, m_impl->dbf);
    std::vector<double>().swap(m_impl->xs);
    std::vector<double>().swap(m_impl->ys);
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
    const int partStart = 0;
    return SHPCreateObject(shapeType, id, 1, &partStart, nullptr, static_cast<int>(xs.size()), xs.data(), ys.data(),
                           nullptr, nullptr);
}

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
