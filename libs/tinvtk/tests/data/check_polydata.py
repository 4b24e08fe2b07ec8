#!/usr/bin/python3
"""Checks a TIN's poly data as VTK's own reader gives it.

usage: check_polydata.py FILE.vtp POINTS MARK
POINTS: the TIN's vertex count; MARK: the value every "addorsub" entry must have."""
import sys

import vtk

path, vertex_count, mark = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
reader = vtk.vtkXMLPolyDataReader()
reader.SetFileName(path)
reader.Update()
poly = reader.GetOutput()

edges = vtk.vtkExtractEdges()
edges.SetInputData(poly)
edges.Update()

v, e, f = poly.GetNumberOfPoints(), edges.GetOutput().GetNumberOfLines(), poly.GetNumberOfPolys()
errors = []
if v != vertex_count:
    errors.append("%d points for %d vertices" % (v, vertex_count))
if v - e + f != 1:
    errors.append("V - E + F = %d - %d + %d" % (v, e, f))
if poly.GetNumberOfCells() != f or any(poly.GetCell(i).GetNumberOfPoints() != 3 for i in range(f)):
    errors.append("cells that are not triangles")
elevation = poly.GetPointData().GetArray("elevation")
if not isinstance(elevation, vtk.vtkDoubleArray):
    errors.append("no double array 'elevation'")
elif any(elevation.GetValue(i) != poly.GetPoint(i)[2] for i in range(v)) or elevation.GetNumberOfTuples() != v:
    errors.append("'elevation' differs from the z values")
marks = poly.GetCellData().GetArray("addorsub")
if not isinstance(marks, vtk.vtkIntArray) or marks.GetNumberOfTuples() != f:
    errors.append("no int array 'addorsub' of one value per cell")
else:
    found = sorted(set(marks.GetValue(i) for i in range(f)))
    if found != [mark]:
        errors.append("'addorsub' is not all %d: %s" % (mark, found))
print("\n".join(errors))
sys.exit(1 if errors else 0)
