#!/usr/bin/python3
"""Checks a TIN's poly data as VTK's own reader gives it.

usage: check_polydata.py FILE.vtp POINTS MARK
POINTS: the TIN's vertex count; MARK: the value every "addorsub" entry must have."""
import sys

import vtk
from vtk.util.numpy_support import vtk_to_numpy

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
elif (vtk_to_numpy(elevation) != vtk_to_numpy(poly.GetPoints().GetData())[:, 2]).any():
    errors.append("'elevation' differs from the z values")
marks = poly.GetCellData().GetArray("addorsub")
if not isinstance(marks, vtk.vtkIntArray) or marks.GetNumberOfTuples() != f:
    errors.append("no int array 'addorsub' of one value per cell")
elif (vtk_to_numpy(marks) != mark).any():
    errors.append("'addorsub' is not all %d: %s" % (mark, sorted(set(vtk_to_numpy(marks)))))
print("\n".join(errors))
sys.exit(1 if errors else 0)
