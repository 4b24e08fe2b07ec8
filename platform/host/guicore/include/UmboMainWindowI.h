#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the post-processing windows call of the host's main window.
class UmboMainWindowI {
public:
    virtual ~UmboMainWindowI() {}
    // Highlights a grid line of the zone: (i, -1) is the line of nodes with
    // that i, (-1, j) the line of nodes with that j.
    virtual void setEdgeFocusGridLine(const std::string& zoneName, int i, int j) = 0;
    // Highlights the polyline through the nodes of the zone.
    virtual void setEdgeFocusPolyLine(const std::string& zoneName, const std::vector<std::int64_t>& nodes) = 0;
};
