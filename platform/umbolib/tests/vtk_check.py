"""Loads a calculation file with VTK's CGNS reader and checks that every
output time carries the given point arrays (cell arrays as cell:NAME).

usage: vtk_check.py FILE STEP_COUNT ARRAY...   (exit 0 when all is there;
STEP_COUNT 0 for a file without results)
"""
import sys

import vtk


def main():
    path, steps, arrays = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    reader = vtk.vtkCGNSReader()
    reader.SetFileName(path)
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
            for name in arrays:
                if name.startswith("cell:"):
                    arr = grid.GetCellData().GetArray(name[5:])
                    count = grid.GetNumberOfCells()
                else:
                    arr = grid.GetPointData().GetArray(name)
                    count = grid.GetNumberOfPoints()
                if arr is None or arr.GetNumberOfTuples() != count:
                    print("array", name, "missing at", t)
                    return 1
            it.GoToNextItem()
        if grids != 1:
            print(grids, "grids at", t)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
