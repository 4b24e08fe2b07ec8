#pragma once

#include <QString>
#include <memory>
#include <string>

#include "v4InputGrid.h"
#include "v4SolutionGrid.h"

// The results of one zone: its solution grid and, when known, the input grid
// it was calculated on.
class v4PostZoneDataContainer {
public:
    v4PostZoneDataContainer(const std::string& zoneName, const QString& caption, std::unique_ptr<v4SolutionGrid> grid,
                            std::unique_ptr<v4InputGrid> inputGrid = nullptr);
    ~v4PostZoneDataContainer();

    const std::string& zoneName() const { return m_zoneName; }
    const QString& caption() const { return m_caption; }
    v4SolutionGrid* gridData() const { return m_grid.get(); }
    // Null when the zone has no input grid.
    v4InputGrid* inputGridData() const { return m_inputGrid.get(); }

private:
    std::string m_zoneName;
    QString m_caption;
    std::unique_ptr<v4SolutionGrid> m_grid;
    std::unique_ptr<v4InputGrid> m_inputGrid;
};
