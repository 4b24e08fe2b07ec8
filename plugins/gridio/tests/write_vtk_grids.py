"""Writes the legacy VTK files of the import tests into FOLDER:
structured-ascii.vtk and structured-binary.vtk (5 x 4 x 1 nodes) and
unstructured.vtk (triangles and quadrilaterals), with named point and cell
arrays, and structured-3d.vtk (2 x 2 x 2 nodes). The same grids also in other
forms that VTK writes: structured-scalars-ascii.vtk and
structured-scalars-binary.vtk (the arrays as scalars with a lookup table, a
vector array, field data of the data set), unstructured-ascii.vtk and, in the
file version 4.2 with the older cell list, unstructured-ascii-42.vtk and
unstructured-binary-42.vtk (both with field data of the data set).
Usage: write_vtk_grids.py FOLDER"""
import os
import sys

import vtk

folder = sys.argv[1]


def write(writer_class, data, name, binary=False, version=None):
    w = writer_class()
    w.SetFileName(os.path.join(folder, name))
    w.SetInputData(data)
    w.SetFileTypeToBinary() if binary else w.SetFileTypeToASCII()
    if version:
        w.SetFileVersion(version)
    w.Write()


def array(cls, name, values):
    a = cls()
    a.SetName(name)
    for v in values:
        a.InsertNextValue(v)
    return a


sg = vtk.vtkStructuredGrid()
sg.SetDimensions(5, 4, 1)
points = vtk.vtkPoints()
points.SetDataTypeToDouble()
for j in range(4):
    for i in range(5):
        points.InsertNextPoint(100.25 + 1.5 * i + 0.1 * j, 200.5 + 2.0 * j, 0.0)
sg.SetPoints(points)
sg.GetPointData().AddArray(array(vtk.vtkDoubleArray, "elevation", [0.5 * k - 1.25 for k in range(20)]))
sg.GetPointData().AddArray(array(vtk.vtkDoubleArray, "unknown_node", [7.0] * 20))
sg.GetCellData().AddArray(array(vtk.vtkIntArray, "cellcondition", [k % 3 for k in range(12)]))
sg.GetCellData().AddArray(array(vtk.vtkDoubleArray, "elevation", [99.0] * 12))
for name, binary in (("structured-ascii.vtk", False), ("structured-binary.vtk", True)):
    write(vtk.vtkStructuredGridWriter, sg, name, binary)

block = vtk.vtkStructuredGrid()
block.SetDimensions(2, 2, 2)
corners = vtk.vtkPoints()
for k in range(2):
    for j in range(2):
        for i in range(2):
            corners.InsertNextPoint(i, j, k)
block.SetPoints(corners)
write(vtk.vtkStructuredGridWriter, block, "structured-3d.vtk")

ug = vtk.vtkUnstructuredGrid()
points = vtk.vtkPoints()
points.SetDataTypeToDouble()
for x, y in ((0, 0), (10, 0), (20, 0), (0, 10), (10, 10), (20, 10), (30, 5)):
    points.InsertNextPoint(x + 0.125, y - 0.375, 0.0)
ug.SetPoints(points)
ug.InsertNextCell(vtk.VTK_QUAD, 4, [0, 1, 4, 3])
ug.InsertNextCell(vtk.VTK_TRIANGLE, 3, [1, 2, 4])
ug.InsertNextCell(vtk.VTK_TRIANGLE, 3, [2, 5, 4])
ug.InsertNextCell(vtk.VTK_TRIANGLE, 3, [2, 6, 5])
ug.GetPointData().AddArray(array(vtk.vtkFloatArray, "elevation", [1.5, 2.25, 3.0, 4.5, 5.75, 6.0, 7.25]))
ug.GetCellData().AddArray(array(vtk.vtkIntArray, "cellcondition", [4, 3, 2, 1]))
ug.GetCellData().AddArray(array(vtk.vtkIntArray, "unknown_cell", [9, 9, 9, 9]))
write(vtk.vtkUnstructuredGridWriter, ug, "unstructured.vtk", binary=True)


def time_field():
    field = vtk.vtkFieldData()
    field.AddArray(array(vtk.vtkDoubleArray, "TIME", [1.5]))
    return field


ug.SetFieldData(time_field())
for name, binary, version in (("unstructured-ascii.vtk", False, 51), ("unstructured-ascii-42.vtk", False, 42),
                              ("unstructured-binary-42.vtk", True, 42)):
    write(vtk.vtkUnstructuredGridWriter, ug, name, binary, version)

scalars = vtk.vtkStructuredGrid()
scalars.DeepCopy(sg)
scalars.SetFieldData(time_field())
scalars.GetPointData().SetActiveScalars("elevation")
velocity = vtk.vtkDoubleArray()
velocity.SetName("velocity")
velocity.SetNumberOfComponents(3)
for k in range(20):
    velocity.InsertNextTuple3(k, 1, 0)
scalars.GetPointData().SetVectors(velocity)
scalars.GetCellData().SetActiveScalars("cellcondition")
for name, binary in (("structured-scalars-ascii.vtk", False), ("structured-scalars-binary.vtk", True)):
    write(vtk.vtkStructuredGridWriter, scalars, name, binary)
