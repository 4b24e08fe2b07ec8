#pragma once

// Shared by the shapefile tests: a scratch folder, the GDAL tools and a
// hand-made dBASE table.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace shptest {

// One application object for all tests of the program.
inline QApplication* ensureApp()
{
    static int argc = 1;
    static char arg0[] = "tinshp_tests";
    static char* argv[] = {arg0, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    return qobject_cast<QApplication*>(QApplication::instance());
}

// A scratch folder removed with the fixture.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    std::string spath(const QString& name) const { return path(name).toStdString(); }

private:
    QTemporaryDir m_dir;
};

// Standard output of a GDAL tool; the test fails when it does not succeed.
inline QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << program.toStdString() << " " << args.join(' ').toStdString() << "\n"
        << p.readAllStandardError().toStdString();
    return out;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// A shapefile made by ogr2ogr from GeoJSON features, with extra options.
inline void ogrShapefile(const QString& shp, const QString& features, const QStringList& options = {})
{
    const QString json = shp + ".geojson";
    writeFile(json, ("{\"type\":\"FeatureCollection\",\"features\":[" + features + "]}").toUtf8());
    QStringList args = {"-q", "-f", "ESRI Shapefile"};
    args << options << shp << json;
    runTool("ogr2ogr", args);
}

using Ring = std::vector<std::pair<double, double>>;

// One feature of ogrinfo -al: its attributes as text and its geometry's
// coordinate lists (rings or lines) in the order printed.
struct OgrFeature {
    QStringList attributes; // "Name (String) = x"
    QString geometryType;   // "POLYGON", "LINESTRING", ...
    QString wkt;            // the geometry as ogrinfo prints it
    std::vector<Ring> rings;
};

struct OgrLayer {
    QString geometry; // the "Geometry:" line
    QStringList fields;
    std::vector<OgrFeature> features;
};

inline std::vector<Ring> wktRings(const QString& wkt)
{
    std::vector<Ring> rings;
    QRegularExpression inner("\\(([^()]*)\\)");
    auto it = inner.globalMatch(wkt);
    while (it.hasNext()) {
        Ring ring;
        for (const QString& xy : it.next().captured(1).split(',', Qt::SkipEmptyParts)) {
            const QStringList v = xy.simplified().split(' ');
            ring.emplace_back(v.at(0).toDouble(), v.at(1).toDouble());
        }
        rings.push_back(ring);
    }
    return rings;
}

inline OgrLayer ogrinfo(const QString& shp)
{
    OgrLayer layer;
    const QStringList lines = runTool("ogrinfo", {"-al", shp}).split('\n');
    QRegularExpression field("^(\\w+): (String|Integer|Integer64|Real|Date|Logical) \\(");
    for (const QString& line : lines) {
        if (line.startsWith("Geometry: ")) {
            layer.geometry = line.mid(10).trimmed();
        } else if (line.startsWith("OGRFeature(")) {
            layer.features.emplace_back();
        } else if (field.match(line).hasMatch()) {
            layer.fields << line.trimmed();
        } else if (!layer.features.empty() && line.startsWith("  ")) {
            const QString t = line.trimmed();
            OgrFeature& f = layer.features.back();
            if (t.contains(" = ")) {
                f.attributes << t;
            } else if (!t.isEmpty() && t.at(0).isUpper()) {
                f.geometryType = t.section(' ', 0, 0);
                f.wkt = t;
                f.rings = wktRings(t);
            }
        }
    }
    return layer;
}

// The value of the named attribute of an ogrinfo feature, as text.
inline QString ogrValue(const OgrFeature& f, const QString& name)
{
    for (const QString& a : f.attributes) {
        if (a.startsWith(name + " (")) return a.section(" = ", 1);
    }
    return QString();
}

// dBASE III table written byte by byte: fields of (name, type letter,
// width, decimals) and rows of cell texts, left-aligned and space-padded.
struct DbfField {
    QByteArray name;
    char type;
    int width;
    int decimals;
};

inline QByteArray dbfBytes(const std::vector<DbfField>& fields, const std::vector<std::vector<QByteArray>>& rows)
{
    int recordLength = 1;
    for (const DbfField& f : fields) recordLength += f.width;
    const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
    QByteArray b(32, '\0');
    b[0] = 0x03;
    b[1] = 126;
    b[2] = 1;
    b[3] = 1;
    const int n = static_cast<int>(rows.size());
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((n >> (8 * i)) & 0xff);
    b[8] = static_cast<char>(headerLength & 0xff);
    b[9] = static_cast<char>(headerLength >> 8);
    b[10] = static_cast<char>(recordLength & 0xff);
    b[11] = static_cast<char>(recordLength >> 8);
    for (const DbfField& f : fields) {
        QByteArray d(32, '\0');
        d.replace(0, f.name.size(), f.name);
        d[11] = f.type;
        d[16] = static_cast<char>(f.width);
        d[17] = static_cast<char>(f.decimals);
        b += d;
    }
    b += '\r';
    for (const std::vector<QByteArray>& row : rows) {
        b += ' ';
        for (size_t c = 0; c < fields.size(); ++c) {
            QByteArray cell = c < row.size() ? row[c] : QByteArray();
            b += cell.leftJustified(fields[c].width, ' ', true);
        }
    }
    b += '\x1a';
    return b;
}

} // namespace shptest
