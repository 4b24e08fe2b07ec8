/*
 * Writes a LandXML 1.2 document of river sections, bank lines and two triangulated surfaces, and
 * saves it through a file that replaces the earlier one on commit. Control runs from the file
 * function to the document function, which calls one helper per element in document order; all
 * share one XML stream writer, so each helper must close what it opens. The numerous surface
 * points and faces bypass the writer and go to its device as bytes, so a device is required. The
 * bank profile function is separate: it computes stations and elevations along a line over a TIN.
 */
#include "export/LandXmlDocument.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <cmath>
#include <map>
#include <sstream>
#include <unordered_map>

#include <QXmlStreamWriter>

#include "common/exception/RuntimeException.h"
#include "guimisc/ReplacingFile.h"
#include "export/LandXmlExportSetting.h"
#include "tin/core/Edge.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"

using tin::core::Point;
using tin::core::Point2D;
using tin::core::Tin;
using tin::core::Triangle;

namespace landforge {

namespace {

// Serves both as the default namespace and as the first half of the schemaLocation pair, which
// must name the same namespace.
const char* const LANDXML_NAMESPACE = "http://www.landxml.org/schema/LandXML-1.2";
const char* const XSI_NAMESPACE = "http://www.w3.org/2001/XMLSchema-instance";
const char* const LANDXML_SCHEMA = "http://www.landxml.org/schema/LandXML-1.2/LandXML-1.2.xsd";

// Three decimals with a decimal point in any locale: 1.5 becomes "1.500".
QString fixed3(double v) { return QString::number(v, 'f', 3); }

// The general form of a standard output stream: six significant digits.
QString general(double v)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point and prevents digit grouping, whatever global
    // locale the program has set. 1234.567 gives "1234.57".
    out.imbue(std::locale::classic());
    out << v;
    return QString::fromStdString(out.str());
}

// The y coordinate comes first, as LandXML orders northing before easting: the point x = 10, y =
// 20 is written "20.000 10.000".
QString yx(const Point2D& p) { return fixed3(p.y()) + QLatin1Char(' ') + fixed3(p.x()); }

double planeDistance(const Point2D& a, const Point2D& b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

// Opens and closes both elements, so the call leaves the writer at the depth where it found it.
void writeProperty(QXmlStreamWriter* w, const QString& label, const QString& value)
{
    w->writeStartElement(QStringLiteral("Feature"));
    w->writeStartElement(QStringLiteral("Property"));
    w->writeAttribute(QStringLiteral("label"), label);
    w->writeAttribute(QStringLiteral("value"), value);
    w->writeEndElement();
    w->writeEndElement();
}

void writeLine(QXmlStreamWriter* w, const QString& startName, const Point2D& start, const QString& endName,
               const Point2D& end)
{
    w->writeStartElement(QStringLiteral("Line"));
    w->writeStartElement(QStringLiteral("Start"));
    // A null name leaves the attribute out, while an empty but non-null name would still write it.
    // writeBank() passes null names; the distance marks pass section names with a suffix.
    if (!startName.isNull()) w->writeAttribute(QStringLiteral("name"), startName);
    w->writeCharacters(yx(start));
    w->writeEndElement();
    w->writeStartElement(QStringLiteral("End"));
    if (!endName.isNull()) w->writeAttribute(QStringLiteral("name"), endName);
    w->writeCharacters(yx(end));
    w->writeEndElement();
    w->writeEndElement();
}

void writePvi(QXmlStreamWriter* w, double station, double elevation)
{
    w->writeTextElement(QStringLiteral("PVI"), fixed3(station) + QLatin1Char(' ') + fixed3(elevation));
}

// Leaves both Alignments and Alignment open; the caller must end two elements after its content.
// The length arrives as text because the callers format it differently.
void startAlignment(QXmlStreamWriter* w, const QString& groupName, const QString& name, const QString& length)
{
    w->writeStartElement(QStringLiteral("Alignments"));
    w->writeAttribute(QStringLiteral("name"), groupName);
    w->writeStartElement(QStringLiteral("Alignment"));
    w->writeAttribute(QStringLiteral("name"), name);
    w->writeAttribute(QStringLiteral("length"), length);
    w->writeAttribute(QStringLiteral("staStart"), QStringLiteral("0"));
}

void writeProject(QXmlStreamWriter* w, const LandXmlExportSetting& s)
{
    w->writeStartElement(QStringLiteral("Project"));
    w->writeAttribute(QStringLiteral("name"), s.projectName.value());
    writeProperty(w, QStringLiteral("applicationCriterion"), QStringLiteral("MlitLandXmlVer.1.2"));
    w->writeEndElement();
}

void writeApplication(QXmlStreamWriter* w)
{
    w->writeStartElement(QStringLiteral("Application"));
    w->writeAttribute(QStringLiteral("name"), QStringLiteral("Kelpa3D"));
    w->writeEndElement();
}

void writeCoordinateSystem(QXmlStreamWriter* w, const LandXmlExportSetting& s)
{
    w->writeStartElement(QStringLiteral("CoordinateSystem"));
    w->writeAttribute(QStringLiteral("name"), QStringLiteral("CRS1"));
    w->writeAttribute(QStringLiteral("horizontalDatum"), s.horizontalDatum.value());
    w->writeAttribute(QStringLiteral("verticalDatum"), s.verticalDatum.value());
    w->writeAttribute(QStringLiteral("horizontalCoordinateSystemName"), s.horizontalCoordinateSystemName.value());
    writeProperty(w, QStringLiteral("differTP"), s.differTp.value());
    w->writeEndElement();
}

void writeUnits(QXmlStreamWriter* w)
{
    w->writeStartElement(QStringLiteral("Units"));
    w->writeStartElement(QStringLiteral("Metric"));
    w->writeAttribute(QStringLiteral("areaUnit"), QStringLiteral("squareMeter"));
    w->writeAttribute(QStringLiteral("linearUnit"), QStringLiteral("meter"));
    w->writeAttribute(QStringLiteral("volumeUnit"), QStringLiteral("cubicMeter"));
    w->writeAttribute(QStringLiteral("directionUnit"), QStringLiteral("decimal degrees"));
    w->writeEndElement();
    w->writeEndElement();
}

// The rows become one flat list of distance and height pairs: (0, 12.5) and (3, 11) give "0 12.5 3
// 11". No rows give an element with empty text.
void writeCrossSect(QXmlStreamWriter* w, const QString& name, double station,
                    const std::vector<CrossSectionLhTableRow>& rows)
{
    w->writeStartElement(QStringLiteral("CrossSect"));
    w->writeAttribute(QStringLiteral("name"), name);
    w->writeAttribute(QStringLiteral("sta"), fixed3(station));
    w->writeStartElement(QStringLiteral("CrossSectSurf"));
    QString text;
    for (const CrossSectionLhTableRow& r : rows) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += general(r.l) + QLatin1Char(' ') + general(r.h);
    }
    w->writeTextElement(QStringLiteral("PntList2D"), text);
    w->writeEndElement();
    w->writeEndElement();
}

// Stations run along the sections' start points, from one start to the next in plan. Starts at (0,
// 0), (3, 4) and (3, 10) give the stations 0, 5 and 11, and the length "11.000". The order of the
// sections therefore decides every station.
void writeDistanceMarkLeft(QXmlStreamWriter* w, const std::vector<LandXmlSection>& sections)
{
    // Without sections the whole alignment is omitted; the code below counts on at least one
    // station.
    if (sections.empty()) return;
    std::vector<double> stations(1, 0.0);
    for (std::size_t k = 1; k < sections.size(); ++k) {
        stations.push_back(stations.back() + planeDistance(sections[k - 1].start, sections[k].start));
    }
    startAlignment(w, QStringLiteral("ldm"), QStringLiteral("left_distance_mark"), fixed3(stations.back()));
    w->writeStartElement(QStringLiteral("CoordGeom"));
    // Writing k + 1 < size rather than k < size - 1 avoids unsigned wrap-around. One section
    // yields no line, only an empty CoordGeom.
    for (std::size_t k = 0; k + 1 < sections.size(); ++k) {
        writeLine(w, sections[k].name + QStringLiteral(" L"), sections[k].start,
                  sections[k + 1].name + QStringLiteral(" L"), sections[k + 1].start);
    }
    w->writeEndElement();
    w->writeStartElement(QStringLiteral("Profile"));
    w->writeStartElement(QStringLiteral("ProfAlign"));
    w->writeAttribute(QStringLiteral("name"), QStringLiteral("left_distance_mark_profile"));
    w->writeAttribute(QStringLiteral("staStart"), QStringLiteral("0"));
    for (std::size_t k = 0; k < sections.size(); ++k) {
        // A section without a start elevation gets no PVI, but its distance still counts in the
        // stations of the sections after it.
        if (sections[k].hasStartElevation) writePvi(w, stations[k], sections[k].startElevation);
    }
    w->writeEndElement();
    w->writeEndElement();
    w->writeStartElement(QStringLiteral("CrossSects"));
    for (std::size_t k = 0; k < sections.size(); ++k) {
        // Both profiles of a section stand at the same station, so only the suffix of the name
        // tells them apart.
        writeCrossSect(w, sections[k].name + QStringLiteral(" original"), stations[k], sections[k].original);
        writeCrossSect(w, sections[k].name + QStringLiteral(" designed"), stations[k], sections[k].designed);
    }
    w->writeEndElement();
    w->writeEndElement(); // Alignment
    w->writeEndElement(); // Alignments
}

// The counterpart along the sections' end points carries geometry only, without profile or cross
// sections. Its length has six significant digits, not three decimals: 1234.5678 is written
// "1234.57" here.
void writeDistanceMarkRight(QXmlStreamWriter* w, const std::vector<LandXmlSection>& sections)
{
    if (sections.empty()) return;
    double length = 0;
    for (std::size_t k = 1; k < sections.size(); ++k) length += planeDistance(sections[k - 1].end, sections[k].end);
    startAlignment(w, QStringLiteral("rdm"), QStringLiteral("right_distance_mark"), general(length));
    w->writeStartElement(QStringLiteral("CoordGeom"));
    for (std::size_t k = 0; k + 1 < sections.size(); ++k) {
        writeLine(w, sections[k].name + QStringLiteral(" R"), sections[k].end,
                  sections[k + 1].name + QStringLiteral(" R"), sections[k + 1].end);
    }
    w->writeEndElement();
    // These two calls close Alignment and Alignments, which startAlignment() left open.
    w->writeEndElement();
    w->writeEndElement();
}

void writeBank(QXmlStreamWriter* w, const LandXmlBank& bank, const QString& groupName, const QString& name)
{
    // A bank line without vertices counts as missing.
    if (bank.vertices.empty()) return;
    // The length is measured in plan between consecutive vertices. A single vertex passes the test
    // above and gives "0.000" with an empty CoordGeom.
    double length = 0;
    for (std::size_t i = 1; i < bank.vertices.size(); ++i)
        length += planeDistance(bank.vertices[i - 1], bank.vertices[i]);
    startAlignment(w, groupName, name, fixed3(length));
    w->writeStartElement(QStringLiteral("CoordGeom"));
    for (std::size_t i = 1; i < bank.vertices.size(); ++i) {
        writeLine(w, QString(), bank.vertices[i - 1], QString(), bank.vertices[i]);
    }
    w->writeEndElement();
    w->writeStartElement(QStringLiteral("Profile"));
    w->writeStartElement(QStringLiteral("ProfAlign"));
    w->writeAttribute(QStringLiteral("name"), name + QStringLiteral("_profile"));
    w->writeAttribute(QStringLiteral("staStart"), QStringLiteral("0"));
    // The profile is written as given, as pairs of station and elevation. It can hold more entries
    // than there are vertices, since landXmlBankProfile() also adds the crossings with TIN edges.
    for (const auto& pvi : bank.profile) writePvi(w, pvi.first, pvi.second);
    w->writeEndElement();
    w->writeEndElement();
    w->writeEndElement();
    w->writeEndElement();
}

// The triangles in an order that depends on the geometry alone (their
// centroids, then their first corner), so that the same network gives the
// same document after it was saved and read back.
std::vector<const Triangle*> documentOrder(const Tin& tin)
{
    struct Keyed {
        double key[4];
        const Triangle* t;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(tin.allTriangles().size());
    for (const std::shared_ptr<Triangle>& t : tin.allTriangles()) {
        const Point& a = *t->point1();
        const Point& b = *t->point2();
        const Point& c = *t->point3();
        // The sums stand in for the centroid, as dividing all of them by 3 would not change the
        // order. The triangle (0, 0), (3, 0), (0, 3) gets the key 3, 3, 0, 0; the last two numbers
        // separate triangles with equal centroids.
        keyed.push_back({{a.x() + b.x() + c.x(), a.y() + b.y() + c.y(), a.x(), a.y()}, t.get()});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& p, const Keyed& q) {
        return std::lexicographical_compare(std::begin(p.key), std::end(p.key), std::begin(q.key), std::end(q.key));
    });
    std::vector<const Triangle*> order;
    order.reserve(keyed.size());
    // The pointers are borrowed from the TIN, which must outlive the list and keep its triangles
    // meanwhile.
    for (const Keyed& k : keyed) order.push_back(k.t);
    return order;
}

// Formats like fixed3() but without a QString and independent of the locale. to_chars writes no
// terminating zero, so r.ptr is what marks the end of the text.
void appendFixed3(std::string* out, double v)
{
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3);
    out->append(buffer, r.ptr);
}

