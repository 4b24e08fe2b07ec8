#include "GmlHeader.h"

#include "common/exception/FileOpenException.h"
#include "common/exception/InvalidFileFormatException.h"

#include <QFile>
#include <QList>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

namespace tingml {
namespace io {

namespace {

// A chain of tag names from the document element: each name is the first
// element of that name at any depth below the element found for the previous
// one. The text of the last element is collected; a chain that breaks gives
// an empty text.
class TagChain {
public:
    TagChain(std::vector<const char*> names, bool keepText) : m_names(std::move(names)), m_keepText(keepText) {}

    void start(const QStringRef& qualifiedName, int depth)
    {
        if (m_done || m_collecting || depth < 2) return;
        if (qualifiedName != QLatin1String(m_names[m_depths.size()])) return;
        m_depths.push_back(depth);
        m_collecting = m_depths.size() == m_names.size();
    }

    void characters(const QStringRef& text)
    {
        if (m_collecting && m_keepText) m_text += text.toUtf8();
    }

    void end(int depth)
    {
        if (m_done || m_depths.empty() || m_depths.back() != depth) return;
        // The leaf ends with its text; any other element ends the chain unfinished.
        m_done = true;
        m_collecting = false;
    }

    const QByteArray& text() const { return m_text; }

private:
    std::vector<const char*> m_names;
    bool m_keepText;
    std::vector<int> m_depths;
    bool m_collecting = false;
    bool m_done = false;
    QByteArray m_text;
};

// The text split at blanks, empty parts dropped.
QList<QByteArray> fields(const QByteArray& text)
{
    QList<QByteArray> parts;
    for (const QByteArray& p : text.split(' ')) {
        if (!p.isEmpty()) parts << p.trimmed();
    }
    return parts;
}

// Exactly two finite numbers.
bool twoDoubles(const QByteArray& text, double* a, double* b)
{
    const QList<QByteArray> parts = fields(text);
    if (parts.size() != 2) return false;
    bool ok1 = false, ok2 = false;
    *a = parts[0].toDouble(&ok1);
    *b = parts[1].toDouble(&ok2);
    return ok1 && ok2 && std::isfinite(*a) && std::isfinite(*b);
}

// Exactly two decimal integers.
bool twoInts(const QByteArray& text, int* a, int* b)
{
    const QList<QByteArray> parts = fields(text);
    if (parts.size() != 2) return false;
    bool ok1 = false, ok2 = false;
    *a = parts[0].toInt(&ok1, 10);
    *b = parts[1].toInt(&ok2, 10);
    return ok1 && ok2;
}

} // namespace

GmlHeader readGmlHeader(const std::string& readPath, const std::string& reportPath, bool withTuples)
{
    using common::exception::InvalidFileFormatException;
    QFile file(QString::fromUtf8(readPath.c_str()));
    if (!file.open(QIODevice::ReadOnly)) throw common::exception::FileOpenException(reportPath);

    TagChain lower({"DEM", "coverage", "gml:boundedBy", "gml:Envelope", "gml:lowerCorner"}, true);
    TagChain upper({"DEM", "coverage", "gml:boundedBy", "gml:Envelope", "gml:upperCorner"}, true);
    TagChain low({"DEM", "coverage", "gml:gridDomain", "gml:Grid", "gml:limits", "gml:GridEnvelope", "gml:low"}, true);
    TagChain high({"DEM", "coverage", "gml:gridDomain", "gml:Grid", "gml:limits", "gml:GridEnvelope", "gml:high"},
                  true);
    TagChain tuples({"DEM", "coverage", "gml:rangeSet", "gml:DataBlock", "gml:tupleList"}, withTuples);
    TagChain start({"DEM", "coverage", "gml:coverageFunction", "gml:GridFunction", "gml:startPoint"}, true);
    TagChain* chains[] = {&lower, &upper, &low, &high, &tuples, &start};

    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            for (TagChain* c : chains) c->start(reader.qualifiedName(), depth);
            break;
        case QXmlStreamReader::EndElement:
            for (TagChain* c : chains) c->end(depth);
            --depth;
            break;
        case QXmlStreamReader::Characters:
            for (TagChain* c : chains) c->characters(reader.text());
            break;
        default: break;
        }
    }
    if (reader.hasError()) throw InvalidFileFormatException("Invalid file format", reportPath);

    GmlHeader h;
    bool valid = twoDoubles(lower.text(), &h.latMin, &h.lonMin) && twoDoubles(upper.text(), &h.latMax, &h.lonMax) &&
                 twoInts(low.text(), &h.firstColumn, &h.firstRow) && twoInts(high.text(), &h.lastColumn, &h.lastRow);
    // A grid whose last cell lies before its first has no cell size.
    valid = valid && h.lastColumn >= h.firstColumn && h.lastRow >= h.firstRow;
    if (valid && !start.text().trimmed().isEmpty()) valid = twoInts(start.text(), &h.startColumn, &h.startRow);
    if (!valid) throw InvalidFileFormatException("Invalid file format", reportPath);
    h.tupleList = tuples.text();
    return h;
}

} // namespace io
} // namespace tingml
