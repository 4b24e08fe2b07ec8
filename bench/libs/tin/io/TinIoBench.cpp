// Writing and reading a TIN of 2M triangles as a TIN archive and as binary
// STL, next to a plain write and read of the same bytes, next to the plain
// fill of the same topology from the same files (points, corners and the
// neighbour across each side in plain arrays; the readers are held to at
// most 1.5 times its time and its memory growth), and next to the building
// of a TIN on the same points by convertCleanPointSet and by the engine
// alone. BM_InterfaceFloor makes only the shared objects that any network
// read from the archive hands out (registered points and edges, triangles
// and their set) after the plain fill: the floor of a reader that keeps the
// library's interface. Rates are in the bytes_per_second column; growth_MB
// is the peak resident growth of one run. Releasing a TIN is the caller's
// matter and is timed apart (release_ms) everywhere. Reading a binary point
// file of 1M points into a point set (shared points), next to the plain
// reader into point values of the same file: at most 8 times its time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <Poco/BinaryWriter.h>

#include <random>

#include "BenchSupport.h"
#include "TinBenchSupport.h"

#include "common/io/FileUtil.h"
#include "core/BulkMemory.h"
#include "tin/core/PointFactory.h"
#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/io/BinPointContainerExporter.h"
#include "tin/io/BinPointSetImporter.h"
#include "tin/io/BinPointVectorImporter.h"
#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"
#include "tin/io/TinTinExporter.h"
#include "tin/io/TinTinImporter.h"
#include "tin/util/PointSetToTin.h"

using namespace tin::core;
using namespace tin::io;

namespace {
const int CELLS = 1000; // 1000 x 1000 cells, two triangles each

// Elevation of the grid at node (i, j).
double gridZ(int i, int j) { return 0.001 * ((i * 31 + j * 17) % 997); }

// The grid's TIN; its points are made directly, as a triangulation would
// make them, and the triangles go in at once.
Tin gridTin()
{
    auto node = [](int i, int j) { return i * (CELLS + 1) + j; };
    std::vector<std::shared_ptr<Point>> points;
    points.reserve(static_cast<std::size_t>(node(CELLS, CELLS) + 1));
    for (int i = 0; i <= CELLS; ++i) {
        for (int j = 0; j <= CELLS; ++j) points.push_back(std::make_shared<Point>(i * 1.0, j * 1.0, gridZ(i, j)));
    }
    std::vector<int> corners;
    corners.reserve(6 * CELLS * CELLS);
    for (int i = 0; i < CELLS; ++i) {
        for (int j = 0; j < CELLS; ++j) {
            for (int c :
                 {node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j), node(i + 1, j + 1), node(i, j + 1)})
                corners.push_back(c);
        }
    }
    Tin t;
    t.addTriangles(points, corners.data(), corners.size() / 3);
    return t;
}

// The TIN of the writing benchmarks, built once and kept.
const Tin& bigTin()
{
    static const Tin tin = gridTin();
    return tin;
}

std::string tempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            (std::string("tinio_bench_") + std::to_string(::getpid()) + "_" + name))
        .string();
}