void appendInt(std::string* out, int v)
{
    // The longest int, -2147483648, takes 11 characters, so 16 are enough.
    char buffer[16];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out->append(buffer, r.ptr);
}

// The "P" and "F" lines of a surface. Their texts hold only digits, signs,
// points and blanks, so they need no escaping; they are formatted straight
// into bytes, indented as the writer's automatic formatting would.
class SurfaceLines {
public:
    // The indent is four blanks per level, and depth must be at least 1 because finish() takes one
    // level off. The parent's start tag must be closed before the first flush, and finish() must
    // run before the writer is used again: there is no destructor that would write the rest.
    SurfaceLines(QXmlStreamWriter* w, int depth) : m_writer(w), m_indent(std::string(4 * depth, ' ')) {}

    void point(int id, const Point& p)
    {
        m_line = m_indent;
        m_line += "<P id=\"";
        appendInt(&m_line, id);
        m_line += "\">";
        // Same order as yx(), y before x, with the elevation last.
        appendFixed3(&m_line, p.y());
        m_line += ' ';
        appendFixed3(&m_line, p.x());
        m_line += ' ';
        appendFixed3(&m_line, p.elevation());
        m_line += "</P>";
        push();
    }

    // The three numbers must be ids already given to point() for the same surface, in the corner
    // order of the triangle.
    void face(int a, int b, int c)
    {
        m_line = m_indent;
        m_line += "<F>";
        appendInt(&m_line, a);
        m_line += ' ';
        appendInt(&m_line, b);
        m_line += ' ';
        appendInt(&m_line, c);
        m_line += "</F>";
        push();
    }

