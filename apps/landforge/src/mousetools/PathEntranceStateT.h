#pragma once

#include "mousetools/PathPointStateT.h"

#include "mvc/core/View.h"

class QMouseEvent;

namespace landforge {

// The first state of an editing: the item's path with its overlays; the
// first press, when the controller lets the path be edited, goes to a
// resting state (which becomes current only if it keeps the press).
template <class Helper>
class PathEntranceStateT : public Helper {
public:
    explicit PathEntranceStateT(Helper* previous) : Helper(previous)
    {
        this->addPathOverlays();
        this->loadPathFromItem();
    }

    PathState* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        if (!this->mayEdit()) {
            return this;
        }
        auto waiting = new typename Helper::Controller::WaitingSelectionHelper(this);
        PathState* next = waiting->mousePressEvent(event, view);
        if (next != waiting) {
            delete waiting;
        }
        return next;
    }
};

} // namespace landforge