std::vector<char> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void setBytes(benchmark::State& state, const std::string& path)
{
    const auto size = std::filesystem::file_size(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["MB"] = static_cast<double>(size) / 1e6;
}

void BM_TinArchiveWrite(benchmark::State& state)
{
    const Tin& tin = bigTin();
    const std::string path = tempFile("write.tin");
    for (auto _ : state) TinTinExporter().exportTin(path.c_str(), tin);
    setBytes(state, path);
    std::remove(path.c_str());
}

// The archive and the binary STL of the big TIN, written once per run of
// the program and removed at its end.
const std::string& formatFileOnce(int which)
{
    static std::string paths[2];
    std::string& path = paths[which];
    if (path.empty()) {
        path = tempFile(which == 0 ? "read.tin" : "read.stl");
        const Tin tin = gridTin();
        if (which == 0)
            TinTinExporter().exportTin(path.c_str(), tin);
        else
            StlTinExporter(StlType::Binary).exportTin(path.c_str(), tin);
        std::atexit([] {
            for (const std::string& p : paths) {
                if (!p.empty()) std::remove(p.c_str());
            }
        });
    }
    return path;
}

// Reads the file of the given format (0 the archive, 1 the binary STL) once
// per iteration with read (which returns an owner of its result), and
// records the peak memory growth of the run and the time of the release.
template <class Read>
void timedRead(benchmark::State& state, int which, Read read)
{
    const std::string& path = formatFileOnce(which);
    for (auto _ : state) {
        state.PauseTiming();
        const double base = bench::startGrowth();
        state.ResumeTiming();
        auto result = read(path);
        benchmark::DoNotOptimize(result.get());
        state.PauseTiming();
        state.counters["growth_MB"] = bench::growthSince(base);
        state.ResumeTiming();
        bench::releaseApart(state, result);
    }
    setBytes(state, path);
}

void BM_TinArchiveRead(benchmark::State& state)
{
    timedRead(state, 0,
              [](const std::string& path) { return std::make_unique<Tin>(TinTinImporter().importTin(path.c_str())); });
}

void BM_StlBinaryRead(benchmark::State& state)
{
    timedRead(state, 1, [](const std::string& path) {
        return std::make_unique<Tin>(StlTinImporter(StlType::Binary).importTin(path.c_str()));
    });
}

// The plain fill of a network: the points as x, y, z in one array, three
// corner indexes per triangle, and for each side (3 * t + i, opposite
// corner i) the triangle across it or -1.
struct PlainNetwork {
    std::vector<double> xyz;
    std::vector<std::int32_t> corners;
    std::vector<std::int32_t> neighbours;
};

// The neighbours from the corners: the sides are bucketed by their lower
// corner (a counting sort) and paired within each bucket by the higher one.
void plainNeighbours(PlainNetwork& net)
{
    const std::size_t sides = net.corners.size();
    const std::size_t points = net.xyz.size() / 3;
    auto end = [&net](std::size_t s, int k) { return net.corners[s - s % 3 + (s % 3 + 1 + k) % 3]; };
    std::vector<std::uint32_t> start(points + 1, 0);
    for (std::size_t s = 0; s < sides; ++s) ++start[std::min(end(s, 0), end(s, 1)) + 1];
    for (std::size_t k = 0; k < points; ++k) start[k + 1] += start[k];
    struct Entry {
        std::int32_t high, side;
    };
    std::vector<Entry> bucket(sides);
    for (std::size_t s = 0; s < sides; ++s) {
        const std::int32_t a = end(s, 0), b = end(s, 1);
        bucket[start[std::min(a, b)]++] = Entry{std::max(a, b), static_cast<std::int32_t>(s)};
    }
    net.neighbours.assign(sides, -1);
    std::size_t first = 0;
    for (std::size_t k = 0; k < points; ++k) {
        const std::size_t last = start[k];
        for (std::size_t i = first; i < last; ++i) {
            for (std::size_t j = i + 1; j < last; ++j) {
                if (bucket[i].high == bucket[j].high) {
                    net.neighbours[bucket[i].side] = bucket[j].side / 3;
                    net.neighbours[bucket[j].side] = bucket[i].side / 3;
                }
            }
        }
        first = last;
    }
}

void readExactly(std::ifstream& in, void* to, std::size_t bytes)
{
    in.read(static_cast<char*>(to), static_cast<std::streamsize>(bytes));
    if (static_cast<std::size_t>(in.gcount()) != bytes) throw std::runtime_error("short file");
}

// The content size of the archive entry whose header comes next (octal at
// offset 124 of the 512-byte header); skipContent moves past that content
// and its padding to the next header.
std::uint64_t entrySize(std::ifstream& in)
{
    char header[512];
    readExactly(in, header, sizeof header);
    return std::strtoull(std::string(header + 124, 11).c_str(), nullptr, 8);
}

void skipContent(std::ifstream& in, std::uint64_t bytes)
{
    in.seekg(static_cast<std::streamoff>((bytes + 511) / 512 * 512), std::ios::cur);
}

std::unique_ptr<PlainNetwork> plainArchiveFill(const std::string& path)
{
    std::unique_ptr<PlainNetwork> net(new PlainNetwork);
    std::ifstream in(path, std::ios::binary);
    skipContent(in, entrySize(in));
    const std::uint64_t pointBytes = entrySize(in);
    in.seekg(common::io::FileUtil::headerSize(), std::ios::cur);
    std::int32_t n = 0;
    readExactly(in, &n, 4);
    net->xyz.resize(3 * static_cast<std::size_t>(n));
    readExactly(in, net->xyz.data(), 24 * static_cast<std::size_t>(n));
    const std::uint64_t read = common::io::FileUtil::headerSize() + 4 + 24 * static_cast<std::uint64_t>(n);
    in.seekg(static_cast<std::streamoff>((pointBytes + 511) / 512 * 512 - read), std::ios::cur);
    const std::uint64_t triangleBytes = entrySize(in);
    net->corners.resize(triangleBytes / 4);
    readExactly(in, net->corners.data(), triangleBytes);
    for (std::int32_t c : net->corners) {
        if (c < 0 || c >= n) throw std::runtime_error("corner out of range");
    }
    plainNeighbours(*net);
    return net;
}

// The binary STL's corners merged by their exact values through an
// open-addressed table of positions.
std::unique_ptr<PlainNetwork> plainStlFill(const std::string& path)
{
    std::unique_ptr<PlainNetwork> net(new PlainNetwork);
    std::ifstream in(path, std::ios::binary);
    char head[84];
    readExactly(in, head, sizeof head);
    std::uint32_t count = 0;
    std::memcpy(&count, head + 80, 4);
    std::size_t size = 64;
    while (size < 2 * static_cast<std::size_t>(count)) size *= 2;
    std::vector<std::uint32_t> table(size, 0); // positions plus one, 0 for free
    std::vector<float> keys;
    keys.reserve(3 * static_cast<std::size_t>(count) / 2 + 3);
    net->xyz.reserve(3 * static_cast<std::size_t>(count) / 2 + 3);
    net->corners.reserve(3 * static_cast<std::size_t>(count));
    const std::size_t BLOCK = 4096;
    std::vector<char> buffer(50 * BLOCK);
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min<std::size_t>(BLOCK, count - done);
        readExactly(in, buffer.data(), 50 * n);
        for (std::size_t f = 0; f < n; ++f) {
            for (int c = 0; c < 3; ++c) {
                float v[3];
                std::memcpy(v, buffer.data() + 50 * f + 12 + 12 * c, 12);
                std::uint32_t w[3];
                std::memcpy(w, v, 12);
                std::uint64_t h =
                    (w[0] * 0x9E3779B97F4A7C15ULL) ^ (w[1] * 0xC2B2AE3D27D4EB4FULL) ^ (w[2] * 0x165667B19E3779F9ULL);
                h ^= h >> 29;
                std::size_t i = static_cast<std::size_t>(h) & (size - 1);
                for (;; i = (i + 1) & (size - 1)) {
                    if (table[i] == 0) {
                        keys.insert(keys.end(), v, v + 3);
                        net->xyz.insert(net->xyz.end(), {double(v[0]), double(v[1]), double(v[2])});
                        table[i] = static_cast<std::uint32_t>(keys.size() / 3);
                        break;
                    }
                    const float* k = keys.data() + 3 * (table[i] - 1);
                    if (std::memcmp(k, v, 12) == 0) break;
                }
                net->corners.push_back(static_cast<std::int32_t>(table[i] - 1));
            }
        }
        done += n;
    }
    std::vector<std::uint32_t>().swap(table);
    std::vector<float>().swap(keys);
    plainNeighbours(*net);
    return net;
}