    // Writes what is left; the writer's next end tag follows on a new line.
    void finish()
    {
        m_block += '\n';
        // One level less than the lines: at depth 5 that is 20 - 4 = 16 blanks, which puts the
        // parent's end tag below its start tag. This is written even when no line was added.
        m_block.append(m_indent.size() - 4, ' ');
        flush();
    }

private:
    void push()
    {
        // The line break goes before each line, because the preceding start tag or line ends
        // without one.
        m_block += '\n';
        m_block += m_line;
        // Handing over the text once it exceeds 65536 bytes keeps memory bounded for large
        // networks and avoids a device call per line.
        if (m_block.size() > (1 << 16)) flush();
    }

    void flush()
    {
        if (m_block.empty()) return;
        // The bytes go straight to the device behind the writer's back, which works because
        // writeLandXmlDocument() refuses a writer without one. They are plain ASCII and so valid
        // as UTF-8.
        m_writer->device()->write(m_block.data(), static_cast<qint64>(m_block.size()));
        m_block.clear();
    }

    // Borrowed, not owned; the writer and its device must outlive this object.
    QXmlStreamWriter* m_writer;
    std::string m_indent;
    std::string m_line;
    std::string m_block;
};

// Surface, Definition, Pnts and Faces at depths 2 to 4 below "LandXML"; the
// "P" and "F" elements at depth 5.
void writeSurface(QXmlStreamWriter* w, const QString& name, const QString& desc, const Tin& tin)
{
    w->writeStartElement(QStringLiteral("Surface"));
    w->writeAttribute(QStringLiteral("name"), name);
    w->writeAttribute(QStringLiteral("desc"), desc);
    w->writeStartElement(QStringLiteral("Definition"));
    w->writeAttribute(QStringLiteral("surfType"), QStringLiteral("TIN"));

    // This one order decides both the numbering of the points and the sequence of the faces.
    const std::vector<const Triangle*> order = documentOrder(tin);
    // Points are numbered by the objects themselves: the base and the edited
    // network share point objects, so the id a point carries says nothing
    // about whether this surface has written it.
    std::unordered_map<const Point*, int> numbers;
    // A triangulation has roughly half as many points as triangles. The estimate only saves
    // rehashing, and the map grows if there are more; a single triangle gives 0 + 3 = 3.
    numbers.reserve(order.size() / 2 + 3);
    // Three point numbers per triangle, kept so that the faces can be written after the points are
    // closed without looking any point up again.
    std::vector<int> corners;
    corners.reserve(3 * order.size());
    w->writeStartElement(QStringLiteral("Pnts"));
    // An empty text closes the start tag, so that the lines can follow it.
    w->writeCharacters(QString());
    {
        SurfaceLines lines(w, 5);
        for (const Triangle* t : order) {
            for (int i = 0; i < 3; ++i) {
                const Point* p = t->point(i).get();
                // The size is read before the insertion, so numbers start at 1 without gaps. A
                // known point keeps its number and is not written again: triangles ABC and BCD
                // give the corners 1 2 3 and 2 3 4, and the second adds only point 4.
                auto inserted = numbers.emplace(p, static_cast<int>(numbers.size()) + 1);
                if (inserted.second) lines.point(inserted.first->second, *p);
                corners.push_back(inserted.first->second);
            }
        }
        // Must come before the end tag below; otherwise the buffered lines would be lost when the
        // object goes out of scope.
        lines.finish();
    }
    w->writeEndElement();
    w->writeStartElement(QStringLiteral("Faces"));
    w->writeCharacters(QString());
    {
        SurfaceLines lines(w, 5);
        // The loop above added exactly three numbers per triangle, so the steps of 3 end exactly
        // at the size.
        for (std::size_t i = 0; i < corners.size(); i += 3) lines.face(corners[i], corners[i + 1], corners[i + 2]);
        lines.finish();
    }
    w->writeEndElement();
    w->writeEndElement(); // Definition
    w->writeEndElement(); // Surface
}

