#pragma once

#include <memory>

#include "v4Grid.h"

// A result grid: the geometry with the node values of the current step as
// point data arrays of its VTK data set.
class v4SolutionGrid {
public:
    explicit v4SolutionGrid(std::unique_ptr<v4Grid> grid);
    ~v4SolutionGrid();

    v4Grid* grid() const { return m_grid.get(); }

private:
    std::unique_ptr<v4Grid> m_grid;
};
