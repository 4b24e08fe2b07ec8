#include "tinvtk/TinToVtk.h"

#include "tin/core/Tin.h"

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDoubleArray.h>
#include <vtkIdTypeArray.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <vector>

namespace tinvtk {

namespace {

const double LEVEL_TOLERANCE = 1e-8;

// 1 above the reference, -1 below, 0 level or outside it.
int cutOrFill(const tin::core::Triangle& triangle, const tin::core::Tin& reference)
{
    const tin::core::Point2D p = triangle.getInteriorPoint();
    double z, zr;
    // A triangle of no area has no elevation at its interior point.
    if (!triangle.interpolateElevation(p, &z, false)) return 0;
    if (!reference.interpolatedElevation(p, &zr)) return 0;
    if (z - zr > LEVEL_TOLERANCE) return 1;
    if (z - zr < -LEVEL_TOLERANCE) return -1;
    return 0;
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

} // namespace

vtkPolyData* TinToVtk::toVtkPolyData(const tin::core::Tin& tin, const tin::core::Tin& reference)
{
    vtkPolyData* poly = vtkPolyData::New();
    const auto& triangles = tin.allTriangles();
    for (const auto& t : triangles) {
        for (int i = 0; i < 3; ++i) t->point(i)->setId(tin::core::Point::UNDEFINED_ID);
    }

    std::vector<double> xyz, elevation;
    std::vector<vtkIdType> connectivity, offsets;
    std::vector<int> marks;
    xyz.reserve(3 * static_cast<size_t>(tin.pointCount()));
    elevation.reserve(tin.pointCount());
    connectivity.reserve(3 * triangles.size());
    offsets.reserve(triangles.size() + 1);
    marks.reserve(triangles.size());

    int counter = -1;
    offsets.push_back(0);
    for (const auto& t : triangles) {
        for (int i = 0; i < 3; ++i) {
            tin::core::Point& p = *t->point(i);
            if (p.id() == tin::core::Point::UNDEFINED_ID) {
                p.setId(++counter);
                xyz.insert(xyz.end(), {p.x(), p.y(), p.elevation()});
                elevation.push_back(p.elevation());
            }
            connectivity.push_back(p.id());
        }
        offsets.push_back(static_cast<vtkIdType>(connectivity.size()));
        marks.push_back(cutOrFill(*t, reference));
    }

    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetData(arrayOf<vtkDoubleArray>(xyz, 3, nullptr));
    auto polys = vtkSmartPointer<vtkCellArray>::New();
    polys->SetData(arrayOf<vtkIdTypeArray>(offsets, 1, nullptr), arrayOf<vtkIdTypeArray>(connectivity, 1, nullptr));
    poly->SetPoints(points);
    poly->SetPolys(polys);
    poly->GetPointData()->AddArray(arrayOf<vtkDoubleArray>(elevation, 1, "elevation"));
    poly->GetCellData()->AddArray(arrayOf<vtkIntArray>(marks, 1, "addorsub"));
    return poly;
}

} // namespace tinvtk
