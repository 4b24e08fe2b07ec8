"""Writes legacy VTK grids that hold one non-finite value kind (nan, inf or
-inf) in one place into FOLDER, and checks with VTK's reader that each binary
file holds it where it was put:
KIND-VERSION-FORM-PLACE-VALUE.vtk with KIND structured (4 x 3 x 1 nodes) or
unstructured (the same 12 nodes, 12 triangles), VERSION 51 or 42, FORM ascii
or binary, PLACE coordinate (y of node 7, x of node 10), node (the node array
"elevation" at nodes 7 and 10) or cell (the cell array "cellcondition", of
doubles, at cells 3 and 5), counted from 1. Every file also holds nan at
node 1 of the node array "unknown_node".
Usage: write_nonfinite_vtk.py FOLDER"""
import math
import os
import sys

import vtk

folder = sys.argv[1]
VALUES = {"nan": math.nan, "inf": math.inf, "-inf": -math.inf}
FIRST, SECOND = 6, 9


def doubles(name, values):
    a = vtk.vtkDoubleArray()
    a.SetName(name)
    for v in values:
        a.InsertNextValue(v)
    return a


def grid(kind, place, bad):
    points = vtk.vtkPoints()
    points.SetDataTypeToDouble()
    for j in range(3):
        for i in range(4):
            points.InsertNextPoint(10 + 2 * i, 20 + 3 * j, 0.5)
    if place == "coordinate":
        points.SetPoint(FIRST, 12, bad, 0.5)
        points.SetPoint(SECOND, bad, 26, 0.5)
    if kind == "structured":
        data = vtk.vtkStructuredGrid()
        data.SetDimensions(4, 3, 1)
        cells = 6
    else:
        data = vtk.vtkUnstructuredGrid()
        for j in range(2):
            for i in range(3):
                a, b, c, d = 4 * j + i, 4 * j + i + 1, 4 * j + i + 5, 4 * j + i + 4
                data.InsertNextCell(vtk.VTK_TRIANGLE, 3, [a, b, c])
                data.InsertNextCell(vtk.VTK_TRIANGLE, 3, [a, c, d])
        cells = 12
    data.SetPoints(points)
    elevation = [0.5 * k for k in range(12)]
    condition = [float(k) for k in range(cells)]
    if place == "node":
        elevation[FIRST] = elevation[SECOND] = bad
    if place == "cell":
        condition[2] = condition[4] = bad
    data.GetPointData().AddArray(doubles("unknown_node", [math.nan] + [1.0] * 11))
    data.GetPointData().AddArray(doubles("elevation", elevation))
    data.GetCellData().AddArray(doubles("cellcondition", condition))
    return data


def held(data, place):
    if place == "coordinate":
        return data.GetPoint(FIRST)[1]
    if place == "node":
        return data.GetPointData().GetArray("elevation").GetValue(FIRST)
    return data.GetCellData().GetArray("cellcondition").GetValue(2)


def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or a == b


for kind in ("structured", "unstructured"):
    writer_class = vtk.vtkStructuredGridWriter if kind == "structured" else vtk.vtkUnstructuredGridWriter
    reader_class = vtk.vtkStructuredGridReader if kind == "structured" else vtk.vtkUnstructuredGridReader
    for version in (51, 42):
        for form in ("ascii", "binary"):
            for place in ("coordinate", "node", "cell"):
                for name, bad in VALUES.items():
                    path = os.path.join(folder, "%s-%d-%s-%s-%s.vtk" % (kind, version, form, place, name))
                    w = writer_class()
                    w.SetFileName(path)
                    w.SetInputData(grid(kind, place, bad))
                    w.SetFileTypeToBinary() if form == "binary" else w.SetFileTypeToASCII()
                    w.SetFileVersion(version)
                    if not w.Write():
                        sys.exit("cannot write " + path)
                    if form == "binary":
                        r = reader_class()
                        r.SetFileName(path)
                        r.Update()
                        if not same(held(r.GetOutput(), place), bad):
                            sys.exit("VTK's reader does not find %s in %s" % (name, path))