// The floor that the shared objects of the library's interface set: the
// plain fill of the archive, then what every network handed out must hold
// whatever its tables, made the cheapest way the library knows (in bulk
// memory): the points through the point registry, one edge per side
// through the edge registry (a side shared with an earlier triangle takes
// its edge), the triangles as shared objects and the set of them that
// allTriangles hands out. No table of the network is built.
struct InterfaceObjects {
    std::vector<std::shared_ptr<Point>> points;
    std::unordered_set<std::shared_ptr<Triangle>> triangles;
};

std::unique_ptr<InterfaceObjects> interfaceObjects(const std::string& path)
{
    std::unique_ptr<PlainNetwork> net = plainArchiveFill(path);
    std::unique_ptr<InterfaceObjects> objects(new InterfaceObjects);
    BulkScope bulk;
    PointFactory& registry = PointFactory::instance();
    const std::size_t n = net->xyz.size() / 3;
    registry.reserve(n);
    objects->points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        objects->points.push_back(
            registry.factory(Point(net->xyz[3 * i], net->xyz[3 * i + 1], net->xyz[3 * i + 2]), false));
    }
    const std::size_t count = net->corners.size() / 3;
    EdgeFactory& edges = EdgeFactory::instance();
    edges.reserve(3 * count / 2 + count / 16 + 64);
    std::vector<const Triangle*> made(count);
    objects->triangles.reserve(count);
    for (std::size_t t = 0; t < count; ++t) {
        const std::int32_t* c = net->corners.data() + 3 * t;
        std::shared_ptr<Edge> side[3];
        for (int i = 0; i < 3; ++i) {
            const std::int32_t across = net->neighbours[3 * t + i];
            if (across >= 0 && static_cast<std::size_t>(across) < t) {
                for (int j = 0; j < 3; ++j) {
                    const Triangle* near = made[static_cast<std::size_t>(across)];
                    const std::shared_ptr<Edge>& e = near->edge(j);
                    const Point* a = objects->points[c[(i + 1) % 3]].get();
                    const Point* b = objects->points[c[(i + 2) % 3]].get();
                    if ((e->point1().get() == a && e->point2().get() == b) ||
                        (e->point1().get() == b && e->point2().get() == a))
                        side[i] = e;
                }
            }
            if (!side[i]) side[i] = edges.factory(objects->points[c[(i + 1) % 3]], objects->points[c[(i + 2) % 3]]);
        }
        std::shared_ptr<Triangle> triangle = makeBulkShared<Triangle>(objects->points[c[0]], objects->points[c[1]],
                                                                      objects->points[c[2]], side[0], side[1], side[2]);
        made[t] = triangle.get();
        objects->triangles.insert(std::move(triangle));
    }
    return objects;
}

