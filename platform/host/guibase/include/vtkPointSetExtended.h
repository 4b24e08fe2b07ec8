/*
 * Wraps a VTK point set for the host: the base keeps the object alive, while each subclass creates
 * one concrete grid type and hands it back through a checked downcast.
 */
#pragma once

#include <vtkPointSet.h>
#include <vtkSmartPointer.h>
#include <vtkStructuredGrid.h>
#include <vtkUnstructuredGrid.h>

// The VTK data set of a host grid.
class vtkPointSetExtended {
public:
    virtual ~vtkPointSetExtended();
    vtkPointSet* data() const { return m_data; }

protected:
    explicit vtkPointSetExtended(vtkPointSet* data) : m_data(data) {}

private:
    // Takes its own reference, so the one a subclass gets from New() must still be released.
    vtkSmartPointer<vtkPointSet> m_data;
};

class vtkStructuredGridExtended2d : public vtkPointSetExtended {
public:
    vtkStructuredGridExtended2d();
    vtkStructuredGrid* concreteData() const { return vtkStructuredGrid::SafeDownCast(data()); }
};

class vtkUnstructuredGridExtended2d : public vtkPointSetExtended {
public:
    vtkUnstructuredGridExtended2d();
    vtkUnstructuredGrid* concreteData() const { return vtkUnstructuredGrid::SafeDownCast(data()); }
};
