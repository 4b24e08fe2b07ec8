// The LandXML document of two surfaces of about 1M triangles each (a grid of
// 1 m cells, the designed surface sharing the original's points), against a
// plain formatted write of the same numbers (the points' "y x z" and the
// faces' three numbers, numbering done beforehand) to a file. Reports the
// ratio of the two and the peak memory the document adds.
//
// The CommonMP grid export of 500 sections (each 600 m, across a centre line
// and four reference lines, through a roughness polygon) over the same
// terrain in an edit-mode project of the real main window, against
// computing the 500 profiles alone.

#include "BenchApp.h"

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionItem.h"
#include "export/CommonMPExportDialog.h"
#include "export/CommonMPGridExporter.h"
#include "export/LandXmlDocument.h"
#include "geodata/GeoDataGroupItem.h"
#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataTopItem.h"
#include "mainwindow/MainWindow.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "tin/core/Polygon.h"
#include "tinitem/TinItem.h"
#include "export/LandXmlExportDialog.h"

#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <unordered_map>

namespace {

using tin::core::Point;
using tin::core::Tin;

// Builds the terrain on the first call and returns the same object afterwards, so both benchmarks
// in this group work on identical triangles and the build cost falls into their setup, before the
// first timing starts.
const Tin& grid()
{
    // The lambda runs once, when the static is initialised, and the surface then lives until the
    // program ends. References to it stay valid across benchmarks.
    static std::unique_ptr<Tin> tin = [] {
        // n counts points per side, not cells: 708 points give 707 cells per side, which is why
        // the loops over cells below stop at j + 1 < n and i + 1 < n.
        const int n = 708; // 2 * 707 * 707 = 999,698 triangles
        std::vector<std::shared_ptr<Point>> points;
        for (int j = 0; j < n; ++j) {
            // The ground rises by 1 cm per metre along x, from 10 at i = 0 to 17.07 at i = 707,
            // and is level along y.
            for (int i = 0; i < n; ++i) points.push_back(std::make_shared<Point>(i, j, 10 + 0.01 * i));
        }
        std::vector<int> corners;
        for (int j = 0; j + 1 < n; ++j) {
            for (int i = 0; i + 1 < n; ++i) {
                // Points are stored row by row, so a + 1 is the neighbour along x and a + n the
                // one along y. The cell i = 2, j = 1 has a = 710 and gives the triangles 710, 711,
                // 1419 and 710, 1419, 1418, both counterclockwise.
                const int a = j * n + i;
                corners.insert(corners.end(), {a, a + 1, a + n + 1, a, a + n + 1, a + n});
            }
        }
        auto t = std::make_unique<Tin>();
        // The last argument is the number of triangles, not of indices, hence the division by
        // three.
        t->addTriangles(points, corners.data(), corners.size() / 3);
        return t;
    }();
    return *tin;
}

// Returns the highest resident size the process has reached so far, in kilobytes on Linux. The
// value never falls, so a difference of two readings shows only growth beyond all earlier peaks,
// not memory that was reused.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The same numbers as the surfaces' texts, printed with one format call each.
void plainWrite(const char* path, const Tin& a, const Tin& b)
{
    FILE* f = std::fopen(path, "w");
    for (const Tin* tin : {&a, &b}) {
        // Keyed by the address of the point, so a corner shared by several triangles is printed
        // once. The map is new for each surface, and its numbers start at 1 again.
        std::unordered_map<const Point*, int> ids;
        std::vector<int> faces;
        for (const auto& t : tin->allTriangles()) {
            for (int i = 0; i < 3; ++i) {
                const Point* p = t->point(i).get();
                // emplace keeps an existing entry, and the number is computed before the
                // insertion, so the first point gets 1. Two triangles with a common diagonal, met
                // first, print four point lines and the faces 1 2 3 and 1 3 4.
                auto in = ids.emplace(p, static_cast<int>(ids.size()) + 1);
                if (in.second) std::fprintf(f, "%.3f %.3f %.3f\n", p->y(), p->x(), p->elevation());
                faces.push_back(in.first->second);
            }
        }
        // The faces follow once all points of their surface are written, because their numbers
        // were collected during the pass over the points.
        for (std::size_t i = 0; i < faces.size(); i += 3)
            std::fprintf(f, "%d %d %d\n", faces[i], faces[i + 1], faces[i + 2]);
    }
    std::fclose(f);
}

void BM_LandXmlSurfaces(benchmark::State& state)
{
    landforgebench::app();
    const Tin& original = grid();
    // The copy is made before the timing, so only the writing of the second surface is measured.
    const Tin designed(original);
    QTemporaryDir dir;
    const QString xml = dir.filePath("surfaces.xml");
    const std::string plain = dir.filePath("plain.txt").toStdString();
    landforge::LandXmlExportSetting setting;
    landforge::LandXmlContent content;
    content.setting = &setting;
    content.original = &original;
    content.designed = &designed;
    double documentSeconds = 0, plainSeconds = 0;
    long extraKilobytes = 0;
    for (auto _ : state) {
        // Must be read right before the document is written, since whatever raised the peak
        // earlier is then already part of it.
        const long before = peakKilobytes();
        auto t0 = std::chrono::steady_clock::now();
        landforge::writeLandXmlFile(xml, content);
        auto t1 = std::chrono::steady_clock::now();
        // Taken before plainWrite runs, so its map and face list cannot count as memory of the
        // document.
        extraKilobytes = std::max(extraKilobytes, peakKilobytes() - before);
        plainWrite(plain.c_str(), original, designed);
        auto t2 = std::chrono::steady_clock::now();
        // The seconds are overwritten, not summed: the counters report the last iteration, which
        // is the only one with Iterations(1).
        documentSeconds = std::chrono::duration<double>(t1 - t0).count();
        plainSeconds = std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["document_s"] = documentSeconds;
    state.counters["plain_s"] = plainSeconds;
    state.counters["ratio"] = documentSeconds / plainSeconds;
    state.counters["peak_added_MB"] = extraKilobytes / 1024.0;
}
BENCHMARK(BM_LandXmlSurfaces)->Unit(benchmark::kSecond)->Iterations(1);

void BM_CommonMPExport(benchmark::State& state)
{
    landforgebench::app();
    QTemporaryDir dir;
    // The settings go to the temporary folder. This has to happen before the main window exists,
    // because setPath only affects QSettings objects created later.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    auto window = std::make_unique<landforge::MainWindow>();
    window->resize(1000, 800);
    window->show();
    window->newEditProject();
    auto e = dynamic_cast<landforge::EditModeMainWindow*>(window->project()->projectWindow());
    landforge::EditModeMainWindowModelRootItem* root = landforge::editModeRootItem(e->model());
    root->setBaseTinAndTin(grid());
    const Tin* tin = root->tinItem()->tin();
    // The result is dropped; the query is made so that the spatial index is built before the
    // timing.
    tin->findTrianglesIntersectRect(tin::core::Rect(0, 0, 1, 1));
    // Sections across a river along y = 350, from x = 100 to 600 every metre.
    for (int k = 0; k < 500; ++k) {
        // The sections stand at x = 100.5 to 599.5, halfway between the grid columns, so they
        // cross edges at their middles and meet no terrain point.
        const double x = 100.5 + k;
        auto s = root->crossSectionGroupItem()->newCrossSection(QString("S%1").arg(k), Point(x, 50.3, 0.0),
                                                                Point(x, 650.3, 0.0));
        root->crossSectionGroupItem()->attachChildAtBack(s);
    }
    landforge::GeoDataGroupItem* reference = root->geoDataTopItem()->findGroupItem("referenceinformation");
    // Each pair is a name and the line's y. All five lie between the section ends at 50.3 and
    // 650.3, and the lines run from x = 50 to 650, so every section crosses each of them.
    const std::pair<const char*, double> lines[] = {{"1", 150}, {"2", 250}, {"3", 450}, {"4", 550}, {"C", 350}};
    for (const auto& l : lines) {
        auto line = reference->createPolylineItem(l.first);
        line->setPolyline(new tin::core::Polyline({{50, l.second}, {650, l.second}}));
        reference->attachChildAtBack(line);
    }
    landforge::GeoDataGroupItem* roughness = root->geoDataTopItem()->findGroupItem("roughness");
    auto polygon = roughness->createPolygonItem("r");
    // Covers every section's x and the stretch from y = 300 to 400, so each profile has parts
    // inside and outside the polygon.
    polygon->setPolygon(new tin::core::Polygon({{80, 300}, {620, 300}, {620, 400}, {80, 400}}));
    polygon->setValue(0.035);
    roughness->attachChildAtBack(polygon);
    landforge::CommonMPExportSetting setting;
    setting.folderName.setValue(dir.path());

    // A first pass over the profiles builds what the TIN's queries cache.
    for (landforge::CrossSectionItem* s : root->crossSectionGroupItem()->crossSections()) s->lhTableOf(tin, false);
    double exportSeconds = 0, profileSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::size_t rows = 0;
        // Same call with the same arguments as in the first pass, so this measures profiles on a
        // TIN whose caches are filled.
        for (landforge::CrossSectionItem* s : root->crossSectionGroupItem()->crossSections()) {
            rows += s->lhTableOf(tin, false).size();
        }
        auto t1 = std::chrono::steady_clock::now();
        landforge::CommonMPGridExporter::exportFiles(setting, e->model());
        auto t2 = std::chrono::steady_clock::now();
        // Keeps the sum in use, so the compiler cannot drop the profile loop as having no effect.
        benchmark::DoNotOptimize(rows);
        profileSeconds = std::chrono::duration<double>(t1 - t0).count();
        exportSeconds = std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["export_s"] = exportSeconds;
    state.counters["profiles_s"] = profileSeconds;
    state.counters["ratio"] = exportSeconds / profileSeconds;
    // Clears the modified state before the window goes. The window is declared after dir and is
    // therefore destroyed first, while its folder still exists.
    window->project()->mainfile()->setModified(false);
}
BENCHMARK(BM_CommonMPExport)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
