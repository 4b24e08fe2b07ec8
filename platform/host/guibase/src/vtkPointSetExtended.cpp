/*
 * Creates both grid types with an empty double-precision point array, so coordinates are not
 * narrowed to float.
 */
#include "vtkPointSetExtended.h"

#include <vtkNew.h>
#include <vtkPoints.h>

namespace {

template <class T>
T* withPoints()
{
    T* data = T::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToDouble();
    data->SetPoints(points);
    return data;
}

} // namespace

vtkPointSetExtended::~vtkPointSetExtended() = default;

vtkStructuredGridExtended2d::vtkStructuredGridExtended2d() : vtkPointSetExtended(withPoints<vtkStructuredGrid>())
{
    // New() gives one reference and the base's smart pointer a second; this drops the first,
    // leaving 1.
    data()->UnRegister(nullptr);
}

vtkUnstructuredGridExtended2d::vtkUnstructuredGridExtended2d() : vtkPointSetExtended(withPoints<vtkUnstructuredGrid>())
{
    data()->UnRegister(nullptr);
    concreteData()->AllocateExact(0, 0);
}
