// Writing and reading a TIN of 2M triangles as a TIN archive and as binary
// STL, next to a plain write and read of the same bytes, and next to the
// building of a TIN on the same points by convertCleanPointSet and by the
// engine alone. Rates are in the bytes_per_second column. Releasing a TIN is
// the caller's matter and is timed apart (release_ms) everywhere. Reading a
// binary point file of 1M points into a point set (shared points), next to
// the plain reader into point values of the same file: at most 8 times its
// time.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <Poco/BinaryWriter.h>

#include <random>

#include "TinBenchSupport.h"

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

// The TIN is built once and kept; its points are made directly, as a
// triangulation would make them.
const Tin& bigTin()
{
    static const Tin tin = [] {
        Tin t;
        std::vector<std::shared_ptr<Point>> row(CELLS + 1), next(CELLS + 1);
        auto z = gridZ;
        for (int j = 0; j <= CELLS; ++j) row[j] = std::make_shared<Point>(0.0, j * 1.0, z(0, j));
        for (int i = 1; i <= CELLS; ++i) {
            for (int j = 0; j <= CELLS; ++j) next[j] = std::make_shared<Point>(i * 1.0, j * 1.0, z(i, j));
            for (int j = 0; j < CELLS; ++j) {
                t.addTriangle(row[j], next[j], next[j + 1]);
                t.addTriangle(row[j], next[j + 1], row[j + 1]);
            }
            row.swap(next);
        }
        return t;
    }();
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

void BM_TinArchiveRead(benchmark::State& state)
{
    const std::string path = tempFile("read.tin");
    TinTinExporter().exportTin(path.c_str(), bigTin());
    for (auto _ : state) {
        std::unique_ptr<Tin> back(new Tin(TinTinImporter().importTin(path.c_str())));
        benchmark::DoNotOptimize(back->allTriangles().size());
        bench::releaseApart(state, back);
    }
    setBytes(state, path);
    std::remove(path.c_str());
}

void BM_StlBinaryWrite(benchmark::State& state)
{
    const Tin& tin = bigTin();
    const std::string path = tempFile("write.stl");
    for (auto _ : state) StlTinExporter(StlType::Binary).exportTin(path.c_str(), tin);
    setBytes(state, path);
    std::remove(path.c_str());
}

void BM_StlBinaryRead(benchmark::State& state)
{
    const std::string path = tempFile("read.stl");
    StlTinExporter(StlType::Binary).exportTin(path.c_str(), bigTin());
    for (auto _ : state) {
        std::unique_ptr<Tin> back(new Tin(StlTinImporter(StlType::Binary).importTin(path.c_str())));
        benchmark::DoNotOptimize(back->allTriangles().size());
        bench::releaseApart(state, back);
    }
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
std::string formatFile(int64_t which)
{
    const std::string path = tempFile(which == 0 ? "plain.tin" : "plain.stl");
    if (which == 0)
        TinTinExporter().exportTin(path.c_str(), bigTin());
    else
        StlTinExporter(StlType::Binary).exportTin(path.c_str(), bigTin());
    return path;
}

void BM_PlainWrite(benchmark::State& state)
{
    const std::string source = formatFile(state.range(0));
    const std::vector<char> bytes = readAll(source);
    const std::string path = source + ".copy";
    for (auto _ : state) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    setBytes(state, path);
    std::remove(path.c_str());
    std::remove(source.c_str());
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string path = formatFile(state.range(0));
    for (auto _ : state) {
        std::vector<char> bytes(std::filesystem::file_size(path));
        std::ifstream in(path, std::ios::binary);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state, path);
    std::remove(path.c_str());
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
BENCHMARK(BM_TinArchiveRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StlBinaryWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StlBinaryRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridConvertCleanPointSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GridEngineOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
