/*
 * Turns gridded elevation tiles into points in the plane, and finds the plane box that the tiles
 * cover. Each import or box call checks the settings, tells the kind of input by its suffix and
 * holds the private copies in a GmlFiles object while they are read. readGmlHeader gives the grid;
 * importFile then walks tuples and grid cells side by side, filters them and converts the cell
 * centres with the projection pair. One PointCollector serves all tiles of a call, so where tiles
 * share a position the later value stands.
 */
#include "tingml/io/GmlPointSetImporter.h"

#include "GmlFiles.h"
#include "GmlHeader.h"
#include "PointCollector.h"

#include "common/exception/InvalidFileFormatException.h"
#include "common/exception/RuntimeException.h"
#include "proj/ProjectionPair.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace tingml {
namespace io {

PointSetImporter::~PointSetImporter() = default;

using common::exception::InvalidFileFormatException;
using common::exception::RuntimeException;

namespace {

enum class Kind { None, Archive, Xml };

Kind kindOf(const char* path)
{
    const std::string p = path ? path : "";
    if (p.size() < 4) return Kind::None;
    if (hasSuffix(p, ".zip")) return Kind::Archive;
    if (hasSuffix(p, ".xml")) return Kind::Xml;
    return Kind::None;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The longitude and latitude limits of an import; all cells without one.
struct LonLatWindow {
    bool limited = false;
    double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
};

// The number of a tuple "type,number"; false when the line is not one.
bool parseTuple(const char* begin, const char* end, double* value, bool* noData)
{
    const char* comma = static_cast<const char*>(memchr(begin, ',', end - begin));
    if (!comma || memchr(comma + 1, ',', end - comma - 1)) return false;
    const char* b = comma + 1;
    const char* e = end;
    while (b < e && isBlank(*b)) ++b;
    while (e > b && isBlank(e[-1])) --e;
    // from_chars takes no leading plus sign, so it is stepped over here.
    if (b < e && *b == '+') ++b;
    const auto result = std::from_chars(b, e, *value);
    // The number must fill the whole part: for "21.2.5" from_chars stops at the second point,
    // short of e. "inf" and "nan", which it does read, fail as not finite.
    if (result.ec != std::errc() || result.ptr != e || !std::isfinite(*value)) return false;
    *noData = std::string(comma + 1, end).find("-9999.") != std::string::npos;
    return true;
}

} // namespace

struct GmlPointSetImporter::Impl {
    std::string tempFolder;
    proj::ProjectionPair* pair = nullptr;
    int step = 1;

    // Must run before importFile, which takes remainders by step and follows pair without a test.
    void checkSettings() const
    {
        if (step < 1)
            throw RuntimeException("The step of a GML import must be at least 1, not " + std::to_string(step));
        if (!pair) throw RuntimeException("No projection pair is set for the GML import.");
    }

    [[noreturn]] void conversionFailed(const char* what) const
    {
        throw RuntimeException("The projection pair \"" + pair->name() + "\" cannot convert " + what + ".");
    }

