/*
 * Flattens a triangle network into VTK arrays, with each triangle marked as above, below or level
 * with a second surface. A first pass clears the vertex ids, and a second walk numbers vertices as
 * it meets them while filling the coordinate, connectivity and mark arrays side by side. The ids
 * stored on the shared Point objects are what links the passes, so a conversion overwrites ids set
 * earlier.
 */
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

namespace tinvtk {

namespace {

// Both comparisons are strict, so a difference of exactly this size counts as level.
const double LEVEL_TOLERANCE = 1e-8;

// 1 above the reference, -1 below, 0 level or outside it.
int cutOrFill(const tin::core::Triangle& triangle, const tin::core::Tin& reference)
{
    // One sample stands for the whole triangle: at height 5 over a reference at 4 the difference
    // is 1 and the mark is 1.
    const tin::core::Point2D p = triangle.getInteriorPoint();
    double z, zr;
    // A triangle of no area has no elevation at its interior point.
    if (!triangle.interpolateElevation(p, &z, false)) return 0;
    if (!reference.interpolatedElevation(p, &zr)) return 0;
    if (z - zr > LEVEL_TOLERANCE) return 1;
    if (z - zr < -LEVEL_TOLERANCE) return -1;
    return 0;
}

// A new array of n tuples.
template <typename Array>
vtkSmartPointer<Array> newArray(vtkIdType n, int components, const char* name)
{
    // The component count has to be set before the tuple count, which sizes the storage as tuples
    // times components.
    auto array = vtkSmartPointer<Array>::New();
    array->SetNumberOfComponents(components);
    if (name) array->SetName(name);
    array->SetNumberOfTuples(n);
    return array;
}

} // namespace

vtkPolyData* TinToVtk::toVtkPolyData(const tin::core::Tin& tin, const tin::core::Tin& reference)
{
    vtkPolyData* poly = vtkPolyData::New();
    const auto& triangles = tin.allTriangles();
    // An id left from an earlier conversion would look like a vertex already written, and its
    // coordinates would be skipped.
    for (const auto& t : triangles) {
        for (int i = 0; i < 3; ++i) t->point(i)->setId(tin::core::Point::UNDEFINED_ID);
    }

    // The arrays are written in place; the point count is known from the TIN
    // and checked as the walk goes.
    vtkIdType pointCapacity = std::max(tin.pointCount(), 1);
    const auto cellCount = static_cast<vtkIdType>(triangles.size());
    auto xyz = newArray<vtkDoubleArray>(pointCapacity, 3, nullptr);
    auto elevation = newArray<vtkDoubleArray>(pointCapacity, 1, "elevation");
    // One entry more than there are cells: cell i owns the corners from offset[i] up to offset[i +
    // 1], so two triangles give 0, 3, 6.
    auto offsets = newArray<vtkIdTypeArray>(cellCount + 1, 1, nullptr);
    auto connectivity = newArray<vtkIdTypeArray>(3 * cellCount, 1, nullptr);
    auto marks = newArray<vtkIntArray>(cellCount, 1, "addorsub");
    vtkIdType* const offset = offsets->GetPointer(0);
    vtkIdType* const corner = connectivity->GetPointer(0);
    int* const mark = marks->GetPointer(0);

    double* point = xyz->GetPointer(0);
    double* height = elevation->GetPointer(0);
    // Index of the last point written; -1 makes the first vertex 0 and the final count counter +
    // 1, which is 0 for an empty TIN.
    int counter = -1;
    vtkIdType cell = 0;
    offset[0] = 0;
    for (const auto& t : triangles) {
        for (int i = 0; i < 3; ++i) {
            // Identity goes by Point object, not by coordinates: triangles sharing a Point share
            // one index, while two objects at the same place give two points.
            tin::core::Point& p = *t->point(i);
            if (p.id() == tin::core::Point::UNDEFINED_ID) {
                p.setId(++counter);
                if (counter >= pointCapacity) {
                    pointCapacity *= 2;
                    xyz->SetNumberOfTuples(pointCapacity);
                    elevation->SetNumberOfTuples(pointCapacity);
                    point = xyz->GetPointer(0);
                    height = elevation->GetPointer(0);
                }
                point[3 * counter] = p.x();
                point[3 * counter + 1] = p.y();
                point[3 * counter + 2] = p.elevation();
                height[counter] = p.elevation();
            }
            corner[3 * cell + i] = p.id();
        }
        mark[cell] = cutOrFill(*t, reference);
        ++cell;
        // Runs after the increment, so it writes the end of the cell just filled, which is also
        // the start of the next.
        offset[cell] = 3 * cell;
    }
    // Cut to the points really met, before the arrays are handed over, since VTK takes the point
    // count from the tuple count.
    xyz->SetNumberOfTuples(counter + 1);
    elevation->SetNumberOfTuples(counter + 1);

    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetData(xyz);
    auto polys = vtkSmartPointer<vtkCellArray>::New();
    polys->SetData(offsets, connectivity);
    poly->SetPoints(points);
    poly->SetPolys(polys);
    poly->GetPointData()->AddArray(elevation);
    poly->GetCellData()->AddArray(marks);
    return poly;
}

} // namespace tinvtk
