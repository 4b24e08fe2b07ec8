#include "GmlHeader.h"

#include "common/exception/FileOpenException.h"
#include "common/exception/InvalidFileFormatException.h"

#include <QFile>
#include <QList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <string>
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
        if (!m_collecting) return;
        if (m_keepText) m_text += text.toUtf8();
        if (!m_hasText && !text.trimmed().isEmpty()) m_hasText = true;
    }

    void end(int depth)
    {
        if (m_done || m_depths.empty() || m_depths.back() != depth) return;
        // The leaf ends with its text; any other element ends the chain unfinished.
        m_done = true;
        m_collecting = false;
    }

    const QByteArray& text() const { return m_text; }

    // Whether the last element of the chain was found, and whether its text
    // holds anything but white space (also when the text is not kept).
    bool found() const { return m_depths.size() == m_names.size(); }
    bool hasText() const { return m_hasText; }

    // The first name of the chain that was not found, after the one found
    // before it: "no tag gml:Envelope was found (inside gml:boundedBy)".
    std::string missing() const
    {
        const std::size_t n = m_depths.size();
        std::string text = std::string("no tag ") + m_names[std::min(n, m_names.size() - 1)] + " was found";
        if (n > 0 && n < m_names.size()) text += std::string(" (inside ") + m_names[n - 1] + ")";
        return text;
    }

    const char* leaf() const { return m_names.back(); }

private:
    std::vector<const char*> m_names;
    bool m_keepText;
    std::vector<int> m_depths;
    bool m_collecting = false;
    bool m_done = false;
    bool m_hasText = false;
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
    if (reader.hasError()) {
        throw InvalidFileFormatException("Invalid file format: the XML is broken at line " +
                                             std::to_string(reader.lineNumber()) + ": " +
                                             reader.errorString().toStdString(),
                                         reportPath);
    }

    auto invalid = [&](const std::string& reason) {
        throw InvalidFileFormatException("Invalid file format: " + reason, reportPath);
    };
    // A tag that is missing, or that holds other than two numbers.
    auto check = [&](const TagChain& chain, bool read, const char* what) {
        if (read) return;
        if (!chain.found()) invalid(chain.missing());
        invalid(std::string("the tag ") + chain.leaf() + " holds \"" + chain.text().trimmed().toStdString() +
                "\", not " + what);
    };
    GmlHeader h;
    check(lower, twoDoubles(lower.text(), &h.latMin, &h.lonMin), "two numbers");
    check(upper, twoDoubles(upper.text(), &h.latMax, &h.lonMax), "two numbers");
    check(low, twoInts(low.text(), &h.firstColumn, &h.firstRow), "two whole numbers");
    check(high, twoInts(high.text(), &h.lastColumn, &h.lastRow), "two whole numbers");
    // A grid whose last cell lies before its first has no cell size.
    if (h.lastColumn < h.firstColumn || h.lastRow < h.firstRow) invalid("the grid's gml:high lies below its gml:low");
    if (!start.text().trimmed().isEmpty()) {
        check(start, twoInts(start.text(), &h.startColumn, &h.startRow), "two whole numbers");
    }
    h.tupleList = tuples.text();
    h.tupleListFound = tuples.found();
    h.tupleListHasText = tuples.hasText();
    return h;
}

} // namespace io
} // namespace tingml
