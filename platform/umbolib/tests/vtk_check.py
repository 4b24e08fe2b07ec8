"""Loads a calculation file with VTK's CGNS reader and checks that every
output time carries the given point arrays (cell arrays as cell:NAME).

usage: vtk_check.py [--values] FILE STEP_COUNT ARRAY...   (exit 0 when all
is there; STEP_COUNT 0 for a file without results)

With --values it also prints, per output time, the number of point arrays
stored in the file ("arrays<TAB>TIME<TAB>COUNT") and the values it reads of
every array named ("values<TAB>TIME<TAB>NAME<TAB>V1 V2 ...", each value as
Python's repr). The reader joins arrays whose names differ only in a last
X, Y or Z into one vector named without that letter; such an array is
counted by its components and read as its component.
"""
import sys

import vtk


def main():
    args = sys.argv[1:]
    show = bool(args) and args[0] == "--values"
    if show:
        args = args[1:]
    path, steps, arrays = args[0], int(args[1]), args[2:]
    reader = vtk.vtkCGNSReader()
    reader.SetFileName(path)
    if show:
        reader.SetUse3DVector(False)
    reader.UpdateInformation()
    info = reader.GetOutputInformation(0)
    key = vtk.vtkStreamingDemandDrivenPipeline.TIME_STEPS()
    times = [info.Get(key, i) for i in range(info.Length(key))] if info.Has(key) else []
    # Without results the reader may still report one time.
    if len(times) != steps and not (steps == 0 and len(times) <= 1):
        print("time steps:", times)
        return 1
    reader.EnableAllPointArrays()
    reader.EnableAllCellArrays()
    for t in times or [0.0]:
        reader.UpdateTimeStep(t)
        it = reader.GetOutput().NewIterator()
        it.InitTraversal()
        grids = 0
        while not it.IsDoneWithTraversal():
            grid = it.GetCurrentDataObject()
            grids += 1
            if grid.GetNumberOfPoints() == 0 or grid.GetNumberOfCells() == 0:
                print("empty grid at", t)
                return 1
            if show:
                data = grid.GetPointData()
                stored = sum(data.GetArray(i).GetNumberOfComponents() for i in range(data.GetNumberOfArrays()))
                print("arrays\t%r\t%d" % (t, stored))
            for name in arrays:
                if name.startswith("cell:"):
                    arr = grid.GetCellData().GetArray(name[5:])
                    count = grid.GetNumberOfCells()
                else:
                    arr = grid.GetPointData().GetArray(name)
                    count = grid.GetNumberOfPoints()
                component = 0
                if arr is None and not name.startswith("cell:") and name[-1:] in ("X", "Y", "Z"):
                    component = "XYZ".index(name[-1])
                    arr = grid.GetPointData().GetArray(name[:-1])
                    if arr is not None and arr.GetNumberOfComponents() <= component:
                        arr = None
                if arr is None or arr.GetNumberOfTuples() != count:
                    print("array", name, "missing at", t)
                    return 1
                if show:
                    values = [repr(arr.GetComponent(i, component)) for i in range(arr.GetNumberOfTuples())]
                    print("values\t%r\t%s\t%s" % (t, name, " ".join(values)))
            it.GoToNextItem()
        if grids != 1:
            print(grids, "grids at", t)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
