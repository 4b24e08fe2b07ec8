#include "tinshp/ShpWriter.h"
#include "tinshp/ShpPolygonWriter.h"
#include "tinshp/ShpPolylineWriter.h"

#include "ShpFileSet.h"
#include "ShpFiles.h"

#include "guimisc/ReplacingFile.h"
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

bool samePlace(const tin::core::Point2D& a, const tin::core::Point2D& b) { return a.x() == b.x() && a.y() == b.y(); }

} // namespace

struct ShpWriter::Impl {
    SHPHandle shp = nullptr;
    DBFHandle dbf = nullptr;
    // The set being written under temporary names, its failures and the
    // message of the last failed open or close.
    std::unique_ptr<detail::ShpFileSet> set;
    detail::WriteErrors errors;
    QString error;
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
    m_impl->error.clear();
    m_impl->errors = detail::WriteErrors();
    m_impl->set = std::make_unique<detail::ShpFileSet>(path);
    detail::WriteErrorScope scope(&m_impl->errors);
    m_impl->shp = SHPCreateLL(m_impl->set->temporaryShp().c_str(), shapeType, detail::writeHooks());
    if (m_impl->shp != nullptr) {
        m_impl->dbf = DBFCreateLL(m_impl->set->temporaryDbf().c_str(), "LDID/87", detail::writeHooks());
    }
    if (m_impl->shp != nullptr && m_impl->dbf != nullptr) return true;
    const QString refusal = guimisc::ReplacingFile::folderRefusal(m_impl->set->target());
    fail(refusal.isEmpty() ? m_impl->errors.reason() : refusal);
    return false;
}

void ShpWriter::addIntAttribute(std::string name, int width)
{
    detail::WriteErrorScope scope(&m_impl->errors);
    if (m_impl->dbf != nullptr) DBFAddField(m_impl->dbf, name.c_str(), FTInteger, width, 0);
}

void ShpWriter::addDoubleAttribute(std::string name, int width, int decimals)
{
    detail::WriteErrorScope scope(&m_impl->errors);
    if (m_impl->dbf != nullptr) DBFAddField(m_impl->dbf, name.c_str(), FTDouble, width, decimals);
}

void ShpWriter::addStringAttribute(std::string name)
{
    detail::WriteErrorScope scope(&m_impl->errors);
    if (m_impl->dbf != nullptr) DBFAddField(m_impl->dbf, name.c_str(), FTString, STRING_WIDTH, 0);
}

void ShpWriter::writeIntAttribute(int record, int field, int value)
{
    detail::WriteErrorScope scope(&m_impl->errors);
    if (m_impl->dbf == nullptr || field < 0 || field >= DBFGetFieldCount(m_impl->dbf)) return;
    DBFWriteIntegerAttribute(m_impl->dbf, record, field, value);
}

void ShpWriter::writeDoubleAttribute(int record, int field, double value)
{
    detail::WriteErrorScope scope(&m_impl->errors);
    if (m_impl->dbf == nullptr || field < 0 || field >= DBFGetFieldCount(m_impl->dbf)) return;
    DBFWriteDoubleAttribute(m_impl->dbf, record, field, value);
}

void ShpWriter::writeStringAttribute(int record, int field, QString value)
{
    detail::WriteErrorScope scope(&m_impl->errors);
    if (m_impl->dbf == nullptr || field < 0 || field >= DBFGetFieldCount(m_impl->dbf)) return;
    int width = 0;
    DBFGetFieldInfo(m_impl->dbf, field, nullptr, &width, nullptr);
    const QByteArray bytes = detail::encodeWithin(m_impl->codec, value, width);
    DBFWriteStringAttribute(m_impl->dbf, record, field, bytes.constData());
}

void ShpWriter::setCodec(const QString& name) { m_impl->codec = detail::codecOrDefault(name, m_impl->codec); }

bool ShpWriter::close()
{
    {
        detail::WriteErrorScope scope(&m_impl->errors);
        detail::closeFiles(m_impl->shp, m_impl->dbf);
    }
    std::vector<double>().swap(m_impl->xs);
    std::vector<double>().swap(m_impl->ys);
    if (!m_impl->set) return m_impl->error.isEmpty();
    QString reason;
    if (m_impl->errors.failed()) {
        fail(m_impl->errors.reason());
        return false;
    }
    if (!m_impl->set->commit(&reason)) {
        fail(reason);
        return false;
    }
    m_impl->set.reset();
    return true;
}

const QString& ShpWriter::errorString() const { return m_impl->error; }

void ShpWriter::fail(const QString& reason)
{
    detail::closeFiles(m_impl->shp, m_impl->dbf);
    if (m_impl->set) {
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

SHPObject* ShpWriter::ringsObject(int shapeType, int id, const std::vector<tin::core::Point2D>& points)
{
    const std::vector<int> starts = polygonRingStarts(points);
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

std::vector<int> polygonRingStarts(const std::vector<tin::core::Point2D>& points)
{
    std::vector<int> starts{0};
    const int n = static_cast<int>(points.size());
    int start = 0;
    for (int i = 1; i + 1 < n; ++i) {
        if (i - start >= 3 && samePlace(points[static_cast<size_t>(i)], points[static_cast<size_t>(start)])) {
            start = i + 1;
            starts.push_back(start);
            ++i;
        }
    }
    if (n - starts.back() < 3) return {0};
    return starts;
}

ShpPolygonWriter::~ShpPolygonWriter() = default;

bool ShpPolygonWriter::open(const std::string& path) { return ShpWriter::open(path, POLYGON_TYPE); }

void ShpPolygonWriter::writePolygon(int id, tin::core::Polygon* polygon)
{
    appendObject(shpHandle(), getSHPObject(id, polygon));
}

SHPObject* ShpPolygonWriter::getSHPObject(int id, tin::core::Polygon* polygon)
{
    return ringsObject(POLYGON_TYPE, id, polygon->points());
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
