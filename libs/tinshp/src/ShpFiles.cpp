#include "ShpFiles.h"
#include "ShpFileSet.h"

#include "guimisc/StringSupport.h"
#include "tin/core/Point2D.h"

#include <QDate>
#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace tinshp {
namespace detail {

std::string dbfPath(const std::string& shpPath)
{
    QString path = QString::fromUtf8(shpPath.data(), static_cast<int>(shpPath.size()));
    const QLatin1String shp(ShpFileSet::EXTENSIONS[0]);
    if (path.endsWith(shp, Qt::CaseSensitive)) {
        path.replace(path.size() - shp.size(), shp.size(), QLatin1String(ShpFileSet::EXTENSIONS[2]));
    }
    return guimisc::StringSupport::toStr(path);
}

void closeFiles(SHPHandle& shp, DBFHandle& dbf)
{
    if (shp != nullptr) SHPClose(shp);
    if (dbf != nullptr) DBFClose(dbf);
    shp = nullptr;
    dbf = nullptr;
}

QTextCodec* codecOrDefault(const QString& name, QTextCodec* fallback)
{
    QTextCodec* codec = QTextCodec::codecForName(name.toLatin1());
    return codec != nullptr ? codec : fallback;
}

QString readString(DBFHandle dbf, int record, int field, QTextCodec* codec)
{
    if (dbf == nullptr) return QString();
    const char* text = DBFReadStringAttribute(dbf, record, field);
    if (text == nullptr) return QString();
    return codec->toUnicode(text);
}

QByteArray encodeWithin(QTextCodec* codec, const QString& value, int maxBytes)
{
    QByteArray bytes = codec->fromUnicode(value);
    if (bytes.size() <= maxBytes) return bytes;
    // Prefix lengths that end on a character boundary (never inside a
    // surrogate pair); the longest whose bytes fit is kept.
    std::vector<int> ends;
    for (int i = 1; i < value.size(); ++i) {
        if (!(value.at(i - 1).isHighSurrogate() && value.at(i).isLowSurrogate())) ends.push_back(i);
    }
    int lo = -1;
    int hi = static_cast<int>(ends.size());
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (codec->fromUnicode(value.left(ends[static_cast<size_t>(mid)])).size() <= maxBytes) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo < 0 ? QByteArray() : codec->fromUnicode(value.left(ends[static_cast<size_t>(lo)]));
}

void readVertices(SHPHandle shp, int record, double delta, std::vector<tin::core::Point2D>& points)
{
    points.clear();
    if (shp == nullptr) return;
    std::unique_ptr<SHPObject, void (*)(SHPObject*)> object(SHPReadObject(shp, record), SHPDestroyObject);
    if (!object || object->nVertices <= 0) return;
    int start = 0;
    if (object->nParts > 0 && object->panPartStart[0] > 0 && object->panPartStart[0] < object->nVertices) {
        start = object->panPartStart[0];
    }
    const double* xs = object->padfX;
    const double* ys = object->padfY;
    points.reserve(static_cast<size_t>(object->nVertices - start));
    double xk = xs[start];
    double yk = ys[start];
    points.emplace_back(xk, yk, -1);
    for (int i = start + 1; i < object->nVertices; ++i) {
        const double x = xs[i];
        const double y = ys[i];
        if (std::fabs(x - xk) < delta && std::fabs(y - yk) < delta) continue;
        points.emplace_back(x, y, -1);
        xk = x;
        yk = y;
    }
}

namespace {

QVariant cellValue(DBFHandle dbf, int record, int field, DBFFieldType type, QTextCodec* codec)
{
    switch (type) {
    case FTString: return QVariant(readString(dbf, record, field, codec));
    case FTInteger: return QVariant(DBFReadIntegerAttribute(dbf, record, field));
    case FTDouble: return QVariant(DBFReadDoubleAttribute(dbf, record, field));
    case FTLogical: {
        const char* text = DBFReadLogicalAttribute(dbf, record, field);
        return QVariant(QString::fromLatin1(text != nullptr ? text : ""));
    }
    case FTDate: {
        // "YYYYMMDD"; a cell that holds no such date keeps its text.
        const QString text = readString(dbf, record, field, codec).trimmed();
        const QDate date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        return date.isValid() ? QVariant(date) : text.isEmpty() ? QVariant() : QVariant(text);
    }
    default: return QVariant();
    }
}

// Records that the file holds: a damaged header may claim more.
int storedRecordCount(DBFHandle dbf)
{
    const int claimed = DBFGetRecordCount(dbf);
    if (claimed <= 0 || dbf->nRecordLength <= 0) return 0;
    if (dbf->sHooks.FSeek(dbf->fp, 0, SEEK_END) != 0) return 0;
    const SAOffset size = dbf->sHooks.FTell(dbf->fp);
    const SAOffset header = static_cast<SAOffset>(dbf->nHeaderLength);
    const SAOffset stored = size > header ? (size - header) / static_cast<SAOffset>(dbf->nRecordLength) : 0;
    return static_cast<int>(std::min<SAOffset>(static_cast<SAOffset>(claimed), stored));
}

} // namespace

AttributeTable readAttributeTable(const std::string& shpPath, QTextCodec* codec)
{
    AttributeTable table;
    DBFHandle dbf = DBFOpen(dbfPath(shpPath).c_str(), "rb");
    if (dbf == nullptr) return table;
    const int fields = DBFGetFieldCount(dbf);
    const int records = storedRecordCount(dbf);
    std::vector<DBFFieldType> types;
    for (int f = 0; f < fields; ++f) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        types.push_back(DBFGetFieldInfo(dbf, f, name, nullptr, nullptr));
        table.labels.append(codec->toUnicode(name));
    }
    for (int r = 0; r < records; ++r) {
        QList<QVariant> row;
        row.reserve(fields);
        for (int f = 0; f < fields; ++f) {
            row.append(cellValue(dbf, r, f, types[static_cast<size_t>(f)], codec));
        }
        table.rows.append(row);
    }
    DBFClose(dbf);
    return table;
}

} // namespace detail
} // namespace tinshp
