#pragma once

// A window that can show its line on the host's main window.
class EdgeVisualizeWindowI {
public:
    virtual ~EdgeVisualizeWindowI() {}
    virtual void updateEdgeFocus() = 0;
};
