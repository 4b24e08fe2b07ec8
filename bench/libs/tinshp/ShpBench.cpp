// Writing and reading polygon shapefiles of 1M vertices in total, as one
// ring and as 10,000 rings of 100 vertices, next to a plain shapelib loop
// over the same coordinate arrays (the reference).
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <fcntl.h>
#include <unistd.h>

#include "tin/core/Polygon.h"
#include "tinshp/ShpPolygonReader.h"
#include "tinshp/ShpPolygonWriter.h"

namespace {

const int TOTAL_VERTICES = 1000000;

// Rings of one shape set: the polygons and, for the reference, their
// coordinates closed by the first vertex again.
struct RingSet {
    std::vector<tin::core::Polygon> polygons;
    std::vector<std::vector<double>> xs;
    std::vector<std::vector<double>> ys;
};

// rings clockwise circles of TOTAL_VERTICES / rings vertices each, side by side.
RingSet& ringSet(int rings)
{
    static std::vector<std::unique_ptr<RingSet>> sets(2);
    std::unique_ptr<RingSet>& set = sets[rings == 1 ? 0 : 1];
    if (!set) {
        set.reset(new RingSet);
        const int n = TOTAL_VERTICES / rings;
        for (int r = 0; r < rings; ++r) {
            std::vector<tin::core::Point2D> points;
            std::vector<double> xs;
            std::vector<double> ys;
            points.reserve(n);
            for (int i = 0; i < n; ++i) {
                const double a = -2 * M_PI * i / n;
                const double x = 3.0 * (r % 100) + std::cos(a);
                const double y = 3.0 * (r / 100) + std::sin(a);
                points.emplace_back(x, y, -1);
                xs.push_back(x);
                ys.push_back(y);
            }
            xs.push_back(xs.front());
            ys.push_back(ys.front());
            set->polygons.emplace_back(points);
            set->xs.push_back(std::move(xs));
            set->ys.push_back(std::move(ys));
        }
    }
    return *set;
}

std::string benchPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("tinshp_bench_") + std::to_string(getpid()) + name))
        .string();
}

void removeSet(const std::string& shp)
{
    const std::string base = shp.substr(0, shp.size() - 4);
    for (const char* ext : {".shp", ".shx", ".dbf"}) std::filesystem::remove(base + ext);
}

void BM_WriteTinshp(benchmark::State& state)
{
    RingSet& set = ringSet(static_cast<int>(state.range(0)));
    const std::string shp = benchPath("_write.shp");
    for (auto _ : state) {
        tinshp::ShpPolygonWriter writer;
        writer.open(shp);
        for (size_t i = 0; i < set.polygons.size(); ++i) {
            writer.writePolygon(static_cast<int>(i), &set.polygons[i]);
        }
        writer.close();
    }
    removeSet(shp);
    state.SetItemsProcessed(state.iterations() * TOTAL_VERTICES);
}

// Writes the ring set with shapelib alone; `synced` puts the files on the
// disk before they count as written (fsync), as a file that replaces an
// earlier one must be.
void writeShapelib(benchmark::State& state, const char* suffix, bool synced)
{
    const RingSet& set = ringSet(static_cast<int>(state.range(0)));
    const std::string shp = benchPath(suffix);
    const int partStart = 0;
    for (auto _ : state) {
        SHPHandle h = SHPCreate(shp.c_str(), SHPT_POLYGON);
        for (size_t i = 0; i < set.xs.size(); ++i) {
            SHPObject* o = SHPCreateObject(SHPT_POLYGON, static_cast<int>(i), 1, &partStart, nullptr,
                                           static_cast<int>(set.xs[i].size()), set.xs[i].data(), set.ys[i].data(),
                                           nullptr, nullptr);
            SHPWriteObject(h, -1, o);
            SHPDestroyObject(o);
        }
        SHPClose(h);
        if (!synced) continue;
        const std::string base = shp.substr(0, shp.size() - 4);
        for (const char* ext : {".shp", ".shx"}) {
            const int fd = ::open((base + ext).c_str(), O_WRONLY);
            ::fsync(fd);
            ::close(fd);
        }
    }
    removeSet(shp);
    state.SetItemsProcessed(state.iterations() * TOTAL_VERTICES);
}

void BM_WriteShapelib(benchmark::State& state) { writeShapelib(state, "_plain.shp", false); }

// The reference that syncs its files, as the set writer does.
void BM_WriteShapelibSynced(benchmark::State& state) { writeShapelib(state, "_synced.shp", true); }

// The read files go when the program ends.
struct ReadFiles {
    ~ReadFiles()
    {
        for (const std::string& shp : paths) removeSet(shp);
    }
    std::vector<std::string> paths;
};

// The file that both readers read, written once per shape set.
std::string readFixture(int rings)
{
    static ReadFiles files;
    const std::string shp = benchPath(rings == 1 ? "_read1.shp" : "_readn.shp");
    if (!std::filesystem::exists(shp)) {
        files.paths.push_back(shp);
        RingSet& set = ringSet(rings);
        tinshp::ShpPolygonWriter writer;
        writer.open(shp);
        for (size_t i = 0; i < set.polygons.size(); ++i) {
            writer.writePolygon(static_cast<int>(i), &set.polygons[i]);
        }
        writer.close();
    }
    return shp;
}

void BM_ReadTinshp(benchmark::State& state)
{
    const std::string shp = readFixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        tinshp::ShpPolygonReader reader;
        reader.open(shp);
        for (int i = 0; i < reader.count(); ++i) {
            std::unique_ptr<tin::core::Polygon> polygon(reader.getPolygon(i));
            benchmark::DoNotOptimize(polygon->pointsCount());
        }
        reader.close();
    }
    state.SetItemsProcessed(state.iterations() * TOTAL_VERTICES);
}

void BM_ReadShapelib(benchmark::State& state)
{
    const std::string shp = readFixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SHPHandle h = SHPOpen(shp.c_str(), "rb");
        int records = 0;
        SHPGetInfo(h, &records, nullptr, nullptr, nullptr);
        for (int i = 0; i < records; ++i) {
            SHPObject* o = SHPReadObject(h, i);
            benchmark::DoNotOptimize(o->nVertices);
            SHPDestroyObject(o);
        }
        SHPClose(h);
    }
    state.SetItemsProcessed(state.iterations() * TOTAL_VERTICES);
}

// Argument: the number of rings.
BENCHMARK(BM_WriteShapelib)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteShapelibSynced)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTinshp)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadShapelib)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTinshp)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