// Each surface numbers its points from 1 in its own map, so the same id in the two surfaces need
// not mean the same point.
void writeSurfaces(QXmlStreamWriter* w, const Tin& original, const Tin& designed)
{
    w->writeStartElement(QStringLiteral("Surfaces"));
    writeSurface(w, QStringLiteral("original"), QStringLiteral("Original"), original);
    writeSurface(w, QStringLiteral("designed"), QStringLiteral("Designed"), designed);
    w->writeEndElement();
}

} // namespace

// Elevation is linear inside a triangle, so the profile can bend only at a vertex of the line or
// where it crosses a TIN edge. The function collects those stations in a sorted map and then
// interpolates each. Vertices (0, 0), (10, 0), (10, 5) with one edge crossed at (4, 0) give the
// stations 0, 4, 10 and 15.
std::vector<std::pair<double, double>> landXmlBankProfile(const std::vector<Point2D>& vertices, const Tin& tin)
{
    // Station -> point; a station already present keeps its first point.
    std::map<double, Point2D> stations;
    double total = 0;
    // The form i + 1 < size also keeps the loop from running on an empty list, where size - 1
    // would wrap around.
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const Point2D& a = vertices[i];
        const Point2D& b = vertices[i + 1];
        stations.emplace(total, a);
        const tin::core::Polyline segment{a, b};
        for (const std::shared_ptr<tin::core::Edge>& e : tin.findEdgesIntersectPolyline(segment)) {
            const Point crossing = tin::core::intersection(*e->point1(), *e->point2(), a, b);
            // A non-finite crossing has no usable station, and a NaN key would break the ordering
            // of the map.
            if (!std::isfinite(crossing.x()) || !std::isfinite(crossing.y())) continue;
            // The edges come in no assumed order; the map sorts them by their distance from a,
            // added to the length of the earlier segments.
            stations.emplace(total + std::hypot(crossing.x() - a.x(), crossing.y() - a.y()),
                             Point2D(crossing.x(), crossing.y()));
        }
        total += planeDistance(a, b);
    }
    // The loop adds only the start of each segment, so the last vertex is added here. For a single
    // vertex this is its only station, 0.
    if (!vertices.empty()) stations.emplace(total, vertices.back());
    std::vector<std::pair<double, double>> profile;
    for (const auto& s : stations) {
        double z;
        // Stations for which the TIN yields no elevation are dropped, so the profile may have gaps
        // or be empty.
        if (tin.interpolatedElevation(s.second, &z)) profile.emplace_back(s.first, z);
    }
    return profile;
}

