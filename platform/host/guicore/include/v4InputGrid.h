#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GridAttributes.h"
#include "v4Grid.h"

// A grid of the host's project with its attributes.
class v4InputGrid {
public:
    explicit v4InputGrid(std::unique_ptr<v4Grid> grid);
    ~v4InputGrid();

    v4Grid* grid() const { return m_grid.get(); }
    // Null when the grid has no attribute of that name.
    GridAttributeContainer* attribute(const std::string& name) const;
    void addAttribute(std::unique_ptr<GridAttributeContainer> attribute);
    // Creates the array of every node and cell attribute for the grid's
    // current size, filled with its default, in place of an older one.
    void allocateAttributes();

private:
    std::unique_ptr<v4Grid> m_grid;
    std::vector<std::unique_ptr<GridAttributeContainer>> m_attributes;
};
