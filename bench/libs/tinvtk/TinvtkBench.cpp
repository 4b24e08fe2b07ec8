// Converting a TIN of 1M triangles against a reference TIN of 1M triangles
// (both triangulated from 501,000 random points),
// next to the reference's interpolatedElevation at the same 1M interior
// points plus a fill of the same poly data from flat arrays. The extra
// memory of each is measured in a child process of its own.
#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDoubleArray.h>
#include <vtkIdTypeArray.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "BenchSupport.h"
#include "tin/core/Tin.h"
#include "tin/util/PointSetToTin.h"
#include "tinvtk/TinToVtk.h"

using tin::core::Point;
using tin::core::Tin;

namespace {

const int POINTS = 501000; // about 1M triangles

// A TIN triangulated from random survey points of a 1000 m square.
Tin randomTin(unsigned seed, double dz)
{
    const std::vector<double> xy = bench::randomSquarePoints(POINTS - 4, seed);
    tin::core::PointSet set;
    for (size_t i = 0; i < xy.size(); i += 2) {
        set.addPoint(Point(xy[i], xy[i + 1], dz + 0.02 * xy[i] - 0.01 * xy[i + 1]));
    }
    return tin::util::PointSetToTin::convertCleanPointSet(set, false, false);
}

const Tin& tin()
{
    static const Tin t = randomTin(1, 0);
    return t;
}

const Tin& reference()
{
    static const Tin t = [] {
        Tin r = randomTin(2, -0.5);
        double z;
        r.interpolatedElevation(tin::core::Point2D(500, 500), &z); // builds its index
        return r;
    }();
    return t;
}

// The flat arrays of the TIN, made once: what the reference run copies.
struct Flat {
    std::vector<double> xyz, elevation;
    std::vector<vtkIdType> offsets, connectivity;
    std::vector<tin::core::Point2D> interior;
};

const Flat& flat()
{
    static const Flat f = [] {
        Flat v;
        vtkPolyData* poly = tinvtk::TinToVtk::toVtkPolyData(tin(), reference());
        for (const auto& t : tin().allTriangles()) v.interior.push_back(t->getInteriorPoint());
        for (vtkIdType i = 0; i < poly->GetNumberOfPoints(); ++i) {
            double p[3];
            poly->GetPoint(i, p);
            v.xyz.insert(v.xyz.end(), p, p + 3);
            v.elevation.push_back(p[2]);
        }
        auto* offsets = poly->GetPolys()->GetOffsetsArray();
        auto* connectivity = poly->GetPolys()->GetConnectivityArray();
        for (vtkIdType i = 0; i < offsets->GetNumberOfValues(); ++i) v.offsets.push_back(offsets->GetComponent(i, 0));
        for (vtkIdType i = 0; i < connectivity->GetNumberOfValues(); ++i) {
            v.connectivity.push_back(connectivity->GetComponent(i, 0));
        }
        poly->Delete();
        return v;
    }();
    return f;
}

template <typename Array, typename Value>
vtkSmartPointer<Array> arrayOf(const std::vector<Value>& values, int components, const char* name)
{
    auto array = vtkSmartPointer<Array>::New();
    array->SetNumberOfComponents(components);
    if (name) array->SetName(name);
    array->SetNumberOfTuples(static_cast<vtkIdType>(values.size() / components));
    std::copy(values.begin(), values.end(), array->GetPointer(0));
    return array;
}

size_t convert()
{
    vtkPolyData* poly = tinvtk::TinToVtk::toVtkPolyData(tin(), reference());
    const size_t cells = poly->GetNumberOfCells();
    poly->Delete();
    return cells;
}

size_t referenceRun()
{
    const Flat& f = flat();
    std::vector<int> marks(f.interior.size());
    for (size_t i = 0; i < f.interior.size(); ++i) {
        double z = 0;
        marks[i] = reference().interpolatedElevation(f.interior[i], &z) ? 1 : 0;
    }
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetData(arrayOf<vtkDoubleArray>(f.xyz, 3, nullptr));
    auto polys = vtkSmartPointer<vtkCellArray>::New();
    polys->SetData(arrayOf<vtkIdTypeArray>(f.offsets, 1, nullptr), arrayOf<vtkIdTypeArray>(f.connectivity, 1, nullptr));
    poly->SetPoints(points);
    poly->SetPolys(polys);
    poly->GetPointData()->AddArray(arrayOf<vtkDoubleArray>(f.elevation, 1, "elevation"));
    poly->GetCellData()->AddArray(arrayOf<vtkIntArray>(marks, 1, "addorsub"));
    return poly->GetNumberOfCells();
}

// Memory that a child process adds to what it inherits while it runs f once, in MB.
double childExtraMegabytes(size_t (*f)())
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        malloc_trim(0); // what the parent freed must not hide what f allocates
        const double before = bench::residentMegabytes();
        f();
        const double extra = bench::peakMegabytes() - before;
        (void)!write(pipeFd[1], &extra, sizeof extra);
        _exit(0);
    }
    double extra = -1;
    (void)!read(pipeFd[0], &extra, sizeof extra);
    waitpid(pid, nullptr, 0);
    close(pipeFd[0]);
    close(pipeFd[1]);
    return extra;
}

// Times f and measures the memory it adds.
void measure(benchmark::State& state, size_t (*f)())
{
    flat();
    size_t cells = 0;
    for (auto _ : state) cells = f();
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["extra_MB"] = childExtraMegabytes(f);
}

void BM_TinToVtk(benchmark::State& state) { measure(state, convert); }

void BM_ReferenceRun(benchmark::State& state) { measure(state, referenceRun); }

} // namespace

BENCHMARK(BM_ReferenceRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TinToVtk)->Unit(benchmark::kMillisecond)->Iterations(3);