    void importFile(const GmlFiles::File& file, const LonLatWindow& window, PointCollector* points) const;
};

void GmlPointSetImporter::Impl::importFile(const GmlFiles::File& file, const LonLatWindow& window,
                                           PointCollector* points) const
{
    const GmlHeader h = readGmlHeader(file.readPath, file.reportPath, true);
    // A tile wholly outside the window is left before its tuples are parsed, so a malformed tuple
    // there goes unnoticed, while a broken header has already thrown.
    if (window.limited &&
        (window.lon1 > h.lonMax || h.lonMin > window.lon2 || window.lat1 > h.latMax || h.latMin > window.lat2)) {
        return;
    }
    // Widened before the subtraction, as the span of two ints can exceed an int. readGmlHeader
    // refuses a high below its low, so both counts are at least 1.
    const std::int64_t columns = std::int64_t(h.lastColumn) - h.firstColumn + 1;
    const std::int64_t rows = std::int64_t(h.lastRow) - h.firstRow + 1;
    const std::int64_t cells = columns * rows;
    // The corners are outer edges, not cell centres: 139.705 to 139.71 over columns 0 to 4 gives
    // 0.005 / 5 = 0.001 degrees.
    const double dLon = (h.lonMax - h.lonMin) / columns;
    const double dLat = (h.latMax - h.latMin) / rows;

    // Allowed cells, as bounds on the column and row numbers.
    double columnFrom = -std::numeric_limits<double>::infinity(), columnTo = -columnFrom;
    double rowFrom = columnFrom, rowTo = columnTo;
    if (window.limited) {
        // The centre formula below, solved for column and row. With lonMin 139.705, dLon 0.001,
        // first column 0 and lon1 139.7067 this is ceil(1.7 - 0.5) = 2: column 1 has its centre at
        // 139.7065, west of the limit, column 2 at 139.7075. Rows count southward, hence lat2
        // gives rowFrom.
        columnFrom = std::ceil((window.lon1 - h.lonMin) / dLon + h.firstColumn - 0.5);
        columnTo = std::ceil((window.lon2 - h.lonMin) / dLon + h.firstColumn - 0.5);
        rowFrom = std::ceil((h.latMin - window.lat2) / dLat + h.lastRow + 0.5);
        rowTo = std::ceil((h.latMin - window.lat1) / dLat + h.lastRow + 0.5);
    }

    // Cells before the start point in the walk (row by row, west to east) take no tuple.
    std::int64_t cell = 0;
    if (h.startRow > h.lastRow) {
        // No cell is left, so a first tuple is reported as surplus.
        cell = cells;
    } else if (h.startRow >= h.firstRow) {
        // With 5 columns from (0, 0), start point (2, 1) passes over 1 * 5 + 2 = 7 cells. A start
        // column beyond the last is held at columns, the first cell of the next row.
        const std::int64_t inRow = std::int64_t(h.startColumn) - h.firstColumn;
        cell =
            (std::int64_t(h.startRow) - h.firstRow) * columns + (inRow < 0 ? 0 : (inRow > columns ? columns : inRow));
    }

    // A tuple takes at least two bytes, a comma and a digit, so half the list's length limits the
    // room even when the header gives a huge grid.
    points->reserve(static_cast<size_t>(std::min<std::int64_t>(cells - std::min(cell, cells), h.tupleList.size() / 2)));
    const char* p = h.tupleList.constData();
    const char* const end = p + h.tupleList.size();
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(memchr(p, '\n', end - p));
        if (!lineEnd) lineEnd = end;
        const char* b = p;
        const char* e = lineEnd;
        p = lineEnd + 1;
        while (b < e && isBlank(*b)) ++b;
        while (e > b && isBlank(e[-1])) --e;
        if (b == e) continue;

        // Blank lines have not been counted. A list that ends early is no error: the cells left
        // over give no point.
        if (cell >= cells) {
            throw InvalidFileFormatException("Invalid file format: gml:tupleList holds more tuples than the grid's " +
                                                 std::to_string(cells) + " cells",
                                             file.reportPath);
        }
        double value = 0;
        bool noData = false;
        if (!parseTuple(b, e, &value, &noData)) {
            throw InvalidFileFormatException("Invalid file format: the tuple \"" + std::string(b, e) +
                                                 "\" in gml:tupleList is not \"type,number\"",
                                             file.reportPath);
        }
        const std::int64_t row = h.firstRow + cell / columns;
        const std::int64_t column = h.firstColumn + cell % columns;
        // Advanced before the filters, because a dropped tuple still uses up its cell.
        ++cell;
        // noData comes from the text: "-9999.00" is dropped, "-9999" is a value. The step goes by
        // the grid's own numbers, so step 2 keeps columns 2 and 4 of a grid that starts at 1.
        if (noData || column % step != 0 || row % step != 0) continue;
        if (column < columnFrom || column >= columnTo || row < rowFrom || row >= rowTo) continue;
        const double lon = (column - h.firstColumn + 0.5) * dLon + h.lonMin;
        // Row 0 of rows 0 to 3, with dLat 0.000625 and latMin 35.6, has its centre at 3.5 *
        // 0.000625 + 35.6 = 35.6021875.
        const double lat = (h.lastRow - row + 0.5) * dLat + h.latMin;
        double x, y;
        if (pair->map(lon, lat, &x, &y)) points->add(x, y, value);
    }
}

GmlPointSetImporter::GmlPointSetImporter() : m_impl(new Impl) {}

// The copy has its own settings, but both importers point to the same pair.
GmlPointSetImporter::GmlPointSetImporter(const GmlPointSetImporter& other)
    : PointSetImporter(other), m_impl(new Impl(*other.m_impl))
{}

GmlPointSetImporter& GmlPointSetImporter::operator=(const GmlPointSetImporter& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

GmlPointSetImporter::~GmlPointSetImporter() = default;

void GmlPointSetImporter::setTempFolder(const char* folder) { m_impl->tempFolder = folder ? folder : ""; }

void GmlPointSetImporter::setStep(int step) { m_impl->step = step; }

// Keeps the pointer, so the pair must outlive the calls that use it.
void GmlPointSetImporter::setProjectionPair(proj::ProjectionPair* pair) { m_impl->pair = pair; }

bool GmlPointSetImporter::boundingBox(const char* path, double* xMin, double* yMin, double* xMax, double* yMax) const
{
    return boundingBox(path, xMin, yMin, xMax, yMax, nullptr);
}

// noPoints may be null. It can be filled although true is returned, since tiles without values
// still have a box.
bool GmlPointSetImporter::boundingBox(const char* path, double* xMin, double* yMin, double* xMax, double* yMax,
                                      std::string* noPoints) const
{
    m_impl->checkSettings();
    if (noPoints) noPoints->clear();
    const Kind kind = kindOf(path);
    if (kind == Kind::None) {
        if (noPoints) *noPoints = "the file name ends neither in .xml nor in .zip";
        return false;
    }
    const GmlFiles files(path, kind == Kind::Archive, m_impl->tempFolder);
    if (files.xmlFiles().empty()) {
        if (noPoints) *noPoints = "the archive holds no .xml file";
        return false;
    }
    const double big = std::numeric_limits<double>::max();
    double lonMin = big, latMin = big, lonMax = -big, latMax = -big;
    std::size_t withoutList = 0, withValues = 0;
    for (const GmlFiles::File& file : files.xmlFiles()) {
        const GmlHeader h = readGmlHeader(file.readPath, file.reportPath, false);
        lonMin = std::min(lonMin, h.lonMin);
        latMin = std::min(latMin, h.latMin);
        lonMax = std::max(lonMax, h.lonMax);
        latMax = std::max(latMax, h.latMax);
        withoutList += h.tupleListFound ? 0 : 1;
        withValues += h.tupleListHasText ? 1 : 0;
    }
    // Where some tiles lack the tag and the others have it blank, the second wording is used.
    if (noPoints && withValues == 0) {
        const std::size_t n = files.xmlFiles().size();
        const std::string where = n == 1 ? "" : " in any of its " + std::to_string(n) + " .xml files";
        *noPoints =
            withoutList == n ? "no tag gml:tupleList was found" + where : "no tag gml:tupleList holds values" + where;
    }
    // Two corners are converted, not the whole outline. The outputs are written after both
    // succeed, so a failed conversion leaves them as they were.
    double x1, y1, x2, y2;
    if (!m_impl->pair->map(lonMin, latMin, &x1, &y1) || !m_impl->pair->map(lonMax, latMax, &x2, &y2)) {
        m_impl->conversionFailed("the bounding box");
    }
    *xMin = x1;
    *yMin = y1;
    *xMax = x2;
    *yMax = y2;
    return true;
}

tin::core::PointSet GmlPointSetImporter::importPointSet(const char* path) const
{
    m_impl->checkSettings();
    tin::core::PointSet result;
    const Kind kind = kindOf(path);
    if (kind == Kind::None) return result;
    const GmlFiles files(path, kind == Kind::Archive, m_impl->tempFolder);
    PointCollector points;
    for (const GmlFiles::File& file : files.xmlFiles()) m_impl->importFile(file, LonLatWindow(), &points);
    points.addTo(&result);
    return result;
}

tin::core::PointSet GmlPointSetImporter::importPointSet(const char* path, double xMin, double yMin, double xMax,
                                                        double yMax) const
{
    m_impl->checkSettings();
    tin::core::PointSet result;
    const Kind kind = kindOf(path);
    if (kind == Kind::None) return result;
    LonLatWindow window;
    window.limited = true;
    // Converted before a file is opened. The cells are then chosen by longitude and latitude
    // between the two converted corners.
    if (!m_impl->pair->reverseMap(xMin, yMin, &window.lon1, &window.lat1) ||
        !m_impl->pair->reverseMap(xMax, yMax, &window.lon2, &window.lat2)) {
        m_impl->conversionFailed("the rectangle");
    }
    const GmlFiles files(path, kind == Kind::Archive, m_impl->tempFolder);
    PointCollector points;
    for (const GmlFiles::File& file : files.xmlFiles()) m_impl->importFile(file, window, &points);
    points.addTo(&result);
    return result;
}

} // namespace io
} // namespace tingml
