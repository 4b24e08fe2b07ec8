// The LandXML document of two surfaces of about 1M triangles each (a grid of
// 1 m cells, the designed surface sharing the original's points), against a
// plain formatted write of the same numbers (the points' "y x z" and the
// faces' three numbers, numbering done beforehand) to a file. Reports the
// ratio of the two and the peak memory the document adds.

#include "BenchApp.h"

#include "export/LandXmlDocument.h"
#include "export/LandXmlExportDialog.h"

#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <unordered_map>

namespace {

using tin::core::Point;
using tin::core::Tin;

const Tin& grid()
{
    static std::unique_ptr<Tin> tin = [] {
        const int n = 708; // 2 * 707 * 707 = 999,698 triangles
        std::vector<std::shared_ptr<Point>> points;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) points.push_back(std::make_shared<Point>(i, j, 10 + 0.01 * i));
        }
        std::vector<int> corners;
        for (int j = 0; j + 1 < n; ++j) {
            for (int i = 0; i + 1 < n; ++i) {
                const int a = j * n + i;
                corners.insert(corners.end(), {a, a + 1, a + n + 1, a, a + n + 1, a + n});
            }
        }
        auto t = std::make_unique<Tin>();
        t->addTriangles(points, corners.data(), corners.size() / 3);
        return t;
    }();
    return *tin;
}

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
        std::unordered_map<const Point*, int> ids;
        std::vector<int> faces;
        for (const auto& t : tin->allTriangles()) {
            for (int i = 0; i < 3; ++i) {
                const Point* p = t->point(i).get();
                auto in = ids.emplace(p, static_cast<int>(ids.size()) + 1);
                if (in.second) std::fprintf(f, "%.3f %.3f %.3f\n", p->y(), p->x(), p->elevation());
                faces.push_back(in.first->second);
            }
        }
        for (std::size_t i = 0; i < faces.size(); i += 3)
            std::fprintf(f, "%d %d %d\n", faces[i], faces[i + 1], faces[i + 2]);
    }
    std::fclose(f);
}

void BM_LandXmlSurfaces(benchmark::State& state)
{
    landforgebench::app();
    const Tin& original = grid();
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
        const long before = peakKilobytes();
        auto t0 = std::chrono::steady_clock::now();
        landforge::writeLandXmlFile(xml, content);
        auto t1 = std::chrono::steady_clock::now();
        extraKilobytes = std::max(extraKilobytes, peakKilobytes() - before);
        plainWrite(plain.c_str(), original, designed);
        auto t2 = std::chrono::steady_clock::now();
        documentSeconds = std::chrono::duration<double>(t1 - t0).count();
        plainSeconds = std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["document_s"] = documentSeconds;
    state.counters["plain_s"] = plainSeconds;
    state.counters["ratio"] = documentSeconds / plainSeconds;
    state.counters["peak_added_MB"] = extraKilobytes / 1024.0;
}
BENCHMARK(BM_LandXmlSurfaces)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