void BM_InterfaceFloor(benchmark::State& state) { timedRead(state, 0, interfaceObjects); }

void BM_PlainArchiveFill(benchmark::State& state) { timedRead(state, 0, plainArchiveFill); }

void BM_PlainStlFill(benchmark::State& state) { timedRead(state, 1, plainStlFill); }

void BM_StlBinaryWrite(benchmark::State& state)
{
    const Tin& tin = bigTin();
    const std::string path = tempFile("write.stl");
    for (auto _ : state) StlTinExporter(StlType::Binary).exportTin(path.c_str(), tin);
    setBytes(state, path);
    std::remove(path.c_str());
}

// The reference of the readers: convertCleanPointSet on the grid's points,
// which makes a TIN of the same size. Less BM_GridEngineOnly it is the table
// filling that a reader has to match.
void BM_GridConvertCleanPointSet(benchmark::State& state)
{
    PointSet set;
    for (int i = 0; i <= CELLS; ++i) {
        for (int j = 0; j <= CELLS; ++j) set.addPoint(Point(i * 1.0, j * 1.0, gridZ(i, j)));
    }
    for (auto _ : state) {
        std::unique_ptr<Tin> tin(new Tin(tin::util::PointSetToTin::convertCleanPointSet(set, false, false)));
        state.counters["triangles"] = static_cast<double>(tin->allTriangles().size());
        bench::releaseApart(state, tin);
    }
}

// The engine run of the conversion alone: the grid's points with its border
// as segments.
void BM_GridEngineOnly(benchmark::State& state)
{
    std::vector<double> xy;
    xy.reserve(2 * (CELLS + 1) * (CELLS + 1));
    for (int i = 0; i <= CELLS; ++i) {
        for (int j = 0; j <= CELLS; ++j) {
            xy.push_back(i * 1.0);
            xy.push_back(j * 1.0);
        }
    }
    auto node = [](int i, int j) { return i * (CELLS + 1) + j; };
    std::vector<int> segments;
    for (int k = 0; k < CELLS; ++k) {
        for (int s : {node(k, 0), node(k + 1, 0), node(k, CELLS), node(k + 1, CELLS), node(0, k), node(0, k + 1),
                      node(CELLS, k), node(CELLS, k + 1)}) {
            segments.push_back(s);
        }
    }
    for (auto _ : state) {
        bench::runEngine("pjzQ", xy, segments);
    }
}

// The same bytes written from memory and read back, without any parsing;
// range 0 is the TIN archive, 1 the binary STL.
void BM_PlainWrite(benchmark::State& state)
{
    const std::vector<char> bytes = readAll(formatFileOnce(static_cast<int>(state.range(0))));
    const std::string path = tempFile(state.range(0) == 0 ? "plain.tin" : "plain.stl");
    for (auto _ : state) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    setBytes(state, path);
    std::remove(path.c_str());
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = formatFileOnce(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<char> bytes(std::filesystem::file_size(path));
        std::ifstream in(path, std::ios::binary);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state, path);
}
} // namespace

// A binary point file of n random points, written once per run of the program.
const std::string& pointFile(int n)
{
    static const std::string path = [n] {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> pos(0, 10000);
        std::vector<std::shared_ptr<Point>> points;
        points.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) points.push_back(std::make_shared<Point>(pos(rng), pos(rng), pos(rng) / 100));
        const std::string p = tempFile("points.tpobin");
        std::ofstream out(p, std::ios::binary);
        Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
        BinPointContainerExporter().exportPoints(&writer, points.begin(), points.end(), n);
        writer.flush();
        return p;
    }();
    return path;
}

void BM_PointFileIntoPointSet(benchmark::State& state)
{
    const std::string& path = pointFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PointSet set = BinPointSetImporter().importPointSet(path.c_str());
        benchmark::DoNotOptimize(set.allPoints().size());
    }
    setBytes(state, path);
}

void BM_PointFileIntoVector(benchmark::State& state)
{
    const std::string& path = pointFile(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(BinPointVectorImporter().importPointVector(path.c_str()).size());
    setBytes(state, path);
    std::remove(path.c_str());
}

BENCHMARK(BM_PointFileIntoPointSet)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PointFileIntoVector)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TinArchiveWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TinArchiveRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainArchiveFill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InterfaceFloor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StlBinaryWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StlBinaryRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainStlFill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GridConvertCleanPointSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GridEngineOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