// Writes the root element and its content only; the caller starts and ends the document. The
// setting and both TINs in content must be non-null, as they are dereferenced without a test.
void writeLandXmlDocument(QXmlStreamWriter* w, const LandXmlContent& content)
{
    // A writer made on a string or byte array without a device of its own cannot serve here,
    // because SurfaceLines writes to device() directly. Checking first means that nothing is
    // written before the exception.
    if (!w->device()) throw common::exception::RuntimeException("The LandXML document is written to a device only.");
    const LandXmlExportSetting& s = *content.setting;
    w->writeStartElement(QStringLiteral("LandXML"));
    w->writeAttribute(QStringLiteral("xmlns"), QLatin1String(LANDXML_NAMESPACE));
    // Declares the xsi prefix, which the schemaLocation attribute on the same element needs.
    w->writeAttribute(QStringLiteral("xmlns:xsi"), QLatin1String(XSI_NAMESPACE));
    w->writeAttribute(QStringLiteral("xsi:schemaLocation"),
                      QLatin1String(LANDXML_NAMESPACE) + QLatin1Char(' ') + QLatin1String(LANDXML_SCHEMA));
    w->writeAttribute(QStringLiteral("date"), content.written.date().toString(QStringLiteral("yyyy-MM-dd")));
    w->writeAttribute(QStringLiteral("time"), content.written.time().toString(QStringLiteral("hh:mm:ss")));
    w->writeAttribute(QStringLiteral("version"), QStringLiteral("1.2"));
    writeProject(w, s);
    writeApplication(w);
    writeCoordinateSystem(w, s);
    writeUnits(w);
    writeDistanceMarkLeft(w, content.sections);
    writeDistanceMarkRight(w, content.sections);
    writeBank(w, content.leftBank, QStringLiteral("lb"), QStringLiteral("left bank"));
    writeBank(w, content.rightBank, QStringLiteral("rb"), QStringLiteral("right bank"));
    writeSurfaces(w, *content.original, *content.designed);
    w->writeEndElement();
}

// Returns true only when the file was opened, written and committed. Both output strings may be
// null, and at most one is set: failure on false, notice on true.
bool writeLandXmlFile(const QString& filename, const LandXmlContent& content, QString* failure, QString* notice)
{
    guimisc::ReplacingFile file(filename);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QXmlStreamWriter writer(&file);
        // Must stay on with the default indent of four blanks, since SurfaceLines imitates that
        // layout by hand.
        writer.setAutoFormatting(true);
        writer.writeStartDocument(QStringLiteral("1.0"));
        writeLandXmlDocument(&writer, content);
        writer.writeEndDocument();
        // The writer's error state is tested first, so after a failed write commit() is not
        // called.
        written = !writer.hasError() && file.commit();
    }
    if (!written && failure) {
        *failure = file.failure();
    }
    if (written && notice) {
        *notice = file.notice();
    }
    return written;
}

} // namespace landforge
