// Importing one JPGIS DEM tile of 1125 x 750 cells, next to a plain loop that
// parses the same tuple text with strtod, projects the same cell centres with
// proj_trans and adds the points with PointSet::addPoint.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <proj.h>
#include <unistd.h>

#include "BenchSupport.h"
#include "proj/ProjectionPairLonLatDegreeToPlane.h"
#include "tin/core/PointSet.h"
#include "tingml/io/GmlPointSetImporter.h"

namespace {

// Both benchmarks turn the same 843,750 height tuples into projected points: one imports them from
// a generated XML tile, the other walks the tuple text in memory. tuples() and tileFile() each
// build their result on the first call and keep it, and the tile embeds the very text that the
// plain loop parses. The importer's work therefore also includes reading the file and its XML
// structure.
const int COLUMNS = 1125, ROWS = 750;
// Both cell sizes come to about 0.000111 degrees, so the tile spans 0.125 degrees of longitude and
// 0.0833 of latitude.
const double LON_MIN = 139.625, LAT_MIN = 35.5833333333, D_LON = 0.0125 / COLUMNS * 10,
             D_LAT = 0.00833333333 / ROWS * 10;
const char* const LONLAT = "+proj=latlong +ellps=GRS80";
// The pipeline in BM_PlainLoop repeats this projection's parameters; change both together, or the
// two benchmarks no longer compute the same coordinates.
const char* const PLANE = "+proj=tmerc +lat_0=36 +lon_0=139.8333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 "
                          "+towgs84=0,0,0,0,0,0,0 +units=m +no_defs";

// Rounded to the two decimals that the tuple text carries; row 0, column 0 gives 20 + 0 + 5 = 25.
double elevation(int r, int c)
{
    return std::round((20 + 10 * std::sin(r * 0.01) + 5 * std::cos(c * 0.013)) * 100) / 100;
}

const std::string& tuples()
{
    static const std::string text = [] {
        std::string t;
        char line[64];
        for (int r = 0; r < ROWS; ++r) {
            for (int c = 0; c < COLUMNS; ++c) {
                // A line takes at most 16 bytes: nine of label, a comma, a value such as 25.00 and
                // the newline.
                std::snprintf(line, sizeof line, "\xE5\x9C\xB0\xE8\xA1\xA8\xE9\x9D\xA2,%.2f\n", elevation(r, c));
                t += line;
            }
        }
        return t;
    }();
    return text;
}

// The tile in the JPGIS layout, written once.
const std::string& tileFile()
{
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / ("tingml_bench_" + std::to_string(::getpid()) + ".xml")).string();
        std::ofstream out(p, std::ios::binary);
        // Twelve significant digits keep LAT_MIN as 35.5833333333; the stream's default of six
        // would cut it to 35.5833 and shift the tile.
        out.precision(12);
        // Corners are written latitude first. The grid's high indices are inclusive, 1124 and 749,
        // while the upper corner lies at the outer edge of the last cells.
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\" "
               "xmlns=\"urn:kelpa:test:fgd-dem\" gml:id=\"Dataset1\">\n"
               "<DEM gml:id=\"DEM001\"><coverage gml:id=\"DEM001-3\">\n"
               "<gml:boundedBy><gml:Envelope srsName=\"fguuid:jgd2000.bl\">\n"
            << "<gml:lowerCorner>" << LAT_MIN << " " << LON_MIN << "</gml:lowerCorner>\n"
            << "<gml:upperCorner>" << LAT_MIN + ROWS * D_LAT << " " << LON_MIN + COLUMNS * D_LON
            << "</gml:upperCorner>\n</gml:Envelope></gml:boundedBy>\n"
               "<gml:gridDomain><gml:Grid dimension=\"2\" gml:id=\"DEM001-4\"><gml:limits><gml:GridEnvelope>\n"
            << "<gml:low>0 0</gml:low><gml:high>" << COLUMNS - 1 << " " << ROWS - 1 << "</gml:high>\n"
            << "</gml:GridEnvelope></gml:limits></gml:Grid></gml:gridDomain>\n"
               "<gml:rangeSet><gml:DataBlock><gml:tupleList>\n"
            << tuples()
            << "</gml:tupleList></gml:DataBlock></gml:rangeSet>\n"
               "<gml:coverageFunction><gml:GridFunction><gml:startPoint>0 0</gml:startPoint>"
               "</gml:GridFunction></gml:coverageFunction>\n</coverage></DEM></Dataset>\n";
        std::atexit([] { std::remove(tileFile().c_str()); });
        return p;
    }();
    return path;
}

void BM_GmlImport(benchmark::State& state)
{
    // Fetched ahead of the loop, so that writing the tile stays out of the timing.
    const std::string& file = tileFile();
    // Declared before the importer, which is given its address, so it is destroyed after it.
    proj::ProjectionPairLonLatDegreeToPlane pair(LONLAT, PLANE);
    tingml::io::GmlPointSetImporter importer;
    importer.setProjectionPair(&pair);
    size_t points = 0;
    for (auto _ : state) {
        tin::core::PointSet set = importer.importPointSet(file.c_str());
        points = set.allPoints().size();
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["peak_MB"] = bench::peakMegabytes();
}

void BM_PlainLoop(benchmark::State& state)
{
    const std::string& text = tuples();
    // This pipeline takes longitude and latitude in radians, hence the conversion from degrees at
    // proj_trans.
    PJ* pj = proj_create(nullptr, "+proj=pipeline +step +inv +proj=latlong +ellps=GRS80 +step +proj=tmerc +lat_0=36 "
                                  "+lon_0=139.8333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 +units=m");
    size_t points = 0;
    for (auto _ : state) {
        tin::core::PointSet set;
        const char* p = text.c_str();
        for (int r = 0; r < ROWS; ++r) {
            for (int c = 0; c < COLUMNS; ++c) {
                const char* comma = std::strchr(p, ',');
                char* end;
                const double z = std::strtod(comma + 1, &end);
                // strtod stops at the newline, and one step further is the next tuple's label.
                // After the last tuple p rests on the terminating null, so the loops must not ask
                // for more than ROWS x COLUMNS values.
                p = end + 1;
                // The first tuple belongs to the northernmost row: r = 0 gives 749.5 cells above
                // LAT_MIN, about 35.66661 degrees.
                const double lon = (c + 0.5) * D_LON + LON_MIN, lat = (ROWS - 1 - r + 0.5) * D_LAT + LAT_MIN;
                PJ_COORD xy = proj_trans(pj, PJ_FWD, proj_coord(lon * M_PI / 180, lat * M_PI / 180, 0, 0));
                set.addPoint(tin::core::Point(xy.xy.x, xy.xy.y, z));
            }
        }
        points = set.allPoints().size();
    }
    proj_destroy(pj);
    state.counters["points"] = static_cast<double>(points);
}

} // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GmlImport)->Unit(benchmark::kMillisecond)->Iterations(3);
